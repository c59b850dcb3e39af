// The page-setup dialog of a report and its command: the dialog edits a
// copy of the sheet's print settings; OK stores them (no undo step).
#include "report/window/wx/VybbPageSetupDlg.h"

#include <wx/button.h>
#include <wx/choice.h>
#include <wx/dcclient.h>
#include <wx/listbox.h>
#include <wx/panel.h>
#include <wx/radiobut.h>
#include <wx/settings.h>
#include <wx/sizer.h>
#include <wx/spinbutt.h>
#include <wx/statbox.h>
#include <wx/stattext.h>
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

using namespace pageid;

namespace {

constexpr int kPageSetupDialog = 831;
// One index runs through kEditIds, kSpinIds and m_edits: 0 and 1 are the paper, 2 to 5 the
// margins, 6 to 9 the fixed counts. Lengths are thus i < 6, and opposite sides differ in the
// lowest bit alone (top 6, bottom 7). Reordering one array breaks the others and the index tests
// in OnSpin and the focus handlers.
const int kEditIds[10] = {IDC_PAPER_WIDTH,  IDC_PAPER_LENGTH, IDC_MARGIN_TOP, IDC_MARGIN_BOTTOM, IDC_MARGIN_LEFT,
                          IDC_MARGIN_RIGHT, IDC_FIXED_TOP,    IDC_FIXED_BOTTOM, IDC_FIXED_LEFT,  IDC_FIXED_RIGHT};
const int kSpinIds[10] = {CVybbPageSetupDlg::IDC_WIDTH_SPIN,      CVybbPageSetupDlg::IDC_LENGTH_SPIN,
                          CVybbPageSetupDlg::IDC_TOP_SPIN,        CVybbPageSetupDlg::IDC_BOTTOM_SPIN,
                          CVybbPageSetupDlg::IDC_LEFT_SPIN,       CVybbPageSetupDlg::IDC_RIGHT_SPIN,
                          CVybbPageSetupDlg::IDC_FIXED_TOP_SPIN,  CVybbPageSetupDlg::IDC_FIXED_BOTTOM_SPIN,
                          CVybbPageSetupDlg::IDC_FIXED_LEFT_SPIN, CVybbPageSetupDlg::IDC_FIXED_RIGHT_SPIN};

wxString W(const char* gbk) { return vy::ToWx(gbk); }

// Cuts to whole tenths of a millimetre, with a nudge against binary fractions: 0.29 cm * 100 is
// 28.999999999999996 and would give 28, not 29. The clamp keeps the conversion inside int, and the
// sum of two results too (2,000,000,000 at most), which RenewSums adds as int.
int Trunc(double v) { return int(std::clamp(std::trunc(v + (v < 0 ? -1e-7 : 1e-7)), -1e9, 1e9)); }

}  // namespace

