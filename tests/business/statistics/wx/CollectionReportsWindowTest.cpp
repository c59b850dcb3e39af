// The counter's day in the program: 电费收取明细表 opened through dialog 988,
// two rows reviewed, one review withdrawn, sorted, printed, reopened with
// the last conditions, then 电费收取统计表.
#include <gtest/gtest.h>

#include <wx/app.h>
#include <wx/combobox.h>
#include <wx/mdi.h>

#include <cstdlib>
#include <fstream>
#include <memory>
#include <sstream>

#include "business/collection/wx/YsBookOpenDlg.h"
#include "business/model/wx/DlDataType.h"
#include "business/model/wx/VydlApp.h"
#include "business/statistics/wx/DfsqSheetDoc.h"
#include "business/statistics/wx/DfsqSumDoc.h"
#include "controls/wx/VyEdit.h"
#include "forms/wx/FormDataType.h"
#include "forms/wx/VyDocTemplate.h"
#include "forms/wx/VyTemplateList.h"
#include "platform/registry/Registry.h"
#include "platform/text/wx/WxText.h"
#include "shell/SignIn.h"
#include "shell/wx/VyAppWindows.h"
#include "shell/wx/VyMainFrm.h"
#include "shell/wx/VyTemplateBox.h"
#include "tests/business/statistics/StatsFixture.h"
#include "tests/business/model/wx/DlWindowTestUtil.h"
#include "tests/controls/wx/VyBarScreenshot.h"
#include "tests/controls/wx/VyDlgTestUtil.h"

namespace {

using vytest::Flush;

// Signs in as operator 104, the number the review writes beside each row. Of the three permissions
// granted, 1103 is the one the review command depends on; the test deletes it later to see the
// command greyed.
class CounterApp : public CVydlApp {
 public:
  bool SignIn(const std::string&) override {
    return vytest::SignInYearFile(*this, {"1102", "1103", "1110"}, "104", "复核员");
  }
};

// SetSelection raises no event in wxWidgets, so the close-up event is sent by hand to run the
// dialog's handler as a user's choice would. ProcessEvent is synchronous: the handler has finished
// when this returns.
void CloseUp(wxComboBox* box, int selection) {
  box->SetSelection(selection);
  wxCommandEvent e(wxEVT_COMBOBOX_CLOSEUP, box->GetId());
  e.SetEventObject(box);
  box->GetEventHandler()->ProcessEvent(e);
}

// Returns "-" when nothing is selected, which keeps that case apart from a selected blank entry,
// returned as "".
std::string Sel(wxComboBox* box) {
  return box->GetSelection() == wxNOT_FOUND ? "-" : vy::FromWx(box->GetStringSelection());
}

class CollectionReportsWindow : public vytest::DlAppWindowTest<CounterApp> {
 protected:
  void SetUp() override {
    // The app must run first: the example's constructor reads the session year and number width,
    // and its SQL goes to the session's database.
    ASSERT_NO_FATAL_FAILURE(StartApp([] { InstallCollectionReports(); }));
    Flush();
    SetSettleParams();
    // With these at zero a charge is energy times 0.50, so H1's 120 kWh give exactly 60.00.
    for (double& d : DlRecParams().m_dParams) d = 0;
    ex_ = std::make_unique<StatsExample>();
    ex_->Build(db(), [this](const std::string& op) { app_->m_session.SetSignIn("dld00012026", op); });
    // Build ends signed in as 101, so the reviewer signs in again and the permissions are reloaded
    // for 104.
    app_->m_session.SetSignIn("dld00012026", "104");
    app_->m_session.LoadPermissions();
    Messages().Clear();
  }
  void TearDown() override {
    // The document classes are registered globally, outside the app object, so they are emptied
    // here lest they reach the next test.
    StopApp([] {
      SetDlDocumentClasses(DlDocument::CollectionDetail, {});
      SetDlDocumentClasses(DlDocument::CollectionSum, {});
    });
  }
  CVyDatabase& db() { return app_->m_session.m_db; }

