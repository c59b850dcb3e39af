// Row heights and column widths: dialog 829, the command that runs it over
// the selection as one undo step, and the size shown while a border is
// dragged.
#include "report/window/wx/VybbSizeDlg.h"

#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/sizer.h>
#include <wx/spinbutt.h>
#include <wx/statbox.h>
#include <wx/stattext.h>
#include <wx/statusbr.h>
#include <wx/utils.h>

#include <algorithm>
#include <cmath>
#include <numeric>

#include "common/StrUtil.h"
#include "common/TextUtil.h"
#include "controls/wx/VyEdit.h"
#include "platform/text/Gbk.h"
#include "platform/text/wx/WxText.h"
#include "platform/ui/Message.h"
#include "report/window/wx/VybbView.h"
#include "report/window/wx/VybbWindow.h"

namespace {

constexpr int kSizeDialog = 829;
// Counted in tenths of a millimetre, the unit of the document's sizes. ValidateData accepts 0 up
// to and including this value; OnSpin and OnLeave hold the same bound as 200, because they work on
// the millimetre text.
constexpr int kMaxSize = 2000;  // 200 mm

// One decimal is the whole stored resolution, so 80 shows as 8.0 and a size written here comes
// back unchanged through Tenths.
std::string Mm(double tenths) { return vy::Format("%.1f", tenths * 0.1); }

// A decimal entry in tenths, truncated toward zero (12.36 mm is 123).
// (the decimal text's own digits: 0.3 is 3, not 2.999...).
int Tenths(const std::string& text) {
  const double v = StrToDouble(text) * 10;
  // The nudge of 1e-7 goes away from zero before the cut, so a product just under 3 still gives 3,
  // while the 123.6 of a typed 12.36 stays 123. The clamp keeps the conversion to int defined for
  // a huge entry, which ValidateData then refuses as too large.
  return int(std::clamp(std::trunc(v + (v < 0 ? -1e-7 : 1e-7)), -1e9, 1e9));
}

std::string Upper(std::string s) {
  for (char& c : s)
    if (c >= 'a' && c <= 'z') c = char(c - 'a' + 'A');
  return s;
}

}  // namespace

