/*
 * Builds four modal dialogs for report formatting: rows and columns, alignment, number format and
 * table lines. Each keeps its state in a form object, m_form, which also holds the rules; the
 * controls only show it. A click or a spin changes the form first, and TransferDataToWindow then
 * rewrites the controls from it, so the two cannot drift apart. Only the row and column boxes take
 * typed text, which has to be copied into the form before the form steps or checks it. The caller
 * runs the dialog and reads the outcome from it after OK.
 */
#include "report/window/wx/VybbFormatDlgs.h"

#include <wx/bmpbuttn.h>
#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/dcclient.h>
#include <wx/settings.h>
#include <wx/sizer.h>
#include <wx/statbox.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>
#include <wx/utils.h>

#include "controls/wx/VyColorPopup.h"
#include "platform/text/wx/WxText.h"
#include "platform/ui/Message.h"
#include "report/window/wx/VybbIds.h"
#include "res/ControlIds.h"

using namespace rptid;

namespace {

wxString W(const std::string& gbk) { return vy::ToWx(gbk); }
// The lowest byte is red, then green, then blue: 0x0000FF is pure red and 0xFF0000 pure blue.
wxColour ToColour(uint32_t c) { return wxColour(c & 0xFF, (c >> 8) & 0xFF, (c >> 16) & 0xFF); }

// The arrows of a spin are only steps: the handlers keep the boxes' texts
// themselves, so the spin's own value never moves (and never meets an end).
wxSpinButton* Spin(wxWindow* parent, int id) {
  auto* s = new wxSpinButton(parent, id, wxDefaultPosition, wxDefaultSize, wxSP_VERTICAL);
  // Zero lies in the middle of the range, so both arrows send events from the start.
  s->SetRange(-100000, 100000);
  s->SetValue(0);
  return s;
}

// The standard ids wxID_OK and wxID_CANCEL let the dialog class handle the buttons, so nothing is
// bound here. The returned sizer belongs to the one it is added to.
wxSizer* OkCancel(wxWindow* parent, const char* ok, const char* cancel) {
  auto* row = new wxBoxSizer(wxHORIZONTAL);
  row->Add(new wxButton(parent, wxID_OK, W(ok)), 0, wxRIGHT, 8);
  row->Add(new wxButton(parent, wxID_CANCEL, W(cancel)));
  return row;
}

void Focus(wxWindow* w) {
  if (w) w->SetFocus();
}

}  // namespace

// --- CVybbRowColDlg -------------------------------------------------------------------

