// The rules of the tree control base that need no window: its context menu
// (menu 302), which item commands apply, which key runs which command, and
// the clipboard text of an item path.
#pragma once
#include <string>
#include <vector>

// One entry of a context menu; id 0 is a separator.
struct VyMenuEntry {
  int id;
  const char* text;
};

// Menu 302 "树视右键菜单", in order.
const std::vector<VyMenuEntry>& TreeMenuEntries();

// The base rule: open, modify, delete, copy and cut need a selected item,
// paste needs the tree's format on the clipboard; the derived tree's own
// condition (allowed) decides the rest and has the last word.
bool TreeCommandEnabled(int command, bool hasSelection, bool clipboardHasFormat, bool allowed);

// The command a key runs (ID_CALCULATOR for F12, which asks nothing), 0
// for none.
enum class VyTreeKey { Other, Delete, Home, F12, C, X, V, N, M, O };
int TreeKeyCommand(VyTreeKey key, bool ctrl, bool shift);

// The path from the root down to an item as clipboard text: "复制" or
// "剪切", the tree's name, a line feed, each label and a line feed.
std::string MakeTreeClipboardText(bool cut, const std::string& treeName, const std::vector<std::string>& path);
// Reads such a text: false for another marker or a source name shorter
// than two bytes; lines without a final line feed are dropped.
bool ParseTreeClipboardText(const std::string& text, std::vector<std::string>* lines, std::string* source, bool* cut);
