// Formatting a report under the display: every button and dialog of the
// fonts, alignment, number formats, lines and rows and columns, each change
// undone and redone; the report bar's boxes; the dialogs' checks; greyed
// commands fired anyway.
#include <gtest/gtest.h>
#include <wx/app.h>
#include <wx/checkbox.h>
#include <wx/combobox.h>
#include <wx/log.h>
#include <wx/mdi.h>
#include <wx/spinbutt.h>
#include <wx/statusbr.h>
#include <wx/utils.h>

#include <functional>
#include <memory>
#include <tuple>

#include "controls/wx/VyColorPopup.h"
#include "controls/wx/VyFontDlg.h"
#include "platform/registry/Registry.h"
#include "platform/text/Gbk.h"
#include "platform/text/wx/WxText.h"
#include "report/sheet/BbDataType.h"
#include "report/window/wx/VybbFormatDlgs.h"
#include "report/window/wx/VybbIds.h"
#include "report/window/wx/VybbPageSetupDlg.h"
#include "report/window/wx/VybbSizeDlg.h"
#include "report/window/wx/VybbView.h"
#include "report/window/wx/VybbWindow.h"
#include "res/ControlIds.h"
#include "shell/wx/StandInModules.h"
#include "shell/wx/VyAppWindows.h"
#include "shell/wx/VyMainFrm.h"
#include "tests/controls/wx/VyBarScreenshot.h"
#include "tests/controls/wx/VyDlgTestUtil.h"
#include "tests/report/sheet/SheetSamples.h"
#include "tests/support/BoxesReadable.h"
#include "tests/support/TestSupport.h"

