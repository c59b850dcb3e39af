// Window tests of the sign-in, account-set and operator dialogs: an
// application object on a fresh data folder, helpers that act on the next
// modal dialog, and screenshots for looking at the dialogs.
#pragma once
#include <wx/app.h>
#include <wx/dialog.h>
#include <wx/image.h>
#include <wx/timer.h>
#include <wx/toplevel.h>
#include <wx/utils.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <memory>
#include <set>
#include <string>

#include "platform/registry/Registry.h"
#include "shell/SignIn.h"
#include "shell/VyApp.h"
#include "tests/support/TestSupport.h"

using vy::test::Messages;
using Ans = vy::ui::Answer;

inline void Pump(int ms = 100) {
  const wxLongLong end = wxGetLocalTimeMillis() + ms;
  while (wxGetLocalTimeMillis() < end) {
    wxTheApp->Yield(true);
    wxTheApp->ProcessIdle();
    wxMilliSleep(5);
  }
}

// Acts on the modal dialog open at each tick while it lives; the action
// must end the dialog (the add loop shows its dialog again, which is then
// acted on again).
class OnModal : public wxTimer {
 public:
  explicit OnModal(std::function<void(wxDialog*)> act) : act_(std::move(act)) { Start(30); }
  ~OnModal() override { Stop(); }
  int Seen() const { return seen_; }
  void Notify() override {
    for (wxWindow* w : wxTopLevelWindows) {
      auto* d = wxDynamicCast(w, wxDialog);
      if (!d || !d->IsModal()) continue;
      ++seen_;
      act_(d);
      return;
    }
  }

 private:
  std::function<void(wxDialog*)> act_;
  int seen_ = 0;
};

inline void Press(wxWindow* dlg, int id) {
  wxWindow* b = dlg->FindWindow(id);
  wxCommandEvent e(wxEVT_BUTTON, id);
  e.SetEventObject(b ? b : dlg);
  (b ? b : dlg)->GetEventHandler()->ProcessEvent(e);
}

// The window's pixels as the X server shows them, saved as PNG in
// $VY_SHOTS (default /tmp/vyshots); the file's path.
std::string Screenshot(const std::string& name, wxWindow* w);

class SignInWxTest : public testing::Test {
 protected:
  void SetUp() override {
    dir_ = std::make_unique<vy::test::ScopedDataDir>();
    vy::reg::Reload();
    app_ = std::make_unique<CVyApp>();
    app_->m_sDbPrefix = "dld";
    app_->m_sProductTitle = "岱湖用电营业管理系统";
    app_->m_sEdition = "2.0";
    app_->m_sProgramName = "vydl";
    app_->InstallAccess();
    app_->m_session.SetSignIn("", "101");
    SetEndProgramHook([this] { ++ended_; });
  }
  void TearDown() override {
    SetEndProgramHook(nullptr);
    app_->m_session.m_db.Close();
    app_.reset();
    dir_.reset();
    vy::reg::Reload();
  }
  std::unique_ptr<vy::test::ScopedDataDir> dir_;
  std::unique_ptr<CVyApp> app_;
  int ended_ = 0;
};
