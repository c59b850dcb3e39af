/*
 * Reads and splits delimited GBK text, trims and tests strings, and computes with dates, column
 * letters, colours and Chinese amounts. Where a byte could be half of a double-byte character, the
 * loops walk forward by vy::GbkCharLen, so that a second byte is not mistaken for a delimiter or a
 * character of a set. GetField and CountFields share one field walker, and DaysBetween parses its
 * texts and leaves the calendar count to DaysBetweenYmd. The functions keep no state between
 * calls; the results depend on the arguments, apart from file reading and the computer name.
 */
#include "common/TextUtil.h"

#include <unistd.h>

#include <climits>
#include <cmath>

#include "common/StrUtil.h"
#include "platform/text/Gbk.h"

// ---------------------------------------------------------------------------
// Text files and fields

bool ReadToken(FILE* file, std::string* token, std::string_view delimiters) {
  token->clear();
  int c;
  bool lead = false;  // the byte before was the first half of a character
  while ((c = std::fgetc(file)) != EOF) {
    const char ch = static_cast<char>(c);
    // Delimiters before a token are skipped, so no empty token comes from two in a row. False
    // means a delimiter ended the token, true that the file did: "a,,b" gives "a" with false, then
    // "b" with true. The last token may be empty.
    if (!lead && delimiters.find(ch) != std::string_view::npos) {
      if (token->empty()) continue;
      return false;
    }
    token->push_back(ch);
    // A second byte can have the value of an ASCII delimiter such as '|', and it can also look
    // like a lead byte; the flag rules out both readings.
    lead = !lead && vy::IsGbkLead(static_cast<unsigned char>(c));
  }
  return true;
}

void WriteText(FILE* file, std::string_view text, std::string_view suffix) {
  if (!text.empty()) std::fwrite(text.data(), 1, text.size(), file);
  if (!suffix.empty()) std::fwrite(suffix.data(), 1, suffix.size(), file);
}

