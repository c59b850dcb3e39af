/*
 * Reads and formats paper sizes and item codes, stores an item's print fields as SysCsTab rows and
 * computes the measuring grid. Functions that check input return a message, and the empty text
 * means success. Fields numbered below kUserFieldFirst can be modified but neither added nor
 * deleted through these functions. Paper and grid lengths are in tenths of a millimetre, so A4 is
 * 2100 x 2970.
 */
#include "shell/formulas/SpecialPrint.h"

#include <cctype>
#include <cstdio>

#include "common/StrUtil.h"
#include "common/TextUtil.h"
#include "common/VyCsTab.h"
#include "common/VyDatabase.h"
#include "platform/text/Gbk.h"
#include "res/CommandIds.h"

const std::vector<std::string>& SpecialPaperEntries() {
  static const std::vector<std::string> entries = {
      "3556 x 2794 宽行打印纸", "2100 x 2970 A4纸", "2970 x 4200 A3纸", "1480 x 2100 A5纸",
      "1820 x 2570 B5纸",       "2600 x 3680 8开",  "1840 x 2600 16开", "1400 x 2030 大32开",
  };
  return entries;
}

// Compares only as many bytes as text has, so "2100 x 2970" finds the A4 entry at index 1, and an
// empty text finds index 0.
int FindPaperEntry(const std::string& text) {
  const auto& e = SpecialPaperEntries();
  for (size_t i = 0; i < e.size(); ++i)
    if (e[i].compare(0, text.size(), text) == 0) return static_cast<int>(i);
  return -1;
}

std::string SpecialPaperText(int width, int height) {
  std::string t = vy::Format("%d x %d", width, height);
  if (FindPaperEntry(t) < 0) t += " 自定义";
  return t;
}

std::string ParseSpecialPaper(const std::string& typed, int* width, int* height) {
  const size_t start = typed.find_first_not_of(" \t");
  const std::string t = start == std::string::npos ? std::string() : typed.substr(start);
  int w = 0;
  if (std::sscanf(t.c_str(), "%d", &w) != 1) return "未录入有效的纸张宽度！";
  const std::string digits = vy::Format("%d", w);
  // The width must be typed exactly as it prints, so "+2100" and "02100" are refused. This also
  // makes digits.size() the place where the width ends.
  if (t.compare(0, digits.size(), digits) != 0) return "未录入有效的纸张宽度！";
  // Anything but a digit separates the numbers. In "2100 x 2970" the scan starts at 4 and stops at
  // 7, where 2970 is read.
  size_t i = digits.size();
  while (i < t.size() && !std::isdigit(static_cast<unsigned char>(t[i]))) ++i;
  int h = 0;
  if (i < t.size()) std::sscanf(t.c_str() + i, "%d", &h);
  // Also catches a missing height, for which h is still 0. The outputs are written only after this
  // test.
  if (w < 500 || h < 500) return "纸张太小！";
  *width = w;
  *height = h;
  return std::string();
}

int SpecialItemCode(const std::string* comboText) {
  if (!comboText) return -1;
  // SpecialItemText pads the code to five places, so four characters hold codes up to 9999 without
  // touching the name.
  return StrToInt(TrimCharSet(comboText->substr(0, 4), " "));
}

std::string SpecialItemText(int code, const std::string& name) { return vy::Format("%-5d%s", code, name.c_str()); }

std::vector<std::string> PrintFieldRowTexts(const CVyPrintField& f) {
  return {vy::Format("%d", f.number), f.name, vy::Format("(%d,%d)", f.x, f.y), vy::Format("%d", f.fontHeight),
          vy::Format("%d", f.weight), f.italic ? "是" : "否", f.underline ? "有" : "无", f.faceName,
          vy::Format("%d", f.width)};
}

int NextPrintFieldNumber(vy::sql::Connection* db, int code) {
  const int next = GetCountedInt(db, vy::Format("Max(CsN) From SysCsTab Where Cs=%d", code)) + 1;
  // With 12 as the highest number the offer is 1000, with 1004 it is 1005.
  return next < CVyPrintField::kUserFieldFirst ? CVyPrintField::kUserFieldFirst : next;
}

std::string SavePrintFieldFrom(vy::sql::Connection* db, int code, bool add, int oldNumber, const CVyPrintField& field) {
  if (add && field.number < CVyPrintField::kUserFieldFirst) return "用户自定义字域的序号应不小于1000！";
  if ((add || field.number != oldNumber) &&
      GetSqlInt(db, vy::Format("Select Count(*) From SysCsTab Where Cs=%d And CsN=%d", code, field.number)) > 0)
    return "字域序号重复！";
  // Removing the old row and writing the new one stand or fall together: a
  // refused insert must not lose the field, nor be taken for success.
  if (!db) return "字域保存失败！";
  // Inside a caller's transaction nothing is committed or rolled back here; the caller must undo
  // the delete when a message comes back.
  const bool own = !db->InTransaction();
  if (own && !db->BeginTrans()) return "字域保存失败！";
  bool ok = add || CVyCsTab(db).Delete(code, oldNumber, nullptr, db);
  ok = ok && field.Save(code, db);
  if (own) {
    if (ok)
      ok = db->CommitTrans();
    else
      db->Rollback();
  }
  return ok ? std::string() : "字域保存失败！";
}

bool DeleteUserPrintField(vy::sql::Connection* db, int code, int number) {
  if (number < CVyPrintField::kUserFieldFirst) return false;
  return CVyCsTab(db).Delete(code, number, nullptr, db);
}

bool SpecialListCommandAllowed(int command, int code, int selectedCount, int firstSelectedNumber) {
  // A negative code means no item is chosen, so there is no field list to act on.
  if (code < 0) return false;
  if (command == ID_ITEM_DELETE) return selectedCount == 1 && firstSelectedNumber >= CVyPrintField::kUserFieldFirst;
  return true;
}

std::vector<VyGridSquare> CoordinateGridSquares() {
  std::vector<VyGridSquare> squares;
  for (int x = 50; x <= 1950; x += 50)
    for (int y = 50; y <= 2350; y += 50) squares.push_back({x, y, 51});
  return squares;
}

std::vector<VyGridLabel> CoordinateGridLabels() {
  std::vector<VyGridLabel> labels;
  // Labels sit slightly before their mark: 200 is put at y 190 here and at x 180 in the row below.
  for (int n = 200; n <= 2400; n += 200) labels.push_back({0, n - 10, vy::Format("%d", n)});
  for (int n = 200; n <= 2000; n += 200) labels.push_back({n - 20, 20, vy::Format("%d", n)});
  return labels;
}
