/*
 * Works out a grid's behaviour from text, numbers and a Metrics record, without touching a window
 * or a device. The geometry builds on itself: FixedHeight leaves the room that RowsPerPage
 * divides, RowY stacks the areas with that count, and FitColumnWidths tests printed widths through
 * ColumnXs. Cell contents and fitting tests come in through callbacks, so searching and dragging
 * stay independent of how the grid stores its data. The undo and redo lists are the state kept
 * between calls, and they must be told when rows move.
 */
#include "forms/GridRules.h"

#include <algorithm>

#include "common/StrUtil.h"
#include "common/TextUtil.h"
#include "platform/text/Gbk.h"

namespace vygrid {

std::string ColumnArea(std::string_view area) {
  if (area == "FORMHEAD" || area == "FORMFOOT") return "TEXT";
  if (area == "TAIL") return "FOOT";
  return std::string(area);
}

// --- Caret ---

size_t SnapCharPos(std::string_view s, size_t pos) {
  pos = std::min(pos, s.size());
  // The scan starts at the front because a byte in the middle of GBK text does not show whether it
  // begins a character. With one double-byte character followed by "a", position 1 snaps to 0 and
  // position 2 stays.
  size_t i = 0;
  while (i < pos) {
    const size_t len = vy::GbkCharLen(s, i);
    if (i + len > pos) break;
    i += len;
  }
  return i;
}

// A position inside a character gives that character's own start; position 0 gives 0.
size_t PrevCharPos(std::string_view s, size_t pos) {
  pos = std::min(pos, s.size());
  size_t i = 0, prev = 0;
  while (i < pos) {
    prev = i;
    i += vy::GbkCharLen(s, i);
  }
  return prev;
}

size_t NextCharPos(std::string_view s, size_t pos) {
  pos = SnapCharPos(s, pos);
  if (pos >= s.size()) return s.size();
  return std::min(s.size(), pos + vy::GbkCharLen(s, pos));
}

bool DeleteCharBefore(std::string& s, size_t& pos) {
  pos = SnapCharPos(s, pos);
  if (pos == 0) return false;
  const size_t start = PrevCharPos(s, pos);
  s.erase(start, pos - start);
  pos = start;
  return true;
}

bool DeleteCharAt(std::string& s, size_t pos) {
  pos = SnapCharPos(s, pos);
  if (pos >= s.size()) return false;
  s.erase(pos, NextCharPos(s, pos) - pos);
  return true;
}

bool CheckCell(std::string_view insert, std::string_view current, int pos, std::string_view type, int width,
               int decimals) {
  if (vy::Trim(type) == "STRING") type = "STRING NOT";
  return CheckCellValue(insert, current, pos, type, width, decimals);
}

// --- Geometry ---

int Metrics::FontHeight(std::string_view area) const {
  if (area == "TOPIC") return hTopic;
  if (area == "HEAD") return hHead;
  if (area == "FORMHEAD" || area == "TEXT" || area == "FORMFOOT") return hBody;
  return hFoot;
}

int Metrics::CharWidth(std::string_view area) const {
  if (area == "TOPIC") return dTopic;
  if (area == "HEAD") return dHead;
  if (area == "FORMHEAD" || area == "TEXT" || area == "FORMFOOT") return dBody;
  return dFoot;
}

// This sum must match the stacking in RowY: each fixed row brings one gap, and the 2 extra gaps
// lie above and below the topic.
int FixedHeight(const Metrics& m) {
  return m.top + m.hTopic + m.headRows * m.hHead + m.footRows * m.hFoot + (m.formHeadRows + m.formFootRows) * m.hBody +
         m.bottom + m.spacing * (m.formHeadRows + m.headRows + m.footRows + m.formFootRows + 2);
}

// Only whole rows count: with a pitch of 20 and 105 dots free the page holds 5 rows.
int RowsPerPage(const Metrics& m) {
  const int pitch = m.hBody + m.spacing;
  if (pitch <= 0) return 0;
  const int free = m.extentHeight - FixedHeight(m);
  return free > 0 ? free / pitch : 0;
}

int RowY(const Metrics& m, std::string_view area, int row) {
  const int s = m.spacing, body = m.hBody + s;
  const int head = m.top + m.hTopic + 2 * s;
  const int formHead = head + m.headRows * (m.hHead + s);
  const int text = formHead + m.formHeadRows * body;
  // The form foot follows a full page of rows, so it keeps its place when fewer rows are filled.
  const int formFoot = text + RowsPerPage(m) * body;
  const int foot = formFoot + m.formFootRows * body;
  if (area == "TOPIC") return m.top + s;
  if (area == "HEAD") return head + row * (m.hHead + s);
  if (area == "FORMHEAD") return formHead + row * body;
  // Text rows are counted from the first one shown, so a row scrolled off the top gets a place
  // above the text area.
  if (area == "TEXT") return text + (row - m.firstRow) * body;
  if (area == "FORMFOOT") return formFoot + row * body;
  if (IsFoot(area)) return foot + row * (m.hFoot + s);
  return 0;
}

// The boundary lies in the middle of the gap above the row, rounded up: a spacing of 3 puts it 2
// dots above the text.
int RowTop(const Metrics& m, std::string_view area, int row) { return RowY(m, area, row) - (m.spacing + 1) / 2; }

// Returns one more entry than there are columns: the start of each column and then the right end.
// Each column takes its width plus one character of room.
std::vector<int> ColumnXs(const Metrics& m) {
  const int n = int(m.widths.size());
  const int d = m.dBody;
  std::vector<int> xs(size_t(n) + 1);
  if (!m.printing) {
    int natural = d;
    for (int w : m.widths) natural += d * (w + 1);
    // Columns wider than the window keep their natural widths and run past it. Otherwise the spare
    // dots are shared evenly: 50 dots over 3 columns give 16 each, and the 2 left over go to the
    // right end.
    const int extra = std::max(0, m.clientWidth - m.vScrollWidth - m.right - m.left - natural);
    const int per = n > 0 ? extra / n : 0;
    int x = m.left + d;
    for (int k = 0; k < n; ++k) {
      xs[size_t(k)] = x;
      x += per + d * (m.widths[size_t(k)] + 1);
    }
    xs[size_t(n)] = x + (n > 0 ? extra % n : 0);
    return xs;
  }
  // The total starts at 1 for the character of room before the first column.
  int total = 1;
  for (int w : m.widths) total += w + 1;
  const long avail = long(m.paperWidth) - m.right - m.left;
  int x = m.left + d, carried = 0;
  for (int k = 0; k < n; ++k) {
    xs[size_t(k)] = x;
    const int share = int(avail * (m.widths[size_t(k)] + 1) / total);
    // Shares are cut to whole characters and the lost dots carried on. With 10 dots a character,
    // two shares of 57 become 50 and 60: the carry reaches 14, gives back one character and keeps
    // 4.
    int rounded = d > 0 ? share - share % d : share;
    carried += share - rounded;
    if (d > 0 && carried > d) {
      rounded += d;
      carried -= d;
    }
    x += rounded;
  }
  // The right end is set to the margin itself, so the last column takes up what rounding left.
  xs[size_t(n)] = m.paperWidth - m.right;
  return xs;
}

std::vector<int> FitColumnWidths(const Metrics& m, std::vector<ColumnNeed> needs) {
  std::vector<int> w = m.widths;
  const int n = int(w.size());
  const int d = std::max(1, m.dBody);
  needs.erase(std::remove_if(needs.begin(), needs.end(),
                             [n](const ColumnNeed& c) {
                               return c.width <= 0 || c.first < 0 || c.last < c.first || c.last >= n;
                             }),
              needs.end());
  // Short spans go first, so a wide span counts the room its single columns have already gained
  // and adds only what is still lacking.
  std::stable_sort(needs.begin(), needs.end(), [](const ColumnNeed& a, const ColumnNeed& b) {
    return a.last - a.first < b.last - b.first;
  });
  for (const ColumnNeed& c : needs) {
    long have = 0;
    for (int k = c.first; k <= c.last; ++k) have += long(w[size_t(k)] + 1) * d;
    if (have >= c.width) continue;
    // The lack is rounded up to whole characters and the odd ones go to the leftmost columns: 30
    // dots short at 8 dots a character is 4 characters, or 2, 1 and 1 over three columns.
    const int lack = int((c.width - have + d - 1) / d), count = c.last - c.first + 1;
    for (int k = c.first; k <= c.last; ++k) w[size_t(k)] += lack / count + (k - c.first < lack % count ? 1 : 0);
  }
  if (!m.printing) return w;
  Metrics p = m;
  // Printed columns share a fixed paper width, so widening one narrows the others and the places
  // must be worked out again. The limit ends the loop when the needs together exceed the paper.
  for (int round = 0; round < 4; ++round) {
    p.widths = w;
    const std::vector<int> xs = ColumnXs(p);
    bool raised = false;
    for (const ColumnNeed& c : needs)
      if (xs[size_t(c.last) + 1] - xs[size_t(c.first)] < c.width) ++w[size_t(c.last)], raised = true;
    if (!raised) break;
  }
  return w;
}

// The position is in thousandths of the width between the margins, so 500 is the middle.
int PositionX(const Metrics& m, int position) {
  return m.left + int(long(m.extentWidth - m.right - m.left) * position / 1000);
}

// An empty grid still has one page, while a page without room for a row gives 0. At 20 rows a
// page, 20 rows fill one page and 21 need two.
int PageCount(int rows, int rowsPerPage) {
  if (rowsPerPage <= 0) return 0;
  if (rows <= 0) return 1;
  return (rows - 1) / rowsPerPage + 1;
}

// Later tests overwrite earlier ones, so when several sides are too small the message names the
// last of left, top, right and bottom.
std::string MarginMessage(int left, int top, int right, int bottom, int minX, int minY) {
  const char* side = nullptr;
  if (left < minX) side = "左";
  if (top < minY) side = "上";
  if (right < minX) side = "右";
  if (bottom < minY) side = "下";
  return side ? std::string(side) + "边纸边距太小！" : std::string();
}

// The new width is cut to whole characters: 10 characters of 8 dots dragged 13 dots wider make 93
// dots, which is 11 characters.
int DraggedColumnWidth(int x, int startX, int charWidth, int oldWidth) {
  if (charWidth <= 0) return oldWidth;
  return std::max(0, x - startX + charWidth * oldWidth) / charWidth;
}

// The stored value counts fifths of a dot: 20 is a spacing of 4 dots, and dragging 3 dots down
// asks for 7 dots, stored as 35. The value is then lowered until it fits, or until the spacing
// drops to 2 dots, so 14 is the lowest result even if nothing fits.
int DraggedPageRow(int pageRow, int y, int startY, const std::function<bool(int)>& fits) {
  const int old = int(pageRow * 0.2);
  const int spacing = old + (y - startY) > 2 ? old + (y - startY) : 3;
  int row = int(spacing / 0.2 + 0.5);
  if (spacing < 3) row = 15;
  while (int(row * 0.2) > 2 && !fits(row)) --row;
  return row;
}

// --- Blocks ---

BlockSize GetTextBlockSize(std::string_view text) {
  BlockSize size;
  int tabs = 0, most = 0;
  bool lastLineHasTab = false;
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '\n') {
      // A row counts when its line break is reached, which suits MakeBlockText, where each row
      // ends with one.
      ++size.rows;
      most = std::max(most, tabs);
      tabs = 0;
      lastLineHasTab = false;
    } else if (text[i] == '\t') {
      lastLineHasTab = true;
      // A tab that is the very last character opens no further column.
      if (i + 1 < text.size()) ++tabs;
    }
  }
  most = std::max(most, tabs);
  size.cols = most + 1;
  if (size.rows == 0 && !lastLineHasTab) size.rows = size.cols = 1;
  return size;
}

