// The program's entry: the wx application that runs the application object
// (start-up, the message loop, exit) with its windows.
#include <wx/app.h>

#include <csignal>
#include <memory>
#include <string>
#include <vector>

#include "platform/text/wx/WxText.h"
#include "platform/ui/wx/WxMessages.h"
#include "shell/wx/StandInModules.h"
#include "shell/wx/VyAppWindows.h"
#include "shell/wx/VyMainFrm.h"

namespace {

const char* const kProductTitle = "岱湖帆用电营业管理软件";

// The application object, of the concrete application's class.
CStandInVydlApp theApp;

// A request to end (log-out, kill, Ctrl+C in a terminal) closes the main
// window as the user would, so the program ends through its normal exit.
// wx calls this from the main loop, not from the signal itself.
void OnEndRequest(int) {
  if (!wxTheApp) return;
  if (wxWindow* top = wxTheApp->GetTopWindow())
    top->Close();
  else
    wxTheApp->ExitMainLoop();
  // The closed window is deleted at idle time; a signal alone brings none.
  wxWakeUpIdle();
}

class VydlApp : public wxApp {
 public:
  bool OnInit() override {
    vy::ui::SetDefaultCaption(kProductTitle);
    vy::ui::Install(&messages_);
    for (int sig : {SIGTERM, SIGINT, SIGHUP}) SetSignalHandler(sig, OnEndRequest);
    std::vector<std::string> args;
    for (int i = 1; i < argc; ++i) args.push_back(vy::FromWx(argv[i]));
    windows_ = std::make_unique<CVyWxAppWindows>(std::move(args));
    theApp.m_pWindows = windows_.get();
    if (theApp.InitInstance()) return true;
    // A start-up that ends still runs the exit steps, without the frame's
    // closing.
    if (CVyMainFrm* frame = windows_->GetMainFrame()) frame->Destroy();
    theApp.ExitInstance();
    Shutdown();
    return false;
  }
  int OnExit() override {
    const int code = theApp.ExitInstance();
    Shutdown();
    wxApp::OnExit();
    return code;
  }

 private:
  void Shutdown() {
    theApp.m_pWindows = nullptr;
    windows_.reset();
    vy::ui::Install(nullptr);
  }
  vy::ui::WxMessages messages_;
  std::unique_ptr<CVyWxAppWindows> windows_;
};

}  // namespace

wxIMPLEMENT_APP(VydlApp);
