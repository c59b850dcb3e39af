// The year-end carry-over (809), the system parameter dialog (949) and the
// data relation check (797) of the running program on the business year
// files: the carry-forward, the customer-number applier and dl(...).
#include <gtest/gtest.h>

#include <wx/app.h>
#include <wx/combobox.h>
#include <wx/stattext.h>

#include <memory>

#include "business/model/DlParams.h"
#include "business/model/DlSchema.h"
#include "business/model/wx/SysParamDlg.h"
#include "business/model/wx/VydlApp.h"
#include "common/TextUtil.h"
#include "common/VyDatabase.h"
#include "common/VyDbRd.h"
#include "platform/registry/Registry.h"
#include "platform/text/Gbk.h"
#include "platform/text/wx/WxText.h"
#include "res/CommandIds.h"
#include "res/ControlIds.h"
#include "shell/SignIn.h"
#include "shell/admin/wx/CarryOverDlg.h"
#include "shell/formulas/RelCheck.h"
#include "shell/formulas/wx/RelCheckDlg.h"
#include "shell/wx/VyAppWindows.h"
#include "shell/wx/VyMainFrm.h"
#include "tests/controls/wx/VyDlgTestUtil.h"
#include "tests/support/TestSupport.h"

using vy::test::Messages;
using Ans = vy::ui::Answer;

namespace {

// Serves as the default name for Prev(). It differs from the signed-in dld00012026 only in the
// year, so both files belong to account set 0001.
constexpr const char* kPrev = "dld00012025";

// Signs into the 2026 year file, made on the first sign-in.
class YearEndApp : public CVydlApp {
 public:
  // Fails on the first connection or CREATE that fails, before the session takes a name or a year.
  // The master connection is only used to look for the year file and to create it, and it closes
  // on return.
  bool SignIn(const std::string&) override {
    CVyDatabase master;
    if (!master.OpenEx("DSN=MQIS")) return false;
    const bool fresh = !DatabaseExists(&master, "dld00012026");
    if (fresh && !master.ExecSQL("Create Database dld00012026")) return false;
    CVySession& s = m_session;
    if (!s.m_db.OpenEx("DSN=MQIS;DATABASE=dld00012026")) return false;
    if (fresh) CreateSystemTables(&s.m_db);
    // The rights are emptied before they are inserted, so signing in again on an existing file
    // leaves operator 102 with the same three rows instead of duplicates.
    s.m_db.ExecSQL("DELETE FROM PWR");
    for (const char* r : {"0050", "0003", "1002"}) s.m_db.ExecSQL(std::string("INSERT INTO PWR(OPNO,PWR) VALUES('102','") + r + "')");
    // Operator 102 differs on purpose from the 101 written in the source rows: the carried YSBook
    // row is expected to bear 102.
    s.SetSignIn("dld00012026", "102");
    s.m_nYear = 2026;
    s.SetOperatorName("张三");
    // Comes last, once the connection, file name, year and operator name of the session are all
    // set.
    return CompleteSignIn(*this);
  }
};

using vytest::Flush;

class YearEndWindow : public testing::Test {
 protected:
  // The scoped directory exists before the registry is reloaded, and the window factory is
  // attached before InitInstance runs. Messages shown during start-up are cleared because the
  // tests compare the whole list of texts.
  void SetUp() override {
    dir_ = std::make_unique<vy::test::ScopedDataDir>();
    vy::reg::Reload();
    app_ = std::make_unique<YearEndApp>();
    windows_ = std::make_unique<CVyWxAppWindows>();
    app_->m_pWindows = windows_.get();
    ASSERT_TRUE(app_->InitInstance());
    Flush();
    Messages().Clear();
  }
  // The order matters: the frame closes while the application still runs, and windows_ outlives
  // ExitInstance because app_ holds a raw pointer to it. The registry is reloaded only after the
  // scoped directory is gone, so the next test does not inherit its settings.
  void TearDown() override {
    prev_.reset();
    if (CVyMainFrm* f = windows_->GetMainFrame()) f->Close(true);
    Flush();
    app_->ExitInstance();
    windows_.reset();
    app_.reset();
    dir_.reset();
    vy::reg::Reload();
  }
  CVyDatabase& db() { return app_->m_session.m_db; }
  wxWindow* frame() const { return windows_->GetMainFrame(); }
  // A failed ASSERT leaves only this helper. The failure is recorded with its SQL, but the calling
  // test goes on to its next statement.
  void On(vy::sql::Connection* c, const std::string& sql) { ASSERT_TRUE(ExecSqlOn(c, sql)) << sql; }