CVybbRowColDlg::CVybbRowColDlg(bool insert, int rowCount, int colCount, int curRow, int curCol, wxWindow* parent)
    : CVyDlg(IDD_ROW_COL, parent, 128, W("行、栏操作")), m_form(insert, rowCount, colCount, curRow, curCol) {
  // This order, start row, start column, row count, column count, numbers the boxes everywhere: in
  // m_edits, in the form's m_text, in the argument of Spin and in the result of Validate.
  const int edits[4] = {IDC_RC_START_ROW, IDC_RC_START_COL, IDC_RC_ROWS, IDC_RC_COLS};
  const int spins[4] = {IDC_RC_START_ROW_SPIN, IDC_RC_START_COL_SPIN, IDC_RC_ROWS_SPIN, IDC_RC_COLS_SPIN};
  for (int i = 0; i < 4; ++i) {
    m_edits[size_t(i)] = new CVyEdit(this, edits[i], wxString(), wxDefaultPosition, wxSize(60, -1));
    m_spins[size_t(i)] = Spin(this, spins[i]);
    // The handlers run long after the loop, so they take a copy of the box number.
    const int box = i;
    auto step = [this, box](wxSpinEvent& e, bool up) {
      SpinBox(box, up);
      // The veto keeps the spin at 0, whether or not the form accepted the step.
      e.Veto();
    };
    m_spins[size_t(i)]->Bind(wxEVT_SPIN_UP, [step](wxSpinEvent& e) { step(e, true); });
    m_spins[size_t(i)]->Bind(wxEVT_SPIN_DOWN, [step](wxSpinEvent& e) { step(e, false); });
  }
  // The column box shows its letters in upper case.
  m_edits[1]->Bind(wxEVT_TEXT, [this](wxCommandEvent& e) {
    CVyEdit* box = m_edits[1];
    const wxString v = box->GetValue(), up = v.Upper();
    if (v != up) {
      // Replacing the text moves the caret, so its place is kept: with "ab" and the caret after
      // the a, the box becomes "AB" with the caret still at 1. ChangeValue sends no text event, so
      // this handler does not call itself.
      const long at = box->GetInsertionPoint();
      box->ChangeValue(up);
      box->SetInsertionPoint(at);
    }
    e.Skip();
  });
  auto* grid = new wxFlexGridSizer(7, 6, 4);
  const char* ends[2] = {"行", "栏"};
  const int labels[2] = {IDC_RC_ROW_LABEL, IDC_RC_COL_LABEL};
  for (int line = 0; line < 2; ++line) {
    grid->Add(new wxStaticText(this, wxID_ANY, W("从第")), 0, wxALIGN_CENTER_VERTICAL);
    grid->Add(m_edits[size_t(line)], 0, wxALIGN_CENTER_VERTICAL);
    grid->Add(m_spins[size_t(line)], 0, wxALIGN_CENTER_VERTICAL);
    grid->Add(new wxStaticText(this, labels[line], W(line ? m_form.ColLabel() : m_form.RowLabel())), 0,
              wxALIGN_CENTER_VERTICAL);
    grid->Add(m_edits[size_t(line + 2)], 0, wxALIGN_CENTER_VERTICAL);
    grid->Add(m_spins[size_t(line + 2)], 0, wxALIGN_CENTER_VERTICAL);
    grid->Add(new wxStaticText(this, wxID_ANY, W(ends[line])), 0, wxALIGN_CENTER_VERTICAL);
  }
  auto* top = new wxBoxSizer(wxVERTICAL);
  top->Add(grid, 0, wxALL, 12);
  top->Add(OkCancel(this, "&S.确认", "&X.取消"), 0, wxALIGN_RIGHT | wxLEFT | wxRIGHT | wxBOTTOM, 12);
  SetSizerAndFit(top);
}

void CVybbRowColDlg::OnInitDialog() {
  CVyDlg::OnInitDialog();
  m_edits[0]->SetInputClass("STRING DIGIT");
  // Columns are entered as letters, the other three boxes as digits.
  m_edits[1]->SetInputClass("STRING CHAR");
  m_edits[2]->SetInputClass("STRING DIGIT");
  m_edits[3]->SetInputClass("STRING DIGIT");
  TransferDataToWindow();
  CentreOnParent();
}

bool CVybbRowColDlg::TransferDataToWindow() {
  // ChangeValue sends no event, so the upper-case handler of the column box stays out of this.
  for (size_t i = 0; i < 4; ++i) m_edits[i]->ChangeValue(W(m_form.m_text[i]));
  return true;
}

bool CVybbRowColDlg::TransferDataFromWindow() {
  for (size_t i = 0; i < 4; ++i) m_form.m_text[i] = m_edits[i]->CurrentText();
  return true;
}

// Steps one box by way of the form. What has been typed is fetched first; otherwise the step would
// start from the form's older text, and writing the boxes back would wipe out the typing.
bool CVybbRowColDlg::SpinBox(int box, bool up) {
  TransferDataFromWindow();
  if (!m_form.Spin(box, up)) {
    // A refused step leaves all four boxes as they are.
    wxBell();
    return false;
  }
  TransferDataToWindow();
  return true;
}

// Checks the form's texts, not the boxes, so TransferDataFromWindow must have run before. Validate
// gives the number of the box at fault, which gets the focus after the message, or a negative
// number when all is well.
bool CVybbRowColDlg::ValidateData() {
  std::string message;
  const int box = m_form.Validate(message);
  if (box < 0) return true;
  vy::ui::MessageBox(message, vy::ui::Buttons::Ok, vy::ui::Icon::Warning, "岱湖帆软件");
  Focus(m_edits[size_t(box)]);
  return false;
}

