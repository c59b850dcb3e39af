// Whether the program has been asked to end: a signal (log-out, shutdown,
// kill, Ctrl+C) or the main window closed while a dialog or a long step was
// still open. The window side (controls/wx/VyEndRequest.h) sets it, ends the
// open dialogs and then closes the main window; this part needs no window,
// so that the logic of a long step can ask.
//
// A long step (backup, carry-over, computations) may test IsEndRequested()
// at its safe points, places between whole units of work where stopping
// leaves nothing half-written: there it rolls back what it has not committed
// and returns as if cancelled, without a message. A step that cannot stop
// half-way (a restore after the drop) does not ask and runs to its end; the
// program ends once it has returned. Either way it should run under a
// CVyLongStep (every CVyBusyWnd holds one).
#pragma once

namespace vy {

bool IsEndRequested();
// Marks the request. Safe inside a signal handler.
void MarkEndRequested();
// Forgets the request (tests only).
void ClearEndRequest();

}  // namespace vy
