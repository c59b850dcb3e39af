/*
 * Drives a list of form entries, and the windows opened from it, through a whole application that
 * is built anew for each test. The fixture signs in through TestApp, whose module registers one
 * document template with two entries: one the operator may open and one he may not. The tests send
 * list events and commands, let the queued events run with Flush, and then look at the frame's
 * bars, the document manager, the clipboard or the local database. InitInstance has to run before
 * the module is looked up, and the main frame is closed before the application goes.
 */
#include <gtest/gtest.h>

#include <wx/app.h>
#include <wx/menu.h>
#include <wx/mdi.h>
#include <wx/statusbr.h>
#include <wx/toolbar.h>

#include <memory>

#include "common/VyCsTab.h"
#include "common/VyDatabase.h"
#include "common/wx/Clipboard.h"
#include "controls/VyListCtrl.h"
#include "forms/wx/FormChildFrm.h"
#include "forms/wx/ForthView.h"
#include "forms/wx/FormDataType.h"
#include "forms/wx/VyDoc.h"
#include "forms/wx/VyDocTemplate.h"
#include "forms/wx/VyTemplateList.h"
#include "platform/registry/Registry.h"
#include "platform/text/Gbk.h"
#include "platform/text/wx/WxText.h"
#include "res/ControlIds.h"
#include "shell/SignIn.h"
#include "shell/wx/StandInModules.h"
#include "shell/wx/VyAppWindows.h"
#include "shell/wx/VyMainFrm.h"
#include "shell/wx/VyTemplateBox.h"
#include "tests/forms/wx/FormTestApp.h"
#include "tests/support/TestSupport.h"

namespace {

// A customer list of two columns, fetched without a query.
class CTestListDoc : public CVyDoc {
 public:
  void DefineForm(CVyFormDef& def) override {
    def.m_sTitle = "用户明细表";
    def.nTopNum = 1;
  }
  void DefineColumns(CVyFormDef& def) override {
    def.m_Formulas = {{101, 1010, 0, 0, "户号/MDBSTRING/MID"}, {102, 1212, 0, 2, "电费/NUMBER/RIGHT"}};
    ApplyColumnVisibility(def);
  }
  void Requery() override {
    AddBlankRow();
    // The charge goes in with its thousands separator. The double-click test finds "1234.5" in
    // m_Rows once the form is open, so the number is rewritten after this method returns.
    m_Rows.back() = {"0001", "1,234.5"};
  }
  wxDECLARE_DYNAMIC_CLASS(CTestListDoc);
};
wxIMPLEMENT_DYNAMIC_CLASS(CTestListDoc, CVyDoc);

class CTestFormModule : public CFormDataType {
 public:
  void Initialize() override {
    m_nModuleIndex = 12;
    m_nResourceId = 316;
    m_sTabLabel = "表单";
    auto* t = new CVyDocTemplate(316, CLASSINFO(CTestListDoc), nullptr, CLASSINFO(CForthView), 183, true);
    t->AddForm(0, "用户明细表", "用户明细", 1, "0911", 683, 0);
    // TestApp grants operator 101 the right 0911 and no other, so this entry is listed but stays
    // unticked and cannot be opened.
    t->AddForm(1, "无权明细表", "", 1, "0999", 683, 0);
    AddDocTemplate(t);
    CFormDataType::Initialize();
  }
};

using TestApp = formtest::TestApp<CTestFormModule>;

using formtest::Flush;

class FormWindow : public testing::Test {
 protected:
  void SetUp() override {
    dir_ = std::make_unique<vy::test::ScopedDataDir>();
    vy::reg::Reload();
    app_ = std::make_unique<TestApp>();
    windows_ = std::make_unique<CVyWxAppWindows>();
    // The application gets a bare pointer while the fixture keeps ownership. It must be set before
    // InitInstance, and windows_ has to live until ExitInstance is done.
    app_->m_pWindows = windows_.get();
    ASSERT_TRUE(app_->InitInstance());
    Flush();
    module_ = dynamic_cast<CFormDataType*>(app_->GetModule(12));
    ASSERT_TRUE(module_);
    module_->RefreshPage();
    box()->SelectModule(4);
    Flush();
  }
  void TearDown() override {
    // The frame is closed by force, and what that queues is flushed, while the application and
    // windows_ still exist. The members then go in the reverse order of SetUp, and the registry is
    // reloaded last, after the temporary directory is released.
    if (CVyMainFrm* f = windows_->GetMainFrame()) f->Close(true);
    Flush();
    app_->ExitInstance();
    windows_.reset();
    app_.reset();
    dir_.reset();
    vy::reg::Reload();
  }
  CVyMainFrm* frame() const { return windows_->GetMainFrame(); }
  CVyTemplateBox* box() const { return frame()->GetTemplateBox(); }
  CVyTemplateList* list() const { return module_->GetTemplateList(); }
  void Select(std::initializer_list<long> rows) {
    const int both = wxLIST_STATE_SELECTED | wxLIST_STATE_FOCUSED;
    // Selection and focus are cleared first, so the given rows end up as the whole selection. With
    // several rows the last one named was focused last.
    for (long i = 0; i < list()->GetItemCount(); ++i) list()->SetItemState(i, 0, both);
    for (long r : rows) list()->SetItemState(r, both, both);
  }
  void DoubleClick(long row) {
    // The activation event is handed straight to the list's handlers, as a double click would send
    // it. Flush then lets whatever the handler queued finish, so callers can check the result at
    // once.
    wxListEvent e(wxEVT_LIST_ITEM_ACTIVATED, list()->GetId());
    e.SetEventObject(list());
    e.m_itemIndex = row;
    list()->GetEventHandler()->ProcessEvent(e);
    Flush();
  }
  // Null when no child is active or the active one is not a form window.
  CFormChildFrm* Child() const { return dynamic_cast<CFormChildFrm*>(frame()->GetActiveChild()); }

