// Ending the program cleanly from wherever it stands: at rest, with modal
// dialogs open (nested ones too), or during a long step. Deleting the main
// window from inside a dialog's loop would free the dialogs that still live
// on the stack of the code that showed them; so a request to end is taken up
// in steps, each from the event loop:
//   0. an open popup menu is closed as Escape closes it, and the next step
//      waits until the code that showed it has returned (the menu runs a
//      loop of its own inside that code, in a window or in a dialog);
//   1. the innermost open modal dialog is ended as if cancelled, and each one
//      further out once the code that showed the inner one has returned to it;
//      from the request on, every dialog and message box that code shows is
//      answered as if cancelled without being shown. A dialog in which a long
//      step (CVyLongStep) was begun stays until that step has ended; a dialog
//      shown by the step itself (its question) is ended at once;
//   2. once no modal dialog is open and no long step (CVyLongStep) lives, the
//      finish runs: the program's entry closes its main window there, which
//      ends the program through its normal exit.
// A long step learns of the request through vy::IsEndRequested() (see
// controls/VyEndRequest.h) and may stop at a safe point.
#pragma once
#include <functional>
#include <initializer_list>

#include "controls/VyEndRequest.h"

namespace vy {

// Starts watching the modal dialogs (the program's entry, once); finish is
// what ends the program once nothing is open any more.
void InstallEndHandling(std::function<void()> finish);
// Stops watching (the program's exit; tests).
void RemoveEndHandling();

// Each of these signals marks the request at once (a long step sees it at its
// next safe point, even while no event is processed) and calls
// RequestProgramEnd from the event loop.
void EndOnSignals(std::initializer_list<int> signals);

// Asks the program to end as described above. Safe to call more than once
// and from inside any dialog's loop.
void RequestProgramEnd();

// Whether a modal dialog is showing (only known while the watch is
// installed).
bool IsModalDialogOpen();
// Whether a popup menu is showing (likewise).
bool IsPopupMenuOpen();
bool IsLongStepRunning();

// A step that must reach its end or a safe point before the program may end:
// the finish and the dialog it runs in wait for it; what it shows itself is
// ended.
class CVyLongStep {
 public:
  CVyLongStep();
  ~CVyLongStep();
  CVyLongStep(const CVyLongStep&) = delete;
  CVyLongStep& operator=(const CVyLongStep&) = delete;
};

}  // namespace vy
