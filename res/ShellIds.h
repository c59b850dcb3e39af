// Ids of the application shell: the main frame's resources, its menu and
// bar commands, the template box and the information box, and the module
// resources. The item, edit and dock bar ids are in res/CommandIds.h.
#pragma once

#include "res/CommandIds.h"

namespace shellid {

// The main frame's menu, accelerators, icon and tool bar.
inline constexpr int IDR_MAINFRAME = 128;
// The caption icons of the docking bars.
inline constexpr int IDB_BAR_CAPTION = 1001;
// The main frame's context menu.
inline constexpr int IDR_FRAME_MENU = 303;
// The splash window and its picture.
inline constexpr int IDD_SPLASH = 805;
inline constexpr int IDB_SPLASH = 404;
// The tab rename dialog and its edit.
inline constexpr int IDD_MODULE_NAME = 818;
inline constexpr int IDC_MODULE_NAME = 1064;

// Module resources (tab icon, menu, document templates).
inline constexpr int IDR_MODULE_CUSTOMERS = 316;
inline constexpr int IDR_MODULE_CHARGES = 317;
inline constexpr int IDR_MODULE_COLLECTION = 318;
inline constexpr int IDR_MODULE_REPORTS = 304;

// File menu.
inline constexpr int ID_SIGN_IN = 43100;          // Alt+1
inline constexpr int ID_CHANGE_PASSWORD = 43105;
inline constexpr int ID_FILE_NEW = 57600;         // Ctrl+N
inline constexpr int ID_FILE_OPEN = 57601;        // Ctrl+O
inline constexpr int ID_FILE_SAVE = 57603;        // Ctrl+S
inline constexpr int ID_RELATION_CHECK = 43123;
inline constexpr int ID_SPECIAL_PRINT = 43129;
inline constexpr int ID_APP_EXIT = 57665;
// System menu.
inline constexpr int ID_YEAR_FILE_INFO = 43108;
inline constexpr int ID_CARRY_OVER = 43109;
inline constexpr int ID_BUSINESS_MONTHS = 43110;
inline constexpr int ID_OPERATORS = 43104;
inline constexpr int ID_BACKUP = 43117;
inline constexpr int ID_RESTORE = 43118;
inline constexpr int ID_INTERFACE_EXPORT = 43132;
inline constexpr int ID_INTERFACE_IMPORT = 43131;
inline constexpr int ID_SQL_MAINTENANCE = 43125;
// View menu (ID_TEMPLATE_BOX and ID_OUT_BOX in res/CommandIds.h).
inline constexpr int ID_VIEW_TOOLBAR = 43120;
inline constexpr int ID_VIEW_STATUS_BAR = 43121;
// The main frame's own commands.
inline constexpr int ID_FRAME_BACKGROUND = 43022;
inline constexpr int ID_RENAME_MODULE = 43122;
inline constexpr int ID_OPEN_COMMAND = 1;  // runs ID_FILE_OPEN
// Help.
inline constexpr int ID_HELP_FINDER = 57667;
inline constexpr int ID_CONTEXT_HELP = 57669;  // Shift+F1
inline constexpr int ID_HELP_INDEX = 57671;
// Next and previous pane (F6, Shift+F6).
inline constexpr int ID_NEXT_PANE = 57680;
inline constexpr int ID_PREV_PANE = 57681;

// Bars and their controls.
inline constexpr int AFX_IDW_TOOLBAR = 59392;
inline constexpr int AFX_IDW_STATUS_BAR = 59393;
inline constexpr int IDC_MODULE_TABS = 1300;
inline constexpr int IDC_OUT_LIST = 1302;
// The floating dock bar (no dock bar of the frame has it).
inline constexpr int AFX_IDW_DOCKBAR_FLOAT = 59423;

}  // namespace shellid