// --- CVybbAlignDlg --------------------------------------------------------------------

CVybbAlignDlg::CVybbAlignDlg(int h, int v, bool fh, bool fv, bool several, wxWindow* parent)
    : CVyDlg(IDD_ALIGN, parent, 128, W("对齐格式")), m_form(h, v, fh, fv, several) {
  // The place in this list is the form's radio number: 0 to 7 are horizontal, in the order of the
  // command codes 0 to 7, and 8 to 11 are vertical. The labels and the form's m_checked must keep
  // the same order.
  const char* texts[CVybbAlignForm::kRadios] = {"居左(&A)",     "居右(&B)",     "居中(&C)",     "分散(&D)",
                                                "跨栏居左(&E)", "跨栏居右(&F)", "跨栏居中(&G)", "跨栏分散(&H)",
                                                "居中(&I)",     "靠下(&J)",     "靠上(&K)",     "跨行(&L)"};
  auto* groups = new wxBoxSizer(wxHORIZONTAL);
  for (int g = 0; g < 2; ++g) {
    auto* box = new wxStaticBoxSizer(wxVERTICAL, this, W(g ? "垂直对齐" : "水平对齐"));
    auto* grid = new wxFlexGridSizer(g ? 1 : 2, 4, 16);
    // A group may have none of its radios set: a hidden radio leads each
    // group and is set for none.
    m_none[size_t(g)] = new wxRadioButton(box->GetStaticBox(), wxID_ANY, wxString(), wxDefaultPosition, wxDefaultSize,
                                          wxRB_GROUP);
    m_none[size_t(g)]->Hide();
    // These radios have no wxRB_GROUP, so they join the group that the hidden one before them
    // opened. The first pass makes 0 to 7, the second 8 and up.
    for (int i = g ? 8 : 0; i < (g ? CVybbAlignForm::kRadios : 8); ++i) {
      auto* r = new wxRadioButton(box->GetStaticBox(), IDC_ALIGN_FIRST + i, W(texts[i]));
      r->Bind(wxEVT_RADIOBUTTON, [this, i](wxCommandEvent&) { ClickRadio(i); });
      m_radios[size_t(i)] = r;
    }
    // The vertical radios form one column. The horizontal grid has two and fills row by row, so
    // its radios are added as 0, 4, 1, 5 and so on, which puts each plain alignment beside its
    // spanning counterpart.
    if (g) {
      for (int i = 8; i < CVybbAlignForm::kRadios; ++i) grid->Add(m_radios[size_t(i)]);
    } else {
      // Within one cell on the left, across columns on the right.
      for (int i = 0; i < 4; ++i) grid->Add(m_radios[size_t(i)]), grid->Add(m_radios[size_t(i + 4)]);
    }
    box->Add(grid, 0, wxALL, 8);
    groups->Add(box, 0, wxEXPAND | wxALL, 6);
  }
  auto* top = new wxBoxSizer(wxVERTICAL);
  top->Add(groups, 0, wxALL, 6);
  top->Add(OkCancel(this, "&S.确认", "&X.取消"), 0, wxALIGN_RIGHT | wxLEFT | wxRIGHT | wxBOTTOM, 12);
  SetSizerAndFit(top);
}

void CVybbAlignDlg::OnInitDialog() {
  CVyDlg::OnInitDialog();
  // Which radios can be used is settled once, at the start; later clicks change only which are
  // set.
  for (int i = 0; i < CVybbAlignForm::kRadios; ++i) m_radios[size_t(i)]->Enable(m_form.Enabled(i));
  TransferDataToWindow();
  CentreOnParent();
}

