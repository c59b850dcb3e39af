// Pagination of a report sheet and the page-setup checks, without windows.
#include <gtest/gtest.h>

#include "report/window/VybbPages.h"
#include "tests/report/window/DocTestSupport.h"

namespace {

using vy::test::Blank;

// A sheet on A4 with margins 200 at the sides: one fixed column of 300 at
// the left leaves 1400 units for body columns at 100 %.
CVybbDoc PageDoc(std::vector<int> bodyWidths) {
  CVybbDoc d;
  // Blank takes columns before rows; the added column is the fixed one, so bodyWidths[i] lands in
  // sheet column i + 1 and the expected starts below begin at 1.
  d.m_data = Blank(int(bodyWidths.size()) + 1, 4);
  d.m_data.arColWidth[0] = 300;
  for (size_t i = 0; i < bodyWidths.size(); ++i) d.m_data.arColWidth[i + 1] = bodyWidths[i];
  // Both rectangles run left, top, right, bottom. Across, 2100 - 200 - 200 leaves 1700, and the
  // fixed column repeated on the page takes 300 of it.
  d.m_data.rectBound = {200, 200, 200, 200};
  d.m_data.rectStatic = {1, 1, 0, 0};
  d.m_data.sizePaper = {2100, 2970};
  d.m_data.nLpFact = 100;
  return d;
}

// The first column of every column page, then the body's end.
std::vector<int> ColumnStarts(const CVybbDoc& d) {
  // GetPageRange takes no scale, so the count has to use the sheet's own nLpFact; another value
  // here would pair the page count of one scale with the ranges of another.
  const VyIntPair pages = d.CountPages(d.m_data.nLpFact);
  std::vector<int> starts;
  for (int p = 0; p < pages.first; ++p) {
    const VyRect4 r = d.GetPageRange(p, 0);
    starts.push_back(r.left);
    // right is one past the page's last column: ten body columns end at 11. With no pages the loop
    // never runs and the result stays empty.
    if (p + 1 == pages.first) starts.push_back(r.right);
  }
  return starts;
}

TEST(ReportPages, ColumnPagesAtScalesBreaksAndModes) {
  struct Case {
    const char* what;
    std::vector<int> widths;
    // The scale divides the space between the margins before the fixed column is taken off: 200 %
    // gives 1700 / 2 - 300 = 550, 50 % gives 1700 * 2 - 300 = 3100, 400 % gives 1700 / 4 - 300 =
    // 125.
    int scale;
    // Sheet column indexes, counted from 0 with the fixed column included. {2} makes the pages 1
    // to 2, 3 to 6 and 7 to 10: the count of four starts afresh after the break.
    std::vector<int> colBreaks;
    // In this mode a column costs 300 + 300 = 600, so 1700 units take two.
    bool byColumn;
    std::vector<int> starts;  // empty: no pages
  };
  const std::vector<int> ten(10, 300);
  const Case cases[] = {
      {"1400 units take four columns of 300, the fifth would reach 1500", ten, 100, {}, false, {1, 5, 9, 11}},
      {"a column wider than the page fills a page by itself", {300, 2000, 300}, 100, {}, false, {1, 2, 3, 4}},
      {"a scale of 0 from a received file is 100 %", ten, 0, {}, false, {1, 5, 9, 11}},
      {"a negative scale likewise", ten, -50, {}, false, {1, 5, 9, 11}},
      {"200 %: 550 units, one column a page", {300, 300, 300}, 200, {}, false, {1, 2, 3, 4}},
      {"50 %: 3100 units hold all ten", ten, 50, {}, false, {1, 11}},
      {"10 %, the list's first scale", ten, 10, {}, false, {1, 11}},
      {"400 %, its last: 125 units, every column a page by itself", ten, 400, {}, false,
       {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11}},
      {"a break at column 2 ends its page after column 2", ten, 100, {2}, false, {1, 3, 7, 11}},
      {"a break at the last body column adds no empty page", ten, 100, {10}, false, {1, 5, 9, 11}},
      {"column by column each costs its width and the fixed 300; breaks do not apply", ten, 100, {2}, true,
       {1, 3, 5, 7, 9, 11}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    CVybbDoc d = PageDoc(c.widths);
    d.m_data.nLpFact = c.scale;
    d.m_data.arColBreak = c.colBreaks;
    d.m_bColPrint = c.byColumn;
    EXPECT_EQ(ColumnStarts(d), c.starts);
  }
}

TEST(ReportPages, RowBreakCountingAndRangesAgree) {
  // 60 rows of 80 under two fixed rows: the page holds (2970 - 400 - 160)
  // / 80 = 30 rows; a break at row 20 ends the first page after row 20.
  CVybbDoc d;
  d.m_data = Blank(12, 60);
  d.m_data.rectBound = {200, 200, 200, 200};
  d.m_data.rectStatic = {1, 2, 0, 0};
  d.m_data.sizePaper = {2100, 2970};
  d.m_data.arRowBreak = {20};
  const VyIntPair pages = d.CountPages(100);
  ASSERT_EQ(pages.second, 3);
  EXPECT_EQ(pages.first, 3) << "1400 units: four columns of 300 a page, eleven body columns";
  // First row and one past the last, as sheet rows: 2 to 20 is 19 rows cut short by the break, 21
  // to 50 a full page of 30, 51 to 59 the remaining 9.
  const int want[][2] = {{2, 21}, {21, 51}, {51, 60}};
  for (int q = 0; q < 3; ++q) {
    const VyRect4 r = d.GetPageRange(0, q);
    EXPECT_EQ(r.top, want[q][0]) << q;
    EXPECT_EQ(r.bottom, want[q][1]) << q;
  }
  // 2970 - 400 = 2570 units at 240 a row take 10 rows, so the 58 body rows need 6 pages.
  d.m_bRowPrint = true;  // row by row: every row costs 80 + 160, breaks ignored
  EXPECT_EQ(d.CountPages(100).second, 6);
}

TEST(ReportPages, NothingToPaginate) {
  CVybbDoc d = PageDoc({300, 300});
  // All three columns are fixed. Both counts drop to 0 although body rows remain, so a caller
  // never sees row pages without column pages.
  d.m_data.rectStatic = {3, 0, 0, 0};
  EXPECT_EQ(d.CountPages(100), VyIntPair(0, 0)) << "the fixed columns cover the sheet";
  EXPECT_EQ(d.GetPageRange(0, 0), VyRect4{});
  d = PageDoc({300, 300});
  // 1000 + 1100 equals the paper width of 2100 exactly, which already counts as no room.
  d.m_data.rectBound = {1000, 200, 1100, 200};
  EXPECT_EQ(d.CountPages(100), VyIntPair(0, 0)) << "margins leave no room";
}

TEST(ReportPages, PageNumbersInBothOrders) {
  CVybbDoc d;
  // PageOfNumber works from these stored counts, so no sheet is needed. Numbers start at 1 and the
  // result is column page, row page: going down, 5 gives (5 - 1) / 3 = 1 and (5 - 1) % 3 = 1.
  d.m_nColPages = 4;
  d.m_nRowPages = 3;
  EXPECT_EQ(d.PageOfNumber(5), VyIntPair(1, 1)) << "先行后栏: down first";
  EXPECT_EQ(d.PageOfNumber(12), VyIntPair(3, 2));
  // Across, the divisor is the 4 column pages: (5 - 1) % 4 = 0 and (5 - 1) / 4 = 1.
  d.m_data.bIsRowFirst = 1;
  EXPECT_EQ(d.PageOfNumber(5), VyIntPair(0, 1)) << "先栏后行: across first";
  // The value is a set of bits, 1 for across first and 2 for landscape. Testing it for nonzero
  // would turn the order round here and give (1, 0).
  d.m_data.bIsRowFirst = 2;
  EXPECT_EQ(d.PageOfNumber(2), VyIntPair(0, 1)) << "landscape keeps 先行后栏";
}

TEST(ReportPages, PageSetupChecks) {
  // 10 rows and 6 columns, one fixed row and column at each side.
  VyPageSetup ok;
  ok.paperWidth = 2100, ok.paperLength = 2970;
  ok.margins = {200, 250, 200, 200};
  ok.fixed = {1, 1, 1, 1};
  // Breaks are row and column indexes from 0. They must stay clear of the fixed rows 0 and 9 and
  // the fixed columns 0 and 5, and must not be neighbours.
  ok.rowBreaks = {3, 6};
  ok.colBreaks = {2};
  std::string message;
  int focus = 0;
  // The result is true when something is wrong, so false is the pass.
  EXPECT_FALSE(CheckPageSetup(ok, 10, 6, &message, &focus));
  using namespace pageid;
  struct Case {
    // Each change should break one rule. Where two fail, the order of checks decides: fixed.left =
    // 3 also puts break 2 among the fixed columns, yet the message about the counts is expected,
    // so the counts are checked before the breaks.
    void (*change)(VyPageSetup&);
    const char* message;
    int focus;
  };
  const Case cases[] = {
      {[](VyPageSetup& s) { s.paperWidth = 0; }, "纸张宽度不合理！", IDC_PAPER_WIDTH},
      {[](VyPageSetup& s) { s.paperLength = -1; }, "纸张长度不合理！", IDC_PAPER_LENGTH},
      {[](VyPageSetup& s) { s.margins.top = -1; }, "页面上边距不合理！", IDC_MARGIN_TOP},
      {[](VyPageSetup& s) { s.margins.bottom = -1; }, "页面下边距不合理！", IDC_MARGIN_BOTTOM},
      {[](VyPageSetup& s) { s.margins.left = -1; }, "页面左边距不合理！", IDC_MARGIN_LEFT},
      {[](VyPageSetup& s) { s.margins.right = -1; }, "页面右边距不合理！", IDC_MARGIN_RIGHT},
      {[](VyPageSetup& s) { s.margins.left = 1901; }, "纸张宽、页面左边距、右边距三个数字互相矛盾！", IDC_PAPER_WIDTH},
      {[](VyPageSetup& s) { s.margins.top = 2771; }, "纸张长、页面上边距、下边距三个数字互相矛盾！", IDC_PAPER_LENGTH},
      {[](VyPageSetup& s) { s.fixed.top = 11; }, "上边固定行数不合理！", IDC_FIXED_TOP},
      {[](VyPageSetup& s) { s.fixed.bottom = -1; }, "下边固定行数不合理！", IDC_FIXED_BOTTOM},
      {[](VyPageSetup& s) { s.fixed.top = 5, s.fixed.bottom = 6, s.rowBreaks.clear(); },
       "上边固定行数、下边固定行数、总行数三个数字互相矛盾！", IDC_FIXED_TOP},
      {[](VyPageSetup& s) { s.fixed.left = 7; }, "左边固定栏数不合理！", IDC_FIXED_LEFT},
      {[](VyPageSetup& s) { s.fixed.right = -1; }, "右边固定栏数不合理！", IDC_FIXED_RIGHT},
      {[](VyPageSetup& s) { s.fixed.left = 3, s.fixed.right = 4; }, "左边固定栏数、右边固定栏数、总栏数三个数字互相矛盾！",
       IDC_FIXED_LEFT},
      {[](VyPageSetup& s) { s.rowBreaks = {4, 3}; }, "行分页线不能连续！", IDC_ROW_BREAKS},
      {[](VyPageSetup& s) { s.colBreaks = {2, 3}; }, "栏分页线不能连续！", IDC_COL_BREAKS},
      {[](VyPageSetup& s) { s.rowBreaks = {0}; }, "上边固定参照行不能选为行分页线！", IDC_ROW_BREAKS},
      {[](VyPageSetup& s) { s.rowBreaks = {9}; }, "下边固定参照行不能选为行分页线！", IDC_ROW_BREAKS},
      {[](VyPageSetup& s) { s.colBreaks = {0}; }, "左边固定参照栏不能选为栏分页线！", IDC_COL_BREAKS},
      {[](VyPageSetup& s) { s.colBreaks = {5}; }, "右边固定参照栏不能选为栏分页线！", IDC_COL_BREAKS},
  };
  for (const Case& c : cases) {
    // The messages are GBK bytes; they are converted for the trace output, while the comparison
    // below stays on the raw bytes.
    SCOPED_TRACE(vy::GbkToUtf8(c.message));
    VyPageSetup s = ok;
    c.change(s);
    // message and focus are shared by all cases, so a setup wrongly accepted has to stop the test
    // here, before values left by the previous case are compared.
    ASSERT_TRUE(CheckPageSetup(s, 10, 6, &message, &focus));
    EXPECT_EQ(message, c.message);
    EXPECT_EQ(focus, c.focus);
  }
}

TEST(ReportPages, SettingsKeepThePaperUpright) {
  CVybbData sheet = Blank(2, 2);
  // A landscape sheet stores its paper already turned, wide side first; the setup holds it upright
  // with a separate flag, and storing turns it back.
  sheet.sizePaper = {2970, 2100};
  sheet.bIsRowFirst = 2;
  VyPageSetup s = PageSetupOf(sheet);
  EXPECT_EQ(s.paperWidth, 2100);
  EXPECT_EQ(s.paperLength, 2970);
  EXPECT_TRUE(s.landscape);
  StorePageSetup(s, sheet);
  EXPECT_EQ(sheet.sizePaper, VyIntPair(2970, 2100)) << "unchanged settings store the same paper";
  sheet.sizePaper = {2100, 2970};
  sheet.bIsRowFirst = 0;
  s = PageSetupOf(sheet);
  s.landscape = true;
  s.acrossFirst = true;
  StorePageSetup(s, sheet);
  EXPECT_EQ(sheet.sizePaper, VyIntPair(2970, 2100));
  // Landscape 2 plus across first 1.
  EXPECT_EQ(sheet.bIsRowFirst, 3);
  EXPECT_EQ(ScaleListIndex(12), 0);
  // Index 78 fits a list from 10 in steps of 5: (400 - 10) / 5. Both 12, which lies between
  // entries, and 0, which lies below the list, give the first entry.
  EXPECT_EQ(ScaleListIndex(400), 78);
  EXPECT_EQ(ScaleListIndex(0), 0);
}

}  // namespace
