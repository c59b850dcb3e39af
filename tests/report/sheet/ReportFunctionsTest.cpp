// The report-context formula functions, and the calculation and audit runs
// over a small sheet of the year file.
#include <gtest/gtest.h>

#include <cstdio>
#include <memory>

#include "common/Caculate.h"
#include "report/sheet/BbDataType.h"
#include "report/sheet/SheetReader.h"
#include "report/sheet/VybbRuns.h"
#include "shell/formulas/ReportSheets.h"
#include "tests/report/sheet/ReportDbFixture.h"

namespace {

// Runs report formulas, whole-sheet calculations and audits against a year-file database with the
// report module registered and its sheet reader installed. Single formulas go through a
// CCaculateChild, which gets its sheet attached, then Prepare, then Calculate. Whole sheets go
// through Parts into CVybbCalcRun or CVybbAuditRun, which the tests drive with Run, Next, SetPause
// and StoreFormula. Two further tests evaluate each formula twice, with compilation on and off,
// and demand equal answers. The sheet reader and the compile switch are global, so TearDown and
// TextOnly set them back.
class ReportFunctions : public ReportDbTest {
 protected:
  void SetUp() override {
    ReportDbTest::SetUp();
    auto* module = new CBbDataType;  // the application owns it
    module->Register();
    InstallReportSheetReader();
  }
  void TearDown() override {
    // The reader was installed through a global setter, so it would outlive this test. It is taken
    // out before the base fixture ends the database part.
    SetReportSheetReader(nullptr);
    ReportDbTest::TearDown();
  }

