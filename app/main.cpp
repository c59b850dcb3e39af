// The program's entry: a wx application with the system's main window.
#include <wx/app.h>
#include <wx/frame.h>

#include "platform/text/wx/WxText.h"
#include "platform/ui/wx/WxMessages.h"

namespace {

const char* const kProductTitle = "岱湖帆用电营业管理软件";

class VydlApp : public wxApp {
 public:
  bool OnInit() override {
    vy::ui::SetDefaultCaption(kProductTitle);
    vy::ui::Install(&messages_);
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
