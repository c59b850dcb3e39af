/*
 * Lets windows paint during a test, saves the screen as a PNG and keeps programs that share a
 * display apart. A screenshot first pumps events, which also sets up logging and the PNG handler,
 * and then copies the pixels from the X server into an image. The display lock is a file lock held
 * for the lifetime of its object.
 */
#include "tests/controls/wx/VyBarScreenshot.h"
#include <wx/app.h>
#include <wx/bitmap.h>
#include <wx/evtloop.h>
#include <wx/image.h>
#include <wx/log.h>
#include <wx/filefn.h>
#include <wx/utils.h>
#include <wx/window.h>

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <dlfcn.h>

#include <cstdio>
#include <cstdlib>
#include <string>

// Log messages go to stderr, never into a modal log window.
void LogToStderr() {
  static bool done = false;
  if (done) return;
  done = true;
  // SetActiveTarget hands back the previous target, which now belongs to the caller and has to be
  // deleted.
  delete wxLog::SetActiveTarget(new wxLogStderr);
  if (!wxImage::FindHandler(wxBITMAP_TYPE_PNG)) wxImage::AddHandler(new wxPNGHandler);
}

// Lets the windows paint.
void PumpEvents(int ms) {
  LogToStderr();
  const wxLongLong end = wxGetLocalTimeMillis() + ms;
  while (wxGetLocalTimeMillis() < end) {
    if (wxTheApp) {
      // No loop runs between tests: a yield makes one for the moment.
      wxTheApp->Yield(true);
      wxTheApp->ProcessIdle();
    }
    // A short pause per round keeps the wait from using a whole processor core.
    wxMilliSleep(5);
  }
}

// Saves the screen area of the window (or the whole screen) as PNG under
// $VY_SHOTS (default /tmp/vyshots).
std::string SaveScreenshot(const std::string& name, wxWindow* w) {
  // Pending paint work has to be done first, or the picture would show the window's old state.
  PumpEvents();
  const char* dir = std::getenv("VY_SHOTS");
  const std::string folder = dir ? dir : "/tmp/vyshots";
  if (!wxDirExists(folder)) wxMkdir(folder);
  wxRect r = w ? w->GetScreenRect() : wxRect(wxPoint(0, 0), wxGetDisplaySize());
  // An area without pixels gives an empty path and no file.
  if (r.width <= 0 || r.height <= 0) return std::string();
  // GTK3 draws nothing into a screen DC: read the X server's pixels.
  using OpenFn = Display* (*)(const char*);
  using GetImageFn = XImage* (*)(Display*, Drawable, int, int, unsigned, unsigned, unsigned long, int);
  using CloseFn = int (*)(Display*);
  // The X functions are looked up at run time, so a missing library ends in an empty path and not
  // in a program that fails to start.
  void* x11 = dlopen("libX11.so.6", RTLD_NOW);
  if (!x11) return std::string();
  auto open = reinterpret_cast<OpenFn>(dlsym(x11, "XOpenDisplay"));
  auto get = reinterpret_cast<GetImageFn>(dlsym(x11, "XGetImage"));
  auto close = reinterpret_cast<CloseFn>(dlsym(x11, "XCloseDisplay"));
  Display* d = open ? open(nullptr) : nullptr;
  if (!d || !get) return std::string();
  // The picture is taken from the root window, so the window's rectangle must be in screen
  // coordinates.
  XImage* xi = get(d, RootWindow(d, DefaultScreen(d)), r.x, r.y, unsigned(r.width), unsigned(r.height), AllPlanes,
                   ZPixmap);
  wxImage img(r.width, r.height);
  if (xi) {
    for (int y = 0; y < r.height; ++y)
      for (int x = 0; x < r.width; ++x) {
        const unsigned long p = xi->f.get_pixel(xi, x, y);
        // The pixel is read as red, green and blue bytes from high to low: 0xFF8040 gives 255, 128
        // and 64.
        img.SetRGB(x, y, (p >> 16) & 0xFF, (p >> 8) & 0xFF, p & 0xFF);
      }
    // The image is freed through its own function, as Xlib allocated it.
    xi->f.destroy_image(xi);
  } else {
    std::fprintf(stderr, "screenshot: no image of %d,%d %dx%d\n", r.x, r.y, r.width, r.height);
  }
  close(d);
  const wxBitmap bmp(img);
  const std::string path = folder + "/" + name + ".png";
  bmp.ConvertToImage().SaveFile(path, wxBITMAP_TYPE_PNG);
  return path;
}

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

DisplayLock::DisplayLock() {
  const char* display = std::getenv("DISPLAY");
  std::string path = "/tmp/vydl-display";
  // Each display gets its own lock file: :0 becomes /tmp/vydl-display_0.lock. A slash is replaced
  // too, since it would point into another folder.
  for (const char* p = display ? display : ""; *p; ++p) path += (*p == ':' || *p == '/') ? '_' : *p;
  path += ".lock";
  fd_ = ::open(path.c_str(), O_RDWR | O_CREAT, 0666);
  // Waits here until the current holder lets go. If the file could not be opened, no lock is taken
  // and the destructor does nothing.
  if (fd_ >= 0) ::flock(fd_, LOCK_EX);
}

DisplayLock::~DisplayLock() {
  if (fd_ >= 0) {
    ::flock(fd_, LOCK_UN);
    ::close(fd_);
  }
}