bool CVybbAlignDlg::TransferDataToWindow() {
  bool any[2] = {false, false};
  for (int i = 0; i < CVybbAlignForm::kRadios; ++i)
    if (m_form.m_checked[size_t(i)]) {
      // Setting a radio clears the others of its group, and doing it from code sends no click
      // event, so ClickRadio is not entered again.
      m_radios[size_t(i)]->SetValue(true);
      any[i < 8 ? 0 : 1] = true;
    }
  // A group in which the form has nothing checked gets its hidden radio set, which is what clears
  // the visible ones.
  for (size_t g = 0; g < 2; ++g)
    if (!any[g]) m_none[g]->SetValue(true);
  return true;
}

// wx has already set the clicked radio by now. The form decides what the click means, and the
// transfer then shows its answer in both groups, even where that differs from what wx set.
void CVybbAlignDlg::ClickRadio(int radio) {
  m_form.Click(radio);
  TransferDataToWindow();
}

bool CVybbAlignDlg::ValidateData() {
  // Accept must run before the caller passes the form on to ApplyAlignmentCode. No combination is
  // refused, hence the fixed true.
  m_form.Accept();
  return true;
}

// --- CVybbNumFmtDlg -------------------------------------------------------------------

CVybbNumFmtDlg::CVybbNumFmtDlg(int fewest, int most, bool same, wxWindow* parent)
    : CVyDlg(IDD_NUMBER_FORMAT, parent, 128, W("岱湖帆软件")), m_form(fewest, most, same) {
  auto* top = new wxBoxSizer(wxVERTICAL);
  auto* heading = new wxStaticText(this, wxID_ANY, W("单 元 数 据 格 式"));
  heading->SetFont(heading->GetFont().Bold());
  top->Add(heading, 0, wxALIGN_CENTER | wxTOP, 10);
  auto* kinds = new wxBoxSizer(wxHORIZONTAL);
  m_keep = new wxCheckBox(this, IDC_NF_KEEP, W("保持原状"));
  // wxRB_GROUP starts the pair, and the text radio after it joins.
  m_numeric = new wxRadioButton(this, IDC_NF_NUMERIC, W("&N.数值型"), wxDefaultPosition, wxDefaultSize, wxRB_GROUP);
  m_text = new wxRadioButton(this, IDC_NF_TEXT, W("&C.文字型"));
  kinds->Add(m_keep, 0, wxRIGHT, 16);
  kinds->Add(m_numeric, 0, wxRIGHT, 10);
  kinds->Add(m_text);
  top->Add(kinds, 0, wxALL, 10);
  auto* range = new wxStaticBoxSizer(wxHORIZONTAL, this, W("小数范围"));
  // Controls inside a static box are created as children of the box itself, as wx advises, not of
  // the dialog.
  wxWindow* rb = range->GetStaticBox();
  // Both number boxes are read-only: their texts come from the form, and only the spins step them.
  // So there is nothing to read back, unlike in the row and column dialog.
  m_fewest = new wxTextCtrl(rb, IDC_NF_FEWEST, wxString(), wxDefaultPosition, wxSize(80, -1), wxTE_READONLY);
  m_fewestSpin = Spin(rb, IDC_NF_FEWEST_SPIN);
  m_most = new wxTextCtrl(rb, IDC_NF_MOST, wxString(), wxDefaultPosition, wxSize(80, -1), wxTE_READONLY);
  m_mostSpin = Spin(rb, IDC_NF_MOST_SPIN);
  range->Add(new wxStaticText(rb, wxID_ANY, W("至少保留")), 0, wxALIGN_CENTER_VERTICAL | wxLEFT, 6);
  range->Add(m_fewest, 0, wxALIGN_CENTER_VERTICAL | wxLEFT, 4);
  range->Add(m_fewestSpin, 0, wxALIGN_CENTER_VERTICAL);
  range->Add(new wxStaticText(rb, wxID_ANY, W("最多保留")), 0, wxALIGN_CENTER_VERTICAL | wxLEFT, 12);
  range->Add(m_most, 0, wxALIGN_CENTER_VERTICAL | wxLEFT, 4);
  range->Add(m_mostSpin, 0, wxALIGN_CENTER_VERTICAL | wxRIGHT, 6);
  top->Add(range, 0, wxEXPAND | wxLEFT | wxRIGHT, 10);
  auto* preview = new wxStaticBoxSizer(wxVERTICAL, this, W("格式预览"));
  m_preview = new wxPanel(preview->GetStaticBox(), IDC_PREVIEW, wxDefaultPosition, wxSize(300, 110));
  m_preview->Bind(wxEVT_PAINT, &CVybbNumFmtDlg::DrawPreview, this);
  preview->Add(m_preview, 1, wxEXPAND | wxALL, 4);
  top->Add(preview, 1, wxEXPAND | wxALL, 10);
  top->Add(OkCancel(this, "确认", "取消"), 0, wxALIGN_RIGHT | wxLEFT | wxRIGHT | wxBOTTOM, 10);
  SetSizerAndFit(top);

  // The flag says which limit a spin moves: false the fewest decimals, true the most. Inside this
  // loop it hides the constructor's parameter of the same name. Each handler steps first and then
  // vetoes, so the spin stays at 0.
  for (auto [spin, most] : {std::pair{m_fewestSpin, false}, std::pair{m_mostSpin, true}}) {
    spin->Bind(wxEVT_SPIN_UP, [this, most = most](wxSpinEvent& e) { SpinBox(most, true), e.Veto(); });
    spin->Bind(wxEVT_SPIN_DOWN, [this, most = most](wxSpinEvent& e) { SpinBox(most, false), e.Veto(); });
  }
  m_keep->Bind(wxEVT_CHECKBOX, [this](wxCommandEvent&) { ToggleKeep(); });
  m_numeric->Bind(wxEVT_RADIOBUTTON, [this](wxCommandEvent&) { ChooseType(true); });
  m_text->Bind(wxEVT_RADIOBUTTON, [this](wxCommandEvent&) { ChooseType(false); });
  // The read-only boxes pass the focus on.
  for (wxTextCtrl* box : {m_fewest, m_most})
    box->Bind(wxEVT_SET_FOCUS, [box](wxFocusEvent& e) {
      e.Skip();
      // The move waits until the focus event is over, because shifting the focus from inside its
      // own handler can confuse the window system.
      box->CallAfter([box] { box->Navigate(); });
    });
}

