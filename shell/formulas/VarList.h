// The rules of the variable list and editor that need no window: the
// clipboard text of variables (format 523), the checks of an edited
// variable and the type flags.
#pragma once
#include <string>
#include <vector>

#include "shell/formulas/VyVarTable.h"

inline constexpr int kVarClipboardFormat = 523;

// Name, expression, type in digits and note, each ended by a line feed.
std::string MakeVarClipboardText(const std::vector<CVyVarItem>& items);
// The variables of such a text, in order.
std::vector<CVyVarItem> ParseVarClipboardText(const std::string& text);

// The refusal of a variable that would not fit its stored columns (the
// name, expression and note widths of VYVAR); empty when it fits.
std::string VarTooLongText(const CVyVarItem& item);
// The check of the editor's OK: the message to show, or empty to close.
// oldName is empty when adding; table is that of the list that opened it.
std::string ValidateVarEdit(const CVyVarItem& item, const std::string& oldName, const CVyVarTable& table);
// Whether the message of ValidateVarEdit is about the name (the name edit
// gets the focus) rather than the expression or the note.
bool VarEditMessageIsName(const std::string& message);

// The editor's flags to a type: 5 when "字符", else 4 when "数值", else 100.
int VarTypeFromFlags(bool isString, bool isNumber);
// The list's type text back to the flags ("字符", "数值", anything else).
void VarFlagsFromText(const std::string& typeText, bool* isString, bool* isNumber, bool* isAuto);
