/*
 * Drives the whole application in a real main frame: a test signs in to a year file, then selects
 * tabs, fires menu commands, works modal dialogs, and compares the windows, the recorded messages
 * and the database rows. TestApp replaces the sign-in, so a test changes the rights or the year
 * file by setting a field and signing in again. The BusinessWindow fixture builds the application
 * and its windows over a data directory of its own and takes them down in reverse. A modal dialog
 * blocks the call that opened it, so timers and watchers set up beforehand act on it from inside
 * its event loop.
 */
#include <gtest/gtest.h>

#include <wx/app.h>
#include <wx/menu.h>
#include <wx/mdi.h>

#include <algorithm>
#include <memory>

#include "business/model/DlModules.h"
#include "business/model/wx/CodeTableDlg.h"
#include "business/model/wx/DlDataType.h"
#include "business/model/wx/SysParamDlg.h"
#include "business/model/wx/VydlApp.h"
#include "common/VyCsTab.h"
#include "common/VyDatabase.h"
#include "forms/wx/VyTemplateList.h"
#include "platform/registry/Registry.h"
#include "platform/text/Gbk.h"
#include "platform/text/wx/WxText.h"
#include "res/ControlIds.h"
#include "shell/SignIn.h"
#include "shell/wx/VyAppWindows.h"
#include "shell/wx/VyMainFrm.h"
#include "shell/wx/VyTemplateBox.h"
#include "tests/business/model/wx/DlWindowTestUtil.h"
#include "tests/controls/wx/VyDlgTestUtil.h"
#include "tests/support/TestSupport.h"
#include "tests/controls/wx/VyBarScreenshot.h"
#include <wx/uiaction.h>
#include <wx/timer.h>
#include <functional>

using vy::test::Messages;
using Ans = vy::ui::Answer;