// Builds the controls and handlers but fills in no values: the caller sets m_set, the counts and
// the sizes after this, and OnInitDialog shows them. From then on the controls hold the current
// state, and ReadControls copies the lengths back to m_set before a check, a sum or the preview.
CVybbPageSetupDlg::CVybbPageSetupDlg(wxWindow* parent)
    : CVyDlg(kPageSetupDialog, parent, 128, W("岱湖帆软件--页面设置")) {
  auto* top = new wxBoxSizer(wxVERTICAL);
  auto* cols = new wxBoxSizer(wxHORIZONTAL);
  auto* left = new wxBoxSizer(wxVERTICAL);
  auto* right = new wxBoxSizer(wxVERTICAL);
  auto group = [this](const char* title, wxSizer* into) {
    auto* box = new wxStaticBoxSizer(wxVERTICAL, this, W(title));
    into->Add(box, 0, wxEXPAND | wxALL, 4);
    return box;
  };
  // Fills m_edits[from] up to but not including m_edits[to], with one label for each. The three
  // calls cover 0 to 9 without a gap; later code uses m_edits without a null test.
  auto fields = [this](wxStaticBoxSizer* box, int from, int to, std::vector<const char*> labels) {
    auto* grid = new wxFlexGridSizer(6, 4, 4);
    wxWindow* in = box->GetStaticBox();
    for (int i = from; i < to; ++i) {
      m_edits[i] = new CVyEdit(in, kEditIds[i], wxString(), wxDefaultPosition, wxSize(70, -1));
      auto* spin = new wxSpinButton(in, kSpinIds[i], wxDefaultPosition, wxDefaultSize, wxSP_VERTICAL);
      // The spin's own number is not used, since OnSpin vetoes the move and changes the edit
      // instead. The range only has to leave room on both sides of 0, or one arrow would send
      // nothing.
      spin->SetRange(-1000000, 1000000);
      spin->Bind(wxEVT_SPIN_UP, &CVybbPageSetupDlg::OnSpin, this);
      spin->Bind(wxEVT_SPIN_DOWN, &CVybbPageSetupDlg::OnSpin, this);
      grid->Add(new wxStaticText(in, wxID_ANY, W(labels[size_t(i - from)])), 0, wxALIGN_CENTER_VERTICAL);
      grid->Add(m_edits[i]);
      grid->Add(spin);
    }
    box->Add(grid, 0, wxALL, 4);
  };
  auto* paper = group("纸张、页面单位", left);
  fields(paper, 0, 2, {"宽(&W)", "长(&E)"});
  auto* units = new wxBoxSizer(wxHORIZONTAL);
  m_radios[0] = new wxRadioButton(paper->GetStaticBox(), IDC_MM, W("毫米"), wxDefaultPosition, wxDefaultSize, wxRB_GROUP);
  m_radios[1] = new wxRadioButton(paper->GetStaticBox(), IDC_CM, W("厘米"));
  units->Add(m_radios[0], 0, wxRIGHT, 8);
  units->Add(m_radios[1]);
  paper->Add(units, 0, wxALL, 4);
  fields(group("页面边距", left), 2, 6, {"上(&T)", "下(&B)", "左(&L)", "右(&R)"});
  fields(group("固定参照行、栏", left), 6, 10, {"上边固定", "下边固定", "左边固定", "右边固定"});
  auto* scaleRow = new wxBoxSizer(wxHORIZONTAL);
  scaleRow->Add(new wxStaticText(this, wxID_ANY, W("打印缩放比例(&Z)")), 0, wxALIGN_CENTER_VERTICAL | wxRIGHT, 4);
  m_scale = new wxChoice(this, IDC_SCALE);
  // ScaleListIndex returns a position in this list, and the text is read back up to the wide
  // percent sign, so neither the order nor the format can change alone. That sign is not the ASCII
  // one and needs no escape in the format.
  for (int s = kScaleFirst; s <= kScaleLast; s += kScaleStep) m_scale->Append(vy::ToWx(vy::Format("%3d％", s)));
  scaleRow->Add(m_scale);
  left->Add(scaleRow, 0, wxALL, 4);

  auto* lists = new wxBoxSizer(wxHORIZONTAL);
  for (int k = 0; k < 2; ++k) {
    auto* col = new wxBoxSizer(wxVERTICAL);
    col->Add(new wxStaticText(this, wxID_ANY, W(k == 0 ? "行分页(&V)" : "栏分页(&H)")));
    wxListBox*& list = k == 0 ? m_rowList : m_colList;
    list = new wxListBox(this, k == 0 ? IDC_ROW_BREAKS : IDC_COL_BREAKS, wxDefaultPosition, wxSize(80, 160), 0,
                         nullptr, wxLB_MULTIPLE);
    col->Add(list, 1, wxEXPAND);
    lists->Add(col, 0, wxALL, 4);
  }
  right->Add(lists);
  auto* orient = group("打印方向", right);
  m_radios[4] = new wxRadioButton(orient->GetStaticBox(), IDC_PORTRAIT, W("纵向(正常)"), wxDefaultPosition,
                                  wxDefaultSize, wxRB_GROUP);
  m_radios[5] = new wxRadioButton(orient->GetStaticBox(), IDC_LANDSCAPE, W("横向"));
  orient->Add(m_radios[4], 0, wxALL, 2);
  orient->Add(m_radios[5], 0, wxALL, 2);
  auto* order = group("打印顺序", right);
  auto* orderRow = new wxBoxSizer(wxHORIZONTAL);
  auto* orderRadios = new wxBoxSizer(wxVERTICAL);
  m_radios[2] = new wxRadioButton(order->GetStaticBox(), IDC_ROW_FIRST, W("先行后栏"), wxDefaultPosition,
                                  wxDefaultSize, wxRB_GROUP);
  m_radios[3] = new wxRadioButton(order->GetStaticBox(), IDC_ACROSS_FIRST, W("先栏后行"));
  orderRadios->Add(m_radios[2], 0, wxALL, 2);
  orderRadios->Add(m_radios[3], 0, wxALL, 2);
  orderRow->Add(orderRadios);
  m_order = new wxPanel(order->GetStaticBox(), wxID_ANY, wxDefaultPosition, wxSize(71, 47));
  orderRow->Add(m_order, 0, wxALIGN_CENTER_VERTICAL | wxLEFT, 6);
  order->Add(orderRow, 0, wxALL, 2);
  auto* prev = group("预览", right);
  m_preview = new wxPanel(prev->GetStaticBox(), IDC_PREVIEW, wxDefaultPosition, wxSize(150, 150));
  prev->Add(m_preview, 0, wxALL, 4);
  cols->Add(left);
  cols->Add(right);
  top->Add(cols);
  for (int k = 0; k < 2; ++k) {
    m_sums[k] = new wxStaticText(this, k == 0 ? IDC_WIDTH_SUM : IDC_LENGTH_SUM, wxString());
    top->Add(m_sums[k], 0, wxLEFT | wxRIGHT, 8);
  }
  auto* buttons = new wxBoxSizer(wxHORIZONTAL);
  buttons->Add(new wxButton(this, wxID_OK, W("&S.确认")), 0, wxRIGHT, 8);
  buttons->Add(new wxButton(this, wxID_CANCEL, W("&X.取消")));
  top->Add(buttons, 0, wxALIGN_RIGHT | wxALL, 8);
  SetSizerAndFit(top);

  m_preview->Bind(wxEVT_PAINT, [this](wxPaintEvent&) {
    wxPaintDC dc(m_preview);
    DrawPreview(dc);
  });
  m_order->Bind(wxEVT_PAINT, [this](wxPaintEvent&) {
    wxPaintDC dc(m_order);
    DrawOrder(dc);
  });
  m_radios[0]->Bind(wxEVT_RADIOBUTTON, [this](wxCommandEvent&) { OnUnit(true); });
  m_radios[1]->Bind(wxEVT_RADIOBUTTON, [this](wxCommandEvent&) { OnUnit(false); });
  for (int k : {2, 3}) m_radios[k]->Bind(wxEVT_RADIOBUTTON, [this](wxCommandEvent&) { m_order->Refresh(); });
  m_scale->Bind(wxEVT_CHOICE, [this](wxCommandEvent&) {
    RenewSums();
    m_preview->Refresh();
  });
  // Leaving a length field checks with <=, since the typed value is already in place: margins that
  // exactly use up the paper pass. A refusal beeps and leaves the text as typed; the full check
  // waits for ValidateData. Fixed counts are left out, as neither the sums nor the preview use
  // them.
  for (int i = 0; i < 6; ++i)
    m_edits[i]->Bind(wxEVT_KILL_FOCUS, [this, i](wxFocusEvent& e) {
      e.Skip();
      bool vertical = false, horizontal = false;
      CheckRoom(false, vertical, horizontal);
      const bool room = (i == 0 || i == 4 || i == 5) ? horizontal : vertical;
      if (!room) {
        wxBell();
        return;
      }
      if (i >= 2) RenewSums();
      m_preview->Refresh();
    });
}

