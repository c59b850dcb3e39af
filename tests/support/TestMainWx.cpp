// Window tests run inside a live wx application (under Xvfb in CI).
#include <wx/app.h>
#include <wx/init.h>

#include <gtest/gtest.h>
#include <wx/debug.h>

#include <cstring>

#include "tests/support/TestSupport.h"

namespace {
class TestApp : public wxApp {
 public:
  bool OnInit() override { return true; }
};
}  // namespace

wxIMPLEMENT_APP_NO_MAIN(TestApp);

namespace {
// A failed toolkit assertion fails the running test instead of opening a box
// that nobody closes.
void FailOnAssert(const wxString& file, int line, const wxString& func, const wxString& cond, const wxString& msg) {
  ADD_FAILURE() << "wx assertion " << cond.utf8_str() << " in " << func.utf8_str() << " (" << file.utf8_str() << ":"
                << line << "): " << msg.utf8_str();
}
}  // namespace

int main(int argc, char** argv) {
  for (int i = 1; i < argc; ++i)
    if (std::strcmp(argv[i], "--gtest_list_tests") == 0) return vy::test::RunAllTests(argc, argv);
  wxSetAssertHandler(FailOnAssert);
  wxApp::SetInstance(new TestApp);
  if (!wxEntryStart(argc, argv)) return 3;
  wxTheApp->CallOnInit();
  int rc = vy::test::RunAllTests(argc, argv);
  wxTheApp->OnExit();
  wxEntryCleanup();
  return rc;
}
