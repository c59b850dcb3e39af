/*
 * Keeps a list's print settings as rows of code and value, and works out the printed page from
 * them. Load feeds each stored row to ApplyRow, and Save writes what Rows returns, so the code
 * numbers in ApplyRow and Rows must match. Font numbers pass through LogFontNumber and
 * SetLogFontNumber, which share one field order. printId selects the rows and has to be set before
 * Load or Save. The free functions compute page capacity, page texts, column widths and paper
 * sizes from their arguments.
 */
#include "controls/VyListPrint.h"

#include <cctype>
#include <cstdio>
#include <cstdlib>

#include "common/SqlQuote.h"
#include "common/StrUtil.h"
#include "common/VyDatabase.h"
#include "common/VyDbRd.h"
#include "platform/text/Gbk.h"

// The case numbers are part of the stored row codes, so renumbering a field would make saved fonts
// read back wrongly.
int LogFontNumber(const VyLogFont& font, int f) {
  switch (f) {
    case 0: return int(font.height);
    case 1: return int(font.width);
    case 2: return int(font.escapement);
    case 3: return int(font.orientation);
    case 4: return int(font.weight);
    case 5: return int(font.italic);
    case 6: return int(font.underline);
    case 7: return int(font.strikeOut);
    case 8: return int(font.charSet);
    case 9: return int(font.outPrecision);
    case 10: return int(font.clipPrecision);
    case 11: return int(font.quality);
    case 12: return int(font.pitchAndFamily);
    default: return 0;
  }
}

void SetLogFontNumber(VyLogFont& font, int f, int v) {
  switch (f) {
    case 0: font.height = v; break;
    case 1: font.width = v; break;
    case 2: font.escapement = v; break;
    case 3: font.orientation = v; break;
    case 4: font.weight = v; break;
    // The one-byte fields of a logical font.
    case 5: font.italic = v != 0; break;
    case 6: font.underline = v != 0; break;
    case 7: font.strikeOut = v != 0; break;
    // The low byte is kept: 390 becomes 134 and -1 becomes 255.
    case 8: font.charSet = v & 0xFF; break;
    case 9: font.outPrecision = v & 0xFF; break;
    case 10: font.clipPrecision = v & 0xFF; break;
    case 11: font.quality = v & 0xFF; break;
    case 12: font.pitchAndFamily = v & 0xFF; break;
    default: break;
  }
}

// Rows leaves out numbers and face names that equal the defaults, so changing one of these also
// changes lists whose saved record left that value out.
CVyListPageSettings::CVyListPageSettings() {
  fonts[kTitle].height = 22;
  fonts[kTitle].faceName = "黑体";
  fonts[kHeader].faceName = "楷体_GB2312";
  fonts[kFooter].faceName = "楷体_GB2312";
}

void CVyListPageSettings::ApplyRow(int code, const std::string& v) {
  if (code >= 0 && code <= 3) {
    rowHeights[code] = StrToInt(v);
  } else if (code == 10) {
    title = v;
  } else if (code == 11) {
    header = v;
  } else if (code == 12) {
    footer = v;
  } else if (code >= 20 && code <= 23) {
    margins[code - 20] = StrToInt(v);
  } else if (code == 30) {
    paperWidth = StrToInt(v);
  } else if (code == 31) {
    paperHeight = StrToInt(v);
  } else if (code >= 40 && code <= 43) {
    // The cast undoes the signed form that Rows writes: 0xFFFFFFFF goes out as -1, and -1 turns
    // back into 0xFFFFFFFF.
    colours[code - 40] = uint32_t(StrToInt(v));
  } else if (code == 50) {
    orientation = StrToInt(v);
  } else if (code >= 100 && code < 500) {
    // Code 213 gives k 1 and f 13, the face name of the header; 105 gives k 0 and f 5, the italic
    // flag of the title. Remainders above 13 are ignored.
    const int k = code / 100 - 1, f = code % 100;
    if (f == 13)
      fonts[k].faceName = v;
    else if (f < 13)
      SetLogFontNumber(fonts[k], f, StrToInt(v));
  }
}