double CVybbPageSetupDlg::Value(int id) const {
  // FindWindow searches below the static boxes as well, where these edits live. A missing edit
  // reads as 0.
  auto* e = dynamic_cast<CVyEdit*>(FindWindow(id));
  return e ? StrToDouble(vy::Trim(e->CurrentText())) : 0;
}

void CVybbPageSetupDlg::Show(int id, double v) {
  if (auto* e = dynamic_cast<CVyEdit*>(FindWindow(id))) e->ChangeValue(vy::ToWx(vy::Format("%.2f", v)));
}

void CVybbPageSetupDlg::OnInitDialog() {
  CVyDlg::OnInitDialog();
  const VyPageSetup& s = m_set;
  const int values[6] = {s.paperWidth, s.paperLength, s.margins.top, s.margins.bottom, s.margins.left,
                         s.margins.right};
  // Stored tenths of a millimetre become millimetres, matching m_bMm, which starts as true: 2100
  // shows as 210.00.
  for (int i = 0; i < 6; ++i) Show(kEditIds[i], values[i] * 0.1);
  const int fixed[4] = {s.fixed.top, s.fixed.bottom, s.fixed.left, s.fixed.right};
  for (int i = 0; i < 4; ++i) m_edits[6 + i]->ChangeValue(vy::ToWx(vy::Format("%d", fixed[i])));
  m_scale->SetSelection(ScaleListIndex(s.scale));
  for (int r = 1; r <= m_nRowNum; ++r) m_rowList->Append(vy::ToWx(vy::Format("%d", r)));
  for (int c = 0; c < m_nColNum; ++c) m_colList->Append(vy::ToWx(ColumnLetters(c)));
  // Breaks are stored counting from 0, and the list has row 1 at position 0, so break 4 selects
  // the entry "5". One beyond the sheet is not selected, and ReadControls then rebuilds the breaks
  // without it.
  for (int k : s.rowBreaks)
    if (k >= 0 && k < m_nRowNum) m_rowList->SetSelection(k);
  for (int k : s.colBreaks)
    if (k >= 0 && k < m_nColNum) m_colList->SetSelection(k);
  m_radios[0]->SetValue(true);
  m_radios[s.acrossFirst ? 3 : 2]->SetValue(true);
  m_radios[s.landscape ? 5 : 4]->SetValue(true);
  RenewSums();
  CentreOnParent();
}

