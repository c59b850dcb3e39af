// Rows and columns, the selection model, alignment with merged blocks, and
// grid lines over the selection.
#include <algorithm>

#include "report/window/VybbDoc.h"

// Keeps the sheet's arrays in step with its rows and columns, and reads or changes what the
// selection covers. Cells lie row by row at c + r * nColNum; nodes are the grid corners, one more
// each way, at c + r * (nColNum + 1). A node's first value belongs to the line going down from it,
// its second to the line going right. An alignment code above 3 marks a merged cell, whose block
// limits stand in arSpanFrom and arSpanTo. Inserting, deleting and writing alignment or lines fit
// the arrays first, because the index arithmetic relies on their full size.
void OrderPair(int& a, int& b) {
  if (a > b) std::swap(a, b);
}

namespace {

// Works on a copy: rectSel keeps its left and top as the anchor and its right and bottom as the
// moving end, in whatever order they lie.
VyRect4 Normalized(VyRect4 r) {
  OrderPair(r.left, r.right);
  OrderPair(r.top, r.bottom);
  return r;
}

// Missing entries up to the index are added as zero values. The index must not be negative, since
// the cast would make it huge; callers test or clamp it. The reference ends with the next growth
// of the vector, so it is assigned at once.
template <typename T>
T& Grow(std::vector<T>& v, int index) {
  if (static_cast<size_t>(index) >= v.size()) v.resize(static_cast<size_t>(index) + 1);
  return v[static_cast<size_t>(index)];
}

}  // namespace

// --- Sizes --------------------------------------------------------------------

void CVybbDoc::SetColumnWidthPixels(int col, int pixels) {
  if (col < 0) return;
  // Undoes the screen scale to get the stored width, cut to a whole number. With a ScreenFactor of
  // 200 and m_fScrX of 0.25 the divisor is 0.5, so 50 pixels are stored as 100.
  Grow(m_data.arColWidth, col) = static_cast<int>(pixels / (ScreenFactor() * m_fScrX * 0.01));
}

void CVybbDoc::SetRowHeightPixels(int row, int pixels) {
  if (row < 0) return;
  Grow(m_data.arRowHeight, row) = static_cast<int>(pixels / (ScreenFactor() * m_fScrY * 0.01));
}

void CVybbDoc::ResizeSelectedByDrag(int col, int row, int pixels) {
  // Works on one plain block; with further blocks in arSelRect a drag changes nothing here.
  if (m_data.nSelMode != 2 || !m_data.arSelRect.empty()) return;
  const VyRect4 b = CurrentBlock();
  // A col of -1 means a row edge was dragged. The dragged row must lie in the block, and then the
  // whole block takes the new height; columns work the same way.
  if (col == -1) {
    if (row < b.top || row > b.bottom) return;
    for (int r = b.top; r <= b.bottom; ++r) SetRowHeightPixels(r, pixels);
  } else {
    if (col < b.left || col > b.right) return;
    for (int c = b.left; c <= b.right; ++c) SetColumnWidthPixels(c, pixels);
  }
}

void CVybbDoc::GetSelectionSizes(VyRect4& rect, VyIntPair& size, VyIntPair& same) const {
  rect = m_data.nSelMode > 1 ? CurrentBlock() : VyRect4{m_data.nCurCol, m_data.nCurRow, m_data.nCurCol, m_data.nCurRow};
  // The method is const and cannot fit the arrays, so a size that is not stored reads as 0.
  auto width = [&](int c) { return c >= 0 && size_t(c) < m_data.arColWidth.size() ? m_data.arColWidth[size_t(c)] : 0; };
  auto height = [&](int r) { return r >= 0 && size_t(r) < m_data.arRowHeight.size() ? m_data.arRowHeight[size_t(r)] : 0; };
  // The first column and row give the sizes, and the loops clear a flag at a difference: widths
  // 300, 300 and 250 give 300 with same.first 0.
  size = {width(rect.left), height(rect.top)};
  same = {1, 1};
  for (int c = rect.left; c <= rect.right; ++c)
    if (width(c) != size.first) same.first = 0;
  for (int r = rect.top; r <= rect.bottom; ++r)
    if (height(r) != size.second) same.second = 0;
}

void CVybbDoc::SetSizes(VyRect4 rect, int width, int height, bool setWidth, bool setHeight) {
  rect = Normalized(rect);
  // Rows before the sheet are skipped, while an index past the stored heights makes the array
  // longer.
  if (setHeight)
    for (int r = std::max(0, rect.top); r <= rect.bottom; ++r) Grow(m_data.arRowHeight, r) = height;
  if (setWidth)
    for (int c = std::max(0, rect.left); c <= rect.right; ++c) Grow(m_data.arColWidth, c) = width;
}

