// The report tree and the report data dialog under a display, as an
// operator uses them: fill and reselection, the menu and its enabling,
// generated sub tables, renaming, deleting, copy and paste between year
// files, and an export loaded into another year file.
#include <wx/app.h>
#include <wx/clipbrd.h>
#include <wx/frame.h>
#include <wx/menu.h>

#include "common/wx/Clipboard.h"
#include "platform/text/Gbk.h"
#include "platform/text/wx/WxText.h"
#include "report/sheet/ReportTree.h"
#include "report/sheet/wx/VybbDialogs.h"
#include "report/sheet/wx/VybbExchangeDlg.h"
#include "report/sheet/wx/VybbTree.h"
#include "res/CommandIds.h"
#include "res/ControlIds.h"
#include "tests/controls/wx/VyIconTestUtil.h"
#include "tests/controls/wx/VyBarScreenshot.h"
#include "tests/controls/wx/VyDlgTestUtil.h"
#include "tests/report/sheet/ReportDbFixture.h"

namespace {

using vy::ui::Answer;
using namespace vybbcmd;

// Drives the report tree and the exchange dialog against two year files, db() and other, and
// checks both what the tree shows and what the tables hold. SetUp stores reports 5 and 7, gives 5
// its sub tables, and fills a tree in a visible frame. Tests move the selection by putting a path
// of numbers into m_path and calling SelectByPath, then run commands as the menu would. Message
// boxes draw on queued answers, which must be pushed before the command that shows them; the texts
// pile up until Clear.
class ReportTreeWx : public ReportDbTest {
 protected:
  void SetUp() override {
    ReportDbTest::SetUp();
    app->m_connect.m_sDataSource = "MQIS";
    app->m_sDbPrefix = "dld";
    app->m_session.m_sOperatorNo = "001";
    app->m_session.m_sPermissions = "0301 0302 0303 0304";
    ASSERT_TRUE(Sample("资产表").SaveReportToDb("", 5, "", false, &db()));
    ASSERT_TRUE(Sample("负债表").SaveReportToDb("", 7, "", false, &db()));
    // A backslash parts the levels of a sub table number, so 3\1 and 3\2 lie below 3. The 12 is
    // there for the order: compared as text it would come before 3.
    for (const char* sub : {"3", "3\\1", "3\\2", "12"}) SaveSub(db(), 5, sub, "分表", {sub});
    frame_ = new wxFrame(nullptr, wxID_ANY, "report tree", wxPoint(20, 20), wxSize(320, 480));
    tree_ = new CVybbTree(frame_, &db(), &module_);
    frame_->Show();
    tree_->FillTree();
  }
  void TearDown() override {
    // The frame owns the trees made as its children, so destroying it takes them too. It has to
    // happen here, while the database and module_, whose addresses the trees were given, still
    // exist.
    frame_->Destroy();
    wxTheApp->ProcessIdle();
    ReportDbTest::TearDown();
  }
  // Every item's text, depth first, indented by level.
  std::vector<std::string> Items(wxTreeCtrl* t) {
    std::vector<std::string> out;
    // The lambda calls itself, hence the std::function. Each call has its own cookie c, so walking
    // a child's children does not disturb the enumeration one level up.
    std::function<void(wxTreeItemId, int)> walk = [&](wxTreeItemId i, int depth) {
      out.push_back(std::string(size_t(depth) * 2, ' ') + vy::FromWx(t->GetItemText(i)));
      wxTreeItemIdValue c;
      for (wxTreeItemId k = t->GetFirstChild(i, c); k.IsOk(); k = t->GetNextChild(i, c)) walk(k, depth + 1);
    };
    // A tree without a root gives an empty list.
    if (t->GetRootItem().IsOk()) walk(t->GetRootItem(), 0);
    return out;
  }
  std::string Selected(wxTreeCtrl* t) {
    return t->GetSelection().IsOk() ? vy::FromWx(t->GetItemText(t->GetSelection())) : std::string();
  }
  // The path holds numbers, not captions: {"5", "3"} is sub table 3 of report 5.
  void Select(const std::vector<std::string>& path) {
    tree_->m_path = path;
    tree_->SelectByPath(true);
  }
  std::vector<int> EnabledCommands() {
    std::vector<int> out;
    wxMenu* m = tree_->GetContextMenu();
    for (size_t i = 0; i < m->GetMenuItemCount(); ++i) {
      // Menu items carry menu ids, which FromMenuId turns back into the command ids the tests
      // compare. The result keeps the menu's order.
      wxMenuItem* item = m->FindItemByPosition(i);
      if (!item->IsSeparator() && item->IsEnabled()) out.push_back(vyid::FromMenuId(item->GetId()));
    }
    return out;
  }