  // A business year file beside the signed-in one (the 2025 one of the
  // same account set unless named).
  CVyDatabase& Prev(const std::string& name = kPrev) {
    // The file is made once per test, on the first call. A later call returns that same connection
    // whatever name it passes, so one test can have only one extra file.
    if (!prev_) {
      CVyDatabase master;
      EXPECT_TRUE(master.OpenEx("DSN=MQIS"));
      EXPECT_TRUE(master.ExecSQL("Create Database " + name));
      prev_ = std::make_unique<CVyDatabase>();
      EXPECT_TRUE(prev_->OpenEx("DSN=MQIS;DATABASE=" + name));
      app_->CreateSystemTables(prev_.get());
      CDlParams p;
      CreateBusinessTables(prev_.get(), p);
    }
    return *prev_;
  }
  // A customer and, when mt is given, its charge record with the six
  // charges adding up to total.
  void Customer(vy::sql::Connection* c, const std::string& ho, const std::string& ko, int state,
                const std::string& t1, const std::string& mt = "", double total = 0, const std::string& t2 = "") {
    // JO is given the same value as HO, so each customer made here pays under its own number.
    On(c, vy::Format("INSERT INTO UserInfo(BCl,HO,KO,JO,HA,UO,WO,BState,T0,T1,CCI) VALUES(0,'%s','%s','%s','户%s','01',"
                     "'0101','%d','202501','%s','0')",
                     ho.c_str(), ko.c_str(), ho.c_str(), ho.c_str(), state, t1.c_str()));
    if (mt.empty()) return;
    // The fixed charges are 10 + 1 + 2 + 0 + 0 = 13 and DLDF takes the rest: a total of 113.5
    // stores 100.50. A total below 13 would store a negative DLDF. A given t2 also fills OPNO2
    // with 101, which makes the record a settled one.
    On(c, vy::Format("INSERT INTO DLDF(HO,KO,JO,UO,WO,MT,CCI,OPNO1,OPNO2,T2,JBDF,DLDF,LLDF,DJDF,DYDL,QTDF,JFDL,BC1,BC2) "
                     "VALUES('%s','%s','%s','01','0101','%s','0','101','%s','%s',10,%.2f,1,2,0,0,50,0,0)",
                     ho.c_str(), ko.c_str(), ho.c_str(), mt.c_str(), t2.empty() ? "" : "101", t2.c_str(), total - 13));
    // The single part carries 50, equal to the JFDL of its record.
    On(c, vy::Format("INSERT INTO DLDFPer(HO,KO,JO,MT,DJCL,DL) VALUES('%s','%s','%s','%s','01',50)", ho.c_str(),
                     ko.c_str(), ho.c_str(), mt.c_str()));
  }
  // Gives one line per row, each value followed by a bar, read from the signed-in file only.
  // Sorting by the selected columns makes the text independent of insertion order. Columns are
  // counted by commas, so an expression that contains a comma would be miscounted.
  std::string Rows(const std::string& table, const std::string& cols) {
    int n = 1;
    for (char ch : cols) n += ch == ',';
    CVyDbRd rd(0, 0, n, &db());
    std::string out;
    EXPECT_TRUE(rd.OpenSql("SELECT " + cols + " FROM " + table + " ORDER BY " + cols));
    for (; !rd.IsEOF(); rd.MoveNext()) {
      for (int i = 0; i < n; ++i) out += TrimCharSet(rd.m_sValues[i], " ") + "|";
      out += "\n";
    }
    return out;
  }