// --- Inserting and deleting ---------------------------------------------------

// Every per-cell and per-node array sized to the sheet (a sheet built by
// hand may have short arrays).
static void FitArrays(CVybbData& d) {
  // Resizing fills only the added tail with the defaults and keeps the values already there;
  // surplus entries are cut. The later inserts and erases count on these exact lengths.
  const size_t cells = size_t(std::max(0, d.CellCount())), nodes = size_t(std::max(0, d.NodeCount()));
  d.arCellText.resize(cells);
  d.arBkColor.resize(cells, CVybbDoc::kWindowColor);
  d.arAlign.resize(cells);
  d.arSpanFrom.resize(cells);
  d.arSpanTo.resize(cells);
  d.arNumFmt.resize(cells, {2, 2});
  d.arNodeLine.resize(nodes, {1, 1});
  d.arNodeColor.resize(nodes, {int(CVybbDoc::kSilver), int(CVybbDoc::kSilver)});
  d.arRowHeight.resize(size_t(std::max(0, d.nRowNum)), 70);
  d.arColWidth.resize(size_t(std::max(0, d.nColNum)), 300);
}

void CVybbDoc::InsertRows(int p, int n) {
  CVybbData& d = m_data;
  if (n <= 0) return;
  FitArrays(d);
  // An out-of-range p appends. t is the row whose formats the new rows copy: the row at p, or the
  // last row when appending. With 5 rows, p = 2 gives t = 2 and p = 5 gives t = 4; an empty sheet
  // gives t = -1.
  if (p < 0 || p > d.nRowNum) p = d.nRowNum;
  const int t = p < d.nRowNum ? p : d.nRowNum - 1;
  const int cols = d.nColNum;
  // Merged blocks are adjusted before the template row is copied, so the copies carry the new
  // limits. With t = 2 and n = 3, rows 3 to 5 become 6 to 8, rows 1 to 4 become 1 to 7, and rows 0
  // to 2 become 0 to 5, because the new rows belong to that block.
  if (t >= 0)
    for (size_t i = 0; i < d.arAlign.size(); ++i)
      if (d.arAlign[i].second > 3) {
        if (d.arSpanFrom[i].second > t) d.arSpanFrom[i].second += n;
        if (d.arSpanTo[i].second >= t) d.arSpanTo[i].second += n;
      }
  d.nRowNum += n;
  d.arRowHeight.insert(d.arRowHeight.begin() + p, size_t(n), t >= 0 ? d.arRowHeight[size_t(t)] : 70);
  // Node rows after node row t (at node row 0 without a template).
  {
    // New node rows go in behind the template's top line, so the sheet's bottom edge stays the
    // last node row even when rows are appended. With t = -1 the position is 0.
    const int at = (t + 1) * (cols + 1);
    std::vector<VyIntPair> lines, colors;
    for (int k = 0; k < n; ++k)
      for (int c = 0; c <= cols; ++c) {
        if (t >= 0) {
          lines.push_back(d.arNodeLine[size_t(c + t * (cols + 1))]);
          colors.push_back(d.arNodeColor[size_t(c + t * (cols + 1))]);
        } else {
          lines.push_back({1, 1});
          colors.push_back({int(kSilver), int(kSilver)});
        }
      }
    d.arNodeLine.insert(d.arNodeLine.begin() + at, lines.begin(), lines.end());
    d.arNodeColor.insert(d.arNodeColor.begin() + at, colors.begin(), colors.end());
  }
  // Formats of the template row, inserted after it; texts and number
  // formats of the rows from p on move down.
  {
    // The position differs from that of the texts without harm: the copies equal the template row,
    // so placing them before or after it gives the same formats.
    const int at = (t + 1) * cols;
    std::vector<uint32_t> bk;
    std::vector<VyIntPair> al, sf, st;
    for (int k = 0; k < n; ++k)
      for (int c = 0; c < cols; ++c) {
        const size_t s = size_t(c + t * cols);
        bk.push_back(t >= 0 ? d.arBkColor[s] : kWindowColor);
        al.push_back(t >= 0 ? d.arAlign[s] : VyIntPair{0, 0});
        sf.push_back(t >= 0 ? d.arSpanFrom[s] : VyIntPair{0, 0});
        st.push_back(t >= 0 ? d.arSpanTo[s] : VyIntPair{0, 0});
      }
    d.arBkColor.insert(d.arBkColor.begin() + at, bk.begin(), bk.end());
    d.arAlign.insert(d.arAlign.begin() + at, al.begin(), al.end());
    d.arSpanFrom.insert(d.arSpanFrom.begin() + at, sf.begin(), sf.end());
    d.arSpanTo.insert(d.arSpanTo.begin() + at, st.begin(), st.end());
    // Texts are inserted at p itself, so the old row p moves down and the new rows start empty
    // with number format 2, 2. They do not take the template's number format.
    const long tp = long(p) * cols;
    d.arCellText.insert(d.arCellText.begin() + tp, size_t(n * cols), std::string());
    d.arNumFmt.insert(d.arNumFmt.begin() + tp, size_t(n * cols), VyIntPair{2, 2});
  }
}

