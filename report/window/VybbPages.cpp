// Pagination of a report sheet: the body (what lies between the fixed rows
// and columns) is cut into pages at the print scale; the fixed rows and
// columns are repeated on every page. Counting and the page ranges come
// from one walk, so that the pages counted are the pages printed.
#include "report/window/VybbPages.h"

#include <algorithm>
#include <cstdint>

#include "report/window/VybbDoc.h"

namespace {

// Turns the sheet's column widths, row heights, paper and margins into page ranges. GetPageArea
// works out the room left for body cells on one page, PageStarts walks the cells of one direction
// and lists where each page begins, and CountPages and GetPageRange both read that list.
// PageOfNumber goes from a running page number to a column page and a row page, which GetPageRange
// then turns into cells. The page-setup functions copy the same settings to and from the dialog's
// structure and check them; storing does not check, so CheckPageSetup has to run first.
int SizeAt(const std::vector<int>& v, int i) { return i >= 0 && size_t(i) < v.size() ? std::max(0, v[size_t(i)]) : 0; }

// Adds the sizes from first up to but not including end, in 64 bits so that a long row of large
// sizes cannot overflow. Negative sizes and indexes past the vector count as 0 through SizeAt.
int64_t Sum(const std::vector<int>& v, int first, int end) {
  int64_t s = 0;
  for (int i = std::max(0, first); i < end; ++i) s += SizeAt(v, i);
  return s;
}

// Brings a 64-bit sum back into int by saturating, so an oversized sum stays large instead of
// wrapping to a negative number.
int Clip(int64_t v) { return int(std::clamp<int64_t>(v, INT32_MIN, INT32_MAX)); }

bool Listed(const std::vector<int>& list, int i) { return std::find(list.begin(), list.end(), i) != list.end(); }

// Where the pages of one direction begin, and the end: sizes of the body
// cells first .. end - 1, fixed the fixed sizes of that direction, room
// the page area. In the one-by-one mode every cell costs its size and a
// copy of the fixed cells, and breaks do not apply. A break at k ends its
// page after cell k, the line the page-setup dialog shows below it. A page
// never closes after the last cell: that would count an empty page.
std::vector<int> PageStarts(const std::vector<int>& sizes, int first, int end, int64_t fixed, int64_t room,
                            bool oneByOne, const std::vector<int>& breaks) {
  std::vector<int> starts{first};
  const int64_t extra = oneByOne ? fixed : 0;
  int64_t s = 0;
  for (int i = first; i < end; ++i) {
    s += SizeAt(sizes, i) + extra;
    const bool last = i + 1 >= end;
    if (last) break;
    // The next cell is weighed before it is taken, and an exact fit already closes the page. With
    // sizes 30, 30, 30, 30 and room 100, s reaches 90 at cell 2 and 120 would not fit, so the
    // starts are 0, 3 and the end 4. A cell larger than the room still gets a page, since s starts
    // again from 0 after each close.
    const bool close = extra + SizeAt(sizes, i + 1) + s >= room || s >= room || (!oneByOne && Listed(breaks, i));
    if (close) {
      starts.push_back(i + 1);
      s = 0;
    }
  }
  starts.push_back(end);
  return starts;
}

}  // namespace

VyIntPair CVybbDoc::SumSizes(int c0, int r0, int c1, int r1) const {
  return {Clip(Sum(m_data.arColWidth, c0, c1)), Clip(Sum(m_data.arRowHeight, r0, r1))};
}

bool CVybbDoc::GetBodyRange(VyRect4& body) const {
  const VyRect4& f = m_data.rectStatic;
  // right and bottom are exclusive: 10 columns with 2 fixed on the left and 1 on the right give a
  // body of columns 2 to 8, stored as 2 and 9. The result is false when the fixed cells leave no
  // body.
  body = {f.left, f.top, m_data.nColNum - f.right, m_data.nRowNum - f.bottom};
  return body.left >= 0 && body.top >= 0 && body.right > body.left && body.bottom > body.top;
}

bool CVybbDoc::GetPageArea(int scale, int& width, int& height) const {
  width = height = 0;
  VyRect4 body;
  if (!GetBodyRange(body)) return false;
  // A received file may carry any scale: none above 0 prints at 100 %.
  if (scale <= 0) scale = 100;
  const VyRect4& m = m_data.rectBound;
  // The paper is brought to sheet units instead of scaling every cell: 2100 wide with margins of
  // 100 on both sides gives 1900, and at 50 % room for 3800. The multiplication comes before the
  // division to keep the precision.
  int64_t w = (int64_t(m_data.sizePaper.first) - m.left - m.right) * 100 / scale;
  int64_t h = (int64_t(m_data.sizePaper.second) - m.top - m.bottom) * 100 / scale;
  // The fixed cells are taken off after the scaling because their sizes are in unscaled sheet
  // units, like those of the body.
  w -= Sum(m_data.arColWidth, 0, body.left) + Sum(m_data.arColWidth, body.right, m_data.nColNum);
  h -= Sum(m_data.arRowHeight, 0, body.top) + Sum(m_data.arRowHeight, body.bottom, m_data.nRowNum);
  width = Clip(w);
  height = Clip(h);
  return w > 0 && h > 0;
}

