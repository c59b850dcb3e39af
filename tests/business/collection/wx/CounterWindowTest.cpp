// 1101 电费收取 in the program's window: a settlement number swiped into the
// cashier form, its customer-months and amounts, the refusals, the payment
// with its bills and receipts overprinted into PDF files, and the numbers
// the counter keeps.
#include <gtest/gtest.h>

#include <wx/app.h>
#include <wx/menu.h>

#include <cstdlib>
#include <memory>

#include "business/collection/wx/DfsqDoc.h"
#include "business/collection/wx/DfsqFormView.h"
#include "business/model/DlDfRec.h"
#include "business/model/wx/DlDataType.h"
#include "business/model/wx/VydlApp.h"
#include "common/AppAccess.h"
#include "common/VyCsTab.h"
#include "common/VyDatabase.h"
#include "forms/wx/FormDataType.h"
#include "forms/wx/VyDocTemplate.h"
#include "forms/wx/VyTemplateList.h"
#include "platform/paths/Paths.h"
#include "platform/text/Gbk.h"
#include "platform/registry/Registry.h"
#include "platform/text/wx/WxText.h"
#include "shell/SignIn.h"
#include "shell/wx/VyAppWindows.h"
#include "shell/wx/VyMainFrm.h"
#include "shell/wx/VyTemplateBox.h"
#include "tests/business/model/wx/DlWindowTestUtil.h"
#include "tests/controls/wx/VyBarScreenshot.h"
#include "tests/controls/wx/VyDlgTestUtil.h"
#include "tests/controls/wx/VyIconTestUtil.h"
#include "tests/support/TestCups.h"
#include "tests/support/TestSupport.h"

using vy::test::Messages;
using Ans = vy::ui::Answer;
using vytest::Flush;
using namespace counter;