void CVybbDoc::InsertColumns(int p, int n) {
  CVybbData& d = m_data;
  if (n <= 0) return;
  FitArrays(d);
  if (p < 0 || p > d.nColNum) p = d.nColNum;
  // The template column is chosen as in InsertRows: the column at p, or the last one when
  // appending, and -1 without columns.
  const int t = p < d.nColNum ? p : d.nColNum - 1;
  const int cols = d.nColNum, rows = d.nRowNum;
  // Same rule as for rows: a block starting right of t moves, and one that reaches t or beyond
  // gets wider. It comes before the copying so that the new cells take the widened limits.
  if (t >= 0)
    for (size_t i = 0; i < d.arAlign.size(); ++i)
      if (d.arAlign[i].first > 3) {
        if (d.arSpanFrom[i].first > t) d.arSpanFrom[i].first += n;
        if (d.arSpanTo[i].first >= t) d.arSpanTo[i].first += n;
      }
  d.arColWidth.insert(d.arColWidth.begin() + p, size_t(n), t >= 0 ? d.arColWidth[size_t(t)] : 300);
  // Rebuild the node and cell arrays row by row.
  std::vector<VyIntPair> lines, colors, al, sf, st, nf;
  std::vector<uint32_t> bk;
  std::vector<std::string> tx;
  // A new column touches each row of these flat arrays, so they are built anew in one pass instead
  // of by many inserts. The loop runs to r == rows because there is one more node row than cell
  // rows.
  for (int r = 0; r <= rows; ++r) {
    for (int c = 0; c <= cols; ++c) {
      const size_t s = size_t(c + r * (cols + 1));
      lines.push_back(d.arNodeLine[s]);
      colors.push_back(d.arNodeColor[s]);
      // The copies follow the template's own node, which leaves the last node of the row as the
      // sheet's right edge.
      if (c == t)
        for (int k = 0; k < n; ++k) {
          lines.push_back(d.arNodeLine[s]);
          colors.push_back(d.arNodeColor[s]);
        }
      if (t < 0 && c == 0) {
        // No template column: the new nodes come first.
        lines.insert(lines.end() - 1, size_t(n), VyIntPair{1, 1});
        colors.insert(colors.end() - 1, size_t(n), VyIntPair{int(kSilver), int(kSilver)});
      }
    }
  }
  for (int r = 0; r < rows; ++r) {
    // The loop goes one step past the last column so that p == cols, an append, also gets its
    // empty cells; the inner test keeps that step from reading a cell.
    for (int c = 0; c <= cols; ++c) {
      if (c == p) {
        tx.insert(tx.end(), size_t(n), std::string());
        nf.insert(nf.end(), size_t(n), VyIntPair{2, 2});
      }
      if (c < cols) {
        const size_t s = size_t(c + r * cols);
        tx.push_back(d.arCellText[s]);
        nf.push_back(d.arNumFmt[s]);
      }
    }
    if (t < 0) {
      bk.insert(bk.end(), size_t(n), kWindowColor);
      al.insert(al.end(), size_t(n), VyIntPair{0, 0});
      sf.insert(sf.end(), size_t(n), VyIntPair{0, 0});
      st.insert(st.end(), size_t(n), VyIntPair{0, 0});
    }
    for (int c = 0; c < cols; ++c) {
      const size_t s = size_t(c + r * cols);
      // The template column is written n + 1 times, once for itself and n times for the new
      // columns: with n = 2 it appears three times.
      const int copies = c == t ? n + 1 : 1;
      for (int k = 0; k < copies; ++k) {
        bk.push_back(d.arBkColor[s]);
        al.push_back(d.arAlign[s]);
        sf.push_back(d.arSpanFrom[s]);
        st.push_back(d.arSpanTo[s]);
      }
    }
  }
  d.arNodeLine = std::move(lines);
  d.arNodeColor = std::move(colors);
  d.arBkColor = std::move(bk);
  d.arAlign = std::move(al);
  d.arSpanFrom = std::move(sf);
  d.arSpanTo = std::move(st);
  d.arNumFmt = std::move(nf);
  d.arCellText = std::move(tx);
  d.nColNum += n;
}

