#include "platform/sqlserver/Tokenizer.h"

#include <algorithm>
#include <cstdint>
#include <cstring>

#include "platform/sqlserver/Connection.h"
#include "platform/text/Gbk.h"

namespace vy::sql {
namespace {

// Character classes: 1 name start, 2 name part only, 4 single-character
// operator, 8 blank.
struct Classes {
  unsigned char c[256] = {};
  Classes() {
    for (int i = 'A'; i <= 'Z'; ++i) c[i] = c[i + 32] = 1;
    c[static_cast<int>('_')] = 1;
    for (int i = 0x81; i <= 0xFF; ++i) c[i] = 1;
    for (int i = '0'; i <= '9'; ++i) c[i] = 2;
    c[static_cast<int>('@')] = c[static_cast<int>('#')] = c[static_cast<int>('$')] = 2;
    for (const char* p = "(),.;+-*/%=~&|^"; *p; ++p) c[static_cast<unsigned char>(*p)] = 4;
    for (const char* p = " \t\r\n\f\v"; *p; ++p) c[static_cast<unsigned char>(*p)] = 8;
  }
};
const Classes kClass;

bool IsNameStart(unsigned char c) { return kClass.c[c] == 1; }
bool IsDigit(unsigned char c) { return c >= '0' && c <= '9'; }

// Consumes a name starting at i; a GBK lead byte takes its trail byte along.
size_t ScanName(std::string_view s, size_t i) {
  size_t n = s.size();
  while (i < n) {
    unsigned char c = s[i];
    if (c >= 0x81 && c <= 0xFE) {
      i += (i + 1 < n) ? 2 : 1;
    } else if (kClass.c[c] & 3) {
      ++i;
    } else {
      break;
    }
  }
  return i;
}

std::string Near(std::string_view s, size_t i) {
  size_t n = GbkSafeCut(s.substr(i), 20);
  return std::string(s.substr(i, n));
}

}  // namespace

bool EqualsNoCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    unsigned char x = a[i], y = b[i];
    if (x >= 'A' && x <= 'Z') x += 32;
    if (y >= 'A' && y <= 'Z') y += 32;
    if (x != y) return false;
  }
  return true;
}

std::string LowerAscii(std::string_view s) {
  std::string r(s);
  for (char& c : r)
    if (c >= 'A' && c <= 'Z') c += 32;
  return r;
}


