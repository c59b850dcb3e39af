// 0906 用户信息表 in the program: the search, a customer's versions walked
// as cards, the card printed, and the customer operations from the window.
#include <gtest/gtest.h>

#include <wx/app.h>
#include <wx/choice.h>
#include <wx/menu.h>
#include <wx/radiobut.h>
#include <wx/textctrl.h>

#include <cstdlib>
#include <memory>

#include "business/customers/CustomerCard.h"
#include "business/customers/CustomerOperations.h"
#include "business/customers/CustomerRegister.h"
#include "business/customers/wx/FindUserInfoDlg.h"
#include "business/customers/wx/UserInfoFrm.h"
#include "business/customers/wx/UserLogDlg.h"
#include "business/customers/wx/UserSqlEditDlg.h"
#include "business/model/DlRecBase.h"
#include "business/model/wx/DlDataType.h"
#include "business/model/wx/VydlApp.h"
#include "common/VyDatabase.h"
#include "common/VyDbRd.h"
#include "controls/wx/VyEdit.h"
#include "forms/wx/CardView.h"
#include "forms/wx/FormDataType.h"
#include "forms/wx/VyDocTemplate.h"
#include "forms/wx/VyTemplateList.h"
#include "platform/paths/Paths.h"
#include "platform/registry/Registry.h"
#include "platform/text/Gbk.h"
#include "platform/text/wx/WxText.h"
#include "res/ControlIds.h"
#include "shell/SignIn.h"
#include "shell/wx/VyAppWindows.h"
#include "shell/wx/VyMainFrm.h"
#include "shell/wx/VyTemplateBox.h"
#include "tests/business/model/wx/DlWindowTestUtil.h"
#include "tests/controls/wx/VyBarScreenshot.h"
#include "tests/controls/wx/VyDlgTestUtil.h"
#include "tests/support/TestSupport.h"

using vy::test::Messages;
using Ans = vy::ui::Answer;

