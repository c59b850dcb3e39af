/*
 * Lets the user choose a font face, size, four effects and a colour, keeping every choice in
 * m_state rather than in the controls. The constructor builds the controls and binds their events,
 * and OnInitDialog fills the lists and selects the starting values. From then on each handler
 * writes its choice to m_state and refreshes the preview, whose paint handler reads the font and
 * colour back from there. OK ends in ValidateData, which has m_state accept the choices.
 */
#include "controls/wx/VyFontDlg.h"

#include <wx/bmpbuttn.h>
#include <wx/button.h>
#include <wx/dcclient.h>
#include <wx/fontenum.h>
#include <wx/panel.h>
#include <wx/settings.h>
#include <wx/sizer.h>
#include <wx/statbox.h>
#include <wx/stattext.h>

#include <algorithm>
#include <set>

#include "controls/wx/VyColorPopup.h"
#include "platform/text/wx/WxText.h"

namespace {
// Red is in the lowest byte: 0xFF8000 gives red 0, green 128, blue 255.
wxColour ToColour(VyColorRef c) { return wxColour(c & 0xFF, (c >> 8) & 0xFF, (c >> 16) & 0xFF); }
// The height is used as a point size and raised to at least 1, so 0 or a negative height still
// gives a usable font. Weight becomes a yes or no: 700 is bold, 600 is not.
wxFont ToWxFont(const VyFontChoice& f) {
  wxFontInfo info(std::max(1, f.height));
  info.FaceName(vy::ToWx(f.face)).Bold(f.weight >= 700).Italic(f.italic).Underlined(f.underline)
      .Strikethrough(f.strikeOut);
  return wxFont(info);
}
}  // namespace

