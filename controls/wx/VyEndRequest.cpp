#include "controls/wx/VyEndRequest.h"

#include <dlfcn.h>
#include <wx/app.h>
#include <wx/dialog.h>
#include <wx/eventfilter.h>
#include <wx/menu.h>
#include <wx/modalhook.h>
#include <wx/timer.h>

#include <algorithm>
#include <csignal>
#include <memory>
#include <vector>

namespace vy {
namespace {

void TakeUp();

struct OpenDialog {
  wxDialog* dialog;
  int longSteps;  // the long steps running when it was shown
};

// The modal dialogs open now, innermost last.
class ModalWatch : public wxModalDialogHook {
 public:
  std::vector<OpenDialog> open;

 protected:
  int Enter(wxDialog* dialog) override;
  void Exit(wxDialog* dialog) override;
};

// The popup menus open now, innermost last. A popup menu runs a loop of its
// own inside the code that showed it (a list's or a dialog's handler): the
// window under it, and a dialog's loop, must wait until that code has
// returned.
class MenuWatch : public wxEventFilter {
 public:
  std::vector<wxMenu*> open;
  bool closing = false;  // one was closed; the code that showed it may not have returned yet
  int FilterEvent(wxEvent& e) override;
};

// Tries again later while the innermost dialog cannot be ended yet (its loop
// has not started, or the toolkit runs it).
class RetryTimer : public wxTimer {
 public:
  void Notify() override { TakeUp(); }
};

// The next step once a closed menu's loop has returned: the menu's loop
// leaves at the end of the toolkit's iteration that closed it, and a timer
// fires only in a later one.
class AfterMenuTimer : public wxTimer {
 public:
  void Notify() override;
};

struct State {
  std::unique_ptr<ModalWatch> watch;
  std::unique_ptr<MenuWatch> menus;
  std::unique_ptr<RetryTimer> retry;
  std::unique_ptr<AfterMenuTimer> afterMenu;
  std::function<void()> finish;
  int longSteps = 0;
  bool scheduled = false;
  bool finished = false;
};

State& S() {
  static State s;
  return s;
}

void Schedule() {
  if (S().scheduled || !wxTheApp) return;
  S().scheduled = true;
  wxTheApp->CallAfter([] {
    S().scheduled = false;
    TakeUp();
  });
}

int ModalWatch::Enter(wxDialog* dialog) {
  // Some dialogs (wx's message box) pass here twice on one showing.
  for (const OpenDialog& o : open)
    if (o.dialog == dialog) return wxID_NONE;
  if (IsEndRequested()) return wxID_CANCEL;
  open.push_back({dialog, S().longSteps});
  return wxID_NONE;
}

void ModalWatch::Exit(wxDialog* dialog) {
  open.erase(std::remove_if(open.begin(), open.end(), [dialog](const OpenDialog& o) { return o.dialog == dialog; }),
             open.end());
  if (IsEndRequested()) Schedule();
}

int MenuWatch::FilterEvent(wxEvent& e) {
  const wxEventType type = e.GetEventType();
  if (type != wxEVT_MENU_OPEN && type != wxEVT_MENU_CLOSE) return Event_Skip;
  auto& me = static_cast<wxMenuEvent&>(e);
  wxMenu* menu = me.GetMenu();
  if (!menu) return Event_Skip;
  // One showing may reach here twice (the menu's handler, then its window).
  const auto it = std::find(open.begin(), open.end(), menu);
  if (type == wxEVT_MENU_OPEN) {
    if (it != open.end() || (!me.IsPopup() && !menu->GetInvokingWindow())) return Event_Skip;
    open.push_back(menu);
    // Shown after the request: closed at once.
    if (IsEndRequested()) Schedule();
  } else if (it != open.end()) {
    open.erase(it);
    if (IsEndRequested() && S().afterMenu) {
      closing = true;
      S().afterMenu->StartOnce(20);
    }
  }
  return Event_Skip;
}

void AfterMenuTimer::Notify() {
  if (S().menus) S().menus->closing = false;
  TakeUp();
}

// A popup menu is closed as Escape closes it, through GTK, reached at run
// time in the toolkit that wx has loaded.
void CloseToolkitMenu(wxMenu* menu) {
  using PopdownFn = void (*)(void*);
  static void* const gtk = dlopen("libgtk-3.so.0", RTLD_LAZY | RTLD_NOLOAD);
  static const auto popdown = gtk ? reinterpret_cast<PopdownFn>(dlsym(gtk, "gtk_menu_popdown")) : nullptr;
  if (popdown && menu && menu->m_menu) popdown(menu->m_menu);
}

// A dialog that GTK runs itself (page set-up, printing) has no wx loop to
// end: it is answered as if cancelled through GTK, reached at run time in the
// toolkit that wx has loaded. It holds the toolkit's modal grab; wx's own
// windows are never GTK dialogs.
bool CancelToolkitDialog() {
  using TypeFn = unsigned long (*)();
  using IsAFn = int (*)(void*, unsigned long);
  using WidgetFn = void* (*)(void*);
  using ResponseFn = void (*)(void*, int);
  static void* const gtk = dlopen("libgtk-3.so.0", RTLD_LAZY | RTLD_NOLOAD);
  if (!gtk) return false;
  static const auto dialogType = reinterpret_cast<TypeFn>(dlsym(gtk, "gtk_dialog_get_type"));
  static const auto isA = reinterpret_cast<IsAFn>(dlsym(gtk, "g_type_check_instance_is_a"));
  static const auto grabbed = reinterpret_cast<void* (*)()>(dlsym(gtk, "gtk_grab_get_current"));
  static const auto toplevel = reinterpret_cast<WidgetFn>(dlsym(gtk, "gtk_widget_get_toplevel"));
  static const auto respond = reinterpret_cast<ResponseFn>(dlsym(gtk, "gtk_dialog_response"));
  if (!dialogType || !isA || !grabbed || !toplevel || !respond) return false;
  void* widget = grabbed();
  if (widget) widget = toplevel(widget);
  if (!widget || !isA(widget, dialogType())) return false;
  const int kCancel = -6;  // GTK_RESPONSE_CANCEL
  respond(widget, kCancel);
  return true;
}

void TakeUp() {
  State& s = S();
  if (!IsEndRequested() || !s.watch) return;
  // A popup menu first: ending the dialog under it, or closing the window,
  // would leave the menu's loop running on what is gone. Its close starts
  // the next step.
  if (s.menus && !s.menus->open.empty()) {
    CloseToolkitMenu(s.menus->open.back());
    // Again while it has not closed.
    if (s.retry) s.retry->StartOnce(100);
    return;
  }
  if (s.menus && s.menus->closing) return;
  if (!s.watch->open.empty()) {
    // A long step begun inside the dialog (by its button) runs to its end
    // first, with the dialog still shown; the step's end schedules again.
    if (s.watch->open.back().longSteps < s.longSteps) return;
    wxDialog* inner = s.watch->open.back().dialog;
    // Its Exit schedules the next step.
    if (inner->IsModal())
      inner->EndModal(wxID_CANCEL);
    else if (!CancelToolkitDialog() && s.retry)
      s.retry->StartOnce(100);
    return;
  }
  // The last long step to end schedules again.
  if (s.longSteps > 0 || s.finished) return;
  s.finished = true;
  if (s.finish) s.finish();
}

// The handlers wx had installed, which wake its loop up.
struct sigaction g_wxActions[NSIG];

void OnSignal(int sig, siginfo_t* info, void* context) {
  MarkEndRequested();
  const struct sigaction& wx = g_wxActions[sig];
  if (wx.sa_flags & SA_SIGINFO) {
    if (wx.sa_sigaction) wx.sa_sigaction(sig, info, context);
  } else if (wx.sa_handler != SIG_DFL && wx.sa_handler != SIG_IGN) {
    wx.sa_handler(sig);
  }
}

void OnSignalInLoop(int) { RequestProgramEnd(); }

}  // namespace

void InstallEndHandling(std::function<void()> finish) {
  State& s = S();
  s.finish = std::move(finish);
  s.finished = false;
  if (!s.watch) {
    s.watch = std::make_unique<ModalWatch>();
    s.watch->Register();
    s.menus = std::make_unique<MenuWatch>();
    wxEvtHandler::AddFilter(s.menus.get());
    s.retry = std::make_unique<RetryTimer>();
    s.afterMenu = std::make_unique<AfterMenuTimer>();
  }
}

void RemoveEndHandling() {
  State& s = S();
  s.watch.reset();
  if (s.menus) wxEvtHandler::RemoveFilter(s.menus.get());
  s.menus.reset();
  s.retry.reset();
  s.afterMenu.reset();
  s.finish = nullptr;
}

void EndOnSignals(std::initializer_list<int> signals) {
  if (!wxTheApp) return;
  for (int sig : signals) {
    if (sig <= 0 || sig >= NSIG || !wxTheApp->SetSignalHandler(sig, OnSignalInLoop)) continue;
    struct sigaction ours;
    if (sigaction(sig, nullptr, &g_wxActions[sig]) != 0) continue;
    ours = g_wxActions[sig];
    ours.sa_flags |= SA_SIGINFO;
    ours.sa_sigaction = OnSignal;
    sigaction(sig, &ours, nullptr);
  }
}

void RequestProgramEnd() {
  MarkEndRequested();
  Schedule();
}

bool IsModalDialogOpen() { return S().watch && !S().watch->open.empty(); }

bool IsPopupMenuOpen() { return S().menus && !S().menus->open.empty(); }

bool IsLongStepRunning() { return S().longSteps > 0; }

CVyLongStep::CVyLongStep() { ++S().longSteps; }

CVyLongStep::~CVyLongStep() {
  --S().longSteps;
  if (IsEndRequested()) Schedule();
}

}  // namespace vy
