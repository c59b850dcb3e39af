#include "controls/VyEdit.h"

#include <algorithm>

#include "common/StrUtil.h"

std::string StoredInputClass(const std::string& inputClass) {
  return inputClass == "MDBSTRING" ? std::string(kMdbStringClass) : inputClass;
}

bool IsPasswordInputClass(const std::string& storedClass) { return storedClass == kPasswordInputClass; }

std::string EditCandidate(const std::string& text, size_t selStart, size_t selEnd, const std::string& typed) {
  selStart = std::min(selStart, text.size());
  selEnd = std::clamp(selEnd, selStart, text.size());
  return text.substr(0, selStart) + typed + text.substr(selEnd);
}

bool EditAcceptsText(const std::string& storedClass, int limit1, int limit2, const std::string& text) {
  if (storedClass.empty() || text.empty()) return true;
  return CheckCellValue(text, std::string(), 0, storedClass, limit1, limit2);
}

std::string EditCalcExpression(const std::string& text) {
  const std::string n = StrReplace(NumToStr(StrToDouble(text), 0, 0, 6), ",", "");
  // Zero is written as nothing; the calculator still gets a number.
  return n.empty() ? std::string("0") : n;
}
