// Rows and columns, merged blocks, selection, alignment, lines and the undo
// history of the report document, on sheets in memory.
#include <gtest/gtest.h>

#include "tests/report/window/DocTestSupport.h"

namespace {

using vy::test::Blank;
using vy::test::Cell;

// Drives one CVybbDoc in memory: a test lays out a sheet with Sheet, marks a block with Select,
// calls the editing methods and reads the arrays of doc.m_data back. The steps inside a test build
// on each other, so their order matters, while gtest gives every test a fresh fixture and
// document. The undo tests record a step per change, then walk back and forth with UndoOrRedo and
// compare the sheet with copies or known texts.
struct DocEdit : testing::Test {
  CVybbDoc doc;
  // Texts are numbered row by row, so a text tells where its cell came from: on a 5-column sheet
  // "t10" started at column 0 of row 2. The whole of m_data is replaced, but the undo lists and
  // change counters of doc stay.
  void Sheet(int cols, int rows) {
    doc.m_data = Blank(cols, rows);
    for (int i = 0; i < cols * rows; ++i) doc.m_data.arCellText[size_t(i)] = vy::Format("t%d", i);
  }
  // Stores the corners in the order given, so a test can pass a block selected backwards. It
  // leaves arSelRect alone, so rectangles put there earlier still count.
  void Select(int c1, int r1, int c2, int r2) {
    doc.m_data.nSelMode = 2;
    doc.m_data.rectSel = {c1, r1, c2, r2};
  }
  // In the pair, first is the alignment along the columns and second the one along the rows. In
  // these tests 5 and 6 in first, and 4 in second, ask for merging; a cell set free again holds
  // less than 4.
  VyIntPair Align(int c, int r) const { return doc.m_data.arAlign[Cell(doc, c, r)]; }
  // First column and first row of the merged block the cell belongs to; To gives the last ones.
  // Every cell of a block carries both, and cells set free go back to 0.
  VyIntPair From(int c, int r) const { return doc.m_data.arSpanFrom[Cell(doc, c, r)]; }
  VyIntPair To(int c, int r) const { return doc.m_data.arSpanTo[Cell(doc, c, r)]; }
  // Every array as long as the sheet says.
  void ExpectConsistent() const {
    const CVybbData& d = doc.m_data;
    // Nodes are the corners of the cells, one more than the cells in each direction: a 2 x 2 sheet
    // has 4 cells and 9 nodes.
    const size_t cells = size_t(d.CellCount()), nodes = size_t(d.NodeCount());
    EXPECT_EQ(d.arCellText.size(), cells);
    EXPECT_EQ(d.arAlign.size(), cells);
    EXPECT_EQ(d.arSpanFrom.size(), cells);
    EXPECT_EQ(d.arSpanTo.size(), cells);
    EXPECT_EQ(d.arBkColor.size(), cells);
    EXPECT_EQ(d.arNumFmt.size(), cells);
    EXPECT_EQ(d.arNodeLine.size(), nodes);
    EXPECT_EQ(d.arNodeColor.size(), nodes);
    EXPECT_EQ(d.arColWidth.size(), size_t(d.nColNum));
    EXPECT_EQ(d.arRowHeight.size(), size_t(d.nRowNum));
  }
};

TEST_F(DocEdit, RowsIntoAnEmptySheetGetTheDefaults) {
  // Without a row there is none to copy the format from, so InsertRows has to fall back on its own
  // defaults.
  Sheet(2, 0);
  doc.InsertRows(0, 3);
  ExpectConsistent();
  EXPECT_EQ(doc.m_data.nRowNum, 3);
  // Blank gives its rows 80, so the 70 can only come from InsertRows.
  EXPECT_EQ(doc.m_data.arRowHeight, std::vector<int>(3, 70));
  // The new node rows come before the sheet's one node row.
  for (size_t n = 0; n < 9; ++n) {
    EXPECT_EQ(doc.m_data.arNodeLine[n], VyIntPair(1, 1));
    EXPECT_EQ(doc.m_data.arNodeColor[n], VyIntPair(0xC0C0C0, 0xC0C0C0));
  }
  for (size_t i = 0; i < 6; ++i) {
    EXPECT_EQ(doc.m_data.arBkColor[i], CVybbDoc::kWindowColor);
    EXPECT_EQ(doc.m_data.arNumFmt[i], VyIntPair(2, 2));
    EXPECT_EQ(doc.m_data.arCellText[i], "");
  }
}

TEST_F(DocEdit, ColumnsBeyondTheEndCopyTheLastColumn) {
  Sheet(3, 2);
  doc.m_data.arColWidth[2] = 500;
  doc.m_data.arBkColor[Cell(doc, 2, 1)] = 0xFF;
  // Node column 2 of node row 1. A node row of 3 columns holds 4 nodes; after two more columns it
  // holds 6, which is why the checks below multiply by 6.
  doc.m_data.arNodeLine[2 + 1 * 4] = {2, 3};
  // Position 99 is cut back to 3, the end, so the new columns are 3 and 4 and column 2 is their
  // template.
  doc.InsertColumns(99, 2);
  ExpectConsistent();
  EXPECT_EQ(doc.m_data.arColWidth, (std::vector<int>{300, 300, 500, 500, 500}));
  // The colour is copied row by row: row 1 takes the 0xFF of cell (2,1), while row 0 keeps white.
  EXPECT_EQ(doc.m_data.arBkColor[Cell(doc, 4, 1)], 0xFFu);
  EXPECT_EQ(doc.m_data.arBkColor[Cell(doc, 4, 0)], 0xFFFFFFu);
  // "t5" was cell 2 + 1 * 3 and has not moved. The new column beside it copies formats but no
  // text.
  EXPECT_EQ(doc.m_data.arCellText[Cell(doc, 2, 1)], "t5");
  EXPECT_EQ(doc.m_data.arCellText[Cell(doc, 3, 1)], "");
  EXPECT_EQ(doc.m_data.arNodeLine[3 + 1 * 6], VyIntPair(2, 3));  // node copies after node column 2
  EXPECT_EQ(doc.m_data.arNodeLine[4 + 1 * 6], VyIntPair(2, 3));
  // Inserting in the middle moves the texts right, formats stay with the template.
  doc.InsertColumns(1, 1);
  ExpectConsistent();
  EXPECT_EQ(doc.m_data.arCellText[Cell(doc, 1, 0)], "");
  EXPECT_EQ(doc.m_data.arCellText[Cell(doc, 2, 0)], "t1");
}

TEST_F(DocEdit, MergedBlocksFollowInsertedAndDeletedRowsAndColumns) {
  Sheet(6, 5);
  Select(2, 0, 4, 0);  // columns 2 to 4 of row 0, centred across columns
  // The two flags say which of the two codes to apply. Here only the column code 6 is used and the
  // row code 0 is ignored; the call below does the reverse.
  ASSERT_TRUE(doc.ApplyAlign(6, 0, true, false));
  Select(0, 1, 0, 2);  // rows 1 to 2 of column 0, centred across rows
  ASSERT_TRUE(doc.ApplyAlign(0, 4, false, true));

  doc.InsertColumns(3, 2);  // inside the block: it grows
  doc.InsertRows(2, 1);
  ExpectConsistent();
  // The block covered columns 2 to 4, and two columns came in before column 3, so it now ends at 4
  // + 2 = 6. The new cells must carry the same span as the old ones, or the block would fall
  // apart.
  for (int c = 2; c <= 6; ++c) {
    EXPECT_EQ(Align(c, 0), VyIntPair(6, 0)) << c;
    EXPECT_EQ(From(c, 0).first, 2);
    EXPECT_EQ(To(c, 0).first, 6);
  }
  // The same for rows: 1 to 2 becomes 1 to 3 after one row was inserted before row 2.
  for (int r = 1; r <= 3; ++r) EXPECT_EQ(To(0, r).second, 3) << r;

  // The arguments are first column, first row, number of columns, number of rows. The sheet had
  // grown to 8 columns, so 4 remain.
  doc.DeleteRowsColumns(3, 0, 4, 0);  // columns 3 to 6: the block ends at column 2
  ExpectConsistent();
  EXPECT_EQ(doc.m_data.nColNum, 4);
  // A block needs at least two columns. With one left, code 6 turns into the plain code 2 and the
  // span is cleared.
  EXPECT_EQ(Align(2, 0), VyIntPair(2, 0));  // falls back to centred
  EXPECT_EQ(From(2, 0), VyIntPair(0, 0));
  EXPECT_EQ(To(2, 0), VyIntPair(0, 0));
  // The first row of the block goes, yet the block still starts at row 1, since the rows below
  // move up: 1 to 3 becomes 1 to 2.
  doc.DeleteRowsColumns(0, 1, 0, 1);  // row 1: rows 1 to 2 remain merged
  EXPECT_EQ(Align(0, 1), VyIntPair(0, 4));
  EXPECT_EQ(From(0, 1).second, 1);
  EXPECT_EQ(To(0, 2).second, 2);
  doc.DeleteRowsColumns(0, 2, 0, 1);  // and then a single row: no longer merged
  EXPECT_EQ(Align(0, 1), VyIntPair(0, 0));
  ExpectConsistent();
}

TEST_F(DocEdit, DeletingKeepsTheOtherRowsAndMovesTheCurrentCell) {
  Sheet(5, 5);
  // Different heights show which row was taken out.
  doc.m_data.arRowHeight = {10, 20, 30, 40, 50};
  doc.m_data.nCurCol = 3;
  doc.DeleteRowsColumns(0, 1, 0, 1);
  EXPECT_EQ(doc.m_data.arRowHeight, (std::vector<int>{10, 30, 40, 50}));
  // Row 2 has moved up to row 1, and its first text was 0 + 2 * 5 = 10.
  EXPECT_EQ(doc.m_data.arCellText[Cell(doc, 0, 1)], "t10");
  // Column 4 moves into place 3, so the index of the current cell stays valid and now points at
  // "t4".
  doc.DeleteRowsColumns(3, 0, 1, 0);  // the current cell's column: the next one takes its place
  EXPECT_EQ(doc.m_data.nCurCol, 3);
  EXPECT_EQ(doc.m_data.arCellText[Cell(doc, 3, 0)], "t4");
  // Four columns are left and the last one goes, so index 3 would lie outside the sheet and must
  // drop to 2.
  doc.DeleteRowsColumns(3, 0, 1, 0);  // no column after it: the last one
  EXPECT_EQ(doc.m_data.nCurCol, 2);
  ExpectConsistent();

  const CVybbData before = doc.m_data;
  // Here right and bottom are counts, as DeleteRowsColumns takes them. On the sheet of 3 columns
  // and 4 rows these are: columns 2 to 3, past the end; rows 3 to 4, past the end; a negative
  // start; nothing to delete; and a start beyond the sheet with nothing to delete. Each must be
  // refused whole, not cut to fit.
  for (VyRect4 band : {VyRect4{2, 0, 2, 0}, VyRect4{0, 3, 0, 2}, VyRect4{-1, 0, 1, 0}, VyRect4{0, 0, 0, 0},
                       VyRect4{3, 4, 0, 0}})
    doc.DeleteRowsColumns(band.left, band.top, band.right, band.bottom);
  EXPECT_EQ(doc.m_data.arCellText, before.arCellText);
  EXPECT_EQ(doc.m_data.nColNum, before.nColNum);
  EXPECT_EQ(doc.m_data.nRowNum, before.nRowNum);
}

TEST_F(DocEdit, DragResizesEveryRowOfABlockSelectedUpwards) {
  Sheet(3, 5);
  // From (2,3) back to (1,1): the rows meant are 1 to 3, whichever corner came first.
  Select(2, 3, 1, 1);
  // Column -1 says that a row border is dragged. Sizes are kept in tenths of a millimetre, so 10
  // mm is stored as 100, in all three rows of the block.
  doc.ResizeSelectedByDrag(-1, 2, 38);  // 38 pixels at zoom 100: 10 mm
  EXPECT_EQ(doc.m_data.arRowHeight, (std::vector<int>{80, 100, 100, 100, 80}));
  doc.ResizeSelectedByDrag(-1, 4, 10);  // outside the block: nothing
  EXPECT_EQ(doc.m_data.arRowHeight[4], 80);
  // A zoom of 0 from a received file counts as 100 (and stays stored).
  doc.m_data.nScrFact = 0;
  // Twice the 38 pixels from above give twice the size, 200, as at zoom 100. Only columns 1 and 2
  // are in the block, so column 0 keeps its 300.
  doc.ResizeSelectedByDrag(2, -1, 76);
  EXPECT_EQ(doc.m_data.arColWidth, (std::vector<int>{300, 200, 200}));
  EXPECT_EQ(doc.m_data.nScrFact, 0);
  doc.m_data.nScrFact = 200;
  // At zoom 200 a pixel stands for half as much, so 76 pixels give the 100 that 38 gave at zoom
  // 100.
  doc.SetRowHeightPixels(7, 76);  // beyond the list: it grows
  EXPECT_EQ(doc.m_data.arRowHeight.size(), 8u);
  EXPECT_EQ(doc.m_data.arRowHeight[7], 100);

  VyRect4 r;
  VyIntPair size, same;
  doc.GetSelectionSizes(r, size, same);
  // The rectangle comes back with its corners in order, although the selection was made upwards.
  EXPECT_EQ(r, (VyRect4{1, 1, 2, 3}));
  // One flag for the widths and one for the heights: both columns are 200 and all three rows 100.
  EXPECT_EQ(same, VyIntPair(1, 1));
  // Another backwards rectangle, columns 0 to 2. The last flag is false, so the 222 is ignored and
  // the heights stay.
  doc.SetSizes({2, 3, 0, 0}, 111, 222, true, false);
  EXPECT_EQ(doc.m_data.arColWidth, (std::vector<int>{111, 111, 111}));
  EXPECT_EQ(doc.m_data.arRowHeight[0], 80);
}

TEST_F(DocEdit, SelectionBlocksAndHeaders) {
  Sheet(4, 3);
  EXPECT_FALSE(doc.IsCellSelected(0, 0));  // not in block mode
  Select(3, 2, 0, 0);                        // the whole sheet, selected backwards
  // Index -1 stands for a header. The corner, -1 in both, counts as selected when the block covers
  // the whole sheet.
  EXPECT_TRUE(doc.IsCellSelected(-1, -1));
  EXPECT_TRUE(doc.IsCellSelected(2, -1));
  Select(1, 0, 1, 2);  // column 1
  // A column header counts as selected because the block holds all rows of the column; a row
  // header needs all columns, so the one of row 1 does not.
  EXPECT_TRUE(doc.IsCellSelected(1, -1));
  EXPECT_FALSE(doc.IsCellSelected(-1, 1));
  EXPECT_FALSE(doc.IsCellSelected(-1, -1));
  // Ctrl keeps the block and starts a new one at the hit cell.
  EXPECT_FALSE(doc.UpdateBlockList(3, 1, false, true));
  EXPECT_EQ(doc.m_data.arSelRect.size(), 1u);
  EXPECT_EQ(doc.m_data.rectSel.left, 3);
  // The far corner is set by hand, which makes the new block the single cell (3,1).
  doc.m_data.rectSel.right = 3;
  doc.m_data.rectSel.bottom = 1;
  // This cell lies in the kept block, now in arSelRect, and the next one in rectSel: both places
  // are looked up. Cell (2,1) between them belongs to neither.
  EXPECT_TRUE(doc.IsCellSelected(1, 2));
  EXPECT_TRUE(doc.IsCellSelected(3, 1));
  EXPECT_FALSE(doc.IsCellSelected(2, 1));
  EXPECT_TRUE(doc.UpdateBlockList(0, 0, true, true));  // Shift: nothing
  EXPECT_EQ(doc.m_data.arSelRect.size(), 1u);
  EXPECT_TRUE(doc.UpdateBlockList(0, 0, false, false));
  EXPECT_TRUE(doc.m_data.arSelRect.empty());
  // Each side is limited to the 4 columns and 3 rows on its own. The corners are not swapped, so
  // the block stays upside down, from row 2 to row 0.
  doc.m_data.rectSel = {-3, 9, 7, -1};
  doc.ClampBlock();
  EXPECT_EQ(doc.m_data.rectSel, (VyRect4{0, 2, 3, 0}));
}

TEST_F(DocEdit, AlignmentOverTheSelection) {
  Sheet(4, 4);
  doc.m_data.nCurCol = 1;
  ASSERT_TRUE(doc.ApplyAlign(6, 0, true, false));  // across columns on one cell: centred
  EXPECT_EQ(Align(1, 0), VyIntPair(2, 0));
  // The stored code is already 2. The asked 6 has to become 2 before the comparison, or repeating
  // the call would count as a change.
  EXPECT_FALSE(doc.ApplyAlign(6, 0, true, false));  // unchanged

  Select(0, 1, 1, 3);
  // Merged both ways, all six cells name the same corners: (0,1) as the first and (1,3) as the
  // last.
  ASSERT_TRUE(doc.ApplyAlign(6, 4, true, true));
  for (int r = 1; r <= 3; ++r)
    for (int c = 0; c <= 1; ++c) {
      EXPECT_EQ(Align(c, r), VyIntPair(6, 4));
      EXPECT_EQ(From(c, r), VyIntPair(0, 1));
      EXPECT_EQ(To(c, r), VyIntPair(1, 3));
    }
  VyIntPair codes, same;
  int several = 0;
  doc.GetSelectionAlign(codes, same, several);
  EXPECT_EQ(codes, VyIntPair(6, 4));
  EXPECT_EQ(same, VyIntPair(1, 1));

  // Several rectangles: no spanning alignment, a plain one applies to each.
  doc.m_data.arSelRect = {{3, 0, 3, 0}};
  Select(2, 2, 3, 3);
  doc.m_data.arSelRect = {{3, 0, 3, 0}};
  const auto before = doc.m_data.arAlign;
  // Code 5 would merge, which has no meaning over separate rectangles, so the call is refused
  // before a cell is touched.
  EXPECT_FALSE(doc.ApplyAlign(5, 0, true, false));
  EXPECT_EQ(doc.m_data.arAlign, before);
  EXPECT_TRUE(doc.ApplyAlign(1, 2, true, true));
  // Cell (3,0) is reached only through arSelRect and cell (2,3) only through rectSel.
  EXPECT_EQ(Align(3, 0), VyIntPair(1, 2));
  EXPECT_EQ(Align(2, 3), VyIntPair(1, 2));
  doc.GetSelectionAlign(codes, same, several);
  EXPECT_EQ(several, 1);
}

TEST_F(DocEdit, ClearingAMergedBlockResetsEveryCellOfIt) {
  Sheet(4, 4);
  Select(0, 0, 2, 1);
  ASSERT_TRUE(doc.ApplyAlign(6, 4, true, true));
  Select(2, 2, 3, 3);  // rows only
  ASSERT_TRUE(doc.ApplyAlign(1, 4, true, true));
  // One cell of each block realigned alone: the whole old block goes.
  doc.m_data.nSelMode = 0;
  doc.m_data.nCurCol = 1;
  doc.m_data.nCurRow = 1;
  ASSERT_TRUE(doc.ApplyAlign(0, 0, true, true));
  for (int r = 0; r <= 1; ++r)
    for (int c = 0; c <= 2; ++c) {
      // The other five cells must give up their spans too; otherwise they would still name a block
      // that has lost a cell.
      EXPECT_LT(Align(c, r).first, 4) << c << "," << r;
      EXPECT_LT(Align(c, r).second, 4) << c << "," << r;
      EXPECT_EQ(From(c, r), VyIntPair(0, 0));
      EXPECT_EQ(To(c, r), VyIntPair(0, 0));
    }
  doc.m_data.nCurCol = 3;
  doc.m_data.nCurRow = 3;
  ASSERT_TRUE(doc.ApplyAlign(0, 2, false, true));
  // Merged across rows only, each column is a block of its own: column 3's
  // goes, column 2's stays.
  for (int r = 2; r <= 3; ++r) {
    // Row 3 holds the realigned cell with its new code 2; row 2 is only set free and gets 0.
    EXPECT_EQ(Align(3, r).second, r == 3 ? 2 : 0);
    EXPECT_EQ(From(3, r).second, 0);
    EXPECT_EQ(Align(2, r), VyIntPair(1, 4));
    EXPECT_EQ(To(2, r).second, 3);
  }
}

TEST_F(DocEdit, LinesOfABlock) {
  Sheet(4, 4);
  CVybbDoc::BlockLines l;
  Select(0, 0, 1, 1);  // 2 x 2: no inner sample
  ASSERT_TRUE(doc.GetBlockLines(l));
  EXPECT_FALSE(l.setInner);
  EXPECT_FALSE(l.setInnerColor);
  EXPECT_TRUE(l.setBack);

  Select(1, 0, 1, 2);  // 3 rows of one column: the line between its first two rows
  // Node (1,1) on a sheet with 5 nodes a row. The second value is the line running right from the
  // node, which here separates rows 0 and 1 of column 1.
  doc.m_data.arNodeLine[1 + 1 * 5].second = 3;
  ASSERT_TRUE(doc.GetBlockLines(l));
  EXPECT_EQ(l.inner, 3);
  EXPECT_FALSE(l.setInner);  // the next inner line is thin

  // The same struct works both ways: after GetBlockLines a flag says that the value holds for the
  // whole block, in SetBlockLines it says that the value is to be applied.
  CVybbDoc::BlockLines set;
  set.style = {2, 2, 2, 2};
  set.setStyle.fill(true);
  set.color = {0xFF, 0xFF, 0xFF, 0xFF};
  set.setColor.fill(true);
  set.inner = 0;
  set.setInner = true;
  set.back = 0x00FF00;
  set.setBack = true;
  Select(3, 3, 1, 1);
  doc.SetBlockLines(set);
  ASSERT_TRUE(doc.GetBlockLines(l));
  for (int i = 0; i < 4; ++i) {
    EXPECT_EQ(l.style[size_t(i)], 2);
    EXPECT_TRUE(l.setStyle[size_t(i)]);
    EXPECT_EQ(l.color[size_t(i)], 0xFFu);
  }
  EXPECT_EQ(l.inner, 0);
  EXPECT_TRUE(l.setInner);
  EXPECT_EQ(l.back, 0x00FF00u);
  EXPECT_EQ(doc.m_data.arNodeLine[0].second, 1);  // outside the block
  EXPECT_EQ(doc.m_data.arBkColor[0], 0xFFFFFFu);

  // With a further rectangle there is no single block, so reading fails and writing must leave the
  // lines as they are.
  doc.m_data.arSelRect = {{0, 0, 0, 0}};
  const auto lines = doc.m_data.arNodeLine;
  EXPECT_FALSE(doc.GetBlockLines(l));
  doc.SetBlockLines(set);
  EXPECT_EQ(doc.m_data.arNodeLine, lines);
}

// --- Undo --------------------------------------------------------------------

TEST_F(DocEdit, TwentyOneChangesAndTwentyUndos) {
  Sheet(3, 3);
  for (int i = 1; i <= 21; ++i) {
    VyUndoStep s;
    s.nKind = CVybbDoc::kCellText;
    // The step holds the text as it was, so it has to be filled in before the cell gets its new
    // one.
    s.sText = doc.m_data.arCellText[0];
    doc.PushUndoStep(s, true, true, true);
    doc.m_data.arCellText[0] = vy::Format("v%d", i);
  }
  // The list keeps 20 steps and drops the oldest, but the counters go on to 21.
  EXPECT_EQ(doc.m_undo.size(), 20u);
  EXPECT_EQ(doc.m_nChange[0], 21);
  EXPECT_EQ(doc.m_nChange[1], 21);
  EXPECT_EQ(doc.m_nChange[3], 21);
  int undone = 0;
  while (vy::test::UndoOrRedo(doc, true)) ++undone;
  EXPECT_EQ(undone, 20);
  EXPECT_EQ(doc.m_data.arCellText[0], "v1");  // the first change stays
  // Each undo counts one back: 21 - 20 = 1. The change that fell out of the list can't be undone,
  // so the document still counts as changed.
  EXPECT_EQ(doc.m_nChange[0], 1);
  EXPECT_EQ(doc.m_redo.size(), 20u);
  while (vy::test::UndoOrRedo(doc, false)) {
  }
  EXPECT_EQ(doc.m_data.arCellText[0], "v21");
  EXPECT_EQ(doc.m_nChange[0], 21);
  // A new change empties the redo list.
  ASSERT_TRUE(vy::test::UndoOrRedo(doc, true));
  VyUndoStep s;
  doc.PushUndoStep(s, true, true, true);
  EXPECT_TRUE(doc.m_redo.empty());
}

TEST_F(DocEdit, CountersByKindAndReadOnly) {
  // The counters touched depend on the kind, the part being edited and whether a sub table is
  // open: kind 102 raises counters 0 and 1 in a report, but 1 and 3 in part 3 of a sub table. In
  // want, the places left out are 0.
  struct Case {
    int kind, part;
    bool sub;
    std::array<int, 10> want;
  } cases[] = {
      {0, 0, false, {1, 1, 0, 1}},      {1, 2, false, {0, 0, 2}},          {2, 3, false, {0, 0, 0, 2}},
      {3, 0, false, {0, 0, 0, 0, 1}},   {6, 1, false, {0, 0, 0, 0, 0, 0, 0, 1}},
      {102, 0, false, {1, 1}},          {102, 3, true, {0, 1, 0, 1}},      {103, 0, false, {0, 0, 1}},
      {10, 0, false, {}},
  };
  for (const Case& c : cases) {
    // A fresh document per case, since the counters add up.
    CVybbDoc d;
    d.m_bSubTable = c.sub;
    d.m_nEditPart = c.part;
    VyUndoStep s;
    s.nKind = c.kind;
    d.PushUndoStep(s, true, true, true);
    EXPECT_EQ(d.m_nChange, c.want) << "kind " << c.kind << " part " << c.part;
  }
  CVybbDoc ro;
  ro.m_bReadOnly = true;
  ro.CountChange(true, 0, 0);
  EXPECT_EQ(ro.m_nChange, (std::array<int, 10>{}));
}

TEST_F(DocEdit, AKindTenStepLeavesWithItsSheet) {
  Sheet(2, 2);
  vy::test::RecordRowsCols(doc, 0, 0, 0, 1);  // sheet copy with 2 rows
  // These 18 fill the list to 19 steps, so the next sheet step is the twentieth and still fits.
  for (int i = 0; i < 18; ++i) doc.PushUndoStep(VyUndoStep{}, true, true, true);
  vy::test::RecordRowsCols(doc, 0, 0, 0, 1);  // sheet copy with 3 rows
  ASSERT_EQ(doc.m_undoSheets.size(), 2u);
  doc.PushUndoStep(VyUndoStep{}, true, true, true);  // the first kind-10 step falls out
  // The step and its sheet copy must leave together. A copy left behind would be paired with the
  // wrong step, and the undo below would bring back 2 rows instead of 3.
  ASSERT_EQ(doc.m_undoSheets.size(), 1u);
  ASSERT_TRUE(vy::test::UndoOrRedo(doc, true));
  ASSERT_TRUE(vy::test::UndoOrRedo(doc, true));
  EXPECT_EQ(doc.m_data.nRowNum, 3);  // its own copy
  // Undoing the second insertion also takes its entry out of m_changes; the first insertion can no
  // longer be undone and keeps its own.
  EXPECT_EQ(doc.m_changes.size(), 1u);
  ASSERT_TRUE(vy::test::UndoOrRedo(doc, false));
  ASSERT_TRUE(vy::test::UndoOrRedo(doc, false));
  EXPECT_EQ(doc.m_data.nRowNum, 4);
  EXPECT_EQ(doc.m_changes.size(), 2u);
}

TEST_F(DocEdit, FormatStepsUndoneAndRedone) {
  Sheet(3, 3);
  // Each change must leave exactly one step, since a single undo has to bring everything back. The
  // redo leaves the change in place, so the next round trip starts from it. A failed ASSERT leaves
  // only the lambda it stands in.
  auto roundTrip = [&](auto change, const char* what) {
    const CVybbData before = doc.m_data;
    change();
    const CVybbData after = doc.m_data;
    ASSERT_TRUE(vy::test::UndoOrRedo(doc, true)) << what;
    EXPECT_EQ(doc.m_data.arColWidth, before.arColWidth) << what;
    EXPECT_EQ(doc.m_data.arRowHeight, before.arRowHeight) << what;
    EXPECT_EQ(doc.m_data.arAlign, before.arAlign) << what;
    EXPECT_EQ(doc.m_data.arSpanTo, before.arSpanTo) << what;
    EXPECT_EQ(doc.m_data.arNodeLine, before.arNodeLine) << what;
    EXPECT_EQ(doc.m_data.arBkColor, before.arBkColor) << what;
    EXPECT_EQ(doc.m_data.arNumFmt, before.arNumFmt) << what;
    EXPECT_EQ(doc.m_data.arCellText, before.arCellText) << what;
    EXPECT_EQ(doc.m_data.nRowNum, before.nRowNum) << what;
    ASSERT_TRUE(vy::test::UndoOrRedo(doc, false)) << what;
    EXPECT_EQ(doc.m_data.arColWidth, after.arColWidth) << what;
    EXPECT_EQ(doc.m_data.arAlign, after.arAlign) << what;
    EXPECT_EQ(doc.m_data.arNodeColor, after.arNodeColor) << what;
    EXPECT_EQ(doc.m_data.arNumFmt, after.arNumFmt) << what;
    EXPECT_EQ(doc.m_data.arCellText, after.arCellText) << what;
    EXPECT_EQ(doc.m_data.nRowNum, after.nRowNum) << what;
  };
  roundTrip([&] {
    // MakeSizeStep compares these old lists with the current ones, so they are copied before
    // SetSizes. The alignment and line steps work the same way.
    const auto w = doc.m_data.arColWidth, h = doc.m_data.arRowHeight;
    Select(0, 0, 1, 2);
    doc.SetSizes(doc.CurrentBlock(), 450, 99, true, true);
    VyUndoStep s;
    ASSERT_TRUE(doc.MakeSizeStep(w, h, s));
    doc.PushUndoStep(s, true, true, true);
  }, "sizes");
  roundTrip([&] {
    const auto a = doc.m_data.arAlign, f = doc.m_data.arSpanFrom, t = doc.m_data.arSpanTo;
    Select(0, 0, 2, 1);
    ASSERT_TRUE(doc.ApplyAlign(6, 4, true, true));
    VyUndoStep s;
    ASSERT_TRUE(doc.MakeAlignStep(a, f, t, s));
    doc.PushUndoStep(s, true, true, true);
  }, "alignment");
  roundTrip([&] {
    const auto l = doc.m_data.arNodeLine, c = doc.m_data.arNodeColor;
    const auto b = doc.m_data.arBkColor;
    CVybbDoc::BlockLines set;
    set.style = {2, 0, 3, 2};
    set.setStyle.fill(true);
    // Four different colours, so that sides mixed up in the recorded step show after the redo.
    set.color = {0xFF, 0xFF00, 0xFF0000, 0x123456};
    set.setColor.fill(true);
    set.back = 0xABCDEF;
    set.setBack = true;
    Select(1, 1, 2, 2);
    doc.SetBlockLines(set);
    VyUndoStep s;
    ASSERT_TRUE(doc.MakeLineStep(l, c, b, s));
    doc.PushUndoStep(s, true, true, true);
  }, "lines");
  roundTrip([&] {
    Select(0, 1, 2, 2);
    VyUndoStep s;
    s.nKind = CVybbDoc::kNumFmt;
    // Returns the old formats as the text of the step, or an empty text when no cell changed.
    s.sText = doc.SetBlockNumberFormat(0, 4, true);
    ASSERT_FALSE(s.sText.empty());
    EXPECT_EQ(doc.SetBlockNumberFormat(0, 4, true), "");  // already so: no step
    doc.PushUndoStep(s, true, true, true);
  }, "number formats");
  roundTrip([&] {
    doc.m_data.nSelMode = 0;
    doc.m_data.nCurCol = 2;
    doc.m_data.nCurRow = 1;
    // Typing three characters: one step, closed when the cell is left.
    VyUndoStep s;
    s.nKind = CVybbDoc::kTyping;
    s.sText = doc.m_data.arCellText[Cell(doc, 2, 1)];
    doc.PushUndoStep(s, true, true, true);
    // The end of "t5", the two characters in this cell.
    int caret = 2;
    for (const char* ch : {"x", "y", "z"}) doc.InsertText(doc.m_data.arCellText[Cell(doc, 2, 1)], ch, caret);
    // Turns the open typing step into an ordinary cell-text step, so the three characters go back
    // in one undo.
    doc.CloseTypingStep();
    EXPECT_EQ(doc.m_undo.back().nKind, CVybbDoc::kCellText);
  }, "typing");
  roundTrip([&] { vy::test::RecordRowsCols(doc, 0, 1, 0, 2); }, "row insertion");
  EXPECT_EQ(doc.m_changes.size(), 1u);
  roundTrip([&] {
    Select(0, 0, 1, 1);
    VyTextFormat f = doc.DefaultFormat();
    // No step is pushed here: ApplyFontToSelection records its own.
    EXPECT_TRUE(doc.ApplyFontToSelection(f, "\x1bG"));
    EXPECT_EQ(doc.m_data.arCellText[0], "\x1bGt0");
  }, "font");
}

TEST_F(DocEdit, BrokenSizeStepsChangeNothingButTheCell) {
  Sheet(2, 2);
  VyUndoStep s;
  s.nCol = 1;
  s.nRow = 1;
  // The empty first line keeps the 999 from being applied. The current cell still moves to the one
  // named in the step.
  s.sText = "\n0 0 999\n";
  doc.ApplySizeStep(s);
  EXPECT_EQ(doc.m_data.arColWidth[0], 300);
  EXPECT_EQ(doc.m_data.nCurCol, 1);
  // Each line is 0 for a column or 1 for a row, then the index and the size: column 1 becomes 55
  // and row 0 becomes 66.
  s.sText = "0 1 55\n1 0 66\n7";  // a rest without line feed is not read
  doc.ApplySizeStep(s);
  EXPECT_EQ(doc.m_data.arColWidth[1], 55);
  EXPECT_EQ(doc.m_data.arRowHeight[0], 66);
  s.sText = "0 99999999 1\n";  // a damaged index grows nothing
  doc.ApplyAlignStep(s);
  doc.ApplyLineStep(s);
  EXPECT_EQ(doc.m_data.arAlign.size(), 4u);
  EXPECT_EQ(doc.m_data.arNodeLine.size(), 9u);
  // Number-format lines without decimals apply 2.
  EXPECT_EQ(doc.ApplyNumberFormatStep("1 1\n"), "");
  doc.m_data.arNumFmt[3] = {0, 0};
  // Returns the format it replaced, in the form a step is written in, which serves the way back.
  EXPECT_EQ(doc.ApplyNumberFormatStep("1 1\n"), "1 1 0 0\n");
  EXPECT_EQ(doc.m_data.arNumFmt[3], VyIntPair(2, 2));
}

TEST_F(DocEdit, SumExpressionAndNumberFormats) {
  Sheet(4, 1);
  doc.m_data.arCellText = {"1", " ", "abc", "\x1bG" "2.5\x01=x"};
  EXPECT_EQ(doc.BuildSumExpression(), "");  // not a block
  Select(0, 0, 3, 0);
  // Only the text before \x01 counts, without the leading font mark, so the last cell gives 2.5.
  // The blank cell and "abc" add nothing, not even a 0.
  EXPECT_EQ(doc.BuildSumExpression(), "1+2.5");
  VyIntPair p;
  bool uniform = false;
  doc.GetBlockNumberFormat(p, uniform);
  EXPECT_TRUE(uniform);
  doc.m_data.arNumFmt[2] = {-1, 0};
  doc.GetBlockNumberFormat(p, uniform);
  EXPECT_FALSE(uniform);
  EXPECT_EQ(doc.SetBlockNumberFormat(1, 3, false), "");
}

}  // namespace
