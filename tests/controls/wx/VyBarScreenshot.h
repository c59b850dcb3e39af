// Screenshots of the test windows, for looking at them by eye.
#pragma once
#include <wx/app.h>
#include <wx/dcmemory.h>
#include <wx/dcscreen.h>
#include <wx/evtloop.h>
#include <wx/image.h>
#include <wx/log.h>
#include <wx/utils.h>
#include <wx/window.h>

#include <cstdlib>
#include <string>

// Log messages go to stderr, never into a modal log window.
inline void LogToStderr() {
  static bool done = false;
  if (done) return;
  done = true;
  delete wxLog::SetActiveTarget(new wxLogStderr);
  if (!wxImage::FindHandler(wxBITMAP_TYPE_PNG)) wxImage::AddHandler(new wxPNGHandler);
}

// Lets the windows paint.
inline void PumpEvents(int ms = 150) {
  LogToStderr();
  const wxLongLong end = wxGetLocalTimeMillis() + ms;
  while (wxGetLocalTimeMillis() < end) {
    if (wxTheApp) {
      wxTheApp->ProcessPendingEvents();
      while (wxEventLoopBase::GetActive() && wxEventLoopBase::GetActive()->Pending())
        wxEventLoopBase::GetActive()->Dispatch();
      wxTheApp->ProcessIdle();
    }
    wxMilliSleep(5);
  }
}

// Saves the screen area of the window (or the whole screen) as PNG under
// $VY_SHOTS (default /tmp/vyshots).
inline std::string SaveScreenshot(const std::string& name, wxWindow* w = nullptr) {
  PumpEvents();
  const char* dir = std::getenv("VY_SHOTS");
  const std::string folder = dir ? dir : "/tmp/vyshots";
  wxMkdir(folder);
  wxRect r = w ? w->GetScreenRect() : wxRect(wxPoint(0, 0), wxGetDisplaySize());
  if (r.width <= 0 || r.height <= 0) return std::string();
  wxBitmap bmp(r.width, r.height);
  {
    wxScreenDC screen;
    wxMemoryDC mem(bmp);
    mem.Blit(0, 0, r.width, r.height, &screen, r.x, r.y);
  }
  const std::string path = folder + "/" + name + ".png";
  bmp.ConvertToImage().SaveFile(path, wxBITMAP_TYPE_PNG);
  return path;
}