// One loop builds both halves: g 0 is rows, g 1 columns, and control i runs from g * 3 to g * 3 +
// 2. The id, spin and label arrays must share one order, since FillRows, FillColumns and
// OnInitDialog address m_edits by position.
CVybbSizeDlg::CVybbSizeDlg(wxWindow* parent) : CVyDlg(kSizeDialog, parent, 128, vy::ToWx("行高列宽设置")) {
  auto* top = new wxBoxSizer(wxVERTICAL);
  auto* parts = new wxBoxSizer(wxHORIZONTAL);
  const int editIds[6] = {IDC_START_ROW, IDC_END_ROW, IDC_HEIGHT, IDC_START_COL, IDC_END_COL, IDC_WIDTH};
  const int spinIds[6] = {IDC_START_ROW_SPIN, IDC_END_ROW_SPIN, IDC_HEIGHT_SPIN,
                          IDC_START_COL_SPIN, IDC_END_COL_SPIN, IDC_WIDTH_SPIN};
  const char* labels[6] = {"开始行", "终止行", "行高", "开始栏", "终止栏", "栏宽"};
  for (int g = 0; g < 2; ++g) {
    auto* box = new wxStaticBoxSizer(wxVERTICAL, this, wxString());
    wxWindow* in = box->GetStaticBox();
    // A reference to the member pointer, so the assignment below fills m_keepHeights on the first
    // pass and m_keepWidths on the second.
    wxCheckBox*& keep = g == 0 ? m_keepHeights : m_keepWidths;
    keep = new wxCheckBox(in, g == 0 ? IDC_KEEP_HEIGHTS : IDC_KEEP_WIDTHS, vy::ToWx(g == 0 ? "行高保持原状" : "栏宽保持原状"));
    box->Add(keep, 0, wxALL, 6);
    auto* grid = new wxFlexGridSizer(4, 4, 6);
    for (int i = g * 3; i < g * 3 + 3; ++i) {
      m_edits[i] = new CVyEdit(in, editIds[i], wxString(), wxDefaultPosition, wxSize(80, -1));
      m_spins[i] = new wxSpinButton(in, spinIds[i], wxDefaultPosition, wxDefaultSize, wxSP_VERTICAL);
      // OnSpin vetoes every move, so the position does not drift; the range reaches far to both
      // sides to keep both arrows working.
      m_spins[i]->SetRange(-1000000, 1000000);
      grid->Add(new wxStaticText(in, wxID_ANY, vy::ToWx(labels[i])), 0, wxALIGN_CENTER_VERTICAL);
      grid->Add(m_edits[i], 0);
      grid->Add(m_spins[i], 0);
      grid->Add(new wxStaticText(in, wxID_ANY, i % 3 == 2 ? vy::ToWx("毫米") : wxString()), 0, wxALIGN_CENTER_VERTICAL);
      m_spins[i]->Bind(wxEVT_SPIN_UP, &CVybbSizeDlg::OnSpin, this);
      m_spins[i]->Bind(wxEVT_SPIN_DOWN, &CVybbSizeDlg::OnSpin, this);
      const int id = editIds[i];
      // The id is captured by value, as i moves on. Skip leaves the control its own focus
      // handling.
      m_edits[i]->Bind(wxEVT_KILL_FOCUS, [this, id](wxFocusEvent& e) {
        e.Skip();
        OnLeave(id);
      });
    }
    box->Add(grid, 0, wxALL, 6);
    auto* totals = new wxFlexGridSizer(2, 4, 6);
    // m_texts is filled crosswise: 0 and 1 are the counts, 2 and 3 the totals, hence g and g + 2.
    m_texts[g] = new wxStaticText(in, g == 0 ? IDC_ROW_COUNT : IDC_COL_COUNT, wxString());
    m_texts[g + 2] = new wxStaticText(in, g == 0 ? IDC_HEIGHT_TOTAL : IDC_WIDTH_TOTAL, wxString());
    totals->Add(new wxStaticText(in, wxID_ANY, vy::ToWx(g == 0 ? "总 行 数:" : "总 栏 数:")));
    totals->Add(m_texts[g]);
    totals->Add(new wxStaticText(in, wxID_ANY, vy::ToWx(g == 0 ? "行高合计:" : "栏宽合计:")));
    totals->Add(m_texts[g + 2]);
    box->Add(totals, 0, wxALL, 6);
    parts->Add(box, 0, wxALL, 6);
  }
  top->Add(parts);
  auto* row = new wxBoxSizer(wxHORIZONTAL);
  row->Add(new wxButton(this, wxID_OK, vy::ToWx("&S.确认")), 0, wxRIGHT, 8);
  row->Add(new wxButton(this, wxID_CANCEL, vy::ToWx("&X.取消")));
  top->Add(row, 0, wxALIGN_RIGHT | wxALL, 8);
  SetSizerAndFit(top);
  // A tick means leave the rows alone, so the boxes are enabled by its inverse. Unticking brings
  // back the range and size saved at opening, not what was typed before the tick.
  m_keepHeights->Bind(wxEVT_CHECKBOX, [this](wxCommandEvent&) {
    m_bKeepHeights = m_keepHeights->GetValue();
    FillRows(!m_bKeepHeights);
  });
  m_keepWidths->Bind(wxEVT_CHECKBOX, [this](wxCommandEvent&) {
    m_bKeepWidths = m_keepWidths->GetValue();
    FillColumns(!m_bKeepWidths);
  });
  for (int i : {3, 4}) {
    // Column letters become capitals while typing. ChangeValue sends no text event, so the handler
    // does not call itself, and the insertion point is put back because replacing the text moves
    // it.
    m_edits[i]->Bind(wxEVT_TEXT, [this, i](wxCommandEvent& e) {
      e.Skip();
      const std::string t = m_edits[i]->CurrentText(), u = Upper(t);
      if (u != t) {
        const long at = m_edits[i]->GetInsertionPoint();
        m_edits[i]->ChangeValue(vy::ToWx(u));
        m_edits[i]->SetInsertionPoint(at);
      }
    });
  }
}

// An id that finds no CVyEdit reads as an empty string, so callers go on to parse text and need no
// null test.
std::string CVybbSizeDlg::Text(int id) const {
  auto* e = dynamic_cast<CVyEdit*>(FindWindow(id));
  return e ? vy::Trim(e->CurrentText()) : std::string();
}

void CVybbSizeDlg::SetText(int id, const std::string& gbk) {
  if (auto* e = dynamic_cast<CVyEdit*>(FindWindow(id))) e->ChangeValue(vy::ToWx(gbk));
}