namespace {

using namespace rptid;
using vy::ui::Answer;
using vytest::Flush;

class TestApp : public CStandInVydlApp {
 public:
  void RegisterModules() override {
    RegisterStandInFormModules();
    (new CBbDataType)->Register();
  }
  bool SignIn(const std::string&) override { return true; }
};

constexpr int kUndo = 57643, kRedo = 57644;

// Sends the menu event straight to the window's handler and does not ask first whether the command
// is enabled, which is how the greyed commands get fired. ProcessEvent works synchronously: a
// modal dialog opened by the command has been closed again when this returns, so whatever answers
// it must be in place before the call.
void Command(wxWindow* f, int id) {
  wxCommandEvent e(wxEVT_MENU, vyid::ToMenuId(id));
  e.SetEventObject(f);
  f->GetEventHandler()->ProcessEvent(e);
}

// Enabled and checked as the update handlers say.
std::pair<bool, bool> State(wxWindow* f, int id) {
  wxUpdateUIEvent e(vyid::ToMenuId(id));
  e.SetEventObject(f);
  f->GetEventHandler()->ProcessEvent(e);
  // An update handler that sets nothing leaves the item as it is, so a missing Enable counts as
  // enabled and a missing Check as unchecked.
  return {e.GetSetEnabled() ? e.GetEnabled() : true, e.GetSetChecked() && e.GetChecked()};
}

// A box event as the toolkit sends it.
void BoxEvent(wxComboBox* box, wxEventType type) {
  wxCommandEvent e(type, box->GetId());
  e.SetEventObject(box);
  if (type == wxEVT_COMBOBOX) e.SetInt(box->GetSelection());
  box->GetEventHandler()->ProcessEvent(e);
}

// Opening the list, choosing entry i and closing it; GTK reports the
// close before the choice.
void ChooseFromBox(wxComboBox* box, int i, bool closeFirst = false) {
  BoxEvent(box, wxEVT_COMBOBOX_DROPDOWN);
  box->SetSelection(i);
  if (closeFirst) BoxEvent(box, wxEVT_COMBOBOX_CLOSEUP);
  BoxEvent(box, wxEVT_COMBOBOX);
  if (!closeFirst) BoxEvent(box, wxEVT_COMBOBOX_CLOSEUP);
}

// Reports a press of an arrow to the dialog without moving the spin button's own position. The id
// must belong to a child of the dialog, as the window found is used unchecked.
void SpinArrow(wxWindow* dlg, int id, bool up) {
  wxSpinEvent e(up ? wxEVT_SPIN_UP : wxEVT_SPIN_DOWN, id);
  wxWindow* spin = dlg->FindWindow(id);
  e.SetEventObject(spin);
  spin->GetEventHandler()->ProcessEvent(e);
}

// What a format command may change.
auto Formats(const CVybbData& d) {
  // A tuple of references, so comparing two sheets copies none of their vectors; it must not
  // outlive d. Selection, current cell and zoom are left out, so moving the selection does not
  // count as a change of format.
  return std::tie(d.nColNum, d.nRowNum, d.arCellText, d.arAlign, d.arSpanFrom, d.arSpanTo, d.arBkColor, d.arNumFmt,
                  d.arNodeLine, d.arNodeColor, d.arColWidth, d.arRowHeight);
}
bool SameFormats(const CVybbData& a, const CVybbData& b) { return Formats(a) == Formats(b); }

// Fills the cells row by row, cell (c, r) lying at c + r * cols: in a sheet of 7 columns B2 is
// entry 1 + 1 * 7 = 8 and reads "B20". One letter names the column, so cols may not go beyond 26.
CVybbData Sheet(int cols, int rows) {
  CVybbData m = vy::test::Blank(cols, rows);
  for (int r = 0; r < rows; ++r)
    for (int c = 0; c < cols; ++c) m.arCellText[size_t(c + r * cols)] = vy::Format("%c%d", 'A' + c, (r + 1) * 10);
  return m;
}

// Starts a whole application with its main frame for each test and takes it down again, so no test
// sees the windows or undo steps of another. The app keeps a plain pointer to windows_, which the
// fixture owns.
class ReportFormat : public testing::Test {
 protected:
  void SetUp() override {
    // The directory is switched first and the registry read again after it, so the app does not
    // start from settings loaded for an earlier test.
    dir_ = std::make_unique<vy::test::ScopedDataDir>();
    vy::reg::Reload();
    InstallReportWindows();
    LogToStderr();
    app_ = std::make_unique<TestApp>();
    windows_ = std::make_unique<CVyWxAppWindows>();
    app_->m_pWindows = windows_.get();
    ASSERT_TRUE(app_->InitInstance());
    Flush();
    module_ = dynamic_cast<CBbDataType*>(app_->GetModule(CBbDataType::kModuleIndex));
    ASSERT_TRUE(module_);
  }
  void TearDown() override {
    // true forces the close, so a report changed by the test cannot hold it up with a question.
    // The Flush after it lets the frames be destroyed while the app and its windows object still
    // exist.
    if (CVyMainFrm* f = windows_->GetMainFrame()) f->Close(true);
    Flush();
    app_->ExitInstance();
    windows_.reset();
    app_.reset();
    dir_.reset();
    // The factory is set on the class and not on the app, so resetting app_ does not clear it.
    CBbDataType::SetTemplateFactory(nullptr);
    vy::reg::Reload();
  }
  CVybbWxDoc* Open(CVybbData m, bool readOnly = false) {
    // The sheet goes through a file, so the report writer and reader take part in these tests. The
    // name is the same for each call: a second report opened in one test overwrites the first
    // one's file.
    const std::string path = vy::test::TempDir() + "/F.QVT";
    EXPECT_TRUE(m.WriteReportFile(path));
    auto* doc = dynamic_cast<CVybbWxDoc*>(module_->OpenReportWindow(path, false, -1, "", readOnly));
    Flush();
    if (doc) {
      windows_->GetMainFrame()->SetSize(1100, 760);
      PumpEvents(100);
    }
    return doc;
  }
  CVybbChildFrm* child() const {
    return dynamic_cast<CVybbChildFrm*>(windows_->GetMainFrame()->GetActiveChild());
  }
  CVyReportBar* bar() const { return child()->m_pReportBar; }

