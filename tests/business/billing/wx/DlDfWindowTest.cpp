// 1010 电量电费单 in the program's window, on a book computed from the book
// list: the search, the four formats and the receipt, an adjustment (also
// as a calculator), F5, three invoices overprinted into PDF files, the
// collection confirmed and one settlement cancelled, a new record and the
// consistency check.
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <wx/app.h>
#include <wx/button.h>
#include <wx/menu.h>
#include <wx/choice.h>
#include <wx/splitter.h>
#include <wx/textctrl.h>

#include <cstdlib>
#include <functional>
#include <memory>

#include "business/billing/BookList.h"
#include "business/billing/wx/DlDfDlgs.h"
#include "business/billing/wx/DlDfDoc.h"
#include "business/collection/Settlement.h"
#include "business/model/DlRecBase.h"
#include "business/model/wx/DlDataType.h"
#include "business/model/wx/VydlApp.h"
#include "common/AppAccess.h"
#include "common/VyCsTab.h"
#include "common/VyDatabase.h"
#include "controls/wx/VyEdit.h"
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
using vytest::Flush;

namespace {

class ChargeApp : public CVydlApp {
 public:
  bool SignIn(const std::string&) override {
    return vytest::SignInYearFile(*this, {"1010", "1007", "1008", "1009", "1101"});
  }
};

using vytest::Shot;

class DlDfWindow : public vytest::DlAppWindowTest<ChargeApp> {
 protected:
  void SetUp() override {
    // Both installers register through functions outside the application object, so TearDown has
    // to empty the same two registrations; otherwise they would outlast this test.
    ASSERT_NO_FATAL_FAILURE(StartApp([] {
      InstallChargeSheetDocument();
      InstallCollectionHooks();
    }));
    Flush();
    Messages().Clear();
  }
  void TearDown() override {
    StopApp([] {
      SetDlDocumentClasses(DlDocument::ChargeSheet, {});
      SetDlDfSettlementHooks({});
    });
  }
  CVyDatabase& db() { return app_->m_session.m_db; }
  void Exec(const std::string& sql) { ASSERT_TRUE(db().ExecSQL(sql)) << sql; }
  std::string Str(const std::string& sql) { return GetSqlString(&db(), sql); }
  std::string Fpo() { return Rows("Select HO,FPO From DLDF Order By HO"); }
  // Reads the first two columns of each row as text and joins them, as in 000001:A000098;. The
  // query must select at least two columns and should order its rows, since the results are
  // compared as one string.
  std::string Rows(const std::string& sql) {
    CVyDbRd rd(0, 0, 2, &db());
    std::string out;
    EXPECT_TRUE(rd.OpenSql(sql));
    for (; !rd.IsEOF(); rd.MoveNext()) out += rd.m_sValues[0] + ":" + rd.m_sValues[1] + ";";
    return out;
  }