namespace {

// A string literal ('...' or N'...') from s[i]: its end, and its value in v
// (quotes undoubled); npos when it is not closed.
size_t LexString(std::string_view s, size_t i, std::string& v) {
  size_t n = s.size();
  if (s[i] != '\'') ++i;  // N
  ++i;
  v.clear();
  // The quote is never a GBK trail byte, so it is found byte by byte: a
  // stray lead byte before it can never swallow it.
  while (i < n) {
    size_t e = i;
    // Most literals are short: looked through here before the library's search.
    for (size_t stop = std::min(n, i + 16); e < stop && s[e] != '\''; ++e) {
    }
    if (e == i + 16) e = s.find('\'', e);
    if (e >= n) {
      v.append(s.data() + i, n - i);
      return std::string_view::npos;
    }
    v.append(s.data() + i, e - i);
    if (e + 1 < n && s[e + 1] == '\'') {
      v += '\'';
      i = e + 2;
      continue;
    }
    return e + 1;
  }
  return std::string_view::npos;
}

// A number from s[i] (a digit, or '.' before one): its end and kind; npos
// when a name follows it without a break. Inlined, as SameBytes is: in
// MatchShape a call each cost as much as the work.
[[gnu::always_inline]] inline size_t LexNumber(std::string_view s, size_t i, Tok* kind) {
  size_t n = s.size();
  bool dot = false, exp = false;
  while (i < n && IsDigit(s[i])) ++i;
  if (i < n && s[i] == '.') {
    dot = true;
    ++i;
    while (i < n && IsDigit(s[i])) ++i;
  }
  if (i < n && (s[i] == 'e' || s[i] == 'E')) {
    size_t j = i + 1;
    if (j < n && (s[j] == '+' || s[j] == '-')) ++j;
    if (j < n && IsDigit(s[j])) {
      exp = true;
      i = j;
      while (i < n && IsDigit(s[i])) ++i;
    }
  }
  if (i < n && IsNameStart(s[i])) return std::string_view::npos;
  *kind = exp ? Tok::Float : dot ? Tok::Decimal : Tok::Integer;
  return i;
}

// The lexer: calls push(kind, start, end, value) per token, where value is
// the unquoted text of a literal or quoted name and empty otherwise.
template <class Push>
void Lex(std::string_view s, Push&& push) {
  size_t i = 0, n = s.size();
  std::string v;
  Tok lastKind = Tok::End;
  bool lastClose = false;
  while (i < n) {
    unsigned char c = s[i];
    unsigned char cls = kClass.c[c];
    if (cls == 8) {
      ++i;
      continue;
    }
    // the common cases first: a plain name, a one-character operator
    if (cls == 1 && !((c == 'N' || c == 'n') && i + 1 < n && s[i + 1] == '\'')) {
      size_t start = i;
      i = ScanName(s, i);
      v.clear();
      push(Tok::Ident, start, i, v);
      lastKind = Tok::Ident;
      continue;
    }
    if (cls == 4 && !(c == '-' && i + 1 < n && s[i + 1] == '-') && !(c == '/' && i + 1 < n && s[i + 1] == '*') &&
        !(c == '.' && i + 1 < n && IsDigit(s[i + 1]))) {
      size_t start = i++;
      v.clear();
      push(Tok::Op, start, i, v);
      lastKind = Tok::Op;
      lastClose = c == ')';
      continue;
    }
    if (c == '-' && i + 1 < n && s[i + 1] == '-') {
      while (i < n && s[i] != '\n') ++i;
      continue;
    }
    if (c == '/' && i + 1 < n && s[i + 1] == '*') {
      // T-SQL block comments nest.
      size_t start = i;
      int depth = 0;
      while (i < n) {
        if (s[i] == '/' && i + 1 < n && s[i + 1] == '*') {
          ++depth;
          i += 2;
        } else if (s[i] == '*' && i + 1 < n && s[i + 1] == '/') {
          i += 2;
          if (--depth == 0) break;
        } else {
          ++i;
        }
      }
      if (depth != 0) throw SqlError("Missing end comment mark '*/'.", 113);
      (void)start;
      continue;
    }
    size_t start = i;
    bool national = (c == 'N' || c == 'n') && i + 1 < n && s[i + 1] == '\'';
    if (c == '\'' || national) {
      i = LexString(s, i, v);
      if (i == std::string_view::npos)
        throw SqlError("Unclosed quotation mark after the character string '" + GbkLeft(v, 40) + "'.", 105);
      push(Tok::String, start, i, v);
      lastKind = Tok::String;
      continue;
    }
    if (c == '[' || c == '"') {
      char close = c == '[' ? ']' : '"';
      ++i;
      v.clear();
      bool closed = false;
      while (i < n) {
        unsigned char d = s[i];
        if (d == static_cast<unsigned char>(close)) {
          if (i + 1 < n && s[i + 1] == close) {
            v += close;
            i += 2;
            continue;
          }
          ++i;
          closed = true;
          break;
        }
        if (d >= 0x81 && d <= 0xFE && i + 1 < n) {
          v += s[i];
          v += s[i + 1];
          i += 2;
          continue;
        }
        v += s[i++];
      }
      if (!closed) throw SqlError("Unclosed quotation mark after the character string '" + GbkLeft(v, 40) + "'.", 105);
      if (v.empty()) throw SqlError("An object or column name is missing or empty.", 1038);
      push(Tok::QIdent, start, i, v);
      lastKind = Tok::QIdent;
      continue;
    }
    bool dotNumber = c == '.' && i + 1 < n && IsDigit(s[i + 1]) &&
                     (lastKind == Tok::End || (lastKind == Tok::Op && !lastClose));
    if (IsDigit(c) || dotNumber) {
      Tok k;
      i = LexNumber(s, i, &k);
      if (i == std::string_view::npos) throw SqlError("Incorrect syntax near '" + Near(s, start) + "'.", 102);
      v.assign(s.data() + start, i - start);
      push(k, start, i, v);
      lastKind = k;
      continue;
    }
    if (c == '@' || c == '#') {
      ++i;
      if (i < n && s[i] == c) ++i;
      size_t e = ScanName(s, i);
      if (e == i) throw SqlError("Incorrect syntax near '" + Near(s, start) + "'.", 102);
      i = e;
      v.clear();
      push(c == '@' ? Tok::Variable : Tok::TempName, start, i, v);
      lastKind = Tok::Variable;
      continue;
    }
    if (IsNameStart(c)) {
      i = ScanName(s, i);
      v.clear();
      push(Tok::Ident, start, i, v);
      lastKind = Tok::Ident;
      continue;
    }
    static const char* two[] = {"<>", "!=", "<=", ">=", "!<", "!>"};
    bool done = false;
    if (i + 1 < n) {
      for (const char* t : two) {
        if (s[i] == t[0] && s[i + 1] == t[1]) {
          i += 2;
          v.clear();
          push(Tok::Op, start, i, v);
          lastKind = Tok::Op;
          lastClose = false;
          done = true;
          break;
        }
      }
    }
    if (done) continue;
    if (std::strchr("(),.;+-*/%=<>~&|^", c) && c != 0) {
      ++i;
      v.clear();
      push(Tok::Op, start, i, v);
      lastKind = Tok::Op;
      lastClose = c == ')';
      continue;
    }
    throw SqlError("Incorrect syntax near '" + Near(s, start) + "'.", 102);
  }
}

}  // namespace

