// An icon button that draws itself: flat with a raised outline while the
// mouse is over it, or raised without hover (the docking bars' caption
// buttons). A click sends wxEVT_BUTTON with the button's id to its parent.
#pragma once
#include <wx/bitmap.h>
#include <wx/timer.h>
#include <wx/window.h>

class CVyButton : public wxWindow {
 public:
  CVyButton(wxWindow* parent, wxWindowID id, const wxPoint& pos = wxDefaultPosition,
            const wxSize& size = wxSize(12, 12));
  virtual void SetIcon(const wxBitmap& icon, int width, int height);

  bool m_bFlat = true;
  bool m_bPressed = false;
  // Whether the hover outline is drawn on some button (only one can be
  // under the mouse).
  static bool s_bHoverDrawn;
  bool IsHovered() const { return m_bHover; }

 private:
  void HandlePaint(wxPaintEvent& e);
  void HandleMotion(wxMouseEvent& e);
  void HandleDown(wxMouseEvent& e);
  void HandleUp(wxMouseEvent& e);
  void HandleTimer(wxTimerEvent& e);
  wxBitmap m_icon;
  int m_nIconWidth = 0, m_nIconHeight = 0;
  bool m_bHover = false;
  wxTimer m_timer;
};