std::vector<std::pair<int, std::string>> CVyListPageSettings::Rows() const {
  // A fresh object supplies the defaults to compare with, so they are kept in one place, the
  // constructor and the member initialisers.
  const CVyListPageSettings d;
  std::vector<std::pair<int, std::string>> rows;
  auto num = [&rows](int code, long long value, long long def) {
    if (value != def) rows.emplace_back(code, vy::Format("%lld", value));
  };
  for (int i = 0; i < 4; ++i) num(i, rowHeights[i], d.rowHeights[i]);
  rows.emplace_back(10, title);
  rows.emplace_back(11, header);
  rows.emplace_back(12, footer);
  for (int i = 0; i < 4; ++i) num(20 + i, margins[i], d.margins[i]);
  num(30, paperWidth, d.paperWidth);
  num(31, paperHeight, d.paperHeight);
  // A colour is an RGB value written as a decimal integer.
  for (int i = 0; i < 4; ++i) num(40 + i, int32_t(colours[i]), int32_t(d.colours[i]));
  num(50, orientation, d.orientation);
  for (int k = 0; k < 4; ++k) {
    for (int f = 0; f < 13; ++f) num(100 * (k + 1) + f, LogFontNumber(fonts[k], f), LogFontNumber(d.fonts[k], f));
    if (fonts[k].faceName != d.fonts[k].faceName) rows.emplace_back(100 * (k + 1) + 13, fonts[k].faceName);
  }
  return rows;
}

// Nothing is reset first: an object that was used before keeps its old values wherever no row
// exists.
bool CVyListPageSettings::Load(vy::sql::Connection* db) {
  if (!db) return false;
  CVyDbRd rd(1, 0, 1, db);
  if (!rd.OpenSql(vy::Format("Select Cast(CsNA As INT),RTrim(CsVal) From SysCsTab Where Cs=9002 And CsN=%d", printId)))
    return false;
  for (; !rd.IsEOF(); rd.MoveNext()) ApplyRow(rd.m_nValues[0], rd.m_sValues[0]);
  rd.Close();
  // This waits until the loop is done because the query sets no order, so the size rows may arrive
  // before or after the orientation row.
  if (orientation == 1) std::swap(paperWidth, paperHeight);
  return true;
}

// Rows takes width and height as they are held. Load leaves a landscape page swapped, so the
// caller must swap it back before saving or the stored size turns round. No result is returned.
void CVyListPageSettings::Save(vy::sql::Connection* db) const {
  if (!db) return;
  // The delete and the inserts stand or fall together: a refused row must
  // not leave the list without its page settings.
  const bool own = !db->InTransaction();
  if (own && !db->BeginTrans()) return;
  bool ok = ExecSqlOn(db, vy::Format("Delete From SysCsTab Where Cs=9002 And CsN=%d", printId));
  for (const auto& [code, value] : Rows()) {
    if (!ok) break;
    ok = ExecSqlOn(db, vy::Format("Insert Into SysCsTab(Cs,CsN,CsNa,CsVal) Values(9002,%d,'%d','%s')", printId, code,
                                  SqlQuote(value).c_str()));
  }
  // Within a transaction opened by the caller, commit or rollback stays with the caller.
  if (!own) return;
  if (ok)
    db->CommitTrans();
  else
    db->Rollback();
}

std::vector<std::string> SplitLines(const std::string& text) {
  std::vector<std::string> lines;
  size_t pos = 0;
  for (size_t e; (e = text.find("\r\n", pos)) != std::string::npos; pos = e + 2) lines.push_back(text.substr(pos, e - pos));
  // This runs for every text, so "a\r\n" gives two lines, the second one empty.
  lines.push_back(text.substr(pos));
  return lines;
}

int ListRowsPerPage(const CVyListPageSettings& s, int headerLines, int footerLines) {
  using S = CVyListPageSettings;
  const int body = s.rowHeights[S::kBody];
  // With the default settings and one header and one footer line this is 2970 - 400 - 120 - 80 -
  // 80 - 80 = 2210, which holds 27 rows of 80. The body height subtracted at the end keeps one
  // row's height free of items.
  const long long left = (long long)s.paperHeight - s.margins[1] - s.margins[3] - s.rowHeights[S::kTitle] -
                         (long long)s.rowHeights[S::kHeader] * headerLines -
                         (long long)s.rowHeights[S::kFooter] * footerLines - body;
  if (body <= 0 || left < body) return 0;
  return int(left / body);
}