  std::unique_ptr<vy::test::ScopedDataDir> dir_;
  std::unique_ptr<YearEndApp> app_;
  std::unique_ptr<CVyWxAppWindows> windows_;
  // Null until a test first calls Prev().
  std::unique_ptr<CVyDatabase> prev_;
};

TEST_F(YearEndWindow, CarryOverDialogFillsTheNewYearRepeatsToTheSameRowsAndRefusesAnUncomputedCharge) {
  CVyDatabase& s = Prev();
  On(&s, "INSERT INTO KBook(KNO,NA) VALUES('00101','一本')");
  // The first customer is active with an unpaid December charge; the second is closed with a
  // settled one. Only the first is expected in the new UserInfo, DLDF and DLDFPer, while the
  // second survives as a balance in UserRest.
  Customer(&s, "00000001", "00101001", 1, "", "202512", 113.5);
  Customer(&s, "00000002", "00101002", 2, "202506", "202511", 40, "20251120");
  // This December entry of 80 is expected in the new year dated 0101, with its amount and F kept.
  On(&s, "INSERT INTO YSBook(JO,T,FPO,HO,MT,Rn,F,MY,OPNO0,OPNO1) VALUES('00000001','1201','','','202512',1,1,80,'101',"
         "'101')");
  On(&s, "INSERT INTO UserRest(JO,DfRest) VALUES('00000002',2.5)");
  On(&s, "INSERT INTO UserPsd(HO,Psd,T) VALUES('00000001','x','20250101')");
  On(&s, "INSERT INTO DirSheet(Cl,T,OPNO) VALUES('2','202507','101')");
  On(&s, "INSERT INTO ElPrice(T,KNO,CL,PRI) VALUES('202507','01','0','0.5')");
  // Its OK button with the group selected (the dialog is not shown: the
  // stock icons of its list cannot be drawn on the test display).
  const auto carry = [&](int answers) {
    std::vector<std::string> seen;
    auto* dlg = new CCarryOverDlg(&app_->m_session, frame());
    EXPECT_TRUE(dlg->Prepare());
    seen.push_back(vy::FromWx(dlg->m_sourceYear->GetLabel()));
    for (long i = 0; i < dlg->m_list->GetItemCount(); ++i) seen.push_back(dlg->m_list->GetItemString(i, 0));
    dlg->m_list->SetItemState(0, wxLIST_STATE_SELECTED, wxLIST_STATE_SELECTED);
    // The answers are queued before the button is pressed, because the messages appear while Press
    // is still running.
    for (int i = 0; i < answers; ++i) Messages().Push(Ans::Ok);
    vytest::Press(dlg, wxID_OK);
    // wxWidgets defers the deletion of a top-level window, so the event queue is flushed before
    // the next dialog is made.
    dlg->Destroy();
    Flush();
    return seen;
  };
  EXPECT_EQ(carry(1), (std::vector<std::string>{"2025", "用户信息"}));
  EXPECT_EQ(Messages().Texts(), std::vector<std::string>{"结转完毕！"});
  const auto dump = [&] {
    return Rows("KBook", "KNO") + Rows("UserInfo", "HO,BCl") + Rows("DLDF", "HO,MT") + Rows("DLDFPer", "HO,MT") +
           Rows("UserRest", "JO,DfRest") + Rows("YSBook", "JO,T,F,MY,OPNO0") + Rows("UserPsd", "HO") +
           Rows("DirSheet", "Cl,T") + Rows("ElPrice", "T,KNO");
  };
  const std::string first = dump();
  // The closed customer's settled record leaves 40 - 0 paid + 2.5 owed.
  EXPECT_EQ(first,
            "00101|\n00000001|0|\n00000001|202512|\n00000001|202512|\n00000002|42.50|\n"
            "00000001|0101|1|80.00|102|\n00000001|\n2|202507|\n202507|01|\n");
  // A second run must neither double a row nor add the 42.50 again.
  carry(1);
  EXPECT_EQ(dump(), first);
  // An uncomputed charge: refused, nothing written.
  On(&s, "UPDATE DLDF SET OPNO1='' WHERE HO='00000001'");
  // With the new year's customers emptied, a run that copied them before refusing would show up in
  // the comparison below.
  On(&db(), "DELETE FROM UserInfo");
  const std::string before = dump();
  Messages().Clear();
  // Two answers are needed, since the finishing text is expected after the refusal too.
  carry(2);
  EXPECT_EQ(Messages().Texts(),
            (std::vector<std::string>{"用户00000001,202512月的电量电费单尚未计费，不能结转！", "结转完毕！"}));
  EXPECT_EQ(dump(), before);
}

TEST_F(YearEndWindow, ParameterDialogLengthensTheCustomerNumberEverywhereAndAFailureChangesNothing) {
  On(&db(), "INSERT INTO KBook(KNO,NA) VALUES('00101','一本')");
  Customer(&db(), "000123", "00101001", 1, "", "202603", 20);
  On(&db(), "INSERT INTO TXInfo(BCl,HO,T,CL,OPNO) VALUES(0,'000123','20260101','0','101')");
  // One entry names the customer in HO and the next leaves it blank. Lengthening must pad the
  // first to 00000123 and keep the blank one blank, not turn it into zeros.
  On(&db(), "INSERT INTO YSBook(JO,T,FPO,HO,MT,Rn,F,MY,OPNO0,OPNO1) VALUES('000123','0301','','000123','202603',1,1,5,"
            "'101','101')");
  On(&db(), "INSERT INTO YSBook(JO,T,FPO,HO,MT,Rn,F,MY,OPNO0,OPNO1) VALUES('000123','0101','','','',1,1,5,'101','101')");
  On(&db(), "INSERT INTO BJDL(HO,MT) VALUES('000123','202601')");
  On(&db(), "INSERT INTO UserPsd(HO,Psd,T) VALUES('000123','x','20260101')");
  On(&db(), "INSERT INTO UserRest(JO,DfRest) VALUES('000123',1)");
  // Reads the number columns of eight tables, then the stored length itself, which ends the text
  // without a line break.
  const auto numbers = [&] {
    return Rows("TXInfo", "HO") + Rows("UserInfo", "HO,JO") + Rows("DLDF", "HO,JO") + Rows("DLDFPer", "HO,JO") +
           Rows("YSBook", "JO,HO") + Rows("BJDL", "HO") + Rows("UserPsd", "HO") + Rows("UserRest", "JO") +
           GetSqlString(&db(), "Select CsVal From SysCsTab Where Cs=9130 And CsN=6");
  };
  // 户号码长(位) typed in the edit dialog of the parameter table.
  const auto change = [&](const char* value, std::initializer_list<Ans> answers) {
    // Both watchers are set up before the menu event, because the modal dialogs hold ProcessEvent
    // until they are closed. The edit dialog opens from inside the table dialog, and the casts let
    // each watcher ignore the other's dialog.
    vytest::ModalWatcher edits([&](wxDialog* d) {
      auto* edit = dynamic_cast<CSysParamEditDlg*>(d);
      if (!edit) return;
      edit->m_value->ChangeValue(value);
      Messages().Push(answers);
      vytest::Press(d, wxID_OK);
      // If OK was refused the dialog is still modal, and without this Cancel the test would hang.
      if (d->IsModal()) vytest::Press(d, wxID_CANCEL);
    });
    vytest::ModalWatcher tables([&](wxDialog* d) {
      auto* table = dynamic_cast<CSysParamDlg*>(d);
      if (!table) return;
      const int both = wxLIST_STATE_SELECTED | wxLIST_STATE_FOCUSED;
      // Row 6 is the parameter read back below as CsN=6 and as m_nParams[6].
      table->m_list->SetItemState(6, both, both);
      table->m_list->SendCommand(ID_ITEM_OPEN);
      vytest::Press(d, wxID_CANCEL);
    });
    wxCommandEvent e(wxEVT_MENU, vyid::ToMenuId(44300));
    e.SetEventObject(frame());
    frame()->GetEventHandler()->ProcessEvent(e);
    Flush();
  };
  // Going from 6 to 8 digits puts two zeros in front: 000123 becomes 00000123.
  change("8", {Ans::Yes});
  EXPECT_EQ(numbers(),
            "00000123|\n00000123|00000123|\n00000123|00000123|\n00000123|00000123|\n00000123||\n"
            "00000123|00000123|\n00000123|\n00000123|\n00000123|\n8");
  // The running module must follow the stored value at once, without a new sign-in.
  EXPECT_EQ(dynamic_cast<CDlParams*>(app_->GetModuleAt(0))->m_nParams[6], 8);

  // The last table gone: the statements before it are undone as well.
  On(&db(), "DROP TABLE UserRest");
  // UserRest is left out because it can no longer be read.
  const std::string before = Rows("TXInfo", "HO") + Rows("UserInfo", "HO,JO") + Rows("DLDF", "HO,JO") +
                             Rows("YSBook", "JO,HO") + Rows("BJDL", "HO");
  Messages().Clear();
  // The numbers are now 8 digits long, so 7 asks for another rewrite, which fails on the dropped
  // table. Only the last message is checked.
  change("7", {Ans::Yes, Ans::Ok, Ans::Ok});
  EXPECT_EQ(Messages().Texts().back(), "数据操作失败！");
  EXPECT_EQ(Rows("TXInfo", "HO") + Rows("UserInfo", "HO,JO") + Rows("DLDF", "HO,JO") + Rows("YSBook", "JO,HO") +
                Rows("BJDL", "HO"),
            before);
  // The stored and the running length both stay at 8, in step with the numbers that were rolled
  // back.
  EXPECT_EQ(GetSqlString(&db(), "Select CsVal From SysCsTab Where Cs=9130 And CsN=6"), "8");
  EXPECT_EQ(dynamic_cast<CDlParams*>(app_->GetModuleAt(0))->m_nParams[6], 8);
}

TEST_F(YearEndWindow, RelationCheckWithDlGivesTheFiguresAlsoFromAnotherYearFile) {
  // The books start with 001 and 002, so a formula can pick either charge: 113.5 for 001, 50 for
  // 002 and 163.5 for both.
  Customer(&db(), "00000001", "00101001", 1, "", "202603", 113.5, "20260310");
  Customer(&db(), "00000002", "00201001", 1, "", "202603", 50, "20260310");
  // Another account set's file of the same year.
  Customer(&Prev("dld00022026"), "00000001", "00101001", 1, "", "202603", 12345.5, "20260320");
  // Topic 5 can be computed but gives 50 instead of 113.5, so it is broken. Topic 6 fails instead,
  // as the function name is only known in lower case. The amount 12345.5 in topic 3 cannot come
  // from the signed-in file.
  for (const VyCheckTopic& t : std::initializer_list<VyCheckTopic>{
           {1, "本卡本", "dl(\"MM\",77,001)=113.5"},
           {2, "全部", "dl(\"MM\",77)=163.5"},
           {3, "另一账套", "dl(\"MM\",77,,,,,,\"dld00022026\")=12345.5"},
           {4, "户数", "dl(\"M\",1)=2"},
           {5, "不符", "dl(\"MM\",77,002)=113.5"},
           {6, "大写", "DL(\"MM\",77)"}})
    ASSERT_EQ(SaveCheckTopic(&db(), true, 0, t), "");
  CVyCheckDlg dlg(frame());
  // The index counts from zero, so 2 selects March, the month of the 202603 charges.
  dlg.GetMonthCombo()->SetSelection(2);
  dlg.RunCheck();
  // The statuses follow the order of the topics, and a failed formula does not stop the check or
  // disturb the results before it.
  EXPECT_EQ(dlg.m_statuses,
            (std::vector<int>{kCheckHolds, kCheckHolds, kCheckHolds, kCheckHolds, kCheckBroken, kCheckFailed}));
}

}  // namespace
