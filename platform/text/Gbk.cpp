/*
 * Converts texts between GBK and UTF-8 with iconv, formats them, and walks GBK bytes character by
 * character. The bool converters pass plain ASCII straight through and give anything else to a
 * per-thread Converter; the string-returning ones try that first and turn to Lenient only after a
 * failure. The cutting, counting and case helpers step through a text from its start by
 * GbkCharLen, since a byte's value alone does not tell whether it begins a character.
 */
#include "platform/text/Gbk.h"

#include <iconv.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <vector>

namespace vy {
namespace {

// One iconv descriptor per direction and thread; iconv_open is costly.
class Converter {
 public:
  Converter(const char* to, const char* from) : cd_(iconv_open(to, from)) {}
  ~Converter() {
    if (cd_ != reinterpret_cast<iconv_t>(-1)) iconv_close(cd_);
  }
  bool Run(std::string_view in, std::string& out) {
    out.clear();
    if (cd_ == reinterpret_cast<iconv_t>(-1)) return false;
    // The descriptor outlives the call, so its state is reset first; an earlier run may have
    // stopped halfway through a text.
    iconv(cd_, nullptr, nullptr, nullptr, nullptr);
    out.resize(in.size() * 2 + 8);
    char* src = const_cast<char*>(in.data());
    size_t srcLeft = in.size();
    size_t done = 0;
    while (srcLeft > 0) {
      char* dst = out.data() + done;
      size_t dstLeft = out.size() - done;
      size_t r = iconv(cd_, &src, &srcLeft, &dst, &dstLeft);
      done = out.size() - dstLeft;
      if (r == static_cast<size_t>(-1)) {
        if (errno == E2BIG) {
          // iconv has already advanced src and srcLeft, so the next round goes on from there. dst
          // is taken anew because the resize can move the buffer.
          out.resize(out.size() * 2);
          continue;
        }
        out.resize(done);
        return false;
      }
    }
    out.resize(done);
    return true;
  }

