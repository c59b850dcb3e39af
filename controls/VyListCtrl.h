// The rules of the list control base that need no window: which item
// commands apply, which key gives which command, the clipboard text of list
// items, the search by text or pinyin initials, and the find history.
#pragma once
#include <string>
#include <vector>

// What the command rules look at.
struct VyListState {
  int itemCount = 0;
  int selectedCount = 0;
  bool singleSelection = false;
  bool canPrint = false;
  bool clipboardHasFormat = false;  // the clipboard holds data of the list's format
  bool hasSearchText = false;
};

// The base rule of a command (before the derived list's own condition).
bool ListCommandBaseRule(int command, const VyListState& s);

// The keys the list turns into commands.
enum class VyListKey { Other, Letter, F3, F12, Left, Right, Delete, Home };
// The command a key sends to the list, 0 for none; letter is the upper-case
// letter of a VyListKey::Letter. *ask is false for F12, which is sent
// without asking the rules.
int ListKeyCommand(VyListKey key, char letter, bool ctrl, bool shift, bool* ask);

// List-view type bits (mask 3) for the view commands 43008..43011; -1 for
// any other command.
int ListViewModeBits(int command);

// Clipboard text of list items: "复制" or "剪切", the producing list's
// name, a line feed, then each item followed by a line feed.
std::string MakeListClipboardText(bool cut, const std::string& listName, const std::vector<std::string>& items);
// Reads such a text; the number of items, 0 when it is not one (another
// marker, or a source name shorter than two bytes).
int ParseListClipboardText(const std::string& text, std::vector<std::string>* items, std::string* source, bool* cut);

// The search: visits the items cyclically from the one after lastFound, at
// most once each, and answers the first whose text (or its pinyin initials
// when pinyin is set) contains needle; -1 when none does.
int SearchListTexts(const std::vector<std::string>& texts, const std::string& needle, bool pinyin, int lastFound);
// "没有查找到含 “…”的项！"
std::string ListNotFoundText(const std::string& needle);

// The column under a point that lies distance pixels right of item 0's
// left edge: the first whose running width total exceeds it, else 0.
int ListColumnAtDistance(const std::vector<int>& widths, int distance);

// Find history in the registry, per window that owns the find dialog.
inline constexpr int kFindHistoryMax = 50;
std::string FindHistoryKey(const std::string& ownerCaption);
std::vector<std::string> LoadFindHistory(const std::string& key);
// Adds text to the stored history unless it is one of shown (compared
// without regard to letter case); at most kFindHistoryMax texts are kept.
void AddFindHistory(const std::string& key, const std::string& text, const std::vector<std::string>& shown);
// "注：在第 %d 栏中查找" for a search column counted from 0.
std::string FindColumnNote(int column);