void CVybbDoc::DeleteRowsColumns(int x, int y, int dx, int dy) {
  CVybbData& d = m_data;
  // Bad ranges are refused whole and not trimmed. Deleting 3 rows from row 8 of 10 does nothing,
  // since 8 + 3 passes the end.
  if (dx < 0 || dy < 0 || (dx == 0 && dy == 0) || x < 0 || y < 0) return;
  if (x >= d.nColNum && y >= d.nRowNum) return;
  if (x + dx > d.nColNum || y + dy > d.nRowNum) return;
  FitArrays(d);
  const int cols = d.nColNum, rows = d.nRowNum;
  auto keepCell = [&](int c, int r) { return !(dy > 0 && r >= y && r < y + dy) && !(dx > 0 && c >= x && c < x + dx); };
  // A node goes with the cell to its lower right, so a deleted row takes its top line along.
  // Deleting the last of 5 rows removes node row 4 and keeps node row 5 as the bottom edge.
  auto keepNode = [&](int c, int r) { return !(dy > 0 && r >= y && r < y + dy) && !(dx > 0 && c >= x && c < x + dx); };
  // Both filters index with the old cols and rows, so the sheet's counts are lowered only after
  // all arrays are done.
  auto filterCells = [&](auto& v) {
    std::remove_reference_t<decltype(v)> out;
    for (int r = 0; r < rows; ++r)
      for (int c = 0; c < cols; ++c)
        if (keepCell(c, r)) out.push_back(v[size_t(c + r * cols)]);
    v = std::move(out);
  };
  auto filterNodes = [&](auto& v) {
    std::remove_reference_t<decltype(v)> out;
    for (int r = 0; r <= rows; ++r)
      for (int c = 0; c <= cols; ++c)
        if (keepNode(c, r)) out.push_back(v[size_t(c + r * (cols + 1))]);
    v = std::move(out);
  };
  filterCells(d.arCellText);
  filterCells(d.arBkColor);
  filterCells(d.arAlign);
  filterCells(d.arSpanFrom);
  filterCells(d.arSpanTo);
  filterCells(d.arNumFmt);
  filterNodes(d.arNodeLine);
  filterNodes(d.arNodeColor);
  if (dy > 0) d.arRowHeight.erase(d.arRowHeight.begin() + y, d.arRowHeight.begin() + y + dy);
  if (dx > 0) d.arColWidth.erase(d.arColWidth.begin() + x, d.arColWidth.begin() + x + dx);
  d.nColNum -= dx;
  d.nRowNum -= dy;
  for (size_t i = 0; i < d.arAlign.size(); ++i) {
    int hc = d.arAlign[i].first, vc = d.arAlign[i].second;
    int fc = d.arSpanFrom[i].first, fr = d.arSpanFrom[i].second;
    int tc = d.arSpanTo[i].first, tr = d.arSpanTo[i].second;
    if (hc > 3) {
      if (fc >= x + dx) fc -= dx;
      // An end past the cut moves back by dx; an end inside it falls to the column before.
      // Deleting columns 2 and 3 turns an end of 5 into 3 and an end of 3 into 1.
      if (tc >= x + dx)
        tc -= dx;
      else if (tc >= x)
        tc = x - 1;
    }
    if (vc > 3) {
      if (fr >= y + dy) fr -= dy;
      if (tr >= y + dy)
        tr -= dy;
      else if (tr >= y)
        tr = y - 1;
    }
    // A block left with one column is no longer merged across, so its code drops to the plain one,
    // 5 to 1 for instance. Plain cells have limits 0 and 0 and pass through unchanged.
    if (fc >= tc) hc %= 4;
    if (fr >= tr) vc %= 4;
    d.arAlign[i] = {hc, vc};
    d.arSpanFrom[i] = {fc < tc ? fc : 0, fr < tr ? fr : 0};
    d.arSpanTo[i] = {fc < tc ? tc : 0, fr < tr ? tr : 0};
  }
  // Anchor and end are adjusted as separate points so the direction of the selection survives. The
  // counts must already be lowered, because the adjustment clamps to the new sheet.
  VyIntPair cur{d.nCurCol, d.nCurRow}, anchor{d.rectSel.left, d.rectSel.top}, end{d.rectSel.right, d.rectSel.bottom};
  AdjustPointAfterDelete(cur, x, y, dx, dy);
  AdjustPointAfterDelete(anchor, x, y, dx, dy);
  AdjustPointAfterDelete(end, x, y, dx, dy);
  d.nCurCol = cur.first;
  d.nCurRow = cur.second;
  d.rectSel = {anchor.first, anchor.second, end.first, end.second};
  d.nSelMode = 0;
}