// Writes tenths of a millimetre whatever unit is shown. It overwrites m_set while the dialog is
// still open; on Cancel that does not reach the report, since OnFilePageSetup stores m_set after
// OK alone.
void CVybbPageSetupDlg::ReadControls(bool all) {
  VyPageSetup& s = m_set;
  // 21.00 cm * 100 and 210.00 mm * 10 both give 2100.
  const double f = m_bMm ? 10 : 100;
  s.paperWidth = Trunc(Value(IDC_PAPER_WIDTH) * f);
  s.paperLength = Trunc(Value(IDC_PAPER_LENGTH) * f);
  // The rectangle is filled as left, top, right, bottom, unlike the order of the edits; hence also
  // the indices 8, 6, 9, 7 for the fixed counts below.
  s.margins = {Trunc(Value(IDC_MARGIN_LEFT) * f), Trunc(Value(IDC_MARGIN_TOP) * f), Trunc(Value(IDC_MARGIN_RIGHT) * f),
               Trunc(Value(IDC_MARGIN_BOTTOM) * f)};
  if (!all) return;
  auto count = [this](int i) { return StrToInt(vy::Trim(m_edits[i]->CurrentText())); };
  s.fixed = {count(8), count(6), count(9), count(7)};
  wxArrayInt sel;
  s.rowBreaks.clear();
  m_rowList->GetSelections(sel);
  for (int i : sel) s.rowBreaks.push_back(StrToInt(vy::FromWx(m_rowList->GetString(unsigned(i)))) - 1);
  s.colBreaks.clear();
  m_colList->GetSelections(sel);
  for (int i : sel) s.colBreaks.push_back(ColumnNumber(vy::FromWx(m_colList->GetString(unsigned(i)))));
  const std::string scale = vy::FromWx(m_scale->GetStringSelection());
  // An entry such as " 90％" is cut before the sign and trimmed, which gives 90.
  s.scale = StrToInt(vy::Trim(scale.substr(0, scale.find("％"))));
  s.acrossFirst = m_radios[3]->GetValue();
  s.landscape = m_radios[5]->GetValue();
}

// Reads the edits first, so the sizes in m_set are current afterwards. Strict asks whether there
// is room left over, loose whether the present values fit: margins of 1000 + 1100 on paper 2100
// wide pass loose and fail strict.
void CVybbPageSetupDlg::CheckRoom(bool strict, bool& vertical, bool& horizontal) {
  ReadControls(false);
  const VyPageSetup& s = m_set;
  const int64_t lr = int64_t(s.margins.left) + s.margins.right, tb = int64_t(s.margins.top) + s.margins.bottom;
  horizontal = strict ? lr < s.paperWidth : lr <= s.paperWidth;
  vertical = strict ? tb < s.paperLength : tb <= s.paperLength;
}

