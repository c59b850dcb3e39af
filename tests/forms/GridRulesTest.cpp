#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "common/VyCsTab.h"
#include "forms/FindHistory.h"
#include "forms/GridRules.h"
#include "tests/forms/FormsFixture.h"

using namespace vygrid;

namespace {

// A screen page: margins 10, fonts 16 high, "T" 8 wide, spacing 4.
Metrics Screen(std::vector<int> widths, int client) {
  Metrics m;
  m.left = m.top = m.right = 10;
  m.bottom = 20;
  m.spacing = 4;
  m.hTopic = m.hHead = m.hBody = m.hFoot = 16;
  m.dTopic = m.dHead = m.dBody = m.dFoot = 8;
  m.widths = std::move(widths);
  m.clientWidth = client;
  m.extentHeight = 600;
  return m;
}

}  // namespace

TEST(GridGeometry, ScreenColumnsKeepNaturalWidthsOrStretchWithTheRemainderLast) {
  // Natural table: D + sum D (w + 1) = 8 + 8*11 + 8*6 = 144.
  struct Case {
    int client;
    std::vector<int> xs;
  } cases[] = {
      {100, {18, 106, 154}},  // narrower than the table: natural widths
      {164, {18, 106, 154}},  // exactly the table
      {169, {18, 108, 159}},  // 5 extra: 2 per column, 1 more at the last boundary
  };
  for (const Case& c : cases) {
    const Metrics m = Screen({10, 5}, c.client);
    EXPECT_EQ(ColumnXs(m), c.xs) << c.client;
  }
}

TEST(GridGeometry, PrintedColumnsShareThePaperInCharacterWidthsEndingAtTheRightMargin) {
  Metrics m = Screen({10, 5, 3}, 0);
  m.printing = true;
  m.paperWidth = 1000;
  m.left = 50, m.right = 40;
  const std::vector<int> xs = ColumnXs(m);
  ASSERT_EQ(xs.size(), 4u);
  EXPECT_EQ(xs[0], 58);
  for (size_t k = 1; k < 3; ++k) EXPECT_EQ((xs[k] - xs[0]) % 8, 0) << k;
  EXPECT_EQ(xs[3], 960);
  EXPECT_LT(xs[2], xs[3]);
}

TEST(GridGeometry, RowsPerPageAndAreaPositions) {
  Metrics m = Screen({10}, 300);
  m.headRows = 2, m.formHeadRows = 2, m.formFootRows = 1, m.footRows = 1;
  // Fixed: 10 + 16 + 32 + 16 + 48 + 20 + 4 * (2 + 2 + 1 + 1 + 2) = 174.
  EXPECT_EQ(FixedHeight(m), 174);
  EXPECT_EQ(RowsPerPage(m), (600 - 174) / 20);
  EXPECT_EQ(RowY(m, "TOPIC", 0), 14);
  EXPECT_EQ(RowY(m, "HEAD", 1), 10 + 16 + 8 + 20);
  EXPECT_EQ(RowY(m, "FORMHEAD", 0), 10 + 16 + 8 + 40);
  EXPECT_EQ(RowY(m, "TEXT", 0), 74 + 40);
  // FORMFOOT stands below a full page, whatever the row count.
  m.textRows = 3;
  EXPECT_EQ(RowY(m, "FORMFOOT", 0), 114 + RowsPerPage(m) * 20);
  EXPECT_EQ(RowY(m, "FOOT", 0), RowY(m, "FORMFOOT", 0) + 20);
  EXPECT_EQ(RowY(m, "TAIL", 0), RowY(m, "FOOT", 0));
  EXPECT_EQ(RowTop(m, "TEXT", 0), 114 - 2);
  // The scroll position moves only the TEXT rows.
  m.firstRow = 5;
  EXPECT_EQ(RowY(m, "TEXT", 5), 114);
  EXPECT_EQ(RowY(m, "HEAD", 1), 54);
  EXPECT_EQ(RowY(m, "NOTES", 0), 0);
  // No room: nothing fits.
  m.extentHeight = 150;
  EXPECT_EQ(RowsPerPage(m), 0);
}

