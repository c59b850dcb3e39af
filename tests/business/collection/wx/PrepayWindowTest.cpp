// 1105 预收款业务 and 1108 预收款明细账 in the program: a receipt entered,
// corrected and reviewed through the grid's commands and the entry dialog,
// and the ledger of its settlement number with the running balance.
#include <gtest/gtest.h>

#include <wx/app.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

#include <cstdlib>
#include <ctime>
#include <memory>

#include "business/collection/PrepayBook.h"
#include "business/collection/wx/YsBookDoc.h"
#include "business/collection/wx/YsBookItemDlg.h"
#include "business/collection/wx/YsBookOpenDlg.h"
#include "business/model/wx/DlDataType.h"
#include "business/model/wx/VydlApp.h"
#include "common/VyDatabase.h"
#include "controls/wx/VyEdit.h"
#include "forms/wx/FormDataType.h"
#include "forms/wx/VyDocTemplate.h"
#include "forms/wx/VyTemplateList.h"
#include "platform/registry/Registry.h"
#include "platform/text/Gbk.h"
#include "platform/text/wx/WxText.h"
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

// Plays the prepayment day book and the ledger through the program's own windows, from the entry's
// opening dialog to the grid's cells. The fixture starts the app with the prepayment documents
// installed and adds one customer; each test then inserts YSBook rows, sets its dialog watchers
// and opens the document, in that order, because opening already shows a modal dialog. Watchers
// answer the dialogs and note what they showed, while the tests read grid columns, query
// parameters and balances. Cells and balances both come from the session database the rows were
// put into.
class PrepayApp : public CVydlApp {
 public:
  bool SignIn(const std::string&) override {
    // The operator also gets a row in OPR, written while the year file is set up and so before any
    // window opens.
    return vytest::SignInYearFile(*this, {"1105", "1106", "1107", "1108"}, "102", "张三", 2026, [](CVyDatabase& db) {
      db.ExecSQL("INSERT INTO OPR(OPNO,NA) VALUES('102','张三')");
    });
  }
};

using vytest::Flush;

// Month and day as YSBook.T holds them, so 5 March gives 0305; tm_mon counts from 0, hence the 1
// added.
std::string Today() {
  const std::time_t now = std::time(nullptr);
  std::tm tm{};
  localtime_r(&now, &tm);
  return vy::Format("%02d%02d", tm.tm_mon + 1, tm.tm_mday);
}

using vytest::Shot;

class PrepayWindow : public vytest::DlAppWindowTest<PrepayApp> {
 protected:
  void SetUp() override {
    // A fatal assertion inside StartApp returns from that helper alone; the wrapper stops SetUp
    // too, before app_ is used.
    ASSERT_NO_FATAL_FAILURE(StartApp([] { InstallPrepaymentDocuments(); }));
    Flush();
    // Drops messages from the start, so that Texts().back() in a test is one the test caused.
    Messages().Clear();
    Exec("INSERT INTO UserInfo(BCl,HO,KO,JO,HA,UO,WO,BState,T0,T1,BNUM0,BNUM1,DLY00,DLY01,DLY10,DLY11,HGBZ,LLQH,ZB)"
         " VALUES(0,'000101','01001','000101','东街商店','01','0101','1','202601','',1,0,0,5,0,100,'0','0',0)");
  }
  void TearDown() override {
    // Empties both document kinds that SetUp installed, so their classes do not carry over into a
    // later test of the same process.
    StopApp([] {
      SetDlDocumentClasses(DlDocument::Prepayment, {});
      SetDlDocumentClasses(DlDocument::PrepaymentLedger, {});
    });
  }
  CVyDatabase& db() { return app_->m_session.m_db; }
  // A failed statement marks the test failed but leaves just this helper; the caller goes on with
  // its next line.
  void Exec(const std::string& sql) { ASSERT_TRUE(db().ExecSQL(sql)) << sql; }
  // Opens the collection module's entry; its dialogs are answered by the
  // caller's watchers.
  template <class Doc>
  Doc* Open(const char* name) {
    return vytest::OpenDoc<Doc>(*windows_, *app_, 2, name);
  }
  // The cells of one column from top to bottom, each closed by a semicolon: "0;100;" is two rows,
  // and ";102;" is an empty cell followed by 102.
  static std::string Column(CVyDoc* doc, int code) { return vytest::ColumnCells(doc, code); }

};