void CVybbPageSetupDlg::RenewSums() {
  ReadControls(false);
  const std::string scale = vy::FromWx(m_scale->GetStringSelection());
  const int pct = StrToInt(vy::Trim(scale.substr(0, scale.find("％"))));
  const int64_t widths = std::accumulate(m_widths.begin(), m_widths.end(), int64_t(0));
  const int64_t heights = std::accumulate(m_heights.begin(), m_heights.end(), int64_t(0));
  const VyRect4& m = m_set.margins;
  // Table sizes are tenths of a millimetre times percent, so 0.0001 gives centimetres, while the
  // margins are not scaled: widths of 1500 at 90 % are 13.5, margins of 200 + 200 add 4.0,
  // together 17.5. The result is in centimetres whichever unit is chosen.
  m_sums[0]->SetLabel(vy::ToWx(vy::Format("表宽+左右边距=%.1f(厘米)", widths * pct * 0.0001 + (m.left + m.right) * 0.01)));
  m_sums[1]->SetLabel(vy::ToWx(vy::Format("表长+上下边距=%.1f(厘米)", heights * pct * 0.0001 + (m.top + m.bottom) * 0.01)));
}

void CVybbPageSetupDlg::OnSpin(wxSpinEvent& e) {
  const bool up = e.GetEventType() == wxEVT_SPIN_UP;
  e.Veto();
  const int i = int(std::find(std::begin(kSpinIds), std::end(kSpinIds), e.GetId()) - std::begin(kSpinIds));
  if (i >= 10) return;
  bool vertical = false, horizontal = false;
  CheckRoom(true, vertical, horizontal);
  const int id = kEditIds[i];
  if (i >= 6) {
    // Fixed counts: at most the count less the opposite fixed count.
    const int v = StrToInt(vy::Trim(m_edits[i]->CurrentText()));
    // 6 ^ 1 is 7 and 8 ^ 1 is 9: the other side of the same axis.
    const int opposite = StrToInt(vy::Trim(m_edits[i ^ 1]->CurrentText()));
    const int total = i < 8 ? m_nRowNum : m_nColNum;
    // With 10 rows and 3 fixed at the bottom, the top count goes up to 7; going down stops at 0.
    if (up ? v >= total - opposite : v < 1) {
      wxBell();
      return;
    }
    m_edits[i]->ChangeValue(vy::ToWx(vy::Format("%d", v + (up ? 1 : -1))));
    return;
  }
  const double v = Value(id);
  const bool room = (i == 0 || i >= 4) ? horizontal : vertical;
  // Room is asked for only where the step uses it up: a smaller paper or a larger margin. The
  // opposite moves skip that test, so margins that no longer fit can be stepped back.
  const bool refused = i < 2 ? (up ? v >= 9999 : v <= 0 || !room) : (up ? v >= 9999 || !room : v <= 0);
  if (refused) {
    wxBell();
    return;
  }
  Show(id, v + (up ? 0.1 : -0.1));
  if (i >= 2) RenewSums();
  m_preview->Refresh();
}

// Rewrites the six lengths in the new unit, 210.00 mm as 21.00 cm; two decimals keep the full
// tenth of a millimetre. The same unit again returns early, or the values would be scaled twice.
// m_bMm changes last, since ReadControls picks its factor by it and must find fields of the
// matching unit.
void CVybbPageSetupDlg::OnUnit(bool mm) {
  if (mm == m_bMm) return;
  for (int i = 0; i < 6; ++i) Show(kEditIds[i], Value(kEditIds[i]) * (mm ? 10 : 0.1));
  m_bMm = mm;
}

// CheckPageSetup reports a fault by a true result, with the text to show and the control to go to.
// On success m_set is left holding the complete settings for the caller.
bool CVybbPageSetupDlg::ValidateData() {
  ReadControls(true);
  std::string message;
  int focus = 0;
  if (!CheckPageSetup(m_set, m_nRowNum, m_nColNum, &message, &focus)) return true;
  vy::ui::MessageBox(message, vy::ui::Buttons::Ok, vy::ui::Icon::Warning, "岱湖帆软件");
  if (wxWindow* w = FindWindow(focus)) w->SetFocus();
  return false;
}

