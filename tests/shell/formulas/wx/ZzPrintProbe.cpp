#include <gtest/gtest.h>
#include <wx/filename.h>
#include <wx/dialog.h>
#include <cstdlib>
#include "shell/formulas/wx/SpecialPrintDlg.h"
#include "tests/support/TestSupport.h"
TEST(ZzProbe, Grid) {
  const char* w = std::getenv("PW");
  auto* d = std::getenv("DLG") ? new wxDialog(nullptr, wxID_ANY, "print") : nullptr;
  CVyCoordGridLayout grid;
  if (w) grid.m_nPaperWidth = atoi(w), grid.m_nPaperHeight = atoi(std::getenv("PH"));
  const std::string pdf = vy::test::TempDir() + "/grid.pdf";
  VyPrintData().SetPrintMode(wxPRINT_MODE_FILE);
  VyPrintData().SetFilename(wxString::FromUTF8(pdf));
  EXPECT_TRUE(grid.Print(57608));
  EXPECT_TRUE(wxFileName::FileExists(wxString::FromUTF8(pdf)));
  if (d) d->Destroy();
}