TEST(GridGeometry, PageCountsAndMarginMessages) {
  EXPECT_EQ(PageCount(0, 10), 1);
  EXPECT_EQ(PageCount(10, 10), 1);
  EXPECT_EQ(PageCount(11, 10), 2);
  EXPECT_EQ(PageCount(5, 0), 0);
  struct Case {
    int l, t, r, b;
    const char* message;
  } cases[] = {
      {100, 100, 100, 100, ""},
      {49, 100, 100, 100, "左边纸边距太小！"},
      {49, 59, 100, 100, "上边纸边距太小！"},  // two sides: only the later
      {100, 59, 100, 59, "下边纸边距太小！"},
      {49, 100, 49, 100, "右边纸边距太小！"},
  };
  for (const Case& c : cases) EXPECT_EQ(MarginMessage(c.l, c.t, c.r, c.b, 50, 60), c.message) << c.l << c.t;
}

TEST(GridGeometry, BoundaryDrags) {
  EXPECT_EQ(DraggedColumnWidth(140, 100, 8, 10), 15);
  EXPECT_EQ(DraggedColumnWidth(0, 200, 8, 10), 0);
  auto always = [](int) { return true; };
  EXPECT_EQ(DraggedPageRow(20, 110, 100, always), 70);  // 4 + 10 pixels
  EXPECT_EQ(DraggedPageRow(20, 90, 100, always), 15);   // never below 3 pixels
  // Too large for one row: lowered until a row fits.
  EXPECT_EQ(DraggedPageRow(20, 300, 100, [](int row) { return row <= 60; }), 60);
}

TEST(GridCaret, StepsOverWholeGbkCharactersFoundFromTheStart) {
  // "a" + 中 (D6 D0) + a character whose trail byte is "\" (0x5C) + "b".
  const std::string s = "a\xD6\xD0\x81\x5C" "b";
  EXPECT_EQ(NextCharPos(s, 0), 1u);
  EXPECT_EQ(NextCharPos(s, 1), 3u);
  EXPECT_EQ(NextCharPos(s, 3), 5u);
  EXPECT_EQ(PrevCharPos(s, 5), 3u);  // the byte before is 0x5C, still a trail byte
  EXPECT_EQ(PrevCharPos(s, 3), 1u);
  EXPECT_EQ(PrevCharPos(s, 0), 0u);
  EXPECT_EQ(SnapCharPos(s, 4), 3u);
  std::string t = s;
  size_t pos = 5;
  EXPECT_TRUE(DeleteCharBefore(t, pos));
  EXPECT_EQ(t, "a\xD6\xD0" "b");
  EXPECT_EQ(pos, 3u);
  EXPECT_TRUE(DeleteCharAt(t, 1));
  EXPECT_EQ(t, "ab");
  EXPECT_FALSE(DeleteCharAt(t, 2));
  pos = 0;
  EXPECT_FALSE(DeleteCharBefore(t, pos));
}

TEST(GridBlocks, BlockSizesAndCells) {
  struct Case {
    const char* text;
    int rows, cols;
  } cases[] = {
      {"word", 1, 1},          {"", 1, 1},
      {"a\tb", 0, 2},          // a single line with tabs and no line end
      {"a\tb\n", 1, 2},        {"a\tb\tc\nd\n", 2, 3},
      {"a\t", 0, 1},           // the last tab of the text is not counted
      {"a\n\nb", 2, 1},        {"x\ty\n1\t2\n", 2, 2},
  };
  for (const Case& c : cases) {
    const BlockSize size = GetTextBlockSize(c.text);
    EXPECT_EQ(size.rows, c.rows) << c.text;
    EXPECT_EQ(size.cols, c.cols) << c.text;
  }
  const std::string block = MakeBlockText({{"户号", "1.5"}, {"", "x"}});
  EXPECT_EQ(block, "户号\t1.5\n\tx\n");
  EXPECT_EQ(GetBlockCell(block, 0, 0), "户号");
  EXPECT_EQ(GetBlockCell(block, 1, 1), "x");
  EXPECT_EQ(GetBlockCell(block, 1, 0), "");
  EXPECT_EQ(GetBlockCell(block, 2, 0), "");
  EXPECT_EQ(GetBlockCell(block, 0, 5), "");
}