void CVybbDoc::AdjustPointAfterDelete(VyIntPair& pt, int x, int y, int dx, int dy) const {
  // For a cut of 3 starting at 2, position 3 moves to 2 and position 6 to 3. The clamp then
  // handles a cut at the end, and an empty sheet gives 0.
  auto adjust = [](int& v, int from, int count, int total) {
    if (v > from && v < from + count)
      v = from;
    else if (v >= from + count)
      v -= count;
    v = std::clamp(v, 0, std::max(0, total - 1));
  };
  adjust(pt.first, x, dx, m_data.nColNum);
  adjust(pt.second, y, dy, m_data.nRowNum);
}

// --- Selection ----------------------------------------------------------------

VyRect4 CVybbDoc::CurrentBlock() const { return Normalized(m_data.rectSel); }

// Gives callers one list for all selection modes: outside mode 2 it holds just the current cell.
// The current block comes last, after the stored ones, and blocks that overlap are not joined.
std::vector<VyRect4> CVybbDoc::SelectionBlocks() const {
  if (m_data.nSelMode != 2) return {VyRect4{m_data.nCurCol, m_data.nCurRow, m_data.nCurCol, m_data.nCurRow}};
  std::vector<VyRect4> all;
  for (const VyRect4& r : m_data.arSelRect) all.push_back(Normalized(r));
  all.push_back(CurrentBlock());
  return all;
}

bool CVybbDoc::IsCellInBlock(const VyRect4& b, int col, int row) const {
  const int lastCol = m_data.nColNum - 1, lastRow = m_data.nRowNum - 1;
  const bool allRows = b.top == 0 && b.bottom == lastRow, allCols = b.left == 0 && b.right == lastCol;
  const bool inCols = b.left <= col && col <= b.right, inRows = b.top <= row && row <= b.bottom;
  // An index of -1 means a heading. A column heading counts as selected only if the block covers
  // all rows, a row heading only if it covers all columns, and the corner only for the whole
  // sheet.
  if (col == -1 && row == -1) return allRows && allCols;
  if (row == -1) return inCols && allRows;
  if (col == -1) return inRows && allCols;
  return inCols && inRows;
}

bool CVybbDoc::IsCellSelected(int col, int row) const {
  // The lone current cell outside mode 2 does not count as selected.
  if (m_data.nSelMode != 2) return false;
  for (const VyRect4& r : SelectionBlocks())
    if (IsCellInBlock(r, col, row)) return true;
  return false;
}

bool CVybbDoc::UpdateBlockList(int hitCol, int hitRow, bool shift, bool ctrl) {
  const bool had = !m_data.arSelRect.empty();
  // A plain click drops the extra blocks, and a click with shift leaves the list as it is.
  if (!shift && !ctrl) {
    m_data.arSelRect.clear();
  } else if (ctrl && !shift) {
    m_data.nSelMode = 2;
    // The current block has to be stored before its anchor is overwritten, or it would be lost.
    // Right and bottom are not set here; they still hold the old end.
    m_data.arSelRect.push_back(CurrentBlock());
    m_data.rectSel.left = hitCol;
    m_data.rectSel.top = hitRow;
  }
  return had;
}

void CVybbDoc::ClampBlock() {
  // Works on rectSel itself without ordering it, so anchor and end keep their roles. An empty
  // sheet brings all four to 0.
  const int lc = std::max(0, m_data.nColNum - 1), lr = std::max(0, m_data.nRowNum - 1);
  VyRect4& r = m_data.rectSel;
  r.left = std::clamp(r.left, 0, lc);
  r.right = std::clamp(r.right, 0, lc);
  r.top = std::clamp(r.top, 0, lr);
  r.bottom = std::clamp(r.bottom, 0, lr);
}

// --- Alignment ----------------------------------------------------------------

void CVybbDoc::GetSelectionAlign(VyIntPair& codes, VyIntPair& same, int& several) {
  // These values also serve an empty sheet, which reports code 0 as uniform.
  codes = {0, 0};
  same = {1, 1};
  several = 0;
  CVybbData& d = m_data;
  if (d.nRowNum <= 0 || d.nColNum <= 0) return;
  FitArrays(d);
  if (d.nSelMode == 2 && !d.arSelRect.empty()) several = 1;
  auto at = [&](int c, int r) { return d.arAlign[size_t(c + r * d.nColNum)]; };
  if (d.nSelMode < 2) {
    codes = at(std::clamp(d.nCurCol, 0, d.nColNum - 1), std::clamp(d.nCurRow, 0, d.nRowNum - 1));
    // A lone merged cell is reported as not uniform, so giving it the same code again is not taken
    // for a repeat and ApplyAlign can take it out of its block.
    if (codes.first > 3) same.first = 0;
    if (codes.second > 3) same.second = 0;
    return;
  }
  ClampBlock();
  // The reference is the anchor cell, which need not be the top left one. Its codes are returned
  // even when others differ, so callers must look at same first.
  codes = at(d.rectSel.left, d.rectSel.top);
  for (const VyRect4& b : SelectionBlocks())
    for (int r = std::max(0, b.top); r <= std::min(b.bottom, d.nRowNum - 1); ++r)
      for (int c = std::max(0, b.left); c <= std::min(b.right, d.nColNum - 1); ++c) {
        const VyIntPair a = at(c, r);
        if (a.first != codes.first) same.first = 0;
        if (a.second != codes.second) same.second = 0;
        // Once both directions differ, no later cell can change the answer.
        if (!same.first && !same.second) return;
      }
}