namespace {

// A customer list standing in for the customer documents, so that an entry
// opens a real window.
class CTestBookDoc : public CVyDoc {
 public:
  void DefineForm(CVyFormDef& def) override { def.m_sTitle = "用户明细表"; }
  void DefineColumns(CVyFormDef& def) override {
    // One column is enough for the list to be a usable grid; the visibility step runs on the
    // formulas, so they are set first.
    def.m_Formulas = {{101, 1010, 0, 0, "户号/MDBSTRING/MID"}};
    ApplyColumnVisibility(def);
  }
  wxDECLARE_DYNAMIC_CLASS(CTestBookDoc);
};
wxIMPLEMENT_DYNAMIC_CLASS(CTestBookDoc, CVyDoc);

// Signs into the year file named next, made when it is missing, with the
// rights given.
class TestApp : public CVydlApp {
 public:
  // Ignores the name passed in and signs on as operator 102 with exactly the rights in m_rights.
  // Tests call it again with an empty string after changing m_rights or m_next, so it must work on
  // a session that is already signed in.
  bool SignIn(const std::string&) override {
    CVyDatabase master;
    if (!master.OpenEx("DSN=MQIS")) return false;
    // Taken before the database is created, since the answer decides both whether to create it
    // and, further down, whether its system tables are still to be made.
    const bool fresh = !DatabaseExists(&master, m_next);
    if (fresh && !master.ExecSQL("Create Database " + m_next)) return false;
    CVySession& s = m_session;
    // The session may still hold the year file of an earlier sign-in; it is closed before the same
    // object opens the next one.
    s.m_db.Close();
    if (!s.m_db.OpenEx("DSN=MQIS;DATABASE=" + m_next)) return false;
    if (fresh) CreateSystemTables(&s.m_db);
    // The rights of the previous sign-in are dropped first, so a test that sets m_rights to 0051
    // alone does not keep 0050 from before.
    s.m_db.ExecSQL("DELETE FROM PWR");
    for (const auto& r : m_rights) s.m_db.ExecSQL("INSERT INTO PWR(OPNO,PWR) VALUES('102','" + r + "')");
    s.SetSignIn(m_next, "102");
    s.m_nYear = 2026;
    s.SetOperatorName("张三");
    return CompleteSignIn(*this);
  }
  // The year file the next sign-in opens; the session's year stays 2026 whatever is named here.
  std::string m_next = "dld00012026";
  // As the tests show, 0050 enables the first setup command, 0911 the customer list on tab 0 and
  // 1002 the price table on tab 1.
  std::vector<std::string> m_rights = {"0050", "0911", "1002"};
};

using vytest::Flush;

class BusinessWindow : public testing::Test {
 protected:
  void SetUp() override {
    // The data directory is switched before the registry is reloaded, so that settings left by an
    // earlier test are not carried into this one.
    dir_ = std::make_unique<vy::test::ScopedDataDir>();
    vy::reg::Reload();
    SetDlDocumentClasses(DlDocument::CustomerBook, {CLASSINFO(CTestBookDoc), {}, CLASSINFO(CVyBlankView)});
    Start();
  }
  // Also called in the middle of a test, after Stop, to act out a restart: the data directory
  // stays, so what the first run stored is there for the second.
  void Start() {
    app_ = std::make_unique<TestApp>();
    windows_ = std::make_unique<CVyWxAppWindows>();
    // The application reaches its windows through this raw pointer, which the fixture owns; it is
    // set before InitInstance, after which the main frame is expected to exist.
    app_->m_pWindows = windows_.get();
    ASSERT_TRUE(app_->InitInstance());
    Flush();
  }
  void Stop() {
    // A forced close cannot be vetoed. wxWidgets destroys a closed frame later, from the event
    // loop, so the events are flushed before the objects behind the frame go.
    if (CVyMainFrm* f = windows_->GetMainFrame()) f->Close(true);
    Flush();
    app_->ExitInstance();
    // The windows object goes before the application that it was made for; until here the
    // application still points to it.
    windows_.reset();
    app_.reset();
  }
  void TearDown() override {
    Stop();
    // The document classes are registered outside the fixture, so the test class is taken out
    // again for the tests that follow.
    SetDlDocumentClasses(DlDocument::CustomerBook, {});
    dir_.reset();
    vy::reg::Reload();
  }
  CVyMainFrm* frame() const { return windows_->GetMainFrame(); }
  CVyTemplateBox* box() const { return frame()->GetTemplateBox(); }
  CVyDatabase& db() { return app_->m_session.m_db; }
  // tab is the position of the tab, not the module's number: position 1 is module 10. The casts
  // are not checked, so it must be a tab whose module is a CFormDataType.
  CVyTemplateList* List(int tab) const {
    return dynamic_cast<CFormDataType*>(app_->GetModuleAt(tab))->GetTemplateList();
  }
  std::vector<std::string> Names(int tab) const {
    std::vector<std::string> names;
    for (long i = 0; i < List(tab)->GetItemCount(); ++i) names.push_back(List(tab)->GetItemString(i, 0));
    return names;
  }
  // Activates an entry as the user would; row counts from 0 in the order that Names returns.
  void Open(int tab, long row) { vytest::ActivateEntryRow(*windows_, *app_, tab, row); }
  // The main menu's 设置 popup after its update, as it is about to show.
  wxMenu* SetupMenu() {
    // Gives null when the main frame does not show its usual five menus, so callers assert on the
    // result before using it. UpdateUI sends the update events at once; without it the items would
    // keep the greying of their last update.
    wxMenuBar* bar = frame()->GetMenuBar();
    if (bar->GetMenuCount() != 5 || vy::FromWx(bar->GetMenuLabelText(1)) != "设置") return nullptr;
    wxMenu* m = bar->GetMenu(1);
    m->UpdateUI(frame()->GetEventHandler());
    return m;
  }
  // One digit for each item in menu order, 1 for enabled: 01000000000000 means that of fourteen
  // commands just the second can be chosen.
  std::string Enabled(wxMenu* m) {
    std::string s;
    for (wxMenuItem* item : m->GetMenuItems()) s += item->IsEnabled() ? '1' : '0';
    return s;
  }
  // Sends the command straight to the frame, as an accelerator key does, so a greyed menu item
  // does not stop it and the handler's own check is put to the test. The event is processed at
  // once: if the command opens a modal dialog, Fire returns after that dialog has closed.
  void Fire(int command) {
    wxCommandEvent e(wxEVT_MENU, vyid::ToMenuId(command));
    e.SetEventObject(frame());
    frame()->GetEventHandler()->ProcessEvent(e);
  }