TEST(GridBlocks, HeaderBlockLinesSplitOnSingleBackslashesOnly) {
  EXPECT_EQ(SplitBlockText("电量\\金额"), (std::vector<std::string>{"电量", "金额"}));
  EXPECT_EQ(SplitBlockText("a\\\\b"), (std::vector<std::string>{"a\\b"}));
  // 0x815C is one character, not a backslash.
  EXPECT_EQ(SplitBlockText("\x81\x5C" "x"), (std::vector<std::string>{"\x81\x5C" "x"}));
}

TEST(GridUndo, RecordsFollowInsertedAndRemovedRows) {
  CVyUndoLists lists;
  const CellUndoRecord a(0, 5, 1, "TEXT", "old"), after(3, 5, 1, "TEXT", "new");
  EXPECT_TRUE(lists.Push(a, after));
  EXPECT_FALSE(lists.Push(a, after));  // the same record twice
  EXPECT_FALSE(lists.Push(after, after));
  lists.Push(CellUndoRecord(0, 2, 0, "TEXT", "x"), CellUndoRecord(1, 2, 0, "TEXT", "xy"));
  lists.Push(CellUndoRecord(0, 0, 1, "HEAD", "h"), CellUndoRecord(1, 0, 1, "HEAD", "hh"));
  lists.redo.push_back(CellUndoRecord(0, 7, 0, "TEXT", "r"));
  lists.RowsInserted(3, 2);
  EXPECT_EQ(lists.undo[0].row, 7);  // below the inserted rows: moved
  EXPECT_EQ(lists.undo[1].row, 2);  // above: kept
  EXPECT_EQ(lists.undo[2].row, 0);  // HEAD records do not move
  EXPECT_EQ(lists.redo[0].row, 9);
  // Row 7 dropped, the rows below move up by one.
  lists.RowsMoved([](int r) { return r == 7 ? -1 : (r > 7 ? r - 1 : r); });
  ASSERT_EQ(lists.undo.size(), 2u);
  EXPECT_EQ(lists.undo[0].row, 2);
  EXPECT_EQ(lists.redo[0].row, 8);
  // A new change after an undo empties the redo list.
  lists.Push(CellUndoRecord(0, 1, 1, "TEXT", ""), CellUndoRecord(1, 1, 1, "TEXT", "z"));
  EXPECT_TRUE(lists.redo.empty());
}

TEST(GridFind, VisitsTheRangeRowByRowAndWrapsWithinIt) {
  // A 3 x 3 block at columns 1..3, rows 10..12; matches everywhere.
  const CellRange range{1, 10, 3, 12};
  std::vector<std::pair<int, int>> visited;
  auto record = [&visited](int r, int c) {
    visited.emplace_back(r, c);
    return false;
  };
  int r = 0, c = 0;
  EXPECT_FALSE(FindNextCell(range, 12, 2, record, &r, &c));
  ASSERT_EQ(visited.size(), 8u);  // every cell but the start
  EXPECT_EQ(visited.front(), std::make_pair(12, 3));
  EXPECT_EQ(visited[1], std::make_pair(10, 1));  // wrapped to the first cell
  EXPECT_EQ(visited.back(), std::make_pair(12, 1));
  // From outside the range every cell is tested, the first one first.
  visited.clear();
  EXPECT_FALSE(FindNextCell(range, -1, -1, record, &r, &c));
  EXPECT_EQ(visited.size(), 9u);
  EXPECT_EQ(visited.front(), std::make_pair(10, 1));
  ASSERT_TRUE(FindNextCell(range, 12, 3, [](int rr, int cc) { return rr == 11 && cc == 1; }, &r, &c));
  EXPECT_EQ(r, 11);
  EXPECT_EQ(c, 1);
  EXPECT_TRUE(CellMatches("abc", "b", false));
  EXPECT_FALSE(CellMatches("abc", "b", true));
  EXPECT_TRUE(CellMatches("b", "b", true));
}

