// Screenshots read from the X server (GTK3 draws nothing into a screen DC).
#include "tests/shell/wx/SignInWxFixture.h"

#include <wx/filefn.h>
#include <wx/image.h>

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <dlfcn.h>

#include <cstdlib>
#include <string>


// Gives an empty string when libX11 cannot be loaded, the window has no area or no display opens;
// otherwise the path, and a second shot of the same name replaces the first.
std::string Screenshot(const std::string& name, wxWindow* w) {
  Pump(200);
  if (!wxImage::FindHandler(wxBITMAP_TYPE_PNG)) wxImage::AddHandler(new wxPNGHandler);
  const char* dir = std::getenv("VY_SHOTS");
  const std::string folder = dir ? dir : "/tmp/vyshots";
  if (!wxDirExists(folder)) wxMkdir(folder);
  const wxRect r = w->GetScreenRect();
  void* x11 = dlopen("libX11.so.6", RTLD_NOW);
  if (!x11 || r.width <= 0) return std::string();
  auto open = reinterpret_cast<Display* (*)(const char*)>(dlsym(x11, "XOpenDisplay"));
  auto get = reinterpret_cast<XImage* (*)(Display*, Drawable, int, int, unsigned, unsigned, unsigned long, int)>(
      dlsym(x11, "XGetImage"));
  auto close = reinterpret_cast<int (*)(Display*)>(dlsym(x11, "XCloseDisplay"));
  Display* d = open ? open(nullptr) : nullptr;
  if (!d) return std::string();
  // Reads the window's rectangle out of the root window, so anything lying over the window is in
  // the picture too; the rectangle must lie within the screen, or the X server answers with an
  // error.
  XImage* xi = get(d, RootWindow(d, DefaultScreen(d)), r.x, r.y, unsigned(r.width), unsigned(r.height), AllPlanes,
                   ZPixmap);
  wxImage img(r.width, r.height);
  if (xi) {
    for (int y = 0; y < r.height; ++y)
      for (int x = 0; x < r.width; ++x) {
        const unsigned long p = xi->f.get_pixel(xi, x, y);
        // Takes red from bits 16 to 23: pixel 0x336699 gives 0x33, 0x66, 0x99.
        img.SetRGB(x, y, (p >> 16) & 0xFF, (p >> 8) & 0xFF, p & 0xFF);
      }
    xi->f.destroy_image(xi);
  }
  close(d);
  const std::string path = folder + "/" + name + ".png";
  img.SaveFile(wxString::FromUTF8(path), wxBITMAP_TYPE_PNG);
  return path;
}