  std::unique_ptr<vy::test::ScopedDataDir> dir_;
  std::unique_ptr<TestApp> app_;
  std::unique_ptr<CVyWxAppWindows> windows_;
};

TEST_F(BusinessWindow, SignInMakesTheSchemaAndTheTabsListTheirEntries) {
  for (const char* t : {"UserInfo", "DLDF", "DLDFPer", "BJDL", "UserRest", "Dlrpt3", "Dlco"})
    EXPECT_TRUE(TableExists(&db(), t)) << t;
  ASSERT_EQ(box()->GetTabCount(), 4);
  EXPECT_EQ(box()->GetTabText(0) + box()->GetTabText(1) + box()->GetTabText(2) + box()->GetTabText(3),
            "业扩电量电费电费收取报表");
  // The shared data type is the first module and stays so when another tab is selected, which the
  // next two lines check.
  EXPECT_EQ(GetDlDataType(), app_->GetModuleAt(0));
  box()->SelectModule(2);
  EXPECT_EQ(GetDlDataType(), app_->GetModuleAt(0));
  EXPECT_EQ(app_->GetModule(10), app_->GetModuleAt(1));
  EXPECT_EQ(Names(0), (std::vector<std::string>{"供电网络表", "用户信息初始化", "用户信息表", "用户明细表"}));
  const auto charges = Names(1);
  ASSERT_EQ(charges.size(), 16u);
  EXPECT_EQ(std::vector<std::string>(charges.begin(), charges.begin() + 5),
            (std::vector<std::string>{"功率因数调整电费比率表", "电价表", "变耗表(按容量)", "变耗表(按用电量)",
                                      "电能表表损表"}));
  EXPECT_EQ(charges[9], "电量电费统计报表(按卡本)");
  // The second and third columns hold the document kind and the form number, here 190 and 1, the
  // pair under which SetDlEditor registers an editor for this entry.
  EXPECT_EQ(List(1)->GetItemString(1, 1), "190");
  EXPECT_EQ(List(1)->GetItemString(1, 2), "1");
  const auto collection = Names(2);
  ASSERT_EQ(collection.size(), 8u);
  EXPECT_EQ(collection[3], "欠费用户明细表");
  EXPECT_EQ(collection[4], "月份欠费用户明细表");
  // Rights: 0911 and 1002 held.
  EXPECT_TRUE(List(0)->GetItemCheck(3));
  EXPECT_FALSE(List(0)->GetItemCheck(0));
  EXPECT_TRUE(List(1)->GetItemCheck(1));
  EXPECT_FALSE(List(1)->GetItemCheck(0));

  // The permission list has the modules' operations and codes.
  std::vector<std::string> codes, titles;
  app_->GetPermissionList(codes, titles);
  auto has = [&](const char* c) { return std::find(codes.begin(), codes.end(), c) != codes.end(); };
  EXPECT_TRUE(has("0901") && has("1019") && has("1112") && has("0050") && has("0065"));
  // The code must not be repeated in the list, however many modules offer the operation.
  EXPECT_EQ(std::count(codes.begin(), codes.end(), "0050"), 1);

  // A new year file's default rows: print settings of kinds 145 to 147.
  app_->InsertDefaultRows(&db(), 2026);
  EXPECT_EQ(GetSqlInt(&db(), "Select Count(*) From VYPAGESET Where nFlag In (145,146,147) And sFieldMode='0'"), 3);
  // A second call on the same year file must add nothing, so the count stays at 3 and does not
  // become 6.
  app_->InsertDefaultRows(&db(), 2026);
  EXPECT_EQ(GetSqlInt(&db(), "Select Count(*) From VYPAGESET Where nFlag In (145,146,147)"), 3);

  // A renamed business tab shows the table's label after a restart.
  box()->SelectModule(1);
  // The name given here is dropped by the restart, since the label of a business tab comes from
  // the table and not from what was saved.
  box()->ApplyModuleName("电费");
  Stop();
  Start();
  EXPECT_EQ(box()->GetTabText(1), "电量电费");
}

TEST_F(BusinessWindow, SetupCommandsGreyedByRightAndOpenDocument) {
  int runs = 0;
  // The action holds a reference to the local counter, so it is taken out again at the end of the
  // test; left in place, it would refer to a variable that is gone.
  SetDlSetupAction(44300, [&runs] { ++runs; });
  std::vector<std::string> texts;
  for (int tab = 0; tab < 3; ++tab) {
    box()->SelectModule(tab);
    wxMenu* m = SetupMenu();
    ASSERT_TRUE(m) << tab;
    std::string t;
    for (wxMenuItem* item : m->GetMenuItems()) t += vy::FromWx(item->GetItemLabelText()) + "|";
    texts.push_back(t);
    // Of the rights held at first, 0050 alone belongs to a setup command, so the first item is
    // enabled, and equally on each of the three tabs.
    EXPECT_EQ(Enabled(m), "10000000000000");
  }
  EXPECT_EQ(texts[0],
            "系统参数 ...|供电网络|分公司...|营业机构 ...|用电行业 ...|卡本 ...|关联银行 ...|电价类别 ...|"
            "力率档次 ...|变压器型号 ...|电能表型号 ...|卸出银行托收用户数据...|生成上报汇总数据 ...|户号维护 ...|");
  EXPECT_EQ(texts[1], texts[0]);
  EXPECT_EQ(texts[2], texts[0]);
  Fire(44300);
  EXPECT_EQ(runs, 1);
  Fire(44301);  // no dialog yet

  // A later dialog makes its command live.
  SetDlSetupAction(44301, [&runs] { runs += 10; });
  app_->m_rights = {"0051"};
  app_->SignIn("");
  box()->SelectModule(0);
  EXPECT_EQ(Enabled(SetupMenu()), "01000000000000");
  Fire(44300);  // greyed: also from a key
  EXPECT_EQ(runs, 1);
  Fire(44301);
  EXPECT_EQ(runs, 11);

  // With a document window open every command is greyed, also for the
  // administrator.
  app_->m_rights = {"0050", "0051", "0911"};
  app_->SignIn("");
  // Row 3 of tab 0 is the customer list, which opens as a CTestBookDoc window thanks to right
  // 0911.
  Open(0, 3);
  ASSERT_TRUE(IsDocumentWindowOpen());
  // Changes the operator in the session alone, without a new sign-in, so that the document window
  // stays open.
  app_->m_session.SetSignIn("dld00012026", "101");
  EXPECT_FALSE(IsDlSetupCommandEnabled(44300));
  EXPECT_FALSE(RunDlSetupCommand(44300));
  EXPECT_EQ(runs, 11);
  auto* child = dynamic_cast<wxMDIChildFrame*>(frame()->GetActiveChild());
  ASSERT_TRUE(child && child->GetMenuBar());
  // An open MDI child brings its own menu bar, in which the setup menu stands at index 2 and not
  // at 1, so SetupMenu cannot be used here.
  wxMenu* own = child->GetMenuBar()->GetMenu(2);
  own->UpdateUI(child->GetEventHandler());
  EXPECT_EQ(Enabled(own), "00000000000000");
  // Closed and flushed here, so that the window is gone before the actions are removed.
  child->Close(true);
  Flush();
  SetDlSetupAction(44301, nullptr);
  SetDlSetupAction(44300, nullptr);
}

TEST_F(BusinessWindow, ParameterEntriesAndPendingDocumentsLeaveNoWindow) {
  SetDlEditor(190, 1, nullptr);  // an entry without its editor says so
  Messages().Push(Ans::Ok);
  Open(1, 1);
  EXPECT_EQ(Messages().Texts(), (std::vector<std::string>{"“电价表”尚未提供。"}));
  EXPECT_FALSE(IsDocumentWindowOpen());
  EXPECT_TRUE(box()->IsBarShown());
  int edits = 0;
  // With an editor registered, the same entry runs it in place of the message, and still no
  // document window opens.
  SetDlEditor(190, 1, [&edits] { ++edits; });
  Open(1, 1);
  EXPECT_EQ(edits, 1);
  EXPECT_FALSE(IsDocumentWindowOpen());
  SetDlEditor(190, 1, nullptr);
  Messages().Clear();
  Messages().Push(Ans::Ok);
  Open(0, 2);  // not allowed: nothing at all
  EXPECT_TRUE(Messages().Shown().empty());
  Messages().Clear();
  // Right 0906 allows the entry that was refused just above, so now the message about the missing
  // document appears.
  app_->m_rights = {"0906"};
  app_->SignIn("");
  Messages().Push(Ans::Ok);
  Open(0, 2);
  EXPECT_EQ(Messages().Texts(), (std::vector<std::string>{"“用户信息表”尚未提供。"}));
  EXPECT_FALSE(IsDocumentWindowOpen());

  // A document of an unknown form number runs nothing.
  CVyDlDoc doc;
  // Neither pair, 190 with form 5 or 207 with form 1, is a known one; the fetch must report
  // failure and not run a query for some other form.
  doc.m_nDocKind = 190;
  doc.m_Entry.nForm = 5;
  EXPECT_FALSE(doc.FetchRows(true));
  doc.m_nDocKind = 207;
  doc.m_Entry.nForm = 1;
  EXPECT_FALSE(doc.FetchRows(true));
  EXPECT_FALSE(doc.IsGridDocument());
}

TEST_F(BusinessWindow, EachYearFileGetsItsOwnParameters) {
  CVyCsTab row;
  // Parameter 6, the length of a customer number, is stored in the year file itself as a row of
  // SysCsTab; the default is 6, so 8 can be told from it.
  row.SetRow(9130, 6, "户号码长(位)", "8");
  ASSERT_TRUE(CVyCsTab(&db()).Replace(row));
  // The modules read their parameters at sign-in, so the row written above takes effect only after
  // signing in again.
  app_->SignIn("");
  for (int i = 0; i < 3; ++i) EXPECT_EQ(dynamic_cast<CDlParams*>(app_->GetModuleAt(i))->m_nParams[6], 8);
  app_->m_next = "dld00012027";
  app_->SignIn("");
  EXPECT_EQ(app_->m_session.m_db.GetDatabaseName(), "dld00012027");
  // The new year file has no row for this parameter, so each module must fall back to 6 and not
  // keep the 8 from the file before.
  for (int i = 0; i < 3; ++i) EXPECT_EQ(dynamic_cast<CDlParams*>(app_->GetModuleAt(i))->m_nParams[6], 6);
}

TEST_F(BusinessWindow, SystemParameterDialogChangesAFeeRateAndRefusesALength) {
  std::vector<std::string> seen;
  // Counts the showings of the edit dialog: the first changes the levy, the second tries a length
  // that is refused.
  int step = 0;
  // The edit dialog runs inside the table's modal loop: a watcher of its own.
  vytest::ModalWatcher edits([&](wxDialog* d) {
    auto* edit = dynamic_cast<CSysParamEditDlg*>(d);
    if (!edit) return;
    seen.push_back(vy::FromWx(edit->m_name->GetValue()) + ":" + vy::FromWx(edit->m_value->GetValue()));
    if (step++ == 0) {
      edit->m_value->ChangeValue("0.03");
      Messages().Push(Ans::Yes);
      vytest::Press(d, wxID_OK);
    } else {
      // 9 lies outside the allowed 2 to 8, so OK shows a message and leaves the dialog open; it
      // then has to be cancelled or the modal loop would never end.
      edit->m_value->ChangeValue("9");
      Messages().Push(Ans::Ok);
      vytest::Press(d, wxID_OK);
      seen.push_back(d->IsModal() ? "open" : "closed");
      vytest::Press(d, wxID_CANCEL);
    }
  });
  vytest::ModalWatcher tables([&](wxDialog* d) {
    auto* table = dynamic_cast<CSysParamDlg*>(d);
    if (!table) return;
    CSysParamList* list = table->m_list;
    seen.push_back(vy::Format("%d", list->GetItemCount()));
    // Row 27 of the list is the levy per KWH. It is stored under number 100 and read back as
    // m_dParams[0], so the row index is neither of these.
    seen.push_back(list->GetItemString(27, 0) + "=" + list->GetItemString(27, 1));
    // No new, delete, cut, copy or paste.
    for (int c : {ID_ITEM_ADD, ID_ITEM_DELETE, ID_EDIT_CUT, ID_EDIT_COPY, ID_EDIT_PASTE, ID_ITEM_MODIFY})
      seen.push_back(list->AllowCommand(c) ? "1" : "0");
    const int both = wxLIST_STATE_SELECTED | wxLIST_STATE_FOCUSED;
    list->SetItemState(27, both, both);
    // The OK button of the table opens the edit dialog and returns once that has closed, so the
    // next line already sees the new rate, and the table itself stays open.
    vytest::Press(d, wxID_OK);  // 修改 on the levy
    seen.push_back(list->GetItemString(27, 1));
    seen.push_back(d->IsModal() ? "open" : "closed");
    // Row 27 is deselected first, so that the open command finds row 6 as the one selected row.
    list->SetItemState(27, 0, both);
    list->SetItemState(6, both, both);
    list->SendCommand(ID_ITEM_OPEN);  // 户号码长(位), as Enter does
    vytest::Press(d, wxID_CANCEL);
  });
  box()->SelectModule(0);
  Fire(44300);
  EXPECT_EQ(seen, (std::vector<std::string>{"35", "每KWH收代征资金(元)=0.02", "0", "0", "0", "0", "0", "1",
                                            "每KWH收代征资金(元):0.02", "0.03", "open", "户号码长(位):6", "open"}));
  EXPECT_EQ(Messages().Texts().back(), "户号码长(位)\n\n\t其值范围应在：2～8之间！");
  EXPECT_EQ(Messages().Shown().back().icon, vy::ui::Icon::Stop);
  // The typed 0.03 is stored with six decimals.
  EXPECT_EQ(GetSqlString(&db(), "Select CsVal From SysCsTab Where Cs=9130 And CsN=100"), "0.030000");
  // Just the changed parameter gets a row; the refused length of 9 must leave none.
  EXPECT_EQ(GetSqlInt(&db(), "Select Count(*) From SysCsTab Where Cs=9130"), 1);
  for (int i = 0; i < 3; ++i) EXPECT_DOUBLE_EQ(dynamic_cast<CDlParams*>(app_->GetModuleAt(i))->m_dParams[0], 0.03);
}

class EveryModal : public wxTimer {
 public:
  // Looks every 30 ms and calls the action for a modal code item dialog whenever it finds one,
  // even the same object as before. The action must therefore end the showing, or it is called
  // again for it on the next tick.
  explicit EveryModal(std::function<void(wxDialog*)> act) : act_(std::move(act)) { Start(30); }
  ~EveryModal() override { Stop(); }
  void Notify() override {
    for (wxWindow* w : wxTopLevelWindows)
      if (auto* d = wxDynamicCast(w, wxDialog); d && d->IsModal() && dynamic_cast<CCodeItemDlg*>(d)) {
        // One dialog a tick: the action may close or open windows, which would upset the walk
        // through the window list, so the loop is left straight after it.
        act_(d);
        return;
      }
  }