// A row or column beyond the block gives empty text, just as an empty cell does.
std::string GetBlockCell(std::string_view text, int row, int col) {
  size_t start = 0;
  for (int r = 0; r < row; ++r) {
    const size_t nl = text.find('\n', start);
    if (nl == std::string_view::npos) return std::string();
    start = nl + 1;
  }
  size_t end = text.find('\n', start);
  std::string_view line = text.substr(start, end == std::string_view::npos ? std::string_view::npos : end - start);
  size_t cs = 0;
  for (int c = 0; c < col; ++c) {
    const size_t tab = line.find('\t', cs);
    if (tab == std::string_view::npos) return std::string();
    cs = tab + 1;
  }
  const size_t ce = line.find('\t', cs);
  return std::string(line.substr(cs, ce == std::string_view::npos ? std::string_view::npos : ce - cs));
}

std::string MakeBlockText(const std::vector<std::vector<std::string>>& cells) {
  std::string out;
  for (const auto& row : cells) {
    for (size_t c = 0; c < row.size(); ++c) {
      if (c) out += '\t';
      out += row[c];
    }
    out += '\n';
  }
  return out;
}

std::vector<std::string> SplitBlockText(std::string_view text) {
  std::vector<std::string> lines(1);
  for (size_t i = 0; i < text.size();) {
    const size_t len = vy::GbkCharLen(text, i);
    // The second byte of a GBK character can equal a backslash, so only a single-byte one counts.
    // A lone backslash starts a new line and a doubled one stands for itself: a\\b\c gives the
    // lines a\b and c.
    if (len == 1 && text[i] == '\\') {
      if (i + 1 < text.size() && text[i + 1] == '\\') {
        lines.back() += '\\';
        i += 2;
      } else {
        lines.emplace_back();
        ++i;
      }
      continue;
    }
    lines.back().append(text.substr(i, len));
    i += len;
  }
  return lines;
}