void CVybbNumFmtDlg::OnInitDialog() {
  CVyDlg::OnInitDialog();
  TransferDataToWindow();
  CentreOnParent();
}

// Rewrites every control from the form. The two radios are set to opposite values, so exactly one
// is on.
bool CVybbNumFmtDlg::TransferDataToWindow() {
  m_keep->SetValue(m_form.m_bKeep);
  m_numeric->SetValue(m_form.m_bNumeric);
  m_text->SetValue(!m_form.m_bNumeric);
  m_fewest->ChangeValue(W(m_form.m_fewestText));
  m_most->ChangeValue(W(m_form.m_mostText));
  // The form alone decides whether the spins work, so their state is renewed with each change.
  m_fewestSpin->Enable(m_form.SpinsEnabled());
  m_mostSpin->Enable(m_form.SpinsEnabled());
  // The preview is drawn from the form at paint time and would show the old format until something
  // else caused a repaint.
  m_preview->Refresh();
  return true;
}

void CVybbNumFmtDlg::Refill() { TransferDataToWindow(); }

// Moves one of the two limits by a step. If the form refuses, the bell rings and the display
// stays; otherwise everything is refilled, because the preview and perhaps the other limit depend
// on the step.
bool CVybbNumFmtDlg::SpinBox(bool most, bool up) {
  if (!m_form.Spin(most, up)) {
    wxBell();
    return false;
  }
  Refill();
  return true;
}

void CVybbNumFmtDlg::ToggleKeep() {
  m_form.ToggleKeep();
  Refill();
  // Moves the focus on to the next control, after the refill so that the spins are already enabled
  // or disabled.
  m_keep->Navigate();
}

