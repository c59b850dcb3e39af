// Commands and controls of the report window (menu, toolbar and
// accelerators 304, report bar 411). The shared ones are in res/.
#pragma once

namespace rptid {

// File.
inline constexpr int ID_FILE_CLOSE = 57602;
inline constexpr int ID_FILE_SAVE = 57603;
inline constexpr int ID_FILE_SAVE_AS = 57604;
inline constexpr int ID_FILE_PRINT_PREVIEW = 57609;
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

}  // namespace rptid
