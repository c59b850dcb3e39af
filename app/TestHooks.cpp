/*
 * Drives the running program from environment variables: modal dialogs and popup menus are
 * reported as lines on standard output, and the presses asked for are sent in as ordinary wx
 * events. InstallHooks builds the single Driver, which wx then calls through Enter and Exit around
 * a modal showing, while its MenuReport sees events ahead of their handlers. Enter does not press
 * at once but starts one-shot Press and MenuKey timers, which fire when the dialog's own loop
 * runs; Exit disarms those still waiting. RunStartCommand needs the hooks installed and the
 * windows made, and RemoveHooks takes the driver down.
 */
#include "app/TestHooks.h"

#include <wx/app.h>
#include <wx/dialog.h>
#include <wx/eventfilter.h>
#include <wx/listctrl.h>
#include <wx/menu.h>
#include <wx/modalhook.h>
#include <wx/msgdlg.h>
#include <wx/timer.h>
#include <wx/treectrl.h>
#include <wx/weakref.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "controls/wx/VyDlg.h"
#include "shell/wx/VyAppWindows.h"
#include "shell/wx/VyMainFrm.h"
#include "shell/wx/VyTemplateBox.h"

namespace vydl_test {
namespace {

void Report(const std::string& line) {
  std::printf("vydl-test: %s\n", line.c_str());
  // Output into a pipe is buffered, so without the flush the test would wait for a line already
  // printed.
  std::fflush(stdout);
}

int DialogNumber(wxDialog* d) {
  auto* vy = dynamic_cast<CVyDlg*>(d);
  // Dialogs of other classes count as 0, which Enter matches with neither a click nor the menu
  // key.
  return vy ? vy->GetDialogId() : 0;
}

struct Click {
  int dialog = 0;
  int button = 0;
  bool used = false;
};

// A press waiting for its dialog to be up and idle.
class Press : public wxTimer {
 public:
  Press(wxDialog* d, int dialogNumber, int button) : dialog(d), number(dialogNumber), button(button) {
    StartOnce(300);
  }
  void Notify() override {
    if (!dialog) return;
    wxDialog* d = dialog;
    // Cleared before the event goes out: its handler may end the dialog or open another inside
    // this call.
    dialog = nullptr;
    Report("pressed " + std::to_string(number) + " " + std::to_string(button));
    wxWindow* target = d->FindWindow(button);
    // Without a control of that id the dialog itself receives the event, so an id handled only by
    // the dialog can still be pressed.
    if (!target) target = d;
    wxCommandEvent e(wxEVT_BUTTON, button);
    e.SetEventObject(target);
    target->GetEventHandler()->ProcessEvent(e);
  }
  wxDialog* dialog;
  int number;
  int button;
};

// The first list or tree in the window, depth first.
wxWindow* FirstListOrTree(wxWindow* w) {
  if (dynamic_cast<wxListCtrl*>(w) || dynamic_cast<wxTreeCtrl*>(w)) return w;
  for (wxWindow* child : w->GetChildren())
    if (wxWindow* found = FirstListOrTree(child)) return found;
  return nullptr;
}

// The context-menu key on a window, once it is up and idle: what the key
// sends, the menu at the keyboard's place.
class MenuKey : public wxTimer {
 public:
  explicit MenuKey(wxWindow* w) : window(w) { StartOnce(300); }
  void Notify() override {
    wxWindow* w = window.get();
    window = nullptr;
    if (!w) return;
    w->SetFocus();
    wxContextMenuEvent e(wxEVT_CONTEXT_MENU, w->GetId(), wxDefaultPosition);
    e.SetEventObject(w);
    w->GetEventHandler()->ProcessEvent(e);
  }
  wxWeakRef<wxWindow> window;  // gone with the window
};

// Reports every popup menu shown.
class MenuReport : public wxEventFilter {
 public:
  int FilterEvent(wxEvent& e) override {
    if (e.GetEventType() == wxEVT_MENU_OPEN) {
      auto& me = static_cast<wxMenuEvent&>(e);
      wxMenu* menu = me.GetMenu();
      // One showing may pass here twice.
      if (menu && (me.IsPopup() || menu->GetInvokingWindow()) && menu != last_) Report("menu");
      // Remembered whether reported or not. The close event clears it, so the same menu shown
      // again gives a new line.
      last_ = menu;
    } else if (e.GetEventType() == wxEVT_MENU_CLOSE) {
      last_ = nullptr;
    }
    return Event_Skip;
  }

