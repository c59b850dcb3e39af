// The report-sheet cache of formulas: sheets held in memory, and what it
// reads while no report module has installed its reader.
#include <gtest/gtest.h>

#include "shell/formulas/BbRefSheet.h"
#include "shell/formulas/ReportSheets.h"
#include "tests/shell/formulas/FormulaFixture.h"

namespace {

using SheetCache = FormulaTest;

TEST_F(SheetCache, AttachAndAddSheets) {
  CBbRefSheet c;
  std::vector<std::string> cells(12);
  cells[6] = "x";
  c.Attach("T", 3, 4, cells);
  EXPECT_EQ(c.GetCell(1, 2), "x");
  EXPECT_TRUE(c.m_bLoaded);

  CBbRefSheet target, source;
  target.Attach("T", 2, 2, {"2.25", "text", "1", "5"});
  source.Attach("S", 3, 2, {"1.5", "1", "2", "3", "99", "99"});
  std::vector<std::pair<int, int>> pairs = {{2, 2}, {2, 2}, {2, 2}, {-1, 2}};
  CBbRefSheet copy = target;
  target.AddSheet(source, pairs, 0, 2);
  EXPECT_EQ(target.Cells(), (std::vector<std::string>{"3.75", "text", "3", "5"}));
  EXPECT_EQ(copy.GetCell(0, 0), "2.25");  // copies do not share changes
  CBbRefSheet units, total;
  units.Attach("U", 1, 1, {"12345"});
  total.Attach("T", 1, 1, {"1"});
  total.AddSheet(units, {{2, 2}}, 4, 2);
  EXPECT_EQ(total.GetCell(0, 0), "2.23");
}

TEST_F(SheetCache, NothingIsReadWithoutAReader) {
  SetReportSheetReader(nullptr);
  CBbRefSheet c;
  c.Attach("T", 1, 1, {"x"});
  EXPECT_FALSE(c.Load("12\\3"));
  EXPECT_EQ(c.m_strName, "T");
  CCaculateChild e;
  EXPECT_EQ(Eval(e, "rownum(\"dld00012005\\12\")").code, CCaculateChild::kErrNoReport);
}

}  // namespace