CVyFontDlg::CVyFontDlg(const VyFontChoice& font, VyColorRef colour, const std::string& mixed, wxWindow* parent)
    : CVyDlg(830, parent, 128, vy::ToWx("字体")), m_state(font, colour, mixed) {
  auto* top = new wxBoxSizer(wxVERTICAL);
  auto* lists = new wxBoxSizer(wxHORIZONTAL);
  auto* faceCol = new wxBoxSizer(wxVERTICAL);
  faceCol->Add(new wxStaticText(this, wxID_ANY, vy::ToWx("字体(&F)")));
  m_faces = new wxListBox(this, 1000, wxDefaultPosition, wxSize(200, 160), 0, nullptr, wxLB_SINGLE | wxLB_SORT);
  faceCol->Add(m_faces, 1, wxEXPAND);
  lists->Add(faceCol, 1, wxEXPAND | wxALL, 4);
  auto* sizeCol = new wxBoxSizer(wxVERTICAL);
  sizeCol->Add(new wxStaticText(this, wxID_ANY, vy::ToWx("字号(&S)")));
  // Left unsorted, unlike the faces: sorting as text would put 10 before 8.
  m_sizes = new wxListBox(this, 1001, wxDefaultPosition, wxSize(60, 160), 0, nullptr, wxLB_SINGLE);
  sizeCol->Add(m_sizes, 1, wxEXPAND);
  lists->Add(sizeCol, 0, wxEXPAND | wxALL, 4);
  top->Add(lists, 1, wxEXPAND);

  auto* effects = new wxStaticBoxSizer(wxVERTICAL, this, vy::ToWx("特殊效果"));
  // Only the tab strip is wanted, hence the height of 28 and the empty pages. One set of radio
  // buttons below serves all four tabs.
  m_tabs = new wxNotebook(effects->GetStaticBox(), 1010, wxDefaultPosition, wxSize(-1, 28));
  // The page index is cast straight to VyEffect, so the order of these captions must match that
  // enum.
  for (const char* t : {"加粗", "斜体", "下划线", "删除线"}) m_tabs->AddPage(new wxPanel(m_tabs), vy::ToWx(t));
  effects->Add(m_tabs, 0, wxEXPAND);
  auto* radios = new wxBoxSizer(wxHORIZONTAL);
  // wxRB_GROUP starts the group and the next two buttons join it, so this one must be created
  // first.
  m_on = new wxRadioButton(effects->GetStaticBox(), 1007, vy::ToWx("需要"), wxDefaultPosition, wxDefaultSize,
                           wxRB_GROUP);
  m_off = new wxRadioButton(effects->GetStaticBox(), 1008, vy::ToWx("不需要"));
  m_keep = new wxRadioButton(effects->GetStaticBox(), 1009, vy::ToWx("保持原状"));
  for (wxRadioButton* r : {m_on, m_off, m_keep}) radios->Add(r, 0, wxALL, 4);
  effects->Add(radios);
  auto* colourRow = new wxBoxSizer(wxHORIZONTAL);
  colourRow->Add(new wxStaticText(effects->GetStaticBox(), wxID_ANY, vy::ToWx("颜色(&C)")), 0,
                 wxALIGN_CENTER_VERTICAL | wxALL, 4);
  m_sample = new wxPanel(effects->GetStaticBox(), 1033, wxDefaultPosition, wxSize(90, 22), wxBORDER_SUNKEN);
  colourRow->Add(m_sample, 0, wxALIGN_CENTER_VERTICAL);
  m_colourButton = new wxBitmapButton(effects->GetStaticBox(), 1032, SeeColorBitmap());
  colourRow->Add(m_colourButton, 0, wxALIGN_CENTER_VERTICAL | wxLEFT, 4);
  effects->Add(colourRow);
  top->Add(effects, 0, wxEXPAND | wxALL, 4);

  auto* previewBox = new wxStaticBoxSizer(wxVERTICAL, this, vy::ToWx("预  览"));
  m_preview = new wxPanel(previewBox->GetStaticBox(), 1016, wxDefaultPosition, wxSize(300, 60));
  previewBox->Add(m_preview, 1, wxEXPAND);
  top->Add(previewBox, 0, wxEXPAND | wxALL, 4);
  auto* buttons = new wxBoxSizer(wxHORIZONTAL);
  buttons->Add(new wxButton(this, wxID_OK, vy::ToWx("确定")), 0, wxALL, 4);
  buttons->Add(new wxButton(this, wxID_CANCEL, vy::ToWx("取消")), 0, wxALL, 4);
  top->Add(buttons, 0, wxALIGN_RIGHT);
  SetSizerAndFit(top);

  m_tabs->Bind(wxEVT_NOTEBOOK_PAGE_CHANGED, [this](wxBookCtrlEvent&) { ShowEffect(); });
  // Applies a radio button's state to the effect of the current tab: with the third tab open,
  // "不需要" sets VyEffect(2) to Off. GetSelection gives -1 when no page is selected, which counts as
  // the first tab.
  auto choose = [this](VyEffectState s) {
    const int tab = std::max(0, m_tabs->GetSelection());
    m_state.SetEffect(VyEffect(tab), s);
    m_preview->Refresh();
  };
  m_on->Bind(wxEVT_RADIOBUTTON, [choose](wxCommandEvent&) { choose(VyEffectState::On); });
  m_off->Bind(wxEVT_RADIOBUTTON, [choose](wxCommandEvent&) { choose(VyEffectState::Off); });
  m_keep->Bind(wxEVT_RADIOBUTTON, [choose](wxCommandEvent&) { choose(VyEffectState::Keep); });
  m_faces->Bind(wxEVT_LISTBOX, [this](wxCommandEvent&) {
    m_state.ChooseFace(vy::FromWx(m_faces->GetStringSelection()));
    m_preview->Refresh();
  });
  m_sizes->Bind(wxEVT_LISTBOX, [this](wxCommandEvent&) {
    m_state.ChooseSize(vy::FromWx(m_sizes->GetStringSelection()));
    m_preview->Refresh();
  });
  m_colourButton->Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { OnColourButton(); });
  m_sample->Bind(wxEVT_PAINT, &CVyFontDlg::PaintSample, this);
  m_preview->Bind(wxEVT_PAINT, &CVyFontDlg::PaintPreview, this);
}