TEST(GridPrint, OddAndEvenPages) {
  auto pages = [](int mode, int from, int to) {
    std::vector<int> out;
    const int step = to >= from ? 1 : -1;
    for (int cur = from; cur != to + step; cur += step) {
      int page = 0;
      if (!MapOddEvenPage(mode, from, to, 1, 9, cur, &page)) break;
      out.push_back(page);
    }
    return out;
  };
  EXPECT_EQ(pages(1, 2, 5), (std::vector<int>{3, 5}));
  EXPECT_EQ(pages(2, 2, 5), (std::vector<int>{2, 4}));
  EXPECT_EQ(pages(2, 1, 1), (std::vector<int>{}));
  EXPECT_EQ(pages(1, 5, 2), (std::vector<int>{5, 3}));
  EXPECT_EQ(pages(1, 1, 5), (std::vector<int>{1, 3, 5}));
}

TEST(GridPrint, PageNumberAndSystemNotes) {
  EXPECT_EQ(PageNumberText("页码", "", true, false, 3, 7), "第 3 页");
  EXPECT_EQ(PageNumberText("页码", "#pp/#pt", true, false, 3, 7), "3/7");
  EXPECT_EQ(PageNumberText("页码", "", false, false, 3, 7), "");   // not on the screen
  EXPECT_EQ(PageNumberText("页码", "", true, true, 3, 7), "");     // overlay: only 套打页码
  EXPECT_EQ(PageNumberText("套打页码", "", true, true, 3, 7), "3");
  EXPECT_EQ(PageNumberText("套打页码", "", true, false, 3, 7), "");
  SystemValues v;
  v.unitName = "供电所";
  v.supervisor = "张三";
  v.operatorName = "管理员";
  v.operatorNo = "101";
  v.year = 2026, v.month = 3, v.day = 9, v.dataYear = 2025;
  auto page = [] { return std::string("P"); };
  EXPECT_EQ(SystemNoteText("页码：", "x", v, page), "P");
  EXPECT_EQ(SystemNoteText("主体名称", "x", v, page), "供电所");
  EXPECT_EQ(SystemNoteText("主管名", "x", v, page), "张三");
  EXPECT_EQ(SystemNoteText("操作员", "x", v, page), "管理员(101)");
  EXPECT_EQ(SystemNoteText("当前时间", "#yy年#mm月#dd日 #fy", v, page), "2026年3月9日 2025");
  EXPECT_EQ(SystemNoteText("备注", "原样", v, page), "原样");
}

TEST(GridTotals, LabelAndItsColumn) {
  EXPECT_EQ(TotalsLabel(true, true, 6), "合计");
  EXPECT_EQ(TotalsLabel(false, true, 6), "累计");
  EXPECT_EQ(TotalsLabel(false, false, 6), "合计");  // the screen always sums all rows
  EXPECT_EQ(TotalsLabel(true, false, 10), "合  计");
  EXPECT_EQ(TotalsLabel(false, true, 7), "累 计");
  // Columns taking part before the first other column are skipped; the walk
  // stops at the first taking part once one was found.
  EXPECT_EQ(TotalsLabelColumn({8, 4, 12, 6, 20}, {true, false, false, true, false}), 2);
  EXPECT_EQ(TotalsLabelColumn({8, 8}, {false, false}), 0);
  EXPECT_EQ(TotalsLabelColumn({8}, {true}), -1);
}

TEST(GridCells, ABareStringTypeTakesAnyCharacter) {
  EXPECT_TRUE(CheckCell("李", "", 0, "STRING", 8, 0));
  EXPECT_FALSE(CheckCell("123456789", "", 0, "STRING", 8, 0));  // the width still holds
  EXPECT_FALSE(CheckCell("a", "", 0, "STRING DIGIT", 8, 0));
  EXPECT_FALSE(CheckCell("|", "", 0, "MDBSTRING", 8, 0));
}

TEST(GridCalculator, BlockSumsOnlyNumbers) {
  EXPECT_EQ(SumExpression({"1,234.5", "x", "", " 2 ", "-3"}), "1234.5+2+-3");
  EXPECT_EQ(SumExpression({"a", "-", ".", "b"}), "");
}