TEST_F(PrepayWindow, DayBookEntersCorrectsAndReviewsAReceipt) {
  const std::string day = Today();
  // A charge payment (F=-2) of 30 dated today and without a reviewer, so that it falls within the
  // day the book opens on.
  Exec("INSERT INTO YSBook(JO,T,FPO,HO,MT,Rn,F,MY,OPNO0,OPNO1) VALUES('000101','" + day +
       "','0000009','000101','202602',1,-2,30,'102','')");
  std::vector<std::string> seen;
  // Each function in the list answers one showing of the dialog, in order. It must exist before
  // Open, which does not return until the period is confirmed.
  vytest::EachShowing<CYsBookOpenDlg> period({[&](CYsBookOpenDlg* d) {
    seen.push_back(vy::FromWx(d->GetTitle()) + "|" + d->m_sFirst + "-" + d->m_sLast + "|" + d->m_sOpno);
    vytest::Press(d, wxID_OK);
  }});
  auto* doc = Open<CYsBookDoc>("预收款业务");
  ASSERT_TRUE(doc);
  auto* view = dynamic_cast<CYsBookView*>(doc->GetFirstView());
  ASSERT_TRUE(view && view->GetGridWindow());
  // The next receipt number is still 0000001 although the book holds 0000009: the inserted row
  // does not move it.
  EXPECT_EQ(doc->QueryParams(), (std::vector<std::string>{day, "102", "", "0000001", "0000001", day}));
  // Number cells as the framework keeps them once fetched.
  EXPECT_EQ(Column(doc, prepay::kPaid), "30;");
  // A charge payment cannot be modified.
  EXPECT_FALSE(view->IsCommandEnabled(43006));

  // Three showings over two commands: 43004 shows the entry dialog again after storing, so the
  // second function cancels to end it, and the third serves the modification by 43006.
  vytest::EachShowing<CYsBookItemDlg> entry({
      [&](CYsBookItemDlg* d) {
        seen.push_back(vy::FromWx(d->GetTitle()) + "|" + vy::FromWx(d->m_time->GetLabel()));
        d->m_jo->SetValue("000101");
        d->m_refund->SetValue("5");
        d->m_receipt->SetValue("100");  // empties the refund
        // Called directly in place of a focus event; it fills in the voucher number 0000001, the
        // one the query parameters offered.
        d->OnVoucherFocus();
        seen.push_back(d->m_refund->CurrentText() + "|" + d->m_fpo->CurrentText());
        d->SetSize(420, 300);
        Shot("ysbook-entry", d);
        vytest::Press(d, wxID_OK);
      },
      [&](CYsBookItemDlg* d) { d->EndModal(wxID_CANCEL); },  // the next new entry
      [&](CYsBookItemDlg* d) {
        // The stored entry carries Rn 2, following the payment's 1, along with the amount and
        // voucher number just entered.
        seen.push_back(vy::FromWx(d->GetTitle()) + "|" + vy::FromWx(d->m_rn->GetLabel()) + "|" +
                       d->m_receipt->CurrentText() + "|" + d->m_fpo->CurrentText());
        d->m_receipt->SetValue("120");
        vytest::Press(d, wxID_OK);
      },
  });
  ASSERT_TRUE(view->IsCommandEnabled(43004));
  view->RunCommand(43004);
  Flush();
  EXPECT_EQ(Column(doc, prepay::kReceipt), "0;100;");
  // Storing the entry used up 0000001, so the number kept for the next one moves on.
  EXPECT_EQ(doc->QueryParams()[3], "0000002");
  // Rows count from 0. Modification acts on the current row, and the payment in row 0 would refuse
  // it.
  EXPECT_EQ(view->m_cur.row, 1);  // on the new entry
  ASSERT_TRUE(view->IsCommandEnabled(43006));
  view->RunCommand(43006);
  Flush();
  EXPECT_EQ(Column(doc, prepay::kReceipt), "0;120;");

  // The review asks for confirmation, so the Yes has to be waiting before the command runs.
  Messages().Push(Ans::Yes);
  view->RunCommand(44332);
  Flush();
  EXPECT_EQ(Column(doc, prepay::kOpno1), ";102;");  // the charge payment is left to its review
  EXPECT_NE(Messages().Texts().back().find("您真的要复核吗？"), std::string::npos);
  // Once reviewed, the entry can no longer be modified, like the payment.
  EXPECT_FALSE(view->IsCommandEnabled(43006));
  // The corrected receipt less the payment, 120 - 30 = 90; the payment counts although nobody has
  // reviewed it.
  EXPECT_DOUBLE_EQ(CYSBookRec::GetBalance("000101"), 90);
  EXPECT_EQ(seen, (std::vector<std::string>{"预收款收支业务明细表|" + day + "-" + day + "|102",
                                            "新增预收款收支业务|" + day.substr(0, 2) + "月" + day.substr(2) + "日",
                                            "|0000001", "修改预收款收支业务|2|100|0000001"}));
  CVyFormHeadNote note;
  // The caption selects the value: for this one the view supplies the number of the signed-in
  // operator.
  note.sNote = "录入员";
  view->GetNoteValue(note);
  EXPECT_EQ(note.sWords, "102");
  view->GetGridWindow()->GetParent()->SetSize(1000, 500);
  Flush();
  Shot("ysbook-day", view->GetGridWindow()->GetParent());
}