// --- Undo ---

CellUndoRecord::CellUndoRecord(int caret_, int row_, int col_, std::string_view area_, std::string text_)
    : caret(caret_), row(row_), col(col_), area(area_.substr(0, 11)), text(std::move(text_)) {}

bool CVyUndoLists::Push(const CellUndoRecord& before, const CellUndoRecord& after) {
  if (before == after) return false;
  // A state already on top is not stacked twice. A refused push also leaves the redo list alone.
  if (!undo.empty() && undo.back() == before) return false;
  undo.push_back(before);
  redo.clear();
  return true;
}

namespace {
void Shift(std::vector<CellUndoRecord>& list, const std::function<int(int)>& newRow) {
  std::vector<CellUndoRecord> kept;
  kept.reserve(list.size());
  for (CellUndoRecord& r : list) {
    if (r.area == "TEXT") {
      const int to = newRow(r.row);
      // A negative new row means the row is gone, and its records go with it; records of other
      // areas keep their rows.
      if (to < 0) continue;
      r.row = to;
    }
    kept.push_back(std::move(r));
  }
  list.swap(kept);
}
}  // namespace

void CVyUndoLists::RowsInserted(int at, int count) {
  // Inserting 2 rows at 3 moves row 3 to 5 and leaves row 2 in place.
  RowsMoved([at, count](int row) { return row >= at ? row + count : row; });
}