void CVybbNumFmtDlg::ChooseType(bool numeric) {
  m_form.SetNumeric(numeric);
  Refill();
}

void CVybbNumFmtDlg::DrawPreview(wxPaintEvent&) {
  // A paint handler has to create a wxPaintDC for its window, even if it were to draw nothing.
  wxPaintDC dc(m_preview);
  wxRect r(m_preview->GetClientSize());
  r.Deflate(2);
  dc.SetPen(*wxTRANSPARENT_PEN);
  dc.SetBrush(wxBrush(wxSystemSettings::GetColour(wxSYS_COLOUR_WINDOW)));
  dc.DrawRectangle(r);
  r.Deflate(2, 1);
  // The height is shared among five lines: a panel 110 high leaves 106 after the first inset and
  // 104 after the second, so lines stand 20 apart. A sixth line would start at or below the lower
  // edge.
  const int h = r.height / 5;
  dc.SetFont(GetFont());
  dc.SetTextForeground(wxSystemSettings::GetColour(wxSYS_COLOUR_WINDOWTEXT));
  int y = r.y;
  for (const std::string& line : m_form.PreviewLines()) {
    dc.DrawText(W(line), r.x, y);
    y += h;
  }
}

// --- CVybbLineDlg ---------------------------------------------------------------------

CVybbLineDlg::CVybbLineDlg(const CVybbDoc::BlockLines& set, wxWindow* parent)
    : CVyDlg(IDD_LINES, parent, 128, W("表线设置")), m_form(set) {
  auto* columns = new wxBoxSizer(wxHORIZONTAL);
  auto* kinds = new wxStaticBoxSizer(wxVERTICAL, this, W("类型"));
  // The place in this list is the kind: 0 top, 1 bottom, 2 left, 3 right, 4 grid. The form's
  // m_choice, m_colour and m_colourSet use the same index, and so does the preview.
  const int kindIds[5] = {IDC_KIND_TOP, IDC_KIND_BOTTOM, IDC_KIND_LEFT, IDC_KIND_RIGHT, IDC_KIND_INNER};
  const char* kindTexts[5] = {"外框上边", "外框下边", "外框左边", "外框右边", "网格线"};
  for (int k = 0; k < 5; ++k) {
    m_kinds[size_t(k)] = new wxToggleButton(kinds->GetStaticBox(), kindIds[k], W(kindTexts[k]));
    // Toggle buttons do not exclude one another by themselves. The refill after each click presses
    // the chosen one and releases the rest, and it also presses again a button that was clicked
    // while already down.
    m_kinds[size_t(k)]->Bind(wxEVT_TOGGLEBUTTON, [this, k](wxCommandEvent&) { ChooseKind(k); });
    kinds->Add(m_kinds[size_t(k)], 0, wxEXPAND | wxALL, 2);
  }
  columns->Add(kinds, 0, wxEXPAND | wxALL, 6);
  auto* styles = new wxStaticBoxSizer(wxVERTICAL, this, W("线型"));
  // The style numbers are 0 none, 1 thin, 2 thick, 3 dotted and 4 keep as is; PaintPreview relies
  // on them.
  const int styleIds[5] = {IDC_STYLE_NONE, IDC_STYLE_THIN, IDC_STYLE_THICK, IDC_STYLE_DOTTED, IDC_STYLE_KEEP};
  const char* styleTexts[5] = {"无  线", "细实线", "粗实线", "虚  线", "保持原状"};
  for (int s = 0; s < 5; ++s) {
    m_styles[size_t(s)] = new wxRadioButton(styles->GetStaticBox(), styleIds[s], W(styleTexts[s]), wxDefaultPosition,
                                            wxDefaultSize, s == 0 ? wxRB_GROUP : 0);
    m_styles[size_t(s)]->Bind(wxEVT_RADIOBUTTON, [this, s](wxCommandEvent&) { ChooseStyle(s); });
    styles->Add(m_styles[size_t(s)], 0, wxALL, 4);
  }
  columns->Add(styles, 0, wxEXPAND | wxALL, 6);
  auto* preview = new wxStaticBoxSizer(wxVERTICAL, this, W("预览"));
  m_preview = new wxPanel(preview->GetStaticBox(), IDC_PREVIEW, wxDefaultPosition, wxSize(170, 150));
  m_preview->Bind(wxEVT_PAINT, [this](wxPaintEvent&) { PaintPreview(); });
  preview->Add(m_preview, 1, wxEXPAND | wxALL, 4);
  columns->Add(preview, 1, wxEXPAND | wxALL, 6);

  auto* colours = new wxBoxSizer(wxHORIZONTAL);
  // Builds the label, the swatch and the button for one colour. The lambda borrows locals by
  // reference, as it is used only within the constructor, but its event handlers outlive that and
  // so copy what they need.
  auto swatchRow = [&](const char* label, int swatchId, int buttonId, bool back) {
    colours->Add(new wxStaticText(this, wxID_ANY, W(label)), 0, wxALIGN_CENTER_VERTICAL | wxLEFT, 12);
    auto* swatch = new wxPanel(this, swatchId, wxDefaultPosition, wxSize(70, 24), wxBORDER_SUNKEN);
    swatch->Bind(wxEVT_PAINT, [this, swatch, back](wxPaintEvent&) { PaintSwatch(swatch, back); });
    colours->Add(swatch, 0, wxALIGN_CENTER_VERTICAL | wxLEFT, 4);
    auto* button = new wxBitmapButton(this, buttonId, SeeColorBitmap());
    button->Bind(wxEVT_BUTTON, [this, back](wxCommandEvent&) { OnColourButton(back); });
    colours->Add(button, 0, wxALIGN_CENTER_VERTICAL | wxLEFT, 2);
    return swatch;
  };
  m_lineSwatch = swatchRow("线色(&C)", IDC_LINE_SWATCH, vyid::ToMenuId(ID_LINE_COLOUR), false);
  m_backSwatch = swatchRow("背景色(&B)", IDC_BACK_SWATCH, IDC_BACK_COLOUR, true);

  auto* top = new wxBoxSizer(wxVERTICAL);
  top->Add(columns, 1, wxEXPAND | wxALL, 4);
  top->Add(colours, 0, wxBOTTOM, 8);
  top->Add(OkCancel(this, "确认", "取消"), 0, wxALIGN_RIGHT | wxLEFT | wxRIGHT | wxBOTTOM, 10);
  SetSizerAndFit(top);
}

