#include "common/StrUtil.h"

#include <climits>
#include <cmath>
#include <cstdlib>
#include <cstring>

#include "common/TextUtil.h"
#include "platform/text/Gbk.h"

std::string StrReplace(std::string_view src, std::string_view find, std::string_view repl) {
  if (find.empty()) return std::string(src);
  std::string out;
  out.reserve(src.size());
  size_t i = 0;
  // Matches start on character boundaries only, so a trail byte is never
  // taken for the first byte of find.
  while (i < src.size()) {
    if (src.compare(i, find.size(), find) == 0) {
      out.append(repl);
      i += find.size();
      continue;
    }
    size_t n = vy::GbkCharLen(src, i);
    out.append(src.substr(i, n));
    i += n;
  }
  return out;
}

namespace {
// More decimals than a double can hold change nothing; the cap keeps a
// formula such as round(x, 999999999) from printing a gigabyte of zeros.
constexpr int kMaxDecimals = 340;
}  // namespace

double RoundTo(double value, int decimals) {
  if (decimals < 0 || !std::isfinite(value)) return value;
  if (decimals > kMaxDecimals) decimals = kMaxDecimals;
  // The nudge moves a value that should be a half (2.675 is stored as
  // 2.67499999...) past the half before printf rounds. Beyond 1e5 the fixed
  // nudge would fall below the spacing of doubles, so it grows with the
  // value there (a few units in the last place); with many decimals it
  // shrinks, so that it never shows in the digits kept.
  double nudge = std::fmax(0.0000000001, std::fabs(value) * 1e-15);
  nudge = std::fmin(nudge, 0.05 * std::pow(10.0, -decimals));
  double v = value >= 0 ? value + nudge : value - nudge;
  // The short way: where the scaled value lies clearly off a half and well
  // inside the doubles' whole numbers, rounding it gives printf's digits,
  // and the whole number over the scale is the double strtod reads back.
  static constexpr double kScale[] = {1, 10, 100, 1e3, 1e4, 1e5, 1e6};
  if (decimals <= 6) {
    const double x = v * kScale[decimals];
    if (std::fabs(x) < 1e8 && std::fabs(x - std::floor(x) - 0.5) > 1e-6) return std::nearbyint(x) / kScale[decimals];
  }
  std::string text = vy::Format("%.*lf", decimals, v);
  return std::strtod(text.c_str(), nullptr);
}

std::string NumToStr(double value, int width, int minDecimals, int maxDecimals) {
  if (width < 0) width = -width;
  if (minDecimals < 0) minDecimals = 0;
  if (minDecimals > kMaxDecimals) minDecimals = kMaxDecimals;
  if (maxDecimals < minDecimals) maxDecimals = minDecimals;
  if (maxDecimals > kMaxDecimals) maxDecimals = kMaxDecimals;
  double v = RoundTo(value, maxDecimals);
  v = std::strtod(vy::Format("%.*lf", maxDecimals, v).c_str(), nullptr);
  int sign = DoubleSign(v);
  if (sign == 0 || !std::isfinite(v)) return std::string(static_cast<size_t>(width), ' ');

  std::string s = vy::Format("%.*lf", maxDecimals, std::fabs(v));
  size_t point = s.find('.');
  if (point != std::string::npos) {
    while (static_cast<int>(s.size() - point - 1) > minDecimals && s.back() == '0') s.pop_back();
    if (s.back() == '.') s.pop_back();
  }
  const int neg = sign < 0 ? 1 : 0;
  const int len = static_cast<int>(s.size());
  if (width > 0 && width < len + neg) return std::string(static_cast<size_t>(width), '*');

  point = s.find('.');
  const int p = static_cast<int>(point == std::string::npos ? s.size() : point);
  const int g = (p - 1) / 3;
  std::string body;
  if (width > 0 && width < len + g + neg) {
    body = neg ? "-" + s : s;
  } else {
    body.reserve(s.size() + g + 1);
    if (neg) body.push_back('-');
    for (int i = 0; i < len; ++i) {
      if (i > 0 && i < p && (p - i) % 3 == 0) body.push_back(',');
      body.push_back(s[i]);
    }
  }
  if (static_cast<int>(body.size()) < width) body.insert(0, width - body.size(), ' ');
  return body;
}

std::string IntToStr(int value, int width, int minDecimals, int maxDecimals) {
  return NumToStr(static_cast<double>(value), width, minDecimals, maxDecimals);
}