bool CVybbDoc::ApplyAlign(int h, int v, bool setH, bool setV) {
  CVybbData& d = m_data;
  if (d.nRowNum <= 0 || d.nColNum <= 0) return false;
  FitArrays(d);
  if (d.nSelMode > 1) {
    // Merging over several blocks is refused before the first write, so no block is left half
    // done.
    if (!d.arSelRect.empty() && ((h > 3 && setH) || (v > 3 && setV))) return false;
    ClampBlock();
    for (VyRect4 b : SelectionBlocks()) {
      b.left = std::clamp(b.left, 0, d.nColNum - 1);
      b.right = std::clamp(b.right, 0, d.nColNum - 1);
      b.top = std::clamp(b.top, 0, d.nRowNum - 1);
      b.bottom = std::clamp(b.bottom, 0, d.nRowNum - 1);
      // Old merged blocks are broken up before the new codes are written; the other way round, the
      // clearing would reset the new merge as well. It can reach cells outside b when an old block
      // sticks out.
      ClearSpansInBlock(b, setH, setV);
      SetAlignBlock(h, v, b, setH, setV);
    }
    // A block selection answers true once it has been written, without comparing values; the undo
    // step is found by comparison in ApplyAlignmentCode.
    return true;
  }
  const int c = std::clamp(d.nCurCol, 0, d.nColNum - 1), r = std::clamp(d.nCurRow, 0, d.nRowNum - 1);
  const size_t i = size_t(c + r * d.nColNum);
  const VyIntPair old = d.arAlign[i];
  // One cell cannot be merged, so a merging code falls back to its plain one: 6 becomes 2.
  const VyIntPair now{setH ? h % 4 : old.first, setV ? v % 4 : old.second};
  if (now == old) return false;
  // Frees the other cells of the old block too, which would otherwise keep limits that include
  // this cell. It must run while the cell still holds its old code, from which ClearSpan finds the
  // block.
  ClearSpan(c, r, setH, setV);
  d.arAlign[i] = now;
  if (setH) {
    d.arSpanFrom[i].first = 0;
    d.arSpanTo[i].first = 0;
  }
  if (setV) {
    d.arSpanFrom[i].second = 0;
    d.arSpanTo[i].second = 0;
  }
  return true;
}

void CVybbDoc::ClearSpansInBlock(const VyRect4& b, bool setH, bool setV) {
  for (int r = b.top; r <= b.bottom; ++r)
    for (int c = b.left; c <= b.right; ++c) {
      const VyIntPair a = m_data.arAlign[size_t(c + r * m_data.nColNum)];
      // The first cell met resets its whole merged block, so the block's other cells then fail
      // this test and are not cleared again.
      if ((setH && a.first > 3) || (setV && a.second > 3)) ClearSpan(c, r, setH, setV);
    }
}