namespace {

class CounterApp : public CVydlApp {
 public:
  bool SignIn(const std::string&) override {
    return vytest::SignInYearFile(*this, {"1101"}, "102", "张三", wxDateTime::Today().GetYear());
  }
};

class CounterWindow : public vytest::DlAppWindowTest<CounterApp> {
 protected:
  void SetUp() override {
    ASSERT_NO_FATAL_FAILURE(StartApp([] { InstallCollectionCounter(); }));
    Flush();
    GetDlDataType()->m_nParams[13] = 0;   // settled to whole yuan
    GetDlDataType()->m_nParams[16] = ';';  // the card reader's start code
    year_ = app_->m_session.m_nYear;
    Exec("INSERT INTO Dnb(KNO,NA,ZL,XL) VALUES('05','DD5',5,1)");
    // 000001 under settlement number 100001: two computed months, a
    // reviewed advance of 50.30 and 3.45 brought forward; 000002 under
    // 100002 with one month and nothing else.
    Customer("000001", "100001");
    Customer("000002", "100002");
    Month("000001", "100001", "01", 60, 40);
    Month("000001", "100001", "02", 60, 60);
    Month("000002", "100002", "02", 123.45, 123.45);
    Exec("INSERT INTO YSBook(JO,T,FPO,HO,MT,Rn,F,MY,OPNO0,OPNO1) VALUES('100001','0110','P1','','',1,1,50.30,'101',"
         "'102')");
    Exec("INSERT INTO UserRest(JO,DfRest) VALUES('100001',3.45)");
    Messages().Clear();
  }
  void TearDown() override {
    StopApp([] {
    });
  }
  void Exec(const std::string& sql) { ASSERT_TRUE(app_->m_session.m_db.ExecSQL(sql)) << sql; }
  int Count(const std::string& sql) { return GetSqlInt(&app_->m_session.m_db, sql); }
  void Customer(const std::string& ho, const std::string& jo) {
    Exec(vy::Format("INSERT INTO UserInfo(BCl,HO,KO,JO,HA,UO,WO,BState,T0,BNUM0,BNUM1,DLY00,DLY01,DLY10,DLY11,HGBZ,"
                    "LLQH,ZB,DLRon,DFJS,BH000,BH001,DJCL0,DLPer0) VALUES(0,'%s','1100101','%s','户%s','01','','1',"
                    "'%d01',1,0,0,5,0,100,'0','0',0,50,'0','05','M%s','01',100)",
                    ho.c_str(), jo.c_str(), ho.c_str(), year_, ho.c_str()));
    std::string shares = "DJJPer0=100";
    for (int n = 1; n < 5; ++n) shares += vy::Format(",DJCL%d='',DLPer%d=0,DJJPer%d=0", n, n, n);
    Exec("UPDATE UserInfo SET " + shares + " WHERE HO='" + ho + "'");
  }
  void Month(const std::string& ho, const std::string& jo, const std::string& mm, double dldf, double part) {
    const std::string mt = vy::Format("%d%s", year_, mm.c_str());
    CDlDfRec r;
    r.HO = ho, r.KO = "1100101", r.JO = jo, r.MT = mt, r.UO = "01", r.T[0] = "15";
    r.DL[0][0][0] = 100, r.DL[0][0][1] = 200;
    Exec(r.GetInsertSql());
    Exec(vy::Format("UPDATE DLDF SET T1='20',OPNO1='101',CCI='0',DLDF=%.2f,JFDL=100 WHERE HO='%s' AND MT='%s'", dldf,
                    ho.c_str(), mt.c_str()));
    Exec(vy::Format("INSERT INTO DLDFPer(HO,KO,JO,MT,DJCL,DL,DF,DJDL,BhDL,BhDF,JBDF,LLDF,DJDF,DYDL,QTDF,T2,ZN,SZN,"
                    "YE,BC1,BC2) VALUES('%s','1100101','%s','%s','01',100,%.2f,100,0,0,0,0,0,0,0,'',0,0,0,0,0)",
                    ho.c_str(), jo.c_str(), mt.c_str(), part));
  }
  // Opens 1101 from the collection tab; the counter's document.
  CDfsqDoc* Open(bool fixDay = true) {
    vytest::OpenEntry(*windows_, *app_, -1, "电费收取");
    auto* doc = vytest::FindDoc<CDfsqDoc>();
    if (!doc) return nullptr;
    doc->m_printer = [this](CVyCardView& view, bool bill) {
      const std::string path = vy::DataDir() + vy::Format("/%s%zu.pdf", bill ? "bill" : "receipt", printed_.size());
      printed_.push_back(path);
      return view.PrintCardToPdf(path, true);
    };
    // A fixed day, so the late fees do not follow the calendar.
    if (fixDay) doc->m_Settle.date = vy::Format("%d%s", year_, day_.c_str());
    return doc;
  }
  void CloseWindow(CDfsqDoc* doc) {
    doc->GetBillView()->GetFrame()->Close(true);
    Flush();
  }
  // Types a character into a control as the keyboard does.
  static void Key(wxWindow* w, int ch) {
    wxKeyEvent e(wxEVT_CHAR);
    e.m_keyCode = ch;
    e.m_uniChar = ch;
    e.SetEventObject(w);
    w->GetEventHandler()->ProcessEvent(e);
  }
  static void Type(CDfsqFormView* f, int id, const std::string& text) {
    dynamic_cast<wxTextCtrl*>(f->Box(id))->SetValue(vy::ToWx(text));
  }
  static std::string Items(CDfsqFormView* f) {
    std::string out;
    for (long i = 0; i < f->m_list->GetItemCount(); ++i) out += f->m_list->GetItemString(i, 0) + " ";
    return out;
  }
  // The boxes of the amounts: brought forward, due, cash, prepayment,
  // balance, total, tendered, change, late fee due and received.
  static std::string Amounts(CDfsqFormView* f) {
    std::string out;
    for (int id : {kPrevBalance, kChargesDue, kCash, kPrepayUsed, kNewBalance, kTotalPaid, kTendered, kChange,
                   kLateFeeDue, kLateFee})
      out += f->BoxText(id) + "|";
    return out;
  }
  std::vector<std::string> StoredParams() {
    std::vector<std::string> values;
    CVyCsTab tab;
    tab.GetValueList(VyCs::kQueryParams, 200, 0, values, GetLocalDb());
    return values;
  }
  void Swipe(CDfsqFormView* f, const std::string& jo) {
    Key(f->m_list, ';');
    EXPECT_EQ(f->m_number->CurrentText(), "");
    f->m_number->ChangeValue(vy::ToWx(jo));
    f->OnEnterKeyFrom(kNumber);
  }
  void Shot(const std::string& pdf, const std::string& name) {
    const char* dir = std::getenv("VY_SHOTS");
    if (!dir) return;
    std::system(("pdftoppm -png -r 80 -singlefile -f 1 -l 1 '" + pdf + "' '" + dir + "/" + name + "'").c_str());
  }

