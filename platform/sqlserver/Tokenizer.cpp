#include "platform/sqlserver/Tokenizer.h"

#include <cstring>

#include "platform/sqlserver/Connection.h"
#include "platform/text/Gbk.h"

namespace vy::sql {
namespace {

bool IsNameStart(unsigned char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_' || c >= 0x81; }
bool IsNamePart(unsigned char c) { return IsNameStart(c) || (c >= '0' && c <= '9') || c == '@' || c == '#' || c == '$'; }
bool IsDigit(unsigned char c) { return c >= '0' && c <= '9'; }

// Consumes a name starting at i; a GBK lead byte takes its trail byte along.
size_t ScanName(std::string_view s, size_t i) {
  while (i < s.size()) {
    unsigned char c = s[i];
    if (c >= 0x81 && c <= 0xFE) {
      i += (i + 1 < s.size()) ? 2 : 1;
    } else if (IsNamePart(c)) {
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


std::vector<Token> Tokenize(std::string_view s) {
  std::vector<Token> out;
  out.reserve(s.size() / 4 + 4);
  size_t i = 0, n = s.size();
  auto push = [&](Tok k, std::string text, size_t pos) { out.push_back(Token{k, std::move(text), pos}); };
  while (i < n) {
    unsigned char c = s[i];
    if (c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\f' || c == '\v') {
      ++i;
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
      if (national) ++i;
      ++i;
      std::string v;
      bool closed = false;
      while (i < n) {
        unsigned char d = s[i];
        if (d == '\'') {
          if (i + 1 < n && s[i + 1] == '\'') {
            v += '\'';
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
      push(Tok::String, std::move(v), start);
      continue;
    }
    if (c == '[' || c == '"') {
      char close = c == '[' ? ']' : '"';
      ++i;
      std::string v;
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
      push(Tok::QIdent, std::move(v), start);
      continue;
    }
    bool dotNumber = c == '.' && i + 1 < n && IsDigit(s[i + 1]) &&
                     (out.empty() || (out.back().kind == Tok::Op && out.back().text != ")"));
    if (IsDigit(c) || dotNumber) {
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
      if (i < n && IsNameStart(s[i])) throw SqlError("Incorrect syntax near '" + Near(s, start) + "'.", 102);
      push(exp ? Tok::Float : dot ? Tok::Decimal : Tok::Integer, std::string(s.substr(start, i - start)), start);
      continue;
    }
    if (c == '@' || c == '#') {
      ++i;
      if (i < n && s[i] == c) ++i;
      size_t e = ScanName(s, i);
      if (e == i) throw SqlError("Incorrect syntax near '" + Near(s, start) + "'.", 102);
      i = e;
      push(c == '@' ? Tok::Variable : Tok::TempName, std::string(s.substr(start, i - start)), start);
      continue;
    }
    if (IsNameStart(c)) {
      i = ScanName(s, i);
      push(Tok::Ident, std::string(s.substr(start, i - start)), start);
      continue;
    }
    static const char* two[] = {"<>", "!=", "<=", ">=", "!<", "!>"};
    bool done = false;
    if (i + 1 < n) {
      for (const char* t : two) {
        if (s[i] == t[0] && s[i + 1] == t[1]) {
          push(Tok::Op, t, start);
          i += 2;
          done = true;
          break;
        }
      }
    }
    if (done) continue;
    if (std::strchr("(),.;+-*/%=<>~&|^", c) && c != 0) {
      push(Tok::Op, std::string(1, static_cast<char>(c)), start);
      ++i;
      continue;
    }
    throw SqlError("Incorrect syntax near '" + Near(s, start) + "'.", 102);
  }
  out.push_back(Token{Tok::End, "", n});
  return out;
}

}  // namespace vy::sql