  std::unique_ptr<vy::test::ScopedDataDir> dir_;
  std::unique_ptr<TestApp> app_;
  std::unique_ptr<CVyWxAppWindows> windows_;
  CFormDataType* module_ = nullptr;
};

TEST_F(FormWindow, ListShowsEntriesWithRightsThatCannotBeTicked) {
  ASSERT_TRUE(list());
  ASSERT_EQ(list()->GetItemCount(), 2);
  EXPECT_EQ(list()->GetItemString(0, 0), "用户明细表");
  EXPECT_EQ(list()->GetItemString(0, 1), "183");
  EXPECT_EQ(list()->GetItemString(0, 2), "0");
  EXPECT_EQ(list()->GetItemString(0, 3), "用户明细");
  EXPECT_EQ(list()->GetItemString(1, 3), "无权明细表");
  EXPECT_TRUE(list()->GetItemCheck(0));
  EXPECT_FALSE(list()->GetItemCheck(1));
  // Both changes go against the rights: ticking the forbidden entry and unticking the permitted
  // one. After the flush each box is back where it was.
  list()->CheckItem(1, true);
  list()->CheckItem(0, false);
  Flush();
  EXPECT_FALSE(list()->GetItemCheck(1));
  EXPECT_TRUE(list()->GetItemCheck(0));
  EXPECT_EQ(list()->GetListName(), "dld00012026");

  // The context menu of the page.
  wxMenu* menu = list()->GetContextMenu();
  ASSERT_TRUE(menu);
  std::vector<std::string> labels;
  for (wxMenuItem* item : menu->GetMenuItems())
    labels.push_back(item->IsSeparator() ? "-" : vy::FromWx(item->GetItemLabelText()));
  const std::vector<std::string> head(labels.begin(), labels.begin() + 15);
  EXPECT_EQ(head, (std::vector<std::string>{"新增(N)...", "打开(O)...", "删除", "-", "增加文档模板", "文档属性 ...",
                                            "卸出文档结构 ...", "载入文档结构 ...", "-", "修改模块标签标题 ...",
                                            "关闭文档模板框", "-", "复制", "粘贴", "全选"}));
}

TEST_F(FormWindow, DoubleClickOpensTheFormWindowAndClosingBringsTheBoxBack) {
  ASSERT_TRUE(frame()->GetToolBar()->IsShown());
  Select({0, 1});
  DoubleClick(0);
  EXPECT_FALSE(IsDocumentWindowOpen());  // two rows selected
  Select({1});
  DoubleClick(1);
  EXPECT_FALSE(IsDocumentWindowOpen());  // not allowed

  Select({0});
  DoubleClick(0);
  ASSERT_TRUE(IsDocumentWindowOpen());
  CFormChildFrm* child = Child();
  ASSERT_TRUE(child);
  EXPECT_EQ(vy::FromWx(child->GetTitle()), "用户明细表");
  wxMenuBar* bar = child->GetMenuBar();
  ASSERT_TRUE(bar);
  std::vector<std::string> menus;
  for (size_t i = 0; i < bar->GetMenuCount(); ++i) menus.push_back(vy::FromWx(bar->GetMenuLabelText(i)));
  EXPECT_EQ(menus, (std::vector<std::string>{"文件", "编辑", "设置", "查看", "窗口", "帮助"}));
  ASSERT_TRUE(child->GetFrameStatusBar());
  EXPECT_EQ(child->GetFrameStatusBar()->GetFieldsCount(), 4);
  EXPECT_EQ(vy::FromWx(child->GetFrameStatusBar()->GetStatusText(1)), "操作：101,管理员");
  EXPECT_FALSE(box()->IsBarShown());
  EXPECT_FALSE(frame()->GetToolBar()->IsShown());
  EXPECT_FALSE(frame()->GetStatusBar()->IsShown());

  auto* doc = dynamic_cast<CTestListDoc*>(child->GetDocument());
  ASSERT_TRUE(doc);
  ASSERT_EQ(doc->GetRowCount(), 1);
  EXPECT_EQ(doc->m_Rows[0][1], "1234.5");  // scaled after the fetch
  EXPECT_EQ(GetSqlInt(&app_->m_session.m_db, "SELECT Count(*) FROM VyFormFormula WHERE nFlag=183"), 2);
  // Read-only: save is greyed; the sheets are not there yet.
  wxUpdateUIEvent save(vyid::ToMenuId(57603));
  doc->ProcessEvent(save);
  EXPECT_FALSE(save.GetEnabled());
  wxUpdateUIEvent props(vyid::ToMenuId(43405));
  doc->ProcessEvent(props);
  EXPECT_FALSE(props.GetEnabled());

  // A second window of the same module leaves the main bars alone.
  box()->SelectModule(4);
  Select({0});
  DoubleClick(0);
  EXPECT_EQ(GetVyDocManager()->GetDocumentsVector().size(), 2u);
  // The active child is the newer of the two windows. One document remains after it closes, so the
  // main bars must stay hidden until the last one goes.
  Child()->Close();
  Flush();
  EXPECT_TRUE(IsDocumentWindowOpen());
  EXPECT_FALSE(frame()->GetToolBar()->IsShown());

  child = Child();
  ASSERT_TRUE(child);
  child->Close();
  Flush();
  EXPECT_FALSE(IsDocumentWindowOpen());
  EXPECT_TRUE(GetVyDocManager()->GetDocumentsVector().empty());
  EXPECT_TRUE(box()->IsBarShown());
  EXPECT_EQ(box()->GetSelectedIndex(), 4);
  EXPECT_EQ(box()->GetCurrentPage(), list());
  EXPECT_TRUE(frame()->GetToolBar()->IsShown());
  EXPECT_TRUE(frame()->GetStatusBar()->IsShown());
  EXPECT_EQ(list()->GetFirstSelected(), 0);
}

TEST_F(FormWindow, ExitClosesTheOpenDocuments) {
  Select({0});
  DoubleClick(0);
  ASSERT_TRUE(IsDocumentWindowOpen());
  frame()->Close();
  Flush();
  EXPECT_TRUE(GetVyDocManager()->GetDocumentsVector().empty());
  // The local database can still be read here, because ExitInstance does not run until TearDown.
  CVyCsTab tab(&app_->m_localDb);
  std::vector<CVyCsTab> rows;
  tab.SelectGroup(1201, rows, &app_->m_localDb);
  EXPECT_FALSE(rows.empty());  // the main frame stored its state as it closed
}

TEST_F(FormWindow, NewDocumentOfAFetchOnlyEntryOpensNothing) {
  Select({0});
  list()->SendCommand(vyid::ToMenuId(ID_ITEM_ADD));
  Flush();
  EXPECT_FALSE(IsDocumentWindowOpen());
}

TEST_F(FormWindow, ViewModeIsKeptUnderTheModuleIndex) {
  list()->SendCommand(vyid::ToMenuId(ID_VIEW_LIST));
  EXPECT_EQ(list()->GetViewStyle(), 3);
  EXPECT_EQ(list()->GetItemCount(), 2);
  module_->SavePageState();
  CVyCsTab tab(&app_->m_localDb);
  // The key is group 1201 with 12, the module index set in CTestFormModule::Initialize. The stored
  // value is the view style 3 as text, trimmed before comparing.
  EXPECT_EQ(vy::TrimRight(tab.GetValue(1201, 12)), "3");
  // The style is moved away from the stored one first. Otherwise the 3 found after LoadPageState
  // could simply be left over from before.
  list()->SetViewStyle(1);
  EXPECT_TRUE(list()->GetItemCheck(0));
  module_->LoadPageState();
  EXPECT_EQ(list()->GetViewStyle(), 3);
  list()->SetViewStyle(1);
}

TEST_F(FormWindow, PasteOpensOnlyAYearFileOfTheServer) {
  ASSERT_TRUE(PutClipboardText(MakeListClipboardText(false, "master", {"183 0"}), 519, list()));
  // The answer is queued before the paste, since the message is raised inside OnEditPaste. That
  // message must name "master", the source the entries claim to come from.
  vy::test::Messages().Push(vy::ui::Answer::Ok);
  list()->OnEditPaste();
  ASSERT_EQ(vy::test::Messages().Texts().size(), 1u);
  EXPECT_NE(vy::test::Messages().Texts()[0].find("master"), std::string::npos);
  // From its own year file: a copy of the form under the next number.
  CTestListDoc doc;
  doc.m_nDocKind = 183;
  doc.LoadDocument();
  doc.BuildForm();
  ASSERT_TRUE(PutClipboardText(MakeListClipboardText(false, "dld00012026", {"183 0", "183 1"}), 519, list()));
  list()->OnEditPaste();
  // Two entries were on the clipboard but one row is added, so 2 becomes 3. The copy takes number
  // 2, as 0 and 1 are in use, and it becomes the selected row.
  ASSERT_EQ(list()->GetItemCount(), 3);
  EXPECT_EQ(list()->GetItemString(2, 0), "复件_用户明细表");
  EXPECT_EQ(list()->GetItemString(2, 2), "2");
  EXPECT_EQ(list()->GetFirstSelected(), 2);
}

}  // namespace