void CVybbLineDlg::OnInitDialog() {
  CVyDlg::OnInitDialog();
  TransferDataToWindow();
  CentreOnParent();
}

bool CVybbLineDlg::TransferDataToWindow() {
  for (int k = 0; k < 5; ++k) m_kinds[size_t(k)]->SetValue(k == m_form.m_kind);
  // Style belongs to the chosen kind, so the radio has to be set anew whenever the kind changes.
  m_styles[size_t(m_form.Style())]->SetValue(true);
  // The line swatch shows the colour of the chosen kind, so it too is stale after a change of
  // kind.
  m_lineSwatch->Refresh();
  m_backSwatch->Refresh();
  m_preview->Refresh();
  return true;
}

void CVybbLineDlg::ChooseKind(int kind) {
  m_form.SetKind(kind);
  TransferDataToWindow();
}

// The style goes to the kind that is chosen at the moment; the other four keep theirs.
void CVybbLineDlg::ChooseStyle(int choice) {
  m_form.SetStyle(choice);
  TransferDataToWindow();
}

void CVybbLineDlg::OnColourButton(bool back) {
  wxPanel* swatch = back ? m_backSwatch : m_lineSwatch;
  const wxRect r = swatch->GetScreenRect();
  // The popup opens directly under the swatch. GetBottom is the last row inside the rectangle,
  // hence the 1: a swatch at 100 with a height of 24 ends at 123, and the popup starts at 124.
  CVyColorPopup popup(m_form.PopupColour(back), r.GetLeft(), r.GetBottom() + 1, r.height, this);
  // Cancel leaves the form as it was. After OK the form gets the picked flag along with the colour
  // and decides itself what to do when the flag is false.
  if (popup.ShowModal() == wxID_OK) m_form.PopupResult(back, popup.m_bPicked, uint32_t(popup.m_crPicked));
  TransferDataToWindow();
}

