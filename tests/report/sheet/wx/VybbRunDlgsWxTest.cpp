// The calculation (834), audit (838) and summarising (839) dialogs under a
// display, driven through their buttons.
#include <wx/app.h>
#include <wx/button.h>
#include <wx/listctrl.h>
#include <wx/spinctrl.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

#include "platform/text/wx/WxText.h"
#include "report/sheet/wx/VybbRunDlgs.h"
#include "tests/controls/wx/VyDlgTestUtil.h"
#include "tests/report/sheet/ReportDbFixture.h"

namespace {

using vy::ui::Answer;
using namespace vybbrun;

// Presses the buttons of three dialogs on small hand-made inputs and reads back labels, list rows
// and Run() results. Open keeps each dialog in open_ so that TearDown can destroy it before the
// base fixture goes. The calculation and audit tests share Parts(): one row, A1 to C1, where B1's
// formula lacks its closing bracket and C1 needs B1, so a run must stop, be corrected and go on.
// Message boxes take their answers from a queue, so an answer is pushed before the press that
// raises the box.
class RunDialogs : public ReportDbTest {
 protected:
  void SetUp() override {
    ReportDbTest::SetUp();
    (new CBbDataType)->Register();  // the application owns it
  }
  void TearDown() override {
    // Destroy on a top-level window queues the deletion and ProcessIdle carries it out; without it
    // the dialogs would outlive the base fixture's TearDown.
    for (wxWindow* w : open_) w->Destroy();
    wxTheApp->ProcessIdle();
    ReportDbTest::TearDown();
  }
  template <class D>
  D* Open(D* d) {
    open_.push_back(d);
    d->Show();
    d->InitDialog();
    return d;
  }
  // A click on a check box.
  static void Tick(wxWindow* dlg, int id) {
    // The event is sent by hand and does not itself tick the box, so the test checks
    // Run().Pause().
    wxCommandEvent e(wxEVT_CHECKBOX, id);
    e.SetEventObject(dlg->FindWindow(id));
    dlg->FindWindow(id)->GetEventHandler()->ProcessEvent(e);
  }
  static std::string Label(wxWindow* dlg, int id) { return vy::FromWx(dlg->FindWindow(id)->GetLabel()); }
  static VybbSheetParts Parts() {
    VybbSheetParts p;
    p.reportName = "dld00012005\\12\\3";
    p.rows = 1;
    p.cols = 3;
    p.formulas = {"2", "get(\"Z1\"", "get(\"B1\")+1"};
    p.audits = {"{合计}get(\"A1\")=2", "", "0"};
    p.values = {"", "old", ""};
    p.numFmt.assign(3, {0, 2});
    return p;
  }
  std::vector<wxWindow*> open_;
};

TEST_F(RunDialogs, CalculationPausesAtAWrongFormulaAndConfirms) {
  auto* dlg = Open(new CVybbCalcDlg(Parts(), nullptr));
  EXPECT_EQ(vy::FromWx(dlg->GetTitle()), "报表计算：dld00012005\\12\\3");
  EXPECT_EQ(Label(dlg, IDC_AREA), "全部：A1 至 C1");
  EXPECT_EQ(Label(dlg, IDC_RUN), "&B.开始");
  Tick(dlg, IDC_PAUSE);
  EXPECT_TRUE(dlg->Run().Pause());
  vytest::Press(dlg, IDC_RUN);
  EXPECT_EQ(Label(dlg, IDC_CELL), "B1");
  EXPECT_EQ(Label(dlg, IDC_OUTCOME), "函数无右括号！");
  EXPECT_EQ(Label(dlg, IDC_RUN), "&C.继续");
  auto* formula = dynamic_cast<wxTextCtrl*>(dlg->FindWindow(IDC_FORMULA));
  formula->ChangeValue(vy::ToWx("get(\"A1\")*5"));
  // The run resumes at the corrected cell: A1 is 2, B1 becomes 2*5 = 10 and C1 becomes 10+1 = 11.
  // The same button starts, continues and, once all cells are done, confirms.
  vytest::Press(dlg, IDC_RUN);
  EXPECT_EQ(Label(dlg, IDC_RUN), "&S.确认");
  EXPECT_EQ(Label(dlg, IDC_CELL), "C1");
  EXPECT_FALSE(dlg->FindWindow(IDC_NEXT)->IsEnabled());
  EXPECT_EQ(dlg->Run().Values(), (std::vector<std::string>{"2", "10", "11"}));
  EXPECT_EQ(dlg->Run().Formulas()[1], "get(\"A1\")*5");
  vytest::Press(dlg, IDC_RUN);
  EXPECT_EQ(dlg->GetReturnCode(), wxID_OK);
}

TEST_F(RunDialogs, AuditListsItsRows) {
  VybbSheetParts p = Parts();
  // A1 = 2 makes the first audit true. B1 has no audit formula and gets no row, so C1, whose audit
  // is 0 and therefore wrong, is row 1 of the list.
  p.values = {"2", "", ""};
  auto* dlg = Open(new CVybbAuditDlg(p, nullptr));
  vytest::Press(dlg, IDC_AUDIT_RUN);
  wxListCtrl* list = dlg->List();
  ASSERT_EQ(list->GetItemCount(), 2);
  EXPECT_EQ(vy::FromWx(list->GetItemText(0, 1)), "合计");
  EXPECT_EQ(vy::FromWx(list->GetItemText(0, 2)), "正确!");
  EXPECT_EQ(vy::FromWx(list->GetItemText(1, 0)), "C1");
  EXPECT_EQ(vy::FromWx(list->GetItemText(1, 2)), "错误!");
  EXPECT_EQ(list->GetItemState(1, wxLIST_STATE_SELECTED), wxLIST_STATE_SELECTED);
  EXPECT_EQ(Label(dlg, IDC_AUDIT_RUN), "&S.确认");
}

TEST_F(RunDialogs, SummarisingKeepsTheDialogOpenWithoutSourcesAndAsksForAChangedProgram) {
  VybbSumTarget t;
  t.sNa = "月报";
  t.nNo = 12;
  t.subNo = "3";
  t.rows = 1;
  t.cols = 1;
  t.database = "dld00012005";
  auto* dlg = Open(new CVybbSumDlg(t, nullptr));
  EXPECT_EQ(Label(dlg, IDC_SUM_TARGET), "月报\\3");
  EXPECT_FALSE(dlg->FindWindow(IDC_SHOW_PROGRAM)->IsEnabled());
  vy::test::Messages().Push(Answer::Ok);
  vytest::Press(dlg, wxID_OK);
  EXPECT_EQ(vy::test::Messages().Texts(), std::vector<std::string>{"无可汇总的报表！"});
  EXPECT_TRUE(dlg->IsShown());
  dynamic_cast<wxSpinCtrl*>(dlg->FindWindow(IDC_DECIMALS))->SetValue(3);
  vy::test::Messages().Clear();
  // Cancel still asks about a changed program; Yes keeps the change.
  vy::test::Messages().Push(Answer::Yes);
  vytest::Press(dlg, wxID_CANCEL);
  EXPECT_EQ(vy::test::Messages().Texts(), std::vector<std::string>{"汇总程序被改变，认可吗？"});
  EXPECT_TRUE(dlg->ProgramChanged());
  EXPECT_EQ(dlg->Run().NewFmtText().substr(0, 4), "031\x1b");
}

}  // namespace
