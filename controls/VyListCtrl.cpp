/*
 * Answers the questions a list control has to ask, from plain values alone. A key goes through
 * ListKeyCommand to a command id, which can then be put to ListCommandBaseRule together with a
 * VyListState. The clipboard writer and reader share two markers and one line layout, so they must
 * change together. The search keeps no state: its caller hands the last hit back in. Find history
 * lives in the registry under the key that FindHistoryKey builds.
 */
#include "controls/VyListCtrl.h"

#include <algorithm>
#include <cstdlib>

#include "common/Pinyin.h"
#include "platform/registry/Registry.h"
#include "platform/text/Gbk.h"
#include "res/CommandIds.h"

// Commands without a case come out as true, so a new command that depends on a selection or on
// items needs its own case here.
bool ListCommandBaseRule(int command, const VyListState& s) {
  switch (command) {
    case ID_ITEM_OPEN:
    case ID_ITEM_MODIFY:
    case ID_ITEM_DELETE:
    case ID_EDIT_COPY:
    case ID_EDIT_CUT:
      return s.selectedCount > 0;
    case ID_ITEM_NEXT:
      return s.selectedCount == 1;
    case ID_EDIT_SELECT_ALL:
    case ID_ITEM_INVERT:
      return s.itemCount > 0 && !s.singleSelection;
    case ID_FILE_PAGE_SETUP:
    case ID_FILE_PRINT:
      return s.canPrint;
    case ID_EDIT_PASTE:
      return s.clipboardHasFormat;
    case ID_EDIT_FIND:
      return s.itemCount > 0;
    case ID_EDIT_REPEAT:
      return s.hasSearchText && s.itemCount > 0;
    default:
      return true;
  }
}

int ListKeyCommand(VyListKey key, char letter, bool ctrl, bool shift, bool* ask) {
  // Set before the switch so that every path except F12 leaves true, even where the command is 0.
  if (ask) *ask = true;
  switch (key) {
    case VyListKey::F12:
      if (ask) *ask = false;
      return ID_CALCULATOR;
    case VyListKey::F3:
      return ID_EDIT_REPEAT;
    case VyListKey::Left:
      return ctrl ? 0 : ID_ITEM_PREVIOUS;
    case VyListKey::Right:
      return ctrl ? 0 : ID_ITEM_NEXT;
    case VyListKey::Delete:
      return shift ? ID_EDIT_CUT : ID_ITEM_DELETE;
    case VyListKey::Home:
      // Shift is tested first, so Ctrl+Shift+Home pastes and does not copy.
      if (shift) return ID_EDIT_PASTE;
      return ctrl ? ID_EDIT_COPY : 0;
    case VyListKey::Letter:
      if (!ctrl) return 0;
      switch (letter) {
        case 'C': return ID_EDIT_COPY;
        case 'X': return ID_EDIT_CUT;
        case 'V': return ID_EDIT_PASTE;
        case 'A': return ID_EDIT_SELECT_ALL;
        case 'R': return ID_ITEM_INVERT;
        case 'F': return ID_EDIT_FIND;
        case 'N': return ID_ITEM_ADD;
        case 'O': return ID_ITEM_OPEN;
        case 'M': return ID_ITEM_MODIFY;
        case 'P': return ID_FILE_PRINT;
        default: return 0;
      }
    case VyListKey::Other:
      break;
  }
  return 0;
}

// The values are the Win32 list-view styles LVS_ICON, LVS_REPORT, LVS_SMALLICON and LVS_LIST.
// Since 0 is a real mode, other commands are marked by -1.
int ListViewModeBits(int command) {
  switch (command) {
    case ID_VIEW_LARGEICON: return 0;
    case ID_VIEW_SMALLICON: return 2;
    case ID_VIEW_LIST: return 3;
    case ID_VIEW_DETAILS: return 1;
    default: return -1;
  }
}

namespace {
const std::string kCopyMarker = "复制";
const std::string kCutMarker = "剪切";
}  // namespace

