/*
 * Rewrites Access SQL into the form SQLite takes, and reads the number at the start of a text.
 * TranslateAccessSql cuts the statement into tokens that hold byte ranges, marks some of them as
 * replaced or dropped, and then copies the statement with those marks applied. What carries no
 * mark, blanks included, comes through byte for byte. AccessVal stands apart from this and keeps
 * no state.
 */
#include "platform/localdb/AccessSql.h"

#include <cctype>
#include <cmath>
#include <cstdlib>
#include <optional>
#include <vector>

#include "platform/text/Gbk.h"

namespace vy::localdb {
namespace {

enum class Kind { Word, Bracketed, String, DoubleQuoted, Number, Punct };

// The marks take effect only when the output is built, so begin and end keep referring to the
// original statement however many tokens are replaced.
struct Token {
  Kind kind;
  size_t begin, end;  // byte range in the statement
  std::optional<std::string> replace;
  bool drop = false;
};

// Every byte from 0x80 up counts as part of a word, which keeps Chinese names whole. The parameter
// is unsigned because isalnum is undefined for negative values.
bool IsWordByte(unsigned char c) { return std::isalnum(c) || c == '_' || c == '$' || c >= 0x80; }

// Splits a statement into tokens, skipping blanks. A double-byte character
// is never split, so a trail byte such as ']' or '\' stays inside its word.
std::vector<Token> Tokenize(std::string_view s) {
  std::vector<Token> out;
  size_t i = 0, n = s.size();
  while (i < n) {
    unsigned char c = s[i];
    if (std::isspace(c)) {
      ++i;
      continue;
    }
    size_t b = i;
    if (c == '\'' || c == '"') {
      char q = static_cast<char>(c);
      ++i;
      while (i < n) {
        if (s[i] == q) {
          // A doubled quote stands for one quote inside the text and does not end it: 'it''s' is a
          // single token of 7 bytes.
          if (i + 1 < n && s[i + 1] == q) {
            i += 2;
            continue;
          }
          ++i;
          break;
        }
        i += GbkCharLen(s, i);
      }
      out.push_back(Token{c == '\'' ? Kind::String : Kind::DoubleQuoted, b, i, std::nullopt, false});
    } else if (c == '[') {
      while (i < n && s[i] != ']') i += GbkCharLen(s, i);
      // Takes in the closing bracket. Without one the token runs to the end of the statement.
      if (i < n) ++i;
      out.push_back(Token{Kind::Bracketed, b, i, std::nullopt, false});
    } else if (std::isdigit(c) || (c == '.' && i + 1 < n && std::isdigit(static_cast<unsigned char>(s[i + 1])))) {
      while (i < n && (std::isalnum(static_cast<unsigned char>(s[i])) || s[i] == '.')) ++i;
      out.push_back(Token{Kind::Number, b, i, std::nullopt, false});
    } else if (IsWordByte(c)) {
      while (i < n && IsWordByte(static_cast<unsigned char>(s[i]))) i += GbkCharLen(s, i);
      out.push_back(Token{Kind::Word, b, i, std::nullopt, false});
    } else {
      ++i;
      out.push_back(Token{Kind::Punct, b, i, std::nullopt, false});
    }
  }
  return out;
}

std::string Upper(std::string_view s) { return GbkUpper(s); }

// A name as written, without its brackets.
std::string Name(std::string_view s, const Token& t) {
  std::string_view v = s.substr(t.begin, t.end - t.begin);
  if (t.kind == Kind::Bracketed && v.size() >= 2) v = v.substr(1, v.size() - 2);
  return std::string(v);
}

// Expects the type in upper case. Null means the type is not in the table and stays as written, as
// with TEXT.
const char* SqliteType(const std::string& accessType) {
  static const struct {
    const char* access;
    const char* sqlite;
  } kTypes[] = {
      {"LONG", "INTEGER"},     {"SHORT", "INTEGER"},   {"BYTE", "INTEGER"},  {"COUNTER", "INTEGER"},
      {"AUTOINCREMENT", "INTEGER"}, {"BIT", "INTEGER"}, {"YESNO", "INTEGER"}, {"LOGICAL", "INTEGER"},
      {"DOUBLE", "REAL"},      {"SINGLE", "REAL"},     {"FLOAT", "REAL"},    {"CURRENCY", "NUMERIC"},
      {"MONEY", "NUMERIC"},    {"MEMO", "TEXT"},       {"LONGTEXT", "TEXT"},
  };
  for (const auto& t : kTypes)
    if (accessType == t.access) return t.sqlite;
  return nullptr;
}

bool IsPunct(std::string_view s, const Token& t, char c) { return t.kind == Kind::Punct && s[t.begin] == c; }
bool IsWord(std::string_view s, const Token& t, const char* upper) {
  return t.kind == Kind::Word && Upper(s.substr(t.begin, t.end - t.begin)) == upper;
}

std::string QuoteIdentifier(const std::string& name) {
  std::string out = "\"";
  for (char c : name) {
    if (c == '"') out += '"';
    out += c;
  }
  return out + "\"";
}

// "text" in Access is a string: the same as 'text'.
std::string SingleQuoted(std::string_view dq) {
  // A literal that reached the end of the statement has no closing quote to cut off; a lone quote
  // gives an empty body.
  std::string body(dq.substr(1, dq.size() >= 2 && dq.back() == '"' ? dq.size() - 2 : dq.size() - 1));
  std::string out = "'";
  for (size_t i = 0; i < body.size(); ++i) {
    // Doubled double quotes become one, and single quotes are doubled: "it's ""so""" turns into
    // 'it''s "so"'.
    if (body[i] == '"' && i + 1 < body.size() && body[i + 1] == '"') ++i;
    if (body[i] == '\'') out += '\'';
    out += body[i];
  }
  return out + "'";
}

void RewriteCreateTable(std::string_view s, std::vector<Token>& t) {
  // CREATE TABLE name ( col type [(n)] [, ...] ): the type is the second token
  // of every item at depth 1.
  int depth = 0;
  // It is -1 before the first parenthesis, 0 at a column's name and 1 at its type.
  int pos = -1;  // token position within the current item
  for (size_t i = 2; i < t.size(); ++i) {
    if (IsPunct(s, t[i], '(')) {
      if (++depth == 1) {
        pos = 0;
        continue;
      }
    } else if (IsPunct(s, t[i], ')')) {
      --depth;
    } else if (depth == 1 && IsPunct(s, t[i], ',')) {
      pos = 0;
      continue;
    }
    // In (ID LONG, P NUMERIC(12,2)) LONG is at position 1 and becomes INTEGER. The comma in (12,2)
    // lies at depth 2, so it does not start a new item.
    if (depth == 1 && pos >= 0) {
      if (pos == 1 && t[i].kind == Kind::Word) {
        if (const char* type = SqliteType(Upper(s.substr(t[i].begin, t[i].end - t[i].begin)))) t[i].replace = type;
      }
      ++pos;
    }
  }
}

}  // namespace

// SQLite wants index names unique in the whole database, Access only within a table, so the
// table's name goes in front: table UserInfo and index Ix give USERINFO$IX. Upper case makes
// CREATE and DROP agree however the names were typed.
std::string IndexName(std::string_view table, std::string_view index) {
  return Upper(table) + "$" + Upper(index);
}

std::string TranslateAccessSql(std::string_view s) {
  std::vector<Token> t = Tokenize(s);
  if (t.size() >= 3 && IsWord(s, t[0], "CREATE") && IsWord(s, t[1], "TABLE")) {
    RewriteCreateTable(s, t);
  } else if (t.size() >= 5 && IsWord(s, t[0], "CREATE")) {
    // CREATE [UNIQUE] INDEX name ON table (...)
    size_t k = IsWord(s, t[1], "UNIQUE") ? 2 : 1;
    // With UNIQUE the table's name is token 5, beyond what the size test above ensures, so the
    // bound is checked again.
    if (k + 3 < t.size() && IsWord(s, t[k], "INDEX") && IsWord(s, t[k + 2], "ON"))
      t[k + 1].replace = QuoteIdentifier(IndexName(Name(s, t[k + 3]), Name(s, t[k + 1])));
  } else if (t.size() >= 5 && IsWord(s, t[0], "DROP") && IsWord(s, t[1], "INDEX") && IsWord(s, t[3], "ON")) {
    // DROP INDEX name ON table
    t[2].replace = QuoteIdentifier(IndexName(Name(s, t[4]), Name(s, t[2])));
    // SQLite's DROP INDEX takes no ON clause; the table is already part of the new index name.
    t[3].drop = t[4].drop = true;
  }
  // Runs after the index names are set and leaves those alone: a double-quoted index name must
  // stay an identifier and not become a string.
  for (Token& k : t)
    if (k.kind == Kind::DoubleQuoted && !k.replace) k.replace = SingleQuoted(s.substr(k.begin, k.end - k.begin));

  std::string out;
  out.reserve(s.size() + 16);
  size_t at = 0;
  for (const Token& k : t) {
    // Copies the blanks between the previous token and this one; they are kept even around dropped
    // tokens.
    out.append(s.substr(at, k.begin - at));
    if (!k.drop) {
      if (k.replace)
        out += *k.replace;
      else
        out.append(s.substr(k.begin, k.end - k.begin));
    }
    at = k.end;
  }
  out.append(s.substr(at));
  return out;
}

// Blanks are skipped even between digits, and reading stops at the first character that does not
// fit: " 1 2.5abc" gives 12.5. Text without digits gives 0.
double AccessVal(std::string_view text, bool* isInteger) {
  // Collect the characters of the number, skipping blanks, then convert.
  std::string num;
  bool digits = false, point = false, exponent = false;
  size_t i = 0;
  auto blank = [](char c) { return c == ' ' || c == '\t' || c == '\n'; };
  auto next = [&]() -> int {
    while (i < text.size() && blank(text[i])) ++i;
    return i < text.size() ? static_cast<unsigned char>(text[i]) : -1;
  };
  int c = next();
  if (c == '+' || c == '-') {
    num += static_cast<char>(c);
    ++i;
  }
  for (;;) {
    c = next();
    if (c >= '0' && c <= '9') {
      num += static_cast<char>(c);
      digits = true;
      ++i;
    } else if (c == '.' && !point) {
      num += '.';
      point = true;
      ++i;
    } else {
      break;
    }
  }
  c = next();
  // D marks an exponent as E does, but strtod knows only E, so it is written as e: "1D3" gives
  // 1000.
  if (digits && (c == 'e' || c == 'E' || c == 'd' || c == 'D')) {
    size_t save = i;
    std::string exp = "e";
    ++i;
    int d = next();
    if (d == '+' || d == '-') {
      exp += static_cast<char>(d);
      ++i;
    }
    bool expDigits = false;
    while ((d = next()) >= '0' && d <= '9') {
      exp += static_cast<char>(d);
      expDigits = true;
      ++i;
    }
    // A letter with no digits after it is not an exponent: "5 east" gives 5 and still counts as an
    // integer.
    if (expDigits) {
      num += exp;
      exponent = true;
    } else {
      i = save;
    }
  }
  // Tells how the number was written, not its size: "12." is no integer, while empty text counts
  // as one with the value 0.
  if (isInteger) *isInteger = !point && !exponent;
  if (!digits) return 0.0;
  double v = std::strtod(num.c_str(), nullptr);
  // A number too large for a double, such as 1e999, comes back from strtod as infinity and is
  // turned into 0.
  return std::isfinite(v) ? v : 0.0;
}

}  // namespace vy::localdb
