// The report file group dialogs under a display: formats with their
// keywords and values, a file group with a path format, and opening the
// group's six paths in order.
#include <wx/app.h>
#include <wx/frame.h>

#include "platform/text/Gbk.h"
#include "platform/text/wx/WxText.h"
#include "report/sheet/ReportTree.h"
#include "report/sheet/wx/VybbGroupDlgs.h"
#include "report/sheet/wx/VybbTree.h"
#include "tests/controls/wx/VyBarScreenshot.h"
#include "tests/controls/wx/VyDlgTestUtil.h"
#include "tests/report/sheet/ReportDbFixture.h"

namespace {

using vy::ui::Answer;

template <class D>
D* OpenModeless(D* dlg) {
  dlg->Show();
  dlg->InitDialog();
  return dlg;
}

void Fill(wxDialog* d, int id, const std::string& text) {
  if (auto* e = dynamic_cast<CVyEdit*>(d->FindWindow(id))) e->ChangeValue(vy::ToWx(text));
}

class GroupDialogs : public ReportDbTest {
 protected:
  void SetUp() override {
    ReportDbTest::SetUp();
    ASSERT_TRUE(CBbDataType::InsertDefaultFormats(&db(), 2005));
  }
  void TearDown() override {
    for (wxWindow* w : open_) w->Destroy();
    wxTheApp->ProcessIdle();
    ReportDbTest::TearDown();
  }
  template <class D>
  D* Keep(D* d) {
    open_.push_back(d);
    return d;
  }
  std::vector<wxWindow*> open_;
};

TEST_F(GroupDialogs, FormatsGroupsAndOpeningSixPaths) {
  auto* fmt = Keep(OpenModeless(new CVybbGroupFmtDlg(&db(), nullptr)));
  ASSERT_EQ(fmt->m_lists[0]->GetItemCount(), 2);
  EXPECT_EQ(fmt->m_lists[1]->GetItemCount(), 1);  // 年报表: 年度
  EXPECT_EQ(fmt->m_lists[2]->GetItemCount(), 1);  // the year
  fmt->m_lists[0]->SelectRow(1);
  ASSERT_EQ(fmt->m_lists[1]->GetItemCount(), 2);  // 月报表: 年度, 月份
  int keys[3];
  fmt->GetSelectedKeys(keys);
  EXPECT_EQ(keys[0], 2);
  EXPECT_EQ(keys[1], 1);

  // Adding a year: the next number is proposed; a cancel ends the add loop.
  // (Each add dialog of the loop lives at one address, which the watcher
  // would take for the one it handled; so one dialog per watcher.)
  {
    std::vector<std::string> proposed;
    vytest::ModalWatcher w([&](wxDialog* d) {
      proposed.push_back(vy::FromWx(dynamic_cast<CVyEdit*>(d->FindWindow(1045))->GetValue()));
      Fill(d, 1046, "2006");
      vytest::Press(d, wxID_OK);
    });
    EXPECT_TRUE(fmt->m_lists[2]->EditEntry(true, fmt->m_lists[2]->GetItemCount() - 1));
    EXPECT_EQ(proposed, (std::vector<std::string>{"2"}));
  }
  {
    vytest::ModalWatcher w([&](wxDialog* d) { vytest::Press(d, wxID_CANCEL); });
    fmt->m_lists[2]->OnItemAdd();
    EXPECT_EQ(w.Seen(), 1);
  }
  EXPECT_EQ(Int(db(), "Select Count(*) From Fmt3 Where N1=2 And N2=1"), 2);
  SaveScreenshot("report-group-formats", fmt);

  // Renumbering the format group moves what hangs on it.
  fmt->m_lists[0]->SelectRow(1);
  {
    vytest::ModalWatcher w([&](wxDialog* d) {
      Fill(d, 1045, "5");
      vytest::Press(d, wxID_OK);
    });
    fmt->m_lists[0]->OnItemModify();
    EXPECT_EQ(w.Seen(), 1);
  }
  EXPECT_EQ(Int(db(), "Select Count(*) From Fmt3 Where N1=5"), 14);

  // A file group on format 5 with a path format of folders.
  auto* groups = Keep(OpenModeless(new CVybbGroupDlg(&db(), nullptr)));
  EXPECT_EQ(groups->m_list->GetItemCount(), 0);
  {
    vytest::ModalWatcher w([&](wxDialog* d) {
      auto* box = dynamic_cast<wxChoice*>(d->FindWindow(1087));
      box->SetSelection(1);
      Fill(d, 1045, "");
      Fill(d, 1046, "月报");
      Fill(d, 1047, "/home/报表/<1>年<2>月.QVT");
      vytest::Press(d, wxID_OK);
    });
    EXPECT_TRUE(groups->m_list->EditGroup(true, -1));
  }
  ASSERT_EQ(groups->m_list->GetItemCount(), 1);
  EXPECT_EQ(groups->m_list->GetItemString(0, 0), "0");  // an empty number is 0
  EXPECT_EQ(groups->m_list->GetItemString(0, 2), "月报表");
  SaveScreenshot("report-file-groups", groups);

  auto* open = Keep(OpenModeless(new CVybbGroupOpenDlg(&db(), nullptr)));
  ASSERT_EQ(open->m_lists.size(), 2u);
  open->m_lists[0]->SetItemState(1, wxLIST_STATE_SELECTED, wxLIST_STATE_SELECTED);  // 2006
  for (long r : {0, 1, 2, 3, 4, 5}) open->m_lists[1]->SetItemState(r, wxLIST_STATE_SELECTED, wxLIST_STATE_SELECTED);
  SaveScreenshot("report-group-open", open);
  ASSERT_TRUE(open->ValidateData());
  EXPECT_EQ(open->m_result, (std::vector<std::string>{"/home/报表/2006年1月.QVT", "/home/报表/2006年2月.QVT",
                                                      "/home/报表/2006年3月.QVT", "/home/报表/2006年4月.QVT",
                                                      "/home/报表/2006年5月.QVT", "/home/报表/2006年6月.QVT"}));
  for (long r : {0, 1, 2, 3, 4, 5}) open->m_lists[1]->SetItemState(r, 0, wxLIST_STATE_SELECTED);
  vy::test::Messages().Push(Answer::Ok);
  EXPECT_FALSE(open->ValidateData());
  EXPECT_EQ(vy::test::Messages().Texts(), std::vector<std::string>{"没有选择报表！"});
}

TEST_F(GroupDialogs, TreeOpensTheGroupsPathsThroughTheModule) {
  int focus = 0;
  VyFileGroup g;
  g.n1 = 1, g.n2 = 2, g.name = "月报", g.path = "/r/<1>年<2>月.QVT";
  ASSERT_TRUE(SaveFileGroup(true, -1, g, &db(), &focus));
  CBbDataType module;
  auto* frame = new wxFrame(nullptr, wxID_ANY, "tree");
  auto* tree = new CVybbTree(frame, &db(), &module);
  frame->Show();
  tree->FillTree();
  vytest::ModalWatcher w([&](wxDialog* d) {
    auto* open = dynamic_cast<CVybbGroupOpenDlg*>(d);
    for (CVybbGroupValueList* l : open->m_lists)
      for (long r = 0; r < l->GetItemCount(); ++r) l->SetItemState(r, wxLIST_STATE_SELECTED, wxLIST_STATE_SELECTED);
    vytest::Press(d, wxID_OK);
  });
  // No report window yet: twelve paths, one message.
  vy::test::Messages().Push(Answer::Ok);
  tree->RunTreeCommand(vybbcmd::ID_OPEN_BY_GROUP);
  EXPECT_EQ(w.Seen(), 1);
  EXPECT_EQ(vy::test::Messages().Texts(), std::vector<std::string>{"没有安装报表处理模块！"});
  frame->Destroy();
}

TEST_F(GroupDialogs, NoGroupCancelsTheOpenDialog) {
  vy::test::Messages().Push(Answer::Ok);
  auto* open = Keep(OpenModeless(new CVybbGroupOpenDlg(&db(), nullptr)));
  EXPECT_EQ(vy::test::Messages().Texts(), std::vector<std::string>{"未定义格式化报表组！"});
  EXPECT_EQ(open->GetReturnCode(), wxID_CANCEL);
}

}  // namespace
