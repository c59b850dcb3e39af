// Special print settings: the print items the modules supply, the paper
// size typed for an item, the fields of an item and the coordinate grid
// printed for measuring pre-printed stationery. The dialogs are
// wx/SpecialPrintDlg.
#pragma once
#include <string>
#include <vector>

#include "controls/VyPrintField.h"

namespace vy::sql {
class Connection;
}

// The paper combo's entries ("3556 x 2794 宽行打印纸" ...).
const std::vector<std::string>& SpecialPaperEntries();
// The first entry beginning with text; -1 when none does.
int FindPaperEntry(const std::string& text);
// "%d x %d", with " 自定义" when no entry begins with it.
std::string SpecialPaperText(int width, int height);
// Reads a typed paper size. The empty text when width and height were read
// (both at least 500), else the message to show.
std::string ParseSpecialPaper(const std::string& typed, int* width, int* height);

// The item code of an item combo text ("%-5d%s"): its first four
// characters as a number; -1 for no item.
int SpecialItemCode(const std::string* comboText);
// "%-5d%s" of code and name.
std::string SpecialItemText(int code, const std::string& name);

// The texts of a field's list row: number, name, "(x,y)", height, weight,
// "是"/"否", "有"/"无", face, print width.
std::vector<std::string> PrintFieldRowTexts(const CVyPrintField& field);
// The number offered for a new field: the highest plus one, at least 1000.
int NextPrintFieldNumber(vy::sql::Connection* db, int code);
// Checks and stores a field from its dialog; the empty text when stored,
// else the message to show (nothing stored).
std::string SavePrintFieldFrom(vy::sql::Connection* db, int code, bool add, int oldNumber, const CVyPrintField& field);
// Removes a user field (numbers from 1000); false for a module's field.
bool DeleteUserPrintField(vy::sql::Connection* db, int code, int number);

// Whether a command of the field list is allowed.
bool SpecialListCommandAllowed(int command, int code, int selectedCount, int firstSelectedNumber);

// The coordinate grid in tenths of a millimetre: squares of 51 with their
// corners at every 50 from 50 to 1950 across and 50 to 2350 down, and the
// scale numbers with their positions.
struct VyGridLabel {
  int x, y;
  std::string text;
};
struct VyGridSquare {
  int x, y, size;
};
std::vector<VyGridSquare> CoordinateGridSquares();
std::vector<VyGridLabel> CoordinateGridLabels();
