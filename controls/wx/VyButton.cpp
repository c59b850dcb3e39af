/*
 * Draws a button entirely by hand and sends an ordinary wxEVT_BUTTON when the mouse is released
 * inside after a press. The handlers keep m_bPressed and m_bHover and ask for repaints;
 * HandlePaint derives the look from them. Hover on a flat button is found by polling: motion
 * starts a timer, which runs until HandleTimer sees that the pointer has left or the button is
 * pressed.
 */
#include "controls/wx/VyButton.h"

#include <wx/dcclient.h>
#include <wx/settings.h>

bool CVyButton::s_bHoverDrawn = false;

CVyButton::CVyButton(wxWindow* parent, wxWindowID id, const wxPoint& pos, const wxSize& size)
    : wxWindow(parent, id, pos, size, wxBORDER_NONE | wxFULL_REPAINT_ON_RESIZE), m_timer(this, 1) {
  // HandlePaint fills the whole area, so the system must not erase it first.
  SetBackgroundStyle(wxBG_STYLE_PAINT);
  Bind(wxEVT_PAINT, &CVyButton::HandlePaint, this);
  Bind(wxEVT_MOTION, &CVyButton::HandleMotion, this);
  Bind(wxEVT_LEFT_DOWN, &CVyButton::HandleDown, this);
  Bind(wxEVT_LEFT_UP, &CVyButton::HandleUp, this);
  Bind(wxEVT_TIMER, &CVyButton::HandleTimer, this);
}

void CVyButton::SetIcon(const wxBitmap& icon, int width, int height) {
  m_icon = icon;
  m_nIconWidth = width;
  m_nIconHeight = height;
  Refresh();
}

namespace {
void Draw3d(wxDC& dc, wxRect r, const wxColour& tl, const wxColour& br) {
  dc.SetPen(wxPen(tl));
  dc.DrawLine(r.GetLeft(), r.GetTop(), r.GetRight(), r.GetTop());
  dc.DrawLine(r.GetLeft(), r.GetTop(), r.GetLeft(), r.GetBottom());
  dc.SetPen(wxPen(br));
  dc.DrawLine(r.GetLeft(), r.GetBottom(), r.GetRight() + 1, r.GetBottom());
  dc.DrawLine(r.GetRight(), r.GetTop(), r.GetRight(), r.GetBottom());
}
}  // namespace

void CVyButton::HandlePaint(wxPaintEvent&) {
  wxPaintDC dc(this);
  const wxColour face = wxSystemSettings::GetColour(wxSYS_COLOUR_BTNFACE);
  const wxColour hi = wxSystemSettings::GetColour(wxSYS_COLOUR_BTNHIGHLIGHT);
  const wxColour sh = wxSystemSettings::GetColour(wxSYS_COLOUR_BTNSHADOW);
  const wxColour dark = wxSystemSettings::GetColour(wxSYS_COLOUR_3DDKSHADOW);
  wxRect r(GetClientSize());
  dc.SetBrush(wxBrush(face));
  dc.SetPen(*wxTRANSPARENT_PEN);
  dc.DrawRectangle(r);
  // With the mouse dragged off while held, the button is drawn up again, matching HandleUp, which
  // sends no click there.
  const bool down = m_bPressed && r.Contains(ScreenToClient(wxGetMousePosition()));
  wxRect iconRect = r;
  if (down) iconRect.Offset(1, 1);
  if (m_bFlat) {
    if (down)
      Draw3d(dc, r, sh, hi);
    else if (m_bHover)
      Draw3d(dc, r, hi, sh);
  } else {
    Draw3d(dc, r, down ? dark : hi, down ? hi : dark);
    wxRect in = r;
    in.Deflate(1);
    Draw3d(dc, in, down ? sh : face, down ? face : sh);
  }
  if (m_icon.IsOk()) {
    wxImage img = m_icon.ConvertToImage();
    // A 13 pixel icon in a button 16 wide keeps its 13, as the limit is 14, and starts 1 pixel in;
    // a width of 0 means as wide as fits. The outer max keeps Scale from getting a size below 1.
    const int w = std::max(1, std::min(iconRect.width - 2, m_nIconWidth ? m_nIconWidth : iconRect.width));
    const int h = std::max(1, std::min(iconRect.height - 2, m_nIconHeight ? m_nIconHeight : iconRect.height));
    dc.DrawBitmap(wxBitmap(img.Scale(w, h)), iconRect.x + (iconRect.width - w) / 2,
                  iconRect.y + (iconRect.height - h) / 2, true);
  }
}

void CVyButton::HandleMotion(wxMouseEvent& e) {
  if (m_bFlat) m_timer.Start(10);
  if (m_bPressed) Refresh();
  e.Skip();
}

void CVyButton::HandleDown(wxMouseEvent& e) {
  m_bPressed = true;
  // Capture brings the release here even when it happens outside the button.
  if (!HasCapture()) CaptureMouse();
  Refresh();
  e.Skip();
}

void CVyButton::HandleUp(wxMouseEvent& e) {
  const bool wasPressed = m_bPressed;
  m_bPressed = false;
  if (HasCapture()) ReleaseMouse();
  Refresh();
  if (wasPressed && wxRect(GetClientSize()).Contains(e.GetPosition())) {
    wxCommandEvent click(wxEVT_BUTTON, GetId());
    click.SetEventObject(this);
    ProcessWindowEvent(click);
  }
  e.Skip();
}

void CVyButton::HandleTimer(wxTimerEvent&) {
  if (m_bPressed) {
    // A press ends the hover; the next motion starts the timer again.
    m_timer.Stop();
    if (m_bHover) Refresh();
    m_bHover = false;
    s_bHoverDrawn = false;
    return;
  }
  // While the pointer is inside, the timer goes on running, since no motion event tells when it
  // has left.
  const bool inside = GetScreenRect().Contains(wxGetMousePosition());
  if (inside) {
    if (m_bFlat && !m_bHover) {
      m_bHover = true;
      s_bHoverDrawn = true;
      Refresh();
    }
    return;
  }
  m_timer.Stop();
  if (m_bHover) Refresh();
  m_bHover = false;
  s_bHoverDrawn = false;
}