// Expects the caller to have filled the public members before the dialog is shown. Range and sizes
// are copied first, because ReadValues later writes its results into the same members.
void CVybbSizeDlg::OnInitDialog() {
  CVyDlg::OnInitDialog();
  for (int i : {0, 1}) m_edits[i]->SetInputClass("STRING DIGIT");
  for (int i : {3, 4}) m_edits[i]->SetInputClass("STRING CHAR");
  // The order is column, row, column, row: FillColumns takes 0 and 2, FillRows 1 and 3.
  m_savedRange[0] = m_nFirstCol, m_savedRange[1] = m_nFirstRow, m_savedRange[2] = m_nLastCol,
  m_savedRange[3] = m_nLastRow;
  m_savedWidth = m_nWidth, m_savedHeight = m_nHeight;
  m_texts[0]->SetLabel(vy::ToWx(vy::Format("%d 行", m_nRowNum)));
  m_texts[1]->SetLabel(vy::ToWx(vy::Format("%d 栏", m_nColNum)));
  const int64_t heights = std::accumulate(m_heights.begin(), m_heights.end(), int64_t(0));
  const int64_t widths = std::accumulate(m_widths.begin(), m_widths.end(), int64_t(0));
  // Tenths of a millimetre times 0.01 are centimetres: 30 rows of 80 add up to 2400 and show as
  // 24.0.
  m_texts[2]->SetLabel(vy::ToWx(vy::Format("%.1f厘米", heights * 0.01)));
  m_texts[3]->SetLabel(vy::ToWx(vy::Format("%.1f厘米", widths * 0.01)));
  // On entry the flags tell whether the size is the same throughout the selection. A mixed part
  // starts as keep, so pressing OK does not level it unless the user unticks the box.
  m_bKeepHeights = !m_bHeight;
  m_bKeepWidths = !m_bWidth;
  m_keepHeights->SetValue(m_bKeepHeights);
  m_keepWidths->SetValue(m_bKeepWidths);
  FillRows(!m_bKeepHeights);
  FillColumns(!m_bKeepWidths);
  // A part switched off still offers a size to start from.
  if (m_bKeepHeights) SetText(IDC_HEIGHT, Mm(80));
  // Has to come after FillColumns, which has just blanked the box; 200 shows as 20.0.
  if (m_bKeepWidths) SetText(IDC_WIDTH, Mm(200));
  Layout();
  CentreOnParent();
}

// Rows are kept from 0 and shown from 1. Switched off, the boxes are blank as well as disabled;
// ValidateData judges only the parts that are switched on, so the blanks raise no message.
void CVybbSizeDlg::FillRows(bool on) {
  SetText(IDC_START_ROW, on ? vy::Format("%d", m_savedRange[1] + 1) : std::string());
  SetText(IDC_END_ROW, on ? vy::Format("%d", m_savedRange[3] + 1) : std::string());
  SetText(IDC_HEIGHT, on ? Mm(m_savedHeight) : std::string());
  for (int i = 0; i < 3; ++i) m_edits[i]->Enable(on), m_spins[i]->Enable(on);
}

// ColumnLetters takes the 0-based index as it is, so there is no + 1 here as there is for rows.
void CVybbSizeDlg::FillColumns(bool on) {
  SetText(IDC_START_COL, on ? ColumnLetters(m_savedRange[0]) : std::string());
  SetText(IDC_END_COL, on ? ColumnLetters(m_savedRange[2]) : std::string());
  SetText(IDC_WIDTH, on ? Mm(m_savedWidth) : std::string());
  for (int i = 3; i < 6; ++i) m_edits[i]->Enable(on), m_spins[i]->Enable(on);
}