 private:
  std::function<void(wxDialog*)> act_;
};

TEST_F(BusinessWindow, TradeTableAddsRefusesModifiesAndDeletesThroughItsCommand) {
  app_->m_rights = {"0053"};
  app_->SignIn("");
  box()->SelectModule(1);
  EXPECT_EQ(Enabled(SetupMenu()), "00001000000000");
  std::vector<std::string> seen;
  int step = 0;
  {
  // The add dialog is shown again by the same object: every showing is
  // ended by its step, so any modal one found is a new showing.
  EveryModal items([&](wxDialog* d) {
    auto* item = dynamic_cast<CCodeItemDlg*>(d);
    if (!item) return;
    seen.push_back(vy::FromWx(item->GetTitle()) + ":" + vy::FromWx(item->m_edits[0]->GetValue()) + "/" +
                   vy::FromWx(item->m_edits[1]->GetValue()));
    // The add command uses up steps 0 to 2: refused and then saved, saved, cancelled. The fourth
    // showing comes from the modify command.
    switch (step++) {
      case 0:  // the first new trade; an empty name is refused first
        Messages().Push(Ans::Ok);
        vytest::Press(d, wxID_OK);
        seen.push_back(d->IsModal() ? "open" : "closed");
        item->m_edits[1]->ChangeValue(vy::ToWx("工业"));
        vytest::Press(d, wxID_OK);
        break;
      case 1:  // shown again with the next code and the name entered last
        item->m_edits[1]->ChangeValue(vy::ToWx("商业"));
        vytest::Press(d, wxID_OK);
        break;
      case 2: vytest::Press(d, wxID_CANCEL); break;
      default:  // 修改 of the second trade: a new code
        // Typed as 5 and stored as 05: the code is filled up to two digits, as the expected list
        // shows.
        item->m_edits[0]->ChangeValue("5");
        vytest::Press(d, wxID_OK);
    }
  });
  vytest::ModalWatcher tables([&](wxDialog* d) {
    auto* table = dynamic_cast<CCodeTableDlg*>(d);
    if (!table) return;
    CCodeTableList* list = table->m_list;
    seen.push_back(vy::FromWx(table->GetTitle()) + vy::Format(":%d", list->GetItemCount()));
    // The code lists offer no clipboard commands.
    for (int id : {ID_EDIT_CUT, ID_EDIT_COPY, ID_EDIT_PASTE, ID_EDIT_SELECT_ALL})
      EXPECT_FALSE(list->GetContextMenu()->FindItem(vyid::ToMenuId(id))) << id;
    // Returns after the add dialog has been cancelled on its third showing, by when both trades
    // are in the list and the last one added is selected. This gives 2:0102/1, that is two rows,
    // codes 01 and 02, selection on index 1.
    list->SendCommand(ID_ITEM_ADD);
    seen.push_back(vy::Format("%d:", list->GetItemCount()) + list->GetItemString(0, 0) + list->GetItemString(1, 0) +
                   "/" + vy::Format("%ld", list->GetFirstSelected()));
    vytest::Press(d, wxID_OK);  // 修改 of the selected (second) trade
    seen.push_back(list->GetItemString(1, 0) + list->GetItemString(1, 1));
    seen.push_back(d->IsModal() ? "open" : "closed");
    // Deletes the selected trade 05; one row is left and the selection moves to it, hence 1:0.
    list->SendCommand(ID_ITEM_DELETE);
    seen.push_back(vy::Format("%d:", list->GetItemCount()) + vy::Format("%ld", list->GetFirstSelected()));
    vytest::Press(d, wxID_CANCEL);
  });
  Fire(44303);
  }
  EXPECT_EQ(seen, (std::vector<std::string>{"用电行业表:0", "增加用电行业:01/", "open", "增加用电行业:02/工业",
                                            "增加用电行业:03/商业", "2:0102/1", "修改用电行业:02/商业", "05商业",
                                            "open", "1:0"}));
  ASSERT_FALSE(Messages().Texts().empty());
  EXPECT_EQ(Messages().Texts().front(), "名称不能为空，请重输！");
  EXPECT_EQ(GetSqlInt(&db(), "Select Count(*) From UserClass"), 1);
  EXPECT_EQ(GetSqlString(&db(), "Select NA From UserClass Where KNO='01'"), "工业");

  // A picker: chooses the selected row, refused without a selection.
  CCodeTableDlg pick(DlCodeTableKind::UserClass, 1, frame());
  // The watchers above ended with their scope; the one for tables would otherwise also match this
  // dialog and work through its commands. This one compares with the picker's own address.
  vytest::ModalWatcher picks([&](wxDialog* d) {
    if (d != &pick) return;
    // With nothing selected, OK must leave the dialog open. With the row selected, the open
    // command ends it with wxID_OK and leaves code and name in m_row.
    pick.m_list->SetItemState(0, 0, wxLIST_STATE_SELECTED);
    vytest::Press(d, wxID_OK);
    seen.push_back(d->IsModal() ? "open" : "closed");
    pick.m_list->SetItemState(0, wxLIST_STATE_SELECTED, wxLIST_STATE_SELECTED);
    pick.m_list->SendCommand(ID_ITEM_OPEN);
  });
  EXPECT_EQ(pick.ShowModal(), wxID_OK);
  EXPECT_EQ(seen.back(), "open");
  EXPECT_EQ(pick.m_row, (std::vector<std::string>{"01", "工业"}));
}

// 新增 proposes an office code under the branch company, which 确认 takes;
// a typed code is refused with the rule it breaks.
TEST_F(BusinessWindow, OfficeTableProposesACodeItAcceptsAndSaysWhyOneIsRefused) {
  app_->m_rights = {"0052"};
  app_->SignIn("");
  // Office codes begin with the code of a branch company, so one with code 1 must exist before an
  // office can be proposed.
  ASSERT_TRUE(db().ExecSQL("INSERT INTO Dlco(KNO,NA) VALUES('1','分公司')"));
  box()->SelectModule(1);
  std::vector<std::string> seen;
  int step = 0;
  {
    EveryModal items([&](wxDialog* d) {
      auto* item = dynamic_cast<CCodeItemDlg*>(d);
      if (!item) return;
      seen.push_back(vy::FromWx(item->m_edits[0]->GetValue()));
      switch (step++) {
        case 0:  // the proposal as it stands
          item->m_edits[1]->ChangeValue(vy::ToWx("城区所"));
          vytest::Press(d, wxID_OK);
          break;
        case 1:  // the next proposal, then codes that break a rule
          // 21 does not begin with the branch code 1, and 11 was taken by the office saved in step
          // 0, so each is refused for a different reason and the dialog stays open.
          for (const char* code : {"21", "11"}) {
            item->m_edits[0]->ChangeValue(code);
            Messages().Push(Ans::Ok);
            vytest::Press(d, wxID_OK);
          }
          seen.push_back(d->IsModal() ? "open" : "closed");
          vytest::Press(d, wxID_CANCEL);
          break;
        default: vytest::Press(d, wxID_CANCEL);
      }
    });
    vytest::ModalWatcher tables([&](wxDialog* d) {
      auto* table = dynamic_cast<CCodeTableDlg*>(d);
      if (!table) return;
      table->m_list->SendCommand(ID_ITEM_ADD);
      vytest::Press(d, wxID_CANCEL);
    });
    Fire(44302);
  }
  EXPECT_EQ(seen, (std::vector<std::string>{"11", "12", "open"}));
  EXPECT_EQ(Messages().Texts(), (std::vector<std::string>{"代码不合适：营业机构代码应以分公司代码“1”开头！",
                                                          "代码不合适：代码“11”已存在！"}));
  // Only the accepted proposal was saved. RTrim takes off blanks that pad the stored code.
  EXPECT_EQ(GetSqlString(&db(), "Select RTrim(KNO) From Depart"), "11");
}

// By mouse as a clerk works: 新增 from the list's menu, 确认 on the add
// dialog, 取消 on its next showing. The menu does not come back afterwards
// to take the next click.
TEST_F(BusinessWindow, CodeTableMenuDoesNotComeBackAfterTheAddDialog) {
  DisplayLock lock;
  app_->m_rights = {"0053"};
  app_->SignIn("");
  box()->SelectModule(1);
  int opened = 0, openedAtEnd = -1, showings = 0;
  size_t next = 0;
  CCodeTableDlg* table = nullptr;
  // Looks for a modal dialog, not just an existing one, because the add dialog is hidden and shown
  // again as the same object.
  auto topItem = []() -> CCodeItemDlg* {
    for (wxWindow* w : wxTopLevelWindows)
      if (auto* d = dynamic_cast<CCodeItemDlg*>(w); d && d->IsModal()) return d;
    return nullptr;
  };
  // The point is in client coordinates of w. The pointer is moved first and the events pumped, so
  // that the window has seen the pointer arrive before the button goes down.
  auto click = [](wxWindow* w, wxPoint at, wxMouseButton button = wxMOUSE_BTN_LEFT) {
    wxUIActionSimulator sim;
    sim.MouseMove(w->ClientToScreen(at));
    PumpEvents(80);
    sim.MouseClick(button);
  };
  // Each step returns true when it has acted and false when what it waits for is not there yet; it
  // is then tried again on the next tick.
  std::vector<std::function<bool()>> steps = {
      [&] {  // the list's menu, near the top of the screen so that it opens downwards
        if (!table) return false;
        table->Move(20, 20);
        table->m_list->Bind(wxEVT_MENU_OPEN, [&](wxMenuEvent& e) {
          ++opened;
          // Skipped so that counting does not keep other handlers from seeing the event.
          e.Skip();
        });
        PumpEvents(100);
        click(table->m_list, wxPoint(60, 60), wxMOUSE_BTN_RIGHT);
        return true;
      },
      [&] {  // 新增, its first item
        // The menu opens with its corner at the right click, (60, 60), so this point lies 30 to
        // the right and 12 below it, on the first item.
        click(table->m_list, wxPoint(90, 72));
        return true;
      },
      [&] {  // 确认 with a name
        auto* item = topItem();
        if (!item) return false;
        showings = 1;
        item->m_edits[1]->ChangeValue(vy::ToWx("工业"));
        wxWindow* ok = item->FindWindow(wxID_OK);
        click(ok, wxPoint(ok->GetSize().x / 2, ok->GetSize().y / 2));
        return true;
      },
      [&] {  // 取消 on the next showing
        auto* item = topItem();
        // The saved row tells the second showing from the first: until the first trade is in the
        // table, the dialog found may still be the one just confirmed.
        if (!item || GetSqlInt(&db(), "Select Count(*) From UserClass") != 1) return false;
        showings = 2;
        wxWindow* cancel = item->FindWindow(wxID_CANCEL);
        click(cancel, wxPoint(cancel->GetSize().x / 2, cancel->GetSize().y / 2));
        return true;
      },
      [&] { return !topItem(); },
      [&] {
        // Taken one tick after the add dialog has gone, so a menu that came back has had time to
        // open and would make the count 2. Escape then closes such a menu, so that the last step
        // can still end the test.
        openedAtEnd = opened;
        wxUIActionSimulator().Char(WXK_ESCAPE);
        return true;
      },
      [&] {
        vytest::Press(table, wxID_CANCEL);
        return true;
      }};
  wxTimer ticks;
  // At most one step a tick. A step pumps events while it runs and next moves on only after it
  // returns, so a step that took longer than the interval could be entered a second time.
  ticks.Bind(wxEVT_TIMER, [&](wxTimerEvent&) {
    if (next < steps.size() && steps[next]()) ++next;
  });
  // Only notes the table dialog for the steps; it presses nothing, unlike the watchers in the
  // other tests.
  vytest::ModalWatcher tables([&](wxDialog* d) {
    if (auto* t = dynamic_cast<CCodeTableDlg*>(d)) table = t;
  });
  ticks.Start(600);
  // Blocks until the last step cancels the table; the steps run from the timer inside its modal
  // loop.
  Fire(44303);
  ticks.Stop();
  EXPECT_EQ(showings, 2);
  EXPECT_EQ(openedAtEnd, 1);
}

}  // namespace