// Resets every cell of the cell's old block, all its columns and rows, also
// a block merged only across rows: corners left behind would misdraw it.
void CVybbDoc::ClearSpan(int col, int row, bool setH, bool setV) {
  CVybbData& d = m_data;
  if (!setH && !setV) return;
  if (col < 0 || row < 0 || col >= d.nColNum || row >= d.nRowNum) return;
  FitArrays(d);
  const size_t i = size_t(col + row * d.nColNum);
  const VyIntPair a = d.arAlign[i];
  const bool spansH = a.first > 3, spansV = a.second > 3;
  if (!spansH && !spansV) return;
  // A direction that is not merged stays at the cell's own column or row.
  int c1 = col, c2 = col, r1 = row, r2 = row;
  if (spansH) {
    c1 = d.arSpanFrom[i].first;
    c2 = d.arSpanTo[i].first;
  }
  if (spansV) {
    r1 = d.arSpanFrom[i].second;
    r2 = d.arSpanTo[i].second;
  }
  // Stored limits are brought into the sheet before they are used as indexes.
  c1 = std::clamp(c1, 0, d.nColNum - 1);
  c2 = std::clamp(c2, 0, d.nColNum - 1);
  r1 = std::clamp(r1, 0, d.nRowNum - 1);
  r2 = std::clamp(r2, 0, d.nRowNum - 1);
  for (int r = r1; r <= r2; ++r)
    for (int c = c1; c <= c2; ++c) {
      const size_t k = size_t(c + r * d.nColNum);
      // Only the requested direction is undone. For a block merged both ways over columns 1 to 3
      // and rows 2 to 4, setH alone gives the nine cells plain across codes and leaves the merge
      // down the rows.
      if (setH && spansH && d.arAlign[k].first > 3) {
        d.arAlign[k].first %= 4;
        d.arSpanFrom[k].first = d.arSpanTo[k].first = 0;
      }
      if (setV && spansV && d.arAlign[k].second > 3) {
        d.arAlign[k].second %= 4;
        d.arSpanFrom[k].second = d.arSpanTo[k].second = 0;
      }
    }
}

void CVybbDoc::SetAlignBlock(int h, int v, const VyRect4& b, bool setH, bool setV) {
  // Needs b ordered and inside the sheet, as ApplyAlign prepares it. With a merging code each cell
  // stores the full limits, so ClearSpan can start from any of them: columns 2 to 4 are kept as 2
  // and 4 in all three.
  for (int r = b.top; r <= b.bottom; ++r)
    for (int c = b.left; c <= b.right; ++c) {
      const size_t k = size_t(c + r * m_data.nColNum);
      if (setH) {
        m_data.arAlign[k].first = h;
        m_data.arSpanFrom[k].first = h < 4 ? 0 : b.left;
        m_data.arSpanTo[k].first = h < 4 ? 0 : b.right;
      }
      if (setV) {
        m_data.arAlign[k].second = v;
        m_data.arSpanFrom[k].second = v < 4 ? 0 : b.top;
        m_data.arSpanTo[k].second = v < 4 ? 0 : b.bottom;
      }
    }
}

// --- Lines --------------------------------------------------------------------

namespace {

// The roles of the lines of a node around the rectangle: 0 left, 1 top,
// 2 right, 3 bottom, 4 inner; -1 none. vertical: the node's first line.
int LineRole(const VyRect4& b, int k, int i, bool vertical) {
  if (vertical) {
    // k is the node's column and i its row. The line goes down from the node, so on the node row
    // below the block it is already outside.
    if (i > b.bottom) return -1;
    if (k == b.left) return 0;
    // The right edge is the left line of the next column. For columns 1 to 2, node column 1 is the
    // left side, 2 is inner and 3 is the right side.
    if (k == b.right + 1) return 2;
    if (k > b.left && k <= b.right) return 4;
    return -1;
  }
  // The line goes right from the node, so past the last column it leaves the block.
  if (k > b.right) return -1;
  if (i == b.top) return 1;
  if (i == b.bottom + 1) return 3;
  if (i > b.top && i <= b.bottom) return 4;
  return -1;
}

}  // namespace

