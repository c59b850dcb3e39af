/*
 * Computes what a masked edit box would hold after a keystroke, checks it against the input class
 * and builds sample texts for the box's width. EditCandidate's result is the kind of whole text
 * that EditAcceptsText judges, with the class in its stored form. EditWidestSamples reads the
 * class by its leading word, and the meaning of the two limits depends on that word.
 */
#include "controls/VyEdit.h"

#include <algorithm>

#include "common/StrUtil.h"
#include "platform/text/Gbk.h"

std::string StoredInputClass(const std::string& inputClass) {
  return inputClass == "MDBSTRING" ? std::string(kMdbStringClass) : inputClass;
}

bool IsPasswordInputClass(const std::string& storedClass) { return storedClass == kPasswordInputClass; }

std::string EditCandidate(const std::string& text, size_t selStart, size_t selEnd, const std::string& typed) {
  // The start is clamped first because the end is then clamped between it and the text's size.
  // Replacing 1 to 3 of abcd with x gives axd; a reversed selection becomes an insertion at its
  // start.
  selStart = std::min(selStart, text.size());
  selEnd = std::clamp(selEnd, selStart, text.size());
  return text.substr(0, selStart) + typed + text.substr(selEnd);
}

bool EditAcceptsText(const std::string& storedClass, int limit1, int limit2, const std::string& text) {
  if (storedClass.empty() || text.empty()) return true;
  return CheckCellValue(text, std::string(), 0, storedClass, limit1, limit2);
}

namespace {

bool Starts(const std::string& s, const char* prefix) { return s.rfind(prefix, 0) == 0; }

// The length counts bytes, not characters: a two-byte character in a length of 5 is repeated
// twice, and one longer than the length yields no sample.
std::vector<std::string> Repeat(const std::vector<std::string>& chars, int length) {
  std::vector<std::string> out;
  for (const std::string& c : chars) {
    std::string t;
    for (int n = 0; n + int(c.size()) <= length; n += int(c.size())) t += c;
    if (!t.empty()) out.push_back(t);
  }
  return out;
}

const std::vector<std::string>& Digits() {
  static const std::vector<std::string> d{"0", "1", "2", "3", "4", "5", "6", "7", "8", "9"};
  return d;
}

}  // namespace

std::vector<std::string> EditWidestSamples(const std::string& storedClass, int limit1, int limit2) {
  // The bound by size keeps substr from throwing when the class is empty or all blanks.
  std::string type = storedClass.substr(std::min(storedClass.find_first_not_of(' '), storedClass.size()));
  if (Starts(type, "MDBSTRING")) return {};
  if (Starts(type, "NUMBER")) {
    if (limit1 <= 0) return {};
    std::vector<std::string> out;
    for (const std::string& d : Digits()) {
      // Sign and point are counted in addition to the digits: limits 3 and 2 give -000.00 up to
      // -999.99.
      std::string t = "-";
      for (int i = 0; i < limit1; ++i) t += d;
      if (limit2 > 0) t += "." + std::string(size_t(limit2), d[0]);
      out.push_back(t);
    }
    return out;
  }
  if (Starts(type, "TIMESTRING")) {
    const int layout = std::max(0, limit1);
    // Each non-zero decimal digit of the layout adds its part: 4 for the hundreds, 2 for the tens,
    // 2 for the units. So 111 gives 8 and 110 gives 6.
    const int length = 4 * ((layout / 100) % 10 ? 1 : 0) + 2 * ((layout / 10) % 10 ? 1 : 0) + 2 * (layout % 10 ? 1 : 0);
    return Repeat(Digits(), length);
  }
  if (Starts(type, "CLASSNOSTRING")) {
    if (limit2 <= 0) return {};
    std::vector<std::string> chars = Digits();
    // What follows the 13 letters of the class word supplies one more possible character, "-" if
    // nothing is there. The length comes from limit2 here, not limit1.
    const std::string rest = type.substr(13);
    const size_t at = rest.find_first_not_of(' ');
    chars.push_back(at == std::string::npos ? "-" : rest.substr(at, 1));
    return Repeat(chars, limit2);
  }
  if (!Starts(type, "STRING") || limit1 <= 0) return {};
  std::string taken = type.substr(6);
  taken = taken.substr(std::min(taken.find_first_not_of(' '), taken.size()));
  taken = taken.substr(0, taken.find(' '));
  // These classes get no samples; kMdbStringClass ends here through its NOT.
  if (taken.empty() || Starts(taken, "NOT") || Starts(taken, "SPACE")) return {};
  if (Starts(taken, "DIGIT")) return Repeat(Digits(), limit1);
  if (Starts(taken, "UPPERCHAR")) return Repeat({"W", "M"}, limit1);
  if (Starts(taken, "LOWERCHAR")) return Repeat({"w", "m"}, limit1);
  if (Starts(taken, "CHAR") || Starts(taken, "ASCII")) return Repeat({"W", "M", "0"}, limit1);
  // A list of the characters taken.
  std::vector<std::string> chars;
  // Steps by whole GBK characters, so that a double-byte character is never split into two
  // samples.
  for (size_t i = 0; i < taken.size(); i += vy::GbkCharLen(taken, i))
    chars.push_back(taken.substr(i, vy::GbkCharLen(taken, i)));
  return Repeat(chars, limit1);
}

std::string EditCalcExpression(const std::string& text) {
  const std::string n = StrReplace(NumToStr(StrToDouble(text), 0, 0, 6), ",", "");
  // Zero is written as nothing; the calculator still gets a number.
  return n.empty() ? std::string("0") : n;
}
