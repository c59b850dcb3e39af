// Dialog, control and command ids of the formula and check dialogs.
#pragma once

class wxMenu;

namespace fmid {
// Dialogs.
inline constexpr int IDD_VAR_LIST = 820;
inline constexpr int IDD_VAR_EDIT = 822;
inline constexpr int IDD_CHECK = 797;
inline constexpr int IDD_CHECK_TOPIC = 798;
inline constexpr int IDD_SPECIAL_PRINT = 819;
inline constexpr int IDD_PRINT_FIELD = 821;
// Variable list (820) and editor (822).
inline constexpr int IDC_VAR_LIST = 1057;
inline constexpr int IDC_VAR_ADD = 1059;
inline constexpr int IDC_VAR_MODIFY = 1003;
inline constexpr int IDC_VAR_DELETE = 1004;
inline constexpr int IDC_VAR_NAME = 1045;
inline constexpr int IDC_VAR_EXP = 1046;
inline constexpr int IDC_VAR_NOTE = 1047;
inline constexpr int IDC_VAR_STRING = 1059;
inline constexpr int IDC_VAR_NUMBER = 1060;
inline constexpr int IDC_VAR_AUTO = 1053;
inline constexpr int IDC_VAR_OK = 1062;
// Relation checks (797) and the topic dialog (798).
inline constexpr int IDC_CHECK_LIST = 1068;
inline constexpr int IDC_CHECK_MONTH = 1072;
inline constexpr int IDC_CHECK_VARS = 1069;
inline constexpr int IDC_TOPIC_NUMBER = 1071;
inline constexpr int IDC_TOPIC_TEXT = 1072;
inline constexpr int IDC_TOPIC_FORMULA = 1073;
// Special print settings (819) and the field dialog (821).
inline constexpr int IDC_SP_ITEM = 1000;
inline constexpr int IDC_SP_LIST = 1004;
inline constexpr int IDC_SP_PAPER = 1008;
inline constexpr int IDC_SP_PAPER_BUTTON = 1009;
inline constexpr int IDC_SP_PAPER_CANCEL = 1010;
inline constexpr int IDC_PF_NUMBER = 1005;
inline constexpr int IDC_PF_NAME = 1006;
inline constexpr int IDC_PF_HEIGHT = 1007;
inline constexpr int IDC_PF_WEIGHT = 1008;
inline constexpr int IDC_PF_X = 1009;
inline constexpr int IDC_PF_Y = 1010;
inline constexpr int IDC_PF_FACE = 1011;
inline constexpr int IDC_PF_ITALIC = 1012;
inline constexpr int IDC_PF_UNDERLINE = 1013;
inline constexpr int IDC_PF_WIDTH = 1014;
// List commands of these dialogs.
inline constexpr int ID_PRINT_GRID = 43019;
inline constexpr int ID_RESTORE_DEFAULTS = 43203;
inline constexpr int ID_VAR_DEFAULTS = 43204;
}  // namespace fmid

// The position of the item with that command in the menu; -1 when none.
int FormulaMenuPosition(wxMenu* menu, int command);
// Inserts an item (text empty: a separator) in front of the item with the
// command before (at the end when there is none).
void FormulaMenuInsertBefore(wxMenu* menu, int before, int command, const char* text);
