/*
 * Gives SQLite the text order, conversions and arithmetic of SQL Server: RegisterFunctions
 * installs the SSCI collation and the SQL functions on a connection, which has to happen before a
 * statement names them. Texts are handled as GBK bytes, so loops over characters step by CharLen
 * and letters are folded just where they stand as single bytes. The SQL functions read their
 * arguments through Arg or TextOf, mostly answer NULL for a NULL argument, and report a refusal
 * through Error, which fails the statement. Rounding of reals mostly goes through decimal text
 * (DoubleText, then RoundDecimalText) so that binary noise does not decide a half. The functions
 * exported to C++ share these helpers, so both sides compare, match and round alike.
 */
#include "platform/sqlserver/Functions.h"

#include <sqlite3.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <string>

#include "platform/sqlserver/Types.h"
#include "platform/text/Gbk.h"

namespace vy::sql {
namespace {

// The range of a GBK lead byte; 0x80 and 0xFF count as single-byte characters.
inline bool Lead(unsigned char c) { return c >= 0x81 && c <= 0xFE; }
// Needs i < n. A lead byte in the last position counts as one byte, so a loop stepping by this
// length ends exactly at n and reads nothing past it. The trail byte itself is not examined.
inline size_t CharLen(const char* s, size_t n, size_t i) { return (Lead(s[i]) && i + 1 < n) ? 2 : 1; }
// Folds ASCII capitals alone: 'A' (65) becomes 'a' (97). A GBK trail byte can have the value of a
// letter, so callers must know that the byte is a character of its own, or check the match
// afterwards as FindChars does.
inline unsigned char Fold(unsigned char c) { return (c >= 'A' && c <= 'Z') ? c + 32 : c; }

// --- SSCI ------------------------------------------------------------------
// Index seeks and sorts call the collation millions of times on keys of plain
// ASCII: those are compared eight bytes at a time, without looking for
// trailing blanks first. The first byte above 0x7F, or a first difference at
// a blank, hands over to the character-wise comparison of the texts without
// their trailing blanks from there (everything before was single-byte
// characters that compared equal).

inline uint64_t Load8(const unsigned char* p) {
  uint64_t w;
  // The copy makes an unaligned address legal. The word keeps the machine's byte order, which is
  // why ByteAt and FirstDifference look at the endianness. The caller guarantees eight readable
  // bytes.
  std::memcpy(&w, p, 8);
  return w;
}
// The top bit of each byte: one AND with a word tells whether any of its eight bytes lies outside
// ASCII.
constexpr uint64_t kHighBits = 0x8080808080808080ULL;
// Multiplied by a byte value, this repeats the value in all eight bytes.
constexpr uint64_t kByteOnes = 0x0101010101010101ULL;

// Eight bytes below 0x80 with 'A'..'Z' folded to 'a'..'z' (no byte carries
// into the next one: each stays below 0x100 in the sums).
inline uint64_t FoldAscii8(uint64_t w) {
  // Adds 0x3F to each byte, so its top bit is set from 'A' on (0x41 + 0x3F = 0x80). The next sum
  // adds 0x25, which sets the top bit from '[' on (0x5B + 0x25 = 0x80).
  const uint64_t fromA = w + kByteOnes * (0x80 - 'A');
  const uint64_t pastZ = w + kByteOnes * (0x80 - 'Z' - 1);
  // The top bit survives just for bytes from 'A' to 'Z'; moved down two places it is 0x20, the
  // distance to the small letter. 'M' 0x4D becomes 0x6D, 'm', and a byte that is no capital stays
  // as it was.
  return w | (((fromA & ~pastZ) & kHighBits) >> 2);
}

// The byte at offset k (in memory order) of a word loaded by Load8.
inline unsigned char ByteAt(uint64_t w, int k) {
  if constexpr (std::endian::native == std::endian::little) return static_cast<unsigned char>(w >> (8 * k));
  return static_cast<unsigned char>(w >> (56 - 8 * k));
}
// The offset of the first byte (in memory order) where two words differ.
inline int FirstDifference(uint64_t x, uint64_t y) {
  // The words must differ, since the count of zero bits is undefined for 0. A lowest differing bit
  // at 17 gives 17 / 8 = 2, the third byte in memory.
  if constexpr (std::endian::native == std::endian::little) return __builtin_ctzll(x ^ y) / 8;
  return __builtin_clzll(x ^ y) / 8;
}

// The size without trailing blanks, 0 for a text of blanks alone. GBK trail bytes start at 0x40,
// so removing 0x20 from the end cannot split a character.
inline size_t TrimmedSize(const unsigned char* p, size_t n) {
  while (n >= 8 && Load8(p + n - 8) == kByteOnes * ' ') n -= 8;
  while (n > 0 && p[n - 1] == ' ') --n;
  return n;
}

// From i on, where both texts stand on a character boundary and all before
// compared equal; na and nb without trailing blanks.
int CompareSsciFrom(const unsigned char* a, size_t na, const unsigned char* b, size_t nb, size_t i) {
  // Equal bytes keep both texts on the same character boundaries: skip them.
  size_t m = na < nb ? na : nb;
  // Stops at the first character that differs or needs the full rules, with i on its first byte.
  // Bytes that differ just in case also stop here; the loop below folds them.
  while (i < m && a[i] == b[i]) {
    if (Lead(a[i]) && i + 1 < m) {
      // Same lead byte, different trail byte: i stays on the lead byte so that the loop below
      // compares the two characters whole. Stepping onto the trail byte would make it look like a
      // character and fold it.
      if (a[i + 1] != b[i + 1]) break;
      i += 2;
    } else if (Lead(a[i])) {
      // The same byte may be a lone lead in the shorter text and begin a full character in the
      // longer one, so the loop below decides.
      break;  // a lone lead byte at the end of one of them
    } else {
      ++i;
    }
  }
  size_t j = i;
  while (i < na && j < nb) {
    unsigned char x = a[i], y = b[j];
    if (Lead(x) && i + 1 < na) {
      // against a single byte; equal first bytes: b ends there, so b < a
      if (!(Lead(y) && j + 1 < nb)) return x < y ? -1 : 1;
      if (x != y) return x < y ? -1 : 1;
      unsigned char x2 = a[i + 1], y2 = b[j + 1];
      // Trail bytes are compared unfolded: two double-byte characters whose trail bytes are 'A'
      // and 'a' are different characters.
      if (x2 != y2) return x2 < y2 ? -1 : 1;
      i += 2;
      j += 2;
      continue;
    }
    if (Lead(y) && j + 1 < nb) {
      return x <= y ? -1 : 1;  // equal first bytes: a ends there, so a < b
    }
    // Both characters are single bytes from here on, so folding is valid.
    x = Fold(x);
    y = Fold(y);
    if (x != y) return x < y ? -1 : 1;
    ++i;
    ++j;
  }
  // One text ended first. Both were trimmed, so what is left of the other holds something besides
  // blanks and makes it the greater.
  if (i < na) return 1;
  if (j < nb) return -1;
  return 0;
}

// The bytes before i are ASCII and equal folded: every position up to i is
// a character boundary of both, and so is i cut to the shorter trimmed text.
[[gnu::noinline]] int CompareSsciTrimmed(const unsigned char* a, size_t sa, const unsigned char* b, size_t sb,
                                         size_t i) {
  const size_t na = TrimmedSize(a, sa), nb = TrimmedSize(b, sb);
  // i can lie beyond a trimmed end. With "ab" and eight blanks against "ab", six blanks and a
  // double-byte character, i is 8 but the first text is trimmed to 2, so the comparison starts at
  // 2 and finds the first text the smaller.
  return CompareSsciFrom(a, na, b, nb, std::min(i, std::min(na, nb)));
}

// The order behind the collation and CompareSsci: negative, 0 or positive. Whole words are
// compared first, then the last bytes below eight, then the surplus of the longer text. Both loops
// hold that everything before i is ASCII and equal when folded, which CompareSsciTrimmed relies
// on. "ABC  " and "abc" give 0.
inline int Ssci(const unsigned char* a, size_t sa, const unsigned char* b, size_t sb) {
  const size_t m = sa < sb ? sa : sb;
  size_t i = 0;
  for (; i + 8 <= m; i += 8) {
    uint64_t x = Load8(a + i), y = Load8(b + i);
    // A character may begin inside this word, so the slow comparison starts at the word's
    // beginning, which is known to be a character boundary.
    if ((x | y) & kHighBits) return CompareSsciTrimmed(a, sa, b, sb, i);
    if (x == y) continue;
    x = FoldAscii8(x);
    y = FoldAscii8(y);
    if (x != y) {
      const int k = FirstDifference(x, y);
      const unsigned char cx = ByteAt(x, k), cy = ByteAt(y, k);
      // A blank here may be a trailing one, which must not take part. "a" padded to eight bytes
      // against "a", a tab and six letters: by bytes the tab (0x09) is below the blank (0x20), but
      // trimmed the first text ends after "a" and is the smaller.
      if (cx == ' ' || cy == ' ') return CompareSsciTrimmed(a, sa, b, sb, i);
      return cx < cy ? -1 : 1;
    }
  }
  for (; i < m; ++i) {
    unsigned char x = a[i], y = b[i];
    if ((x | y) & 0x80) return CompareSsciTrimmed(a, sa, b, sb, i);
    if (x == y) continue;
    x = Fold(x);
    y = Fold(y);
    if (x == y) continue;
    // The same case as in the word loop: the blank may belong to the trailing blanks of its text.
    if (x == ' ' || y == ' ') return CompareSsciTrimmed(a, sa, b, sb, i);
    return x < y ? -1 : 1;
  }
  // Equal as far as the shorter goes: the longer is greater unless the rest
  // of it is blanks (the equal parts end in the same blanks).
  if (sa == sb) return 0;
  const unsigned char* t = sa > sb ? a : b;
  const size_t e = sa > sb ? sa : sb;
  for (size_t k = m; k < e; ++k)
    if (t[k] != ' ') return sa > sb ? 1 : -1;
  return 0;
}

std::string_view Arg(sqlite3_value* v) {
  // The text must be fetched before its size is asked for, because fetching it can convert the
  // value and change the size. The view points into SQLite's storage: it is good during the call
  // and until the same value is converted again. A NULL gives an empty view.
  const unsigned char* t = sqlite3_value_text(v);
  return std::string_view(reinterpret_cast<const char*>(t), t ? sqlite3_value_bytes(v) : 0);
}

// Number to text the way SQL Server converts int and float to char.
std::string NumberText(sqlite3_value* v) {
  char buf[64];
  if (sqlite3_value_type(v) == SQLITE_INTEGER) {
    snprintf(buf, sizeof buf, "%lld", static_cast<long long>(sqlite3_value_int64(v)));
  } else {
    double d = sqlite3_value_double(v);
    // Fifteen significant digits hide binary noise: 0.1 + 0.2 becomes "0.3". A whole real has no
    // decimals, so 2.0 becomes "2", and a very large one appears with an exponent.
    snprintf(buf, sizeof buf, "%.15g", d);
  }
  return buf;
}

// An own copy of the argument's text. Numbers go through NumberText because SQLite's own text of
// the real 2 would be "2.0". A caller that just reads a text can use Arg and save the copy.
std::string TextOf(sqlite3_value* v) {
  int t = sqlite3_value_type(v);
  if (t == SQLITE_INTEGER || t == SQLITE_FLOAT) return NumberText(v);
  return std::string(Arg(v));
}

void SetText(sqlite3_context* c, const std::string& s) {
  // SQLITE_TRANSIENT makes SQLite copy the bytes before this returns; callers pass local strings
  // that are gone afterwards.
  sqlite3_result_text(c, s.data(), static_cast<int>(s.size()), SQLITE_TRANSIENT);
}

void Error(sqlite3_context* c, const std::string& m) { sqlite3_result_error(c, m.data(), static_cast<int>(m.size())); }

bool AnyNull(int argc, sqlite3_value** argv) {
  for (int i = 0; i < argc; ++i)
    if (sqlite3_value_type(argv[i]) == SQLITE_NULL) return true;
  return false;
}

std::string Shorten(std::string_view s) { return GbkLeft(s, 60); }

// Takes off blanks and tabs at both ends. Line breaks stay, so a number followed by one is refused
// by the parsers.
std::string_view TrimBlanks(std::string_view s) {
  size_t b = 0, e = s.size();
  while (b < e && (s[b] == ' ' || s[b] == '\t')) ++b;
  while (e > b && (s[e - 1] == ' ' || s[e - 1] == '\t')) --e;
  return s.substr(b, e - b);
}

// Whole-text integer: optional sign and digits, blanks around.
bool ParseInt(std::string_view s, long long* out) {
  s = TrimBlanks(s);
  if (s.empty()) return false;
  size_t i = 0;
  bool neg = false;
  if (s[0] == '+' || s[0] == '-') {
    neg = s[0] == '-';
    i = 1;
  }
  // A sign without digits is no number. On a false return, here and below, *out has not been
  // written.
  if (i >= s.size()) return false;
  long long v = 0;
  for (; i < s.size(); ++i) {
    if (s[i] < '0' || s[i] > '9') return false;
    if (v > 922337203685477580LL) return false;
    v = v * 10 + (s[i] - '0');
  }
  *out = neg ? -v : v;
  return true;
}

// Whole-text decimal or float number.
bool ParseNumber(std::string_view s, double* out, bool allowExp = true) {
  s = TrimBlanks(s);
  if (s.empty()) return false;
  size_t i = 0;
  if (s[0] == '+' || s[0] == '-') i = 1;
  bool digits = false;
  while (i < s.size() && s[i] >= '0' && s[i] <= '9') ++i, digits = true;
  if (i < s.size() && s[i] == '.') {
    ++i;
    while (i < s.size() && s[i] >= '0' && s[i] <= '9') ++i, digits = true;
  }
  // At least one digit is needed on either side of the point: "5." and ".5" pass, "." and "+" do
  // not.
  if (!digits) return false;
  if (allowExp && i < s.size() && (s[i] == 'e' || s[i] == 'E')) {
    size_t j = i + 1;
    if (j < s.size() && (s[j] == '+' || s[j] == '-')) ++j;
    // An exponent mark needs digits after it, so "1e" and "1e+" are refused as a whole and not
    // read as 1.
    if (j >= s.size() || s[j] < '0' || s[j] > '9') return false;
    while (j < s.size() && s[j] >= '0' && s[j] <= '9') ++j;
    i = j;
  }
  // The whole text must have been used up. The scan comes before strtod because strtod would also
  // take a leading part, "inf" or hexadecimal; the copy gives it the terminating zero that a view
  // lacks.
  if (i != s.size()) return false;
  *out = std::strtod(std::string(s).c_str(), nullptr);
  return true;
}

std::string ConvFailed(std::string_view v, const char* type) {
  return "Conversion failed when converting the varchar value '" + Shorten(v) + "' to data type " + type + ".";
}

// Positions of characters: byte offset of each character start.
void CharStarts(std::string_view s, std::vector<size_t>* out) {
  // One offset per character and none for the end, so callers take s.size() as the end of the last
  // one. 'A', a double-byte character and 'B' give 0, 1 and 3.
  out->clear();
  for (size_t i = 0; i < s.size(); i += CharLen(s.data(), s.size(), i)) out->push_back(i);
}

int Collate(void*, int na, const void* pa, int nb, const void* pb) {
  return Ssci(static_cast<const unsigned char*>(pa), static_cast<size_t>(na), static_cast<const unsigned char*>(pb),
              static_cast<size_t>(nb));
}

// --- string functions ------------------------------------------------------

void FnLen(sqlite3_context* c, int argc, sqlite3_value** argv) {
  if (AnyNull(argc, argv)) return sqlite3_result_null(c);
  std::string s = TextOf(argv[0]);
  // Trailing blanks do not count, and a double-byte character counts once: a double-byte
  // character, "a" and two blanks give 2. A number is measured by its text.
  size_t e = s.size();
  while (e > 0 && s[e - 1] == ' ') --e;
  long long n = 0;
  for (size_t i = 0; i < e; i += CharLen(s.data(), e, i)) ++n;
  sqlite3_result_int64(c, n);
}

void FnDataLength(sqlite3_context* c, int argc, sqlite3_value** argv) {
  if (AnyNull(argc, argv)) return sqlite3_result_null(c);
  int t = sqlite3_value_type(argv[0]);
  // The storage size of the type and not the length of the digits: 4 for an integer, 8 for a real.
  // A text gives its bytes, trailing blanks included.
  if (t == SQLITE_INTEGER) return sqlite3_result_int(c, 4);
  if (t == SQLITE_FLOAT) return sqlite3_result_int(c, 8);
  sqlite3_result_int64(c, static_cast<long long>(Arg(argv[0]).size()));
}

// Characters [from, from+count) of s, counted from 0.
std::string SubChars(const std::string& s, long long from, long long count) {
  std::vector<size_t> st;
  CharStarts(s, &st);
  long long n = static_cast<long long>(st.size());
  // Positions before the text use up part of the count. Substring of 'abcdef' from -1 for 4
  // arrives as from -2 and count 4; count becomes 2 and the result is "ab".
  if (from < 0) {
    count += from;
    from = 0;
  }
  if (count <= 0 || from >= n) return "";
  long long to = from + count > n ? n : from + count;
  // There is no start offset for position n, so a range that reaches the end takes the size of the
  // text.
  size_t b = st[from], e = to >= n ? s.size() : st[to];
  return s.substr(b, e - b);
}

void FnLeft(sqlite3_context* c, int argc, sqlite3_value** argv) {
  if (AnyNull(argc, argv)) return sqlite3_result_null(c);
  long long n = sqlite3_value_int64(argv[1]);
  if (n < 0) return Error(c, "Invalid length parameter passed to the left function.");
  const int t = sqlite3_value_type(argv[0]);
  if (t == SQLITE_INTEGER || t == SQLITE_FLOAT) return SetText(c, SubChars(TextOf(argv[0]), 0, n));
  // A text is cut where it lies: a grouping or a condition calls this once
  // for every row.
  std::string_view s = Arg(argv[0]);
  size_t e = 0;
  // Walks n characters and stops at the end of the text, so a larger n returns the whole of it.
  for (long long k = 0; k < n && e < s.size(); ++k) e += CharLen(s.data(), s.size(), e);
  // A null pointer would make the result NULL. The literal keeps a result of no characters an
  // empty text even when the argument has no storage.
  sqlite3_result_text(c, e ? s.data() : "", static_cast<int>(e), SQLITE_TRANSIENT);
}

void FnRight(sqlite3_context* c, int argc, sqlite3_value** argv) {
  if (AnyNull(argc, argv)) return sqlite3_result_null(c);
  long long n = sqlite3_value_int64(argv[1]);
  if (n < 0) return Error(c, "Invalid length parameter passed to the right function.");
  std::string s = TextOf(argv[0]);
  std::vector<size_t> st;
  CharStarts(s, &st);
  long long total = static_cast<long long>(st.size());
  // The start is the character n places before the end: 'abcde' with 2 starts at 3 and gives "de".
  // When n exceeds the length the start is 0 and the whole text comes back.
  SetText(c, SubChars(s, total - n < 0 ? 0 : total - n, n));
}

void FnSubstring(sqlite3_context* c, int argc, sqlite3_value** argv) {
  if (AnyNull(argc, argv)) return sqlite3_result_null(c);
  long long start = sqlite3_value_int64(argv[1]), len = sqlite3_value_int64(argv[2]);
  if (len < 0) return Error(c, "Invalid length parameter passed to the substring function.");
  // SQL counts from 1 and SubChars from 0. A start below 1 becomes negative here and shortens the
  // result there.
  SetText(c, SubChars(TextOf(argv[0]), start - 1, len));
}

void FnStuff(sqlite3_context* c, int argc, sqlite3_value** argv) {
  if (AnyNull(argc, argv)) return sqlite3_result_null(c);
  std::string s = TextOf(argv[0]);
  long long start = sqlite3_value_int64(argv[1]), len = sqlite3_value_int64(argv[2]);
  std::vector<size_t> st;
  CharStarts(s, &st);
  long long n = static_cast<long long>(st.size());
  // A start outside the text gives NULL, so an empty text gives NULL for any start.
  if (start < 1 || start > n || len < 0) return sqlite3_result_null(c);
  // The end is cut to the text. 'abcdef' with start 2, length 3 and 'xy': the end is character 4,
  // so bytes 1 to 4 are replaced and the result is "axyef".
  long long endc = start - 1 + len > n ? n : start - 1 + len;
  size_t b = st[start - 1], e = endc >= n ? s.size() : st[endc];
  SetText(c, s.substr(0, b) + TextOf(argv[3]) + s.substr(e));
}

// Case-insensitive (as SSCI) search of f in s from character start; 1-based
// character position or 0.
long long FindChars(std::string_view f, std::string_view s, long long start) {
  if (f.empty()) return 0;
  long long pos = 1;
  for (size_t i = 0; i < s.size(); i += CharLen(s.data(), s.size(), i), ++pos) {
    // Positions before start are still stepped through, because pos counts characters and their
    // widths are known just by walking.
    if (pos < start) continue;
    if (s.size() - i < f.size()) break;
    bool eq = true;
    for (size_t k = 0; k < f.size(); ++k) {
      // A first test byte by byte. Folding trail bytes as well, it can accept too much but cannot
      // miss a match.
      if (Fold(s[i + k]) != Fold(f[k])) {
        eq = false;
        break;
      }
    }
    // A fold is only valid on single-byte characters; compare exactly when
    // the text has double-byte characters in the match.
    if (eq) {
      // Walks the match by characters of f. A double-byte character must be equal byte for byte,
      // and both texts must have characters of the same width in the same places; otherwise a lone
      // lead byte in f would match the first half of a character in s.
      for (size_t k = 0; k < f.size(); k += CharLen(f.data(), f.size(), k)) {
        if (CharLen(f.data(), f.size(), k) == 2 && (s[i + k] != f[k] || s[i + k + 1] != f[k + 1])) eq = false;
        if (CharLen(s.data(), s.size(), i + k) != CharLen(f.data(), f.size(), k)) eq = false;
        if (!eq) break;
      }
    }
    if (eq) return pos;
  }
  return 0;
}

void FnCharIndex(sqlite3_context* c, int argc, sqlite3_value** argv) {
  if (AnyNull(argc, argv)) return sqlite3_result_null(c);
  long long start = argc > 2 ? sqlite3_value_int64(argv[2]) : 1;
  // The position returned counts from the beginning of the text, also when the search starts
  // later. A start below 1 searches from the first character.
  sqlite3_result_int64(c, FindChars(TextOf(argv[0]), TextOf(argv[1]), start < 1 ? 1 : start));
}

void FnCase(sqlite3_context* c, int argc, sqlite3_value** argv, bool upper) {
  if (AnyNull(argc, argv)) return sqlite3_result_null(c);
  std::string s = TextOf(argv[0]);
  // Stepping by characters keeps trail bytes out of the case change; a lead byte is no letter and
  // passes through unchanged.
  for (size_t i = 0; i < s.size(); i += CharLen(s.data(), s.size(), i)) {
    unsigned char ch = s[i];
    if (upper && ch >= 'a' && ch <= 'z') s[i] = static_cast<char>(ch - 32);
    if (!upper && ch >= 'A' && ch <= 'Z') s[i] = static_cast<char>(ch + 32);
  }
  SetText(c, s);
}
void FnUpper(sqlite3_context* c, int argc, sqlite3_value** argv) { FnCase(c, argc, argv, true); }
void FnLower(sqlite3_context* c, int argc, sqlite3_value** argv) { FnCase(c, argc, argv, false); }

void FnReplace(sqlite3_context* c, int argc, sqlite3_value** argv) {
  if (AnyNull(argc, argv)) return sqlite3_result_null(c);
  std::string s = TextOf(argv[0]), f = TextOf(argv[1]), r = TextOf(argv[2]);
  if (f.empty()) return SetText(c, s);
  std::string out;
  std::vector<size_t> st;
  CharStarts(s, &st);
  size_t i = 0;
  while (i < s.size()) {
    // Searches what is left after the last match, with the case rules of FindChars. The position p
    // is in characters of that rest, so the offsets in sub turn it into bytes.
    long long p = FindChars(f, std::string_view(s).substr(i), 1);
    if (p == 0) break;
    std::vector<size_t> sub;
    CharStarts(std::string_view(s).substr(i), &sub);
    size_t at = i + sub[p - 1];
    out.append(s, i, at - i);
    out += r;
    // Goes on after the matched text and not inside the replacement, so replacing 'a' by 'aa'
    // ends. A match covers whole characters, so i stays on a character boundary.
    i = at + f.size();
  }
  out.append(s, i, std::string::npos);
  SetText(c, out);
}

void FnSpace(sqlite3_context* c, int argc, sqlite3_value** argv) {
  if (AnyNull(argc, argv)) return sqlite3_result_null(c);
  long long n = sqlite3_value_int64(argv[0]);
  if (n < 0) return sqlite3_result_null(c);
  // 8000 bytes is the longest CHAR or VARCHAR(n) of SQL Server.
  if (n > 8000) n = 8000;
  SetText(c, std::string(static_cast<size_t>(n), ' '));
}

void FnReplicate(sqlite3_context* c, int argc, sqlite3_value** argv) {
  if (AnyNull(argc, argv)) return sqlite3_result_null(c);
  long long n = sqlite3_value_int64(argv[1]);
  if (n < 0) return sqlite3_result_null(c);
  // Whole copies are added while the result stays within 8000 bytes; a copy is not cut. A text of
  // three bytes stops at 2666 copies, 7998 bytes.
  std::string s = TextOf(argv[0]), out;
  while (n-- > 0 && out.size() + s.size() <= 8000) out += s;
  SetText(c, out);
}

void FnChr(sqlite3_context* c, int argc, sqlite3_value** argv) {
  if (AnyNull(argc, argv)) return sqlite3_result_null(c);
  long long n = sqlite3_value_int64(argv[0]);
  // One byte comes out, whatever it is. A value from 129 up can be half of a GBK character, which
  // joining two such results with '+' completes.
  if (n < 0 || n > 255) return sqlite3_result_null(c);
  SetText(c, std::string(1, static_cast<char>(n)));
}

void FnAscii(sqlite3_context* c, int argc, sqlite3_value** argv) {
  if (AnyNull(argc, argv)) return sqlite3_result_null(c);
  std::string s = TextOf(argv[0]);
  if (s.empty()) return sqlite3_result_null(c);
  // The cast keeps bytes above 127 positive. A double-byte character gives its lead byte.
  sqlite3_result_int(c, static_cast<unsigned char>(s[0]));
}

// --- arithmetic ------------------------------------------------------------

// A text operand of arithmetic converted as SQL Server converts it to the
// other operand's type (int unless the other is a decimal or float).
bool ToNumber(sqlite3_context* c, sqlite3_value* v, bool wantInt, sqlite3_value** out, long long* i, double* d,
              bool* isInt) {
  (void)out;
  // isInt tells whether i or d was filled. On false the error is already set on the context, so
  // the caller must just return. NULL has to be excluded beforehand; it would be treated as an
  // empty text here.
  int t = sqlite3_value_type(v);
  if (t == SQLITE_INTEGER) {
    *i = sqlite3_value_int64(v);
    *isInt = true;
    return true;
  }
  if (t == SQLITE_FLOAT) {
    *d = sqlite3_value_double(v);
    *isInt = false;
    return true;
  }
  std::string_view s = Arg(v);
  // The other operand decides: '1.5' + 1 is refused because '1.5' is no integer, while '1.5' + 1.0
  // gives 2.5.
  if (wantInt) {
    if (ParseInt(s, i)) {
      *isInt = true;
      return true;
    }
    Error(c, ConvFailed(s, "int"));
    return false;
  }
  if (ParseNumber(s, d)) {
    *isInt = false;
    return true;
  }
  Error(c, "Error converting data type varchar to numeric.");
  return false;
}

void Arith(sqlite3_context* c, sqlite3_value** argv, char op) {
  if (sqlite3_value_type(argv[0]) == SQLITE_NULL || sqlite3_value_type(argv[1]) == SQLITE_NULL)
    return sqlite3_result_null(c);
  int ta = sqlite3_value_type(argv[0]), tb = sqlite3_value_type(argv[1]);
  bool textA = ta == SQLITE_TEXT || ta == SQLITE_BLOB, textB = tb == SQLITE_TEXT || tb == SQLITE_BLOB;
  // Two texts are joined before any number is looked for, so '1' + '2' is '12'. The other
  // operators refuse two texts below.
  if (op == '+' && textA && textB) {
    std::string_view a = Arg(argv[0]), b = Arg(argv[1]);
    std::string r;
    r.reserve(a.size() + b.size());
    r.append(a);
    r.append(b);
    return SetText(c, r);
  }
  if (textA && textB) return Error(c, "The data types varchar and varchar are incompatible in the operator.");
  // The text side takes the other side's type.
  bool wantIntA = tb == SQLITE_INTEGER, wantIntB = ta == SQLITE_INTEGER;
  long long ia = 0, ib = 0;
  double da = 0, db = 0;
  bool intA = false, intB = false;
  if (!ToNumber(c, argv[0], wantIntA, nullptr, &ia, &da, &intA)) return;
  if (!ToNumber(c, argv[1], wantIntB, nullptr, &ib, &db, &intB)) return;
  // Two integers stay integers: 7 / 2 is 3 and -7 / 2 is -3, as SQL Server divides, and a
  // remainder takes the sign of the left operand.
  if (intA && intB) {
    long long r = 0;
    switch (op) {
      case '+': r = ia + ib; break;
      case '-': r = ia - ib; break;
      case '*': r = ia * ib; break;
      case '/':
        if (ib == 0) return Error(c, "Divide by zero error encountered.");
        r = ia / ib;
        break;
      case '%':
        if (ib == 0) return Error(c, "Divide by zero error encountered.");
        r = ia % ib;
        break;
    }
    return sqlite3_result_int64(c, r);
  }
  // With one real operand both are computed as doubles: 7 / 2.0 is 3.5.
  double x = intA ? static_cast<double>(ia) : da, y = intB ? static_cast<double>(ib) : db, r = 0;
  switch (op) {
    case '+': r = x + y; break;
    case '-': r = x - y; break;
    case '*': r = x * y; break;
    case '/':
      // A division of doubles would not stop by itself but give an infinity, so zero is tested
      // here as for integers.
      if (y == 0) return Error(c, "Divide by zero error encountered.");
      r = x / y;
      break;
    case '%':
      if (y == 0) return Error(c, "Divide by zero error encountered.");
      r = std::fmod(x, y);
      break;
  }
  sqlite3_result_double(c, r);
}

void FnPlus(sqlite3_context* c, int, sqlite3_value** argv) { Arith(c, argv, '+'); }
void FnSub(sqlite3_context* c, int, sqlite3_value** argv) { Arith(c, argv, '-'); }
void FnMul(sqlite3_context* c, int, sqlite3_value** argv) { Arith(c, argv, '*'); }
void FnDiv(sqlite3_context* c, int, sqlite3_value** argv) { Arith(c, argv, '/'); }
void FnMod(sqlite3_context* c, int, sqlite3_value** argv) { Arith(c, argv, '%'); }

// --- conversions -----------------------------------------------------------

// CAST(x AS INT) and writes into INT columns.
void FnInt(sqlite3_context* c, int argc, sqlite3_value** argv) {
  if (AnyNull(argc, argv)) return sqlite3_result_null(c);
  int t = sqlite3_value_type(argv[0]);
  long long v = 0;
  if (t == SQLITE_INTEGER) {
    v = sqlite3_value_int64(argv[0]);
  } else if (t == SQLITE_FLOAT) {
    double d = sqlite3_value_double(argv[0]);
    // The bounds lie one outside INT because the cast drops the decimals: 2147483647.9 still
    // becomes 2147483647. Casting a double beyond the target's range is undefined, so this comes
    // first. The negated form also refuses NaN.
    if (!(d > -2147483649.0 && d < 2147483648.0))
      return Error(c, "Arithmetic overflow error converting expression to data type int.");
    v = static_cast<long long>(d);
  } else {
    std::string_view s = Arg(argv[0]);
    // A blank text converts to 0, as in SQL Server; ParseInt alone would refuse it.
    if (TrimBlanks(s).empty()) {
      v = 0;
    } else if (!ParseInt(s, &v)) {
      return Error(c, ConvFailed(s, "int"));
    }
  }
  // Integers and texts arrive here as 64-bit values and have not been held to the INT range yet.
  if (v < -2147483648LL || v > 2147483647LL)
    return Error(c, "Arithmetic overflow error converting expression to data type int.");
  sqlite3_result_int64(c, v);
}

// The double written with 15 significant digits: what a computed value
// is rounded from.
std::string DoubleText(double d) {
  char buf[64];
  // 2.675 is stored slightly below its value, but fifteen digits print it as "2.675", so rounding
  // to two decimals gives 2.68 as decimal arithmetic does.
  snprintf(buf, sizeof buf, "%.15g", d);
  // RoundDecimalText takes no exponent, so such a number is printed again in plain form: 1e-5
  // first gives "1e-05", then "0.000010000000000".
  if (std::strchr(buf, 'e') || std::strchr(buf, 'E')) snprintf(buf, sizeof buf, "%.15f", d);
  return buf;
}

// A decimal text rounded to numeric(p,s): the general path.
bool RoundToNumeric(const std::string& text, int p, int s, double* out, std::string* err) {
  std::string r;
  if (!RoundDecimalText(text, s, &r)) {
    *err = "Error converting data type varchar to numeric.";
    return false;
  }
  // Integer digits may not exceed p - s.
  size_t b = (r[0] == '-' || r[0] == '+') ? 1 : 0;
  size_t dot = r.find('.');
  size_t intDigits = (dot == std::string::npos ? r.size() : dot) - b;
  while (intDigits > 0 && r[b] == '0') ++b, --intDigits;
  // Counted after rounding and without leading zeros. For numeric(5,2), 999.995 has three integer
  // digits but rounds to 1000.00, whose four exceed 5 - 2. On a refusal *out is untouched and *err
  // is set.
  if (static_cast<int>(intDigits) > p - s) {
    *err = "Arithmetic overflow error converting numeric to data type numeric.";
    return false;
  }
  *out = std::strtod(r.c_str(), nullptr);
  return true;
}

// A plain decimal text of at most 15 digits rounded to s decimals in integer
// arithmetic; false when the text is anything else (the general path takes it).
bool FastDecimal(std::string_view v, int p, int s, double* out, bool* overflow) {
  static const long long pow10[] = {1LL,
                                    10LL,
                                    100LL,
                                    1000LL,
                                    10000LL,
                                    100000LL,
                                    1000000LL,
                                    10000000LL,
                                    100000000LL,
                                    1000000000LL,
                                    10000000000LL,
                                    100000000000LL,
                                    1000000000000LL,
                                    10000000000000LL,
                                    100000000000000LL,
                                    1000000000000000LL,
                                    10000000000000000LL,
                                    100000000000000000LL,
                                    1000000000000000000LL};
  // Keeps the scale within the range for which the table and the exact division at the end hold.
  if (s < 0 || s > 15) return false;
  const char* c = v.data();
  const char* const e = c + v.size();
  bool neg = false;
  if (c < e && (*c == '-' || *c == '+')) neg = *c++ == '-';
  auto digit = [](char ch) { return static_cast<unsigned>(ch - '0') <= 9; };
  // [digits][.[digits]] and nothing else, read in one pass; leading zeros of
  // the integer part do not count among the at most 15 digits, every decimal
  // does. Trailing zeros of the decimals change neither the value nor its
  // rounding: m is kept as it stood after the last other decimal.
  const char* const intBegin = c;
  while (c < e && *c == '0') ++c;
  // Digits are counted from here, so "000123" uses three of the fifteen.
  const char* const sig = c;
  unsigned long long m = 0;  // wraps only past 15 digits, which are refused
  for (; c < e && digit(*c); ++c) m = m * 10 + static_cast<unsigned>(*c - '0');
  long digits = c - sig;
  bool any = c > intBegin;
  unsigned long long kept = m;
  int frac = 0;
  if (c < e && *c == '.') {
    const char* const fracBegin = ++c;
    for (; c < e && digit(*c); ++c) {
      m = m * 10 + static_cast<unsigned>(*c - '0');
      // For "1.500" m runs on to 1500 while kept stays 15 with frac 1. Without this, trailing
      // zeros would go into the division below as decimals to be rounded off.
      if (*c != '0') kept = m, frac = static_cast<int>(c - fracBegin) + 1;
    }
    digits += c - fracBegin;
    any = any || c > fracBegin;
  }
  // Anything left over, such as an exponent, a text without digits or one with more than fifteen
  // counted digits, goes to the general path.
  if (c != e || !any || digits > 15) return false;
  m = kept;
  long long q = m;
  // 12.345 with s = 2: m is 12345 and frac 3, so d is 10, q is 1234 and the remainder 5 doubled
  // reaches 10; q becomes 1235, which is 12.35. The sign is kept apart, so halves round away from
  // zero.
  if (frac > s) {
    long long d = pow10[frac - s];
    q = m / d;
    if ((m % d) * 2 >= d) ++q;
    frac = s;
  }
  // q has frac decimals (<= s); the integer digits may not exceed p - s
  if (p - s + frac <= 18 && q >= pow10[p - s + frac]) {
    *overflow = true;
    // True means that the text has been decided, not that it fits: overflow must be looked at
    // before *out, which has no value in this case. With p = 5 and s = 2, 999.995 gives q =
    // 100000, which reaches 10 to the 5th.
    return true;
  }
  // Both numbers are at most 10 to the 15th and therefore exact as doubles, so this one division
  // gives the double nearest to the decimal, the same that strtod would read.
  double r = static_cast<double>(q) / static_cast<double>(pow10[frac]);
  *out = neg ? -r : r;
  return true;
}

// ss_num(x, p, s): to numeric(p,s), rounding half away from zero.
void FnNum(sqlite3_context* c, int argc, sqlite3_value** argv) {
  if (sqlite3_value_type(argv[0]) == SQLITE_NULL) return sqlite3_result_null(c);
  int p = argc > 1 ? sqlite3_value_int(argv[1]) : 18, s = argc > 2 ? sqlite3_value_int(argv[2]) : 0;
  int t = sqlite3_value_type(argv[0]);
  std::string text;
  // A real and a text have paths of their own with shortcuts for the common case; an integer is
  // written out and takes the general path, which supplies the decimals and checks the precision.
  if (t == SQLITE_FLOAT) {
    double d = 0;
    std::string err;
    if (!FitNumericDouble(sqlite3_value_double(argv[0]), p, s, &d, &err)) return Error(c, err);
    return sqlite3_result_double(c, d);
  }
  if (t == SQLITE_INTEGER) {
    text = std::to_string(sqlite3_value_int64(argv[0]));
  } else {
    double d = 0;
    std::string err;
    if (!FitNumeric(Arg(argv[0]), p, s, &d, &err)) return Error(c, err);
    return sqlite3_result_double(c, d);
  }
  double d = 0;
  std::string err;
  if (!RoundToNumeric(text, p, s, &d, &err)) return Error(c, err);
  sqlite3_result_double(c, d);
}

// ss_dec(x, s): rounds a number for a comparison of decimal arithmetic.
void FnDec(sqlite3_context* c, int argc, sqlite3_value** argv) {
  if (AnyNull(argc, argv)) return sqlite3_result_null(c);
  int t = sqlite3_value_type(argv[0]);
  // An integer has no decimals to round and keeps its type.
  if (t == SQLITE_INTEGER) return sqlite3_result_int64(c, sqlite3_value_int64(argv[0]));
  double d;
  if (t == SQLITE_FLOAT) {
    d = sqlite3_value_double(argv[0]);
  } else if (!ParseNumber(Arg(argv[0]), &d)) {
    return Error(c, "Error converting data type varchar to numeric.");
  }
  // A sum such as 0.1 + 0.2 becomes the same double as the literal 0.3, so that an equality test
  // on it succeeds.
  sqlite3_result_double(c, DecimalForCompare(d, sqlite3_value_int(argv[1])));
}

}  // namespace

bool FitText(std::string_view v, size_t n, bool write, bool pad, std::string* out, std::string* err) {
  if (v.size() <= n) {
    out->assign(v);
  } else {
    // never split a double-byte character
    size_t i = 0;
    // Finds the longest run of whole characters within n bytes. Two double-byte characters with n
    // = 3 stop at 2, one byte short of the limit.
    while (i < v.size()) {
      size_t l = CharLen(v.data(), v.size(), i);
      if (i + l > n) break;
      i += l;
    }
    // A write may lose nothing but blanks: "ab  " fits into two bytes, "abc" is refused. A cast
    // skips this check and just cuts. After a refusal *out is unchanged.
    if (write) {
      for (size_t k = i; k < v.size(); ++k) {
        if (v[k] != ' ') {
          *err = "String or binary data would be truncated.";
          return false;
        }
      }
    }
    out->assign(v.substr(0, i));
  }
  // Also fills the byte left over when a double-byte character did not fit, so a padded result has
  // n bytes.
  if (pad && out->size() < n) out->append(n - out->size(), ' ');
  return true;
}

namespace {

// ss_char(x, n, write [, scale]) and ss_varchar(x, n, write [, scale]). As
// a CAST (write 0) a text is cut and a number too long gives '*'; as a write
// into a column (write 1) cutting anything but blanks is an error. CHAR pads
// to n bytes. A scale says x is a numeric of that many decimals: its text
// has them all, and one too long for n is an error, not '*'.
void CharConv(sqlite3_context* c, int argc, sqlite3_value** argv, bool pad) {
  if (sqlite3_value_type(argv[0]) == SQLITE_NULL) return sqlite3_result_null(c);
  long long n = sqlite3_value_int64(argv[1]);
  bool write = sqlite3_value_int(argv[2]) != 0;
  int scale = argc > 3 ? sqlite3_value_int(argv[3]) : -1;
  int t = sqlite3_value_type(argv[0]);
  // A text of exactly n bytes needs neither cutting nor padding and is passed on without a copy.
  if (t == SQLITE_TEXT && sqlite3_value_bytes(argv[0]) == n) return sqlite3_result_value(c, argv[0]);
  bool number = t == SQLITE_INTEGER || t == SQLITE_FLOAT;
  std::string s = TextOf(argv[0]);
  // A number with a scale is written with all its decimals: 12.5 with scale 2 becomes "12.50". The
  // flag also picks the error below. If the number has no plain decimal text, s keeps the text
  // from TextOf.
  bool decimal = number && scale >= 0 && RoundDecimalText(DoubleText(sqlite3_value_double(argv[0])), scale, &s);
  if (static_cast<long long>(s.size()) > n) {
    if (decimal) return Error(c, "Arithmetic overflow error converting numeric to data type varchar.");
    if (number) {
      if (write) return Error(c, "Arithmetic overflow error converting expression to data type varchar.");
      // A cast of 1234 to CHAR(3) gives "*", which the padding below turns into "*" and two
      // blanks. Cut digits would be a different number.
      s = "*";
    } else {
      std::string out, err;
      // No padding is asked for here, since the line after these branches pads numbers and texts
      // alike.
      if (!FitText(s, static_cast<size_t>(n), write, false, &out, &err)) return Error(c, err);
      s = std::move(out);
    }
  }
  if (pad && static_cast<long long>(s.size()) < n) s.append(static_cast<size_t>(n) - s.size(), ' ');
  SetText(c, s);
}
void FnChar(sqlite3_context* c, int argc, sqlite3_value** argv) { CharConv(c, argc, argv, true); }
void FnVarchar(sqlite3_context* c, int argc, sqlite3_value** argv) { CharConv(c, argc, argv, false); }

// ss_float(x): CAST AS FLOAT.
void FnFloat(sqlite3_context* c, int argc, sqlite3_value** argv) {
  if (AnyNull(argc, argv)) return sqlite3_result_null(c);
  int t = sqlite3_value_type(argv[0]);
  if (t == SQLITE_INTEGER || t == SQLITE_FLOAT) return sqlite3_result_double(c, sqlite3_value_double(argv[0]));
  double d;
  std::string_view s = Arg(argv[0]);
  // As in FnInt, a blank text is 0.
  if (TrimBlanks(s).empty()) return sqlite3_result_double(c, 0);
  if (!ParseNumber(s, &d)) return Error(c, "Error converting data type varchar to float.");
  sqlite3_result_double(c, d);
}

// Access Val(): the leading number after blanks, else 0.
void FnVal(sqlite3_context* c, int argc, sqlite3_value** argv) {
  if (AnyNull(argc, argv)) return sqlite3_result_null(c);
  int t = sqlite3_value_type(argv[0]);
  if (t == SQLITE_INTEGER || t == SQLITE_FLOAT) return sqlite3_result_double(c, sqlite3_value_double(argv[0]));
  std::string s(Arg(argv[0]));
  size_t i = 0;
  while (i < s.size() && (s[i] == ' ' || s[i] == '\t')) ++i;
  // Takes a sign, digits and points, and strtod reads as much of them as makes a number: "12.5kg"
  // gives 12.5, "1.2.3" gives 1.2, "abc" gives 0. An exponent is not collected, so "1e5" is 1.
  size_t j = i;
  if (j < s.size() && (s[j] == '+' || s[j] == '-')) ++j;
  while (j < s.size() && ((s[j] >= '0' && s[j] <= '9') || s[j] == '.')) ++j;
  sqlite3_result_double(c, std::strtod(s.substr(i, j - i).c_str(), nullptr));
}

void FnRound(sqlite3_context* c, int argc, sqlite3_value** argv) {
  if (AnyNull(argc, argv)) return sqlite3_result_null(c);
  int t = sqlite3_value_type(argv[0]);
  int s = argc > 1 ? sqlite3_value_int(argv[1]) : 0;
  double d = t == SQLITE_TEXT ? std::strtod(std::string(Arg(argv[0])).c_str(), nullptr) : sqlite3_value_double(argv[0]);
  // Negative decimals round before the point: 1250 with -2 is divided by 100 to 12.5, rounded away
  // from zero to 13 and becomes 1300. An integer stays an integer.
  if (s < 0) {
    double f = std::pow(10.0, -s);
    double r = std::round(d / f) * f;
    return t == SQLITE_INTEGER ? sqlite3_result_int64(c, static_cast<long long>(r)) : sqlite3_result_double(c, r);
  }
  if (t == SQLITE_INTEGER) return sqlite3_result_int64(c, sqlite3_value_int64(argv[0]));
  std::string r;
  // Refused when the number has no plain decimal text, as an infinity has none; it is then
  // returned as it is.
  if (!RoundDecimalText(DoubleText(d), s, &r)) return sqlite3_result_double(c, d);
  sqlite3_result_double(c, std::strtod(r.c_str(), nullptr));
}

// STR(x [, length [, decimals]]): right-justified, '*' when too long.
void FnStr(sqlite3_context* c, int argc, sqlite3_value** argv) {
  if (AnyNull(argc, argv)) return sqlite3_result_null(c);
  int len = argc > 1 ? sqlite3_value_int(argv[1]) : 10, dec = argc > 2 ? sqlite3_value_int(argv[2]) : 0;
  if (len < 1 || len > 8000) return sqlite3_result_null(c);
  if (dec < 0) dec = 0;
  if (dec > 16) dec = 16;
  std::string r;
  if (!RoundDecimalText(DoubleText(sqlite3_value_double(argv[0])), dec, &r)) r = "0";
  // The stars fill the whole length: 12345 in length 3 gives "***". After this r is no longer than
  // len, so the count of blanks in the next line cannot go below zero. 12.345 with length 6 and 2
  // decimals gives " 12.35".
  if (static_cast<int>(r.size()) > len) r = std::string(static_cast<size_t>(len), '*');
  SetText(c, std::string(static_cast<size_t>(len) - r.size(), ' ') + r);
}

void FnGetDate(sqlite3_context* c, int, sqlite3_value**) {
  struct timespec ts;
  clock_gettime(CLOCK_REALTIME, &ts);
  struct tm tm;
  localtime_r(&ts.tv_sec, &tm);
  char buf[96];
  // Local time with milliseconds (nanoseconds / 1000000). The date part stands first, in the form
  // that FnDatePart and FnDateStyle read.
  snprintf(buf, sizeof buf, "%04d-%02d-%02d %02d:%02d:%02d.%03ld", tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday,
           tm.tm_hour, tm.tm_min, tm.tm_sec, ts.tv_nsec / 1000000);
  SetText(c, buf);
}

// ss_datepart(which, x): 0 year, 1 month, 2 day of a 'yyyy-mm-dd' or
// 'yyyymmdd' text.
void FnDatePart(sqlite3_context* c, int argc, sqlite3_value** argv) {
  if (AnyNull(argc, argv)) return sqlite3_result_null(c);
  std::string s = TextOf(argv[1]);
  int y, m, d;
  // The form with dashes is tried first, because the second pattern would read the "-0" of "-03"
  // as the month. '20240315' fails the first pattern at the missing dash and matches the second.
  if (!(sscanf(s.c_str(), "%4d-%2d-%2d", &y, &m, &d) == 3 || sscanf(s.c_str(), "%4d%2d%2d", &y, &m, &d) == 3) ||
      m < 1 || m > 12 || d < 1 || d > 31)
    return Error(c, "Conversion failed when converting date and/or time from character string.");
  int w = sqlite3_value_int(argv[0]);
  sqlite3_result_int(c, w == 0 ? y : w == 1 ? m : d);
}

// ss_datestyle(x, style): CONVERT(char, datetime, style) for the styles in use.
void FnDateStyle(sqlite3_context* c, int argc, sqlite3_value** argv) {
  if (AnyNull(argc, argv)) return sqlite3_result_null(c);
  std::string s = TextOf(argv[0]);
  int y = 0, m = 0, d = 0, hh = 0, mi = 0, ss = 0;
  // A text that does not begin with a date is returned unchanged. The time may be missing and then
  // stays zero: '2024-03-15' in style 120 gives '2024-03-15 00:00:00'.
  if (sscanf(s.c_str(), "%4d-%2d-%2d %2d:%2d:%2d", &y, &m, &d, &hh, &mi, &ss) < 3) return SetText(c, s);
  char buf[40];
  switch (sqlite3_value_int(argv[1])) {
    case 112: snprintf(buf, sizeof buf, "%04d%02d%02d", y, m, d); break;
    case 102: snprintf(buf, sizeof buf, "%04d.%02d.%02d", y, m, d); break;
    case 111: snprintf(buf, sizeof buf, "%04d/%02d/%02d", y, m, d); break;
    case 23: snprintf(buf, sizeof buf, "%04d-%02d-%02d", y, m, d); break;
    case 108: snprintf(buf, sizeof buf, "%02d:%02d:%02d", hh, mi, ss); break;
    case 120: snprintf(buf, sizeof buf, "%04d-%02d-%02d %02d:%02d:%02d", y, m, d, hh, mi, ss); break;
    default: return SetText(c, s);
  }
  SetText(c, buf);
}

// SQLite calls like(Y, X) for "X LIKE Y", so the pattern is the first argument and the value the
// second.
void FnLike(sqlite3_context* c, int argc, sqlite3_value** argv) {
  if (AnyNull(argc, argv)) return sqlite3_result_null(c);
  int esc = -1;
  if (argc > 2) {
    std::string_view e = Arg(argv[2]);
    // The escape is compared with single bytes of the pattern, so it has to be exactly one byte;
    // an empty or double-byte escape is refused.
    if (e.size() != 1) return Error(c, "The invalid escape character \"" + std::string(e) + "\" was specified in a LIKE predicate.");
    esc = static_cast<unsigned char>(e[0]);
  }
  // Two texts are matched where they lie, without copies. Other values are matched by their text
  // from TextOf.
  if (sqlite3_value_type(argv[0]) == SQLITE_TEXT && sqlite3_value_type(argv[1]) == SQLITE_TEXT)
    return sqlite3_result_int(c, LikeMatch(Arg(argv[0]), Arg(argv[1]), esc) ? 1 : 0);
  std::string pat = TextOf(argv[0]), val = TextOf(argv[1]);
  sqlite3_result_int(c, LikeMatch(pat, val, esc) ? 1 : 0);
}

// ss_coltype(decltype, what): 0 usertype, 1 length, 2 precision, 3 scale.
void FnColType(sqlite3_context* c, int argc, sqlite3_value** argv) {
  if (AnyNull(argc, argv)) return sqlite3_result_null(c);
  ColumnType t = ParseDeclType(Arg(argv[0]));
  switch (sqlite3_value_int(argv[1])) {
    case 0: return sqlite3_result_int(c, t.UserType());
    case 1: return sqlite3_result_int(c, t.Length());
    case 2: return sqlite3_result_int(c, t.kind == ColumnType::Numeric ? t.p : t.kind == ColumnType::Int ? 10 : 0);
    default: return sqlite3_result_int(c, t.kind == ColumnType::Numeric ? t.s : 0);
  }
}

// ss_fail(message): raises a statement error (refused constructs at run time).
void FnFail(sqlite3_context* c, int, sqlite3_value** argv) { Error(c, std::string(Arg(argv[0]))); }

}  // namespace

double DecimalForCompare(double d, int s) {
  std::string r;
  // A number without a plain decimal text is compared as it stands.
  if (!RoundDecimalText(DoubleText(d), s, &r)) return d;
  return std::strtod(r.c_str(), nullptr);
}

// Two texts have equal keys exactly when CompareSsci gives 0, so the key can stand for the text in
// a lookup by equality: "Ab " and "aB" both give "ab".
std::string SsciKey(std::string_view s) {
  size_t n = s.size();
  while (n > 0 && s[n - 1] == ' ') --n;
  std::string k(s.substr(0, n));
  // Letters fold only where they stand as single-byte characters, as in
  // CompareSsci (a trail byte may be a letter).
  for (size_t i = 0; i < n;) {
    if (Lead(k[i]) && i + 1 < n) {
      i += 2;
    } else {
      k[i] = static_cast<char>(Fold(static_cast<unsigned char>(k[i])));
      ++i;
    }
  }
  return k;
}

int CompareSsci(std::string_view a, std::string_view b) {
  // The same routine as the collation, so an order made in C++ agrees with that of SQLite's sorts
  // and indexes.
  return Ssci(reinterpret_cast<const unsigned char*>(a.data()), a.size(),
              reinterpret_cast<const unsigned char*>(b.data()), b.size());
}

namespace {

// One pattern element at p: fills the byte length of the element in the
// pattern and whether it matches the value character at v (length vl).
bool MatchElement(std::string_view pat, size_t p, size_t* plen, std::string_view val, size_t v, size_t vl, int esc) {
  unsigned char pc = pat[p];
  // Characters of different widths differ. Single bytes match without regard to case, double-byte
  // characters byte for byte.
  auto sameChar = [&](size_t pp, size_t pl) {
    if (pl != vl) return false;
    if (pl == 1) return Fold(pat[pp]) == Fold(val[v]);
    return pat[pp] == val[v] && pat[pp + 1] == val[v + 1];
  };
  // The escape and the character after it form one element that matches literally: with '!' as
  // escape, "!%" has length 2 and matches a percent sign. An escape at the very end of the pattern
  // stands for itself.
  if (esc >= 0 && pc == esc && p + 1 < pat.size()) {
    size_t l = CharLen(pat.data(), pat.size(), p + 1);
    *plen = 1 + l;
    return sameChar(p + 1, l);
  }
  // Matches one character of either width; the caller advances the value by vl.
  if (pc == '_') {
    *plen = 1;
    return true;
  }
  if (pc == '[') {
    size_t close = p + 1;
    // find the closing bracket, GBK-aware; a ']' right after '[' or '[^' is a member
    size_t q = p + 1;
    bool neg = false;
    if (q < pat.size() && pat[q] == '^') neg = true, ++q;
    size_t first = q;
    close = std::string_view::npos;
    // Stepping by characters matters because a GBK trail byte can have the value of ']' and would
    // close the set too early.
    for (size_t k = q; k < pat.size(); k += CharLen(pat.data(), pat.size(), k)) {
      if (pat[k] == ']' && k > first) {
        close = k;
        break;
      }
    }
    if (close == std::string_view::npos) {  // a lone '[' is itself
      *plen = 1;
      return vl == 1 && val[v] == '[';
    }
    *plen = close + 1 - p;
    bool in = false;
    for (size_t k = q; k < close;) {
      size_t l = CharLen(pat.data(), pat.size(), k);
      // A dash makes a range when a member follows it before the bracket. In "[a-]" none does, so
      // 'a' and '-' are two members.
      if (k + l < close && pat[k + l] == '-' && k + l + 1 < close) {
        size_t k2 = k + l + 1, l2 = CharLen(pat.data(), pat.size(), k2);
        // Orders characters for a range: a single byte by its folded value, a double-byte one by
        // lead * 256 + trail, which puts it above the single bytes. "[A-C]" runs from 97 to 99 and
        // takes 'b' and 'B', both 98.
        auto code = [&](std::string_view s, size_t at, size_t len) {
          return len == 1 ? static_cast<unsigned>(Fold(s[at]))
                          : (static_cast<unsigned>(static_cast<unsigned char>(s[at])) << 8) |
                                static_cast<unsigned char>(s[at + 1]);
        };
        unsigned lo = code(pat, k, l), hi = code(pat, k2, l2), x = code(val, v, vl);
        if (x >= lo && x <= hi) in = true;
        k = k2 + l2;
      } else {
        if (sameChar(k, l)) in = true;
        k += l;
      }
    }
    // A leading '^' turns the answer round.
    return in != neg;
  }
  size_t l = CharLen(pat.data(), pat.size(), p);
  *plen = l;
  return sameChar(p, l);
}

}  // namespace

// Matches the whole value from left to right and remembers just the last '%'. When an element
// fails, that '%' swallows one more character and matching resumes behind it. Earlier ones need no
// retry: the text between two '%' was matched as early as possible, which leaves the most for the
// rest. '%ab' on 'aab' fails with the '%' empty and succeeds once it holds the first 'a'.
bool LikeMatch(std::string_view pat, std::string_view val, int esc) {
  size_t p = 0, v = 0;
  size_t starP = std::string_view::npos, starV = 0;
  while (true) {
    if (p < pat.size() && pat[p] == '%' && !(esc == '%')) {
      while (p < pat.size() && pat[p] == '%') ++p;
      // The place behind the run of '%', and the value position at which what follows is to be
      // tried.
      starP = p;
      starV = v;
      continue;
    }
    if (p >= pat.size()) {
      // trailing blanks of the value may remain
      size_t k = v;
      while (k < val.size() && val[k] == ' ') ++k;
      // The value "ab" with trailing blanks matches the pattern 'ab'. With other characters left,
      // the last '%' has to take more of them.
      if (k == val.size()) return true;
    } else if (v < val.size()) {
      size_t plen = 0, vl = CharLen(val.data(), val.size(), v);
      if (MatchElement(pat, p, &plen, val, v, vl, esc)) {
        p += plen;
        v += vl;
        continue;
      }
    }
    // Nothing can be retried: there was no '%', or it has already taken the value to its end.
    if (starP == std::string_view::npos || starV >= val.size()) return false;
    // Advances by a whole character, so a retry does not begin on a trail byte.
    starV += CharLen(val.data(), val.size(), starV);
    p = starP;
    v = starV;
  }
}

// Works on the digits themselves, so a text of any length is rounded exactly. Returns false and
// leaves *out alone for an exponent or other characters. The result has s decimals and at least
// one integer digit.
bool RoundDecimalText(std::string_view t, int s, std::string* out) {
  size_t i = 0;
  bool neg = false;
  while (i < t.size() && t[i] == ' ') ++i;
  if (i < t.size() && (t[i] == '-' || t[i] == '+')) neg = t[i++] == '-';
  std::string ip, fp;
  while (i < t.size() && t[i] >= '0' && t[i] <= '9') ip += t[i++];
  if (i < t.size() && t[i] == '.') {
    ++i;
    while (i < t.size() && t[i] >= '0' && t[i] <= '9') fp += t[i++];
  }
  while (i < t.size() && t[i] == ' ') ++i;
  if (i != t.size() || (ip.empty() && fp.empty())) return false;
  if (s < 0) s = 0;
  if (ip.empty()) ip = "0";
  // The first digit dropped decides alone. The sign is held apart, so this rounds half away from
  // zero: "-0.125" with two decimals gives "-0.13".
  bool up = static_cast<int>(fp.size()) > s && fp[s] >= '5';
  if (static_cast<int>(fp.size()) > s) fp.resize(s);
  while (static_cast<int>(fp.size()) < s) fp += '0';
  std::string digits = ip + fp;
  if (up) {
    // Carries through the nines. "9.99" with one decimal keeps the digits 99, which become 00; the
    // 1 put in front makes 100, read as "10.0" because the last s digits are the decimals.
    int k = static_cast<int>(digits.size()) - 1;
    while (k >= 0) {
      if (digits[k] == '9') {
        digits[k] = '0';
        --k;
      } else {
        ++digits[k];
        break;
      }
    }
    if (k < 0) digits.insert(digits.begin(), '1');
  }
  std::string r = digits.substr(0, digits.size() - s);
  if (s > 0) r += "." + digits.substr(digits.size() - s);
  // "-0.004" with two decimals is "0.00"; a zero carries no minus sign.
  bool zero = r.find_first_not_of("0.") == std::string::npos;
  *out = (neg && !zero ? "-" : "") + r;
  return true;
}

bool FitNumeric(std::string_view text, int p, int s, double* out, std::string* err) {
  std::string_view v = TrimBlanks(text);
  bool overflow = false;
  // A true return settles the matter either way, as a value or as an overflow. Otherwise the
  // general path below takes the text, or refuses it when it is no number, such as an empty one.
  if (FastDecimal(v, p, s, out, &overflow)) {
    if (!overflow) return true;
    *err = "Arithmetic overflow error converting numeric to data type numeric.";
    return false;
  }
  double tmp;
  if (!ParseNumber(v, &tmp)) {
    *err = "Error converting data type varchar to numeric.";
    return false;
  }
  // An exponent has to be resolved through the double first: "1.5e3" goes on as "1500". Any other
  // text keeps its own digits, so those beyond the fifteenth still count in the rounding.
  return RoundToNumeric(v.find_first_of("eE") != std::string_view::npos ? DoubleText(tmp) : std::string(v), p, s,
                        out, err);
}

bool FitNumericDouble(double d, int p, int s, double* out, std::string* err) {
  // The text path runs just when the direct one declines, and it is the one that fills *err.
  return detail::FitScaledDouble(d, p, s, out) || RoundToNumeric(DoubleText(d), p, s, out, err);
}

bool detail::FitBoundNumericSlow(const ColumnType& t, double v, double* out, std::string* err) {
  // An infinity or NaN skips the conversion and so leaves no message; the next line then reports
  // an overflow. A message set by the conversion is kept.
  if (std::isfinite(v) && FitNumericDouble(v, t.p, t.s, out, err)) return true;
  if (err->empty()) *err = "Arithmetic overflow error converting numeric to data type numeric.";
  return false;
}

bool FitInt(std::string_view text, bool isString, long long* out, std::string* err) {
  long long v = 0;
  // A quoted text must be a whole integer or blank, so '12.7' is refused, while the number 12.7
  // written without quotes is cut to 12 below.
  if (isString) {
    if (TrimBlanks(text).empty()) {
      v = 0;
    } else if (!ParseInt(text, &v)) {
      *err = ConvFailed(text, "int");
      return false;
    }
  } else if (text.find_first_of(".eE") != std::string_view::npos) {
    double d = std::strtod(std::string(text).c_str(), nullptr);
    // 1 << 40 lies outside INT and serves as a mark: the range check at the end turns it into the
    // overflow error. An unquoted number that ParseInt refuses gets the same mark.
    if (!(d > -2147483649.0 && d < 2147483648.0)) v = 1LL << 40;
    else v = static_cast<long long>(d);
  } else if (!ParseInt(text, &v)) {
    v = 1LL << 40;
  }
  if (v < -2147483648LL || v > 2147483647LL) {
    *err = "Arithmetic overflow error converting expression to data type int.";
    return false;
  }
  *out = v;
  return true;
}

void RegisterFunctions(sqlite3* db) {
  // Declared as UTF-8, the texts reach Collate as the bytes stored in a UTF-8 database, without
  // conversion. Indexes on SSCI columns are kept in this order, so a change to the comparison
  // would leave existing ones wrongly sorted.
  sqlite3_create_collation(db, "SSCI", SQLITE_UTF8, nullptr, Collate);
  struct Def {
    const char* name;
    int argc;
    void (*fn)(sqlite3_context*, int, sqlite3_value**);
    bool deterministic;
  };
  // A name may appear with several argument counts; SQLite treats each pair as a function of its
  // own. The two "like" entries replace the functions behind SQLite's own LIKE operator, without
  // and with ESCAPE.
  static const Def defs[] = {
      {"ss_plus", 2, FnPlus, true},        {"ss_sub", 2, FnSub, true},
      {"ss_mul", 2, FnMul, true},          {"ss_div", 2, FnDiv, true},
      {"ss_mod", 2, FnMod, true},          {"ss_len", 1, FnLen, true},
      {"ss_datalength", 1, FnDataLength, true}, {"ss_left", 2, FnLeft, true},
      {"ss_right", 2, FnRight, true},      {"ss_substring", 3, FnSubstring, true},
      {"ss_stuff", 4, FnStuff, true},      {"ss_charindex", 2, FnCharIndex, true},
      {"ss_charindex", 3, FnCharIndex, true}, {"ss_upper", 1, FnUpper, true},
      {"ss_lower", 1, FnLower, true},      {"ss_replace", 3, FnReplace, true},
      {"ss_space", 1, FnSpace, true},      {"ss_replicate", 2, FnReplicate, true},
      {"ss_chr", 1, FnChr, true},          {"ss_ascii", 1, FnAscii, true},
      {"ss_int", 1, FnInt, true},          {"ss_num", 3, FnNum, true},
      {"ss_dec", 2, FnDec, true},          {"ss_char", 3, FnChar, true},
      {"ss_varchar", 3, FnVarchar, true},  {"ss_char", 4, FnChar, true},
      {"ss_varchar", 4, FnVarchar, true},  {"ss_float", 1, FnFloat, true},
      {"ss_val", 1, FnVal, true},          {"ss_round", 1, FnRound, true},
      {"ss_round", 2, FnRound, true},      {"ss_round", 3, FnRound, true},
      {"ss_str", 1, FnStr, true},          {"ss_str", 2, FnStr, true},
      {"ss_str", 3, FnStr, true},          {"ss_getdate", 0, FnGetDate, false},
      {"ss_datepart", 2, FnDatePart, true}, {"ss_datestyle", 2, FnDateStyle, true},
      {"like", 2, FnLike, true},           {"like", 3, FnLike, true},
      {"ss_coltype", 2, FnColType, true},  {"ss_fail", 1, FnFail, false},
  };
  for (const Def& d : defs) {
    // The deterministic flag lets SQLite compute a call with constant arguments once and accept
    // the function in an index expression. The clock must not have it, and ss_fail goes without it
    // too.
    int flags = SQLITE_UTF8 | (d.deterministic ? SQLITE_DETERMINISTIC : 0);
    sqlite3_create_function_v2(db, d.name, d.argc, flags, nullptr, d.fn, nullptr, nullptr, nullptr);
  }
}

}  // namespace vy::sql