namespace {

// Calls f(begin, end) for each field of line; stops when f returns false.
template <class F>
void ForEachField(std::string_view line, char delimiter, char quote, F f) {
  // Quotes switch splitting off and on and stay part of the field: a,"b,c",d has three fields. A
  // quote left open runs to the end of the line, and quote 0 turns quoting off.
  bool quoted = false;
  size_t start = 0;
  for (size_t i = 0; i < line.size();) {
    size_t n = vy::GbkCharLen(line, i);
    if (n == 1) {
      if (quote != 0 && line[i] == quote) {
        quoted = !quoted;
      } else if (!quoted && line[i] == delimiter) {
        if (!f(start, i)) return;
        start = i + 1;
      }
    }
    i += n;
  }
  // The rest after the last delimiter is a field even when empty, so "a," has two.
  f(start, line.size());
}

// Whether the character ch (one or two bytes) occurs in set.
bool InSet(std::string_view set, std::string_view ch) {
  // Lengths are compared as well as bytes, so a single byte cannot match half of a double-byte
  // character.
  for (size_t i = 0; i < set.size(); i += vy::GbkCharLen(set, i))
    if (vy::GbkCharLen(set, i) == ch.size() && set.compare(i, ch.size(), ch) == 0) return true;
  return false;
}

bool IsWhite(char c) {
  return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

}  // namespace

std::string GetField(std::string_view line, int n, char delimiter, char quote) {
  // Without the delimiter the line is its only field.
  if (line.find(delimiter) == std::string_view::npos) return n == 0 ? std::string(line) : std::string();
  std::string out;
  int index = 0;
  ForEachField(line, delimiter, quote, [&](size_t b, size_t e) {
    // Fields count from 0; a negative n or one past the last field matches nothing and leaves the
    // result empty.
    if (index++ == n) {
      out.assign(line.substr(b, e - b));
      return false;
    }
    return true;
  });
  return out;
}

int CountFields(std::string_view line, char delimiter, char quote) {
  if (line.find(delimiter) == std::string_view::npos) return 1;
  int count = 0;
  ForEachField(line, delimiter, quote, [&](size_t, size_t) {
    ++count;
    return true;
  });
  return count;
}

bool StepCode(std::string* code, bool up) {
  std::string& s = *code;
  size_t begin = s.size();
  while (begin > 0 && IsDigit(s[begin - 1])) --begin;
  // A digit that is the second half of a character is not a digit.
  if (begin < s.size() && vy::IsGbkTrail(s, begin)) ++begin;
  // Only the run of digits at the end is stepped; a code without one is refused unchanged.
  if (begin == s.size()) return false;
  const char stop = up ? '9' : '0';
  bool all = true;
  // A run of only 9s (or 0s going down) is refused before anything is written, because the step
  // would wrap and the width must stay the same.
  for (size_t i = begin; i < s.size(); ++i) all = all && s[i] == stop;
  if (all) return false;
  for (size_t i = s.size(); i-- > begin;) {
    // Carries from the right: for "A199" going up, both 9s become 0 and the 1 becomes 2, giving
    // "A200". The check above ensures that some digit stops the carry.
    if (s[i] != stop) {
      s[i] = static_cast<char>(s[i] + (up ? 1 : -1));
      break;
    }
    s[i] = up ? '0' : '9';
  }
  return true;
}

std::string GetLocalComputerName() {
  char buf[256] = {};
  // One byte less than the buffer is offered, so the zeroed last byte ends the text even if the
  // name is cut.
  if (gethostname(buf, sizeof buf - 1) != 0) return {};
  std::string name = vy::Utf8ToGbk(buf);
  return vy::GbkLeft(name, 15);
}

void CVyStringArray::EmptyAll() {
  // Clears the texts but keeps the number of elements.
  for (std::string& s : *this) s.clear();
}

// ---------------------------------------------------------------------------
// Text tests and trimming

bool TrimBlanks(std::string* text, int mode) {
  std::string& s = *text;
  bool blank = true;
  // The result describes the text before trimming; an empty text counts as blank. A mode other
  // than 1, 2 or 3 only tests.
  for (char c : s) blank = blank && IsWhite(c);
  if (mode == 1) {
    size_t i = 0;
    while (i < s.size() && IsWhite(s[i])) ++i;
    s.erase(0, i);
  } else if (mode == 2) {
    size_t i = s.size();
    while (i > 0 && IsWhite(s[i - 1])) --i;
    s.erase(i);
  } else if (mode == 3) {
    std::string out;
    out.reserve(s.size());
    for (size_t i = 0; i < s.size();) {
      size_t n = vy::GbkCharLen(s, i);
      // Mode 3 removes plain spaces anywhere but keeps tabs and line breaks, which modes 1 and 2
      // do strip at their end.
      if (!(n == 1 && s[i] == ' ')) out.append(s, i, n);
      i += n;
    }
    s.swap(out);
  }
  return blank;
}

std::string TrimCharSet(std::string_view text, std::string_view set) {
  size_t b = 0;
  while (b < text.size()) {
    size_t n = vy::GbkCharLen(text, b);
    if (!InSet(set, text.substr(b, n))) break;
    b += n;
  }
  // The end is found by walking forward, so that characters stay whole.
  size_t e = b, keep = b;
  while (e < text.size()) {
    size_t n = vy::GbkCharLen(text, e);
    e += n;
    // keep marks the end of the last character outside the set. With "--a-b--" and "-", b is 2 and
    // keep ends at 5, giving "a-b"; a text wholly in the set gives an empty result.
    if (!InSet(set, text.substr(e - n, n))) keep = e;
  }
  return std::string(text.substr(b, keep - b));
}

std::string RemoveChars(std::string_view text, std::string_view set) {
  std::string out;
  out.reserve(text.size());
  for (size_t i = 0; i < text.size();) {
    size_t n = vy::GbkCharLen(text, i);
    if (!InSet(set, text.substr(i, n))) out.append(text.substr(i, n));
    i += n;
  }
  return out;
}

bool ContainsOnly(std::string_view text, std::string_view set) {
  for (size_t i = 0; i < text.size();) {
    size_t n = vy::GbkCharLen(text, i);
    if (!InSet(set, text.substr(i, n))) return false;
    i += n;
  }
  return true;
}

// An empty text passes, which lets IsNumeric accept a missing whole or decimal part, as in ".5" or
// "12.".
bool IsAllDigits(std::string_view text) {
  for (char c : text)
    if (!IsDigit(c)) return false;
  return true;
}

bool IsNumeric(std::string_view text, int maxInt, int maxDec) {
  // A minus may stand only in front. A second point is caught further down, as it ends up among
  // the decimals and is no digit.
  if (text.find('-', 1) != std::string_view::npos) return false;
  if (!text.empty() && text[0] == '-') text.remove_prefix(1);
  if (text.size() >= 2 && text[0] == '0' && text[1] == '.') text.remove_prefix(1);
  size_t point = text.find('.');
  std::string_view whole = text.substr(0, point);
  std::string_view dec = point == std::string_view::npos ? std::string_view{} : text.substr(point + 1);
  if (!IsAllDigits(whole) || !IsAllDigits(dec)) return false;
  while (!whole.empty() && whole.front() == '0') whole.remove_prefix(1);
  while (!dec.empty() && dec.back() == '0') dec.remove_suffix(1);
  // Zeros that do not change the value are already gone, so "007.50" fits one whole digit and one
  // decimal. A limit of 0 or less means no limit.
  if (maxInt > 0 && whole.size() > static_cast<size_t>(maxInt)) return false;
  if (maxDec > 0 && dec.size() > static_cast<size_t>(maxDec)) return false;
  return true;
}

bool IsNumberChain(std::string_view text, int maxSep, char sep) {
  if (text.empty()) return true;
  // Refusing a separator at the end also keeps the look at text[i + 1] below inside the text.
  if (text.front() == sep || text.back() == sep) return false;
  int seps = 0;
  for (size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (c == sep) {
      ++seps;
      // Neither an empty part nor a part after the first that begins with 0.
      if (text[i + 1] == sep || text[i + 1] == '0') return false;
    } else if (!IsDigit(c)) {
      return false;
    }
  }
  // With '-' as separator, "1-2-10" has two separators and passes a limit of 2, while "1-02" has
  // already failed. A negative limit allows any number.
  return maxSep < 0 || seps <= maxSep;
}

std::string StrLeftOfLast(std::string_view text, char ch) {
  // Walks forward because a second byte may equal ch. Without ch the result is empty, not the
  // whole text: "a/b/c" gives "a/b", "abc" gives "".
  size_t last = std::string_view::npos;
  for (size_t i = 0; i < text.size(); i += vy::GbkCharLen(text, i))
    if (vy::GbkCharLen(text, i) == 1 && text[i] == ch) last = i;
  if (last == std::string_view::npos) return {};
  return std::string(text.substr(0, last));
}

// ---------------------------------------------------------------------------
// Dates

namespace {

bool IsLeap(int y) { return (y % 4 == 0 && y % 100 != 0) || y % 400 == 0; }

// The part read with "%d"; 0 when it does not read as a number.
int ReadInt(std::string_view s) {
  // The copy supplies the terminating zero that sscanf needs and a view lacks.
  std::string t(s);
  int v = 0;
  if (std::sscanf(t.c_str(), "%d", &v) != 1) return 0;
  return v;
}

}  // namespace

int DaysInMonth(int year, int month) {
  switch (month) {
    case 1: case 3: case 5: case 7: case 8: case 10: case 12:
      return 31;
    case 4: case 6: case 9: case 11:
      return 30;
    case 2:
      return IsLeap(year) ? 29 : 28;
    default:
      return -1;
  }
}

int CheckDate(std::string_view date) {
  if (date.size() < 8) return -1;
  const int y = ReadInt(date.substr(0, 4));
  const int m = ReadInt(date.substr(4, 2));
  // The day is read from everything after the sixth byte, so further digits there become part of
  // it.
  const int d = ReadInt(date.substr(6));
  if (y < 1900) return -2;
  if (m < 1 || m > 12) return -3;
  // The month is already known to be valid here, so DaysInMonth cannot give -1. "20230229" ends
  // with -4, "20240229" with 0.
  if (d < 1 || d > DaysInMonth(y, m)) return -4;
  return 0;
}

int DaysBetween(std::string_view first, std::string_view second, bool days360) {
  // With year, month and day at fixed widths, comparing the texts compares the dates; a reversed
  // pair or a wrong length gives -1.
  if (first.size() != 8 || second.size() != 8 || first > second) return -1;
  if (first == second) return 0;
  int y1 = 0, m1 = 0, d1 = 0, y2 = 0, m2 = 0, d2 = 0;
  std::sscanf(std::string(first).c_str(), "%4d%2d%2d", &y1, &m1, &d1);
  std::sscanf(std::string(second).c_str(), "%4d%2d%2d", &y2, &m2, &d2);
  if (days360) {
    // Months count as 30 days, so a 31st is taken as the 30th: 20240131 to 20240301 gives 2 * 30 +
    // 1 - 30 = 31.
    if (d1 > 30) d1 = 30;
    if (d2 > 30) d2 = 30;
    return ((y2 - y1) * 12 + m2 - m1) * 30 + d2 - d1;
  }
  return DaysBetweenYmd(y1, m1, d1, y2, m2, d2);
}

int DaysBetweenYmd(int y1, int m1, int d1, int y2, int m2, int d2) {
  // Months outside 1..12 would index no month; they count as no days.
  auto days = [](int y, int m) { return m >= 1 && m <= 12 ? DaysInMonth(y, m) : 0; };
  int total = 0;
  // Moves the start to 1 January of the next year, so that whole years can be added below. From
  // 2023-12-30 to 2024-02-01 this adds 1 + 1 days, January adds 31, and the total is 33.
  if (y1 != y2 && !(m1 == 1 && d1 == 1)) {
    total += days(y1, m1) - d1;
    for (int m = m1 + 1; m <= 12; ++m) total += days(y1, m);
    total += 1;
    ++y1;
    m1 = 1;
    d1 = 1;
  }
  for (int y = y1; y < y2; ++y) total += IsLeap(y) ? 366 : 365;
  if (m1 <= m2) {
    for (int m = m1; m < m2; ++m) total += days(y2, m);
  } else {
    // Within one year a later start month counts backwards: 2024-03-01 to 2024-02-01 gives -29.
    for (int m = m2; m < m1; ++m) total -= days(y2, m);
  }
  return total + d2 - d1;
}

// ---------------------------------------------------------------------------
// Columns and colours

std::string ColumnLetters(int n) {
  std::string out;
  if (n < 0) return out;
  // Widened first, because adding 1 to the largest int would overflow.
  long long v = static_cast<long long>(n) + 1;
  while (v > 0) {
    // The letters have no zero digit, so 1 is taken off before each division: n = 27 starts as 28,
    // yields B, then A, giving "AB". Column 0 is "A", 26 is "AA".
    --v;
    out.insert(out.begin(), static_cast<char>('A' + v % 26));
    v /= 26;
  }
  return out;
}

int ColumnNumber(std::string_view letters) {
  long long v = 0;
  for (char c : letters) {
    int digit = static_cast<signed char>(c) < 'A' ? 0 : (c - 'A') % 26;
    // Reverses ColumnLetters: "AB" goes from 1 to 1 * 26 + 2 = 28, less 1 is 27. An empty text
    // gives -1.
    v = v * 26 + digit + 1;
    // Stops while the value is still small for a long long, so a long text cannot overflow it.
    if (v > INT_MAX) return INT_MAX;
  }
  return static_cast<int>(v - 1);
}

namespace {

// Red is in the low byte: Rgb(128, 0, 0) is 0x000080.
constexpr uint32_t Rgb(uint32_t r, uint32_t g, uint32_t b) { return r | (g << 8) | (b << 16); }

struct ColorPair {
  uint32_t a, b;
};

// No colour occurs twice, so the order does not matter and a second swap restores the first
// colour. InvertColor in common/StrUtil.cpp lists the same pairs; changing one table alone makes
// them disagree.
constexpr ColorPair kPartners[] = {
    {Rgb(0, 0, 0), Rgb(255, 255, 255)},       {Rgb(128, 0, 0), Rgb(0, 255, 255)},
    {Rgb(255, 0, 0), Rgb(0, 128, 128)},       {Rgb(0, 128, 0), Rgb(255, 0, 255)},
    {Rgb(128, 128, 0), Rgb(0, 0, 255)},       {Rgb(0, 255, 0), Rgb(128, 0, 128)},
    {Rgb(255, 255, 0), Rgb(0, 0, 128)},       {Rgb(128, 128, 128), Rgb(192, 192, 192)},
};

}  // namespace

uint32_t ContrastColor(uint32_t color, bool keep, uint32_t otherText) {
  if (keep) return color;
  for (const ColorPair& p : kPartners) {
    // All 32 bits are compared, so a colour with its top byte set finds no partner and becomes
    // otherText.
    if (color == p.a) return p.b;
    if (color == p.b) return p.a;
  }
  return otherText;
}

// ---------------------------------------------------------------------------
// Money and numerals

namespace {

constexpr const char* kCapitals[] = {"零", "壹", "贰", "叁", "肆", "伍", "陆", "柒", "捌", "玖"};
// Units of positions -2 .. 11.
constexpr const char* kUnits[] = {"分", "角", "元", "拾", "佰", "仟", "万",
                                  "拾", "佰", "仟", "亿", "拾", "佰", "仟"};
// Position 0 is 元, and subtracting the lowest position gives the index into kUnits; the table and
// both limits must change together.
constexpr int kLowestPosition = -2;
constexpr int kHighestPosition = 11;

}  // namespace

std::string DigitWithUnit(int digit, int position) {
  if (position < kLowestPosition || position > kHighestPosition || digit < 0 || digit > 9) return {};
  const char* unit = kUnits[position - kLowestPosition];
  if (digit != 0) return std::string(kCapitals[digit]) + unit;
  // A zero is silent, but 元, 万 and 亿 close a group of digits and are written even then: 100 needs
  // its 元 after 壹佰.
  if (position == 0 || position == 4 || position == 8) return unit;
  return {};
}

std::string MoneyToChinese(double amount) {
  if (!std::isfinite(amount)) return {};
  const bool negative = amount < 0;
  const double value = std::fabs(amount);
  if (value < 0.005) return {};
  std::string digits = vy::Format("%.2lf", value);
  // Without the point, the digit at i has position g - i - 3: 10050.00 becomes "1005000", whose
  // first digit is at position 4, 万.
  digits.erase(digits.find('.'), 1);
  const int g = static_cast<int>(digits.size());
  // The units end at 仟亿: a larger amount cannot be written, and writing it
  // without its leading digits would show a wrong amount.
  if (g - 3 > kHighestPosition) return {};

  std::string text;
  for (int i = 0; i < g; ++i) {
    const int d = digits[i] - '0';
    // Amounts below 1 begin with a 0 that would otherwise write 元: 0.50 gives 伍角整.
    if (i == 0 && d == 0) continue;
    // One 零 stands for a whole run of zeros, written when the next nonzero digit comes: 10050.00
    // gives 壹万零伍拾元整.
    if (d != 0 && i > 0 && digits[i - 1] == '0' && !text.empty()) text += "零";
    text += DigitWithUnit(d, g - i - 3);
  }
  // Four zeros in the 万 group still write 万 straight after 亿, so 100000000 would read 壹亿万元整
  // without this.
  text = StrReplace(text, "亿万", "亿");
  if (digits.back() == '0') text += "整";
  // Any amount that is written at all is written with its sign.
  return negative ? "负" + text : text;
}

std::string NumberToChinese(int n) {
  static constexpr const char* kPlain[] = {"○", "一", "二", "三", "四", "五", "六", "七", "八", "九"};
  std::string out;
  // Writes digit by digit without units and keeps a minus sign: 2024 gives 二○二四.
  for (char c : std::to_string(n)) {
    if (IsDigit(c)) out += kPlain[c - '0'];
    else out.push_back(c);
  }
  return out;
}
