/*
 * Decides which list commands apply and works out the new codes of a paste. PasteCodes drives the
 * paste: it takes one prefix length from the first code, builds each new code with
 * CodePasteTarget, has CodeCutRefused check it when codes are cut, and passes the rest to the move
 * hook. Nothing is remembered between calls.
 */
#include "controls/VyCodeList.h"

#include <cctype>

#include "platform/ui/Message.h"
#include "res/CommandIds.h"

bool CodeListCommandRule(int command, int selectedCount, const std::string& currentCode, bool selectedHasSubCodes) {
  switch (command) {
    case ID_ITEM_OPEN:
    case ID_ITEM_DELETE:
      return selectedCount > 0;
    case ID_ITEM_MODIFY:
      return selectedCount == 1;
    case ID_ITEM_PREVIOUS:
      return !currentCode.empty();
    case ID_ITEM_NEXT:
      return selectedCount == 1 && selectedHasSubCodes;
    default:
      return true;
  }
}

std::string DefaultParentCode(const std::string& code) {
  const size_t p = code.rfind('-');
  return p == std::string::npos ? std::string() : code.substr(0, p);
}

VyCodeOpen CodeOpenAction(int mode, bool isLowestLevel, bool hasSubCodes) {
  if (mode >= 2 || (mode == 1 && isLowestLevel)) return VyCodeOpen::Pick;
  return hasSubCodes ? VyCodeOpen::Forward : VyCodeOpen::Nothing;
}

// Once the selected items are gone, the next remaining one sits at noted. One step back is enough
// at the end of the list: with n = 3, noted 3 gives 2 and noted 1 stays 1, while n = 0 gives -1.
int CodeDeleteReselect(int noted, int n) {
  int i = noted;
  if (i >= n) --i;
  return i < 0 ? -1 : i;
}

std::string CodePasteTarget(const std::string& current, const std::string& separator, const std::string& code,
                            size_t prefixLength) {
  std::string t = current;
  if (!current.empty()) t += separator;
  if (prefixLength < code.size()) t += code.substr(prefixLength);
  return t;
}

bool CodeCutRefused(const std::string& code, const std::string& newCode, const std::string& current,
                    const std::string& separator) {
  if (newCode == code || current == code) return true;
  // The separator keeps a code that merely begins alike from counting as a descendant: cutting 1-2
  // is refused under 1-2-5 but not under 1-23.
  const std::string below = code + separator;
  return current.compare(0, below.size(), below) == 0;
}

std::vector<std::string> PasteCodes(const VyCodePaste& p, const std::vector<std::string>& codes, bool cut) {
  std::vector<std::string> pasted;
  if (codes.empty()) return pasted;
  const std::string sourceParent = p.parentOf(codes.front());
  // The first code's parent sets the prefix for the whole list, so the codes must share a parent.
  // For 1-2-5 the parent 1-2 gives 3 + 1 = 4 bytes, and a paste under 7 makes 7-5.
  const size_t prefix = sourceParent.size() + (sourceParent.empty() ? 0 : p.separator.size());
  const bool checkMoves = cut && p.canMoveCodes();
  for (const std::string& code : codes) {
    if (p.step) p.step();
    std::string target = CodePasteTarget(p.current, p.separator, code, prefix);
    if (checkMoves && CodeCutRefused(code, target, p.current, p.separator)) {
      vy::ui::MessageBox("不能剪切：" + code);
      continue;
    }
    // The hook may rewrite target, so the list receives the code as the hook left it.
    if (p.move && p.move(code, target, cut)) pasted.push_back(target);
  }
  return pasted;
}

bool IsYearDatabaseName(const std::string& name) {
  if (name.size() != 11) return false;
  if (!(std::tolower((unsigned char)name[0]) == 'd' && std::tolower((unsigned char)name[1]) == 'l' &&
        std::tolower((unsigned char)name[2]) == 'd'))
    return false;
  for (size_t i = 3; i < 11; ++i)
    if (name[i] < '0' || name[i] > '9') return false;
  return true;
}

bool AcceptPasteSource(const std::string& sourceName, const std::function<bool(const std::string&)>& exists) {
  // The name is tested first, so exists is asked only about well-formed names; an empty hook
  // refuses the paste.
  if (IsYearDatabaseName(sourceName) && exists && exists(sourceName)) return true;
  vy::ui::Stop("剪贴板中的代码来自“" + sourceName + "”，它不是本服务器上的年度数据库，不能粘贴！");
  return false;
}
