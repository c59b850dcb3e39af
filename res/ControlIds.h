// Ids of the common dialogs and controls: dialog templates, their controls,
// the dialog context menu and the commands only dialogs handle. The item
// commands shared by lists, trees and list views are in res/CommandIds.h.
#pragma once

namespace vyid {

// Dialog templates (also the number in a dialog's background picture name
// and the key of its remembered position).
inline constexpr int IDD_CALCULATOR = 800;
inline constexpr int IDD_LIST_FIND = 803;
inline constexpr int IDD_LIST_PAGESETUP = 947;

// Window icon of every dialog.
inline constexpr int IDR_MAINFRAME = 128;

// Menu 301: the context menu of dialogs.
inline constexpr int IDR_DIALOG_MENU = 301;
// The dialog's own command: change its background picture.
inline constexpr int ID_DLG_BACKGROUND = 43022;

// Command id that the Enter key becomes inside a dialog (no control has it).
inline constexpr int ID_DLG_ENTER = 3;

// Calculator (dialog 800).
inline constexpr int IDC_CALC_EXPR = 1000;
inline constexpr int IDC_CALC_SEND = 1001;
inline constexpr int IDC_CALC_CLEAR = 1002;
inline constexpr int IDC_CALC_COMPUTE = 1003;
inline constexpr int IDC_CALC_RESULT = 1004;

// Find in a list (dialog 803).
inline constexpr int IDC_FIND_TEXT = 1000;
inline constexpr int IDC_FIND_NOTE = 1003;

// List page setup (dialog 947).
inline constexpr int IDC_PS_TITLE = 1015;
inline constexpr int IDC_PS_HEADER = 1016;
inline constexpr int IDC_PS_FOOTER = 1017;
inline constexpr int IDC_PS_PAPER = 1019;
inline constexpr int IDC_PS_TITLE_ROW = 1021;
inline constexpr int IDC_PS_HEADER_ROW = 1022;
inline constexpr int IDC_PS_LEFT = 1023;
inline constexpr int IDC_PS_TOP = 1024;
inline constexpr int IDC_PS_BOTTOM = 1025;
inline constexpr int IDC_PS_RIGHT = 1026;
inline constexpr int IDC_PS_OK = 1027;
inline constexpr int IDC_PS_TITLE_FONT = 1028;
inline constexpr int IDC_PS_HEADER_FONT = 1029;
inline constexpr int IDC_PS_BODY_FONT = 1030;
inline constexpr int IDC_PS_FOOTER_FONT = 1031;
inline constexpr int IDC_PS_BODY_ROW = 1032;
inline constexpr int IDC_PS_FOOTER_ROW = 1033;
inline constexpr int IDC_PS_PORTRAIT = 1034;
inline constexpr int IDC_PS_LANDSCAPE = 1035;

// Printing a layout straight to the default printer (ID_FILE_PRINT of
// res/CommandIds.h shows the print dialog first).
inline constexpr int ID_FILE_PRINT_DIRECT = 57608;

// Menu items of the toolkit take ids below 0x7FFF, while the system's
// command ids lie above 0x8000 (43004, 57607 ...): a menu item carries the
// command id less kMenuIdShift, and its event is turned back on arrival.
inline constexpr int kMenuIdShift = 30000;
constexpr int ToMenuId(int command) { return command >= 0x8000 ? command - kMenuIdShift : command; }
constexpr int FromMenuId(int id) {
  return id >= 0x8000 - kMenuIdShift && id < 0x7FFF ? id + kMenuIdShift : id;
}

}  // namespace vyid