void CVyUndoLists::RowsMoved(const std::function<int(int)>& newRow) {
  Shift(undo, newRow);
  Shift(redo, newRow);
}

// --- Find ---

bool CellMatches(std::string_view text, std::string_view find, bool whole) {
  if (whole) return text == find;
  return text.find(find) != std::string_view::npos;
}

bool FindNextCell(const CellRange& range, int row, int col, const std::function<bool(int, int)>& matches,
                  int* foundRow, int* foundCol) {
  const int w = range.right - range.left + 1, h = range.bottom - range.top + 1;
  if (w <= 0 || h <= 0) return false;
  const long count = long(w) * h;
  const bool inside = row >= range.top && row <= range.bottom && col >= range.left && col <= range.right;
  // Cells are numbered row by row from 0. From a start cell inside the range the search wraps
  // round and leaves out that cell: starting at 4 of 6 cells, it visits 5, 0, 1, 2, 3. From
  // outside, the -1 makes it run once from the first cell to the last.
  const long start = inside ? long(row - range.top) * w + (col - range.left) : -1;
  for (long k = 1; k <= count; ++k) {
    long i = start + k;
    if (inside) {
      if (k == count) break;  // back at the start cell
      i %= count;
    } else if (i >= count) {
      break;
    }
    const int r = range.top + int(i / w), c = range.left + int(i % w);
    if (matches(r, c)) {
      *foundRow = r;
      *foundCol = c;
      return true;
    }
  }
  return false;
}

