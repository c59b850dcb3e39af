/*
 * Turns a print field into one stored text value and back, and breaks its printed text into lines.
 * FormatValue and ParseValue rely on the same order of numbers, so they must change together.
 * SplitPrintText counts bytes, not characters, and PrintLineTops spaces a given number of lines
 * around a height.
 */
#include "controls/VyPrintField.h"

#include <cstdlib>

#include "common/VyCsTab.h"
#include "platform/text/Gbk.h"

std::string CVyPrintField::FormatValue() const {
  return vy::Format("%d %d %d %d %d %d %s", x, y, fontHeight, weight, italic, underline + 10 * width, faceName.c_str());
}

void CVyPrintField::ParseValue(const std::string& value) {
  int* targets[6] = {&x, &y, &fontHeight, &weight, &italic, nullptr};
  // Starts from the present values, so a text that ends early leaves both alone. Width 20 with
  // underline 1 is stored as 201 and taken apart again below, which requires underline to stay
  // within 0 to 9.
  int combined = underline + 10 * width;
  targets[5] = &combined;
  const char* p = value.c_str();
  int read = 0;
  while (read < 6) {
    char* end = nullptr;
    const long v = std::strtol(p, &end, 10);
    if (end == p) break;
    *targets[read] = int(v);
    // The number is already stored but not yet counted, so a face name is taken only after six
    // numbers that each have a space behind them. The name runs to the end and may contain spaces.
    if (*end != ' ') break;  // the rest keep their defaults
    p = end + 1;
    ++read;
  }
  if (read == 6 && *p) faceName = p;
  width = combined / 10;
  underline = combined % 10;
}

int CVyPrintField::Load(int printItem, int fieldNumber, vy::sql::Connection* db) {
  *this = CVyPrintField();
  // The reset also clears text, which has no stored value, so the caller has to fill it after
  // loading.
  CVyCsTab row;
  if (!row.Select(printItem, fieldNumber, row, nullptr, db)) return 0;
  number = row.CsN;
  name = row.CsNa;
  ParseValue(row.CsVal);
  return 1;
}

bool CVyPrintField::Save(int printItem, vy::sql::Connection* db) const {
  CVyCsTab row;
  row.SetRow(printItem, number, name, FormatValue());
  return row.Insert(row, nullptr, db);
}

std::vector<std::string> CVyPrintField::SplitText() const { return SplitPrintText(PrintedText(), width); }

std::vector<std::string> SplitPrintText(const std::string& text, int width) {
  if (width <= 0) return {text};
  // With a limit of 1, a double-byte character would give a cut of 0 bytes and the loop would
  // never end.
  if (width == 1) width = 2;
  std::vector<std::string> lines;
  std::string rest = text;
  while (rest.size() > size_t(width)) {
    // A byte from 0x80 begins a two-byte character: never cut inside one.
    size_t i = 0;
    while (i < size_t(width)) i += (unsigned char)rest[i] >= 0x80 ? 2 : 1;
    // If a character straddles the limit, i ends one past it: width 5 and character sizes 1, 1, 2,
    // 2 take i to 6, so the cut falls at 4.
    size_t cut = i > size_t(width) ? size_t(width) - 1 : size_t(width);
    lines.push_back(rest.substr(0, cut));
    rest.erase(0, cut);
  }
  lines.push_back(rest);
  return lines;
}

std::vector<int> PrintLineTops(int y, int lineCount, int lineHeight) {
  std::vector<int> tops;
  // For y 100, 3 lines and a line height of 20 the tops are 80, 100 and 120. A single line has its
  // top at y itself.
  int top = y - (lineCount - 1) * lineHeight / 2;
  for (int i = 0; i < lineCount; ++i, top += lineHeight) tops.push_back(top);
  return tops;
}
