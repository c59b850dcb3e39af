/*
 * Draws a row of tabs and turns clicks on them into selection changes. No layout is stored:
 * painting and hit testing both ask GetTabRects, which works the rectangles out from the texts,
 * the font and the client width, so what is drawn and what is clicked agree. The selected index is
 * -1 or a valid tab. Only a click reaches the listener; AddTab and SetSelection change the
 * selection silently.
 */
#include "shell/wx/VyTabStrip.h"

#include <wx/dcbuffer.h>
#include <wx/settings.h>

#include <algorithm>

namespace {
constexpr int kIcon = 16;
constexpr int kPad = 4;
}  // namespace

CVyTabStrip::CVyTabStrip(wxWindow* parent, wxWindowID id)
    : wxControl(parent, id, wxDefaultPosition, wxDefaultSize, wxBORDER_NONE | wxFULL_REPAINT_ON_RESIZE) {
  // wxAutoBufferedPaintDC in HandlePaint needs this style; the handler then fills the whole
  // background itself.
  SetBackgroundStyle(wxBG_STYLE_PAINT);
  Bind(wxEVT_PAINT, &CVyTabStrip::HandlePaint, this);
  Bind(wxEVT_LEFT_DOWN, &CVyTabStrip::HandleLeftDown, this);
}

int CVyTabStrip::AddTab(const wxString& text, int image) {
  m_tabs.push_back({text, image});
  // With nothing selected, adding a tab selects tab 0.
  if (m_nSelected < 0) m_nSelected = 0;
  Refresh();
  return GetCount() - 1;
}

wxString CVyTabStrip::GetTabText(int index) const {
  return index >= 0 && index < GetCount() ? m_tabs[index].text : wxString();
}

void CVyTabStrip::SetTabText(int index, const wxString& text) {
  if (index < 0 || index >= GetCount()) return;
  m_tabs[index].text = text;
  Refresh();
}

void CVyTabStrip::SetSelection(int index) {
  // An index out of range clears the selection instead of keeping the old one.
  m_nSelected = index >= 0 && index < GetCount() ? index : -1;
  Refresh();
}

bool CVyTabStrip::HasIcon(const Tab& tab) const {
  return m_images && tab.image >= 0 && tab.image < m_images->GetImageCount();
}

int CVyTabStrip::NaturalWidth(const Tab& tab, bool icons) const {
  int w = 2 * kPad + GetTextExtent(tab.text).x;
  if (icons && HasIcon(tab)) w += kIcon + 2;
  return w;
}

bool CVyTabStrip::IconsFit() const {
  int total = 0;
  for (const Tab& t : m_tabs) total += NaturalWidth(t, true);
  return total <= GetClientSize().x - 4;
}

std::vector<wxRect> CVyTabStrip::GetTabRects() const {
  std::vector<wxRect> rects;
  const wxSize size = GetClientSize();
  // Tabs too wide for the strip lose their icons first, then share the
  // width in proportion.
  const bool icons = IconsFit();
  int total = 0;
  for (const Tab& t : m_tabs) total += NaturalWidth(t, icons);
  const int avail = std::max(0, size.x - 4);
  int x = 2;
  for (const Tab& t : m_tabs) {
    int w = NaturalWidth(t, icons);
    // Widths of 100, 60 and 40 in 150 pixels become 75, 45 and 30. The division rounds down, so
    // the tabs never pass the right margin.
    if (total > avail && total > 0) w = w * avail / total;
    rects.emplace_back(x, 0, w, size.y - 2);
    x += w;
  }
  return rects;
}

int CVyTabStrip::HitTest(const wxPoint& pt) const {
  const std::vector<wxRect> rects = GetTabRects();
  for (size_t i = 0; i < rects.size(); ++i)
    if (rects[i].Contains(pt)) return static_cast<int>(i);
  return -1;
}

wxSize CVyTabStrip::DoGetBestSize() const {
  int w = 4;
  // Counts the icons even when the strip is now too narrow to show them, so the result does not
  // depend on the current width.
  for (const Tab& t : m_tabs) w += NaturalWidth(t, true);
  return wxSize(w, std::max(kIcon, GetCharHeight()) + 8);
}

void CVyTabStrip::HandlePaint(wxPaintEvent&) {
  wxAutoBufferedPaintDC dc(this);
  const wxColour face = wxSystemSettings::GetColour(wxSYS_COLOUR_BTNFACE);
  const wxColour shadow = wxSystemSettings::GetColour(wxSYS_COLOUR_BTNSHADOW);
  const wxColour light = wxSystemSettings::GetColour(wxSYS_COLOUR_WINDOW);
  dc.SetBackground(wxBrush(face));
  dc.Clear();
  dc.SetFont(GetFont());
  const std::vector<wxRect> rects = GetTabRects();
  const bool icons = IconsFit();
  dc.SetPen(wxPen(shadow));
  dc.DrawLine(0, 0, GetClientSize().x, 0);
  for (size_t i = 0; i < rects.size(); ++i) {
    wxRect r = rects[i];
    const bool sel = static_cast<int>(i) == m_nSelected;
    // Puts the selected tab's bottom border one pixel below the others: at y 22 instead of 21 in a
    // strip 24 high.
    if (sel) r.Inflate(0, 1);
    dc.SetBrush(wxBrush(sel ? light : face));
    dc.SetPen(wxPen(shadow));
    dc.DrawRectangle(r.x, r.y - 1, r.width, r.height + 1);
    if (sel) {
      dc.SetPen(wxPen(light));
      dc.DrawLine(r.x + 1, r.y - 1, r.GetRight(), r.y - 1);
    }
    // Keeps the text of a narrowed tab off its neighbour.
    dc.SetClippingRegion(r);
    int x = r.x + kPad;
    const Tab& t = m_tabs[i];
    if (icons && HasIcon(t)) {
      m_images->Draw(t.image, dc, x, r.y + (r.height - kIcon) / 2, wxIMAGELIST_DRAW_TRANSPARENT);
      x += kIcon + 2;
    }
    dc.SetTextForeground(wxSystemSettings::GetColour(wxSYS_COLOUR_BTNTEXT));
    dc.DrawText(t.text, x, r.y + (r.height - dc.GetCharHeight()) / 2);
    // Clipping regions intersect, so one left set would cut away the next tab.
    dc.DestroyClippingRegion();
  }
}

void CVyTabStrip::HandleLeftDown(wxMouseEvent& e) {
  const int hit = HitTest(e.GetPosition());
  if (hit < 0 || hit == m_nSelected) return;
  m_nSelected = hit;
  Refresh();
  if (m_onChange) m_onChange(hit);
}