void CVybbPageSetupDlg::DrawPreview(wxDC& dc) {
  ReadControls(false);
  const VyPageSetup& s = m_set;
  if (s.paperWidth == 0 && s.paperLength == 0) return;
  const wxSize size = m_preview->GetClientSize();
  dc.SetPen(*wxTRANSPARENT_PEN);
  dc.SetBrush(wxBrush(wxSystemSettings::GetColour(wxSYS_COLOUR_INACTIVEBORDER)));
  dc.DrawRectangle(0, 0, size.x, size.y);
  const wxRect area(4, 4, size.x - 8, size.y - 8);
  const double longer = std::max(std::abs(s.paperWidth), std::abs(s.paperLength));
  if (longer <= 0 || area.width <= 0 || area.height <= 0) return;
  // One factor for both sides keeps the proportions: in an area 142 wide, paper of 2100 by 2970
  // gets about 0.048 and is drawn roughly 100 by 142.
  const double k = area.width / longer;
  const int pw = std::min(area.width, int(std::abs(s.paperWidth) * k));
  const int pl = std::min(area.height, int(std::abs(s.paperLength) * k));
  const wxRect page(area.x + (area.width - pw) / 2, area.y + (area.height - pl) / 2, pw, pl);
  // The shadow, the page, the margins with ruled lines.
  dc.SetPen(wxPen(*wxBLACK, 3));
  dc.DrawLine(page.GetRight() + 2, page.y + 6, page.GetRight() + 2, page.GetBottom() + 2);
  dc.DrawLine(page.x + 6, page.GetBottom() + 2, page.GetRight() + 2, page.GetBottom() + 2);
  dc.SetPen(*wxBLACK_PEN);
  dc.SetBrush(*wxWHITE_BRUSH);
  dc.DrawRectangle(page);
  const int l = page.x + int(s.margins.left * k), t = page.y + int(s.margins.top * k);
  const int r = page.GetRight() - int(s.margins.right * k), b = page.GetBottom() - int(s.margins.bottom * k);
  if (r <= l || b <= t) return;
  dc.DrawLine(l, t, l, b);
  dc.DrawLine(l, t, r, t);
  dc.DrawLine(r, t, r, b);
  dc.DrawLine(l, b, r, b);
  for (int y = t + 10; y < b; y += 10) dc.DrawLine(l, y, r, y);
}

void CVybbPageSetupDlg::DrawOrder(wxDC& dc) {
  // Four pages numbered in the order chosen.
  const wxSize size = m_order->GetClientSize();
  dc.SetBrush(*wxWHITE_BRUSH);
  dc.SetPen(*wxBLACK_PEN);
  const bool across = m_radios[3]->GetValue();
  const int w = size.x / 2 - 2, h = size.y / 2 - 2;
  for (int k = 0; k < 4; ++k) {
    // Page 2 (k = 1) lies to the right of page 1 when going across, below it otherwise.
    const int c = across ? k % 2 : k / 2, r = across ? k / 2 : k % 2;
    dc.DrawRectangle(c * (w + 2), r * (h + 2), w, h);
    dc.DrawText(vy::ToWx(vy::Format("%d", k + 1)), c * (w + 2) + w / 2 - 4, r * (h + 2) + 2);
  }
}

// --- The view's command -----------------------------------------------------------

void CVybbView::OnFilePageSetup() {
  CVybbData& d = m_doc->m_data;
  if (d.nRowNum <= 0 || d.nColNum <= 0) return;
  CVybbPageSetupDlg dlg(this);
  dlg.m_set = PageSetupOf(d);
  // The scale it prints at: none above 0 (a received file) is 100 %.
  dlg.m_set.scale = m_doc->PrintFactor();
  dlg.m_nRowNum = d.nRowNum, dlg.m_nColNum = d.nColNum;
  dlg.m_heights = d.arRowHeight, dlg.m_widths = d.arColWidth;
  // The stored arrays may be shorter or longer than the counts; missing sizes become 0 and add
  // nothing to the sums.
  dlg.m_heights.resize(size_t(d.nRowNum)), dlg.m_widths.resize(size_t(d.nColNum));
  if (dlg.ShowModal() != wxID_OK) return;
  StorePageSetup(dlg.m_set, d);
  m_doc->m_nChange[8] += 1;
  RedrawAllPanes(true);
}