std::vector<Token> Tokenize(std::string_view s) {
  std::vector<Token> out;
  out.reserve(s.size() / 4 + 4);
  Lex(s, [&](Tok k, size_t b, size_t e, const std::string& v) {
    bool own = k == Tok::String || k == Tok::QIdent;
    out.push_back(Token{k, own ? v : std::string(s.substr(b, e - b)), b});
  });
  out.push_back(Token{Tok::End, "", s.size()});
  return out;
}

void ScanShape(std::string_view s, std::string* key, std::vector<std::string>* lits, ShapeSample* sample) {
  key->clear();
  key->reserve(s.size() + 64);
  lits->clear();
  if (sample) sample->literals.clear();
  Lex(s, [&](Tok k, size_t b, size_t e, const std::string& v) {
    key->push_back(static_cast<char>('A' + static_cast<int>(k)));
    if (k == Tok::String || k == Tok::Integer || k == Tok::Decimal || k == Tok::Float) {
      lits->push_back(v);
      if (sample) sample->literals.push_back(ShapeSample::Literal{b, e, k});
    } else {
      // As written: another spelling is merely another entry.
      key->append(s.data() + b, e - b);
    }
    key->push_back('\x01');
  });
}

// Tokens end where the next one begins, so a text that has the sample's
// bytes around its literals, and at each literal's place one of the same
// kind opened the same way, is lexed into the same tokens but for the
// literals' values: the lexer's every decision before a literal sees the
// same bytes, and after it the same bytes in the same state.
namespace {
template <typename W>
[[gnu::always_inline]] inline W Load(const char* p) {
  W w;
  std::memcpy(&w, p, sizeof w);
  return w;
}

// s[at, at + n) == t[from, from + n), s holding at least n bytes from at.
[[gnu::always_inline]] inline bool SameBytes(std::string_view s, size_t at, const std::string& t, size_t from,
                                             size_t n) {
  const char* a = s.data() + at;
  const char* b = t.data() + from;
  if (n > 16) return std::memcmp(a, b, n) == 0;
  // The short runs between literals (",", ",JBDF=", "' And MT='") as two
  // overlapping words each, not byte by byte.
  if (n >= 8) return Load<uint64_t>(a) == Load<uint64_t>(b) && Load<uint64_t>(a + n - 8) == Load<uint64_t>(b + n - 8);
  if (n >= 4) return Load<uint32_t>(a) == Load<uint32_t>(b) && Load<uint32_t>(a + n - 4) == Load<uint32_t>(b + n - 4);
  for (size_t i = 0; i < n; ++i)
    if (a[i] != b[i]) return false;
  return true;
}

// The end of the string literal whose text starts at s[i] (after its
// opening quote), as LexString finds it; doubled tells whether a quote in it
// is doubled. npos when it is not closed.
size_t StringEnd(std::string_view s, size_t i, bool* doubled) {
  const size_t n = s.size();
  *doubled = false;
  while (i < n) {
    const void* q = std::memchr(s.data() + i, '\'', n - i);
    if (!q) return std::string_view::npos;
    size_t e = static_cast<size_t>(static_cast<const char*>(q) - s.data());
    if (e + 1 < n && s[e + 1] == '\'') {
      *doubled = true;
      i = e + 2;
      continue;
    }
    return e + 1;
  }
  return std::string_view::npos;
}

}  // namespace