VyIntPair CVybbDoc::CountPages(int scale) const {
  int w = 0, h = 0;
  VyRect4 body;
  if (!GetPageArea(scale, w, h) || !GetBodyRange(body)) return {0, 0};
  const int64_t fx = Sum(m_data.arColWidth, 0, body.left) + Sum(m_data.arColWidth, body.right, m_data.nColNum);
  const int64_t fy = Sum(m_data.arRowHeight, 0, body.top) + Sum(m_data.arRowHeight, body.bottom, m_data.nRowNum);
  const auto cols = PageStarts(m_data.arColWidth, body.left, body.right, fx, w, m_bColPrint, m_data.arColBreak);
  const auto rows = PageStarts(m_data.arRowHeight, body.top, body.bottom, fy, h, m_bRowPrint, m_data.arRowBreak);
  // The lists also hold the end of the body, so there is one page fewer than entries.
  return {int(cols.size()) - 1, int(rows.size()) - 1};
}

VyRect4 CVybbDoc::GetPageRange(int colPage, int rowPage) const {
  int w = 0, h = 0;
  VyRect4 body;
  // The ranges follow PrintFactor(), so they match the result of CountPages only when that was
  // asked with the same scale.
  if (!GetPageArea(PrintFactor(), w, h) || !GetBodyRange(body)) return {};
  const int64_t fx = Sum(m_data.arColWidth, 0, body.left) + Sum(m_data.arColWidth, body.right, m_data.nColNum);
  const int64_t fy = Sum(m_data.arRowHeight, 0, body.top) + Sum(m_data.arRowHeight, body.bottom, m_data.nRowNum);
  const auto cols = PageStarts(m_data.arColWidth, body.left, body.right, fx, w, m_bColPrint, m_data.arColBreak);
  const auto rows = PageStarts(m_data.arRowHeight, body.top, body.bottom, fy, h, m_bRowPrint, m_data.arRowBreak);
  // Page indexes count from 0, and one out of range gives the nearest existing page. The lists
  // hold at least a start and an end, so the upper limit is never below 0.
  const int p = std::clamp(colPage, 0, int(cols.size()) - 2), q = std::clamp(rowPage, 0, int(rows.size()) - 2);
  return {cols[size_t(p)], rows[size_t(q)], cols[size_t(p) + 1], rows[size_t(q) + 1]};
}

bool CVybbDoc::IsColumnBreak(int col) const { return Listed(m_data.arColBreak, col); }
bool CVybbDoc::IsRowBreak(int row) const { return Listed(m_data.arRowBreak, row); }

VyIntPair CVybbDoc::PageOfNumber(int page) const {
  // Page numbers count from 1, and 0 or less is taken as page 1. The page counts are raised to at
  // least 1 below so that the divisions cannot fail.
  const int g = std::max(0, page - 1);
  const int cols = std::max(1, m_nColPages), rows = std::max(1, m_nRowPages);
  // With 3 column pages and 2 row pages, page 5 has g = 4: across first it is column page 1, row
  // page 1; down first it is column page 2, row page 0. The first printed pages are added
  // afterwards.
  VyIntPair p = (m_data.bIsRowFirst & 1) ? VyIntPair(g % cols, g / cols) : VyIntPair(g / rows, g % rows);
  return {p.first + m_nFirstColPage, p.second + m_nFirstRowPage};
}

// --- Page setup ----------------------------------------------------------------------

VyPageSetup PageSetupOf(const CVybbData& sheet) {
  VyPageSetup s;
  // bIsRowFirst packs two flags: bit 0 is the page order and the value 2 stands for landscape, so
  // 3 means both.
  s.landscape = sheet.bIsRowFirst / 2 != 0;
  s.acrossFirst = (sheet.bIsRowFirst & 1) != 0;
  s.paperWidth = s.landscape ? sheet.sizePaper.second : sheet.sizePaper.first;
  s.paperLength = s.landscape ? sheet.sizePaper.first : sheet.sizePaper.second;
  s.margins = sheet.rectBound;
  s.fixed = sheet.rectStatic;
  s.rowBreaks = sheet.arRowBreak;
  s.colBreaks = sheet.arColBreak;
  s.scale = sheet.nLpFact;
  return s;
}

