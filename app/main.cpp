// The program's entry: a wx application with the system's main window.
#include <wx/app.h>
#include <wx/frame.h>

#include <csignal>

#include "platform/text/wx/WxText.h"
#include "platform/ui/wx/WxMessages.h"

namespace {

const char* const kProductTitle = "岱湖帆用电营业管理软件";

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
    auto* frame = new wxFrame(nullptr, wxID_ANY, vy::ToWx(kProductTitle), wxDefaultPosition, wxSize(1024, 720));
    frame->Show();
    SetTopWindow(frame);
    return true;
  }
  int OnExit() override {
    vy::ui::Install(nullptr);
    return wxApp::OnExit();
  }

 private:
  vy::ui::WxMessages messages_;
};

}  // namespace

wxIMPLEMENT_APP(VydlApp);