  // Opens the entry of the collection tab; the period dialog is answered
  // by answer (what it offered first goes to offered_).
  template <class Doc>
  Doc* Open(const char* entry, const std::function<void(CYsBookOpenDlg&)>& answer) {
    // The dialog is modal and blocks OpenDoc, so the watcher must be in place beforehand. Dialogs
    // of another type are left alone. The offered values are recorded before answer changes them.
    vytest::ModalWatcher watch([&](wxDialog* d) {
      auto* dlg = dynamic_cast<CYsBookOpenDlg*>(d);
      if (!dlg) return;
      offered_ = vy::FromWx(dlg->GetTitle()) + "|" + Sel(dlg->m_firstMonth) + Sel(dlg->m_firstDay) + "-" +
                 Sel(dlg->m_lastMonth) + Sel(dlg->m_lastDay) + "|" + Sel(dlg->m_opno) + "|" + Sel(dlg->m_modes);
      answer(*dlg);
      vytest::Press(dlg, wxID_OK);
    });
    return vytest::OpenDoc<Doc>(*windows_, *app_, 2, entry);
  }
  // 0510 to 0511, every collector, every payment mode.
  static void Period(CYsBookOpenDlg& dlg) {
    // Selections count from zero: month 4 is 05 and day 9 is 10, giving 0510; day 10 gives 0511.
    CloseUp(dlg.m_firstMonth, 4);
    dlg.m_firstDay->SetSelection(9);
    CloseUp(dlg.m_lastMonth, 4);
    dlg.m_lastDay->SetSelection(10);
    dlg.m_opno->SetSelection(0);
    CloseUp(dlg.m_modes, 0);
  }
  // Joins a column's cells, each ended by ";". A hidden column gives "-" for each row, so it
  // cannot pass for blank cells.
  std::string Column(CVyDoc* doc, int code) {
    const int p = doc->FindColumn(code);
    std::string out;
    for (const auto& r : doc->m_Rows) out += (p >= 0 ? r[size_t(p)] : "-") + ";";
    return out;
  }
  // Reads the reviewers from the table itself, so a test can tell a stored review from one only
  // shown in the sheet. The customer number is enough as a key because Build gives each customer
  // one DLDF record.
  std::string Reviewers() {
    std::string out;
    for (const std::string& ho : {ex_->H1, ex_->H2, ex_->H3})
      out += GetSqlString(&db(), "Select OPNO4 From DLDF Where HO='" + ho + "'") + ";";
    return out;
  }
  void Shot(const char* name, CForthView* view) {
    Flush();
    if (std::getenv("VY_SHOTS")) SaveScreenshot(name, view->GetGridWindow()->GetParent());
  }

