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
  // stoppable: the window carries a stop button (see Stopped).
  explicit CVyBusyWnd(bool stoppable = false);
  ~CVyBusyWnd();
  CVyBusyWnd(const CVyBusyWnd&) = delete;
  CVyBusyWnd& operator=(const CVyBusyWnd&) = delete;

  void Hide();
  void Show();
  bool IsShown() const;
  // For a step that may stop between its units of work: now and then lets
  // the busy window (and only it) take its clicks; true once the stop
  // button was pressed or the program is asked to end.
  bool Stopped();
  wxFrame* GetWindow() const { return m_wnd; }

  // Hides every busy window (run before each message box).
  static void HideAll();

 private:
  vy::CVyLongStep m_step;
  wxFrame* m_wnd = nullptr;
  bool m_stoppable = false;
  bool m_stopped = false;
  long long m_lastYield = 0;  // ms
  static std::vector<CVyBusyWnd*> s_live;
};