std::string MakeListClipboardText(bool cut, const std::string& listName, const std::vector<std::string>& items) {
  std::string t = cut ? kCutMarker : kCopyMarker;
  t += listName;
  t += '\n';
  // The last item needs its line feed too, because the reader drops whatever follows the final
  // one. An item with a line feed inside would read back as two.
  for (const std::string& i : items) {
    t += i;
    t += '\n';
  }
  return t;
}

// A refused text leaves items empty but source and cut as they were. A text with a valid first
// line and no items also gives 0, yet it does set source and cut.
int ParseListClipboardText(const std::string& text, std::vector<std::string>* items, std::string* source, bool* cut) {
  if (items) items->clear();
  bool isCut;
  if (text.compare(0, 4, kCopyMarker) == 0)
    isCut = false;
  else if (text.compare(0, 4, kCutMarker) == 0)
    isCut = true;
  else
    return 0;
  // The offset 4 relies on both markers taking four bytes, two per character as in GBK. With the
  // source name "ab" the line feed stands at 6, the lowest position accepted.
  const size_t nl = text.find('\n', 4);
  if (nl == std::string::npos || nl < 4 + 2) return 0;
  if (source) *source = text.substr(4, nl - 4);
  if (cut) *cut = isCut;
  int n = 0;
  size_t pos = nl + 1;
  for (size_t e; (e = text.find('\n', pos)) != std::string::npos; pos = e + 1) {
    if (items) items->push_back(text.substr(pos, e - pos));
    ++n;
  }
  return n;
}

int SearchListTexts(const std::vector<std::string>& texts, const std::string& needle, bool pinyin, int lastFound) {
  const int n = int(texts.size());
  if (n == 0) return -1;
  // With 3 items and lastFound 1 the order is 2, 0, 1, so the previous hit is tried again at the
  // end. Both -1 and the last index start at 0.
  int start = lastFound + 1;
  if (start < 0 || start >= n) start = 0;
  for (int k = 0; k < n; ++k) {
    const int i = (start + k) % n;
    // The item texts are converted but the needle is not, so for a pinyin search it must already
    // have the form GetPinyinInitials returns.
    const std::string t = pinyin ? GetPinyinInitials(texts[size_t(i)]) : texts[size_t(i)];
    if (t.find(needle) != std::string::npos) return i;
  }
  return -1;
}

std::string ListNotFoundText(const std::string& needle) { return "没有查找到含 “" + needle + "”的项！"; }

int ListColumnAtDistance(const std::vector<int>& widths, int distance) {
  int total = 0;
  for (size_t c = 0; c < widths.size(); ++c) {
    total += widths[c];
    // The strict comparison gives a shared edge to the right-hand column: widths 50 and 30 at
    // distance 50 give column 1.
    if (total > distance) return int(c);
  }
  return 0;
}

std::string FindHistoryKey(const std::string& ownerCaption) {
  return std::string("Software\\ZuDidad\\VyListCtrl\\") + (ownerCaption.empty() ? "岱湖帆列表框" : ownerCaption);
}

std::vector<std::string> LoadFindHistory(const std::string& key) {
  std::vector<std::string> texts;
  for (const std::string& name : vy::reg::ValueNames(key))
    if (auto v = vy::reg::GetString(key, name)) texts.push_back(*v);
  return texts;
}

void AddFindHistory(const std::string& key, const std::string& text, const std::vector<std::string>& shown) {
  // Duplicates are looked for in shown, the caller's list, and not in the stored texts.
  const std::string up = vy::GbkUpper(text);
  for (const std::string& s : shown)
    if (vy::GbkUpper(s) == up) return;
  std::vector<std::string> texts = LoadFindHistory(key);
  texts.push_back(text);
  // The texts are written back under the names "1", "2" and so on up to the limit, and the first
  // refused write ends the loop.
  const size_t n = std::min<size_t>(texts.size(), kFindHistoryMax);
  for (size_t i = 0; i < n; ++i)
    if (!vy::reg::SetString(key, vy::Format("%zu", i + 1), texts[i])) break;
}

std::string FindColumnNote(int column) { return vy::Format("注：在第 %d 栏中查找", column + 1); }
