// Ids of the form document framework: the commands of form documents and
// of the template list page, the form window menu and the list's control.
#pragma once

#include "res/CommandIds.h"

namespace formid {

// Form documents.
inline constexpr int ID_FILE_CLOSE = 57602;     // Ctrl+F4
inline constexpr int ID_FILE_SAVE = 57603;      // Ctrl+S
inline constexpr int ID_FILE_SAVE_AS = 57604;
inline constexpr int ID_DOC_PROPERTIES = 43405;
inline constexpr int ID_SAVE_AS_TEXT = 43409;

// Template list page.
inline constexpr int ID_COPY_FORM = 43407;
inline constexpr int ID_EXPORT_STRUCTURE = 43410;
inline constexpr int ID_IMPORT_STRUCTURE = 43411;
inline constexpr int ID_RENAME_MODULE = 43122;
inline constexpr int IDC_TEMPLATE_LIST = 1301;
inline constexpr int kTemplateClipboardFormat = 519;

// The form window menu and the main frame menu it borrows from.
inline constexpr int IDR_FORM_MENU = 307;
inline constexpr int ID_SIGN_IN = 43100;  // first command of the main 文件 popup
inline constexpr int ID_VIEW_TOOLBAR = 59392;
inline constexpr int ID_VIEW_STATUS_BAR = 59393;
inline constexpr int ID_INDICATOR_CAPS = 59137;
inline constexpr int ID_INDICATOR_NUM = 59138;
inline constexpr int ID_WINDOW_CASCADE = 57650;
inline constexpr int ID_WINDOW_TILE_HORZ = 57651;
inline constexpr int ID_WINDOW_ARRANGE = 57649;

// "建立空文档失败。"
inline constexpr int AFX_IDP_FAILED_TO_CREATE_DOC = 61700;
// Help id of the question before a changed document closes.
inline constexpr int kSaveQuestionHelpId = 61699;

}  // namespace formid