  std::unique_ptr<vy::test::ScopedDataDir> dir_;
  std::unique_ptr<TestApp> app_;
  std::unique_ptr<CVyWxAppWindows> windows_;
  CBbDataType* module_ = nullptr;
};

// One command of the table: what it does (a command or a box), and how
// its dialogs are answered.
struct Step {
  const char* name;
  std::function<void(ReportFormat*, CVybbChildFrm*)> run;
};

// Makes a step out of a command that opens a modal dialog. The driver has to exist before Command,
// which does not return until the dialog is closed, so answer must end with a press that closes
// it. Done() == 1 then proves the dialog showed. The command and answer are captured by value
// because the step runs after this call has returned.
template <class Dlg>
std::function<void(ReportFormat*, CVybbChildFrm*)> WithDialog(int command, std::function<void(Dlg*)> answer) {
  return [command, answer](ReportFormat*, CVybbChildFrm* f) {
    vytest::EachShowing<Dlg> drive({[answer](Dlg* d) { answer(d); }});
    Command(f, command);
    EXPECT_EQ(drive.Done(), 1u);
  };
}

std::function<void(ReportFormat*, CVybbChildFrm*)> Button(int command) {
  return [command](ReportFormat*, CVybbChildFrm* f) { Command(f, command); };
}

// Runs the steps on one sheet without resetting it in between. Each redo leaves its change in, so
// a step starts from the result of those before it, and the order counts: 居左 comes after the other
// alignments, since on cells already aligned that way it would change nothing and fail.
TEST_F(ReportFormat, EveryButtonAndDialogChangesTheSheetInOneUndoStep) {
  CVybbWxDoc* doc = Open(Sheet(7, 8));
  ASSERT_TRUE(doc);
  CVybbChildFrm* f = child();
  CVybbData& d = doc->m_data;
  // Run before each step, as an earlier step may have moved the selection. It writes the fields
  // directly; the rectangle holds left, top, right, bottom, counted from 0 and inclusive.
  auto select = [&] {
    d.nSelMode = 2;
    d.rectSel = {1, 1, 3, 2};  // B2:D3
    d.arSelRect.clear();
    d.nCurCol = 1, d.nCurRow = 1;
  };
  wxComboBox* faces = bar()->m_pFontName;
  ASSERT_GT(faces->GetCount(), 0u);
  const std::vector<Step> steps = {
      {"bold", Button(ID_BOLD)},
      {"italic", Button(ID_ITALIC)},
      {"underline", Button(ID_UNDERLINE)},
      {"font dialog", WithDialog<CVyFontDlg>(ID_FORMAT_FONT,
                                             [](CVyFontDlg* dlg) {
                                               dlg->m_state.ChooseSize("20");
                                               dlg->m_state.PopupResult(true, 0x0000FF);
                                               SaveScreenshot("font-dialog", dlg);
                                               vytest::Press(dlg, wxID_OK);
                                             })},
      {"face box", [](ReportFormat*, CVybbChildFrm* fr) { ChooseFromBox(fr->m_pReportBar->m_pFontName, 0); }},
      {"size box", [](ReportFormat*, CVybbChildFrm* fr) { ChooseFromBox(fr->m_pReportBar->m_pFontSize, 13); }},
      {"居中", Button(ID_ALIGN_CENTER)},
      {"居右", Button(ID_ALIGN_RIGHT)},
      {"分散居中", Button(ID_ALIGN_SPREAD)},
      {"跨栏居左", Button(ID_SPAN_LEFT)},
      {"跨栏居右", Button(ID_SPAN_RIGHT)},
      {"跨栏居中", Button(ID_SPAN_CENTER)},
      {"跨栏分散居中", Button(ID_SPAN_SPREAD)},
      {"居左", Button(ID_ALIGN_LEFT)},
      {"跨行靠下", Button(ID_ROWS_BOTTOM)},
      {"跨行靠上", Button(ID_ROWS_TOP)},
      {"跨行居中", Button(ID_ROWS_CENTER)},
      {"垂直居中", Button(ID_VCENTER)},
      {"layout dialog", WithDialog<CVybbAlignDlg>(ID_FORMAT_LAYOUT,
                                                  [](CVybbAlignDlg* dlg) {
                                                    dlg->ClickRadio(1);
                                                    dlg->ClickRadio(10);
                                                    SaveScreenshot("align-dialog", dlg);
                                                    vytest::Press(dlg, wxID_OK);
                                                  })},
      {"number dialog", WithDialog<CVybbNumFmtDlg>(ID_FORMAT_NUMBER,
                                                   [](CVybbNumFmtDlg* dlg) {
                                                     SpinArrow(dlg, IDC_NF_FEWEST_SPIN, false);
                                                     SpinArrow(dlg, IDC_NF_MOST_SPIN, true);
                                                     SaveScreenshot("number-dialog", dlg);
                                                     vytest::Press(dlg, wxID_OK);
                                                   })},
      {"lines dialog", WithDialog<CVybbLineDlg>(ID_FORMAT_LINES,
                                                [](CVybbLineDlg* dlg) {
                                                  // Must be in place before OnColourButton, which
                                                  // shows the popup modally. The entries are used in
                                                  // order: the first answers OnColourButton(false)
                                                  // with the line colour 0x0000FF, the second
                                                  // OnColourButton(true) with the background 0x00FFFF,
                                                  // and the loop below looks for both in the sheet.
                                                  vytest::EachShowing<CVyColorPopup> popups(
                                                      {[](CVyColorPopup* p) {
                                                         p->m_bPicked = true, p->m_crPicked = 0x0000FF;
                                                         p->EndModal(wxID_OK);
                                                       },
                                                       [](CVyColorPopup* p) {
                                                         p->m_bPicked = true, p->m_crPicked = 0x00FFFF;
                                                         p->EndModal(wxID_OK);
                                                       }});
                                                  dlg->ChooseKind(4);
                                                  dlg->ChooseStyle(2);
                                                  dlg->ChooseKind(0);
                                                  dlg->OnColourButton(false);
                                                  dlg->OnColourButton(true);
                                                  EXPECT_EQ(popups.Done(), 2u);
                                                  SaveScreenshot("lines-dialog", dlg);
                                                  vytest::Press(dlg, wxID_OK);
                                                })},
      {"框粗网细", Button(ID_FRAME_THICK_GRID_THIN)},
      {"框粗网无", Button(ID_FRAME_THICK_NO_GRID)},
      {"框网皆细", Button(ID_ALL_THIN)},
      {"框粗", Button(ID_FRAME_THICK)},
      {"框细", Button(ID_FRAME_THIN)},
      {"网粗", Button(ID_GRID_THICK)},
      {"网细", Button(ID_GRID_THIN)},
      {"去掉网格线", Button(ID_GRID_NONE)},
      {"去掉边框线", Button(ID_FRAME_NONE)},
      {"insert rows and columns", WithDialog<CVybbRowColDlg>(ID_INSERT_ROWS,
                                                             [](CVybbRowColDlg* dlg) {
                                                               // The boxes are start row, start column, number of
                                                               // rows, number of columns. Two rows are typed and
                                                               // the column spin is stepped once; the start keeps
                                                               // what the dialog filled in.
                                                               dlg->m_edits[2]->ChangeValue("2");
                                                               SpinArrow(dlg, IDC_RC_COLS_SPIN, true);
                                                               SaveScreenshot("rowcol-dialog", dlg);
                                                               vytest::Press(dlg, wxID_OK);
                                                             })},
      {"delete rows and columns", WithDialog<CVybbRowColDlg>(ID_DELETE_ROWS, [](CVybbRowColDlg* dlg) {
         dlg->m_edits[0]->ChangeValue("1");
         dlg->m_edits[2]->ChangeValue("1");
         dlg->m_edits[3]->ChangeValue("1");
         vytest::Press(dlg, wxID_OK);
       })},
  };
  for (const Step& s : steps) {
    select();
    const CVybbData before = d;
    const size_t undo = doc->m_undo.size();
    s.run(this, f);
    Flush();
    EXPECT_FALSE(SameFormats(d, before)) << s.name << ": nothing changed";
    // One step is added even when a dialog changed several things. Once the stack is full its size
    // stays at kMaxUndo, hence the minimum.
    EXPECT_EQ(doc->m_undo.size(), std::min<size_t>(undo + 1, CVybbDoc::kMaxUndo)) << s.name;
    const CVybbData after = d;
    Command(f, kUndo);
    EXPECT_TRUE(SameFormats(d, before)) << s.name << ": undo";
    Command(f, kRedo);
    EXPECT_TRUE(SameFormats(d, after)) << s.name << ": redo";
    if (std::string(s.name) == "lines dialog") {
      // The block's background and its top line.
      EXPECT_EQ(d.arBkColor[size_t(2 + 1 * d.nColNum)], 0x00FFFFu);
      // Nodes are the crossings of the grid, one more in a row than there are columns. With 7
      // columns C2's upper left node is 2 + 1 * 8 = 10, where the cell itself is 2 + 1 * 7 = 9.
      EXPECT_EQ(d.arNodeColor[size_t(2 + 1 * (d.nColNum + 1))].second, 0x0000FF);
    }
  }
  EXPECT_EQ(d.nColNum, 7);  // one column in, one out
  // 8 rows, two inserted and one deleted.
  EXPECT_EQ(d.nRowNum, 9);
  EXPECT_TRUE(doc->IsModified());
  d.nSelMode = 0;
  child()->Pane()->RedrawAllPanes(false);
  SaveScreenshot("formatted-report", child());
}

TEST_F(ReportFormat, TheReportBarFollowsTheSelectionAndSetsZoomFaceAndSize) {
  CVybbData m = Sheet(4, 4);
  m.nScrFact = 175;
  // A1 carries codes for a face, height 15 and bold in front of its text, B1 for bold alone, and
  // C1 none; the checks below depend on these differences.
  m.arCellText[0] = "\x1bO" "Arial\x1c\x1bP15\x1c\x1bGA10";
  m.arCellText[1] = "\x1bGB10";
  CVybbWxDoc* doc = Open(m);
  ASSERT_TRUE(doc);
  CVyReportBar* b = bar();
  CVybbView* pane = child()->Pane();
  EXPECT_EQ(b->m_pFontSize->GetCount(), 16u);
  EXPECT_EQ(b->m_pZoom->GetCount(), 8u);
  EXPECT_EQ(vy::FromWx(b->m_pZoom->GetStringSelection()), "175%");
  EXPECT_EQ(b->m_pFontSize->GetSelection(), wxNOT_FOUND);
  const unsigned faces = b->m_pFontName->GetCount();
  // A second pane does not fill the lists again.
  child()->m_pSplitter->SplitAt(300, 0);
  Flush();
  ASSERT_EQ(child()->m_pSplitter->PaneCols(), 2);
  // The bar belongs to the child frame and serves both panes, so filling it once more from the
  // second pane would double the lists.
  child()->m_pSplitter->GetPane(0, 1)->FillReportBarBoxes();
  EXPECT_EQ(b->m_pFontName->GetCount(), faces);
  EXPECT_EQ(b->m_pFontSize->GetCount(), 16u);

  // A1: height 15 (not in the list), bold; the status bar shows the cell.
  pane->SetCurrentCell(0, 0, 0);
  EXPECT_EQ(b->m_pFontSize->GetSelection(), wxNOT_FOUND);
  EXPECT_TRUE(State(child(), ID_BOLD).second);
  EXPECT_EQ(vy::FromWx(child()->m_pStatusBar->GetStatusText(2)), "A栏,1行");
  // A1:B1 mixes two faces: the face box is empty; both are bold.
  doc->m_data.nSelMode = 2;
  doc->m_data.rectSel = {0, 0, 1, 0};
  // Writing rectSel sends no notice, so the state of the bar and buttons has to be worked out by
  // an explicit call.
  pane->UpdateFormatState();
  EXPECT_EQ(b->m_pFontName->GetValue(), "");
  EXPECT_TRUE(doc->m_bBold);
  // Bold on a partly bold block makes all bold; again all normal.
  doc->m_data.rectSel = {0, 0, 2, 0};
  pane->UpdateFormatState();
  EXPECT_FALSE(State(child(), ID_BOLD).second);
  Command(child(), ID_BOLD);
  EXPECT_TRUE(State(child(), ID_BOLD).second);
  Command(child(), ID_BOLD);
  // A1 and B1 are normal too, though they began bold: the second press gives the whole block one
  // weight and does not restore the mixture.
  for (int c = 0; c < 3; ++c) {
    VyTextFormat tf = doc->ParseCodes(doc->m_data.arCellText[size_t(c)], 1);
    EXPECT_EQ(tf.font.weight, 400) << c;
  }
  // B3 at 12: the size box selects "12"; the face of the sheet shows.
  doc->m_data.nSelMode = 0;
  pane->SetCurrentCell(1, 2, 0);
  EXPECT_EQ(vy::FromWx(b->m_pFontSize->GetStringSelection()), vy::Format("%d", doc->DefaultFormat().font.height));
  EXPECT_EQ(vy::FromWx(child()->m_pStatusBar->GetStatusText(2)), "B栏,3行");

  // Zoom: " 50%" sets 50 and counts a change without undo; the same zoom
  // again changes nothing; a list closed without a choice only gives the
  // focus back.
  const size_t undo = doc->m_undo.size();
  const int counted = doc->m_nChange[8];
  ChooseFromBox(b->m_pZoom, 1);
  EXPECT_EQ(doc->m_data.nScrFact, 50);
  EXPECT_EQ(doc->m_nChange[8], counted + 1);
  EXPECT_EQ(doc->m_undo.size(), undo);
  // Column A is 300 tenths of a millimetre wide: 300 * 0.379147 is 113.74 pixels at 100 %, half of
  // it 56.87, cut to 56.
  EXPECT_EQ(pane->ColumnPixels(0), int(300 * 0.379147 * 50 / 100));
  ChooseFromBox(b->m_pZoom, 1);
  EXPECT_EQ(doc->m_nChange[8], counted + 1);
  BoxEvent(b->m_pFontName, wxEVT_COMBOBOX_DROPDOWN);
  BoxEvent(b->m_pFontName, wxEVT_COMBOBOX_CLOSEUP);
  EXPECT_EQ(doc->m_undo.size(), undo);
  // A size typed into the box is not applied; one chosen is.
  b->m_pFontSize->SetValue("30");
  EXPECT_EQ(doc->m_undo.size(), undo);
  doc->m_data.nSelMode = 2;
  doc->m_data.rectSel = {1, 2, 1, 2};
  ChooseFromBox(b->m_pFontSize, 15);  // "72"
  EXPECT_EQ(doc->ParseCodes(doc->m_data.arCellText[size_t(1 + 2 * 4)], 1).font.height, 72);
  EXPECT_EQ(doc->m_undo.size(), undo + 1);
  // Here the close comes before the choice, so closing the list must not make the bar drop a
  // choice that follows.
  ChooseFromBox(b->m_pFontSize, 0, true);  // "8"
  EXPECT_EQ(doc->ParseCodes(doc->m_data.arCellText[size_t(1 + 2 * 4)], 1).font.height, 8);
  EXPECT_EQ(doc->m_undo.size(), undo + 2);
}

TEST_F(ReportFormat, DialogChecksKeepTheDialogOpenOnTheFaultyBox) {
  CVybbWxDoc* doc = Open(Sheet(5, 10));
  ASSERT_TRUE(doc);
  auto& messages = vy::test::Messages();
  messages.Clear();
  // The sheet has 10 rows and 5 columns. An insert may start one past the end, at row 11 or column
  // F, but not at 12 or G. 891 more rows would make 901, over the limit of 900. A delete must stay
  // inside: from row 4 there are 7 rows left, so 7 pass and 8 do not, and from column C there are
  // 3, so 4 are refused.
  struct Case {
    bool insert;
    std::array<const char*, 4> texts;
    const char* message;  // nullptr: accepted
    int focus;
  } cases[] = {
      {true, {"12", "A", "0", "0"}, "开始行不合理！", IDC_RC_START_ROW},
      {true, {"1", "G", "0", "0"}, "开始栏不合理！", IDC_RC_START_COL},
      {true, {"1", "A", "891", "0"}, "企图增加的行数太多！", IDC_RC_ROWS},
      {true, {"1", "A", "0", "56"}, "企图增加的栏数太多！", IDC_RC_COLS},
      {true, {"11", "F", "0", "0"}, nullptr, 0},
      {false, {"4", "A", "8", "0"}, "企图删除的行数太多！", IDC_RC_ROWS},
      {false, {"1", "C", "0", "4"}, "企图删除的栏数太多！", IDC_RC_COLS},
      {false, {"4", "A", "7", "0"}, nullptr, 0},
  };
  for (const Case& c : cases) {
    CVybbRowColDlg dlg(c.insert, 10, 5, 0, 0, child());
    bool stayed = false;
    wxWindow* focus = nullptr;
    vytest::EachShowing<CVybbRowColDlg> drive({[&](CVybbRowColDlg* d) {
      for (size_t i = 0; i < 4; ++i) d->m_edits[i]->ChangeValue(vy::ToWx(c.texts[i]));
      // Queued before the press, since the warning comes up inside it. For an accepted case
      // nothing is queued, and Pending() at the end shows that the answers were used up.
      if (c.message) messages.Push(Answer::Ok);
      vytest::Press(d, wxID_OK);
      // A refused OK leaves the dialog modal. It has to be cancelled then, or ShowModal below
      // would not return; the focus is read first, while the dialog still shows.
      stayed = d->IsModal();
      focus = wxWindow::FindFocus();
      if (stayed) vytest::Press(d, wxID_CANCEL);
    }});
    dlg.ShowModal();
    EXPECT_EQ(stayed, c.message != nullptr) << c.texts[0];
    if (!c.message) continue;
    ASSERT_FALSE(messages.Shown().empty());
    EXPECT_EQ(messages.Shown().back().text, c.message);
    EXPECT_EQ(messages.Shown().back().caption, "岱湖帆软件");
    EXPECT_EQ(messages.Shown().back().icon, vy::ui::Icon::Warning);
    EXPECT_EQ(focus, dlg.FindWindow(c.focus)) << c.message;
  }
  EXPECT_EQ(messages.Pending(), 0u);

  // The spins: the start row stops at the row count with a beep; the
  // column box shows upper case.
  {
    // Start row index 8 shows as 9. The first step makes it 10 and the second is refused, although
    // a typed 11 passes the check on OK.
    CVybbRowColDlg dlg(true, 10, 5, 8, 0, child());
    vytest::EachShowing<CVybbRowColDlg> drive({[&](CVybbRowColDlg* d) {
      SpinArrow(d, IDC_RC_START_ROW_SPIN, true);
      SpinArrow(d, IDC_RC_START_ROW_SPIN, true);
      EXPECT_EQ(d->m_edits[0]->GetValue(), "10");
      d->m_edits[1]->SetValue("c");
      EXPECT_EQ(d->m_edits[1]->GetValue(), "C");
      SpinArrow(d, IDC_RC_START_COL_SPIN, true);
      EXPECT_EQ(d->m_edits[1]->GetValue(), "D");
      EXPECT_EQ(vy::FromWx(d->FindWindow(IDC_RC_ROW_LABEL)->GetLabel()), "行处开始增加");
      vytest::Press(d, wxID_CANCEL);
    }});
    EXPECT_EQ(dlg.ShowModal(), wxID_CANCEL);
  }

  // Dialog 826 on several rectangles offers no across choice; on mixed
  // horizontal codes no horizontal radio is set.
  CVybbData& d = doc->m_data;
  // B1 gets another horizontal code than its neighbours, directly and without an undo step. The
  // selection is then A1:B2 and D4:D5 together.
  d.arAlign[1] = {2, 0};
  d.nSelMode = 2;
  d.rectSel = {0, 0, 1, 1};
  d.arSelRect = {{3, 3, 3, 4}};
  {
    vytest::EachShowing<CVybbAlignDlg> drive({[&](CVybbAlignDlg* dlg) {
      for (int i = 0; i < CVybbAlignForm::kRadios; ++i) {
        wxWindow* r = dlg->FindWindow(IDC_ALIGN_FIRST + i);
        const bool across = (i >= 4 && i <= 7) || i == 11;
        EXPECT_EQ(r->IsEnabled(), !across) << i;
        EXPECT_EQ(dlg->m_radios[size_t(i)]->GetValue(), i == 8) << i;
      }
      vytest::Press(dlg, wxID_CANCEL);
    }});
    Command(child(), ID_FORMAT_LAYOUT);
    EXPECT_EQ(drive.Done(), 1u);
  }
  // Dialog 833 on cells of two formats: empty boxes, keep on, spins off.
  d.arSelRect.clear();
  d.arNumFmt[1] = {0, 3};
  {
    vytest::EachShowing<CVybbNumFmtDlg> drive({[&](CVybbNumFmtDlg* dlg) {
      EXPECT_TRUE(dlg->m_keep->GetValue());
      EXPECT_FALSE(dlg->m_fewestSpin->IsEnabled());
      EXPECT_EQ(dlg->m_fewest->GetValue(), "");
      // Turning keep off fills the boxes with a usable format, here 2 decimals. Choosing type
      // false then turns the spin off again, and OK gives the selected cells {-1, 0}.
      dlg->ToggleKeep();
      EXPECT_EQ(vy::FromWx(dlg->m_most->GetValue()), "2 位小数");
      dlg->ChooseType(false);
      EXPECT_FALSE(dlg->m_mostSpin->IsEnabled());
      vytest::Press(dlg, wxID_OK);
    }});
    Command(child(), ID_FORMAT_NUMBER);
    EXPECT_EQ(drive.Done(), 1u);
  }
  // In 5 columns these are A1, B1, A2 and B2. C1, entry 2, lies outside the selection and keeps
  // its {2, 2}.
  for (size_t i : {0u, 1u, 5u, 6u}) EXPECT_EQ(d.arNumFmt[i], VyIntPair(-1, 0)) << i;
  EXPECT_EQ(d.arNumFmt[2], VyIntPair(2, 2));
}

TEST_F(ReportFormat, GreyedCommandsFiredAnywayDoNothing) {
  const std::vector<int> commands = {ID_FORMAT_FONT, ID_FORMAT_LINES,  ID_FORMAT_LAYOUT, ID_FORMAT_NUMBER,
                                     ID_DELETE_ROWS, ID_INSERT_ROWS,   ID_BOLD,          ID_ITALIC,
                                     ID_UNDERLINE,   ID_ALIGN_CENTER,  ID_ROWS_CENTER,   ID_FRAME_THICK_GRID_THIN,
                                     ID_FRAME_NONE,  ID_GRID_THICK};
  // A read-only report: every command greyed but the style buttons; none
  // opens a dialog or changes the sheet.
  CVybbWxDoc* doc = Open(Sheet(3, 3), true);
  ASSERT_TRUE(doc && doc->m_bReadOnly);
  doc->m_data.nSelMode = 2;
  doc->m_data.rectSel = {0, 0, 2, 2};
  // Ends a dialog that should not have opened, so a failure is counted by Seen() and does not
  // leave the test hanging.
  auto watcher = std::make_unique<vytest::ModalWatcher>([](wxDialog* d) { d->EndModal(wxID_OK); });
  const CVybbData before = doc->m_data;
  for (int id : commands) {
    Command(child(), id);
    const bool button = id == ID_BOLD || id == ID_ITALIC || id == ID_UNDERLINE || id == ID_ALIGN_CENTER ||
                        id == ID_ROWS_CENTER;
    EXPECT_EQ(State(child(), id).first, button) << id;
  }
  Flush();
  EXPECT_EQ(watcher->Seen(), 0);
  EXPECT_TRUE(SameFormats(doc->m_data, before));
  EXPECT_TRUE(doc->m_undo.empty());
  // The first report is closed before the next Open writes to the same file; doc must not be used
  // from here until it is set again.
  child()->Close(true);
  Flush();

  // An empty sheet: only rows and columns may be added.
  doc = Open(Sheet(2, 2));
  ASSERT_TRUE(doc);
  doc->m_data = vy::test::Blank(0, 0);
  for (int id : commands) {
    if (id == ID_INSERT_ROWS) continue;
    Command(child(), id);
    const bool button = id == ID_BOLD || id == ID_ITALIC || id == ID_UNDERLINE || id == ID_ALIGN_CENTER ||
                        id == ID_ROWS_CENTER;
    EXPECT_EQ(State(child(), id).first, button) << id;
  }
  Flush();
  EXPECT_EQ(watcher->Seen(), 0);
  // The watcher must go before the dialog that is expected, or it would end it with OK before the
  // boxes are filled.
  watcher.reset();
  EXPECT_TRUE(doc->m_undo.empty());
  EXPECT_TRUE(State(child(), ID_INSERT_ROWS).first);
  {
    vytest::EachShowing<CVybbRowColDlg> drive({[](CVybbRowColDlg* d) {
      EXPECT_EQ(d->m_edits[0]->GetValue() + d->m_edits[1]->GetValue(), "1A");
      d->m_edits[2]->ChangeValue("5");
      d->m_edits[3]->ChangeValue("3");
      vytest::Press(d, wxID_OK);
    }});
    Command(child(), ID_INSERT_ROWS);
  }
  EXPECT_EQ(doc->m_data.nRowNum, 5);
  EXPECT_EQ(doc->m_data.nColNum, 3);
  EXPECT_TRUE(State(child(), ID_FORMAT_FONT).first);
  // At 900 rows nothing more can be added.
  doc->m_data = vy::test::Blank(2, CVybbData::kMaxRows);
  EXPECT_FALSE(State(child(), ID_INSERT_ROWS).first);
  watcher = std::make_unique<vytest::ModalWatcher>([](wxDialog* d) { d->EndModal(wxID_OK); });
  Command(child(), ID_INSERT_ROWS);
  Flush();
  EXPECT_EQ(watcher->Seen(), 0);
}

// Each list and each box of numbers of the report window's dialogs is as
// wide as the widest value it can show, for a sheet of the most rows and
// columns.
TEST_F(ReportFormat, DialogBoxesAreAsWideAsTheirWidestValue) {
  // Holds functions and not dialogs, so a dialog is built when its turn comes. The numbers are
  // rows of nines because the width needed grows with the digits; an index such as 9998 shows as
  // 9999.
  const std::vector<std::pair<const char*, std::function<CVyDlg*()>>> dialogs = {
      {"insert rows", [] { return new CVybbRowColDlg(true, 9999, 999, 9998, 998, nullptr); }},
      {"delete rows", [] { return new CVybbRowColDlg(false, 9999, 999, 9998, 998, nullptr); }},
      {"layout", [] { return new CVybbAlignDlg(0, 0, true, true, true, nullptr); }},
      {"number", [] { return new CVybbNumFmtDlg(0, 6, false, nullptr); }},
      {"lines", [] { return new CVybbLineDlg(CVybbDoc::BlockLines{}, nullptr); }},
      {"page setup", [] {
         auto* d = new CVybbPageSetupDlg(nullptr);
         d->m_nRowNum = 999, d->m_nColNum = 99;
         d->m_heights.assign(999, 50), d->m_widths.assign(99, 200);
         return d;
       }},
      {"sizes", [] {
         auto* d = new CVybbSizeDlg(nullptr);
         d->m_nLastRow = 9998, d->m_nLastCol = 998, d->m_nWidth = 9999, d->m_nHeight = 9999;
         return d;
       }},
  };
  vytest::ExpectDialogsReadable(dialogs, [this] { Flush(); });
}

}  // namespace
