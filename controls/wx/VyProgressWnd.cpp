/*
 * Shows a bordered popup whose bar and percentage advance as work proceeds. Create has to succeed
 * first, because it makes the bar panel and sets the range; ShowProgress then resets the position
 * and shows the window, and Step is called as work advances. The panel's paint handler does the
 * drawing and reads position and range from the shared members.
 */
#include "controls/wx/VyProgressWnd.h"

#include <wx/app.h>
#include <wx/dcclient.h>
#include <wx/panel.h>
#include <wx/settings.h>
#include <wx/sizer.h>

#include "common/AppAccess.h"
#include "controls/VyProgress.h"
#include "platform/text/wx/WxText.h"

CVyProgressWnd::CVyProgressWnd(wxWindow* parent) { (void)parent; }

bool CVyProgressWnd::Create(int range, wxWindow* parent) {
  m_nRange = range;
  if (!wxDialog::Create(parent, 801, wxString(), wxDefaultPosition, wxDefaultSize, wxBORDER_SIMPLE)) return false;
  m_bar = new wxPanel(this, 1000, wxDefaultPosition, wxSize(240, 22));
  auto* s = new wxBoxSizer(wxVERTICAL);
  s->Add(m_bar, 0, wxALL, 8);
  SetSizerAndFit(s);
  // The toolkit paints only from paint events, so the bar redraws there too.
  m_bar->Bind(wxEVT_PAINT, [this](wxPaintEvent&) {
    wxPaintDC dc(m_bar);
    Paint(dc);
  });
  if (auto* main = static_cast<wxWindow*>(GetMainWindowHandle())) {
    const wxRect r = main->GetScreenRect();
    int x, y;
    // wxRect::GetBottom is the last row inside the rectangle, so one is added to pass the edge
    // just below the main window.
    ProgressPlace(r.x, r.width, r.GetBottom() + 1, GetSize().x, GetSize().y, &x, &y);
    Move(x, y);
  } else {
    Centre();
  }
  return true;
}

void CVyProgressWnd::ShowProgress() {
  m_nPos = 1;
  Show();
  Update();
}

// Update paints at once, so the bar moves even while a long loop keeps events waiting. The paint
// comes before the position advances, so the first step after ShowProgress draws position 1.
void CVyProgressWnd::Step() {
  if (m_bar) {
    m_bar->Refresh();
    m_bar->Update();
  }
  m_nPos = ProgressNext(m_nPos, m_nRange);
}

void CVyProgressWnd::Paint(wxDC& dc) {
  wxRect r(m_bar->GetClientSize());
  r.Deflate(2);
  const wxString text = vy::ToWx(ProgressText(m_nPos, m_nRange));
  const int split = ProgressSplit(r.x, r.width, m_nPos, m_nRange);
  const wxSize ext = dc.GetTextExtent(text);
  const int tx = r.x + r.width / 2 - 16;
  const int ty = std::max(r.y, r.y + (r.height - ext.y) / 2);
  const wxColour bar(m_crBar & 0xFF, (m_crBar >> 8) & 0xFF, (m_crBar >> 16) & 0xFF);
  const wxColour window = wxSystemSettings::GetColour(wxSYS_COLOUR_WINDOW);
  const wxColour windowText = wxSystemSettings::GetColour(wxSYS_COLOUR_WINDOWTEXT);
  const wxRect left(r.x, r.y, split - r.x, r.height), right(split, r.y, r.GetRight() + 1 - split, r.height);
  // The text is drawn twice at the same place, each time clipped to one part, so its colour flips
  // exactly at the split even in the middle of a digit.
  for (int part = 0; part < 2; ++part) {
    const wxRect& p = part == 0 ? left : right;
    if (p.width <= 0) continue;
    wxDCClipper clip(dc, p);
    dc.SetPen(*wxTRANSPARENT_PEN);
    dc.SetBrush(wxBrush(part == 0 ? bar : window));
    dc.DrawRectangle(p);
    dc.SetTextForeground(part == 0 ? window : windowText);
    dc.DrawText(text, tx, ty);
  }
}

void CVyProgressWnd::HideProgress() { Hide(); }
