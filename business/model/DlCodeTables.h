// The eight code tables maintained through one list dialog and one
// add/modify dialog: what each shows, which right it needs, the checks of
// a typed row and the calls into the table's record. Rows are plain texts
// so that the windows stay one class for all eight.
#pragma once
#include <string>
#include <vector>

enum class DlCodeTableKind { Dlco, Depart, UserClass, GlBank, ElPriceCl, LLiDir, Byq, Dnb };

// One box of the add/modify dialog; field is the row's index it holds.
struct DlCodeBox {
  int id;
  const char* label;
  const char* inputClass;
  int limit1;      // ignored when widthParam >= 0
  int limit2;
  int widthParam;  // the integer parameter giving the width, or -1
  int width;       // pixels
};

struct DlCodeTable {
  DlCodeTableKind kind;
  int command;  // the 设置 command that maintains it
  const char* caption;
  const char* noun;  // in "增加…", "修改…", "该…已被引用，不能删除！"
  std::vector<int> widths;
  std::vector<const char*> titles;
  int icon;
  const char* right;
  int itemTemplate;
  std::vector<DlCodeBox> boxes;  // in the row's field order
};

const std::vector<DlCodeTable>& DlCodeTables();
const DlCodeTable* FindDlCodeTable(DlCodeTableKind kind);
const DlCodeTable* FindDlCodeTableByCommand(int command);

// The width of the table's codes (from the parameters; tariff classes 2).
int DlCodeWidth(const DlCodeTable& t);
// The limits a box's input class takes, with the code widths resolved.
int DlCodeBoxLimit(const DlCodeBox& b);

// Whether the list lets a command run. mode 0 maintains, others pick.
bool DlCodeListAllows(const DlCodeTable& t, int mode, int command, bool hasRight);

// The list's rows (item text first), in the table's order.
std::vector<std::vector<std::string>> LoadDlCodeList(const DlCodeTable& t);
// The record's fields of the row with that key (a band's text for the bands).
bool LoadDlCodeRow(const DlCodeTable& t, const std::string& key, std::vector<std::string>& row);
// The proposed code of a new row; the bands propose nothing (empty).
std::string NextDlCode(const DlCodeTable& t);

// A refused row: the message and the index of the box to focus.
struct DlCodeRefusal {
  std::string message;
  int box = -1;
  bool ok() const { return message.empty(); }
};
// The checks of a typed row before it is stored; the code is normalised
// in place (7 -> "07").
DlCodeRefusal CheckDlCodeRow(const DlCodeTable& t, std::vector<std::string>& row);
// Inserts (add) or updates the row under oldKey; the refusal text names the
// code box when the database refuses.
DlCodeRefusal StoreDlCodeRow(const DlCodeTable& t, bool add, const std::vector<std::string>& row,
                             const std::string& oldKey);
// Why the database refused a code, as the rule it breaks (an office outside
// the branch company, a code that exists, a second branch company); empty
// when none of them.
std::string DlCodeRuleBroken(const DlCodeTable& t, bool add, const std::string& code);
// Deletes the row; false after the table's refusal message was shown.
bool DeleteDlCodeRow(const DlCodeTable& t, const std::string& key);

std::string DlCodeAddCaption(const DlCodeTable& t);
std::string DlCodeModifyCaption(const DlCodeTable& t);
std::string DlCodeInUseMessage(const DlCodeTable& t);