bool CVybbDoc::GetBlockLines(BlockLines& o) const {
  const CVybbData& d = m_data;
  if (d.nRowNum <= 0 || d.nColNum <= 0) return false;
  if (d.nSelMode == 2 && !d.arSelRect.empty()) return false;
  // Being const, the method cannot complete short arrays and refuses them, where SetBlockLines
  // would fill them up.
  if (d.arNodeLine.size() < size_t(d.NodeCount()) || d.arNodeColor.size() < size_t(d.NodeCount()) ||
      d.arBkColor.size() < size_t(d.CellCount()))
    return false;
  VyRect4 b = d.nSelMode >= 2 ? CurrentBlock() : VyRect4{d.nCurCol, d.nCurRow, d.nCurCol, d.nCurRow};
  b.left = std::clamp(b.left, 0, d.nColNum - 1);
  b.right = std::clamp(b.right, 0, d.nColNum - 1);
  b.top = std::clamp(b.top, 0, d.nRowNum - 1);
  b.bottom = std::clamp(b.bottom, 0, d.nRowNum - 1);
  const int w = d.nColNum + 1;
  auto node = [&](int c, int r) { return size_t(c + r * w); };
  o.setStyle.fill(true);
  o.setColor.fill(true);
  o.setInner = o.setInnerColor = o.setBack = true;
  // One node per side gives the sample, in the order left, top, right, bottom. The right and
  // bottom values come from the nodes just past the block, which own those edges.
  o.style = {d.arNodeLine[node(b.left, b.top)].first, d.arNodeLine[node(b.left, b.top)].second,
             d.arNodeLine[node(b.right + 1, b.bottom)].first, d.arNodeLine[node(b.right, b.bottom + 1)].second};
  o.color = {uint32_t(d.arNodeColor[node(b.left, b.top)].first), uint32_t(d.arNodeColor[node(b.left, b.top)].second),
             uint32_t(d.arNodeColor[node(b.right + 1, b.bottom)].first),
             uint32_t(d.arNodeColor[node(b.right, b.bottom + 1)].second)};
  if (b.bottom - b.top >= 2) {
    o.inner = d.arNodeLine[node(b.left, b.top + 1)].second;
    o.innerColor = uint32_t(d.arNodeColor[node(b.left, b.top + 1)].second);
  } else if (b.right - b.left >= 2) {
    o.inner = d.arNodeLine[node(b.left + 1, b.top)].first;
    o.innerColor = uint32_t(d.arNodeColor[node(b.left + 1, b.top)].first);
  } else {
    o.inner = 1;
    o.innerColor = kSilver;
    o.setInner = o.setInnerColor = false;
  }
  o.back = d.arBkColor[size_t(b.left + b.top * d.nColNum)];
  // Only clears flags. The sampled value stays in place even when the side turns out to be mixed,
  // so it means something only together with its flag.
  auto check = [&](int role, int style, uint32_t color) {
    if (role < 0) return;
    if (role == 4) {
      if (style != o.inner) o.setInner = false;
      if (color != o.innerColor) o.setInnerColor = false;
      return;
    }
    if (style != o.style[size_t(role)]) o.setStyle[size_t(role)] = false;
    if (color != o.color[size_t(role)]) o.setColor[size_t(role)] = false;
  };
  for (int i = b.top; i <= b.bottom + 1; ++i)
    for (int k = b.left; k <= b.right + 1; ++k) {
      // Both lines of this corner node lead away from the block.
      if (k == b.right + 1 && i == b.bottom + 1) continue;
      const VyIntPair l = d.arNodeLine[node(k, i)], c = d.arNodeColor[node(k, i)];
      check(LineRole(b, k, i, true), l.first, uint32_t(c.first));
      check(LineRole(b, k, i, false), l.second, uint32_t(c.second));
      // Nodes reach one past the cells, so the background is compared only where the node also
      // stands for a cell of the block.
      if (k <= b.right && i <= b.bottom && d.arBkColor[size_t(k + i * d.nColNum)] != o.back) o.setBack = false;
    }
  return true;
}

void CVybbDoc::SetBlockLines(const BlockLines& in) {
  CVybbData& d = m_data;
  if (d.nRowNum <= 0 || d.nColNum <= 0) return;
  if (d.nSelMode == 2 && !d.arSelRect.empty()) return;
  // Fits the arrays before any reference into them is taken.
  FitArrays(d);
  VyRect4 b = d.nSelMode >= 2 ? CurrentBlock() : VyRect4{d.nCurCol, d.nCurRow, d.nCurCol, d.nCurRow};
  b.left = std::clamp(b.left, 0, d.nColNum - 1);
  b.right = std::clamp(b.right, 0, d.nColNum - 1);
  b.top = std::clamp(b.top, 0, d.nRowNum - 1);
  b.bottom = std::clamp(b.bottom, 0, d.nRowNum - 1);
  // Writes just the flagged parts, so mixed sides keep their differing lines. The walk and roles
  // match GetBlockLines, and a set read there can be written back without altering the sheet.
  auto apply = [&](int role, int& style, int& color) {
    if (role < 0) return;
    if (role == 4) {
      if (in.setInner) style = in.inner;
      if (in.setInnerColor) color = int(in.innerColor);
      return;
    }
    if (in.setStyle[size_t(role)]) style = in.style[size_t(role)];
    if (in.setColor[size_t(role)]) color = int(in.color[size_t(role)]);
  };
  const int w = d.nColNum + 1;
  for (int i = b.top; i <= b.bottom + 1; ++i)
    for (int k = b.left; k <= b.right + 1; ++k) {
      if (k == b.right + 1 && i == b.bottom + 1) continue;
      VyIntPair& l = d.arNodeLine[size_t(k + i * w)];
      VyIntPair& c = d.arNodeColor[size_t(k + i * w)];
      // Outer lines are shared with the neighbours: the block's right edge is stored in the node
      // of the next column, so that column's left line changes with it.
      apply(LineRole(b, k, i, true), l.first, c.first);
      apply(LineRole(b, k, i, false), l.second, c.second);
      if (in.setBack && k <= b.right && i <= b.bottom) d.arBkColor[size_t(k + i * d.nColNum)] = in.back;
    }
}
