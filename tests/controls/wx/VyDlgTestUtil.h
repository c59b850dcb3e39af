// Helpers of the window tests: bitmaps on disk, key events as the toolkit
// sends them, and a watcher that acts on the next modal dialog.
#pragma once
#include <wx/app.h>
#include <wx/dialog.h>
#include <wx/event.h>
#include <wx/timer.h>
#include <wx/toplevel.h>

#include <gtest/gtest.h>
#include <wx/debug.h>

#include <cstdio>
#include <functional>
#include <set>
#include <string>
#include <vector>

namespace vytest {

// A failed toolkit assertion fails the test instead of opening a box that
// nobody closes.
inline void FailOnAssert(const wxString& file, int line, const wxString& func, const wxString& cond,
                         const wxString& msg) {
  ADD_FAILURE() << "wx assertion " << cond.utf8_str() << " in " << func.utf8_str() << " (" << file.utf8_str() << ":"
                << line << "): " << msg.utf8_str();
}
inline const bool kAssertsFail = (wxSetAssertHandler(FailOnAssert), true);

// A 24-bit .bmp of w x h pixels with a colour per pixel.
inline void WriteBmp(const std::string& path, int w, int h,
                     const std::function<void(int x, int y, unsigned char rgb[3])>& pixel) {
  const int stride = ((w * 24 + 31) / 32) * 4;
  std::vector<unsigned char> b(size_t(54 + stride * h), 0);
  auto put32 = [&b](size_t at, unsigned v) {
    for (int i = 0; i < 4; ++i) b[at + i] = (v >> (8 * i)) & 0xFF;
  };
  b[0] = 'B', b[1] = 'M';
  put32(2, unsigned(b.size()));
  put32(10, 54);
  put32(14, 40);
  put32(18, unsigned(w));
  put32(22, unsigned(h));
  b[26] = 1;
  b[28] = 24;
  put32(34, unsigned(stride * h));
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      unsigned char rgb[3];
      pixel(x, h - 1 - y, rgb);  // rows bottom-up
      unsigned char* p = &b[size_t(54 + y * stride + x * 3)];
      p[0] = rgb[2], p[1] = rgb[1], p[2] = rgb[0];
    }
  FILE* f = std::fopen(path.c_str(), "wb");
  if (!f) return;
  std::fwrite(b.data(), 1, b.size(), f);
  std::fclose(f);
}

// Sends a key event of the given kind to a window's handler, as coming
// from target (the window that has the focus).
inline bool SendKey(wxWindow* handler, wxEventType type, int key, int mods = 0, wxWindow* target = nullptr,
                    wxChar unicode = 0) {
  wxKeyEvent e(type);
  e.m_keyCode = key;
  e.m_uniChar = unicode ? unicode : (key < WXK_START ? wxChar(key) : wxChar(WXK_NONE));
  e.m_controlDown = (mods & wxMOD_CONTROL) != 0;
  e.m_shiftDown = (mods & wxMOD_SHIFT) != 0;
  e.m_altDown = (mods & wxMOD_ALT) != 0;
  e.SetEventObject(target ? target : handler);
  return handler->GetEventHandler()->ProcessEvent(e);
}

// Acts on each modal dialog that opens while it lives (polled by a timer).
class ModalWatcher : public wxTimer {
 public:
  explicit ModalWatcher(std::function<void(wxDialog*)> act) : act_(std::move(act)) { Start(30); }
  ~ModalWatcher() override { Stop(); }
  int Seen() const { return seen_; }
  void Notify() override {
    // A dialog that has closed may leave its address to a later one.
    std::set<wxDialog*> open;
    for (wxWindow* w : wxTopLevelWindows)
      if (auto* d = wxDynamicCast(w, wxDialog); d && d->IsModal()) open.insert(d);
    for (auto it = handled_.begin(); it != handled_.end();) it = open.count(*it) ? std::next(it) : handled_.erase(it);
    for (wxWindow* w : wxTopLevelWindows) {
      auto* d = wxDynamicCast(w, wxDialog);
      if (!d || !d->IsModal() || handled_.count(d)) continue;
      handled_.insert(d);
      ++seen_;
      act_(d);
      return;
    }
  }

 private:
  std::function<void(wxDialog*)> act_;
  std::set<wxDialog*> handled_;
  int seen_ = 0;
};

// Lets the toolkit deliver what is pending and run its idle handlers.
inline void Flush() {
  for (int i = 0; i < 6; ++i) {
    wxTheApp->ProcessPendingEvents();
    wxTheApp->ProcessIdle();
  }
}

// Acts on every showing of a modal dialog of the type; each step ends the
// showing (one step per showing, in order).
template <class Dlg>
class EachShowing : public wxTimer {
 public:
  explicit EachShowing(std::vector<std::function<void(Dlg*)>> steps) : steps_(std::move(steps)) { Start(30); }
  ~EachShowing() override { Stop(); }
  void Notify() override {
    for (wxWindow* w : wxTopLevelWindows)
      if (auto* d = dynamic_cast<Dlg*>(w); d && d->IsModal()) {
        if (next_ < steps_.size()) steps_[next_++](d);
        return;
      }
  }
  size_t Done() const { return next_; }

 private:
  std::vector<std::function<void(Dlg*)>> steps_;
  size_t next_ = 0;
};

// Presses a button of a dialog as a click does.
inline void Press(wxWindow* dlg, int id) {
  wxWindow* b = dlg->FindWindow(id);
  wxCommandEvent e(wxEVT_BUTTON, id);
  e.SetEventObject(b ? b : dlg);
  (b ? b : dlg)->GetEventHandler()->ProcessEvent(e);
}

}  // namespace vytest
