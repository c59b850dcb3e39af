// 欠费用户明细表, 线损考核统计表 and 电量电费统计报表(按卡本) in the program:
// each opens from its entry through its dialog on the worked example,
// prints to PDF and offers its last conditions at the next opening.
#include <gtest/gtest.h>

#include <wx/app.h>
#include <wx/combobox.h>
#include <wx/datetime.h>
#include <wx/dcmemory.h>
#include <wx/radiobut.h>

#include <cstdlib>
#include <fstream>
#include <memory>
#include <sstream>

#include "business/model/wx/DlDataType.h"
#include "business/model/wx/VydlApp.h"
#include "business/statistics/wx/DfsqNotDoc.h"
#include "business/statistics/wx/DlDfCostDoc.h"
#include "business/statistics/wx/DlDfSumDoc.h"
#include "common/VyDatabase.h"
#include "forms/wx/VyFormView.h"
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
#include "tests/business/statistics/StatsFixture.h"
#include "tests/business/model/wx/DlWindowTestUtil.h"
#include "tests/controls/wx/VyBarScreenshot.h"
#include "tests/controls/wx/VyDlgTestUtil.h"
#include "tests/forms/wx/GridReadable.h"
#include "tests/support/TestSupport.h"

using vy::test::Messages;
using vytest::Flush;

namespace {

// Runs three statistics reports through their real entries, dialogs, views and PDF output on one
// worked example. Each test registers handlers for the coming showings of a dialog and then calls
// Open, which returns the document or null when the dialog was cancelled. Results are read from
// the columns, the printed words or the painted window, and the window is closed before the next
// report. SetUp installs the report classes before the example is built, and TearDown empties them
// again.
class ReportsApp : public CVydlApp {
 public:
  bool SignIn(const std::string&) override {
    return vytest::SignInYearFile(*this, {"1109", "1015", "1011"});
  }
};

// Lets the window show itself (a dialog its first items), and saves its
// screenshot when asked for.
void Shot(const std::string& name, wxWindow* w) {
  // Runs even when no screenshot is wanted, because the handlers rely on it to let a dialog fill
  // itself before they change its selections.
  PumpEvents();
  if (std::getenv("VY_SHOTS")) SaveScreenshot(name, w);
}

class ReportsIIWindow : public vytest::DlAppWindowTest<ReportsApp> {
 protected:
  void SetUp() override {
    ASSERT_NO_FATAL_FAILURE(StartApp([] {
      InstallArrearsReports();
      InstallLineLossReport();
      InstallChargeSumReports();
    }));
    // The worked example with the charge month May.
    ex_ = BuildMayExample(app_->m_session, "102");
    Flush();
    // Messages raised while starting do not count for the test.
    Messages().Clear();
  }
  void TearDown() override {
    // Empties the class lists of the three document kinds, so that nothing registered here stays
    // for a later test.
    StopApp([] { for (DlDocument d : {DlDocument::Arrears, DlDocument::LineLoss, DlDocument::ChargeSum}) SetDlDocumentClasses(d, {}); });
  }

  // Opens the entry of the module by its name; the document of that class.
  template <class Doc>
  Doc* Open(int module, const std::string& name) {
    // Gives null when the dialog is cancelled, which the tests use to check that leaving a query
    // opens no document.
    return vytest::OpenDoc<Doc>(*windows_, *app_, module, name);
  }
  static std::string Column(CVyDoc* doc, int code) { return vytest::ColumnCells(doc, code); }
  // Prints the view to PDF, saves a screenshot and closes the window; the
  // words of the PDF.
  std::string PrintAndClose(CVyDoc* doc, const std::string& name) {
    return vytest::PrintAndClose(doc, name, [&] { Shot(name, windows_->GetMainFrame()); });
  }