  std::string offered_;
  std::unique_ptr<StatsExample> ex_;
};

TEST_F(CollectionReportsWindow, ReviewSortPrintReopenAndTheDailyStatistics) {
  namespace sh = dfsq_sheet;
  CDfsqSheetDoc* doc = Open<CDfsqSheetDoc>("电费收取明细表", Period);
  ASSERT_TRUE(doc);
  EXPECT_EQ(offered_.substr(0, offered_.find('|')), "打开电费收取明细表");
  EXPECT_EQ(Column(doc, sh::kHo), ex_->H1 + ";" + ex_->H2 + ";" + ex_->H3 + ";");
  auto* view = dynamic_cast<CDfsqSheetView*>(doc->GetFirstView());
  ASSERT_TRUE(view && view->GetGridWindow());
  view->GetGridWindow()->GetParent()->SetSize(1250, 600);
  EXPECT_TRUE(view->IsCommandEnabled(ID_DFSQ_REVIEW));
  Shot("detail-sheet-opened", view);

  // Two whole rows selected: both reviewed by 104.
  view->m_anchor = VyGridCellPos{0, 0, 0, "TEXT"};
  // Anchor and current cell are opposite corners: row 0, column 0 to row 1, last shown column.
  view->m_cur = VyGridCellPos{0, 1, doc->m_nShowCount - 1, "TEXT"};
  Messages().Push(Ans::Yes);
  ASSERT_TRUE(view->RunCommand(ID_DFSQ_REVIEW));
  EXPECT_EQ(Reviewers(), "104;104;;");
  EXPECT_EQ(Column(doc, sh::kReviewer), "104;104;;");
  // One question covers both rows. The 14 bytes compared below are four spaces and five two-byte
  // GBK characters.
  ASSERT_EQ(Messages().Shown().size(), 1u);
  EXPECT_EQ(Messages().Shown()[0].text.substr(0, 14), "    复核收费时");
  // One cell of the second row: only that row's review is withdrawn.
  view->m_cur = VyGridCellPos{0, 1, 2, "TEXT"};
  // Equal corners make a one-cell selection; row 1 is H2, so H1 keeps its review.
  view->m_anchor = view->m_cur;
  Messages().Push(Ans::Yes);
  ASSERT_TRUE(view->RunCommand(ID_DFSQ_CANCEL_REVIEW));
  EXPECT_EQ(Reviewers(), "104;;;");
  Shot("detail-sheet-reviewed", view);
  // Without 1103 the command is greyed and, fired all the same, does nothing.
  ASSERT_TRUE(db().ExecSQL("DELETE FROM PWR WHERE PWR='1103'"));
  // Deleting the row does not touch the permissions already loaded; the session has to read them
  // again.
  app_->m_session.LoadPermissions();
  EXPECT_FALSE(view->IsCommandEnabled(ID_DFSQ_REVIEW));
  // Emptied so that any question asked by the greyed command would show up below.
  Messages().Clear();
  view->RunCommand(ID_DFSQ_REVIEW);
  EXPECT_TRUE(Messages().Shown().empty());
  EXPECT_EQ(Reviewers(), "104;;;");

  // By settlement number: H3's settlement number sorts after H1's and H2's.
  ASSERT_TRUE(view->RunCommand(ID_DFSQ_SORT_SETTLEMENT));
  // The sort order is kept in the query parameters, which is how the reopened sheet can be checked
  // for it further down.
  EXPECT_EQ(doc->QueryParams()[3] + doc->QueryParams()[4], "01");
  EXPECT_EQ(Column(doc, sh::kJo), ex_->H1 + ";" + ex_->H2 + ";" + ex_->H3 + ";");

  const std::string pdf = vy::test::TempDir() + "/sheet.pdf";
  ASSERT_TRUE(view->PrintToPdf(pdf));
  if (const char* shots = std::getenv("VY_SHOTS")) std::system(("cp '" + pdf + "' '" + shots + "/'").c_str());
  const std::string words = vytest::PdfWords(pdf);
  // 145.00 is the charges 60.00 + 40.00 + 45.00; 130.00 is that less the 15.00 H2 paid from
  // prepayment.
  for (const char* w : {"电费收取明细表", "2026年05月10日至05月11日", "145.00", "130.00", "预收款", "违约金"})
    EXPECT_NE(words.find(w), std::string::npos) << w;

  // Closed and opened again: the last conditions are offered.
  view->GetFrame()->Close(true);
  Flush();
  // The empty answer changes nothing, so OK accepts the conditions exactly as offered.
  doc = Open<CDfsqSheetDoc>("电费收取明细表", [](CYsBookOpenDlg&) {});
  ASSERT_TRUE(doc);
  // The empty part between the bars is the blank collector entry chosen by Period; no selection
  // would read "-".
  EXPECT_EQ(offered_, "打开电费收取明细表|0510-0511||  全部");
  EXPECT_EQ(doc->QueryParams()[3] + doc->QueryParams()[4], "01");
  EXPECT_EQ(doc->GetRowCount(), 3);
  doc->GetFirstView()->GetFrame()->Close(true);
  Flush();

  CDfsqSumDoc* sum = Open<CDfsqSumDoc>("电费收取统计表", Period);
  ASSERT_TRUE(sum);
  EXPECT_EQ(offered_.substr(0, offered_.find('|')), "打开电费收取统计表");
  namespace su = dfsq_sum;
  EXPECT_EQ(Column(sum, su::kDay), "10;11;");
  // The 10th is H1's 60.00 plus H2's 40.00 and late fee of 1.20; the 11th is H3's 45.00. The
  // prepayment receipt of 100.00 and refund of 20.00 are not counted.
  EXPECT_EQ(Column(sum, su::kTotal), "101.2;45;");
  auto* sumView = dynamic_cast<CDfsqSumView*>(sum->GetFirstView());
  ASSERT_TRUE(sumView);
  sumView->GetGridWindow()->GetParent()->SetSize(1250, 600);
  Shot("daily-statistics", sumView);
  CVyFormHeadNote note;
  note.sNote = "报表时间";
  // The view picks the text by the caption in sNote and returns it in sWords.
  sumView->GetNoteValue(note);
  EXPECT_EQ(note.sWords, "2026年05月10日 至 05月11日");
}

}  // namespace
