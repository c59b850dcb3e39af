// How a list prints: the page settings record kept per list in SysCsTab
// (code 9002, one group of rows per print id) and the rules of the printed
// page that need no device: rows per page, page texts, paper texts and the
// column widths on paper.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "common/VyUtil.h"

namespace vy::sql {
class Connection;
}

// Field f of a font in logical-font order (0..12 numbers; 13 is the face).
int LogFontNumber(const VyLogFont& font, int f);
void SetLogFontNumber(VyLogFont& font, int f, int value);

class CVyListPageSettings {
 public:
  enum { kTitle = 0, kHeader = 1, kFooter = 2, kBody = 3 };
  static constexpr int kCs = 9002;

  CVyListPageSettings();

  // Reads the rows of the print id (values without a row keep their
  // defaults); a landscape record then holds the page as printed (width
  // and height swapped). False when the statement failed (shown).
  bool Load(vy::sql::Connection* db);
  // Replaces the rows of the print id by the values that differ from the
  // defaults (the three texts always), width and height as for portrait.
  void Save(vy::sql::Connection* db) const;

  // The rows Save writes, code and value, in order.
  std::vector<std::pair<int, std::string>> Rows() const;
  // Takes one stored row (unknown codes are ignored).
  void ApplyRow(int code, const std::string& value);

  std::string title;
  std::string header;
  std::string footer = "   第 %0/%1 页";
  VyLogFont fonts[4];
  uint32_t colours[4] = {0, 0, 0, 0};
  int rowHeights[4] = {120, 80, 80, 80};
  int margins[4] = {200, 200, 200, 200};  // left, top, right, bottom
  int paperWidth = 2100;
  int paperHeight = 2970;
  int orientation = 0;  // 1 landscape
  int printId = 0;
};

// Lines of a header or footer text, split at each CR LF; a text without
// one (also the empty text) is one line.
std::vector<std::string> SplitLines(const std::string& text);
// Rows of the list on one page; 0 when the paper is too short for one row
// (or the body row height is not positive).
int ListRowsPerPage(const CVyListPageSettings& s, int headerLines, int footerLines);
// Pages for the items; an empty list prints one page.
int ListPageCount(int itemCount, int rowsPerPage);
// "%0" the page number, "%1" the page count; a "%" before anything else is
// dropped, and so is a final "%".
std::string ExpandPageText(const std::string& line, int page, int pageCount);
// Column widths scaled to fill the printable width in their screen
// proportions; left as they are when they add up to 0.
std::vector<int> ScaleColumnWidths(const std::vector<int>& widths, int printableWidth);

// The paper list of the page setup dialog.
const std::vector<std::string>& ListPaperTexts();
// "%d x %d" of the size, with " 自定义" when no list entry begins with it.
std::string ListPaperText(int width, int height);
// Reads a paper text: false when it does not begin with a number (the
// width); the height is the next number after it, else *height is kept.
bool ParseListPaperText(const std::string& text, int* width, int* height);

// What the page setup dialog refuses, and where the focus goes.
enum class PageSetupError { None, NoWidth, PaperTooSmall, WidthVsMargins, HeightVsMargins };
PageSetupError CheckListPageSetup(const std::string& paperText, CVyListPageSettings* s);
const char* PageSetupErrorText(PageSetupError e);