bool MatchShape(const ShapeSample& sample, std::string_view s, std::vector<std::string_view>* lits,
                std::vector<std::string>* spare) {
  const std::string& t = sample.text;
  const size_t n = s.size();
  size_t at = 0, from = 0;
  const size_t count = sample.literals.size();
  lits->resize(count);
  if (spare->size() < count) spare->resize(count);
  for (size_t k = 0; k < count; ++k) {
    const ShapeSample::Literal& l = sample.literals[k];
    size_t same = l.begin - from;
    if (n - at < same || !SameBytes(s, at, t, from, same)) return false;
    at += same;
    size_t end;
    if (l.kind == Tok::String) {
      size_t open = t[l.begin] == '\'' ? 1 : 2;  // ' or N'
      if (n - at < open || !SameBytes(s, at, t, l.begin, open)) return false;
      bool doubled;
      end = StringEnd(s, at + open, &doubled);
      if (end == std::string_view::npos) return false;
      if (doubled) {
        LexString(s, at, (*spare)[k]);
        (*lits)[k] = (*spare)[k];
      } else {
        (*lits)[k] = s.substr(at + open, end - 1 - (at + open));
      }
    } else {
      // Opened as the sample's: a digit, or '.' before a digit.
      if (at >= n) return false;
      if (t[l.begin] == '.' ? s[at] != '.' || at + 1 >= n || !IsDigit(s[at + 1]) : !IsDigit(s[at])) return false;
      Tok kind;
      end = LexNumber(s, at, &kind);
      if (end == std::string_view::npos || kind != l.kind) return false;
      (*lits)[k] = s.substr(at, end - at);
    }
    at = end;
    from = l.end;
  }
  return n - at == t.size() - from && SameBytes(s, at, t, from, n - at);
}

bool MatchShape(const ShapeSample& sample, std::string_view s, std::vector<std::string>* lits) {
  thread_local std::vector<std::string_view> views;
  thread_local std::vector<std::string> spare;
  if (!MatchShape(sample, s, &views, &spare)) {
    lits->resize(sample.literals.size());
    return false;
  }
  lits->resize(views.size());
  for (size_t k = 0; k < views.size(); ++k) (*lits)[k].assign(views[k].data(), views[k].size());
  return true;
}

const std::string& ShapeMemo::Scan(std::string_view sql, std::vector<std::string>* lits) {
  for (size_t k = 0; k < seen_.size(); ++k) {
    if (!MatchShape(seen_[k].sample, sql, lits)) continue;
    if (k > 0) std::rotate(seen_.begin(), seen_.begin() + static_cast<long>(k), seen_.begin() + static_cast<long>(k) + 1);
    return seen_[0].key;
  }
  if (sql.size() > kLongest) {
    ScanShape(sql, &fresh_.key, lits);
    return fresh_.key;
  }
  // The entry least recently matched is reused for the new text.
  if (seen_.size() < kKeep) seen_.emplace_back();
  std::rotate(seen_.begin(), seen_.end() - 1, seen_.end());
  Seen& s = seen_[0];
  try {
    ScanShape(sql, &s.key, lits, &s.sample);
  } catch (...) {
    seen_.erase(seen_.begin());
    throw;
  }
  s.sample.text.assign(sql.data(), sql.size());
  return s.key;
}

}  // namespace vy::sql