  CBbDataType module_;
  wxFrame* frame_ = nullptr;
  CVybbTree* tree_ = nullptr;
};

TEST_F(ReportTreeWx, FillsInNumberOrderAndReselects) {
  EXPECT_EQ(Items(tree_), (std::vector<std::string>{"我的报表", "  (5)资产表", "    (3)分表", "      (1)分表",
                                                    "      (2)分表", "    (12)分表", "  (7)负债表"}));
  EXPECT_EQ(Selected(tree_), "(5)资产表");  // no remembered path: the first report
  std::vector<std::string> path;
  // The return value is the depth: 1 for a report, 0 for the root.
  EXPECT_EQ(tree_->GetItemPath(path), 1);
  EXPECT_EQ(path, std::vector<std::string>{"5"});
  EXPECT_EQ(tree_->GetItemPath(path, tree_->GetRootItem()), 0);

  // A path that no longer exists falls to the next higher number on its level, or to the last one
  // if there is none. So 5\4 gives 12 and 6 gives 7, while 9 falls back to 7 and 5\3\9 to 5\3\2.
  struct Case {
    std::vector<std::string> path;
    const char* selected;
  } cases[] = {{{"5", "3", "2"}, "(2)分表"}, {{"5", "4"}, "(12)分表"}, {{"6"}, "(7)负债表"}, {{"9"}, "(7)负债表"},
               {{"5", "3", "9"}, "(2)分表"}};
  for (const Case& c : cases) {
    // FillTree reselects from m_path, so the path is set before the refill.
    tree_->m_path = c.path;
    tree_->FillTree();
    EXPECT_EQ(Selected(tree_), c.selected) << c.path.back();
  }
  // A report item changes its picture with its state.
  const wxTreeItemId report = tree_->GetItemParent(tree_->GetItemParent(tree_->GetSelection()));
  // The last case left 5\3\2 selected, so two parents up is report 5. Its picture index is 1 when
  // collapsed and 2 when expanded.
  tree_->Collapse(report);
  EXPECT_EQ(tree_->GetItemImage(report), 1);
  tree_->Expand(report);
  EXPECT_EQ(tree_->GetItemImage(report), 2);
  EXPECT_TRUE(vytest::ShowsPicture(tree_, tree_->GetRootItem(), "cabinet"));
  EXPECT_TRUE(vytest::ShowsPicture(tree_, report, "folder-open"));
  EXPECT_TRUE(vytest::ShowsPicture(tree_, tree_->GetLastChild(report), "report"));
  SaveScreenshot("report-tree", frame_);
}

TEST_F(ReportTreeWx, MenuAndEnablingForOperatorAndRights) {
  Select({"5", "3"});
  std::vector<std::string> all;
  wxMenu* m = tree_->GetContextMenu();
  int separators = 0;
  for (size_t i = 0; i < m->GetMenuItemCount(); ++i) {
    wxMenuItem* item = m->FindItemByPosition(i);
    separators += item->IsSeparator();
    if (!item->IsSeparator()) all.push_back(vy::FromWx(item->GetItemLabel()));
  }
  EXPECT_EQ(all.size(), 21u);
  EXPECT_EQ(separators, 9);
  EXPECT_EQ(all.front(), "新增(&N)...\tCtrl+N");
  EXPECT_EQ(all[10], "报表(文件)组 ...");
  EXPECT_EQ(all.back(), "计算器(&B)\tF12");
  EXPECT_EQ(m->FindItem(vyid::ToMenuId(ID_EDIT_CUT)), nullptr);
  const std::vector<int> enabled = EnabledCommands();
  for (int c : {ID_MONTH_SUBS, ID_EXPORT, ID_LOAD, ID_EDIT_COPY, ID_GROUPS, ID_ITEM_DELETE})
    EXPECT_NE(std::find(enabled.begin(), enabled.end(), c), enabled.end()) << c;
  EXPECT_EQ(std::find(enabled.begin(), enabled.end(), ID_UNIT_SUBS), enabled.end());  // no PM
  // The command depends on the table PM being there, and this is looked up on each query: the same
  // tree enables it as soon as the table exists, with no refill.
  Exec(db(), "Create Table PM(KNO Char(10))");
  EXPECT_TRUE(tree_->IsCommandEnabled(ID_UNIT_SUBS));

  // Rights are read at the time of asking too. With 0303 alone export stays enabled, while loading
  // and the groups do not.
  app->m_session.m_sPermissions = "0303";
  EXPECT_TRUE(tree_->IsCommandEnabled(ID_EXPORT));
  EXPECT_FALSE(tree_->IsCommandEnabled(ID_LOAD));
  EXPECT_FALSE(tree_->IsCommandEnabled(ID_GROUPS));

  // Operator 101 gets the same rights string as 001 had in SetUp, yet just three commands remain,
  // so the operator number counts apart from the rights.
  app->m_session.m_sOperatorNo = "101";
  app->m_session.m_sPermissions = "0301 0302 0303 0304";
  EXPECT_EQ(EnabledCommands(), (std::vector<int>{ID_REFRESH, ID_HELP, ID_CALCULATOR}));
}

TEST_F(ReportTreeWx, GeneratesRenamesAndDeletes) {
  Select({"7"});
  tree_->RunTreeCommand(ID_MONTH_SUBS);
  EXPECT_EQ(Selected(tree_), "(7)负债表");
  wxTreeItemIdValue c;
  // The false counts direct children alone, one for each month.
  EXPECT_EQ(tree_->GetChildrenCount(tree_->GetSelection(), false), 12u);
  EXPECT_EQ(vy::FromWx(tree_->GetItemText(tree_->GetLastChild(tree_->GetSelection()))), "(12)月");
  (void)c;
  // The twelve month tables are still there, so a second generation is refused with a message and
  // not mixed in.
  vy::test::Messages().Push(Answer::Ok);
  tree_->RunTreeCommand(ID_QUARTER_SUBS);
  EXPECT_EQ(vy::test::Messages().Texts(), std::vector<std::string>{"该表已有子表！"});
  vy::test::Messages().Clear();

  // Sub table 3 becomes 4; its children go with it.
  Select({"5", "3"});
  {
    // The modify dialog is modal and RunCommand returns after it closes, so the watcher that fills
    // it in must exist beforehand. Its block ends right after the check, so it does not reach the
    // later commands.
    vytest::ModalWatcher w([](wxDialog* d) {
      if (auto* e = dynamic_cast<CVyEdit*>(d->FindWindow(vybbid::IDC_SUB_NO))) e->ChangeValue("4");
      vytest::Press(d, wxID_OK);
    });
    tree_->RunCommand(ID_ITEM_MODIFY);
    EXPECT_EQ(w.Seen(), 1);
  }
  EXPECT_EQ(Selected(tree_), "(4)分表");
  // The pattern asks for a backslash after the 4, so it counts the children 4\1 and 4\2 and leaves
  // out table 4 itself.
  EXPECT_EQ(Int(db(), "Select Count(*) From bbInfo7 Where nNo=5 And sSubNo Like '4\\%'"), 2);

  // Delete asks; No keeps it, Yes deletes and selects the next.
  vy::test::Messages().Push(Answer::No);
  tree_->RunCommand(ID_ITEM_DELETE);
  EXPECT_EQ(Selected(tree_), "(4)分表");
  vy::test::Messages().Push(Answer::Yes);
  tree_->RunCommand(ID_ITEM_DELETE);
  EXPECT_EQ(vy::test::Messages().Texts(), (std::vector<std::string>{"真的要删除此表吗？", "真的要删除此表吗？"}));
  EXPECT_EQ(Selected(tree_), "(12)分表");
  // Without the backslash the pattern covers table 4 as well as its children; all of them must be
  // gone.
  EXPECT_EQ(Int(db(), "Select Count(*) From bbInfo7 Where nNo=5 And sSubNo Like '4%'"), 0);

  // Without the report window, adding a report says so.
  vy::test::Messages().Clear();
  // With the root selected, adding means a new report rather than a sub table.
  tree_->SelectItem(tree_->GetRootItem());
  vy::test::Messages().Push(Answer::Ok);
  tree_->RunCommand(ID_ITEM_ADD);
  EXPECT_EQ(vy::test::Messages().Texts(), std::vector<std::string>{"没有安装报表处理模块！"});
}

TEST_F(ReportTreeWx, CopiesBetweenYearFilesAndPastesStructure) {
  // The lock lasts to the end of the test and so spans each copy and the paste that reads it; the
  // clipboard is shared by the programs on a display.
  DisplayLock lock;
  ASSERT_TRUE(Sample("收入表").SaveReportToDb("", 5, "", false, &other));
  SaveSub(other, 5, "8", "八月", {"8"});
  auto* source = new CVybbTree(frame_, &other, &module_);
  source->FillTree();
  source->m_path = {"5"};
  source->SelectByPath(true);
  source->RunCommand(ID_EDIT_COPY);

  // Pasting on the root adds a whole report. Number 6 is free, yet the copy gets 8, one past the
  // highest number in use.
  tree_->SelectItem(tree_->GetRootItem());
  tree_->RunCommand(ID_EDIT_PASTE);
  EXPECT_EQ(Selected(tree_), "(8)复件_收入表");  // 5 is taken: the next number

  Select({"7"});
  // The clipboard still holds report 5 of the other file, since a paste does not use it up. This
  // time its sub table 8 is recreated under report 7, name included.
  tree_->RunTreeCommand(ID_PASTE_STRUCTURE);
  EXPECT_EQ(Str(db(), "Select rtrim(sNa) From bbInfo7 Where nNo=7 And sSubNo='8'"), "八月");

  // A sub table on the clipboard is no report to paste.
  source->m_path = {"5", "8"};
  source->SelectByPath(true);
  source->RunCommand(ID_EDIT_COPY);
  const int reports = Int(db(), "Select Count(*) From bbInfo");
  tree_->RunCommand(ID_EDIT_PASTE);
  EXPECT_EQ(Int(db(), "Select Count(*) From bbInfo"), reports);

  // A clipboard naming something else than a year file of this server.
  PutClipboardText(MakeTreeClipboardText(false, "master", {"5"}), kClipboardFormat, tree_);
  vy::test::Messages().Push(Answer::Ok);
  tree_->RunCommand(ID_EDIT_PASTE);
  EXPECT_EQ(vy::test::Messages().Texts(), std::vector<std::string>{"打开源数据库：master 失败！"});
  EXPECT_EQ(Int(db(), "Select Count(*) From bbInfo"), reports);
}

// The labels of a menu, "-" for a separator.
std::vector<std::string> Labels(wxMenu* m) {
  std::vector<std::string> out;
  for (size_t i = 0; i < m->GetMenuItemCount(); ++i) {
    wxMenuItem* item = m->FindItemByPosition(i);
    out.push_back(item->IsSeparator() ? "-" : vy::FromWx(item->GetItemLabel()));
  }
  return out;
}

// Shows the dialog without ShowModal, so the test keeps control between two presses. OK leaves
// these dialogs open, and the caller destroys them.
template <class D>
D* OpenModeless(D* dlg) {
  dlg->Show();
  dlg->InitDialog();
  return dlg;
}

TEST_F(ReportTreeWx, ExportAndLoadThroughTheDialog) {
  const std::string path = vy::test::TempDir() + "/城南所报表数据.bbdata";
  // The unit name is set before the dialog is made, which takes it over into m_sUnit; loading
  // later uses it as the name of a sub table.
  app->m_session.m_sUnitName = "城南所";
  auto* ex = OpenModeless(new CVybbExchangeDlg(0, &db(), frame_));
  EXPECT_EQ(vy::FromWx(ex->GetTitle()), "导出报表");
  EXPECT_EQ(ex->m_sUnit, "城南所");
  EXPECT_EQ(Labels(ex->m_tree->GetContextMenu()),
            (std::vector<std::string>{"此表导出(&o)\tCtrl+O", "-", "刷新", "-", "帮助(&H)\tF1", "计算器(&B)\tF12"}));
  // ID_ITEM_OPEN puts the selected table on the export list. Four are opened, but 5 comes twice
  // and is listed once, which leaves the rows 5, 7 and 5\3.
  for (const std::vector<std::string>& key : std::vector<std::vector<std::string>>{{"5"}, {"7"}, {"5", "3"}, {"5"}}) {
    ex->m_tree->m_path = key;
    ex->m_tree->SelectByPath(true);
    ex->m_tree->RunCommand(ID_ITEM_OPEN);
  }
  ASSERT_EQ(ex->m_list->GetItemCount(), 3);  // the same key once
  EXPECT_EQ(ex->m_list->GetItemString(2, 2), "资产表");
  // The reporting number says where a row goes in the receiving file. Row 0 becomes report 15, the
  // blanks around it being accepted, and row 2 becomes 20\2\7. Row 1 keeps no number, as 7a is
  // refused with a message.
  EXPECT_TRUE(ex->m_list->ApplyReportingNumber(0, " 15\t"));
  vy::test::Messages().Push(Answer::Ok);
  EXPECT_FALSE(ex->m_list->ApplyReportingNumber(1, "7a"));
  EXPECT_TRUE(ex->m_list->ApplyReportingNumber(2, "20\\2\\7"));
  vy::test::Messages().Push(Answer::Ok);
  vytest::Press(ex, wxID_OK);
  // The refusal of 7a is still among the texts, so the last one is compared.
  EXPECT_EQ(vy::test::Messages().Texts().back(), "未指定备份件！");
  ex->ChooseFile(path);
  vy::test::Messages().Clear();
  vy::test::Messages().Push(Answer::Ok);
  SaveScreenshot("report-export-dialog", ex);
  vytest::Press(ex, wxID_OK);
  EXPECT_EQ(vy::test::Messages().Texts(),
            std::vector<std::string>{vy::Format("已成功地将报表卸出到文件：\n\t%s！", path.c_str())});
  EXPECT_TRUE(ex->IsShown());  // the dialog stays open
  ex->Destroy();

  // Report 20 has to be in the receiving file before the load, because row 2 was addressed below
  // it.
  ASSERT_TRUE(Sample("汇总表").SaveReportToDb("", 20, "", false, &other));
  auto* ld = OpenModeless(new CVybbExchangeDlg(1, &other, frame_));
  EXPECT_EQ(Labels(ld->m_tree->GetContextMenu()),
            (std::vector<std::string>{"刷新", "-", "帮助(&H)\tF1", "计算器(&B)\tF12"}));
  vy::test::Messages().Clear();
  vy::test::Messages().Push(Answer::Ok);
  vytest::Press(ld, wxID_OK);
  EXPECT_EQ(vy::test::Messages().Texts(), std::vector<std::string>{"未指定备份件！"});
  vy::test::Messages().Clear();
  // In load mode choosing the file already reads it and raises one message, so the answer is
  // queued first.
  vy::test::Messages().Push(Answer::Ok);
  ld->ChooseFile(path);
  EXPECT_EQ(vy::test::Messages().Texts().size(), 1u);
  EXPECT_EQ(ld->m_sUnit, "城南所");
  ASSERT_EQ(ld->m_list->GetItemCount(), 3);
  // The tree shows the receiving file as it will be. Report 20 is there already, level 2 has no
  // table and shows a question mark, and 7 bears the unit's name. Report 7, exported without a
  // reporting number, does not appear.
  EXPECT_EQ(Items(ld->m_tree), (std::vector<std::string>{"我的报表", "  (20)汇总表", "    (2)?", "      (7)城南所",
                                                         "  (15)资产表"}));
  SaveScreenshot("report-load-dialog", ld);
  vy::test::Messages().Clear();
  vy::test::Messages().Push(Answer::Ok);
  vytest::Press(ld, wxID_OK);
  EXPECT_EQ(vy::test::Messages().Texts(), std::vector<std::string>{"数据载入完毕！"});
  EXPECT_EQ(Str(other, "Select rtrim(sNa) From bbInfo7 Where nNo=20 And sSubNo='2\\7'"), "城南所");
  EXPECT_EQ(Int(other, "Select Count(*) From bbInfo Where nNo=15"), 1);
  // The temporary name outlasts the load, because the dialog stays open; cancelling clears it.
  const std::string temp = ld->m_sTempName;
  EXPECT_FALSE(temp.empty());
  vytest::Press(ld, wxID_CANCEL);
  EXPECT_TRUE(ld->m_sTempName.empty());
  ld->Destroy();
}

}  // namespace