TEST_F(PrepayWindow, LedgerOfASettlementNumberRunsTheBalanceFromTheOpeningEntry) {
  // An opening entry of 20 (Rn -1), a receipt of 100 and a payment of 30 still without a reviewer.
  Exec("INSERT INTO YSBook(JO,T,FPO,HO,MT,Rn,F,MY,OPNO0,OPNO1) VALUES"
       "('000101','0101','','','',-1,1,20,'101','101'),('000101','0310','0000001','','',1,1,100,'102','103'),"
       "('000101','0320','0000000001','000101','202602',1,-2,30,'101','')");
  std::vector<std::string> seen;
  vytest::EachShowing<CYsBookBookOpenDlg> ask({[&](CYsBookBookOpenDlg* d) {
    seen.push_back(vy::FromWx(d->GetTitle()) + "|" + vy::FromWx(d->m_jo->GetValue()));
    // A number without a customer comes first: the refusal must leave the dialog open, so the same
    // showing can go on to a valid one.
    d->m_jo->SetValue("000999");
    Messages().Push(Ans::Ok);
    vytest::Press(d, wxID_OK);
    seen.push_back(Messages().Texts().back() + (d->IsModal() ? "|open" : "|closed"));
    d->m_jo->SetValue("000101");
    vytest::Press(d, wxID_OK);
  }});
  auto* doc = Open<CYsBookBookDoc>("预收款明细账");
  ASSERT_TRUE(doc);
  EXPECT_EQ(seen, (std::vector<std::string>{"打开预收款明细账|000001", "此结算号不存在！|open"}));
  EXPECT_EQ(doc->QueryParams(), std::vector<std::string>{"000101"});
  EXPECT_EQ(doc->m_sName, "东街商店");
  EXPECT_EQ(Column(doc, prepay::kRn), "-");  // hidden in the default form
  // The opening entry was stored without a voucher number; the ledger shows its caption in that
  // cell.
  EXPECT_EQ(Column(doc, prepay::kFpo), "年初余额;0000001;0000000001;");
  // Each row adds its receipt or takes off its payment: 20, then 20 + 100 = 120, then 120 - 30 =
  // 90.
  EXPECT_EQ(Column(doc, prepay::kBalance), "20;120;90;");
  auto* view = dynamic_cast<CForthView*>(doc->GetFirstView());
  ASSERT_TRUE(view && view->GetGridWindow());
  // Receipts and payments are summed, running balances not.
  EXPECT_EQ(view->TotalFlag(doc->FindColumn(prepay::kReceipt)), 1);
  EXPECT_EQ(view->TotalFlag(doc->FindColumn(prepay::kBalance)), 0);
  view->GetGridWindow()->GetParent()->SetSize(1100, 500);
  Flush();
  Shot("ysbook-ledger", view->GetGridWindow()->GetParent());
}

}  // namespace