void StorePageSetup(const VyPageSetup& s, CVybbData& sheet) {
  sheet.bIsRowFirst = (s.acrossFirst ? 1 : 0) + 2 * (s.landscape ? 1 : 0);
  sheet.arRowBreak = s.rowBreaks;
  sheet.arColBreak = s.colBreaks;
  sheet.rectBound = s.margins;
  sheet.rectStatic = s.fixed;
  // The reverse of the swap in PageSetupOf: an upright 2100 x 2970 is stored as (2970, 2100) for
  // landscape and reads back as 2100 x 2970.
  sheet.sizePaper = s.landscape ? VyIntPair(s.paperLength, s.paperWidth) : VyIntPair(s.paperWidth, s.paperLength);
  sheet.nLpFact = s.scale;
}

bool CheckPageSetup(const VyPageSetup& s, int rows, int cols, std::string* message, int* focus) {
  using namespace pageid;
  const VyRect4& m = s.margins;
  const VyRect4& f = s.fixed;
  // Works on a sorted copy, because the breaks may be listed in any order: 3, 5, 4 is caught as
  // neighbours. A break listed twice differs by 0 and passes.
  auto neighbours = [](std::vector<int> v) {
    std::sort(v.begin(), v.end());
    for (size_t i = 1; i < v.size(); ++i)
      if (v[i] - v[i - 1] == 1) return true;
    return false;
  };
  auto any = [](const std::vector<int>& v, auto pred) { return std::any_of(v.begin(), v.end(), pred); };
  struct Check {
    bool fails;
    const char* text;
    int control;
  };
  // The order of the table decides which message is shown when several checks fail. With 10 rows,
  // 2 fixed at the top and 1 at the bottom, breaks 2 to 8 pass; a break at 8, the last body row,
  // adds no page, as PageStarts stops there before it looks at breaks.
  const Check checks[] = {
      {s.paperWidth <= 0, "纸张宽度不合理！", IDC_PAPER_WIDTH},
      {s.paperLength <= 0, "纸张长度不合理！", IDC_PAPER_LENGTH},
      {m.top < 0, "页面上边距不合理！", IDC_MARGIN_TOP},
      {m.bottom < 0, "页面下边距不合理！", IDC_MARGIN_BOTTOM},
      {m.left < 0, "页面左边距不合理！", IDC_MARGIN_LEFT},
      {m.right < 0, "页面右边距不合理！", IDC_MARGIN_RIGHT},
      {int64_t(s.paperWidth) < int64_t(m.left) + m.right, "纸张宽、页面左边距、右边距三个数字互相矛盾！", IDC_PAPER_WIDTH},
      {int64_t(s.paperLength) < int64_t(m.top) + m.bottom, "纸张长、页面上边距、下边距三个数字互相矛盾！",
       IDC_PAPER_LENGTH},
      {f.top < 0 || f.top > rows, "上边固定行数不合理！", IDC_FIXED_TOP},
      {f.bottom < 0 || f.bottom > rows, "下边固定行数不合理！", IDC_FIXED_BOTTOM},
      {f.top + f.bottom > rows, "上边固定行数、下边固定行数、总行数三个数字互相矛盾！", IDC_FIXED_TOP},
      {f.left < 0 || f.left > cols, "左边固定栏数不合理！", IDC_FIXED_LEFT},
      {f.right > cols || f.right < 0, "右边固定栏数不合理！", IDC_FIXED_RIGHT},
      {f.left + f.right > cols, "左边固定栏数、右边固定栏数、总栏数三个数字互相矛盾！", IDC_FIXED_LEFT},
      {neighbours(s.rowBreaks), "行分页线不能连续！", IDC_ROW_BREAKS},
      {neighbours(s.colBreaks), "栏分页线不能连续！", IDC_COL_BREAKS},
      {any(s.rowBreaks, [&](int k) { return k < f.top; }), "上边固定参照行不能选为行分页线！", IDC_ROW_BREAKS},
      {any(s.rowBreaks, [&](int k) { return k >= rows - f.bottom; }), "下边固定参照行不能选为行分页线！",
       IDC_ROW_BREAKS},
      {any(s.colBreaks, [&](int k) { return k < f.left; }), "左边固定参照栏不能选为栏分页线！", IDC_COL_BREAKS},
      {any(s.colBreaks, [&](int k) { return k >= cols - f.right; }), "右边固定参照栏不能选为栏分页线！",
       IDC_COL_BREAKS},
  };
  for (const Check& c : checks)
    if (c.fails) {
      if (message) *message = c.text;
      if (focus) *focus = c.control;
      return true;
    }
  return false;
}

int ScaleListIndex(int scale) {
  // A scale between two steps takes the lower entry: 100 and 103 both give index 18. Scales
  // outside the list go to its first or last entry, 0 or 78.
  return std::clamp((scale - kScaleFirst) / kScaleStep, 0, (kScaleLast - kScaleFirst) / kScaleStep);
}
