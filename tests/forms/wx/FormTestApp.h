// The application of the form window tests: the stand-in modules, then the
// test's own module, and a sign-in into a new year file dld00012026 as
// operator 101 holding the right 0911.
#pragma once

#include <wx/app.h>

#include <string>

#include "common/VyDatabase.h"
#include "shell/SignIn.h"
#include "shell/wx/StandInModules.h"

namespace formtest {

template <class Module>
class TestApp : public CStandInVydlApp {
 public:
  void RegisterModules() override {
    CStandInVydlApp::RegisterModules();
    (new Module)->Register();
  }
  bool SignIn(const std::string&) override {
    CVyDatabase master;
    if (!master.OpenEx("DSN=MQIS") || !master.ExecSQL("Create Database dld00012026")) return false;
    CVySession& s = m_session;
    if (!s.m_db.OpenEx("DSN=MQIS;DATABASE=dld00012026")) return false;
    CreateSystemTables(&s.m_db);
    s.m_db.ExecSQL("INSERT INTO PWR(OPNO,PWR) VALUES('101','0911')");
    s.SetSignIn("dld00012026", "101");
    s.m_nYear = 2026;
    s.SetOperatorName("管理员");
    return CompleteSignIn(*this);
  }
};

// Lets the queued events and idle handlers of the windows run.
inline void Flush() {
  for (int i = 0; i < 6; ++i) {
    wxTheApp->ProcessPendingEvents();
    wxTheApp->ProcessIdle();
  }
}

}  // namespace formtest