std::string SumExpression(const std::vector<std::string>& cells) {
  std::string expr;
  for (const std::string& cell : cells) {
    // Thousands commas and blanks are removed before the test, so "1,200" and "30" give "1200+30";
    // cells that are not numeric are passed over.
    const std::string plain = StrReplace(StrReplace(cell, ",", ""), " ", "");
    // "-" and "." pass as numeric while typed, but are no number to add.
    if (IsNumeric(plain, 0, 0) && plain.find_first_of("0123456789") != std::string::npos) expr += (expr.empty() ? "" : "+") + plain;
  }
  return expr;
}

// --- Printing ---

bool MapOddEvenPage(int mode, int from, int to, int minPage, int maxPage, int current, int* page) {
  from = std::clamp(from, minPage, maxPage);
  to = std::clamp(to, minPage, maxPage);
  const int step = to >= from ? 1 : -1;
  const int end = to == 0xFFFF ? 0xFFFF : to + step;
  int first = from;
  // When the range starts on the wrong parity, the first page moves one step into it. For even
  // pages of 1 to 6, the counts 1, 2 and 3 map to pages 2, 4 and 6, and count 4 falls past the
  // end.
  if ((mode == 1 && first % 2 == 0) || (mode == 2 && first % 2 != 0)) first += step;
  const int p = first + 2 * (current - from);
  if ((step > 0 && p >= end) || (step < 0 && p <= end)) return false;
  *page = p;
  return true;
}

std::string PageNumberText(std::string_view prompt, std::string_view pattern, bool printing, bool overlay, int page,
                           int total) {
  if (!printing) return std::string();
  // An overlay prompt does not begin with the plain word, so each kind of page number appears only
  // in its own kind of print.
  const std::string_view want = overlay ? "套打页码" : "页码";
  if (prompt.substr(0, want.size()) != want) return std::string();
  std::string text(pattern);
  if (text.empty()) text = overlay ? "#pp" : "第 #pp 页";
  text = StrReplace(text, "#pp", vy::Format("%d", page));
  return StrReplace(text, "#pt", vy::Format("%d", total));
}

std::string SystemNoteText(std::string_view prompt, std::string_view pattern, const SystemValues& v,
                           const std::function<std::string()>& pageText) {
  auto starts = [prompt](std::string_view word) { return prompt.substr(0, word.size()) == word; };
  // The page callback runs only for the two page number prompts; a prompt that matches none of the
  // words returns its pattern unchanged.
  if (starts("页码") || starts("套打页码")) return pageText();
  if (starts("主体名")) return v.unitName;
  if (starts("主管名")) return v.supervisor;
  if (starts("操作员")) return v.operatorName + "(" + v.operatorNo + ")";
  if (starts("当前时间")) {
    std::string text = StrReplace(pattern, "#yy", vy::Format("%04d", v.year));
    text = StrReplace(text, "#mm", vy::Format("%d", v.month));
    text = StrReplace(text, "#dd", vy::Format("%d", v.day));
    return StrReplace(text, "#fy", vy::Format("%d", v.dataYear));
  }
  return std::string(pattern);
}

// --- Totals ---

std::string TotalsLabel(bool pageSum, bool printing, int width) {
  // The screen shows the sum caption whatever pageSum says; only a print without pageSum gets the
  // running total's caption.
  const bool sum = pageSum || !printing;
  // A third of the width beyond 4 goes between the two characters as blanks: a width of 10 gives
  // 2.
  if (width >= 7) return vy::Format("%s%*s计", sum ? "合" : "累", (width - 4) / 3, "");
  return sum ? "合计" : "累计";
}

// Picks the widest column of the first run that takes no part in the totals, the leftmost on a
// tie. Widths 4, 10, 6, 8 with only the third taking part give column 1, since the search ends at
// the third. The result is -1 when there is no such column.
int TotalsLabelColumn(const std::vector<int>& widths, const std::vector<bool>& takesPart) {
  int best = -1, bestWidth = -1;
  for (size_t i = 0; i < widths.size(); ++i) {
    if (i < takesPart.size() && takesPart[i]) {
      if (best >= 0) break;
      continue;
    }
    if (widths[i] > bestWidth) {
      best = int(i);
      bestWidth = widths[i];
    }
  }
  return best;
}

}  // namespace vygrid
