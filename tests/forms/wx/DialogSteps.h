// Acting on a modal dialog from its own event loop: steps run one per timer
// tick, and buttons pressed as a click does.
#pragma once
#include <wx/timer.h>
#include <wx/window.h>

#include <functional>
#include <vector>

namespace formtest {

struct Steps : wxTimer {
  std::vector<std::function<bool()>> steps;  // false: try again next tick
  size_t next = 0;
  void Notify() override {
    if (next < steps.size() && steps[next]()) ++next;
  }
};

inline void Press(wxWindow* dlg, int id) {
  wxWindow* b = dlg->FindWindow(id);
  wxCommandEvent e(wxEVT_BUTTON, id);
  e.SetEventObject(b ? b : dlg);
  (b ? b : dlg)->GetEventHandler()->ProcessEvent(e);
}

}  // namespace formtest