void CVybbSizeDlg::OnSpin(wxSpinEvent& e) {
  const bool up = e.GetEventType() == wxEVT_SPIN_UP;
  const int id = e.GetId();
  e.Veto();  // the boxes carry the values, not the spin
  // below says whether the value may still go up, above whether it may still go down. The limit is
  // tested only in the direction of the step, so a value typed too high can be brought back: with
  // 50 rows and 70 typed, up beeps but down writes 69.
  auto step = [&](int box, auto read, auto below, auto above, auto write) {
    const auto v = read(Text(box));
    if (up ? !below(v) : !above(v)) {
      wxBell();
      return;
    }
    SetText(box, write(v, up));
  };
  auto mm = [](const std::string& t) { return StrToDouble(t); };
  auto mmWrite = [](double v, bool u) { return vy::Format("%.1f", v + (u ? 0.1 : -0.1)); };
  auto num = [](const std::string& t) { return StrToInt(t); };
  auto numWrite = [](int v, bool u) { return vy::Format("%d", v + (u ? 1 : -1)); };
  auto col = [](const std::string& t) { return ColumnNumber(Upper(t)); };
  auto colWrite = [](int v, bool u) { return ColumnLetters(v + (u ? 1 : -1)); };
  switch (id) {
    case IDC_HEIGHT_SPIN:
    case IDC_WIDTH_SPIN:
      // The small margins absorb floating point error: 199.9 still steps to 200.0, while 200.0 and
      // 0.0 refuse to go further out.
      step(id == IDC_HEIGHT_SPIN ? IDC_HEIGHT : IDC_WIDTH, mm, [](double v) { return v < 200 - 1e-9; },
           [](double v) { return v > 0.00001; }, mmWrite);
      break;
    case IDC_START_ROW_SPIN:
    case IDC_END_ROW_SPIN:
      step(id == IDC_START_ROW_SPIN ? IDC_START_ROW : IDC_END_ROW, num, [this](int v) { return v < m_nRowNum; },
           [](int v) { return v > 1; }, numWrite);
      break;
    case IDC_START_COL_SPIN:
    case IDC_END_COL_SPIN:
      // Column numbers count from 0, so the last is m_nColNum - 1: with 5 columns, 3 steps up to 4
      // and 4 beeps.
      step(id == IDC_START_COL_SPIN ? IDC_START_COL : IDC_END_COL, col,
           [this](int v) { return v < m_nColNum - 1; }, [](int v) { return v > 0; }, colWrite);
      break;
    default: break;
  }
}

// Checks one box in the units it shows: millimetres, rows from 1, column letters. Start and end
// are not compared until ValidateData, so a range being edited does not beep for being reversed.
void CVybbSizeDlg::OnLeave(int id) {
  const std::string t = Text(id);
  bool out = false;
  if (id == IDC_HEIGHT || id == IDC_WIDTH) {
    const double v = StrToDouble(t);
    out = v < 0 || v > 200;
  } else if (id == IDC_START_ROW || id == IDC_END_ROW) {
    const int v = StrToInt(t);
    out = v < 1 || v > m_nRowNum;
  } else {
    const int v = ColumnNumber(Upper(t));
    out = v < 0 || v > m_nColNum - 1;
  }
  // Only a warning: the text stays as typed.
  if (out && (FindWindow(id) && FindWindow(id)->IsEnabled())) wxBell();
}

// Undoes the display forms: rows lose their 1, letters become an index, millimetres become tenths.
// After this the two flags mean apply, no longer that the sizes were uniform.
void CVybbSizeDlg::ReadValues() {
  m_nFirstCol = ColumnNumber(Upper(Text(IDC_START_COL)));
  m_nFirstRow = StrToInt(Text(IDC_START_ROW)) - 1;
  m_nLastCol = ColumnNumber(Upper(Text(IDC_END_COL)));
  m_nLastRow = StrToInt(Text(IDC_END_ROW)) - 1;
  m_nWidth = Tenths(Text(IDC_WIDTH));
  m_nHeight = Tenths(Text(IDC_HEIGHT));
  m_bWidth = !m_bKeepWidths;
  m_bHeight = !m_bKeepHeights;
}

// Calls ReadValues first, so on success the caller finds the results in the members. With both
// parts kept no message is chosen and the values pass unchecked, the apply flags both being 0.
bool CVybbSizeDlg::ValidateData() {
  ReadValues();
  const bool rowsOk = 0 <= m_nFirstRow && m_nFirstRow <= m_nLastRow && m_nLastRow <= m_nRowNum - 1;
  const bool colsOk = 0 <= m_nFirstCol && m_nFirstCol <= m_nLastCol && m_nLastCol <= m_nColNum - 1;
  const bool widthOk = 0 <= m_nWidth && m_nWidth <= kMaxSize, heightOk = 0 <= m_nHeight && m_nHeight <= kMaxSize;
  const char* message = nullptr;
  int focus = 0;
  if (m_bWidth && m_bHeight) {
    // Ranges are judged before sizes and the first failure alone is reported. The shared size
    // message puts the focus on the height box even when the width is at fault.
    if (!rowsOk) message = "开始行或终止行不合理！", focus = IDC_START_ROW;
    else if (!colsOk) message = "开始栏或终止栏不合理！", focus = IDC_START_COL;
    else if (!widthOk || !heightOk) message = "行高或栏宽不合理！", focus = IDC_HEIGHT;
  } else if (m_bWidth) {
    if (!colsOk) message = "开始栏或终止栏不合理！", focus = IDC_START_COL;
    else if (!widthOk) message = "栏宽不合理！", focus = IDC_WIDTH;
  } else if (m_bHeight) {
    if (!rowsOk) message = "开始行或终止行不合理！", focus = IDC_START_ROW;
    else if (!heightOk) message = "行高不合理！", focus = IDC_HEIGHT;
  }
  if (!message) return true;
  vy::ui::MessageBox(message, vy::ui::Buttons::Ok, vy::ui::Icon::None);
  if (wxWindow* w = FindWindow(focus)) w->SetFocus();
  return false;
}

