// The sheet in memory: the copy and the text blocks that undo replays.
#include <algorithm>
#include <string_view>

#include "forms/GridRules.h"
#include "report/sheet/VybbData.h"

// Copies field by field, so a field added to the class is carried over only once it is listed
// here. Copying a sheet onto itself does nothing.
void CVybbData::CopyFrom(const CVybbData& other) {
  if (&other == this) return;
  sTitle = other.sTitle;
  srptNo = other.srptNo;
  sFmtText = other.sFmtText;
  sNa = other.sNa;
  sCopyRight = other.sCopyRight;
  sWritePsd = other.sWritePsd;
  sReadPsd = other.sReadPsd;
  nRowNum = other.nRowNum;
  nColNum = other.nColNum;
  arCellText = other.arCellText;
  arAlign = other.arAlign;
  arSpanFrom = other.arSpanFrom;
  arSpanTo = other.arSpanTo;
  arBkColor = other.arBkColor;
  arNumFmt = other.arNumFmt;
  arNodeLine = other.arNodeLine;
  arNodeColor = other.arNodeColor;
  arRowHeight = other.arRowHeight;
  arColWidth = other.arColWidth;
  nScrFact = other.nScrFact;
  nLpFact = other.nLpFact;
  nCurCol = other.nCurCol;
  nCurRow = other.nCurRow;
  nFirstChar = other.nFirstChar;
  nCaret = other.nCaret;
  nSelMode = other.nSelMode;
  nCharAnchor = other.nCharAnchor;
  nCharEnd = other.nCharEnd;
  rectSel = other.rectSel;
  arSelRect = other.arSelRect;
  rectBound = other.rectBound;
  rectStatic = other.rectStatic;
  sizePaper = other.sizePaper;
  arColBreak = other.arColBreak;
  arRowBreak = other.arRowBreak;
  bIsRowFirst = other.bIsRowFirst;
}

// Writes the block with its first item at col, row and returns what the cells held before, in the
// same format. Writing the returned block back undoes the change. Items that fall outside the
// sheet are left out of it, so with a negative col or row it starts at the sheet's edge.
std::string CVybbData::ReplaceCellBlock(const std::string& block, int col, int row) {
  const vygrid::BlockSize size = vygrid::GetTextBlockSize(block);
  const std::string_view text(block);
  std::string result;
  if (nRowNum <= 0 || nColNum <= 0) return result;
  if (arCellText.size() < static_cast<size_t>(CellCount())) arCellText.resize(static_cast<size_t>(CellCount()));
  // One pass over the block: line i by line feeds, item j by tabs, as
  // GetTabbedCell cuts it (an item past the line's last tab is empty).
  size_t lineStart = 0;
  // After a line without a line feed, lineStart is one past the end of the text, which stops the
  // loop.
  for (int i = 0; i < size.rows && lineStart <= text.size(); ++i) {
    const size_t lf = text.find('\n', lineStart);
    const std::string_view line = text.substr(lineStart, lf == std::string_view::npos ? std::string_view::npos : lf - lineStart);
    lineStart = lf == std::string_view::npos ? text.size() + 1 : lf + 1;
    // Added as long long, so a large row cannot overflow.
    const long long y = static_cast<long long>(row) + i;
    // Below the sheet no further line can fit; above it a later one still may, hence continue.
    if (y >= nRowNum) break;
    if (y < 0) continue;
    size_t itemStart = 0;
    // False once the line's last item is taken. Further items are empty and clear their cells:
    // with two columns, a line "c" writes "c" and then "".
    bool more = true;
    for (int j = 0; j < size.cols; ++j) {
      std::string_view item;
      if (more) {
        const size_t tab = line.find('\t', itemStart);
        item = line.substr(itemStart, tab == std::string_view::npos ? std::string_view::npos : tab - itemStart);
        more = tab != std::string_view::npos;
        itemStart = more ? tab + 1 : line.size();
      }
      const long long x = static_cast<long long>(col) + j;
      if (x >= nColNum) break;
      if (x < 0) continue;
      std::string& cell = arCellText[static_cast<size_t>(y * nColNum + x)];
      std::string old = cell;
      // An item that is just the marker leaves its cell alone.
      if (item.size() != 1 || item[0] != kUnchanged) cell.assign(item);
      // A cell that kept its text is returned as the marker. Writing "5", "8" over "5", "7"
      // returns the marker and "7".
      if (cell == old) old.assign(1, kUnchanged);
      result += old;
      // The line ends at the block's last column or at the sheet's, whichever comes first.
      result += j == size.cols - 1 || x == nColNum - 1 ? '\n' : '\t';
    }
  }
  return result;
}

// Returns the block that turns this sheet into other within their common size, and in rect where
// it belongs. An empty result means no difference; rect is then no usable area, and is not written
// at all if there is no common cell.
std::string CVybbData::DiffReportCells(const CVybbData& other, VyRect4* rect) const {
  const int w = std::min(nColNum, other.nColNum);
  const int h = std::min(nRowNum, other.nRowNum);
  if (w <= 0 || h <= 0) return std::string();
  auto cellOf = [](const CVybbData& s, int x, int y) -> const std::string& {
    static const std::string empty;
    // Uses the sheet's own column count, as the two widths may differ. A text not stored reads as
    // empty.
    const size_t i = static_cast<size_t>(y) * static_cast<size_t>(s.nColNum) + static_cast<size_t>(x);
    return i < s.arCellText.size() ? s.arCellText[i] : empty;
  };
  auto differs = [&](int x, int y) { return cellOf(*this, x, y) != cellOf(other, x, y); };
  // Starts inside out, so the first difference sets all four edges.
  VyRect4 r{w - 1, h - 1, 0, 0};
  bool any = false;
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x)
      if (differs(x, y)) {
        any = true;
        r.left = std::min(r.left, x);
        r.top = std::min(r.top, y);
        r.right = std::max(r.right, x);
        r.bottom = std::max(r.bottom, y);
      }
  *rect = r;
  std::string result;
  if (!any) return result;
  // Differences at B1 and C3 alone give B1 to C3: six items, four of them markers.
  for (int y = r.top; y <= r.bottom; ++y)
    for (int x = r.left; x <= r.right; ++x) {
      if (differs(x, y))
        result += cellOf(other, x, y);
      else
        result += kUnchanged;
      result += x == r.right ? '\n' : '\t';
    }
  return result;
}