int StrToInt(std::string_view text) {
  // Plain digits (most columns read as text: codes, flags) need neither
  // the checks nor a copy; the value is the one strtoll reads, held alike.
  if (!text.empty() && text.size() <= 18) {
    long long v = 0;
    size_t i = 0;
    for (; i < text.size() && static_cast<unsigned char>(text[i] - '0') < 10; ++i) v = v * 10 + (text[i] - '0');
    if (i == text.size()) return v > INT_MAX ? INT_MAX : static_cast<int>(v);
  }
  if (!IsNumeric(text, -1, -1)) return 0;
  std::string t(text);
  // Reads the leading integer as "%d" does; out-of-range values are held at
  // the limits instead of wrapping.
  long long v = std::strtoll(t.c_str(), nullptr, 10);
  if (v > INT_MAX) return INT_MAX;
  if (v < INT_MIN) return INT_MIN;
  return static_cast<int>(v);
}

int StrToLong(std::string_view text) { return StrToInt(text); }

double StrToDouble(std::string_view text) {
  if (!IsNumeric(text, -1, -1)) return 0;
  std::string t(text);
  return std::strtod(t.c_str(), nullptr);
}

std::string_view TrimPartialCharView(std::string_view text) {
  size_t i = 0;
  while (i < text.size()) {
    if (static_cast<unsigned char>(text[i]) >= 0x80) {
      if (i + 1 == text.size()) return text.substr(0, i);
      i += 2;
    } else {
      ++i;
    }
  }
  return text;
}

std::string TrimPartialChar(std::string_view text) { return std::string(TrimPartialCharView(text)); }

int GetDeviceScale(bool printing, int horzRes, int widthMm) {
  if (!printing || widthMm <= 0) return 1;
  int scale = horzRes / (4 * widthMm);
  return scale > 0 ? scale : 1;
}

uint32_t InvertColor(uint32_t color, bool printing, uint32_t windowText) {
  if (printing) return color;
  constexpr uint32_t pairs[8][2] = {
      {0x000000, 0xFFFFFF}, {0x000080, 0xFFFF00}, {0x0000FF, 0x808000}, {0x008000, 0xFF00FF},
      {0x008080, 0xFF0000}, {0x00FF00, 0x800080}, {0x00FFFF, 0x800000}, {0x808080, 0xC0C0C0},
  };
  color &= 0xFFFFFF;
  for (const auto& p : pairs) {
    if (color == p[0]) return p[1];
    if (color == p[1]) return p[0];
  }
  return windowText;
}

// ---------------------------------------------------------------------------
// Input classes

namespace {

bool StartsWith(std::string_view s, std::string_view prefix) {
  return s.substr(0, prefix.size()) == prefix;
}

std::string_view SkipBlanks(std::string_view s) {
  size_t i = 0;
  while (i < s.size() && s[i] == ' ') ++i;
  return s.substr(i);
}

// Whether the character at text[pos, pos+len) belongs to charClass. A double-byte
// character is in no named range; "NOT" takes it, and a literal charClass takes
// it when it holds that character.
bool CharInClass(std::string_view charClass, std::string_view ch) {
  if (ch.size() == 1) return IsInCharClass(charClass, static_cast<signed char>(ch[0]));
  if (StartsWith(charClass, "NOT")) return true;
  for (const char* named : {"UPPERCHAR", "LOWERCHAR", "SPACE", "DIGIT", "ASCII", "CHAR"})
    if (StartsWith(charClass, named)) return false;
  for (size_t i = 0; i < charClass.size(); i += vy::GbkCharLen(charClass, i))
    if (charClass.compare(i, ch.size(), ch) == 0) return true;
  return false;
}

bool CheckNumber(std::string_view n, std::string_view words, int p5, int p6) {
  if (!IsNumeric(n, p5, p6)) return false;
  words = SkipBlanks(words);
  size_t sp = words.find(' ');
  std::string lo(words.substr(0, sp));
  std::string hi(sp == std::string_view::npos ? std::string_view{} : SkipBlanks(words.substr(sp)));
  hi = hi.substr(0, hi.find(' '));
  const double v = StrToDouble(n);
  if (!lo.empty() && lo != "-") {
    double l = std::strtod(lo.c_str(), nullptr);
    if (l > -0.0000001) {
      if (v < 0 || (!n.empty() && n[0] == '-')) return false;
    } else if (v < l) {
      return false;
    }
  }
  if (!hi.empty() && hi != "-") {
    double h = std::strtod(hi.c_str(), nullptr);
    if (h < 0 && v > 0.000001) return false;
    if (h > 0 && v > h) return false;
  }
  return true;
}

// Byte range of s as a text, empty past the end.
std::string_view Part(std::string_view s, size_t pos, size_t len = std::string_view::npos) {
  if (pos >= s.size()) return {};
  return s.substr(pos, len);
}

bool CheckTime(std::string_view n, int layout) {
  const int y = (layout / 100) % 10 ? 1 : 0;
  const int m = (layout / 10) % 10 ? 1 : 0;
  const int d = layout % 10 ? 1 : 0;
  const int len = 4 * y + 2 * m + 2 * d;
  if (!IsNumeric(n, len, 0)) return false;
  if (y && Part(n, 0, 4) < "1990") return false;
  std::string_view month = Part(n, 4 * y, 2);
  if (m && (month < "01" || month > "12")) return false;
  std::string_view day = Part(n, 4 * y + 2 * m);
  if (d && (day < "01" || day > "31")) return false;
  if (m && d) {
    int year = y ? StrToInt(Part(n, 0, 4)) : 2000;
    int dd = StrToInt(day);
    if (dd < 1 || dd > DaysInMonth(year, StrToInt(month))) return false;
  }
  return true;
}

}  // namespace