class FindHistoryTest : public FormsTest {};

TEST_F(FindHistoryTest, NewestFirstAtMost51AndKnownTextsKeepTheirPlace) {
  for (int i = 0; i < 52; ++i)
    ASSERT_TRUE(vyfind::AddToHistory(&db(), VyCs::kFindTarget, "t" + std::to_string(i),
                                     vyfind::LoadHistory(&db(), VyCs::kFindTarget)));
  std::vector<std::string> h = vyfind::LoadHistory(&db(), VyCs::kFindTarget);
  ASSERT_EQ(h.size(), 51u);
  EXPECT_EQ(h.front(), "t51");
  EXPECT_EQ(h.back(), "t1");
  // Known already (letter case aside): nothing moves.
  ASSERT_TRUE(vyfind::AddToHistory(&db(), VyCs::kFindTarget, "T7", h));
  EXPECT_EQ(vyfind::LoadHistory(&db(), VyCs::kFindTarget), h);
  // Another history is untouched; a quote goes in as it is.
  EXPECT_TRUE(vyfind::LoadHistory(&db(), VyCs::kReplaceTarget).empty());
  ASSERT_TRUE(vyfind::AddToHistory(&db(), VyCs::kReplaceTarget, "it's", {}));
  EXPECT_EQ(vyfind::LoadHistory(&db(), VyCs::kReplaceTarget), (std::vector<std::string>{"it's"}));
  EXPECT_FALSE(vyfind::LoadWholeMatch(&db()));
  ASSERT_TRUE(vyfind::SaveWholeMatch(&db(), true));
  EXPECT_TRUE(vyfind::LoadWholeMatch(&db()));
  ASSERT_TRUE(vyfind::SaveWholeMatch(&db(), false));
  EXPECT_FALSE(vyfind::LoadWholeMatch(&db()));
}

TEST(GridGeometry, ColumnsGrowToTheRoomTheirTextsNeed) {
  // Columns of 10, 5 and 3 "T" (8 dots): boundary distances 88, 48, 32.
  struct Case {
    const char* what;
    std::vector<ColumnNeed> needs;
    std::vector<int> widths;
  } cases[] = {
      {"nothing needed", {}, {10, 5, 3}},
      {"needs that fit", {{0, 0, 88}, {2, 2, 30}}, {10, 5, 3}},
      {"one dot more than a column has", {{1, 1, 49}}, {10, 6, 3}},
      {"a wide text", {{2, 2, 100}}, {10, 5, 12}},
      {"a head over two columns spread over both", {{1, 2, 120}}, {10, 8, 5}},
      {"a head already covered by its columns' own needs", {{1, 1, 64}, {2, 2, 56}, {1, 2, 120}}, {10, 7, 6}},
      {"needs outside the columns are ignored", {{3, 3, 500}, {1, 0, 500}, {-1, 0, 500}}, {10, 5, 3}},
  };
  for (const Case& c : cases) {
    const Metrics m = Screen({10, 5, 3}, 100);
    EXPECT_EQ(FitColumnWidths(m, c.needs), c.widths) << c.what;
  }
}

TEST(GridGeometry, PrintedColumnsKeepTheirRoomAfterTheRoundingToCharacters) {
  // On paper the boundaries are shares of the paper rounded to characters:
  // a column whose share falls short of its need gets one more.
  Metrics m = Screen({6, 6, 6, 6}, 0);
  m.printing = true;
  m.left = 50, m.right = 40;
  // 50 dots fit 6 characters on the screen (56); a share of 54 rounds to 48.
  const std::vector<ColumnNeed> needs{{0, 0, 50}, {1, 1, 50}, {2, 2, 50}, {3, 3, 50}};
  for (int paper : {320, 325, 330, 340}) {
    m.paperWidth = paper;
    Metrics fitted = m;
    fitted.widths = FitColumnWidths(m, needs);
    const std::vector<int> xs = ColumnXs(fitted);
    for (const ColumnNeed& c : needs) EXPECT_GE(xs[size_t(c.last) + 1] - xs[size_t(c.first)], c.width) << paper;
  }
}
