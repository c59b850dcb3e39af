// Commands and controls of the report window (menu, toolbar and
// accelerators 304, report bar 411). The shared ones are in res/.
#pragma once

namespace rptid {

// File.
inline constexpr int ID_FILE_CLOSE = 57602;
inline constexpr int ID_FILE_SAVE = 57603;
inline constexpr int ID_FILE_SAVE_AS = 57604;
// Shares one path with ID_FILE_PRINT: OnSizePrintCommand passes on whether the id is this one as
// the preview flag of OnFilePrint.
inline constexpr int ID_FILE_PRINT_PREVIEW = 57609;
// Lies far from the 576xx numbers of its neighbours. The groups here follow the menus, not the
// values, so a new id has to be checked against the whole header and not just against its own
// group.
inline constexpr int ID_SAVE_AS_TEXT = 33358;
// Edit.
inline constexpr int ID_EDIT_UNDO = 57643;
inline constexpr int ID_EDIT_REDO = 57644;
inline constexpr int ID_EDIT_MOTHER = 43313;
inline constexpr int ID_EDIT_SUB = 43314;
inline constexpr int ID_EDIT_AUDIT = 43315;
inline constexpr int ID_EDIT_FETCH = 43316;
inline constexpr int ID_ROW_PRINT = 43325;
inline constexpr int ID_COL_PRINT = 43326;
inline constexpr int ID_SAVE_FORMAT_DB = 32850;
inline constexpr int ID_SAVE_FORMAT_FILE = 43349;
// Format.
inline constexpr int ID_FORMAT_FONT = 43301;
inline constexpr int ID_INSERT_ROWS = 43302;
inline constexpr int ID_FORMAT_LINES = 43303;
inline constexpr int ID_FORMAT_LAYOUT = 43304;
// The one id of this group that OnSizePrintCommand handles: it needs cells and a report that is
// not read-only, where printing needs cells alone.
inline constexpr int ID_ROW_COL_SIZE = 43305;
inline constexpr int ID_DELETE_ROWS = 43317;
inline constexpr int ID_FORMAT_NUMBER = 43318;
// Fill in.
inline constexpr int ID_REPORT_CALC = 43319;
inline constexpr int ID_REPORT_AUDIT = 43320;
inline constexpr int ID_REPORT_SUM = 43323;
inline constexpr int ID_REPORT_VARS = 43119;
inline constexpr int ID_REPORT_PASSWORD = 43324;
// View and window.
inline constexpr int ID_VIEW_TOOLBAR = 59392;
inline constexpr int ID_VIEW_STATUS_BAR = 59393;
inline constexpr int ID_VIEW_REPORT_BAR = 43306;  // also the report bar's id
inline constexpr int ID_WINDOW_NEW = 57648;
inline constexpr int ID_WINDOW_ARRANGE = 57649;
inline constexpr int ID_WINDOW_CASCADE = 57650;
inline constexpr int ID_WINDOW_TILE = 57651;
inline constexpr int ID_APP_ABOUT = 57664;
inline constexpr int ID_NEXT_PANE = 57680;
inline constexpr int ID_PREV_PANE = 57681;
// Toolbar 304: lines.
inline constexpr int ID_FRAME_THICK = 43339;
inline constexpr int ID_FRAME_THIN = 43340;
inline constexpr int ID_GRID_THICK = 43341;
inline constexpr int ID_GRID_THIN = 43342;
inline constexpr int ID_GRID_NONE = 43343;
// Outside the run 43339 to 43343 of the other line commands, so a range test over that run misses
// it.
inline constexpr int ID_FRAME_NONE = 33354;
// Report bar 411.
inline constexpr int IDC_FONT_NAME = 1070;
inline constexpr int IDC_FONT_SIZE = 1071;
inline constexpr int IDC_ZOOM = 1072;
inline constexpr int ID_BOLD = 32787;
inline constexpr int ID_ITALIC = 43308;
inline constexpr int ID_UNDERLINE = 43309;
inline constexpr int ID_ALIGN_LEFT = 43310;
inline constexpr int ID_ALIGN_CENTER = 43311;
inline constexpr int ID_ALIGN_RIGHT = 43312;
inline constexpr int ID_ALIGN_SPREAD = 43327;
inline constexpr int ID_SPAN_LEFT = 43328;
inline constexpr int ID_SPAN_CENTER = 43329;
inline constexpr int ID_SPAN_RIGHT = 43330;
inline constexpr int ID_SPAN_SPREAD = 43331;
inline constexpr int ID_ROWS_TOP = 43332;
inline constexpr int ID_ROWS_BOTTOM = 43333;
inline constexpr int ID_VCENTER = 43334;
inline constexpr int ID_ROWS_CENTER = 43335;
inline constexpr int ID_FRAME_THICK_GRID_THIN = 43336;
inline constexpr int ID_FRAME_THICK_NO_GRID = 43337;
inline constexpr int ID_ALL_THIN = 43338;

// --- Format commands and dialogs ---
inline constexpr int ID_LINE_COLOUR = 43003;  // dialog 828's line-colour button
// Dialog 825 (rows and columns): edits and their spins, the two labels.
inline constexpr int IDD_ROW_COL = 825;
// Control numbers are unique only inside their own dialog: 1025 is the start row here,
// IDC_STYLE_KEEP in dialog 828 and IDC_NF_KEEP in dialog 833. In this dialog each spin is its edit
// plus 1.
inline constexpr int IDC_RC_START_ROW = 1025, IDC_RC_START_ROW_SPIN = 1026;
inline constexpr int IDC_RC_START_COL = 1027, IDC_RC_START_COL_SPIN = 1028;
inline constexpr int IDC_RC_ROWS = 1029, IDC_RC_ROWS_SPIN = 1030;
inline constexpr int IDC_RC_COLS = 1031, IDC_RC_COLS_SPIN = 1032;
inline constexpr int IDC_RC_ROW_LABEL = 1047, IDC_RC_COL_LABEL = 1048;
// Dialog 826 (alignment): radios 1041 to 1048 horizontal, 1049 to 1052 vertical.
inline constexpr int IDD_ALIGN = 826;
// The other eleven radios have no names and are found by offset: 1041 + 7 is the last horizontal
// one (1048), 1041 + 8 the first vertical one (1049).
inline constexpr int IDC_ALIGN_FIRST = 1041;
// Dialog 828 (lines): line kinds, styles, swatches, colour buttons, preview.
inline constexpr int IDD_LINES = 828;
inline constexpr int IDC_KIND_INNER = 1020, IDC_KIND_TOP = 1021, IDC_KIND_BOTTOM = 1022, IDC_KIND_LEFT = 1023,
                     IDC_KIND_RIGHT = 1024;
// The first four styles are consecutive, but IDC_STYLE_KEEP is 1025, right behind IDC_KIND_RIGHT
// (1024), so a loop over the line kinds must not go one too far.
inline constexpr int IDC_STYLE_NONE = 1002, IDC_STYLE_THIN = 1003, IDC_STYLE_THICK = 1004, IDC_STYLE_DOTTED = 1005,
                     IDC_STYLE_KEEP = 1025;
inline constexpr int IDC_LINE_SWATCH = 1014, IDC_BACK_SWATCH = 1015, IDC_BACK_COLOUR = 1009;
inline constexpr int IDC_PREVIEW = 1026;
// Dialog 833 (number formats).
inline constexpr int IDD_NUMBER_FORMAT = 833;
inline constexpr int IDC_NF_KEEP = 1025, IDC_NF_NUMERIC = 1092, IDC_NF_TEXT = 1093;
// The spin is not the edit plus 1 in both pairs: 1045 goes with 1049, 1050 with 1051. Code that
// derives one id from the other works for the second pair alone.
inline constexpr int IDC_NF_FEWEST = 1045, IDC_NF_FEWEST_SPIN = 1049, IDC_NF_MOST = 1050, IDC_NF_MOST_SPIN = 1051;

}  // namespace rptid
