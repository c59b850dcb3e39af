// An office's first day on a fresh data folder with no printer set up: a
// new year file, its code tables, tariff, card book and a customer archived
// for the month; the reading typed into 抄表单 and the book audited and
// computed from its book list; the first payment at 电费收取, whose bill
// goes straight to the printer, and the bill printed into a PDF file; the
// day's statistics sheets, printed to PDF; and a report of its own with a
// formula, its month computed and printed to PDF. At each step the test
// looks at what the clerk sees.
#include <gtest/gtest.h>

#include <wx/app.h>
#include <wx/choice.h>
#include <wx/combobox.h>
#include <wx/dcmemory.h>
#include <wx/utils.h>

#include <cstdlib>
#include <memory>
#include <string>

#include "business/billing/BookList.h"
#include "business/billing/wx/BookDlgs.h"
#include "business/billing/wx/EditCbdDoc.h"
#include "business/collection/Counter.h"
#include "business/collection/wx/DfsqDoc.h"
#include "business/collection/wx/DfsqFormView.h"
#include "business/collection/wx/YsBookOpenDlg.h"
#include "business/statistics/wx/DfsqSheetDoc.h"
#include "business/statistics/wx/DfsqSumDoc.h"
#include "business/model/wx/DlDataType.h"
#include "common/TextUtil.h"
#include "common/VyDatabase.h"
#include "platform/text/wx/WxText.h"
#include "res/ControlIds.h"
#include "tests/business/model/wx/DlWindowTestUtil.h"
#include "tests/forms/wx/DialogSteps.h"
#include "controls/wx/VyEdit.h"
#include "controls/wx/VyPrintLayout.h"
#include "report/sheet/BbDataType.h"
#include "report/sheet/ReportForms.h"
#include "report/sheet/wx/VybbDialogs.h"
#include "report/sheet/wx/VybbRunDlgs.h"
#include "report/sheet/wx/VybbTree.h"
#include "report/window/wx/VybbIds.h"
#include "report/window/wx/VybbView.h"
#include "report/window/wx/VybbWindow.h"
#include "tests/report/sheet/SheetSamples.h"
#include "tests/support/PdfWords.h"
#include "tests/support/TestCups.h"
#include "tests/support/TestSupport.h"

using vy::test::Messages;
using Ans = vy::ui::Answer;
using vytest::Flush;

namespace {

constexpr int kYear = 2026;

class RoadApp : public CVydlApp {
 public:
  RoadApp() { m_makeReportModule = [] { return new CBbDataType; }; }
  bool SignIn(const std::string&) override {
    return vytest::SignInYearFile(*this, {"1006", "1007", "1008", "1009", "1101", "1102", "1110"}, "102", "张三", kYear);
  }
};

using vytest::Command;
using vytest::Top;

using vytest::Choose;

void CloseUp(wxComboBox* box, int selection) {
  box->SetSelection(selection);
  wxCommandEvent e(wxEVT_COMBOBOX_CLOSEUP, box->GetId());
  e.SetEventObject(box);
  box->GetEventHandler()->ProcessEvent(e);
}

// A click into a report cell, then the text typed there.
void TypeInto(CVybbView* p, int col, int row, const char* gbk) {
  const VyPixRect r = p->GetCellRect(col, row);
  for (wxEventType t : {wxEVT_LEFT_DOWN, wxEVT_LEFT_UP}) {
    wxMouseEvent e(t);
    e.m_x = (r.l + r.r) / 2, e.m_y = (r.t + r.b) / 2;
    e.m_leftDown = t == wxEVT_LEFT_DOWN;
    e.SetEventObject(p);
    p->GetEventHandler()->ProcessEvent(e);
  }
  for (wxUniChar c : vy::ToWx(gbk)) vytest::SendKey(p, wxEVT_CHAR, 0, 0, nullptr, wxChar(c.GetValue()));
}

// The book list on April with its one book selected.
bool PickApril(CBookListDlg* d) {
  Choose(d->m_month, 3);
  if (d->m_list->GetItemCount() != 1) return false;
  d->m_list->SetItemState(0, wxLIST_STATE_SELECTED, wxLIST_STATE_SELECTED);
  return true;
}

class FirstDayRoad : public vytest::DlAppWindowTest<RoadApp> {
 protected:
  void SetUp() override {
    ASSERT_NO_FATAL_FAILURE(StartApp([] {
      InstallReadingSheet();
      InstallCollectionCounter();
      InstallCollectionReports();
      InstallReportWindows();
      InstallReportModuleWindows();
    }));
    Flush();
  }
  void TearDown() override {
    for (wxDocument* d : GetVyDocManager()->GetDocumentsVector()) d->Modify(false);
    StopApp([] {
      for (DlDocument d : {DlDocument::ReadingSheet, DlDocument::CollectionDetail, DlDocument::CollectionSum})
        SetDlDocumentClasses(d, {});
      CBbDataType::SetTemplateFactory(nullptr);
      CBbDataType::SetPageFactory(nullptr);
      CBbDataType::SetPageCommand(nullptr);
      CBbDataType::SetFileChooser(nullptr);
    });
  }
  CVyDatabase& db() { return app_->m_session.m_db; }
  void Exec(const std::string& sql) { ASSERT_TRUE(db().ExecSQL(sql)) << sql; }
  std::string Sql(const std::string& sql) { return GetSqlString(&db(), sql); }