bool IsInCharClass(std::string_view charClass, int ch) {
  if (StartsWith(charClass, "NOT")) return true;
  if (StartsWith(charClass, "UPPERCHAR")) return ch >= 'A' && ch <= 'Z';
  if (StartsWith(charClass, "LOWERCHAR")) return ch >= 'a' && ch <= 'z';
  if (StartsWith(charClass, "SPACE"))
    return ch == ' ' || ch == '\t' || ch == '\n' || ch == '\v' || ch == '\f' || ch == '\r';
  if (StartsWith(charClass, "DIGIT")) return ch >= '0' && ch <= '9';
  if (StartsWith(charClass, "ASCII")) return ch >= 0 && ch < 0x80;
  const bool letter = (ch >= 'A' && ch <= 'Z') || (ch >= 'a' && ch <= 'z');
  if (StartsWith(charClass, "CHAR_DIGIT")) return letter || (ch >= '0' && ch <= '9');
  if (StartsWith(charClass, "CHAR")) return letter;
  for (size_t i = 0; i < charClass.size(); i += vy::GbkCharLen(charClass, i))
    if (vy::GbkCharLen(charClass, i) == 1 && static_cast<signed char>(charClass[i]) == ch) return true;
  return false;
}

int CheckCharClass(std::string_view charClass, std::string_view text) {
  size_t in = 0, count = 0;
  for (size_t i = 0; i < text.size();) {
    size_t n = vy::GbkCharLen(text, i);
    if (CharInClass(charClass, text.substr(i, n))) ++in;
    ++count;
    i += n;
  }
  if (in == count) return 1;
  return in == 0 ? -1 : 0;
}

bool CheckCellValue(std::string_view insert, std::string_view current, int pos,
                    std::string_view type, int p5, int p6) {
  if (insert.empty()) return true;
  type = SkipBlanks(type);
  if (StartsWith(type, "MDBSTRING")) type = "STRING NOT |[]'";
  if (type.empty()) return true;

  size_t at = pos < 0 ? 0 : static_cast<size_t>(pos);
  if (at > current.size()) at = current.size();
  std::string n;
  n.reserve(current.size() + insert.size() + 1);
  n.append(current.substr(0, at)).append(insert).append(current.substr(at));

  if (StartsWith(type, "NUMBER")) return CheckNumber(n, type.substr(6), p5, p6);
  if (StartsWith(type, "TIMESTRING")) return CheckTime(n, p5);
  if (StartsWith(type, "CLASSNOSTRING")) {
    std::string_view rest = SkipBlanks(type.substr(13));
    char sep = rest.empty() ? '-' : rest[0];
    if (p6 > 0 && n.size() > static_cast<size_t>(p6)) return false;
    // At the end a separator just typed must be acceptable: try it with a
    // digit after it.
    if (static_cast<size_t>(pos < 0 ? 0 : pos) >= current.size()) n.push_back('1');
    return IsNumberChain(n, p5, sep);
  }
  if (StartsWith(type, "STRING")) {
    if (p5 > 0 && n.size() > static_cast<size_t>(p5)) return false;
    std::string_view rest = SkipBlanks(type.substr(6));
    size_t sp = rest.find(' ');
    std::string_view spec1 = rest.substr(0, sp);
    std::string_view spec2 = sp == std::string_view::npos ? std::string_view{} : rest.substr(sp + 1);
    return CheckCharClass(spec1, insert) == 1 && CheckCharClass(spec2, insert) == -1;
  }
  return true;
}