  // Book 11001 of March: tariff 01 at 0.52, customers 1 to 4 (4 without a
  // record), read and entered, then audited and computed from the book list.
  void MakeComputedBook() {
    Exec("INSERT INTO Depart(KNO,NA) VALUES('11','东城所')");
    Exec("INSERT INTO KBook(KNO,NA) VALUES('11001','一号卡本')");
    Exec("INSERT INTO Dnb(KNO,NA,ZL,XL) VALUES('05','DD5',5,1)");
    for (int cl : {1, 2, 3}) Exec(vy::Format("INSERT INTO DirSheet(Cl,T,OPNO) VALUES('%d','202601','101')", cl));
    Exec("INSERT INTO ElPriceCl(KNO,NA) VALUES('01','居民')");
    Exec("INSERT INTO ElPrice(T,KNO,CL,PRI) VALUES('202601','01','0','0.52')");
    for (int n = 1; n <= 4; ++n) {
      const std::string ho = vy::Format("%06d", n);
      Exec(vy::Format("INSERT INTO UserInfo(BCl,HO,KO,JO,HA,ADR,UO,WO,BState,T0,T1,BNUM0,BNUM1,DLY00,DLY01,DLY10,DLY11,"
                      "HGBZ,LLQH,ZB,DLRon,DNFS,CCI,DJCL0,DLPer0,DJJPer0,BH000,BH001,GDFNote) VALUES(0,'%s','110010%d',"
                      "'%s','户%d','东街%d号','01','0101','1','202601','',1,0,0,5,0,100,'0','0',0,0,'0','0','01',100,100,"
                      "'05','M%d','')",
                      ho.c_str(), n, ho.c_str(), n, n, n));
      // The rest of the customer's columns are set to zero or empty text, leaving one tariff part,
      // 01 at 100 per cent.
      Exec("UPDATE UserInfo SET GDF=0,LLLevel=0,MBO='',DJCL1='',DLPer1=0,DJJPer1=0,DJCL2='',DLPer2=0,DJJPer2=0,"
           "DJCL3='',DLPer3=0,DJJPer3=0,DJCL4='',DLPer4=0,DJJPer4=0 WHERE HO='" + ho + "'");
      if (n == 4) continue;
      CDlDfRec r;
      r.HO = ho, r.KO = vy::Format("110010%d", n), r.JO = ho, r.MT = "202603", r.UO = "01", r.WO = "0101";
      r.T[0] = "15";
      // Customer n starts at 100n and ends at 100n + 50 + n: 100 to 151, 200 to 252 and 300 to
      // 353, so the three energies are 51, 52 and 53 and can't be mistaken for one another.
      r.DL[0][0][0] = 100 * n, r.DL[0][0][1] = 100 * n + 50 + n;
      Exec(r.GetInsertSql());
    }
    CCBBookRec b;
    // The book's record names the month by two digits, 03, where the customers' records carry
    // 202603.
    b.MT = "03", b.BKO = "11001", b.CB = "102", b.CDT = "05", b.LR = "102", b.LDT = "06";
    ASSERT_TRUE(b.Save());
    // Exactly one book must be audited before the computing is started.
    ASSERT_EQ(AuditBooks(3, {"11001"}), 1);
    ComputeListedBooks(3, {"11001"});
    // ComputeListedBooks gives no result that is checked here, so its work is proved from the
    // rows: all three must carry the operator in both OPNO1 and OPNO3.
    ASSERT_EQ(Str("Select Count(*) From DLDF Where OPNO1='102' And OPNO3='102'"), "3");
    Messages().Clear();
  }

  CDlDfDoc* Open() { return vytest::OpenDoc<CDlDfDoc>(*windows_, *app_, -1, "电量电费单"); }
  static wxListCtrl* ListOf(CDlDfDoc* doc) { return doc->FindListView()->GetList(); }
  // Sets the state of every item, so items not listed are deselected and the selection is exactly
  // the one given. The indexes count from 0.
  static void Select(CDlDfDoc* doc, const std::vector<long>& items) {
    wxListCtrl* l = ListOf(doc);
    for (long i = 0; i < l->GetItemCount(); ++i)
      l->SetItemState(i, std::find(items.begin(), items.end(), i) != items.end() ? wxLIST_STATE_SELECTED : 0,
                      wxLIST_STATE_SELECTED);
    Flush();
  }
  // The command as a menu or key of the window gives it.
  void Fire(CDlDfDoc* doc, int command) {
    // The command is handled before ProcessEvent returns, including any modal dialog it opens.
    // Dialog steps and message answers must therefore be set before Fire is called.
    wxWindow* frame = doc->FindBillView()->GetFrame();
    wxCommandEvent e(wxEVT_MENU, vyid::ToMenuId(command));
    e.SetEventObject(frame);
    frame->GetEventHandler()->ProcessEvent(e);
    Flush();
  }
  // What the next dialogs do, in order.
  void Answer(std::vector<std::function<void(wxDialog*)>> steps) {
    // Steps left from an earlier call are dropped and the count starts again, so each call
    // describes only the dialogs of the next command.
    steps_ = std::move(steps);
    next_ = 0;
  }
  void Shots(CDlDfDoc* doc, const std::string& name) {
    PumpEvents();
    Shot(name, doc->FindBillView()->GetFrame());
  }