  // Runs the entry of the 电量电费 tab with its dialogs answered by steps.
  void OpenWithSteps(const std::string& entry, formtest::Steps& steps) {
    steps.Start(40);
    vytest::OpenEntry(*windows_, *app_, 1, entry);
    steps.Stop();
    Flush();
  }
  // Opens a sheet of the 电费收取 tab for 20 April, every collector and
  // payment mode.
  template <class Doc>
  Doc* OpenDay(const char* entry) {
    vytest::ModalWatcher watch([&](wxDialog* d) {
      auto* dlg = dynamic_cast<CYsBookOpenDlg*>(d);
      if (!dlg) return;
      CloseUp(dlg->m_firstMonth, 3);
      dlg->m_firstDay->SetSelection(19);
      CloseUp(dlg->m_lastMonth, 3);
      dlg->m_lastDay->SetSelection(19);
      dlg->m_opno->SetSelection(0);
      CloseUp(dlg->m_modes, 0);
      vytest::Press(dlg, wxID_OK);
    });
    return vytest::OpenDoc<Doc>(*windows_, *app_, 2, entry);
  }
};

TEST_F(FirstDayRoad, FromANewYearFileToTheFirstPaymentWithNoPrinter) {
  // The year file is new: its tables are there and empty.
  EXPECT_EQ(Sql("SELECT COUNT(*) FROM UserInfo"), "0");
  EXPECT_EQ(Sql("SELECT COUNT(*) FROM DLDF"), "0");

  // Code tables, the tariff of the year, the card book and one customer of
  // one meter archived for the month (no levy share), with the end reading
  // of March.
  Exec("INSERT INTO Depart(KNO,NA,ADR) VALUES('11','城关营业所','')");
  Exec("INSERT INTO KBook(KNO,NA) VALUES('1100101','城关一号本')");
  Exec("INSERT INTO OPR(OPNO,NA) VALUES('102','张三')");
  Exec("INSERT INTO ElPriceCl(KNO,NA) VALUES('01','居民')");
  Exec("INSERT INTO DirSheet(Cl,T,OPNO) VALUES('2','202601','101')");
  Exec("INSERT INTO ElPrice(T,KNO,CL,PRI) VALUES('202601','01','0','0.528')");
  Exec("INSERT INTO UserInfo(BCl,HO,KO,JO,HA,ADR,UO,WO,BState,T0,T1,BNUM0,BNUM1,HGBZ,LLQH,ZB,DNFS,CCI,DJCL0,DLPer0,"
       "DJJPer0,BH001) VALUES(0,'000001','1100101','000001','王一','城关路1号','01','0101','1','202601','',1,0,'0',"
       "'0',0,'0','0','01',100,0,'A11')");
  Exec("UPDATE UserInfo SET DLRon=0,GDF=0,LLLevel=0,GDFNote='',MBO='',DJCL1='',DLPer1=0,DJJPer1=0,DJCL2='',"
       "DLPer2=0,DJJPer2=0,DJCL3='',DLPer3=0,DJJPer3=0,DJCL4='',DLPer4=0,DJJPer4=0");
  Exec("INSERT INTO DLDF(HO,KO,JO,MT,UO,DL001,T0,OPNO0) VALUES('000001','1100101','000001','202603','01',1000,'20',"
       "'102')");

  // 抄表单: the book of April, read on the 5th; the reading typed.
  formtest::Steps open;
  open.steps = {[&] {
                  auto* d = Top<CBookListDlg>();
                  if (!d) return false;
                  EXPECT_TRUE(PickApril(d));
                  formtest::Press(d, wxID_OK);
                  return true;
                },
                [&] {
                  auto* d = Top<CBookEntryDlg>();
                  if (!d) return false;
                  d->m_readDay->ChangeValue("5");
                  d->m_entryDay->ChangeValue("5");
                  formtest::Press(d, wxID_OK);
                  return true;
                }};
  OpenWithSteps("抄表单", open);
  auto* sheet = vytest::FindDoc<CEditCbdDoc>();
  ASSERT_TRUE(sheet) << open.next;
  CEditCbdView* view = nullptr;
  for (wxView* v : sheet->GetViewsVector())
    if (!view) view = dynamic_cast<CEditCbdView*>(v);
  ASSERT_TRUE(view);
  ASSERT_EQ(sheet->GetRowCount(), 1);
  EXPECT_EQ(sheet->m_Rows[0][size_t(sheet->FindColumn(cbd::StartCode(0)))], "1000");
  view->TypeText("1250");
  view->OnKeyDown(WXK_RETURN, false, false, false);
  Messages().Push(Ans::Yes);
  EXPECT_TRUE(sheet->DoFileSave());
  EXPECT_EQ(Sql("SELECT DL001 FROM DLDF WHERE HO='000001' AND MT='202604'"), "1250.000");
  view->GetFrame()->Close(true);
  Flush();

  // The book list: audited, then computed: 250 kWh at 0.528.
  formtest::Steps work;
  work.steps = {[&] {
    auto* d = Top<CBookListDlg>();
    if (!d) return false;
    if (!PickApril(d)) return true;
    Command(d->m_list, bookcmd::kAudit);
    EXPECT_EQ(vy::FromWx(d->m_list->GetItemText(0, 3)), "102");
    Command(d->m_list, bookcmd::kCompute);
    EXPECT_EQ(vy::FromWx(d->m_list->GetItemText(0, 4)), "102");
    formtest::Press(d, wxID_CANCEL);
    return true;
  }};
  Messages().Clear();
  OpenWithSteps("抄表单", work);
  EXPECT_EQ(work.next, work.steps.size());
  EXPECT_EQ(Sql("SELECT JFDL FROM DLDF WHERE HO='000001' AND MT='202604'"), "250");
  EXPECT_EQ(Sql("SELECT DLDF FROM DLDF WHERE HO='000001' AND MT='202604'"), "132.00");
  EXPECT_EQ(MoneyToChinese(132.00), "壹佰叁拾贰元整");

  // 电费收取: number 000001 confirmed, 200 tendered, the payment confirmed.
  // No printer is set up: the bill does not print, the clerk reads why,
  // the payment stands and the form takes the next number.
  vytest::OpenEntry(*windows_, *app_, -1, "电费收取");
  auto* counter = vytest::FindDoc<CDfsqDoc>();
  ASSERT_TRUE(counter);
  counter->m_Settle.date = "20260420";
  CDfsqFormView* f = counter->GetFormView();
  ASSERT_TRUE(f);
  EXPECT_EQ(f->m_invoice->CurrentText(), "0000001");
  f->m_number->ChangeValue("000001");
  f->OnEnterKeyFrom(counter::kNumber);
  ASSERT_TRUE(f->IsSettling());
  EXPECT_EQ(f->BoxText(counter::kChargesDue), "132");
  std::string bill;
  for (const CVyCardItem& it : counter->m_Layout.m_Items) bill += it.m_sText + "|";
  EXPECT_NE(bill.find("壹佰叁拾贰元整"), std::string::npos) << vy::GbkToUtf8(bill);
  dynamic_cast<wxTextCtrl*>(f->Box(counter::kTendered))->SetValue("200");
  EXPECT_EQ(f->BoxText(counter::kChange), "68");
  Messages().Push(Ans::Ok);
  {
    vy::test::HangGuard guard("the first payment", 60);
    f->OnConfirmPayment();
  }
  ASSERT_FALSE(Messages().Texts().empty());
  EXPECT_EQ(Messages().Texts().back().rfind("没有可用的打印机！", 0), 0u) << vy::GbkToUtf8(Messages().Texts().back());
  EXPECT_EQ(Sql("SELECT FPO FROM DLDF WHERE HO='000001' AND MT='202604' AND OPNO2='102'"), "0000001");
  EXPECT_TRUE(windows_->GetMainFrame()->IsEnabled());
  EXPECT_FALSE(f->IsSettling());
  EXPECT_TRUE(f->m_number->IsEditable());
  EXPECT_EQ(f->m_invoice->CurrentText(), "0000002");
  EXPECT_EQ(f->m_list->GetItemCount(), 1);  // kept for 套打 once a printer is there

  // The bill printed in full into a PDF file reads as on the screen: its
  // rows as far apart against the text as the card shows them.
  const std::string pdf = vy::test::TempDir() + "/bill.pdf";
  ASSERT_TRUE(counter->GetBillView()->PrintCardToPdf(pdf, false));
  const std::vector<vy::test::PdfWord> printed = vy::test::PdfPageWords(pdf);
  const vy::test::PdfWord *ho = vy::test::FindPdfWord(printed, "户号："),
                          *tariff = vy::test::FindPdfWord(printed, "电价类别");
  ASSERT_TRUE(ho && tariff) << printed.size();
  if (const char* dir = std::getenv("VY_SHOTS"))
    std::system(("pdftoppm -png -r 60 -singlefile '" + pdf + "' '" + dir + "/road-bill'").c_str());
  const CVyCardLayout& card = counter->m_Layout;
  int hoTop = 0, tariffTop = 0;
  for (const CVyCardItem& it : card.m_Items) {
    if (it.m_sText == "户号：") hoTop = it.m_Rect.top;
    if (it.m_sText == "电价类别") tariffTop = it.m_Rect.top;
  }
  ASSERT_NE(hoTop, tariffTop);
  wxBitmap bmp(10, 10);
  wxMemoryDC dc(bmp);
  dc.SetFont(MakePrintFont(dc, card.m_BodyFont.height, card.m_BodyFont.weight, false, false, card.m_BodyFont.faceName));
  const double screenRatio = dc.GetTextExtent(vy::ToWx("户号：")).y / ((tariffTop - hoTop) * card.m_dScreenScaleY);
  EXPECT_NEAR(ho->Height() / (tariff->MidY() - ho->MidY()), screenRatio, 0.25 * screenRatio);
  counter->GetBillView()->GetFrame()->Close(true);
  Flush();
  Messages().Clear();

  // The day's sheets: 132.00 due and 132.00 taken, on the screen and on paper.
  auto* detail = OpenDay<CDfsqSheetDoc>("电费收取明细表");
  ASSERT_TRUE(detail);
  EXPECT_EQ(vytest::ColumnCells(detail, 111), "132;");
  EXPECT_EQ(vytest::ColumnCells(detail, 12), "132;");
  std::string words = vytest::PrintAndClose(detail, "road-detail", [] {});
  EXPECT_NE(words.find("电费收取明细表"), std::string::npos);
  EXPECT_NE(words.find("132.00132.00"), std::string::npos) << vy::GbkToUtf8(words);
  auto* sum = OpenDay<CDfsqSumDoc>("电费收取统计表");
  ASSERT_TRUE(sum);
  EXPECT_EQ(vytest::ColumnCells(sum, 111), "132;");
  words = vytest::PrintAndClose(sum, "road-sum", [] {});
  EXPECT_NE(words.find("132.00"), std::string::npos) << vy::GbkToUtf8(words);

  // 报表: a new report, a caption and a fetch formula typed under F4, saved
  // under a name; its month sub table computed with F5 and printed to PDF.
  auto* reports = dynamic_cast<CBbDataType*>(app_->GetModule(CBbDataType::kModuleIndex));
  ASSERT_TRUE(reports);
  CVyMainFrm* frame = windows_->GetMainFrame();
  auto child = [frame] { return dynamic_cast<CVybbChildFrm*>(frame->GetActiveChild()); };
  auto* report = dynamic_cast<CVybbWxDoc*>(reports->OpenReportWindow("", true, -1, "", false));
  Flush();
  ASSERT_TRUE(report && child());
  EXPECT_EQ(vy::FromWx(child()->GetTitle()), "新报表");
  // The window lays itself out over a few turns of the loop.
  auto settle = [frame] {
    frame->SetSize(1000, 700);
    const wxLongLong end = wxGetLocalTimeMillis() + 150;
    while (wxGetLocalTimeMillis() < end) {
      wxYield();
      wxMilliSleep(5);
    }
    Flush();
  };
  // A new report has no cells yet: two cells without fixed rows or columns
  // on A4 with margins of 20 mm, as the size and page setup dialogs make
  // them.
  EXPECT_EQ(report->m_data.nColNum, 0);
  report->m_data = vy::test::Blank(2, 1);
  report->m_data.rectBound = {200, 200, 200, 200};
  report->m_data.rectStatic = {0, 0, 0, 0};
  report->m_data.sizePaper = {2100, 2970};
  report->m_data.nLpFact = 100;
  report->UpdateAllViews();
  settle();
  TypeInto(child()->Pane(), 0, 0, "售电收入");
  Command(child(), rptid::ID_EDIT_FETCH);
  TypeInto(child()->Pane(), 1, 0, "250*0.528");
  report->m_nChange[0] = 1;
  EXPECT_EQ(report->GetCellPart(1, 0, 1), "250*0.528");
  {
    vytest::ModalWatcher w([](wxDialog* d) {
      if (auto* e = dynamic_cast<CVyEdit*>(d->FindWindow(vybbid::IDC_MOTHER_NAME))) e->ChangeValue(vy::ToWx("售电日报"));
      vytest::Press(d, wxID_OK);
    });
    EXPECT_TRUE(report->DoFileSave());
  }
  EXPECT_EQ(vy::FromWx(child()->GetTitle()), "(1)售电日报");
  EXPECT_EQ(report->GetCellPart(0, 0, 0), "售电收入");
  CVybbData month = report->m_data;  // the month's sheet as the mother lays it out
  child()->Close();
  Flush();
  month.sTitle = "4月";
  month.arCellText.assign(month.arCellText.size(), "");
  ASSERT_TRUE(month.SaveSubTableToDb("", 1, "4", true, &db()));
  auto* tree = dynamic_cast<CVybbTree*>(reports->GetPage());
  ASSERT_TRUE(tree);
  tree->FillTree();
  tree->m_path = {"1", "4"};
  tree->SelectByPath(true);
  tree->OnItemOpen();
  Flush();
  ASSERT_TRUE(child());
  settle();
  CVybbWxDoc* sub = child()->m_pDoc;
  ASSERT_TRUE(sub && sub->m_bSubTable);
  EXPECT_EQ(sub->GetCellPart(1, 0, 1), "250*0.528");
  {
    vytest::ModalWatcher w([](wxDialog* d) {
      vytest::Press(d, vybbrun::IDC_RUN);
      vytest::Press(d, vybbrun::IDC_RUN);  // 确认
    });
    Command(child(), rptid::ID_REPORT_CALC);
    EXPECT_EQ(w.Seen(), 1);
  }
  EXPECT_EQ(sub->GetCellPart(1, 0, 3), "132.00");
  const std::string reportPdf = vy::test::TempDir() + "/report.pdf";
  ASSERT_TRUE(child()->Pane()->PrintToPdf(reportPdf));
  words = vytest::PdfWords(reportPdf);
  EXPECT_NE(words.find("售电收入"), std::string::npos) << vy::GbkToUtf8(words);
  EXPECT_NE(words.find("132.00"), std::string::npos) << vy::GbkToUtf8(words);
  // Closed, the computed month is kept.
  Messages().Push(Ans::Yes);
  child()->Close();
  Flush();
  EXPECT_EQ(Messages().Texts().back(), "当前报表：\n\n  (1)售电日报\\4\n\n    已被改变，存盘吗？");
}

}  // namespace