  int year_ = 0;
  std::string day_ = "0305";
  std::vector<std::string> printed_;
};

TEST_F(CounterWindow, SwipeConfirmRefusalsPayPrintAndTheNextNumbers) {
  CDfsqDoc* doc = Open();
  ASSERT_TRUE(doc);
  CDfsqFormView* f = doc->GetFormView();
  ASSERT_TRUE(f);
  EXPECT_EQ(doc->QueryParams(), (std::vector<std::string>{"0000001", "0000001", "1", "0", "0"}));
  doc->OnToggleReceiptOverprint();
  EXPECT_EQ(f->m_receipt->CurrentText(), "0000001");
  EXPECT_FALSE(f->m_cash->IsEnabled());

  Swipe(f, "100001");
  const std::string y = vy::Format("%d", year_);
  EXPECT_EQ(Items(f), y + "01_000001 " + y + "02_000001 ");
  for (long i = 0; i < 2; ++i) EXPECT_TRUE(vytest::ShowsPicture(f->m_list, i, "settle")) << i;
  EXPECT_TRUE(f->IsSettling());
  EXPECT_EQ(vy::FromWx(f->m_confirmNumber->GetLabel()), "&X.中止\n　结算");
  // A late fee runs on both months by 5 March.
  EXPECT_EQ(Amounts(f), "3.45|120|74|49.45|0|76.22|0|0|2.22|2.22|");
  EXPECT_TRUE(f->m_lateFee->IsEnabled());
  EXPECT_EQ(doc->m_nCurrent, 0);

  // A start code typed while settling goes to the read-only number box.
  Key(f->m_tendered, ';');
  EXPECT_EQ(f->m_number->CurrentText(), "100001");

  Messages().Push(Ans::Ok);
  Type(f, kCash, "73.95");
  f->OnConfirmPayment();
  EXPECT_EQ(Messages().Texts().back(), "实收电费不正确！");
  Type(f, kCash, "74");
  Type(f, kInvoice, "000001");
  Messages().Push(Ans::Ok);
  f->OnConfirmPayment();
  EXPECT_EQ(Messages().Texts().back(), "发票号码不正确！");
  EXPECT_EQ(doc->QueryParams()[0], "0000001");  // the short number is not remembered
  Type(f, kInvoice, "0000005");
  EXPECT_EQ(doc->QueryParams()[0], "0000005");
  Type(f, kReceipt, "00001");
  Messages().Push(Ans::Ok);
  f->OnConfirmPayment();
  EXPECT_EQ(Messages().Texts().back(), "违约金收款单号码不正确！");
  EXPECT_TRUE(printed_.empty());
  EXPECT_EQ(Count("SELECT COUNT(*) FROM DLDF WHERE OPNO2<>''"), 0);
  EXPECT_TRUE(f->IsSettling());

  Type(f, kReceipt, "0000001");
  Type(f, kTendered, "124");
  if (std::getenv("VY_SHOTS")) SaveScreenshot("counter-settling", windows_->GetMainFrame());
  EXPECT_EQ(Amounts(f), "3.45|120|74|49.45|0|76.22|124|47.78|2.22|2.22|");
  f->OnConfirmPayment();
  EXPECT_EQ(Count(vy::Format("SELECT COUNT(*) FROM DLDF WHERE JO='100001' AND OPNO2='102' AND T2<>''")), 2);
  EXPECT_EQ(Count("SELECT COUNT(*) FROM DLDFPer WHERE JO='100001' AND T2<>''"), 2);
  // The prepayment pays the month without the balance first, all of it.
  EXPECT_EQ(Count("SELECT COUNT(*) FROM YSBook WHERE JO='100001' AND F=-2 AND MY=49.45"), 1);
  EXPECT_EQ(GetSqlString(&app_->m_session.m_db, "SELECT FPO FROM DLDF WHERE MT='" + y + "01'"), "0000006");
  EXPECT_EQ(Count("SELECT COUNT(*) FROM DLDF WHERE JO='100001' AND ZNO<>'' AND ZN>0"), 2);
  EXPECT_NEAR(GetSqlDouble(&app_->m_session.m_db, "SELECT SUM(ZN) FROM DLDF WHERE JO='100001'"), 2.22, 1e-9);
  // Each customer-month's bill and receipt.
  ASSERT_EQ(printed_.size(), 4u);
  for (const std::string& p : printed_) EXPECT_TRUE(wxFileExists(vy::ToWx(p))) << p;
  Shot(printed_[0], "bill-month1-overlay");
  Shot(printed_[1], "receipt-month1-overlay");
  // Idle again, the next numbers shown and already kept on the workstation.
  EXPECT_FALSE(f->IsSettling());
  EXPECT_EQ(Items(f), "");
  EXPECT_EQ(f->m_invoice->CurrentText(), "0000007");
  EXPECT_EQ(f->m_receipt->CurrentText(), "0000003");
  EXPECT_EQ(StoredParams(), (std::vector<std::string>{"0000007", "0000003", "1", "1", "0"}));

  // Settled once: the number has nothing more to settle.
  Messages().Push(Ans::Ok);
  Swipe(f, "100001");
  EXPECT_EQ(Messages().Texts().back(), "结算号(100001)无可供结算的电费记录！");
  EXPECT_FALSE(f->IsSettling());

  CloseWindow(doc);
  doc = Open();
  ASSERT_TRUE(doc);
  EXPECT_EQ(doc->GetFormView()->m_invoice->CurrentText(), "0000007");
}

TEST_F(CounterWindow, ASettlementAnotherCounterMadeMeanwhileIsRefusedAndNothingPrints) {
  CDfsqDoc* doc = Open();
  ASSERT_TRUE(doc);
  CDfsqFormView* f = doc->GetFormView();
  Swipe(f, "100001");
  ASSERT_TRUE(f->IsSettling());
  Exec(vy::Format("UPDATE DLDF SET OPNO2='103',T2='%d0301' WHERE MT='%d02'", year_, year_));
  Messages().Push(Ans::Ok);
  f->OnConfirmPayment();
  EXPECT_EQ(Messages().Texts().back(),
            vy::Format("用户000001、%d02月份的电量电费记录已被结算，此次电费结算失败！", year_));
  EXPECT_TRUE(printed_.empty());
  EXPECT_TRUE(f->IsSettling());
  EXPECT_EQ(f->m_list->GetItemCount(), 2);
  EXPECT_EQ(f->m_invoice->CurrentText(), "0000001");
  EXPECT_EQ(Count("SELECT COUNT(*) FROM DLDF WHERE OPNO2='102'"), 0);
  EXPECT_EQ(Count("SELECT COUNT(*) FROM YSBook WHERE F=-2"), 0);
  EXPECT_EQ(doc->QueryParams()[0], "0000001");
}

TEST_F(CounterWindow, APrintThatFailsLeavesTheSettlementStandingAndItsCardsShown) {
  CDfsqDoc* doc = Open();
  ASSERT_TRUE(doc);
  int prints = 0;
  doc->m_printer = [&](CVyCardView&, bool) { return ++prints != 1; };
  CDfsqFormView* f = doc->GetFormView();
  Swipe(f, "100001");
  f->OnConfirmPayment();
  EXPECT_EQ(prints, 2);  // both bills: invoices only
  EXPECT_EQ(Count("SELECT COUNT(*) FROM DLDF WHERE JO='100001' AND OPNO2='102'"), 2);
  EXPECT_EQ(StoredParams()[0], "0000003");
  EXPECT_FALSE(f->IsSettling());
  EXPECT_FALSE(f->m_confirmPayment->IsEnabled());
  EXPECT_EQ(f->m_list->GetItemCount(), 2);
  EXPECT_FALSE(f->m_list->AllowCommand(ID_ITEM_DELETE));
  ASSERT_EQ(doc->m_nCurrent, 0);
  EXPECT_EQ(doc->m_Settle.records[0].FPO, "0000002");
  // The next settlement number replaces them.
  Swipe(f, "100002");
  EXPECT_EQ(Items(f), vy::Format("%d02_000002 ", year_));
}

// The first payment of a new office: 需要套打发票 is on, so the bill goes
// straight to the printer. Whatever the print service does, the print
// returns, the settlement stands and the form takes the next number; where
// the bill did not print, the clerk reads why and what to set up, and the
// settled month stays listed for 套打 once a printer is there.
TEST_F(CounterWindow, TheDirectPrintAfterAPaymentNeverHoldsTheForm) {
  enum Service { None, Rejecting, Silent, Accepting };
  const struct {
    Service service;
    const char* message;  // empty: the bill printed
  } cases[] = {
      {None, "没有可用的打印机！\n请先在系统的打印机设置中添加一台打印机，并把它设为默认打印机。"},
      {Rejecting,
       "没有可用的打印机：打印机“counter”不接受打印作业！\n请在系统的打印机设置中让它接受作业，或把另一台打印机设为默认打印机。"},
      {Silent,
       "没有可用的打印机：打印服务在3秒内没有应答，打印作业未能开始！\n请检查系统的打印服务(CUPS)是否在运行，以及默认打印机是否连接正常。"},
      {Accepting, ""},
  };
  int n = 0;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.service);
    // A customer-month of its own for each case, as a new office has them.
    const std::string ho = vy::Format("00001%d", n), jo = vy::Format("20001%d", n);
    Customer(ho, jo);
    Month(ho, jo, "02", 123.45, 123.45);
    ++n;
    std::optional<vy::test::TestCupsd> cupsd;
    std::optional<vy::test::SilentPrintService> silent;
    if (c.service == Rejecting || c.service == Accepting) {
      cupsd.emplace(std::vector<vy::test::TestCupsd::Queue>{{"counter", c.service == Accepting}}, "counter");
      ASSERT_TRUE(cupsd->running()) << cupsd->Log();
    }
    if (c.service == Silent) {
      silent.emplace();
      ASSERT_TRUE(silent->ok());
    }
    CDfsqDoc* doc = Open();
    ASSERT_TRUE(doc);
    doc->m_printer = nullptr;  // the program's own print
    CDfsqFormView* f = doc->GetFormView();
    ASSERT_EQ(doc->QueryParams()[kInvoiceOverprint], "1");
    Swipe(f, jo);
    ASSERT_TRUE(f->IsSettling());
    Type(f, kCash, "124");
    if (*c.message) Messages().Push(Ans::Ok);
    {
      vy::test::HangGuard guard("the payment's direct print", 60);
      f->OnConfirmPayment();
    }
    EXPECT_EQ(Messages().Texts().empty() ? "" : Messages().Texts().back(), c.message);
    EXPECT_EQ(Count(vy::Format("SELECT COUNT(*) FROM DLDF WHERE JO='%s' AND OPNO2='102' AND FPO='%07d'", jo.c_str(), n)),
              1);
    EXPECT_EQ(StoredParams()[0], vy::Format("%07d", n + 1));
    // The form is the clerk's again.
    EXPECT_TRUE(windows_->GetMainFrame()->IsEnabled());
    EXPECT_FALSE(f->IsSettling());
    EXPECT_TRUE(f->m_number->IsEditable());
    EXPECT_TRUE(f->m_confirmNumber->IsEnabled());
    EXPECT_EQ(f->m_list->GetItemCount(), *c.message ? 1 : 0);
    if (cupsd) {
      EXPECT_EQ(cupsd->Documents(), std::vector<std::string>(c.service == Accepting ? 1 : 0, "%PDF-1.4"));
    }
    CloseWindow(doc);
    Messages().Clear();
  }
}