 private:
  wxMenu* last_ = nullptr;
};

int MenuDialog() {
  const char* v = std::getenv("VYDL_TEST_MENU");
  // Unset or empty gives -1, which is neither a dialog's number nor 0, the value for the main
  // window.
  return v && *v ? std::atoi(v) : -1;
}

class Driver : public wxModalDialogHook {
 public:
  explicit Driver(std::vector<Click> clicks) : clicks_(std::move(clicks)), menuDialog_(MenuDialog()) {
    wxEvtHandler::AddFilter(&menus_);
  }
  // The filter is a member, so wx must let go of it before the members are destroyed. The base
  // class unregisters the hook itself.
  ~Driver() override { wxEvtHandler::RemoveFilter(&menus_); }

  // The context-menu key on the window.
  void PressMenuKey(wxWindow* w) {
    if (w) keys_.push_back(std::make_unique<MenuKey>(w));
  }
  bool MenuOnMainWindow() const { return menuDialog_ == 0; }

 protected:
  // Returning wxID_NONE lets the dialog be shown as usual; another value would become the result
  // of ShowModal with nothing shown.
  int Enter(wxDialog* d) override {
    // wx's message box passes here twice on one showing.
    if (std::find(open_.begin(), open_.end(), d) != open_.end()) return wxID_NONE;
    open_.push_back(d);
    const int number = DialogNumber(d);
    if (auto* box = dynamic_cast<wxMessageDialogBase*>(d))
      Report("message " + std::string(box->GetMessage().utf8_str()));
    else
      Report("dialog " + std::to_string(number));
    for (Click& c : clicks_)
      if (!c.used && c.dialog == number && number != 0) {
        // One entry serves one showing: with 12:1,12:2 the first showing of dialog 12 gets button
        // 1, the second button 2.
        c.used = true;
        presses_.push_back(std::make_unique<Press>(d, number, c.button));
        break;
      }
    if (number != 0 && number == menuDialog_) {
      menuDialog_ = -1;
      PressMenuKey(FirstListOrTree(d));
    }
    return wxID_NONE;
  }
  // Leaving open_ lets a later showing be reported again. Press holds a plain pointer, so it is
  // cleared here, before the dialog's owner can destroy it under a waiting timer.
  void Exit(wxDialog* d) override {
    open_.erase(std::remove(open_.begin(), open_.end(), d), open_.end());
    // Timers are kept to the end: one may be running its own press.
    for (auto& p : presses_)
      if (p->dialog == d) p->dialog = nullptr;
    for (auto& k : keys_)
      if (k->window && wxGetTopLevelParent(k->window.get()) == d) k->window = nullptr;
  }

 private:
  std::vector<Click> clicks_;
  int menuDialog_;
  MenuReport menus_;
  std::vector<std::unique_ptr<MenuKey>> keys_;
  std::vector<wxDialog*> open_;
  std::vector<std::unique_ptr<Press>> presses_;
};

std::unique_ptr<Driver>& TheDriver() {
  static std::unique_ptr<Driver> d;
  return d;
}

// Entries that do not read as two numbers are dropped: 12:1,x,7:2 gives two clicks. A null text
// gives none.
std::vector<Click> ParseClicks(const char* text) {
  std::vector<Click> out;
  std::stringstream in(text ? text : "");
  std::string item;
  while (std::getline(in, item, ',')) {
    Click c;
    if (std::sscanf(item.c_str(), "%d:%d", &c.dialog, &c.button) == 2) out.push_back(c);
  }
  return out;
}

}  // namespace

bool Active() {
  const char* v = std::getenv("VYDL_TEST");
  return v && std::strcmp(v, "1") == 0;
}

void InstallHooks() {
  // A second call keeps the present driver, with its record of used entries.
  if (!Active() || TheDriver()) return;
  TheDriver() = std::make_unique<Driver>(ParseClicks(std::getenv("VYDL_TEST_CLICKS")));
  TheDriver()->Register();
}

void RemoveHooks() { TheDriver().reset(); }

void RunStartCommand(CVyWxAppWindows& windows) {
  if (!Active()) return;
  if (TheDriver() && TheDriver()->MenuOnMainWindow())
    if (CVyMainFrm* frame = windows.GetMainFrame(); frame && frame->GetTemplateBox())
      TheDriver()->PressMenuKey(frame->GetTemplateBox()->GetCurrentPage());
  const char* v = std::getenv("VYDL_TEST_COMMAND");
  const int command = v ? std::atoi(v) : 0;
  if (command <= 0) return;
  // Queued for the main loop, since OnInit calls this before the loop starts. The reference to
  // windows must still be valid when it runs.
  wxTheApp->CallAfter([&windows, command] {
    Report("command " + std::to_string(command));
    windows.RunCommand(command);
  });
}

}  // namespace vydl_test
