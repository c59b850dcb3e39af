// The trial grid of the special print settings printed into a PDF file.
#include <gtest/gtest.h>
#include <wx/combobox.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <regex>
#include <sstream>
#include <string>

#include "platform/paths/Paths.h"
#include "platform/text/Gbk.h"
#include "platform/text/wx/WxText.h"
#include "shell/formulas/wx/SpecialPrintDlg.h"
#include "tests/shell/formulas/FormulaFixture.h"

namespace {

using GridPdf = FormulaTest;

// A module with one print item and no fields.
class GridModule : public CVyDataType {
 public:
  // Lists the item 21 but adds nothing when asked for its fields, so the field list stays empty
  // and the grid must print without any.
  void GetSpecialPrintItems(int mode, int code, std::vector<int>* codes, std::vector<std::string>* names,
                            CVyDatabase*) override {
    if (mode == 0 && code == -1) codes->push_back(21), names->push_back("发票");
  }
};

std::string ReadBytes(const std::string& path) {
  std::ifstream in(vy::NativePath(path), std::ios::binary);
  std::ostringstream out;
  out << in.rdbuf();
  return out.str();
}

// Runs pdftotext with "-" as its output file, so the text arrives through the pipe. The result is
// empty if the pipe cannot be opened.
std::string PdfText(const std::string& path) {
  std::string text;
  if (FILE* p = popen(("pdftotext -layout '" + vy::NativePath(path) + "' -").c_str(), "r")) {
    char buf[4096];
    size_t n;
    while ((n = fread(buf, 1, sizeof buf, p)) > 0) text.append(buf, n);
    pclose(p);
  }
  return text;
}

TEST_F(GridPdf, TrialGridPrintsToAOnePagePdf) {
  app->AddModule(new GridModule, nullptr);
  CVySpecPrintDlg dlg(&db(), nullptr);
  ASSERT_EQ(vy::FromWx(dlg.GetItemCombo()->GetValue()), "21   发票");
  CVyPrintFieldList* list = dlg.GetList();
  const std::string pdf = vy::test::TempDir() + "/grid.pdf";
  ASSERT_TRUE(list->PrintGridToPdf(pdf));
  // With VY_SHOTS set to a directory, a copy of the PDF is left there for looking at.
  if (const char* dir = std::getenv("VY_SHOTS")) std::ofstream(std::string(dir) + "/grid.pdf", std::ios::binary) << ReadBytes(pdf);

  const std::string bytes = ReadBytes(pdf);
  EXPECT_EQ(bytes.rfind("%PDF-1.", 0), 0u);
  std::smatch m;
  // Reads the page count from the page tree; [^>]* keeps the match inside that one dictionary.
  ASSERT_TRUE(std::regex_search(bytes, m, std::regex(R"(/Type\s*/Pages\b[^>]*/Count\s+(\d+))")));
  EXPECT_EQ(m[1], "1");
  ASSERT_TRUE(std::regex_search(bytes, m, std::regex(R"(/MediaBox\s*\[\s*0\s+0\s+([\d.]+)\s+([\d.]+)\s*\])")));
  // Tenths of a millimetre become points at 72 per inch of 254 tenths: 2100 gives 595.28 and 2970
  // gives 841.89.
  EXPECT_NEAR(std::stod(m[1]), 2100 * 72.0 / 254, 0.01);
  EXPECT_NEAR(std::stod(m[2]), 2970 * 72.0 / 254, 0.01);

  // Without a print item there is nothing to print.
  list->m_nCode = -1;
  EXPECT_FALSE(list->PrintGridToPdf(vy::test::TempDir() + "/none.pdf"));

  // The skip comes last, so the checks above count even where pdftotext is absent; only the scale
  // labels need it.
  if (std::system("command -v pdftotext >/dev/null 2>&1") != 0) GTEST_SKIP() << "pdftotext is not installed";
  const std::string text = PdfText(pdf);
  for (const char* scale : {"200", "1000", "2000", "2400"}) EXPECT_NE(text.find(scale), std::string::npos) << scale;
}

}  // namespace
