// The rules of the form grid that need no window: where rows and columns
// lie on the screen and on paper, how the caret steps over GBK characters,
// how cell blocks travel as text, the undo records and how they follow
// inserted and removed rows, the order in which find visits cells, which
// pages an odd or even print gives, the page-number and system notes, and
// the label of the totals row.
#pragma once
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace vygrid {

// "TAIL" is another name of "FOOT".
inline bool IsFoot(std::string_view area) { return area == "FOOT" || area == "TAIL"; }
// The area whose columns a row uses: FORMHEAD and FORMFOOT use TEXT's,
// TAIL is FOOT.
std::string ColumnArea(std::string_view area);

// --- Caret over GBK texts (byte indexes; the character boundaries are
// found from the text's start, since a trail byte may be below 0x80) ---
// The start of the character before pos; pos itself when pos is 0.
size_t PrevCharPos(std::string_view s, size_t pos);
// The end of the character at pos; pos itself at the end.
size_t NextCharPos(std::string_view s, size_t pos);
// pos moved onto the character boundary at or before it.
size_t SnapCharPos(std::string_view s, size_t pos);
// Backspace and Delete: false when there is nothing to delete.
bool DeleteCharBefore(std::string& s, size_t& pos);
bool DeleteCharAt(std::string& s, size_t pos);

// CheckCellValue for a grid cell. A bare "STRING" (the type of the head and
// tail fields) names no character class and would accept nothing; in the
// grid it accepts every character.
bool CheckCell(std::string_view insert, std::string_view current, int pos, std::string_view type, int width,
               int decimals);

// --- Geometry ---
struct Metrics {
  bool printing = false;
  int left = 10, top = 10, right = 10, bottom = 20;  // margins, device units
  int spacing = 0;                                   // line spacing
  int extentWidth = 0, extentHeight = 0;             // page extent
  int hTopic = 0, hHead = 0, hBody = 0, hFoot = 0;   // font heights
  int dTopic = 0, dHead = 0, dBody = 0, dFoot = 0;   // widths of "T"
  int textRows = 1, formHeadRows = 1, formFootRows = 1, headRows = 1, footRows = 1;
  std::vector<int> widths;  // characters per column
  // Screen: the client width as without scroll bars and the width of a
  // vertical scroll bar. Printing: the paper width in device units.
  int clientWidth = 0, vScrollWidth = 0;
  int paperWidth = 0;
  int firstRow = 0;  // first TEXT row shown (screen) or of the page

  int FontHeight(std::string_view area) const;
  int CharWidth(std::string_view area) const;
};

int FixedHeight(const Metrics& m);
// TEXT rows that fit the page extent; 0 when none.
int RowsPerPage(const Metrics& m);
// The y of a row's text; 0 for an unknown area.
int RowY(const Metrics& m, std::string_view area, int row);
// The row boundary above the row.
int RowTop(const Metrics& m, std::string_view area, int row);
// The x of the TEXT column boundaries 0 .. column count (screen: natural
// widths, stretched evenly to the window with the remainder at the last
// boundary; paper: shares of the paper width rounded to character widths).
std::vector<int> ColumnXs(const Metrics& m);
// The room a text needs from the left boundary of column `first` to the
// right boundary of column `last`, in device units.
struct ColumnNeed {
  int first = 0, last = 0;
  int width = 0;
  bool operator==(const ColumnNeed&) const = default;
};
// The column widths in characters raised (never lowered) until every need
// fits where ColumnXs puts the boundaries: the narrow needs first, a span's
// lack spread over its columns; on paper a column short of its room after
// the rounding to characters gets one more (a few rounds at most).
std::vector<int> FitColumnWidths(const Metrics& m, std::vector<ColumnNeed> needs);
// The x of a HEAD or FOOT cell at position thousandths of the table width.
int PositionX(const Metrics& m, int position);
// Pages for a row count at rows per page (1 for no rows, 0 when no row fits).
int PageCount(int rows, int rowsPerPage);
// "" when every margin is large enough, else the later side's word (in the
// order left, top, right, bottom) + "边纸边距太小！".
std::string MarginMessage(int left, int top, int right, int bottom, int minX, int minY);
// The width in characters a column drag leaves (never below 0).
int DraggedColumnWidth(int x, int startX, int charWidth, int oldWidth);
// The PageRow after a row-boundary drag from startY to y: the new screen
// spacing is old + (y - startY) when above 2, else 3; PageRow is it / 0.2,
// 15 when that spacing is below 3; then lowered while no row would fit.
// fits(pageRow) answers whether a row fits the screen and the paper.
int DraggedPageRow(int pageRow, int y, int startY, const std::function<bool(int)>& fits);

// --- Cell blocks as text (tab between cells, "\n" after every row) ---
struct BlockSize {
  int rows = 0;
  int cols = 0;
};
// rows: the number of line feeds; cols: the most tabs in one line plus
// one, a tab that is the text's last byte not counted; a text with neither
// tab nor line feed is 1 x 1.
BlockSize GetTextBlockSize(std::string_view text);
// The text of one cell of the block; empty beyond its rows or cells.
std::string GetBlockCell(std::string_view text, int row, int col);
std::string MakeBlockText(const std::vector<std::vector<std::string>>& cells);

// The lines of a header block's text: "\\" is one backslash, a single "\"
// ends a line (on characters, so a trail byte 0x5C is no backslash).
std::vector<std::string> SplitBlockText(std::string_view text);

// --- Undo ---
struct CellUndoRecord {
  CellUndoRecord() = default;
  CellUndoRecord(int caret, int row, int col, std::string_view area, std::string text);
  virtual ~CellUndoRecord() = default;
  CellUndoRecord(const CellUndoRecord&) = default;
  CellUndoRecord& operator=(const CellUndoRecord&) = default;
  bool operator==(const CellUndoRecord& o) const {
    return caret == o.caret && row == o.row && col == o.col && area == o.area && text == o.text;
  }
  bool operator!=(const CellUndoRecord& o) const { return !(*this == o); }
  int caret = 0, row = 0, col = 0;
  std::string area;  // at most 11 characters
  std::string text;
};

class CVyUndoLists {
 public:
  // Appends `before` when the cell's state changed and it is not the last
  // record already; empties the redo list then. True when appended.
  bool Push(const CellUndoRecord& before, const CellUndoRecord& after);
  std::vector<CellUndoRecord> undo, redo;
  // Rows inserted at `at`: TEXT records at or below it move down.
  void RowsInserted(int at, int count);
  // Rows removed: newRow(old) is the row's new index or -1 when it was
  // dropped; the records of dropped rows go.
  void RowsMoved(const std::function<int(int)>& newRow);
};

// --- Find ---
struct CellRange {
  int left = 0, top = 0, right = 0, bottom = 0;
};
bool CellMatches(std::string_view text, std::string_view find, bool whole);
// Visits the range row by row after (row, col), wrapping from its last cell
// to its first, up to (row, col) itself (not tested); a start outside the
// range begins at the range's first cell and tests every cell once.
bool FindNextCell(const CellRange& range, int row, int col, const std::function<bool(int, int)>& matches,
                  int* foundRow, int* foundCol);

// The calculator's start expression of a block: the numeric texts, each
// without "," and blanks, joined by "+".
std::string SumExpression(const std::vector<std::string>& cells);

// --- Printing ---
// The page printed as the current-th page of the print loop in odd (1) or
// even (2) mode over the dialog's from .. to within min .. max; false when
// printing ends there.
bool MapOddEvenPage(int mode, int from, int to, int minPage, int maxPage, int current, int* page);
// Page-number note: the content shown for the prompt with the pattern.
std::string PageNumberText(std::string_view prompt, std::string_view pattern, bool printing, bool overlay, int page,
                           int total);
struct SystemValues {
  std::string unitName, supervisor, operatorName, operatorNo;
  int year = 0, month = 0, day = 0, dataYear = 0;
};
// A note's content for its prompt; pageText answers page-number prompts.
// unchanged: the pattern as it stands.
std::string SystemNoteText(std::string_view prompt, std::string_view pattern, const SystemValues& v,
                           const std::function<std::string()>& pageText);

// --- Totals row ---
// "合计" when the page-sum flag is set or not printing, else "累计"; spread
// over a label column of 7 characters or more.
std::string TotalsLabel(bool pageSum, bool printing, int width);
// The label column among the shown positions (widths in characters, takes
// part flags): the widest column not taking part, stopping at the first
// column that takes part once one was found; -1 when none.
int TotalsLabelColumn(const std::vector<int>& widths, const std::vector<bool>& takesPart);

}  // namespace vygrid