namespace {

// Replaces the sign-in by one on the test's year file with a fixed list of rights, so the window
// opens with no sign-in dialog.
class RegisterApp : public CVydlApp {
 public:
  bool SignIn(const std::string&) override {
    return vytest::SignInYearFile(*this, {m_rights.begin(), m_rights.end()});
  }
  std::vector<const char*> m_rights = {"0906", "0902", "0903", "0904", "0905", "0907", "0908", "0912"};
};

using vytest::Flush;

using vytest::Shot;

// Starts the program with the customer modules installed and gives the tests helpers that work
// through the real windows: OpenRegister answers the search, Select and Fire act as the user
// would, and Cell, Items and Chain turn the card, the list and the stored versions into text to
// compare.
class RegisterWindow : public vytest::DlAppWindowTest<RegisterApp> {
 protected:
  void SetUp() override {
    ASSERT_NO_FATAL_FAILURE(StartApp([] {
      InstallCustomerOperations();
      InstallCustomerRegister();
      // The entry dialogs another test installed: this one sets its own.
      SetCustomerModifyHook(nullptr);
      SetResetStartReadingsHook(nullptr);
    }));
    Flush();
    // Messages shown during the start must not count in the exact message lists the tests compare.
    Messages().Clear();
  }
  // The hooks are global and a test's lambdas capture its local variables by reference, so they
  // must not stay installed for the next test.
  void TearDown() override {
    SetCustomerModifyHook(nullptr);
    SetResetStartReadingsHook(nullptr);
    StopApp([] { SetDlDocumentClasses(DlDocument::CustomerInfo, {}); });
  }
  CVyDatabase& db() { return app_->m_session.m_db; }
  // A failing ASSERT leaves only this helper; the calling test runs on with the failure recorded.
  void Exec(const std::string& sql) { ASSERT_TRUE(db().ExecSQL(sql)) << sql; }
  // Inserts one version of a customer: bcl is its number, state its BState, t0 and t1 its first
  // and last month, with an empty t1 for an open end. The address carries bcl, so version 2 lives
  // at 东街2号 and versions can be told apart on the card.
  void Customer(const std::string& ho, int bcl, int state, const std::string& t0, const std::string& t1 = "") {
    Exec(vy::Format("INSERT INTO UserInfo(BCl,HO,KO,JO,HA,ADR,UO,WO,BState,T0,T1,BNUM0,BNUM1,DLY00,DLY01,DLY10,DLY11,"
                    "HGBZ,LLQH,ZB,DJCL0,DLPer0,DJJPer0,BH001,TELNO,DYA,DLRon,GDF) VALUES(%d,'%s','01001','%s','户%s','东街%d号','01',"
                    "'0101','%d','%s','%s',1,0,0,5,0,100,'0','0',0,'01',100,100,'M%s','0',0.38,50,12.5)",
                    bcl, ho.c_str(), ho.c_str(), ho.c_str(), bcl, state, t0.c_str(), t1.c_str(), ho.c_str()));
  }
  // Writes the stored versions of a customer as number:state:first month:last month, oldest first.
  // For example "0:6:202605:202606;1:1:202607:;" is an ended version 0 followed by a version 1
  // with no end.
  std::string Chain(const std::string& ho) {
    std::string out;
    // The reader is set up for one whole number and three texts, each kind with its own index from
    // 0, so BCl comes first in the select.
    CVyDbRd rd(1, 0, 3, &db());
    EXPECT_TRUE(rd.OpenSql("Select BCl,BState,T0,T1 From UserInfo Where HO='" + ho + "' Order By BCl"));
    for (; !rd.IsEOF(); rd.MoveNext())
      out += vy::Format("%d:%s:%s:%s;", rd.m_nValues[0], rd.m_sValues[0].c_str(), rd.m_sValues[1].c_str(),
                        rd.m_sValues[2].c_str());
    return out;
  }
  // Opens 0906 from the 业扩 tab with the search dialog answered.
  CUserInfoDoc* OpenRegister(int kind, const std::string& value, int state = -1) {
    // The search dialog is modal and blocks OpenDoc below, so the watcher that answers it has to
    // exist before that call.
    vytest::ModalWatcher watch([&](wxDialog* d) {
      auto* dlg = dynamic_cast<CFindUserInfoDlg*>(d);
      if (!dlg) return;
      // Recorded before the fields are overwritten, so a test can see what the dialog proposed by
      // itself.
      offered_ = vy::Format("%d:", dlg->m_kind->GetSelection()) + dlg->m_value->CurrentText();
      dlg->m_kind->SetSelection(kind);
      dlg->OnKindChanged();
      dlg->m_value->ChangeValue(vy::ToWx(value));
      // Maps a BState to its radio button: -1 (no filter) is button 0, 0 is 1, 1 is 2, 7 is 3 and
      // anything else is 4.
      dlg->m_states[state == -1 ? 0 : state == 0 ? 1 : state == 1 ? 2 : state == 7 ? 3 : 4]->SetValue(true);
      Shot("search-dialog", dlg);
      vytest::Press(dlg, wxID_OK);
    });
    return vytest::OpenDoc<CUserInfoDoc>(*windows_, *app_, 0, "用户信息表");
  }
  static wxListCtrl* ListOf(CUserInfoDoc* doc) { return doc->FindListView()->GetList(); }
  static std::string Items(CUserInfoDoc* doc) {
    std::string s;
    wxListCtrl* l = ListOf(doc);
    for (long i = 0; i < l->GetItemCount(); ++i) s += vy::FromWx(l->GetItemText(i)) + ";";
    return s;
  }
  // Makes the selection exactly the given numbers: rows not named are cleared as well. The closing
  // OnItemChanged makes the document take up the finished selection.
  static void Select(CUserInfoDoc* doc, std::vector<std::string> hos) {
    wxListCtrl* l = ListOf(doc);
    const int both = wxLIST_STATE_SELECTED | wxLIST_STATE_FOCUSED;
    for (long i = 0; i < l->GetItemCount(); ++i) {
      const bool on = std::find(hos.begin(), hos.end(), vy::FromWx(l->GetItemText(i))) != hos.end();
      l->SetItemState(i, on ? both : 0, both);
    }
    doc->FindListView()->OnItemChanged(-1);
  }
  // The card holds its cells in one flat list. The item counts of the rows turn row and n, both
  // counted from 0, into an index there.
  static std::string Cell(CUserInfoDoc* doc, int row, int n) {
    std::vector<int> counts;
    GetCardRowItemCounts(counts);
    return doc->m_Layout.m_Items[CardCellIndex(counts, row, n)].m_sText;
  }
  // Runs the command as the menu does (through the window).
  static void Fire(CUserInfoDoc* doc, int command) {
    wxWindow* w = ListOf(doc);
    wxCommandEvent e(wxEVT_MENU, vyid::ToMenuId(command));
    e.SetEventObject(w);
    // A command event climbs from the list through its parents until a handler takes it, which is
    // the way a menu choice made over the list travels.
    w->GetEventHandler()->ProcessEvent(e);
    Flush();
  }
  // Answers the next start-month dialog with the month index.
  void StartMonth(CUserInfoDoc* doc, int command, int index) {
    // The command in Fire does not return until the dialog closes, so the watcher is set up first.
    // The index counts from 0: 4 picks month 05.
    vytest::ModalWatcher watch([&](wxDialog* d) {
      auto* dlg = dynamic_cast<CStartMonthDlg*>(d);
      if (!dlg) return;
      dlg->m_list->SetSelection(index);
      Shot("start-month", dlg);
      vytest::Press(dlg, wxID_OK);
    });
    Fire(doc, command);
  }

