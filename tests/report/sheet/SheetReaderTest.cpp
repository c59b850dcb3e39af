// Report sheets that formulas read through the reader the report module
// installs: the cache, and the evaluator's report functions over report
// files and the report tables.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include "report/sheet/SheetReader.h"
#include "report/sheet/VybbData.h"
#include "shell/formulas/BbRefSheet.h"
#include "shell/formulas/CaculateChild.h"
#include "shell/formulas/ReportSheets.h"
#include "tests/shell/formulas/FormulaFixture.h"

namespace {

// Runs report lookups end to end: a test writes report files to a temporary directory or rows into
// the test databases, then asks for them through the cache, a sheet load or a formula. The reader
// is installed only after the base fixture is up, and removed before the base goes down, so it
// does not stay set after a test. Samples get different row and column counts, so a returned count
// tells which file or table was read.
class SheetCache : public FormulaTest {
 protected:
  void SetUp() override {
    FormulaTest::SetUp();
    InstallReportSheetReader();
  }
  void TearDown() override {
    SetReportSheetReader(nullptr);
    FormulaTest::TearDown();
  }
};

// A report file of rows x cols whose cell (r, k) holds text "r.k" with a
// fetch and an audit formula (and a format code in the first cell).
std::string WriteReport(const std::string& path, int rows, int cols) {
  CVybbData s;
  s.nRowNum = rows;
  s.nColNum = cols;
  // Texts go in row by row, so cell (r, k) lands at r * cols + k. The literals are split after
  // \x01 because f and a are hex digits and would otherwise be taken into the escape.
  for (int r = 0; r < rows; ++r)
    for (int k = 0; k < cols; ++k) s.arCellText.push_back(std::to_string(r) + "." + std::to_string(k) + "\x01" "f\x01" "a");
  // Replaces the text of cell (0, 0), so rows and cols must both be at least 1.
  s.arCellText[0] = "\x1b" "G" "粗体\x01" "f\x01";
  EXPECT_TRUE(s.WriteReportFile(path));
  return path;
}

TEST_F(SheetCache, LoadFilesAndCleanTheirCells) {
  const std::string dir = vy::test::TempDir();
  const std::string qvt = WriteReport(dir + "/R1.QVT", 2, 3);
  CBbRefSheet c;
  ASSERT_TRUE(c.Load(qvt));
  EXPECT_EQ(c.m_nRows, 2);
  EXPECT_EQ(c.m_nCols, 3);
  std::string t = c.GetCell(1, 2);
  c.CleanCellText(&t);
  // Cleaning cuts the text at the first \x01: "1.2", then fetch f and audit a, becomes "1.2".
  EXPECT_EQ(t, "1.2");
  t = c.GetCell(0, 0);
  c.CleanCellText(&t);
  EXPECT_EQ(t, "粗体");
  // A missing file or a foreign extension leaves what the cache held.
  EXPECT_FALSE(c.Load(dir + "/none.QVT"));
  EXPECT_FALSE(c.Load(dir + "/R1.TXT"));
  EXPECT_EQ(c.m_strName, qvt);
  // Sub-table files hold plain values: nothing to clean.
  CVybbData b;
  b.nRowNum = 1;
  b.nColNum = 1;
  b.arCellText = {"12\x01x"};
  ::mkdir((dir + "/R1").c_str(), 0755);
  ASSERT_TRUE(b.WriteReportFile(dir + "/R1/3.bsj"));
  ASSERT_TRUE(c.Load(dir + "/R1/3.bsj"));
  t = c.GetCell(0, 0);
  c.CleanCellText(&t);
  EXPECT_EQ(t, "12\x01x");
}

TEST_F(SheetCache, ReportFunctions) {
  const std::string dir = vy::test::TempDir();
  const std::string qvt = WriteReport(dir + "/R1.QVT", 2, 3);
  CVybbData b;
  b.nRowNum = 4;
  b.nColNum = 1;
  b.arCellText = {"1", "2", "3", "4"};
  ::mkdir((dir + "/R1").c_str(), 0755);
  ASSERT_TRUE(b.WriteReportFile(dir + "/R1/3.BSJ"));

  CCaculateChild e;
  EXPECT_TRUE(e.Prepare());  // no "#d": no default sheet
  // Without a default sheet bb() succeeds with an empty name. The loaded flag is set all the same,
  // so it does not prove that a sheet exists.
  Result r = Eval(e, "bb()");
  ASSERT_TRUE(r.ok);
  EXPECT_EQ(r.value, "");
  EXPECT_TRUE(e.m_defSheet.m_bLoaded);
  EXPECT_EQ(Eval(e, "rownum()").value, "0");
  // Two arguments are refused as two files, while the quoted "a;b" is one string and fails later,
  // as a report that is not found.
  EXPECT_EQ(Eval(e, "rownum(#a;#b)").code, CCaculateChild::kErrTwoFiles);
  EXPECT_EQ(Eval(e, "rownum(\"a;b\")").code, CCaculateChild::kErrNoReport);
  EXPECT_EQ(Eval(e, "rownum(\"" + dir + "/none.QVT\")").code, CCaculateChild::kErrNoReport);

  CCaculateChild f;
  // The variable's value is itself a formula, so the path needs its own quotes to evaluate to a
  // string.
  f.m_vars.Add(CVyVarItem("#d", "\"" + qvt + "\"", CVyVarItem::kAuto, ""));
  ASSERT_TRUE(f.Prepare());
  EXPECT_EQ(Eval(f, "bb()").value, qvt);
  EXPECT_EQ(Eval(f, "colnum()").value, "3");
  EXPECT_EQ(Eval(f, "bsj()").value, "");
  EXPECT_EQ(Eval(f, "qvt()").value, qvt);
  const std::string bsj = dir + "/R1/3.BSJ";
  EXPECT_EQ(Eval(f, "rownum(\"" + bsj + "\")").value, "4");
  // A sub-table file leads back to its report: R1/3.BSJ belongs to R1.QVT beside the folder.
  EXPECT_EQ(Eval(f, "qvt(\"" + bsj + "\")").value, qvt);
  EXPECT_EQ(Eval(f, "bsj(\"" + bsj + "\")").value, bsj);
  EXPECT_EQ(f.m_defSheet.m_strName, qvt);  // the default stays the first report

  CCaculateChild g;
  g.m_vars.Add(CVyVarItem("#d", "\"" + dir + "/none.QVT\"", CVyVarItem::kAuto, ""));
  // The expression evaluates here but names no report, which gives another error code than 1/0
  // below, where the evaluation itself fails.
  EXPECT_FALSE(g.Prepare());
  EXPECT_EQ(g.m_nErrorCode, CCaculateChild::kErrDefaultName);
  CCaculateChild h;
  h.m_vars.Add(CVyVarItem("#d", "1/0", CVyVarItem::kAuto, ""));
  EXPECT_FALSE(h.Prepare());
  EXPECT_EQ(h.m_nErrorCode, CCaculateChild::kErrDefaultFile);
}

TEST_F(SheetCache, ReportsOfTheReportTables) {
  // Both databases hold a report 12, of 3 x 2 and 5 x 5, so the size shows which one answered.
  for (CVyDatabase* d : {&db(), &other}) {
    Exec(*d, "Create Table bbInfo(nNo INT, sNa Char(60), sCopyRight Char(10), sWritePsd Char(20), "
             "sReadPsd Char(20), nRowNum INT, nColNum INT)");
    Exec(*d, "Create Table bbInfo6(nNo INT, sSubNo char(15), nx INT, ny INT, sValue char(250))");
    Exec(*d, "Create Table bbInfo7(nNo INT, sSubNo char(15), sNa Char(60), srptNo Char(20))");
  }
  Exec(db(), "Insert Into bbInfo Values(12,'资产负债表','Vybb-> 1.0','','',3,2)");
  Exec(db(), "Insert Into bbInfo6 Values(12,'3\\5',2,3,'42')");
  Exec(db(), "Insert Into bbInfo7 Values(12,'3\\5','分表','R-1')");
  Exec(other, "Insert Into bbInfo Values(12,'另一年','Vybb-> 1.0','','',5,5)");

  CVybbData s;
  ASSERT_TRUE(s.LoadByName("12\\3\\5", &db()));
  EXPECT_EQ(s.nRowNum, 3);
  EXPECT_EQ(s.sTitle, "分表");
  ASSERT_EQ(s.arCellText.size(), 6u);
  // nx 2 and ny 3 count from 1, so the value belongs in column 1, row 2 counted from 0: index 2 *
  // 2 + 1 = 5.
  EXPECT_EQ(s.arCellText[5], "42");
  CVybbData t;
  // The database named in the path wins over the one passed in, and a slash separates as well as a
  // backslash.
  EXPECT_TRUE(t.LoadByName("dld00012006/12", &db()));
  EXPECT_EQ(t.nColNum, 5);
  CVybbData u;
  EXPECT_FALSE(u.LoadByName("master\\12", &db()));
  EXPECT_FALSE(u.LoadByName("R1.QVT", &db()));

  CCaculateChild e;
  EXPECT_EQ(Eval(e, "rownum(\"dld00012005\\12\\3\\5\")").value, "3");
  EXPECT_EQ(Eval(e, "colnum(\"DLD00012006\\12\")").value, "5");
  EXPECT_EQ(Eval(e, "rownum(\"nosuch\\12\")").code, CCaculateChild::kErrNoReport);
  EXPECT_EQ(Eval(e, "bsj(\"dld00012005\\12\\3\\5\")").value, "5");
  EXPECT_TRUE(vy::test::Messages().Shown().empty());
}

}  // namespace