// --- The view's commands -----------------------------------------------------------

void CVybbView::OnRowHeightsColumnWidths() {
  CVybbData& d = m_doc->m_data;
  // Accelerators fire greyed commands too.
  if (d.nRowNum <= 0 || d.nColNum <= 0 || m_doc->m_bReadOnly) return;
  // Both pairs hold the width part first and the height part second.
  VyRect4 range;
  VyIntPair size, same;
  m_doc->GetSelectionSizes(range, size, same);
  CVybbSizeDlg dlg(this);
  dlg.m_nFirstCol = range.left, dlg.m_nFirstRow = range.top, dlg.m_nLastCol = range.right, dlg.m_nLastRow = range.bottom;
  dlg.m_nWidth = size.first, dlg.m_nHeight = size.second;
  dlg.m_bWidth = same.first, dlg.m_bHeight = same.second;
  dlg.m_heights = d.arRowHeight, dlg.m_widths = d.arColWidth;
  // Resized to the sheet's counts so that the totals cover exactly the existing rows and columns;
  // absent entries count as 0.
  dlg.m_heights.resize(size_t(d.nRowNum)), dlg.m_widths.resize(size_t(d.nColNum));
  dlg.m_nRowNum = d.nRowNum, dlg.m_nColNum = d.nColNum;
  if (dlg.ShowModal() != wxID_OK) return;
  // Copied before SetSizes changes the document, since MakeSizeStep needs the old sizes to build
  // the undo step.
  const std::vector<int> widths = d.arColWidth, heights = d.arRowHeight;
  m_doc->SetSizes({dlg.m_nFirstCol, dlg.m_nFirstRow, dlg.m_nLastCol, dlg.m_nLastRow}, dlg.m_nWidth, dlg.m_nHeight,
                  dlg.m_bWidth != 0, dlg.m_bHeight != 0);
  RedrawAllPanes(true);
  EnsureCellVisible(true);
  VyUndoStep step;
  if (m_doc->MakeSizeStep(widths, heights, step)) m_doc->PushUndoStep(step, true, true, true);
}

void CVybbView::ShowTrackSize(int phase) {
  CVybbChildFrm* frame = nullptr;
  // The pane sits inside a splitter, so the frame is searched for up the whole chain of parents.
  for (wxWindow* w = GetParent(); w && !frame; w = w->GetParent()) frame = dynamic_cast<CVybbChildFrm*>(w);
  if (!frame || !frame->m_pStatusBar) return;
  std::string text;
  if (phase != 2) {
    // Screen pixels per millimetre at the sheet's zoom.
    const double perMm = m_doc->ScreenFactor() * m_doc->m_fScrX * 0.01 * 10;
    // The 0.01 turns the zoom percentage into a factor and the 10 turns tenths into millimetres:
    // at zoom 100 and a factor of 0.379147 a millimetre is about 3.79 pixels.
    const double perMmY = m_doc->ScreenFactor() * m_doc->m_fScrY * 0.01 * 10;
    // The size is the distance from the start of the row or column to the dragged position: 38
    // pixels at that scale show as 10.0.
    if (m_hitCol < 0 && m_hitRow >= 0)
      text = vy::Format("%d 行高：%.1lf毫米", m_hitRow + 1, (m_trackPos - GetCellRect(0, m_hitRow).t) / perMmY);
    else if (m_hitCol >= 0)
      text = vy::Format("%s 栏宽：%.1lf毫米", ColumnLetters(m_hitCol).c_str(),
                        (m_trackPos - GetCellRect(m_hitCol, 0).l) / perMm);
  }
  // Phase 2 arrives here with an empty text, which clears the field.
  frame->m_pStatusBar->SetStatusText(vy::ToWx(text), 0);
}