  std::string offered_;  // what the search dialog offered
};

TEST_F(RegisterWindow, SearchWalkPrintAndOperations) {
  Exec("INSERT INTO UserClass(KNO,NA) VALUES('01','城镇居民')");
  Exec("INSERT INTO ElPriceCl(KNO,NA) VALUES('01','居民生活')");
  Exec("INSERT INTO DirSheet(Cl,T,OPNO) VALUES('0','202601','102')");
  Exec("INSERT INTO Elnet(T,KNO,NA,ADR,SPE,RONL,SCC,T0) VALUES('202601','01','东站','','',0,'','')");
  Exec("INSERT INTO Elnet(T,KNO,NA,ADR,SPE,RONL,SCC,T0) VALUES('202601','0101','东一线','','',0,'','')");
  // Customer 000001 has two ended versions (state 6) and a running one (state 1), 000002 a single
  // version not yet archived (state 0, no months), and 000003 a single running one.
  Customer("000001", 0, 6, "202601", "202602");
  Customer("000001", 1, 6, "202603", "202604");
  Customer("000001", 2, 1, "202605");
  Customer("000002", 0, 0, "");
  Customer("000003", 0, 1, "202601");
  Exec("INSERT INTO UserPsd(HO,Psd,T) VALUES('000001','8642','20260317')");

  // Nothing found: the window does not open.
  Messages().Push(Ans::Ok);
  // No number contains a 9, so the search comes back empty and OpenRegister returns null.
  EXPECT_EQ(OpenRegister(0, "9"), nullptr);
  EXPECT_EQ(Messages().Texts(), (std::vector<std::string>{"无适合条件的用户！"}));
  Messages().Clear();

  CUserInfoDoc* doc = OpenRegister(0, "0");
  ASSERT_NE(doc, nullptr);
  auto* frame = dynamic_cast<CUserInfoFrm*>(doc->FindListView()->GetFrame());
  ASSERT_NE(frame, nullptr);
  frame->SetSize(1100, 720);
  Flush();
  EXPECT_EQ(Items(doc), "000001;000002;000003;");
  EXPECT_EQ(Cell(doc, 0, 1), "开户");  // an empty customer until one is chosen
  // The menu with nothing selected.
  doc->FillContextMenu(nullptr, 0, 0);
  std::string enabled;
  for (wxMenuItem* item : doc->GetPopup()->GetMenuItems()) enabled += item->IsSeparator() ? '-' : item->IsEnabled() ? '1' : '0';
  // One character for each menu entry: 1 enabled, 0 greyed, - a separator. The text therefore also
  // fixes the number and order of the entries; four of them work without a selection.
  EXPECT_EQ(enabled, "00-110-00-00000-00-00-00-11");

  // Three versions walked from the newest.
  Select(doc, {"000001"});
  // Holds the version numbers of the one selected customer in ascending order; the card starts at
  // the last of them.
  EXPECT_EQ(doc->m_versions, (std::vector<int>{0, 1, 2}));
  EXPECT_EQ(Cell(doc, 0, 1), "变更(2)");
  EXPECT_EQ(Cell(doc, 3, 3), "2026年05月");
  EXPECT_EQ(Cell(doc, 4, 1), "(01)城镇居民");
  // The line code 0101 is shown in two steps: its first two digits, 01, give 东站 and the whole code
  // gives 东一线.
  EXPECT_EQ(Cell(doc, 1, 5), "变电站：(01)东站\\线  路：(0101)东一线");
  // The price parts stand two to a row, rounded up, and push the rows below them down: 3 parts
  // take 2 rows, which puts this cell in row 15.
  EXPECT_EQ(Cell(doc, 13 + (DlPartCount() + 1) / 2, 1), "0.38  KV");
  Shot("register-version-2", frame);
  // 43012 steps to the next older version and 43013 to the next newer one.
  Fire(doc, 43012);
  EXPECT_EQ(Cell(doc, 0, 1), "变更(1)");
  Fire(doc, 43012);
  EXPECT_EQ(Cell(doc, 0, 1), "开户");
  EXPECT_EQ(Cell(doc, 3, 5), "2026年02月");
  EXPECT_FALSE(doc->IsCommandEnabled(43012));
  EXPECT_TRUE(doc->IsCommandEnabled(43013));
  EXPECT_FALSE(doc->IsCommandEnabled(44342));  // not the last version
  Fire(doc, 43012);                             // greyed: nothing
  EXPECT_EQ(doc->m_nIndex, 0);
  Shot("register-version-0", frame);
  Fire(doc, 43013);
  Fire(doc, 43013);
  EXPECT_EQ(Cell(doc, 0, 1), "变更(2)");

  // Select all and invert from the list pane; deselecting one of two
  // shows the one still selected.
  Fire(doc, 57642);
  EXPECT_EQ(ListOf(doc)->GetSelectedItemCount(), 3);
  // With several customers selected there is no single chain of versions to walk, so the list is
  // empty.
  EXPECT_TRUE(doc->m_versions.empty());
  Select(doc, {"000002"});
  // Only row 1 was selected, so inverting selects rows 0 and 2.
  Fire(doc, 43025);
  EXPECT_EQ(ListOf(doc)->GetSelectedItemCount(), 2);
  EXPECT_EQ(ListOf(doc)->GetItemState(1, wxLIST_STATE_SELECTED), 0);
  ListOf(doc)->SetItemState(0, 0, wxLIST_STATE_SELECTED);
  // Row 0 has been deselected, which leaves row 2 alone, and its record must be loaded.
  doc->FindListView()->OnItemChanged(0);
  EXPECT_EQ(doc->m_rec.HO, "000003");
  Fire(doc, 43025);
  EXPECT_EQ(ListOf(doc)->GetSelectedItemCount(), 2);
  Select(doc, {"000001"});
  Fire(doc, 43013);  // already on the newest: nothing
  EXPECT_EQ(Cell(doc, 0, 1), "变更(2)");

  // The card printed into a PDF file.
  const std::string pdf = vy::DataDir() + "/card.pdf";
  ASSERT_TRUE(frame->GetCardView()->PrintCardToPdf(pdf, false));
  FILE* f = fopen(pdf.c_str(), "rb");
  ASSERT_NE(f, nullptr);
  // Four bytes are read into five, so the last one stays zero and ends the text for the
  // comparison.
  char head[5] = {};
  EXPECT_EQ(fread(head, 1, 4, f), 4u);
  fclose(f);
  EXPECT_STREQ(head, "%PDF");
  // Runs only when VY_SHOTS names a directory; pdftoppm must then be installed, or the check
  // fails.
  if (const char* shots = std::getenv("VY_SHOTS")) {
    EXPECT_EQ(std::system(("pdftoppm -png -r 50 -f 1 -l 1 " + pdf + " " + shots + "/card-pdf").c_str()), 0);
  }

  // The password box and the log of the customer.
  Messages().Push(Ans::Ok);
  Fire(doc, 44354);
  EXPECT_EQ(Messages().Texts(),
            (std::vector<std::string>{"(000001)户000001的密码为：\n\t(8642)\n最后修改时间为：\n\t2026年03月17日"}));
  Messages().Clear();
  std::vector<std::string> log;
  {
    // This watcher is also active during the start-month dialog; the cast ignores that one, and
    // StartMonth's own watcher answers it.
    vytest::ModalWatcher watch([&](wxDialog* d) {
      auto* dlg = dynamic_cast<CUserLogDlg*>(d);
      if (!dlg) return;
      for (long i = 0; i < dlg->m_list->GetItemCount(); ++i) log.push_back(dlg->m_list->GetItemString(i, 1));
      Shot("operation-log", dlg);
      dlg->EndModal(wxID_CANCEL);
    });
    Select(doc, {"000002"});
    StartMonth(doc, 44314, 4);  // archive from month 05
    // Archiving turned state 0 into 1 and gave the version its first month.
    EXPECT_EQ(Chain("000002"), "0:1:202605:;");
    Select(doc, {"000002"});
    Fire(doc, 44321);
  }
  EXPECT_EQ(log, (std::vector<std::string>{"审核归档(0)"}));
  EXPECT_EQ(doc->m_sStartMonth, "05");
  EXPECT_EQ(Items(doc), "000001;000002;000003;");  // refresh keeps the search

  // Change, archive the change, close and reopen, cut and restore.
  Select(doc, {"000002"});
  Messages().Push(Ans::Yes);
  Fire(doc, 44316);
  // The change adds version 1 without months in state 0 and leaves the running version 0 as it
  // was.
  EXPECT_EQ(Chain("000002"), "0:1:202605:;1:0::;");
  Select(doc, {"000002"});
  StartMonth(doc, 44314, 6);
  // Archiving version 1 from 07 ends version 0 in the month before, 06, and sets it to state 6, so
  // the two neither overlap nor leave a gap.
  EXPECT_EQ(Chain("000002"), "0:6:202605:202606;1:1:202607:;");
  Select(doc, {"000002"});
  Messages().Push(Ans::Yes);
  Fire(doc, 44317);
  // Closing sets state 7 and a last month; here the version starts and ends in 202607. Reopening
  // below clears that month and returns to state 1.
  EXPECT_EQ(Chain("000002"), "0:6:202605:202606;1:7:202607:202607;");
  Select(doc, {"000002"});
  Messages().Push(Ans::Yes);
  Fire(doc, 44318);
  EXPECT_EQ(Chain("000002"), "0:6:202605:202606;1:1:202607:;");
  // Cutting and restoring work on several customers at once, with one answer queued for both.
  // State 8 marks the cut customer, and its months stay untouched.
  Select(doc, {"000002", "000003"});
  EXPECT_TRUE(doc->m_versions.empty());
  Messages().Push(Ans::Yes);
  Fire(doc, 44319);
  EXPECT_EQ(Chain("000003"), "0:8:202601:;");
  Select(doc, {"000002", "000003"});
  Messages().Push(Ans::Yes);
  Fire(doc, 44320);
  EXPECT_EQ(Chain("000003"), "0:1:202601:;");

  // Move the start month of the newest version, repair, the entry dialogs.
  Select(doc, {"000002"});
  StartMonth(doc, 44342, 7);
  // Moving the start from 07 to 08 also moves the end of the version before it, from 06 to 07.
  EXPECT_EQ(Chain("000002"), "0:6:202605:202607;1:1:202608:;");
  Select(doc, {"000002"});
  // The messages add up until cleared; without this the earlier questions would break the check
  // that the repair shows none.
  Messages().Clear();
  Fire(doc, 44356);
  EXPECT_TRUE(Messages().Texts().empty());
  EXPECT_FALSE(doc->IsCommandEnabled(43006));  // no entry dialog yet
  std::string modified, reset;
  // Installing the hook is what enables 43006. Both hooks note the customer and version they
  // receive, which must be the newest version, 1.
  SetCustomerModifyHook([&](CUserInfoRec& r) {
    modified = r.HO + vy::Format(":%d", r.BCl);
    return true;
  });
  SetResetStartReadingsHook([&](const std::string& ho, CUserInfoRec& r) { reset = ho + vy::Format(":%d", r.BCl); });
  Select(doc, {"000002"});
  Fire(doc, 43006);
  Fire(doc, 44343);
  EXPECT_EQ(modified, "000002:1");
  EXPECT_EQ(reset, "000002:1");

  // A Set clause on the unarchived version of a changed customer.
  Select(doc, {"000003"});
  // Gives 000003 an unarchived version 1. Customer 000001 has none, so of the two selected only
  // 000003 may be altered.
  Messages().Push(Ans::Yes);
  Fire(doc, 44316);
  Select(doc, {"000001", "000003"});
  Messages().Clear();
  std::vector<std::string> seen;
  {
    vytest::ModalWatcher watch([&](wxDialog* d) {
      auto* dlg = dynamic_cast<CUserSqlEditDlg*>(d);
      if (!dlg) return;
      seen.push_back(vy::FromWx(dlg->GetTitle()) + "|" + vy::FromWx(dlg->m_edit->GetValue()));
      Messages().Push(Ans::Ok);
      // The Where is refused with a message naming the word, and the dialog stays open. The second
      // text has only the Set part and is accepted.
      dlg->m_edit->ChangeValue(vy::ToWx("Set TELNO='1' Where 1=1"));
      vytest::Press(dlg, wxID_OK);
      seen.push_back(dlg->IsModal() ? "open" : "closed");
      dlg->m_edit->ChangeValue(vy::ToWx("Set TELNO='0571'"));
      Shot("sql-edit", dlg);
      vytest::Press(dlg, wxID_OK);
    });
    Fire(doc, 44369);
  }
  EXPECT_EQ(seen, (std::vector<std::string>{"使用SQL语句修改用户信息表|Set 字段名=字段值,字段名=字段值,...", "open"}));
  EXPECT_EQ(Messages().Texts(), (std::vector<std::string>{"SQL语句不合适！\nWhere"}));
  CVyDbRd rd(0, 0, 2, &db());
  ASSERT_TRUE(rd.OpenSql("Select HO,TELNO From UserInfo Where TELNO='0571' Order By HO,BCl"));
  std::string phones;
  for (; !rd.IsEOF(); rd.MoveNext()) phones += rd.m_sValues[0] + ";";
  // One entry, not two: version 0 of 000003 is archived and keeps its old phone number.
  EXPECT_EQ(phones, "000003;");

  Select(doc, {"000001"});
  Shot("register-after-operations", frame);

  // Closed and opened again: the last search is offered. With the state
  // filter 在使用 a customer closed meanwhile leaves the list at refresh.
  frame->Close(true);
  Flush();
  EXPECT_FALSE(IsDocumentWindowOpen());
  doc = OpenRegister(0, "00000", 1);
  ASSERT_NE(doc, nullptr);
  EXPECT_EQ(offered_, "0:0");
  // The month last chosen, index 7, outlives the window.
  EXPECT_EQ(doc->m_sStartMonth, "08");
  EXPECT_EQ(Items(doc), "000001;000002;000003;");
  Select(doc, {"000001"});
  // The state filter holds for versions as well: 0 and 1 are in state 6, which leaves version 2
  // and nothing older to step to.
  EXPECT_EQ(doc->m_versions, (std::vector<int>{2}));
  EXPECT_FALSE(doc->IsCommandEnabled(43012));
  Select(doc, {"000002"});
  Messages().Push(Ans::Yes);
  Fire(doc, 44317);
  // Closing put 000002 in state 7, which no longer fits the filter for state 1.
  EXPECT_EQ(Items(doc), "000001;000003;");
}

// Runs the dialog once in the normal mode and once in month mode, collecting the results of both
// in one list. Month mode offers 14 kinds instead of 15 and is refused while no month is chosen
// (-1).
TEST_F(RegisterWindow, SearchDialogChecksConditionsAndKeepsFiles) {
  const std::string path = vy::DataDir() + "/north.Where";
  std::vector<std::string> seen;
  for (bool monthMode : {false, true}) {
    CFindUserInfoDlg dlg(nullptr);
    dlg.m_bMonthMode = monthMode;
    dlg.m_nMonth = monthMode ? -1 : 0;
    // Takes the place of the file dialog and gives one path for saving and loading, so the
    // condition saved is the one read back.
    dlg.m_chooseFile = [&](bool, std::string& p) {
      p = path;
      return true;
    };
    vytest::ModalWatcher watch([&](wxDialog* d) {
      if (d != &dlg) return;
      seen.push_back(vy::Format("%u", dlg.m_kind->GetCount()));
      if (monthMode) {
        dlg.m_value->ChangeValue("01");
        Messages().Push(Ans::Ok);
        vytest::Press(&dlg, wxID_OK);
        seen.push_back(Messages().Texts().back() + (dlg.IsModal() ? " open" : " closed"));
        vytest::Press(&dlg, wxID_CANCEL);
        return;
      }
      // Tariff classes picked one after another.
      const char* picks[] = {"01", "03", "01"};
      int pick = 0;
      dlg.m_pickCode = [&](int kind, std::string& code) {
        if (kind != 12 || pick >= 3) return false;
        code = picks[pick++];
        return true;
      };
      dlg.m_kind->SetSelection(12);
      dlg.OnKindChanged();
      // For kind 12 each browse adds a code to the value, parted by semicolons. The third pick
      // repeats 01 and is not added again, which gives "01;03".
      for (int i = 0; i < 3; ++i) dlg.OnBrowse();
      seen.push_back(dlg.m_value->CurrentText());
      // Typed before the switch to kind 13, which hides this field, to show further down that its
      // text survives.
      dlg.m_value->ChangeValue("0100");
      dlg.m_kind->SetSelection(13);
      dlg.OnKindChanged();
      seen.push_back(std::string(dlg.m_value->IsShown() ? "value " : "") + (dlg.m_condition->IsShown() ? "condition" : ""));
      const std::string typed = "KO Like '01%'\nAnd HA<>'x'";
      // A condition with a second statement after a semicolon must be refused with the dialog
      // still open.
      dlg.m_condition->ChangeValue(vy::ToWx(typed + "; Delete From UserInfo"));
      Messages().Push(Ans::Ok);
      vytest::Press(&dlg, wxID_OK);
      seen.push_back(Messages().Texts().back() + (dlg.IsModal() ? " open" : " closed"));
      dlg.m_condition->ChangeValue(vy::ToWx(typed));
      dlg.OnSaveCondition();
      // Emptied first, so that the text can only come from the file; for kind 13 browsing loads a
      // condition. The line break in it must survive too.
      dlg.m_condition->ChangeValue("");
      dlg.OnBrowse();
      seen.push_back(vy::FromWx(dlg.m_condition->GetValue()) == typed ? "loaded" : "changed");
      // Back to the field layout and again: both texts kept.
      dlg.m_kind->SetSelection(0);
      dlg.OnKindChanged();
      dlg.m_kind->SetSelection(13);
      dlg.OnKindChanged();
      seen.push_back(dlg.m_value->CurrentText() + "|" + vy::FromWx(dlg.m_condition->GetValue()));
      Shot("search-dialog-sql", &dlg);
      vytest::Press(&dlg, wxID_OK);
    });
    const int result = dlg.ShowModal();
    if (!monthMode) {
      EXPECT_EQ(result, wxID_OK);
      EXPECT_EQ(dlg.m_nKind, 13);
    }
  }
  EXPECT_EQ(seen, (std::vector<std::string>{"15", "01;03", "condition", "SQL条件语句不合适！ open", "loaded",
                                            "0100|KO Like '01%'\nAnd HA<>'x'", "14", "未选择月份！ open"}));
}

}  // namespace