  std::unique_ptr<StatsExample> ex_;
};

// Each block opens its report twice. The first handler fills the dialog and accepts; the second
// only notes what is preselected and cancels, so the second Open must give null.
TEST_F(ReportsIIWindow, OpenPrintAndReopenEachReport) {
  LogToStderr();
  // Shared by the three blocks: each second handler overwrites it through its reference, and it is
  // compared after that Open has returned.
  std::string offered;
  {
    // 欠费用户明细表: both books up to May, every amount; then offered again.
    vytest::EachShowing<CDfsqNotOpenDlg> steps({[](CDfsqNotOpenDlg* d) {
                                                  Shot("arrears-dialog-empty", d);
                                                  d->m_combo->SetSelection(0);
                                                  // Setting a selection from code sends no event in
                                                  // wxWidgets, so the list is filled by hand before
                                                  // its items can be selected.
                                                  d->m_list->FillList();
                                                  d->m_list->SelectItemsByTexts({"01001", "01002"});
                                                  // Indexes count from zero, so 4 is May and gives
                                                  // "202605" in the query.
                                                  d->m_month->SetSelection(4);
                                                  d->m_all->SetValue(true);
                                                  Shot("arrears-dialog", d);
                                                  vytest::Press(d, wxID_OK);
                                                },
                                                [&](CDfsqNotOpenDlg* d) {
                                                  // Month index, number of selected books and the
                                                  // state of the box, in one string: "4:2:1" is May,
                                                  // two books, ticked.
                                                  offered = vy::Format("%d:%d:%d", d->m_month->GetSelection(),
                                                                       d->m_list->GetSelectedItemCount(),
                                                                       d->m_all->GetValue());
                                                  vytest::Press(d, wxID_CANCEL);
                                                }});
    auto* doc = Open<CDfsqNotDoc>(2, "欠费用户明细表");
    ASSERT_TRUE(doc);
    // The two book numbers are joined without a separator: "01001" and "01002" give "0100101002".
    EXPECT_EQ(doc->QueryParams(), (std::vector<std::string>{"0100101002", "1", "", "", "202605"}));
    // Each cell is followed by a semicolon, so this is exactly one row.
    EXPECT_EQ(Column(doc, 2), ex_->H4 + ";");
    EXPECT_EQ(Column(doc, 21), "75;");  // scaled: the column shows its decimals
    // Closes the window, so every check on doc stands before it.
    const std::string words = PrintAndClose(doc, "arrears");
    for (const char* w : {"欠费用户明细表", "卡本：01001,01002", "合计：1户", "75.00", "截止月：2026年05月"})
      EXPECT_NE(words.find(w), std::string::npos) << w;
    EXPECT_FALSE(Open<CDfsqNotDoc>(2, "欠费用户明细表"));
    EXPECT_EQ(offered, "4:2:1");
  }
  {
    vytest::EachShowing<CDlDfCostOpenDlg> steps({[](CDlDfCostOpenDlg* d) {
                                                   Shot("line-loss-dialog-empty", d);
                                                   // A click: the month alone is selected.
                                                   for (long i = 0; i < d->m_list->GetItemCount(); ++i)
                                                     d->m_list->SetItemState(i, 0, wxLIST_STATE_SELECTED);
                                                   // Selecting adds to what is already selected, which
                                                   // is why the loop above clears the list first.
                                                   d->m_list->SelectItemByText("05月");
                                                   Shot("line-loss-dialog", d);
                                                   vytest::Press(d, wxID_OK);
                                                 },
                                                 [&](CDlDfCostOpenDlg* d) {
                                                   offered = d->m_list->GetItemString(d->m_list->GetFirstSelected(), 0);
                                                   vytest::Press(d, wxID_CANCEL);
                                                 }});
    auto* doc = Open<CDlDfCostDoc>(1, "线损考核统计表");
    ASSERT_TRUE(doc);
    // Three rows, the last with an empty cell in this column.
    EXPECT_EQ(Column(doc, 20), "50;10;;");
    const std::string words = PrintAndClose(doc, "line-loss");
    for (const char* w : {"线损考核统计表", "2026年05月", "3.33", "注：1只考核表线损为负：000013。"})
      EXPECT_NE(words.find(w), std::string::npos) << w;
    EXPECT_FALSE(Open<CDlDfCostDoc>(1, "线损考核统计表"));
    EXPECT_EQ(offered, "05月");
  }
  {
    vytest::EachShowing<CDlDfSumOpenDlg> steps({[](CDlDfSumOpenDlg* d) {
                                                  Shot("charge-sums-dialog-empty", d);
                                                  d->m_month->SetSelection(4);
                                                  Shot("charge-sums-dialog", d);
                                                  vytest::Press(d, wxID_OK);
                                                },
                                                [&](CDlDfSumOpenDlg* d) {
                                                  offered = vy::Format("%d", d->m_month->GetSelection());
                                                  vytest::Press(d, wxID_CANCEL);
                                                }});
    auto* doc = Open<CDlDfSumDoc>(1, "电量电费统计报表(按卡本)");
    ASSERT_TRUE(doc);
    // The office row comes first and its books follow, their numbers indented by two spaces.
    EXPECT_EQ(Column(doc, 1), "01;  001;  002;");
    EXPECT_EQ(Column(doc, 2), "城区营业所;一号卡本;二号卡本;");
    const std::string words = PrintAndClose(doc, "charge-sums");
    for (const char* w : {"电量电费统计报表(按卡本)", "城区营业所", "一号卡本"})
      EXPECT_NE(words.find(w), std::string::npos) << w;
    EXPECT_FALSE(Open<CDlDfSumDoc>(1, "电量电费统计报表(按卡本)"));
    EXPECT_EQ(offered, "4");
  }
}

// The query offers the current month and can be left; the report's title
// and month line are in view, however much wider than the window its table.
TEST_F(ReportsIIWindow, ChargeSumsOfferTheCurrentMonthAndShowTheirTitleInView) {
  std::string offered;
  std::vector<std::string> buttons;
  vytest::EachShowing<CDlDfSumOpenDlg> steps({[&](CDlDfSumOpenDlg* d) {
                                                // Read before anything is chosen, so it is the month
                                                // the dialog offers by itself.
                                                offered = vy::FromWx(d->m_month->GetValue());
                                                // A button that is absent or hidden adds no label,
                                                // so the comparison below fails for it.
                                                for (int id : {wxID_OK, wxID_CANCEL})
                                                  if (wxWindow* b = d->FindWindow(id); b && b->IsShown())
                                                    buttons.push_back(vy::FromWx(b->GetLabel()));
                                                vytest::Press(d, wxID_CANCEL);
                                              },
                                              [&](CDlDfSumOpenDlg* d) {
                                                d->m_month->SetSelection(4);
                                                vytest::Press(d, wxID_OK);
                                              }});
  EXPECT_FALSE(Open<CDlDfSumDoc>(1, "电量电费统计报表(按卡本)"));
  // wxDateTime counts months from zero, hence the one added: in May, 4 + 1 gives "05 月".
  EXPECT_EQ(offered, vy::Format("%02d 月", wxDateTime::Now().GetMonth() + 1));
  EXPECT_EQ(buttons, (std::vector<std::string>{"&O.打开", "&X.取消"}));
  auto* doc = Open<CDlDfSumDoc>(1, "电量电费统计报表(按卡本)");
  ASSERT_TRUE(doc);
  auto* view = dynamic_cast<CForthView*>(doc->GetFirstView());
  ASSERT_TRUE(view && view->GetGridWindow());
  // A fixed size keeps the window narrower than the table; the flush then lets the layout settle
  // before the client size is read.
  view->GetGridWindow()->GetParent()->SetSize(1100, 500);
  Flush();
  const wxSize client = view->GetGridWindow()->GetClientSize();
  // Without this the check would prove nothing, since a title centred over a table that fits is in
  // view anyway.
  ASSERT_GT(view->GetTableWidth(false), client.x);  // the table is wider than the window
  // As large as the visible area only, so a title drawn further right falls outside the bitmap and
  // leaves no ink.
  wxBitmap bmp(client);
  {
    // The block ends the device context before the conversion, because a bitmap should not be read
    // while it is still selected into one.
    wxMemoryDC dc(bmp);
    view->PaintScreen(dc);
  }
  // Ink above the table: the title and the month line, as drawn in the window.
  const wxImage img = bmp.ConvertToImage();
  // The top edge of the column heads; what lies above it is the title area.
  const int top = view->GetRowTop(0, "FORMHEAD");
  int inked = 0;
  // Stops two pixels short of the heads, so that their upper border is not counted as title ink.
  for (int y = 0; y < top - 2; ++y)
    for (int x = 0; x < client.x; ++x)
      if (img.GetRed(x, y) < 128) ++inked;
  // A threshold well above zero, so that a few stray dark pixels do not pass for a title.
  EXPECT_GT(inked, 200);
  view->GetFrame()->Close(true);
  Flush();
}

// The same reports with names, book names and amounts as wide as their
// formats allow: every cell, head and total is shown whole, and every list
// of their dialogs is as wide as its entries.
TEST_F(ReportsIIWindow, EachReportShowsEveryValueWhole) {
  CVyDatabase& db = app_->m_session.m_db;
  // Ten Chinese characters, twenty bytes in GBK. The three updates run before any report is
  // opened, so the documents load the wide values.
  ASSERT_TRUE(db.ExecSQL("UPDATE UserInfo SET HA='华东电力设备制造公司'"));
  ASSERT_TRUE(db.ExecSQL("UPDATE KBook SET NA='城区营业所第一抄表段卡本'"));
  // Lifts every amount into the millions: 75 becomes 8888963.
  ASSERT_TRUE(db.ExecSQL("UPDATE DLDF SET DLDF=DLDF+8888888"));
  // Collects the findings of all three dialogs and is compared once at the end.
  std::string narrow;
  // An ASSERT in here leaves only the lambda, so after a failed report the test still goes on to
  // the next one.
  auto check = [&](CVyDoc* doc, const char* what) {
    ASSERT_TRUE(doc) << what;
    auto* view = dynamic_cast<CForthView*>(doc->GetFirstView());
    ASSERT_TRUE(view) << what;
    Flush();
    // An empty grid has no text to cut and would pass the check below for nothing.
    EXPECT_GT(doc->GetRowCount(), 0) << what;
    std::string cut;
    // Joined into one string so that a failure prints every cut text.
    for (const std::string& t : vytest::CutGridTexts(*view)) cut += t + "\n";
    EXPECT_EQ(cut, "") << what;
    // Closes the report before the next one is opened.
    view->GetFrame()->Close(true);
    Flush();
  };
  {
    vytest::EachShowing<CDfsqNotOpenDlg> steps({[&](CDfsqNotOpenDlg* d) {
      d->m_combo->SetSelection(0);
      d->m_list->FillList();
      d->m_list->SelectItemsByTexts({"01001", "01002"});
      d->m_month->SetSelection(4);
      d->m_all->SetValue(true);
      // Measured after the list is filled and the choices are made, and before OK closes the
      // dialog.
      narrow += vytest::NarrowBoxes(d);
      vytest::Press(d, wxID_OK);
    }});
    check(Open<CDfsqNotDoc>(2, "欠费用户明细表"), "arrears");
  }
  {
    vytest::EachShowing<CDlDfCostOpenDlg> steps({[&](CDlDfCostOpenDlg* d) {
      // Clears the preselected months, so that the report covers May alone.
      for (long i = 0; i < d->m_list->GetItemCount(); ++i) d->m_list->SetItemState(i, 0, wxLIST_STATE_SELECTED);
      d->m_list->SelectItemByText("05月");
      narrow += vytest::NarrowBoxes(d);
      vytest::Press(d, wxID_OK);
    }});
    check(Open<CDlDfCostDoc>(1, "线损考核统计表"), "line loss");
  }
  {
    vytest::EachShowing<CDlDfSumOpenDlg> steps({[&](CDlDfSumOpenDlg* d) {
      d->m_month->SetSelection(4);
      narrow += vytest::NarrowBoxes(d);
      vytest::Press(d, wxID_OK);
    }});
    check(Open<CDlDfSumDoc>(1, "电量电费统计报表(按卡本)"), "charge sums");
  }
  // Stays empty only if none of the three handlers found a box narrower than its values.
  EXPECT_EQ(narrow, "");
}

}  // namespace
