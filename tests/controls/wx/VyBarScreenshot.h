// Screenshots of the test windows, for looking at them by eye.
#pragma once
#include <string>

class wxWindow;

// Log messages go to stderr, never into a modal log window.
void LogToStderr();
// Lets the windows paint.
void PumpEvents(int ms = 150);
// Saves the screen area of the window (or the whole screen) as PNG under
// $VY_SHOTS (default /tmp/vyshots); the file's path.
std::string SaveScreenshot(const std::string& name, wxWindow* w = nullptr);

// Held by window tests that move the mouse, type or use the clipboard: the
// test programs run in parallel on one display, and these are shared.
class DisplayLock {
 public:
  DisplayLock();
  ~DisplayLock();
  DisplayLock(const DisplayLock&) = delete;
  DisplayLock& operator=(const DisplayLock&) = delete;

 private:
  int fd_ = -1;
};
