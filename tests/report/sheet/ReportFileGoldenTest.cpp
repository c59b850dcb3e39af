// Report files byte for byte: the writer's bytes equal files built by hand
// (tests/fixtures/make_report_files.py), and each reads back into an equal
// sheet that writes the same bytes again.
#include <gtest/gtest.h>

#include <functional>

#include "tests/report/sheet/SheetSamples.h"
#include "tests/support/TestSupport.h"

namespace {

using namespace vy::test;

TEST(ReportFileGolden, WriterMatchesFilesBuiltByHand) {
  struct Case {
    const char* file;
    std::function<CVybbData()> make;
  };
  const Case cases[] = {{"report-1x1.QVT", OneCell}, {"report-full.QVT", Full}, {"subtable.BSJ", SubTable}};
  const std::string dir = vy::test::TempDir();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file);
    const auto golden = ReadBytes(std::string(VY_SOURCE_DIR) + "/tests/fixtures/" + c.file);
    ASSERT_FALSE(golden.empty());
    CVybbData made = c.make();
    const std::string path = dir + "/" + c.file;
    ASSERT_TRUE(made.WriteReportFile(path));
    EXPECT_EQ(ReadBytes(path), golden);

    CVybbData read;
    ASSERT_TRUE(read.ReadReportFile(std::string(VY_SOURCE_DIR) + "/tests/fixtures/" + c.file, false));
    if (CVyUtil().GetFileExt(c.file) == "QVT") {
      ExpectSameReport(read, made);
    } else {
      EXPECT_EQ(read.nColNum, made.nColNum);
      EXPECT_EQ(read.nRowNum, made.nRowNum);
      EXPECT_EQ(read.arCellText, made.arCellText);
    }
    const std::string again = dir + "/again-" + c.file;
    ASSERT_TRUE(read.WriteReportFile(again));
    EXPECT_EQ(ReadBytes(again), golden);
  }
  EXPECT_TRUE(vy::test::Messages().Shown().empty());
}

}  // namespace
