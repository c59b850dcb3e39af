// The rules of the code-list dialog base that need no window: which list
// commands apply, the default parent of a code, what a paste makes of the
// codes read from the clipboard, and which source databases a paste may
// open.
#pragma once
#include <functional>
#include <string>
#include <vector>

// The dialog's rule of a list command (before AllowListCommand).
bool CodeListCommandRule(int command, int selectedCount, const std::string& currentCode, bool selectedHasSubCodes);

// The text before the last "-", empty when there is none.
std::string DefaultParentCode(const std::string& code);

// What opening one selected code does in a mode (0 maintain, 1 pick a
// lowest-level code, 2+ pick any code).
enum class VyCodeOpen { Nothing, Pick, Forward };
VyCodeOpen CodeOpenAction(int mode, bool isLowestLevel, bool hasSubCodes);

// After deleting every selected code: the item to select among n, from the
// index of the first selected one; -1 when the level is now empty.
int CodeDeleteReselect(int noted, int n);

// A paste of codes under the current code. The hooks are the dialog's.
struct VyCodePaste {
  std::string current;
  std::string separator = "-";
  std::function<std::string(const std::string&)> parentOf = DefaultParentCode;
  std::function<bool()> canMoveCodes = [] { return true; };
  // Copies (moving false) or moves one code to newCode (which it may
  // change); false drops the code from the paste.
  std::function<bool(const std::string& code, std::string& newCode, bool moving)> move;
  std::function<void()> step;  // the progress popup's step, may be empty
};
// The new code of one pasted code: the current code, the separator (none at
// the top level), the code without its first prefixLength bytes.
std::string CodePasteTarget(const std::string& current, const std::string& separator, const std::string& code,
                            size_t prefixLength);
// Whether a cut code would land on its own level, in itself or in one of its
// own descendants.
bool CodeCutRefused(const std::string& code, const std::string& newCode, const std::string& current,
                    const std::string& separator);
// Runs the paste; refused cut codes are reported with "不能剪切：" and the
// code. The codes that were pasted, as their new codes.
std::vector<std::string> PasteCodes(const VyCodePaste& p, const std::vector<std::string>& codes, bool cut);

// A year database's name: "dld", four digits of the account set, four of
// the year.
bool IsYearDatabaseName(const std::string& name);
// Whether a paste may open the database named in the clipboard text: only
// a year database that exists on the signed-in server. Shows the refusal.
bool AcceptPasteSource(const std::string& sourceName, const std::function<bool(const std::string&)>& exists);