void CVybbLineDlg::PaintSwatch(wxPanel* swatch, bool back) {
  wxPaintDC dc(swatch);
  wxRect r(swatch->GetClientSize());
  r.Deflate(2);
  // Each kind has its own line colour, while one background serves the whole block.
  const bool set = back ? m_form.m_backSet : m_form.m_colourSet[size_t(m_form.m_kind)];
  const uint32_t c = back ? m_form.m_back : m_form.m_colour[size_t(m_form.m_kind)];
  dc.SetPen(*wxTRANSPARENT_PEN);
  // With no colour set, the swatch is white and carries the words for keeping the present state,
  // which tells it from a chosen white.
  dc.SetBrush(wxBrush(set ? ToColour(c) : *wxWHITE));
  dc.DrawRectangle(r);
  if (!set) {
    dc.SetFont(GetFont());
    dc.SetTextForeground(*wxBLACK);
    dc.DrawText(W("保持原状"), r.GetTopLeft());
  }
}

void CVybbLineDlg::PaintPreview() {
  wxPaintDC dc(m_preview);
  wxRect r(m_preview->GetClientSize());
  r.Deflate(2);
  dc.SetPen(*wxTRANSPARENT_PEN);
  dc.SetBrush(wxBrush(wxSystemSettings::GetColour(wxSYS_COLOUR_WINDOW)));
  dc.DrawRectangle(r);
  // Leaves a margin in the window colour around the sample. The lines are drawn a further 4 pixels
  // in, so that background shows outside the frame as well.
  r.Deflate(20, 10);
  dc.SetBrush(wxBrush(m_form.m_backSet ? ToColour(m_form.m_back) : *wxWHITE));
  dc.DrawRectangle(r);
  r.Deflate(4);
  const int l = r.GetLeft(), t = r.GetTop(), rr = r.GetRight(), b = r.GetBottom();
  // A panel of 170 by 150 gives l 26, t 16, rr 143 and b 133, so the grid lines cross at 84, 74.
  const int mx = (l + rr) / 2, my = (t + b) / 2;
  // Kind, then its line: inner vertical and horizontal, left, top, right,
  // bottom.
  struct Segment {
    int kind;
    wxPoint a, z;
  };
  // The grid lines come first, so that the frame is drawn over their ends.
  const Segment segments[] = {{4, {mx, t}, {mx, b}}, {4, {l, my}, {rr, my}}, {2, {l, t}, {l, b}},
                              {0, {l, t}, {rr, t}},  {3, {rr, t}, {rr, b}}, {1, {l, b}, {rr, b}}};
  for (const Segment& s : segments) {
    const int style = m_form.m_choice[size_t(s.kind)];
    // Only style 0 leaves a line out. Style 4, keep as is, matches neither test below and so
    // appears as a thin solid line.
    if (style == 0) continue;
    // A kind without a colour of its own is drawn in black.
    const uint32_t c = m_form.m_colourSet[size_t(s.kind)] ? m_form.m_colour[size_t(s.kind)] : 0;
    const int width = style == 2 ? 3 : 1;
    dc.SetPen(wxPen(ToColour(c), width, style == 3 ? wxPENSTYLE_DOT : wxPENSTYLE_SOLID));
    // A thick line is moved one pixel up and to the left: a left edge at 26 is drawn at 25.
    const wxPoint shift = width == 3 ? wxPoint(-1, -1) : wxPoint(0, 0);
    dc.DrawLine(s.a + shift, s.z + shift);
  }
}