void CVyFontDlg::OnInitDialog() {
  CVyDlg::OnInitDialog();
  std::set<wxString> seen;
  // Names starting with "@" are left out, and the set drops names the enumerator reports twice.
  // Their order doesn't matter, as the list box sorts itself.
  wxArrayString faces = wxFontEnumerator::GetFacenames();
  for (const wxString& f : faces)
    if (!f.StartsWith("@") && seen.insert(f).second) m_faces->Append(f);
  for (int s : FontSizeList()) m_sizes->Append(wxString::Format("%d", s));
  const std::string face = m_state.InitialFace();
  // Selecting from code raises no wxEVT_LISTBOX, so showing the starting face and size doesn't
  // count as a choice in m_state. An empty name leaves the list without a selection.
  if (!face.empty()) m_faces->SetStringSelection(vy::ToWx(face));
  const std::string size = m_state.InitialSize();
  if (!size.empty()) m_sizes->SetStringSelection(vy::ToWx(size));
  ShowEffect();
}

// Brings the radio buttons in line with the current tab's effect. SetValue sends no radio event,
// so switching tabs never writes to m_state.
void CVyFontDlg::ShowEffect() {
  const int tab = std::max(0, m_tabs->GetSelection());
  switch (m_state.Effect(VyEffect(tab))) {
    case VyEffectState::On: m_on->SetValue(true); break;
    case VyEffectState::Off: m_off->SetValue(true); break;
    case VyEffectState::Keep: m_keep->SetValue(true); break;
  }
  m_preview->Refresh();
}

void CVyFontDlg::OnColourButton() {
  const wxRect r = m_sample->GetScreenRect();
  // The popup gets screen coordinates just under the sample. GetBottom is the last row inside the
  // rectangle, hence the + 1: a sample at y 100 and 22 high ends at 121, and the popup gets 122.
  CVyColorPopup popup(m_state.PopupColour(), r.GetLeft(), r.GetBottom() + 1, r.height, this);
  // Cancelling the popup leaves the colour state as it was.
  if (popup.ShowModal() == wxID_OK) m_state.PopupResult(popup.m_bPicked, VyColorRef(popup.m_crPicked));
  m_sample->Refresh();
  m_preview->Refresh();
}

void CVyFontDlg::PaintSample(wxPaintEvent&) {
  wxPaintDC dc(m_sample);
  wxRect r(m_sample->GetClientSize());
  r.Deflate(2);
  dc.SetPen(*wxTRANSPARENT_PEN);
  dc.SetBrush(wxBrush(ToColour(m_state.SampleColour())));
  dc.DrawRectangle(r);
  // With no colour given, the caption "保持原状" is drawn over the fill to show that the colour stays
  // unchanged.
  if (!m_state.ColourGiven()) {
    dc.SetTextForeground(*wxBLACK);
    dc.DrawText(vy::ToWx("保持原状"), r.GetTopLeft());
  }
}

void CVyFontDlg::PaintPreview(wxPaintEvent&) {
  wxPaintDC dc(m_preview);
  wxRect r(m_preview->GetClientSize());
  r.Deflate(2);
  dc.SetPen(*wxTRANSPARENT_PEN);
  dc.SetBrush(wxBrush(wxSystemSettings::GetColour(wxSYS_COLOUR_WINDOW)));
  dc.DrawRectangle(r);
  r.Deflate(2);
  // Keeps a large font from painting over the margin around the sample text.
  dc.SetClippingRegion(r);
  dc.SetFont(ToWxFont(m_state.PreviewFont()));
  dc.SetTextForeground(ToColour(m_state.PreviewColour()));
  dc.SetTextBackground(wxSystemSettings::GetColour(wxSYS_COLOUR_WINDOW));
  dc.SetBackgroundMode(wxBRUSHSTYLE_SOLID);
  const wxString text = vy::ToWx("岱湖帆软件Good 598");
  const wxSize ext = dc.GetTextExtent(text);
  // The text stands on the bottom edge. In a client area 60 high the two deflations leave rows 4
  // to 55, so text 20 high starts at 36. Text higher than the 52 rows loses its top, not its foot.
  dc.DrawText(text, r.GetLeft(), r.GetBottom() + 1 - ext.y);
}

// Accept is called only here, so Cancel closes the dialog without it. No choice is refused.
bool CVyFontDlg::ValidateData() {
  m_state.Accept();
  return true;
}
