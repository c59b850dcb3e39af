/*
 * Decides which command a tree key sends and whether a command applies, and writes and reads the
 * tree's clipboard text. The text layout and the splitting into lines come from the list control's
 * functions, while the first line is also judged here. Apart from the menu table, which is built
 * once, nothing is kept between calls.
 */
#include "controls/VyTreeCtrl.h"

#include "controls/VyListCtrl.h"
#include "res/CommandIds.h"

const std::vector<VyMenuEntry>& TreeMenuEntries() {
  static const std::vector<VyMenuEntry> entries = {
      {ID_ITEM_ADD, "新增(&N)...\tCtrl+N"}, {ID_ITEM_OPEN, "打开(&O)...\tCtrl+O"},
      {ID_ITEM_MODIFY, "修改(&S)...\tCtrl+M"}, {ID_ITEM_DELETE, "删除(&R)\tDelete"},
      {0, ""},
      {ID_EDIT_CUT, "剪切(&T)\tCtrl+X"}, {ID_EDIT_COPY, "复制(&C)\tCtrl+C"},
      {ID_EDIT_PASTE, "粘贴(&P)\tCtrl+V"},
      {0, ""},
      {ID_HELP, "帮助(&H)\tF1"}, {ID_CALCULATOR, "计算器(&B)\tF12"},
  };
  return entries;
}

// The caller's allowed can narrow the rule but not widen it: delete without a selection is refused
// even when allowed is true. Commands without a case depend on allowed alone.
bool TreeCommandEnabled(int command, bool hasSelection, bool clipboardHasFormat, bool allowed) {
  switch (command) {
    case ID_ITEM_OPEN:
    case ID_ITEM_MODIFY:
    case ID_ITEM_DELETE:
    case ID_EDIT_COPY:
    case ID_EDIT_CUT:
      if (!hasSelection) return false;
      break;
    case ID_EDIT_PASTE:
      if (!clipboardHasFormat) return false;
      break;
    default:
      break;
  }
  return allowed;
}

// Letters need Ctrl, and Shift makes no difference to them. For Home, Shift is tested before Ctrl,
// so Ctrl+Shift+Home pastes. A result of 0 means the key gives no command.
int TreeKeyCommand(VyTreeKey key, bool ctrl, bool shift) {
  switch (key) {
    case VyTreeKey::Delete: return shift ? ID_EDIT_CUT : ID_ITEM_DELETE;
    case VyTreeKey::Home:
      if (shift) return ID_EDIT_PASTE;
      return ctrl ? ID_EDIT_COPY : 0;
    case VyTreeKey::F12: return ID_CALCULATOR;
    case VyTreeKey::C: return ctrl ? ID_EDIT_COPY : 0;
    case VyTreeKey::X: return ctrl ? ID_EDIT_CUT : 0;
    case VyTreeKey::V: return ctrl ? ID_EDIT_PASTE : 0;
    case VyTreeKey::N: return ctrl ? ID_ITEM_ADD : 0;
    case VyTreeKey::M: return ctrl ? ID_ITEM_MODIFY : 0;
    case VyTreeKey::O: return ctrl ? ID_ITEM_OPEN : 0;
    case VyTreeKey::Other: break;
  }
  return 0;
}

// Trees, lists and list views share one text layout.
std::string MakeTreeClipboardText(bool cut, const std::string& treeName, const std::vector<std::string>& path) {
  return MakeListClipboardText(cut, treeName, path);
}

// A refused text leaves lines empty and source and cut as they were.
bool ParseTreeClipboardText(const std::string& text, std::vector<std::string>* lines, std::string* source, bool* cut) {
  if (lines) lines->clear();
  if (text.size() < 4) return false;
  const bool isCut = text.compare(0, 4, "剪切") == 0;
  if (!isCut && text.compare(0, 4, "复制") != 0) return false;
  const size_t nl = text.find('\n', 4);
  // The search starts at 4, so nl - 4 cannot wrap below zero. It is the length of the source name
  // in bytes.
  if (nl == std::string::npos || nl - 4 < 2) return false;
  // The returned count is not used: a text with a valid first line and nothing after it gives 0
  // there, but is still accepted here with lines empty.
  ParseListClipboardText(text, lines, source, cut);
  if (source) *source = text.substr(4, nl - 4);
  if (cut) *cut = isCut;
  return true;
}
