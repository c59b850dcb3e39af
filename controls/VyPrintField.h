// One print field: a named text placed on a page in tenths of a millimetre
// with its own font, stored as a SysCsTab row of its print item.
#pragma once
#include <string>
#include <vector>

namespace vy::sql {
class Connection;
}
class CVyPrintLayout;

class CVyPrintField {
 public:
  // Numbers from here up are fields the user added; they print their name.
  static constexpr int kUserFieldFirst = 1000;
  // A font height unit in tenths of a millimetre.
  static constexpr double kFontUnit = 2.5394735772853;

  std::string name;
  std::string text;
  int number = 0;
  int x = 0, y = 0;
  int fontHeight = 16;
  int weight = 400;
  int italic = 0;
  int underline = 0;
  int width = 0;  // most bytes on one line, 0 for no limit
  std::string faceName = "宋体";

  // The row (item, number); the number of rows found (0 leaves the defaults).
  int Load(int printItem, int fieldNumber, vy::sql::Connection* db);
  // Inserts the field's row (an existing row is not removed).
  bool Save(int printItem, vy::sql::Connection* db) const;

  // "%d %d %d %d %d %d %s": x, y, font height, weight, italic,
  // underline + 10 * width, face name.
  std::string FormatValue() const;
  // The reverse; after a missing number the rest keep their defaults.
  void ParseValue(const std::string& value);
  // What prints: the name for user fields, else the text.
  const std::string& PrintedText() const { return number >= kUserFieldFirst ? name : text; }
  // The printed lines: at most width bytes each (1 counts as 2), never
  // splitting a double-byte character.
  std::vector<std::string> SplitText() const;
};

// Splits a text as CVyPrintField::SplitText does.
std::vector<std::string> SplitPrintText(const std::string& text, int width);
// Tops of the lines of a field whose middle lies at y.
std::vector<int> PrintLineTops(int y, int lineCount, int lineHeight);
