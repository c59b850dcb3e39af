/*
 * Prints the coordinate grid into a PDF file and checks that the file exists; the environment
 * variables ORI and PAPER choose the orientation and a 2970 x 2100 page.
 */
#include <gtest/gtest.h>
#include <wx/filename.h>
#include <cstdlib>
#include "shell/formulas/wx/SpecialPrintDlg.h"
#include "tests/support/TestSupport.h"
TEST(ZzProbe, Grid) {
  CVyCoordGridLayout grid;
  const std::string pdf = vy::test::TempDir() + "/grid.pdf";
  if (getenv("ORI")) SetPrinterOrientation(atoi(getenv("ORI")) == 1);
  if (getenv("PAPER")) grid.m_nPaperWidth = 2970, grid.m_nPaperHeight = 2100;
  VyPrintData().SetPrintMode(wxPRINT_MODE_FILE);
  VyPrintData().SetFilename(wxString::FromUTF8(pdf));
  EXPECT_TRUE(grid.Print(57608));
  EXPECT_TRUE(wxFileName::FileExists(wxString::FromUTF8(pdf)));
}