  // A 3 x 3 sheet: A1 1, B1 a text, C1 2, A2 blank-only, the rest empty.
  void Attach(CCaculateChild& e, const std::string& name) {
    // Cell texts run row by row, cell (row, col) at row * 3 + col, both from 0. The last text,
    // 7.5, has index 8 = 2 * 3 + 2 and is therefore C3.
    e.m_defSheet.Attach(name, 3, 3, {"1", "文字", "2", "  ", "", "", "", "", "7.5"});
    e.m_vars.m_nSoft = CBbDataType::kModuleIndex;
    e.m_vars.SetDefaults();
    ASSERT_TRUE(e.Prepare());
  }
};

// Positions count from 0 while the formulas count from 1: col 2, row 4 makes col() answer 3, row()
// answer 5 and char(col())+row() answer C5.
struct Case {
  const char* report;
  int col, row;
  const char* formula;
  bool ok;
  const char* value;  // or the error code as text when !ok
};

TEST_F(ReportFunctions, FormulaTable) {
  // Report 12 gets a main row and a sub row with different names, so the table can tell them
  // apart: bbna() without an argument answers 月报 even when the current report is sub table 3,
  // while the full path as argument answers 三月.
  Exec(db(), "Insert Into bbInfo7(nNo,sSubNo,sNa) Values(12,'','月报'),(12,'3','三月')");
  ASSERT_TRUE(Sample("十五").SaveReportToDb("", 15, "", false, &db()));
  // The sub table has 40 in its first cell. The case get("A1","15\3") must find it there, and not
  // in the attached sheet, whose A1 is 1.
  SaveSub(db(), 15, "3", "十五", {"40", "", "", "", "", ""});
  // Ranges are forgiving where single cells are not: sum("A1:Z99") is cut to the sheet and gives 1
  // + 2 + 7.5 = 10.5, passing over the text in B1, but get("D1") fails. A sheet named twice is
  // summed twice. In the case that gives 8, count finds 2 and 7.5 in column C, and vert()+horz()
  // add 6 after the scan has ended at C3.
  const Case cases[] = {
      {"C:\\R\\A.QVT", 2, 4, "row()", true, "5"},
      {"C:\\R\\A.QVT", 2, 4, "col()", true, "3"},
      {"C:\\R\\A.QVT", 2, 4, "char(col())+row()", true, "C5"},
      {"C:\\R\\A.QVT", 0, 0, "char(27)", true, "AA"},
      {"C:\\R\\A.QVT", 0, 0, "row(1)", false, "-12"},
      {"C:\\R\\A.QVT", 0, 0, "char()", false, "-11"},
      {"C:\\R\\A.QVT", 0, 0, "dir()", true, "C:\\R\\A.QVT"},
      {"C:\\R\\A.QVT", 0, 0, "dir(1)", true, "C:\\R"},
      {"C:\\R\\A.QVT", 0, 0, "dir(-1)", true, "C:\\R\\A.QVT"},
      {"C:\\R\\A.QVT", 0, 0, "dir(1,2,3)", false, "-12"},
      {"C:\\R\\A.QVT", 0, 0, "dir(\"x\")", false, "-14"},
      {"C:\\R\\A.QVT", 0, 0, "dirt()", true, "A.QVT"},
      {"C:\\R\\A.QVT", 0, 0, "dirn()", false, "-14"},
      {"DLD00012005\\12\\3", 0, 0, "dirt()", true, "3"},
      {"DLD00012005\\12\\3", 0, 0, "dirn()", true, "3"},
      {"DLD00012005\\12\\3", 0, 0, "dir(1)", true, "DLD00012005\\12"},
      {"DLD00012005\\12\\3", 0, 0, "bbna()", true, "月报"},
      {"DLD00012005\\12\\3", 0, 0, "bbna(\"DLD00012005\\12\\3\")", true, "三月"},
      {"DLD00012005\\12\\3", 0, 0, "get(\"A1\",\"15\\3\")", true, "40"},
      {"DLD00012005\\12\\3", 0, 0, "page()+totalpage()", true, "\x14\x15"},
      {"R", 0, 0, "get(\"A1\")", true, "1"},
      {"R", 0, 0, "get(\"B1\")", true, "文字"},
      {"R", 0, 0, "get(\"B2\")+1", true, "1"},
      {"R", 0, 0, "get(\"C3\")", true, "7.5"},
      {"R", 0, 0, "get(\"D1\")", false, "0"},
      {"R", 0, 0, "get(\"A1:B1\")", false, "-200"},
      {"R", 0, 0, "get(\"A1\";\"B1\")", false, "-200"},
      {"R", 0, 0, "get(\"A1\",\"R\";\"S\")", false, "-203"},
      {"R", 0, 0, "get(\"a1\")", false, "-200"},
      {"R", 0, 0, "get(\"A0\")", false, "-200"},
      {"R", 0, 0, "get(\"AAA1\")", false, "-200"},
      {"R", 0, 0, "get(\"A1000\")", false, "-200"},
      {"R", 0, 0, "sum(\"A1:C1\")", true, "3.000000"},
      {"R", 0, 0, "count(\"A1:C1\")", true, "3.000000"},
      {"R", 0, 0, "sum(\"C1:A1\")", true, "3.000000"},
      {"R", 0, 0, "sum(\"A1:Z99\")", true, "10.500000"},
      {"R", 0, 0, "sum(\"A1\";\"C3\")", true, "8.500000"},
      {"R", 0, 0, "sum(\"A1;C3\")", false, "-200"},
      {"R", 0, 0, "count(\"A1:C3\",,#k)", true, "5.000000"},
      {"R", 0, 0, "len(trim(0))", true, "0"},  // zero travels as the empty text
      {"R", 0, 0, "count(\"C1:C3\",,get(#v)>1)+vert()+horz()", true, "8"},
      {"R", 0, 0, "sum(\"A1\",\"R\";\"R\")", true, "2.000000"},
      {"R", 0, 0, "SUM(\"A1\")", false, "-7"},
  };
  // A new engine for each case keeps an error code or a current cell from reaching the next one.
  for (const Case& c : cases) {
    CCaculateChild e;
    Attach(e, c.report);
    e.m_nCurCol = c.col;
    e.m_nCurRow = c.row;
    std::string v;
    int t = 0;
    const bool ok = e.Calculate(v, &t, c.formula);
    EXPECT_EQ(ok, c.ok) << c.report << " " << c.formula << " -> " << v << " code " << e.m_nErrorCode;
    // If success itself differs from the table, the check above has already failed. Comparing a
    // result with an error code would only add noise, so both comparisons are left out then.
    if (ok && c.ok) {
      EXPECT_EQ(v, c.value) << c.formula;
    } else if (!ok && !c.ok) {
      EXPECT_EQ(std::to_string(e.m_nErrorCode), c.value) << c.formula;
    }
  }
}

// A sheet of parts for the runs: rows x cols, all selected.
VybbSheetParts Parts(int rows, int cols, std::vector<std::string> formulas) {
  // All per-cell vectors must hold rows * cols entries in row order, because the tests and the
  // runs address them by the same index. In a 2 x 3 sheet index 3 is A2 and index 5 is C2.
  VybbSheetParts p;
  p.reportName = "dld00012005\\12\\3";
  p.rows = rows;
  p.cols = cols;
  // Pads the list with empty formulas, so a caller may name just the first cells or pass {} for
  // none.
  formulas.resize(rows * cols);
  p.formulas = formulas;
  p.audits.resize(rows * cols);
  p.values.resize(rows * cols);
  p.numFmt.assign(rows * cols, {0, 6});
  p.vars.m_nSoft = CBbDataType::kModuleIndex;
  p.vars.SetDefaults();
  return p;
}

// The number before the colon chooses the pass; a formula without one belongs to the first. Pass 0
// gives A1 = 2 and C1 = 5, pass 1 gives B1 = 5 * 2 = 10, pass 2 gives C2 = 10 + 12 = 22, with #h
// supplying the 12. In plain cell order B1 would read C1 before it has its value.
TEST_F(ReportFunctions, CalculationRunsPassesByCase) {
  // B1 needs C1 of the second pass; C2 needs B1 of the third.
  VybbSheetParts p = Parts(2, 3, {"1+1", "1:get(\"C1\")*2", "5", "3.14159", "\"文字\"", "2:get(\"B1\")+#h"});
  // Index 3 is A2. Its own format turns 3.14159 into 3.14 in the written values, while the other
  // cells keep the format set by Parts.
  p.numFmt[3] = {2, 2};
  CVybbCalcRun run(std::move(p));
  EXPECT_EQ(run.AreaText(), "全部：A1 至 C2");
  EXPECT_EQ(run.ButtonText(), "&B.开始");
  run.Run();
  EXPECT_TRUE(run.IsFinished());
  EXPECT_EQ(run.ButtonText(), "&S.确认");
  EXPECT_EQ(run.Outcome(), "正确!");
  EXPECT_EQ(run.Values(), (std::vector<std::string>{"2", "10", "5", "3.14", "文字", "22"}));
}

// With the pause on, a failing formula stops the run at its cell, and the next Run tries that same
// cell again before going on. A1 is already 1 by then, so the corrected B1 gives 1 * 10 = 10 and
// C1 follows with 1 + 1 = 2.
TEST_F(ReportFunctions, CalculationPausesAndTakesTheCorrectedFormula) {
  VybbSheetParts p = Parts(1, 3, {"1", "get(\"Z1\"", "get(\"A1\")+1"});
  // Old values show what a run touches: "old" is overwritten by the result of A1, while "keep"
  // must survive the failure in B1.
  p.values = {"old", "keep", "x"};
  CVybbCalcRun run(std::move(p));
  run.SetPause(true);
  run.Run();
  EXPECT_FALSE(run.IsFinished());
  EXPECT_EQ(run.CellName(), "B1");
  EXPECT_EQ(run.Outcome(), "函数无右括号！");
  EXPECT_EQ(run.Values()[1], "keep");
  EXPECT_EQ(run.ButtonText(), "&C.继续");
  // Replaces the formula of the cell the run stands on. The corrected text must also come back
  // from Formulas(), since that is where a user's change would be picked up.
  run.StoreFormula("get(\"A1\")*10");
  run.Run();
  EXPECT_TRUE(run.IsFinished());
  EXPECT_EQ(run.Values(), (std::vector<std::string>{"1", "10", "2"}));
  EXPECT_EQ(run.Formulas()[1], "get(\"A1\")*10");
}

TEST_F(ReportFunctions, CalculationCountsAPausedCellOncePerPass) {
  // A1 fails twice before it is corrected; B1 of pass 1 must still run.
  VybbSheetParts p = Parts(1, 2, {"1/0", "1:get(\"A1\")+1"});
  CVybbCalcRun run(std::move(p));
  run.SetPause(true);
  run.Run();
  // Without a new formula this fails at A1 a second time. If each attempt counted as a finished
  // cell, the two attempts would use up the pass of a two-cell sheet, and B1 with its prefix 1
  // would be lost.
  run.Run();
  EXPECT_EQ(run.Outcome(), "除数为零！");
  run.StoreFormula("4");
  run.Run();
  EXPECT_TRUE(run.IsFinished());
  EXPECT_EQ(run.Values(), (std::vector<std::string>{"4", "5"}));
}

// The first run has no pause, so it goes past both failures and finishes. The second starts from
// the parts of the first and pauses, which lets the test read the message of each cell in turn.
TEST_F(ReportFunctions, CalculationNamesACycleAndRefusesAWrite) {
  VybbSheetParts p = Parts(1, 2, {"#a", "sql(\"Delete From bbInfo7\")"});
  p.vars.Add(CVyVarItem("#a", "#b+1", 100, ""));
  p.vars.Add(CVyVarItem("#b", "#a", 100, ""));
  Exec(db(), "Insert Into bbInfo7(nNo,sSubNo,sNa) Values(12,'','月报')");
  CVybbCalcRun run(std::move(p));
  run.Run();
  EXPECT_TRUE(run.IsFinished());
  CVybbCalcRun again(run.Parts());
  again.SetPause(true);
  again.Run();
  // The message is searched and not compared whole, because it holds both the general text and the
  // chain of variables that closes the circle.
  EXPECT_NE(again.Outcome().find("变量的公式中有循环引用！"), std::string::npos) << again.Outcome();
  EXPECT_NE(again.Outcome().find("#a→#b→#a"), std::string::npos) << again.Outcome();
  again.Next();
  EXPECT_EQ(again.Outcome(), "取数语句只能是查询语句！");
  // Both runs met the Delete statement in B1, so the one row inserted above proves that it was
  // refused before reaching the table.
  EXPECT_EQ(Int(db(), "Select Count(*) From bbInfo7"), 1);
}

// Mode 1 takes the current cell: column 1, row 2 from 0 is B3. Mode 2 takes the stored rectangles
// and appends the selection in progress, its corners put in order: {2, 2, 1, 0} becomes {1, 0, 2,
// 2}, that is B1 to C3. With the stored rectangles cleared, only that one remains and the text
// changes to the single-area form.
TEST_F(ReportFunctions, SelectionGivesTheAreas) {
  VybbSheetParts p = Parts(3, 3, {});
  p.selMode = 1;
  p.curCol = 1;
  p.curRow = 2;
  EXPECT_EQ(VybbAreaText(VybbAreas(p), 3, 3), "单元格：B3");
  p.selMode = 2;
  p.selRects = {{0, 0, 0, 0}};
  p.sel = {2, 2, 1, 0};
  const auto areas = VybbAreas(p);
  ASSERT_EQ(areas.size(), 2u);
  EXPECT_EQ(areas[1], (VyRect4{1, 0, 2, 2}));
  EXPECT_EQ(VybbAreaText(areas, 3, 3), "多区域：共 2 个区域");
  p.selRects.clear();
  EXPECT_EQ(VybbAreaText(VybbAreas(p), 3, 3), "单区域：B1 至 C3");
  EXPECT_EQ(VybbReportName("", true, "dld00012005", 12, "3"), "dld00012005\\12\\3");
}

TEST_F(ReportFunctions, AuditListsEachCellOnce) {
  VybbSheetParts p = Parts(1, 4, {});
  p.values = {"1", "2", "3", ""};
  // Text in braces is the note of the row, and the rest is the formula. A1 holds since 1 + 2 = 3;
  // B1 is reported as wrong although 0.5 is not zero; C1 yields a text and so a type error; D1
  // belongs to another case.
  p.audits = {"{合计相等}get(\"A1\")+get(\"B1\")=get(\"C1\")", "0.5", "\"文字\"", "1:0"};
  CVybbAuditRun run(std::move(p));
  run.SetPause(true);
  // An audit that comes out wrong does not pause the run: it passes B1 and stops at C1, where the
  // formula itself fails. That is why three rows exist after a single Run.
  run.Run();
  ASSERT_EQ(run.Rows().size(), 3u);
  EXPECT_EQ(run.Rows()[0].note, "合计相等");
  EXPECT_EQ(run.Rows()[0].outcome, "正确!");
  EXPECT_EQ(run.Rows()[1].outcome, "错误!");
  EXPECT_EQ(run.Rows()[2].outcome, "公式错误：数据类型不匹配！");
  EXPECT_EQ(run.CellName(), "C1");
  run.Run();  // C1 again: its row is replaced
  EXPECT_EQ(run.Rows().size(), 3u);
  EXPECT_EQ(run.LastRow(), 2);
  run.SetPause(false);
  run.Next();  // D1: its case is not 0, no row
  EXPECT_EQ(run.CellName(), "D1");
  run.Run();
  EXPECT_TRUE(run.IsFinished());
  EXPECT_EQ(run.Rows().size(), 3u);
  EXPECT_EQ(run.ButtonText(), "&S.确认");
}

// The numbers get and sum hand over and the literal arguments they read
// directly give what the evaluation with texts alone gives (the
// interpreter): numbers in every form, empty, blank and text cells, a
// report file's sheet, errors with their codes, and the written values of a
// calculation under several number formats.
struct TextAnswer {
  bool ok;
  std::string value;
  int type, code;
  // Compares all four fields, so two evaluations that give the same text but a different type or
  // error code still count as different.
  bool operator==(const TextAnswer&) const = default;
};

// Turns compilation off for its lifetime, also when an ASSERT leaves the test early. The
// destructor sets it on without looking at the earlier state, so two of these must not be nested.
struct TextOnly {
  TextOnly() { vy::calc::SetCompiled(false); }
  ~TextOnly() { vy::calc::SetCompiled(true); }
};

TEST_F(ReportFunctions, FetchesAgreeWithTheTextEvaluation) {
  const std::vector<std::string> cells = {"1",           "-0.5",      "007",   "1.2300",  // row 1
                                          "",            "  ",        "文字",  "1e3",     // row 2
                                          "12345678901", "0.0000004", "2.675", "-0",      // row 3
                                          "1e60",        "3.",        ".5",    "-12.345678"};
  const char* formulas[] = {
      "get(\"A1\")", "get(\"B1\")", "get(\"C1\")", "get(\"D1\")", "get(\"A2\")", "get(\"B2\")", "get(\"C2\")",
      "get(\"D2\")", "get(\"A3\")", "get(\"B3\")", "get(\"C3\")", "get(\"D3\")", "get(\"A4\")", "get(\"B4\")",
      "get(\"C4\")", "get(\"D4\")", "get(\"A1\")+get(\"B1\")*2", "get(\"C2\")+1", "1+get(\"C3\")", "get(\"A2\")*3",
      "get(\"A3\")*1000", "round(get(\"D4\"), 2)", "iif(get(\"A1\")>0, get(\"B1\"), 0)", "get(\"A2\")=\"\"",
      "sum(\"A1:D4\")", "sum(\"A1:D1\";\"A3:D3\")", "sum(\"D4:A1\")", "sum(\"C3\")", "sum(\"A1:B1\",,1)",
      "sum(\"A1:B1\",,0)", "sum(\"A1:D1\",\"R\")", "count(\"A1:D4\",,get(#v)>1)", "sum(\"A1:B1\")+\"x\"",
      "get(\" A1 \")", "get(\"A\"+\"1\")", "get(char(2)+\"1\")", "get(\"A1\",\"R\")", "get(\"A1\", \"R\" )",
      "get(\"E9\")", "get(\"a1\")", "get()", "get(\"A1\",\"R\",1)", "get(\"A1\"", "sum()", "sum(\"A1\",,,)",
      "sum(\"x1\")", "get(\"\")", "get(\"A1\";\"B1\")", "sum(\"A1:B1\",\"R\";\"R\")",
      "get(char(1)+row())+get(char(2)+row())*2", "sum(char(1)+row()+\":C\"+row())", "get(char(3)+(row()+2))",
      "get(\"A1\", dir())", "sum(\"A1:D4\",,vert()=horz())", "count(\"A1:D4\",,get(#v)=\"\")",
  };
  for (const char* report : {"R", "C:\\R\\A.QVT"}) {
    for (const char* f : formulas) {
      TextAnswer answer[2];
      for (int text = 0; text < 2; ++text) {
        // Created only in the second round and destroyed at its end, so answer[0] comes from the
        // compiled evaluation and answer[1] from the interpreter. It is declared before the engine
        // and thus outlives it.
        std::unique_ptr<TextOnly> only;
        if (text) only = std::make_unique<TextOnly>();
        CCaculateChild e;
        e.m_defSheet.Attach(report, 4, 4, cells);
        e.m_vars.m_nSoft = CBbDataType::kModuleIndex;
        e.m_vars.SetDefaults();
        ASSERT_TRUE(e.Prepare());
        TextAnswer& a = answer[text];
        a.ok = e.Calculate(a.value, &a.type, f);
        a.code = e.m_nErrorCode;
      }
      EXPECT_EQ(answer[0], answer[1]) << report << " " << f << ": [" << answer[0].value << "] " << answer[0].code
                                      << " / [" << answer[1].value << "] " << answer[1].code;
    }
  }
  // The whole "%lf" text of a large total (it used to be cut at 63 bytes).
  CCaculateChild e;
  e.m_defSheet.Attach("R", 4, 4, cells);
  ASSERT_TRUE(e.Prepare());
  std::string v;
  int t = 0;
  ASSERT_TRUE(e.Calculate(v, &t, "sum(\"A4\")"));
  char buf[400];
  // 1e60 has 61 digits before the point; with the point and six decimals the text is 68 characters
  // long, past the old limit of 63 and well within the buffer.
  std::snprintf(buf, sizeof buf, "%lf", 1e60);
  EXPECT_EQ(v, buf);
  EXPECT_GT(v.size(), 63u);

  std::vector<std::string> values[2];
  for (int text = 0; text < 2; ++text) {
    std::unique_ptr<TextOnly> only;
    if (text) only = std::make_unique<TextOnly>();
    // The first row has no formulas, so its preset values stay and feed the formulas of the rows
    // below.
    VybbSheetParts p = Parts(3, 4, {"", "", "", "", "get(\"A1\")+get(\"B1\")*2", "sum(\"A1:D1\")", "get(\"C1\")",
                                    "get(\"D1\")/3", "get(\"A2\")", "sum(\"A1:D2\")", "get(\"B1\")*1",
                                    "\"t\"+get(\"A1\")"});
    p.values = {"1.005", "-2.675", "7", "10", "", "", "", "", "", "", "", ""};
    p.numFmt = {{0, 6}, {0, 6}, {0, 6}, {0, 6}, {0, 2}, {2, 2}, {0, 0}, {3, 8}, {0, 6}, {-1, 4}, {5, 1}, {2, 2}};
    CVybbCalcRun run(std::move(p));
    run.Run();
    EXPECT_TRUE(run.IsFinished());
    values[text] = run.Values();
  }
  EXPECT_EQ(values[0], values[1]);
  // Fixes one result by hand, since two equal but wrong runs would pass the line above: A2 is
  // 1.005 - 2.675 * 2 = -4.345, written with two decimals as -4.35.
  EXPECT_EQ(values[0][4], "-4.35");
}

// A fetch met again (the same formula text, in the same run or the next)
// answers as the text evaluation does, whatever sheet it reads now.
TEST_F(ReportFunctions, FetchesMetAgainAnswerAsBefore) {
  const char* formulas[] = {
      "get(\"A1\")",        "get(\"B2\")",          "get(\"D4\")",           "get(\" A1 \")",
      "get(\"A1:B1\")",     "sum(\"A1:B1\")+get(\"A1:B1\")", "get(\"A1\")+sum(\"A1\")",
      "sum(\"A1:D4\")",     "sum(\"B2:A1\")",       "sum(\"A1:B1\";\"A2:B2\")", "sum(\"A1\";\"D4\")",
      "count(\"A1:D4\")",   "sum(\"x1\")",          "sum(\"A1:B1\",,0)",     "get(\"A1\",\"\")",
  };
  struct Sheet {
    const char* name;
    int rows, cols;
    std::vector<std::string> cells;
  };
  // The first and the third sheet share name and size but not their cells, so an answer remembered
  // by sheet name would show. The 2 x 2 sheet between them puts D4 out of range for formulas that
  // were valid just before.
  const Sheet sheets[] = {
      {"R", 4, 4, {"1", "2.5", "3", "4", "5", "-6", "7", "8", "9", "10", "11", "12", "13", "14", "15", "16.25"}},
      {"S", 2, 2, {"0.5", "文字", "-1", "2"}},
      {"R", 4, 4, {"-1", "", "3.", "1e3", "5", "6", "7", "8", "9", "10", "11", "12", "13", "14", "15", "0"}},
  };
  for (const Sheet& sheet : sheets) {
    for (const char* f : formulas) {
      // The second round meets a formula text that has just been evaluated, on the same cells but
      // with a new engine.
      for (int again = 0; again < 2; ++again) {
        TextAnswer answer[2];
        for (int text = 0; text < 2; ++text) {
          std::unique_ptr<TextOnly> only;
          if (text) only = std::make_unique<TextOnly>();
          CCaculateChild e;
          e.m_defSheet.Attach(sheet.name, sheet.rows, sheet.cols, sheet.cells);
          ASSERT_TRUE(e.Prepare());
          TextAnswer& a = answer[text];
          a.ok = e.Calculate(a.value, &a.type, f);
          a.code = e.m_nErrorCode;
        }
        EXPECT_EQ(answer[0], answer[1]) << sheet.name << " " << f << ": [" << answer[0].value << "] "
                                        << answer[0].code << " / [" << answer[1].value << "] " << answer[1].code;
      }
    }
  }
}

}  // namespace
