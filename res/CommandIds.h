// Item commands shared by lists, trees, list views and code lists, the
// commands of their context menus (menus 300 and 302) and of the docking
// bars. Ids of dialogs and their controls are in res/ControlIds.h.
#pragma once

// Item commands.
inline constexpr int ID_CALCULATOR = 43002;      // F12
inline constexpr int ID_ITEM_ADD = 43004;        // Ctrl+N
inline constexpr int ID_ITEM_OPEN = 43005;       // Ctrl+O, double click, Enter
inline constexpr int ID_ITEM_MODIFY = 43006;     // Ctrl+M
inline constexpr int ID_ITEM_DELETE = 43007;     // Delete
inline constexpr int ID_ITEM_PREVIOUS = 43012;   // back, Left arrow
inline constexpr int ID_ITEM_NEXT = 43013;       // forward, Right arrow
inline constexpr int ID_ITEM_INVERT = 43025;     // invert selection, Ctrl+R

// View modes of lists and list views.
inline constexpr int ID_VIEW_LARGEICON = 43008;
inline constexpr int ID_VIEW_SMALLICON = 43009;
inline constexpr int ID_VIEW_LIST = 43010;
inline constexpr int ID_VIEW_DETAILS = 43011;

// Docking bar caption buttons.
inline constexpr int ID_BAR_HIDE = 43020;
inline constexpr int ID_BAR_FLOAT = 43021;

// Bars of the main frame.
inline constexpr int ID_TEMPLATE_BOX = 43101;
inline constexpr int ID_OUT_BOX = 43102;

// Dock bar ids: the side a bar is docked at; any other value is floating.
inline constexpr int AFX_IDW_DOCKBAR_TOP = 59419;
inline constexpr int AFX_IDW_DOCKBAR_LEFT = 59420;
inline constexpr int AFX_IDW_DOCKBAR_RIGHT = 59421;
inline constexpr int AFX_IDW_DOCKBAR_BOTTOM = 59422;

// Standard edit, file and help commands.
inline constexpr int ID_FILE_PAGE_SETUP = 57605;
inline constexpr int ID_FILE_PRINT_SETUP = 57606;
inline constexpr int ID_FILE_PRINT = 57607;       // Ctrl+P
inline constexpr int ID_EDIT_COPY = 57634;        // Ctrl+C, Ctrl+Home
inline constexpr int ID_EDIT_CUT = 57635;         // Ctrl+X, Shift+Delete
inline constexpr int ID_EDIT_FIND = 57636;        // Ctrl+F
inline constexpr int ID_EDIT_PASTE = 57637;       // Ctrl+V, Shift+Home
inline constexpr int ID_EDIT_REPEAT = 57640;      // find next, F3
inline constexpr int ID_EDIT_SELECT_ALL = 57642;  // Ctrl+A
inline constexpr int ID_HELP = 57670;             // F1

// Context menus: 300 of lists and list views, 302 of trees.
inline constexpr int IDR_LIST_MENU = 300;
inline constexpr int IDR_TREE_MENU = 302;

// Document-open failure of the framework's load-error report.
inline constexpr int AFX_IDP_FAILED_TO_OPEN_DOC = 61697;
