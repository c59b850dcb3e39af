// The please-wait window: a wait cursor and a small captionless popup with
// a picture, for the lifetime of the object. Every message box hides the
// open busy windows first. The step it covers is a long step: the program
// does not end before the object is gone.
#pragma once
#include <vector>

#include "controls/wx/VyEndRequest.h"

class wxFrame;

class CVyBusyWnd {
 public:
  CVyBusyWnd();
  ~CVyBusyWnd();
  CVyBusyWnd(const CVyBusyWnd&) = delete;
  CVyBusyWnd& operator=(const CVyBusyWnd&) = delete;

  void Hide();
  void Show();
  bool IsShown() const;
  wxFrame* GetWindow() const { return m_wnd; }

  // Hides every busy window (run before each message box).
  static void HideAll();

 private:
  vy::CVyLongStep m_step;
  wxFrame* m_wnd = nullptr;
  static std::vector<CVyBusyWnd*> s_live;
};