TEST_F(CounterWindow, RemovingTheBalanceCarrierAndPayingWithoutOverprintFlags) {
  day_ = "0301";  // the late fee of February has not begun
  CDfsqDoc* doc = Open();
  ASSERT_TRUE(doc);
  CDfsqFormView* f = doc->GetFormView();
  Swipe(f, "100001");
  EXPECT_TRUE(f->m_list->AllowCommand(ID_ITEM_DELETE));
  f->m_list->SetItemState(0, wxLIST_STATE_SELECTED, wxLIST_STATE_SELECTED);
  f->m_list->OnItemDelete();
  EXPECT_EQ(Items(f), vy::Format("%d02_000001 ", year_));
  EXPECT_EQ(Amounts(f), "0|60|10|50|0|10|0|0|0|0|");
  EXPECT_FALSE(f->m_list->AllowCommand(ID_ITEM_DELETE));
  f->OnConfirmSettlementNumber();  // abort
  EXPECT_FALSE(f->IsSettling());

  // The second number: 123.45 due, paid with 124 and neither flag set.
  doc->OnToggleInvoiceOverprint();
  EXPECT_FALSE(f->m_invoice->IsEnabled());
  EXPECT_EQ(f->m_invoice->CurrentText(), "");
  Swipe(f, "100002");
  EXPECT_EQ(Amounts(f), "0|123.45|123|0|0.45|123|0|0|0|0|");
  EXPECT_FALSE(f->m_lateFee->IsEnabled());  // no late fee due
  Messages().Push(Ans::Ok);
  Type(f, kCash, "123.40");
  f->OnConfirmPayment();
  EXPECT_EQ(Messages().Texts().back(), "实收电费不正确！");
  Type(f, kCash, "124");
  EXPECT_EQ(f->BoxText(kNewBalance), "-0.55");
  f->OnConfirmPayment();
  EXPECT_EQ(Count("SELECT COUNT(*) FROM DLDF WHERE JO='100002' AND OPNO2='102'"), 1);
  EXPECT_TRUE(printed_.empty());
  EXPECT_FALSE(f->IsSettling());
}