int ListPageCount(int itemCount, int rowsPerPage) {
  // A capacity of 0 from ListRowsPerPage is caught here, before it can reach the division.
  if (rowsPerPage <= 0 || itemCount <= 0) return 1;
  // At 27 rows per page, 27 items take one page and 28 take two.
  return (itemCount - 1) / rowsPerPage + 1;
}

std::string ExpandPageText(const std::string& line, int page, int pageCount) {
  std::string out;
  for (size_t i = 0; i < line.size(); ++i) {
    if (line[i] != '%') {
      out += line[i];
      continue;
    }
    // Moves on to the character after the percent sign, so that the loop does not see it again:
    // "%%0" gives "%0", and "%10" gives the page count followed by a 0.
    if (++i >= line.size()) break;
    if (line[i] == '0')
      out += vy::Format("%d", page);
    else if (line[i] == '1')
      out += vy::Format("%d", pageCount);
    else
      out += line[i];
  }
  return out;
}

std::vector<int> ScaleColumnWidths(const std::vector<int>& widths, int printableWidth) {
  long long sum = 0;
  for (int w : widths) sum += w;
  if (sum == 0) return widths;
  std::vector<int> out;
  // The product is formed in long long before the division. Each width is rounded down, so three
  // columns of 100 on a width of 1000 get 333 each and one unit stays unused.
  for (int w : widths) out.push_back(int((long long)w * printableWidth / sum));
  return out;
}

const std::vector<std::string>& ListPaperTexts() {
  // Sizes are in tenths of a millimetre, width first. An entry has to begin exactly as "%d x %d"
  // prints it, because ListPaperText matches by prefix.
  static const std::vector<std::string> texts = {
      "3556 x 2794 宽行打印纸", "2100 x 2970 A4纸", "2970 x 4200 A3纸", "1480 x 2100 A5纸",
      "1820 x 2570 B5纸",      "2600 x 3680 8开",  "1840 x 2600 16开", "1400 x 2030 大32开"};
  return texts;
}

std::string ListPaperText(int width, int height) {
  std::string t = vy::Format("%d x %d", width, height);
  for (const std::string& p : ListPaperTexts())
    if (p.compare(0, t.size(), t) == 0) return t;
  return t + " 自定义";
}

bool ParseListPaperText(const std::string& text, int* width, int* height) {
  const std::string t = vy::Trim(text);
  const int w = std::atoi(t.c_str());
  // atoi gives 0 when there is no number, so the result is printed again and compared with the
  // text. "A4" yields "0" and is refused, and so is "0210", which yields "210".
  const std::string lead = vy::Format("%d", w);
  if (t.compare(0, lead.size(), lead) != 0) return false;
  *width = w;
  size_t i = lead.size();
  while (i < t.size() && !std::isdigit((unsigned char)t[i])) ++i;
  // In "2100 x 2970 A4纸" the scan skips " x " and atoi reads 2970, stopping before the paper name.
  if (i < t.size()) *height = std::atoi(t.c_str() + i);
  return true;
}

// The parsed size is written into s before it is checked, so a refused size stays there. A caller
// that needs the old values must keep a copy.
PageSetupError CheckListPageSetup(const std::string& paperText, CVyListPageSettings* s) {
  if (!ParseListPaperText(paperText, &s->paperWidth, &s->paperHeight)) return PageSetupError::NoWidth;
  if (s->paperWidth < 500 || s->paperHeight < 500) return PageSetupError::PaperTooSmall;
  // Margins that add up to exactly the paper size still pass, here and in the height check.
  if (s->paperWidth < s->margins[0] + s->margins[2]) return PageSetupError::WidthVsMargins;
  if (s->paperHeight < s->margins[1] + s->margins[3]) return PageSetupError::HeightVsMargins;
  return PageSetupError::None;
}

const char* PageSetupErrorText(PageSetupError e) {
  switch (e) {
    case PageSetupError::NoWidth: return "未录入有效的纸张宽度！";
    case PageSetupError::PaperTooSmall: return "纸张术小！";
    case PageSetupError::WidthVsMargins: return "纸张宽度无法与纸边距匹配！";
    case PageSetupError::HeightVsMargins: return "纸张长度无法与纸边距匹配！";
    case PageSetupError::None: break;
  }
  return "";
}