 private:
  iconv_t cd_;
};

Converter& ToUtf8() {
  thread_local Converter c("UTF-8", "GBK");
  return c;
}
Converter& ToGbk() {
  thread_local Converter c("GBK", "UTF-8");
  return c;
}

bool AllAscii(std::string_view s) {
  for (unsigned char c : s)
    if (c >= 0x80) return false;
  return true;
}

// Converts piece by piece, putting '?' for each character that fails.
template <class Step>
std::string Lenient(std::string_view in, Converter& conv, Step charLen) {
  // Each round first tries the whole remainder, and success ends the loop. For UTF-8 'a', a stray
  // 0x80, 'b', the first round yields 'a', the second '?', and the third converts the rest, giving
  // "a?b".
  std::string out, part;
  size_t i = 0;
  while (i < in.size()) {
    size_t j = i;
    // Convert runs of characters; fall back to one character on failure.
    while (j < in.size()) j += charLen(in, j);
    if (conv.Run(in.substr(i, j - i), part)) {
      out += part;
      break;
    }
    // Find the failing character by converting one at a time.
    size_t n = charLen(in, i);
    if (conv.Run(in.substr(i, n), part))
      out += part;
    else
      out += '?';
    i += n;
  }
  return out;
}

size_t Utf8CharLen(std::string_view s, size_t pos) {
  unsigned char c = static_cast<unsigned char>(s[pos]);
  // The lead byte's top bits give the length: 0xE4 >> 4 is 14, so three bytes. A stray
  // continuation byte counts as one, and a character cut off by the end of the text is clamped to
  // what remains.
  size_t n = c < 0x80 ? 1 : (c >> 5) == 6 ? 2 : (c >> 4) == 14 ? 3 : (c >> 3) == 30 ? 4 : 1;
  return pos + n > s.size() ? s.size() - pos : n;
}

}  // namespace

bool GbkToUtf8(std::string_view gbk, std::string& out) {
  if (AllAscii(gbk)) {
    out.assign(gbk);
    return true;
  }
  return ToUtf8().Run(gbk, out);
}

bool Utf8ToGbk(std::string_view utf8, std::string& out) {
  if (AllAscii(utf8)) {
    out.assign(utf8);
    return true;
  }
  return ToGbk().Run(utf8, out);
}

std::string GbkToUtf8(std::string_view gbk) {
  std::string out;
  if (GbkToUtf8(gbk, out)) return out;
  return Lenient(gbk, ToUtf8(), GbkCharLen);
}

std::string Utf8ToGbk(std::string_view utf8) {
  std::string out;
  if (Utf8ToGbk(utf8, out)) return out;
  return Lenient(utf8, ToGbk(), Utf8CharLen);
}

std::string FormatV(const char* fmt, va_list ap) {
  char buf[512];
  va_list copy;
  // The first vsnprintf uses up the list it is given, so it gets a copy and ap stays fresh for the
  // second pass. A result of 511 bytes still fits buf with its terminator; 512 needs the second
  // pass.
  va_copy(copy, ap);
  int n = vsnprintf(buf, sizeof buf, fmt, copy);
  va_end(copy);
  if (n < 0) return std::string();
  if (static_cast<size_t>(n) < sizeof buf) return std::string(buf, n);
  std::string out(static_cast<size_t>(n) + 1, '\0');
  vsnprintf(out.data(), out.size(), fmt, ap);
  out.resize(n);
  return out;
}

std::string Format(const char* fmt, ...) {
  va_list ap;
  va_start(ap, fmt);
  std::string s = FormatV(fmt, ap);
  va_end(ap);
  return s;
}

size_t GbkCharLen(std::string_view s, size_t pos) {
  if (pos >= s.size()) return 0;
  if (IsGbkLead(static_cast<unsigned char>(s[pos])) && pos + 1 < s.size()) return 2;
  return 1;
}

bool IsGbkTrail(std::string_view s, size_t pos) {
  if (pos == 0 || pos >= s.size()) return false;
  // Lead and trail ranges overlap, so the scan must start at 0. For the bytes D6 D0 and pos 1, the
  // character at 0 ends at 2, past pos, which makes pos a trail byte.
  size_t i = 0;
  while (i < pos) {
    size_t n = GbkCharLen(s, i);
    if (i + n > pos) return true;
    i += n;
  }
  return false;
}

size_t GbkSafeCut(std::string_view s, size_t n) {
  if (n >= s.size()) return s.size();
  size_t i = 0;
  while (i < n) {
    size_t len = GbkCharLen(s, i);
    // With 'a' followed by a double-byte character and n = 2, the second character would end at 3,
    // so the cut falls at 1.
    if (i + len > n) break;
    i += len;
  }
  return i;
}

std::string GbkLeft(std::string_view s, size_t n) { return std::string(s.substr(0, GbkSafeCut(s, n))); }

size_t GbkCharCount(std::string_view s) {
  size_t count = 0;
  for (size_t i = 0; i < s.size(); i += GbkCharLen(s, i)) ++count;
  return count;
}

std::string GbkUpper(std::string_view s) {
  std::string out(s);
  for (size_t i = 0; i < out.size();) {
    size_t n = GbkCharLen(out, i);
    // A trail byte can have the value of an ASCII letter; the n == 1 test keeps it from being
    // changed into another character.
    if (n == 1 && out[i] >= 'a' && out[i] <= 'z') out[i] = static_cast<char>(out[i] - 'a' + 'A');
    i += n;
  }
  return out;
}

std::string GbkLower(std::string_view s) {
  std::string out(s);
  for (size_t i = 0; i < out.size();) {
    size_t n = GbkCharLen(out, i);
    if (n == 1 && out[i] >= 'A' && out[i] <= 'Z') out[i] = static_cast<char>(out[i] - 'A' + 'a');
    i += n;
  }
  return out;
}

namespace {
bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }
}  // namespace

std::string_view TrimRightView(std::string_view s) {
  size_t n = s.size();
  // A CHAR(n) column's padding: eight blanks at a time.
  static constexpr char kEight[] = "        ";
  while (n >= 8 && std::memcmp(s.data() + n - 8, kEight, 8) == 0) n -= 8;
  // A trail byte is never a blank (0x40..0xFE), so cutting blanks from the
  // right cannot split a character.
  while (n > 0 && IsBlank(s[n - 1])) --n;
  return s.substr(0, n);
}

std::string TrimRight(std::string_view s) { return std::string(TrimRightView(s)); }

std::string TrimLeft(std::string_view s) {
  size_t i = 0;
  while (i < s.size() && IsBlank(s[i])) ++i;
  return std::string(s.substr(i));
}

std::string Trim(std::string_view s) { return TrimLeft(TrimRight(s)); }

}  // namespace vy