TEST_F(CounterWindow, OutsideTheDataYearTheDayIsAskedForFirst) {
  const wxDateTime today = wxDateTime::Today();
  app_->m_session.m_nYear = year_ + 1;
  const std::string question =
      vy::Format("    当前时间是：%d年%d月%d日,已不在本年度内，若要继续收费的话，\n系统只能以%d年1月1日为收费日，继续吗？",
                 today.GetYear(), int(today.GetMonth()) + 1, today.GetDay(), year_ + 1);
  Messages().Push(Ans::No);
  EXPECT_FALSE(Open(false));
  EXPECT_EQ(Messages().Texts().back(), question);
  Messages().Push(Ans::Yes);
  CDfsqDoc* doc = Open(false);
  ASSERT_TRUE(doc);
  EXPECT_EQ(doc->m_Settle.date, vy::Format("%d0101", year_ + 1));
}

TEST_F(CounterWindow, CardMenuLayoutsAndPanes) {
  CDfsqDoc* doc = Open();
  ASSERT_TRUE(doc);
  Swipe(doc->GetFormView(), "100002");
  const size_t full = doc->m_Layout.m_Items.size();
  // The receipt pane draws the receipt the document keeps, with its values.
  ASSERT_TRUE(doc->GetReceiptView());
  EXPECT_EQ(doc->GetReceiptView()->m_pLayout, &doc->m_ZNLayout);
  EXPECT_FALSE(doc->m_ZNLayout.m_Items.empty());
  doc->RunCardCommand(ID_SHOW_LATE_FEE_RECEIPT);
  EXPECT_TRUE(doc->IsReceiptPaneShown());
  doc->RunCardCommand(ID_SHOW_BILL_FIRST);  // the current layout: only the bill pane back
  EXPECT_FALSE(doc->IsReceiptPaneShown());
  EXPECT_EQ(doc->m_Layout.m_Items.size(), full);
  doc->RunCardCommand(ID_SHOW_BILL_FIRST + 1);
  EXPECT_EQ(doc->m_nBillLayout, 2);
  EXPECT_EQ(doc->QueryParams()[kBillLayout], "2");
  EXPECT_EQ(doc->m_Layout.m_Items.size(), 73u);
  wxMenu menu;
  doc->BuildCardMenu(menu);
  std::string shown;
  for (const wxMenuItem* item : menu.GetMenuItems())
    shown += item->IsSeparator() ? std::string("-|") : vy::FromWx(item->GetItemLabel()) + (item->IsCheckable() && item->IsChecked() ? "*|" : "|");
  EXPECT_EQ(shown,
            "显示电量电费单(格式1)|显示电量电费单(格式2)*|显示电量电费单(格式3)|显示电量电费单(格式4)|-|显示违约金收据|-|"
            "需要套打发票*|需要套打违约金收据|");
  doc->RunCardCommand(ID_SHOW_BILL_LAST);  // layout 9 builds nothing
  EXPECT_EQ(doc->m_nBillLayout, 9);
  EXPECT_EQ(doc->m_Layout.m_Items.size(), 73u);
  std::string title;
  doc->GetCardTitle(title, 1);
  EXPECT_EQ(title, "违约金收据");
}

}  // namespace