 public:
  // Public because the timer in the test reaches them through a DlDfWindow pointer, which
  // protected members would not allow.
  std::vector<std::function<void(wxDialog*)>> steps_;
  size_t next_ = 0;
};

TEST_F(DlDfWindow, SearchFormatsAdjustComputeOverprintCollectAndAdd) {
  LogToStderr();
  MakeComputedBook();
  // Each modal dialog takes the next step; the dialogs of one kind may
  // reuse one address, so every open one counts.
  struct Watch : wxTimer {
    // A modal dialog runs its own event loop, in which the timer still fires; that is how a step
    // gets to run while the call that opened the dialog is waiting.
    explicit Watch(DlDfWindow* t) : test(t) { Start(30); }
    void Notify() override {
      for (wxWindow* w : wxTopLevelWindows)
        if (auto* d = wxDynamicCast(w, wxDialog); d && d->IsModal()) {
          // The index moves on before the step runs, so a tick during the step would take the next
          // one. When the steps are used up the dialog gets none and is reported below.
          if (test->next_ < test->steps_.size()) test->steps_[test->next_++](d);
          // A step has to close its dialog. If it does not, for instance because an assertion left
          // it early, the dialog is ended here, since otherwise the command would never return.
          if (d->IsModal()) {
            ADD_FAILURE() << "dialog left open: " << vy::FromWx(d->GetTitle());
            d->EndModal(wxID_CANCEL);
          }
          // One dialog is served per tick; the window list may have changed during the step, so
          // the walk does not go on.
          return;
        }
    }
    DlDfWindow* test;
  } watch(this);
  Answer({[](wxDialog* d) {
    auto* dlg = dynamic_cast<CFindUserDlg*>(d);
    ASSERT_TRUE(dlg);
    dlg->m_kind->SetSelection(2);
    // Setting the selection from code sends no event, so the handler is called by hand to enable
    // what belongs to the chosen kind.
    dlg->OnKindChange();
    EXPECT_TRUE(dlg->m_browse->IsEnabled());
    dlg->m_value->ChangeValue(vy::ToWx("11001"));
    dlg->m_month->SetStringSelection(vy::ToWx("03 月"));
    Shot("975-search", dlg);
    vytest::Press(dlg, wxID_OK);
  }});
  CDlDfDoc* doc = Open();
  ASSERT_TRUE(doc);
  // Customer 4 is in the book but has no record for the month, so it is not listed.
  EXPECT_EQ(doc->m_Entries, (std::vector<std::string>{"000001", "000002", "000003"}));
  // In order: the search kind, the value, the month, the next invoice number, still empty, and the
  // shown layout. The checks below use positions 3 and 4.
  EXPECT_EQ(doc->QueryParams(), (std::vector<std::string>{"2", "11001", "03", "", "0"}));
  wxListCtrl* list = ListOf(doc);
  ASSERT_EQ(list->GetItemCount(), 3);
  EXPECT_EQ(doc->m_nCurrent, -1);
  EXPECT_FALSE(doc->IsCommandEnabled(dldfcmd::kAdjust));

  // One customer shown in the four formats and as a receipt.
  Select(doc, {0});
  ASSERT_EQ(doc->m_nCurrent, 0);
  EXPECT_EQ(doc->m_Rec.HO, "000001");
  EXPECT_TRUE(doc->IsCommandEnabled(dldfcmd::kAdjust));
  // Called directly, so that the marks and states of the menu can be read without showing it.
  doc->FillContextMenu(nullptr, 0, 0);
  EXPECT_TRUE(doc->GetPopup()->IsChecked(vyid::ToMenuId(44359)));
  EXPECT_FALSE(doc->GetPopup()->FindItem(vyid::ToMenuId(44363)));
  EXPECT_FALSE(doc->GetPopup()->IsEnabled(vyid::ToMenuId(dldfcmd::kCancelSettlement)));
  // The four commands follow one another from 44359, but the layouts skip 1: 44360 shows layout 2
  // and 44362 shows layout 4.
  const int cards[4] = {0, 2, 3, 4};
  for (int f = 0; f < 4; ++f) {
    Fire(doc, 44359 + f);
    EXPECT_EQ(doc->m_nLayout, cards[f]);
    EXPECT_EQ(doc->FindBillView()->m_nCardNo, cards[f]);
    EXPECT_EQ(doc->QueryParams()[4], vy::Format("%d", cards[f]));
    Shots(doc, vy::Format("1010-format%d", f + 1));
  }
  // The receipt has a view of its own, so the two canvases must change places, and the next format
  // command must bring the bill back.
  Fire(doc, dldfcmd::kReceipt);
  EXPECT_FALSE(doc->IsBillShown());
  EXPECT_TRUE(doc->FindReceiptView()->GetCanvas()->IsShown());
  EXPECT_FALSE(doc->FindBillView()->GetCanvas()->IsShown());
  Shots(doc, "1010-receipt");
  Fire(doc, 44359);
  EXPECT_TRUE(doc->FindBillView()->GetCanvas()->IsShown());

  // An adjusted end reading, saved on Yes.
  Answer({[](wxDialog* d) {
    auto* dlg = dynamic_cast<CDlDfAdjustDlg*>(d);
    ASSERT_TRUE(dlg);
    // Only the fields of the one active meter are open: the customer has BNUM0 1 and BNUM1 0.
    EXPECT_TRUE(dlg->m_reading[0][0][1]->IsEnabled());
    EXPECT_FALSE(dlg->m_reading[0][1][1]->IsEnabled());
    EXPECT_FALSE(dlg->m_reading[1][0][1]->IsEnabled());
    EXPECT_FALSE(dlg->m_energy[1]->IsEnabled());
    // Replaces the computed month's end reading of 151; the start stays at 100.
    dlg->m_reading[0][0][1]->ChangeValue("180.0");
    Shot("976-adjust", dlg);
    vytest::Press(dlg, wxID_OK);
  }});
  // The question comes up inside Fire, after the dialog closes, so its answer has to be waiting.
  Messages().Push(Ans::Yes);
  Fire(doc, dldfcmd::kAdjust);
  EXPECT_EQ(Messages().Texts(), (std::vector<std::string>{"您已经改变为此用户的电量电费数值，保存吗？"}));
  EXPECT_EQ(Str("Select DL001 From DLDF Where HO='000001'"), "180.000");
  // The calculator puts the metered energy into the adjustment.
  Answer({[](wxDialog* d) {
    auto* dlg = dynamic_cast<CDlDfAdjustDlg*>(d);
    ASSERT_TRUE(dlg);
    EXPECT_EQ(vy::FromWx(dlg->GetTitle()), "用电量计算器调整电量");
    // The calculator starts from zero and not from the record's 180. An end reading of 12 against
    // a start of 0 gives 12 kwh, and the trial button shows it without closing the dialog.
    EXPECT_EQ(dlg->m_reading[0][0][1]->CurrentText(), "0.0");
    dlg->m_reading[0][0][1]->ChangeValue("12.0");
    vytest::Press(dlg, CDlDfAdjustDlg::IDC_TRIAL);
    EXPECT_EQ(dlg->m_energy[0]->CurrentText(), "12");
    vytest::Press(dlg, wxID_OK);
  }});
  Messages().Clear();
  Messages().Push(Ans::Yes);
  Fire(doc, dldfcmd::kCalculatorAdjust);
  ASSERT_EQ(Messages().Texts().size(), 1u);
  EXPECT_EQ(Messages().Texts()[0],
            "有功表计电量 12 kwh\n无功表计电量 0 kvarh\n\n  您要将它作为有、无功调整电量而保存吗？");
  // Only the adjustment TZDL0 is written; the reading saved before stays at 180.
  EXPECT_EQ(Str("Select Cast(TZDL0 As Varchar(10))+'/'+Cast(DL001 As Varchar(20)) From DLDF Where HO='000001'"),
            "12/180.000");

  // F5 computes the shown customer-month after the question.
  Messages().Clear();
  Messages().Push(Ans::Yes);
  Fire(doc, dldfcmd::kCompute);
  EXPECT_EQ(Messages().Texts(), (std::vector<std::string>{"“000001”用户 202603 月份的电费计算完毕，要保存吗？"}));
  // The readings give 180 - 100 = 80, and the adjustment of 12 makes 92.
  EXPECT_EQ(Str("Select JFDL From DLDF Where HO='000001'"), "92");

  // Three invoices overprinted into PDF files; the next number offered
  // has moved on by three with its width.
  Fire(doc, dldfcmd::kSelectAll);
  EXPECT_EQ(list->GetSelectedItemCount(), 3);
  std::vector<std::string> pdfs;
  // Stands in for the printer and is called once per invoice. The flag must be on during each call
  // and is checked to be off again after the run.
  doc->FindBillView()->m_printer = [&](CDldfView& v) {
    EXPECT_TRUE(v.GetDlDfDoc()->m_bOverprint);
    pdfs.push_back(vy::test::TempDir() + vy::Format("/invoice%zu.pdf", pdfs.size() + 1));
    return v.PrintToPdf(pdfs.back());
  };
  Answer({[](wxDialog* d) {
    auto* dlg = dynamic_cast<CInvoiceNoDlg*>(d);
    ASSERT_TRUE(dlg);
    // Five characters are refused with a message and the dialog stays open; the seven of A000098
    // are accepted in the same showing.
    dlg->m_number->ChangeValue("A0098");
    Messages().Push(Ans::Ok);
    vytest::Press(dlg, wxID_OK);
    EXPECT_EQ(Messages().Texts().back(), "发票位数不足！");
    dlg->m_number->ChangeValue("A000098");
    Shot("991-invoice", dlg);
    vytest::Press(dlg, wxID_OK);
  }});
  Fire(doc, dldfcmd::kOverprint);
  ASSERT_EQ(pdfs.size(), 3u);
  for (const std::string& p : pdfs) EXPECT_TRUE(wxFileExists(vy::ToWx(p))) << p;
  // The numbers follow the order of the list, and the carry from 99 to 100 keeps seven characters.
  EXPECT_EQ(Fpo(), "000001:A000098;000002:A000099;000003:A000100;");
  EXPECT_EQ(doc->QueryParams()[3], "A000101");
  std::vector<std::string> stored;
  CVyCsTab tab;
  // The next number must also have reached the stored parameters of this form, not just the open
  // document.
  tab.GetValueList(VyCs::kQueryParams, doc->m_nDocKind, doc->m_Entry.nForm, stored, GetLocalDb());
  ASSERT_EQ(stored.size(), 5u);
  EXPECT_EQ(stored[3], "A000101");
  EXPECT_FALSE(doc->m_bOverprint);
  EXPECT_EQ(list->GetSelectedItemCount(), 3);
  // Alone, a customer whose note lists only format 2 prints in format 1 too.
  Exec("UPDATE UserInfo SET GDFNote='&3:2;' WHERE HO='000002'");
  Select(doc, {1});
  // The offered number A000101 is accepted unchanged. It replaces the customer's earlier A000099,
  // and the next number becomes A000102.
  Answer({[](wxDialog* d) { vytest::Press(d, wxID_OK); }});
  Fire(doc, dldfcmd::kOverprint);
  EXPECT_EQ(pdfs.size(), 4u);
  EXPECT_EQ(doc->QueryParams()[3], "A000102");
  EXPECT_EQ(Fpo(), "000001:A000098;000002:A000101;000003:A000100;");
  Fire(doc, dldfcmd::kSelectAll);
  // A refused invoice number prints nothing and keeps the number.
  {
    sqlite3* raw = nullptr;
    ASSERT_EQ(sqlite3_open((vy::DataDir() + "/MQIS/dld00012026.db").c_str(), &raw), SQLITE_OK);
    // A second connection puts in a trigger that makes each update of FPO fail. It stays for the
    // rest of the test, so a step added below that writes FPO would be refused as well.
    ASSERT_EQ(sqlite3_exec(raw,
                           "CREATE TRIGGER refuse BEFORE UPDATE OF FPO ON DLDF BEGIN SELECT RAISE(ABORT,'refused'); "
                           "END",
                           nullptr, nullptr, nullptr),
              SQLITE_OK);
    sqlite3_close(raw);
  }
  Answer({[](wxDialog* d) { vytest::Press(d, wxID_OK); }});
  Messages().Clear();
  Messages().Push(Ans::Ok);
  Fire(doc, dldfcmd::kOverprint);
  // Three customers are selected, yet there is one message and no new file: the run ends at the
  // first refusal, and the number is stored before anything is printed.
  EXPECT_EQ(pdfs.size(), 4u);
  EXPECT_EQ(Messages().Texts().size(), 1u);
  EXPECT_EQ(doc->QueryParams()[3], "A000102");
  EXPECT_FALSE(doc->m_bOverprint);
  EXPECT_EQ(Fpo(), "000001:A000098;000002:A000101;000003:A000100;");

  // Collection: one audited, one unaudited, one settled before.
  Exec("UPDATE DLDF SET OPNO3='' WHERE HO='000002'");
  Exec("UPDATE DLDF SET OPNO2='103',T2='20260410' WHERE HO='000003'");
  Fire(doc, dldfcmd::kSelectAll);
  Answer({[](wxDialog* d) {
    auto* dlg = dynamic_cast<CCollectDateDlg*>(d);
    ASSERT_TRUE(dlg);
    dlg->m_year->ChangeValue("2026");
    dlg->m_monthEdit->ChangeValue("02");
    // 2026 is not a leap year, so 29 February does not exist and the dialog must refuse it; 15
    // April then passes.
    dlg->m_day->ChangeValue("29");
    Messages().Push(Ans::Ok);
    vytest::Press(dlg, wxID_OK);
    EXPECT_EQ(Messages().Texts().back(), "日期不合适！");
    dlg->m_monthEdit->ChangeValue("04");
    dlg->m_day->ChangeValue("15");
    Shot("860-date", dlg);
    vytest::Press(dlg, wxID_OK);
  }});
  Messages().Clear();
  Messages().Push({Ans::Ok, Ans::Ok});
  Fire(doc, dldfcmd::kConfirmCollection);
  ASSERT_EQ(Messages().Texts().size(), 2u);
  // The first message was the refused date, so the report on the customers left out is the second.
  EXPECT_EQ(Messages().Texts()[1],
            "下列户号的用户的抄表数据未审核：\n000002\t\n下列户号的用户的电费先前已结算：\n000003\t\n"
            "\t不能确认上述户号的用户的电费结算！");
  // Only 000001 receives the operator and the date; 000003 keeps its earlier settlement untouched.
  EXPECT_EQ(Rows("Select HO,OPNO2+T2 From DLDF Order By HO"),
            "000001:10220260415;000002:;000003:10320260410;");
  EXPECT_EQ(doc->m_sCollectDate, "20260415");
  // The one settled by the operator is cancelled.
  Select(doc, {0});
  // A settled record can no longer be adjusted, but its settlement can be cancelled.
  EXPECT_TRUE(doc->IsCommandEnabled(dldfcmd::kCancelSettlement));
  EXPECT_FALSE(doc->IsCommandEnabled(dldfcmd::kAdjust));
  Fire(doc, dldfcmd::kCancelSettlement);
  EXPECT_EQ(Str("Select OPNO2 From DLDF Where HO='000001'"), "");
  // The record held by the document must be cleared as well as the row, as the commands are
  // enabled from what is shown.
  EXPECT_TRUE(doc->m_Rec.OPNO[2].empty());

  // A new record for customer 4 of the book, not computed.
  Fire(doc, dldfcmd::kAddRecord);
  ASSERT_EQ(list->GetItemCount(), 4);
  // The new item carries a placeholder text and is already being edited; the record is made when
  // the edit ends.
  EXPECT_EQ(vy::FromWx(list->GetItemText(3)), "新户号");
  wxTextCtrl* edit = list->GetEditControl();
  ASSERT_TRUE(edit);
  edit->SetValue("4");
  // False means the edit is not cancelled, so the text is taken. The 4 is filled up to 000004, and
  // the count of four below shows that the placeholder became the customer's item.
  list->EndEditLabel(false);
  Flush();
  ASSERT_EQ(list->GetItemCount(), 4);
  EXPECT_EQ(vy::FromWx(list->GetItemText(3)), "000004");
  EXPECT_EQ(doc->m_nCurrent, 3);
  EXPECT_EQ(doc->m_Rec.HO, "000004");
  // OPNO1 and T1 are blank, which shows that nothing was computed, while OPNO0 and OPNO3 already
  // name the operator.
  EXPECT_EQ(Rows("Select HO,OPNO0+'/'+Rtrim(OPNO1)+'/'+OPNO3+'/'+Rtrim(T1) From DLDF Where HO='000004'"), "000004:102//102/;");
  EXPECT_EQ(Str("Select DL000 From DLDF Where HO='000004'"), "0.000");
  Shots(doc, "1010-new-record");

  // The consistency check finds the record settled behind the parts' back.
  Messages().Clear();
  // The answer No leaves the records as they are.
  Messages().Push(Ans::No);
  Fire(doc, dldfcmd::kCheckConsistency);
  ASSERT_EQ(Messages().Texts().size(), 1u);
  // Only 000003 is reported, because its OPNO2 was written by a direct update that did not touch
  // its parts. 000001 was settled and cancelled through the commands and agrees with its parts.
  EXPECT_EQ(Messages().Texts()[0], "下列用户的电量电费记录和电量电费分类记录有误差：\n000003-202603\n要修正吗？");
}

}  // namespace
