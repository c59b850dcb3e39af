// The sheet in memory: copies, block sizes, and the text blocks that undo
// replays.
#include <gtest/gtest.h>

#include "forms/GridRules.h"
#include "tests/report/sheet/SheetSamples.h"
#include "tests/support/TestSupport.h"

namespace {

using namespace vy::test;

// Exercises a sheet in memory: what copies, assignments and moves carry, and how blocks of text
// change cells. In a block, tabs separate cells and a line feed ends a row; this one-character
// text marks a cell to be left as it is. A diff gives the block and rectangle that turn one sheet
// into another, and a replace writes a block and returns the texts it overwrote. Chained, the two
// give undo and redo.
const std::string U(1, CVybbData::kUnchanged);

TEST(Sheet, CopyLeavesTheVariablesBehind) {
  CVybbData s = Full();
  s.sTitle = "分表", s.srptNo = "R-1", s.sFmtText = "prog", s.sNa = "资产表";
  ASSERT_EQ(s.varTable.GetSize(), 2);

  CVybbData copy(s);
  // The comparison includes the variables, so the expected sheet must have none either.
  CVybbData withoutVariables = Full();
  withoutVariables.varTable.m_items.clear();
  ExpectSameReport(copy, withoutVariables);
  EXPECT_EQ(copy.varTable.GetSize(), 0);
  // These four fields lie outside ExpectSameReport and need checks of their own.
  EXPECT_EQ(copy.sTitle, "分表");
  EXPECT_EQ(copy.srptNo, "R-1");
  EXPECT_EQ(copy.sFmtText, "prog");
  EXPECT_EQ(copy.sNa, "资产表");
  copy.arCellText[0] = "changed";  // deep
  EXPECT_EQ(s.arCellText[0], Repeat("报", 127));

  // An assignment keeps the target's own variables.
  CVybbData target = OneCell();
  target.varTable.Add(CVyVarItem("#own", "7", 4, ""));
  target = s;
  EXPECT_EQ(target.arCellText, s.arCellText);
  EXPECT_EQ(target.sizePaper, s.sizePaper);
  ASSERT_EQ(target.varTable.GetSize(), 1);
  EXPECT_EQ(target.varTable.GetAt(0).m_strVar, "#own");
  target = target;
  EXPECT_EQ(target.arCellText, s.arCellText);

  // A sheet handed on (returned from a function) keeps its variables.
  CVybbData moved(std::move(s));
  // Both variables of the full sample arrive, where the copy above had none.
  EXPECT_EQ(moved.varTable.GetSize(), 2);
}

TEST(Sheet, TextBlockSizes) {
  // Rows are the line feeds, so "a\tb" has 0. Columns are those of the widest line; an empty cell
  // after the last tab counts only if a line feed ends it: "a\t" gives 1, "a\tb\t\n" gives 3. A
  // text with neither tab nor line feed is 1 x 1, even when empty.
  struct Case {
    const char* text;
    int rows, cols;
  } cases[] = {
      {"", 1, 1},           {"a", 1, 1},          {"a\tb", 0, 2},       {"a\t", 0, 1},
      {"a\tb\n", 1, 2},     {"a\nb\tc\td\n", 2, 3}, {"a\tb\t\n", 1, 3}, {"a\n\t", 1, 1},
      {"\n\n", 2, 1},       {"a\nb", 1, 1},
  };
  for (const Case& c : cases) {
    const vygrid::BlockSize s = vygrid::GetTextBlockSize(c.text);
    EXPECT_EQ(s.rows, c.rows) << c.text;
    EXPECT_EQ(s.cols, c.cols) << c.text;
  }
}

// 3 columns x 2 rows: a b c / d e f.
CVybbData Letters() {
  CVybbData s = Blank(3, 2);
  s.arCellText = {"a", "b", "c", "d", "e", "f"};
  return s;
}

TEST(Sheet, ReplaceCellBlock) {
  // col and row place the block's top left cell; parts outside the sheet are dropped from both the
  // change and the returned block. At (1, 1) a 3 x 2 block changes only e and f. Cells that
  // already hold the text come back as unchanged.
  struct Case {
    const char* what;
    std::string block;
    int col, row;
    std::string returned;
    std::vector<std::string> cells;
  } cases[] = {
      {"all unchanged", U + "\t" + U + "\n" + U + "\t" + U + "\n", 0, 0, U + "\t" + U + "\n" + U + "\t" + U + "\n",
       {"a", "b", "c", "d", "e", "f"}},
      {"past the last column and row", "1\t2\t3\n4\t5\t6\n", 1, 1, "e\tf\n", {"a", "b", "c", "d", "1", "2"}},
      {"texts already there", "b\tc\n", 1, 0, U + "\t" + U + "\n", {"a", "b", "c", "d", "e", "f"}},
      {"no line end: height 0", "x\ty", 0, 0, "", {"a", "b", "c", "d", "e", "f"}},
      {"one cell without line end", "z", 2, 1, "f\n", {"a", "b", "c", "d", "e", "z"}},
      {"some cells unchanged", U + "\tQ\n", 0, 0, U + "\tb\n", {"a", "Q", "c", "d", "e", "f"}},
      {"a short line empties the rest", "1\t2\n3\n", 0, 0, "a\tb\nd\te\n", {"1", "2", "c", "3", "", "f"}},
      {"starting left of the sheet", "1\t2\n", -1, 0, "a\n", {"2", "b", "c", "d", "e", "f"}},
      {"below the sheet", "1\n", 0, 2, "", {"a", "b", "c", "d", "e", "f"}},
      {"parts of a cell", "v\x01" "f\x01" "a\n", 0, 1, "d\n", {"a", "b", "c", "v\x01" "f\x01" "a", "e", "f"}},
  };
  for (const Case& c : cases) {
    CVybbData s = Letters();
    EXPECT_EQ(s.ReplaceCellBlock(c.block, c.col, c.row), c.returned) << c.what;
    EXPECT_EQ(s.arCellText, c.cells) << c.what;
  }
  CVybbData empty;
  EXPECT_EQ(empty.ReplaceCellBlock("x\n", 0, 0), "");
}

TEST(Sheet, DiffReportCells) {
  CVybbData a = Letters(), b = Letters();
  VyRect4 r{9, 9, 9, 9};
  EXPECT_EQ(a.DiffReportCells(b, &r), "");
  // Without a difference the rectangle is inside out, left 2 beyond right 0, so callers can tell
  // it from a real area.
  EXPECT_EQ(r, (VyRect4{2, 1, 0, 0}));

  b.arCellText[1] = "B";
  b.arCellText[5] = "f\x01" "=1";  // a formula differs: the whole text counts
  // The block takes its texts from the argument and spans the box around both changes, columns 1
  // to 2 and rows 0 to 1; equal cells in it are marked unchanged.
  EXPECT_EQ(a.DiffReportCells(b, &r), "B\t" + U + "\n" + U + "\tf\x01" "=1\n");
  EXPECT_EQ(r, (VyRect4{1, 0, 2, 1}));

  // Only the common top-left area is compared.
  CVybbData wide = Blank(4, 1);
  wide.arCellText = {"a", "b", "X", "Y"};
  EXPECT_EQ(a.DiffReportCells(wide, &r), "X\n");
  EXPECT_EQ(r, (VyRect4{2, 0, 2, 0}));

  r = VyRect4{9, 9, 9, 9};
  EXPECT_EQ(a.DiffReportCells(CVybbData(), &r), "");
  // With no common area the rectangle is not written at all.
  EXPECT_EQ(r, (VyRect4{9, 9, 9, 9}));
}

TEST(Sheet, DiffAndReplaceUndoAndRedo) {
  CVybbData sheet = Blank(4, 3);
  for (size_t i = 0; i < sheet.arCellText.size(); ++i) sheet.arCellText[i] = "c" + std::to_string(i) + "\x01" "f\x01";
  const CVybbData before(sheet);
  // Writes x, y and z and empties the cell at column 1, row 2, since the second line starts with a
  // tab.
  sheet.ReplaceCellBlock("x\ty\n\tz\n", 1, 1);
  sheet.arCellText[0] = "new";
  const CVybbData after(sheet);

  VyRect4 r;
  const std::string undo = sheet.DiffReportCells(before, &r);
  // The replace has to start at the corner the diff reported; its result is the redo block for
  // that same corner.
  const std::string redo = sheet.ReplaceCellBlock(undo, r.left, r.top);
  EXPECT_EQ(sheet.arCellText, before.arCellText);
  sheet.ReplaceCellBlock(redo, r.left, r.top);
  EXPECT_EQ(sheet.arCellText, after.arCellText);
}

}  // namespace
