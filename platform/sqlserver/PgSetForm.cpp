// The set form of a run of rewrites (PgInternal.h): the translated text
// read for what it sets, what its WHERE reads and the key it keeps to.
#include <strings.h>

#include <cctype>
#include <cstdlib>

#include "platform/sqlserver/PgInternal.h"
#include "platform/text/Gbk.h"

namespace vy::sql {
namespace {

// Turns the PostgreSQL text of one UPDATE into a statement that applies many sets of parameters at
// once: the parameters become arrays, unnest makes them rows named ss_p, and the UPDATE joins its
// table to those rows. PgSetFormOf leads: FindTop and SplitTop cut the text at its top-level
// words, the key condition is looked for, and WithParams then writes ss_p columns in place of the
// $k. On a false return the form must not be used, as it may be partly filled.
// PgAppendArrayElement quotes one value for an array's text.
bool IdentChar(char c) {
  return std::isalnum(static_cast<unsigned char>(c)) || c == '_' || c == '$' || (c & 0x80);
}
// The end of the quoted text or name starting at i; npos when unclosed.
size_t QuotedEnd(const std::string& s, size_t i) {
  const char q = s[i];
  // A doubled quote is part of the text and is stepped over as a pair: in 'a''b' the search stops
  // at 2, sees the quote at 3, goes on from 4 and ends at 5.
  for (size_t j = i + 1;; j += 2) {
    j = s.find(q, j);
    if (j == std::string::npos || j + 1 >= s.size() || s[j + 1] != q) return j;
  }
}
// Where word (" WHERE ", " AND ", ",") stands outside brackets and
// quotes from from on, in any case; npos when nowhere.
size_t FindTop(const std::string& s, const std::string& word, size_t from = 0) {
  int depth = 0;
  for (size_t i = from; i < s.size(); ++i) {
    const char c = s[i];
    if (c == '\'' || c == '"') {
      // Going on from the closing quote hides the words inside a literal or a name, so 'x WHERE y'
      // does not split a statement.
      i = QuotedEnd(s, i);
      if (i == std::string::npos) return i;
    } else if (c == '(') ++depth;
    else if (c == ')') --depth;
    else if (depth == 0 && strncasecmp(s.c_str() + i, word.c_str(), word.size()) == 0) return i;
  }
  return std::string::npos;
}
// The separators are left out, and at least one piece comes back, even for an empty text; a,f(b,c)
// splits into a and f(b,c).
std::vector<std::string> SplitTop(const std::string& s, const std::string& word) {
  std::vector<std::string> out;
  for (size_t at = 0;;) {
    const size_t i = FindTop(s, word, at);
    out.push_back(s.substr(at, i == std::string::npos ? std::string::npos : i - at));
    if (i == std::string::npos) return out;
    at = i + word.size();
  }
}
// The text with each parameter $k written as params[k-1]; the names and
// words outside quotes into words, but for a table read (FROM "t"
// WHERE). False for a text whose parameters
// cannot be told for sure (comments, escape or dollar quoting, several
// statements).
bool WithParams(const std::string& sql, const std::vector<std::string>& params, std::string* out,
                       std::set<std::string>* words = nullptr) {
  out->clear();
  std::string last;  // the last word, while only blanks follow it
  for (size_t i = 0; i < sql.size();) {
    const char c = sql[i], next = i + 1 < sql.size() ? sql[i + 1] : '\0';
    const bool wordStart = i == 0 || !IdentChar(sql[i - 1]);
    const std::string before = std::move(last);
    last.clear();
    if (c == '\'' || c == '"') {
      if (c == '\'' && i > 0 && (sql[i - 1] == 'E' || sql[i - 1] == 'e') && (i == 1 || !IdentChar(sql[i - 2])))
        return false;  // E'...': backslash escapes
      const size_t j = QuotedEnd(sql, i);
      if (j == std::string::npos) return false;
      // The name between FROM and WHERE is a table, not a column read. The word before it survives
      // the blank between them because a blank hands before on to last; another character drops
      // it.
      const bool table = before == "from" && sql.compare(j + 1, 7, " WHERE ") == 0;
      if (c == '"' && words && !table) words->insert(sql.substr(i + 1, j - i - 1));
      out->append(sql, i, j + 1 - i);
      i = j + 1;
      continue;
    }
    if (c == '$' && wordStart) {
      size_t j = i + 1;
      while (j < sql.size() && std::isdigit(static_cast<unsigned char>(sql[j]))) ++j;
      if (j == i + 1 || (j < sql.size() && IdentChar(sql[j]))) return false;  // dollar quoting
      const long k = std::strtol(sql.c_str() + i + 1, nullptr, 10);
      // A number too large for long comes back as LONG_MAX and fails the size test too.
      if (k < 1 || static_cast<size_t>(k) > params.size()) return false;
      out->append(params[static_cast<size_t>(k) - 1]);
      i = j;
      continue;
    }
    if ((c == '-' && next == '-') || (c == '/' && next == '*') || c == ';' || c == '\\') return false;
    if (wordStart && IdentChar(c)) {
      size_t j = i;
      while (j < sql.size() && IdentChar(sql[j]) && sql[j] != '$') ++j;
      std::string w = sql.substr(i, j - i);
      for (char& x : w) x = static_cast<char>(std::tolower(static_cast<unsigned char>(x)));
      out->append(sql, i, j - i);
      i = j;
      if (words) words->insert(w);
      last = std::move(w);
      continue;
    }
    if (c == ' ') last = before;
    out->push_back(c);
    ++i;
  }
  return true;
}
// A quoted name alone ("col"), without its quotes; empty otherwise.
std::string QuotedName(const std::string& s) {
  if (s.size() < 3 || s[0] != '"' || QuotedEnd(s, 0) != s.size() - 1) return "";
  const std::string n = s.substr(1, s.size() - 2);
  return n.find('"') == std::string::npos ? n : "";
}
const char* TypeName(Oid t) {
  switch (t) {
    case 16: return "boolean";
    case 17: return "bytea";
    case 20: return "bigint";
    case 21: return "smallint";
    case 23: return "integer";
    case 25: return "text";
    case 700: return "real";
    case 701: return "double precision";
    case 1042: return "bpchar";
    case 1043: return "varchar";
    case 1082: return "date";
    case 1114: return "timestamp";
    case 1700: return "numeric";
  }
  return nullptr;
}
// A parameter alone, maybe negated and cast: "$7", "-$7::numeric".
bool ParamValue(const std::string& v) {
  // An empty v reads the string's terminating zero here and is refused by the length test below.
  size_t i = v[0] == '-' ? 1 : 0;
  if (i >= v.size() || v[i] != '$') return false;
  size_t j = i + 1;
  while (j < v.size() && std::isdigit(static_cast<unsigned char>(v[j]))) ++j;
  if (j == i + 1) return false;
  if (j == v.size()) return true;
  if (v.compare(j, 2, "::") != 0 || j + 2 == v.size()) return false;
  for (j += 2; j < v.size(); ++j)
    if (!std::islower(static_cast<unsigned char>(v[j])) && !std::isdigit(static_cast<unsigned char>(v[j]))) return false;
  return true;
}

}  // namespace

bool PgSetFormOf(const std::string& sql, const std::vector<PgParams::Param>& kinds, const std::vector<Oid>& types,
                 PgSetForm* out) {
  PgSetForm& f = *out;
  f = PgSetForm{};
  if (sql.compare(0, 8, "UPDATE \"") != 0) return false;
  const size_t tableEnd = QuotedEnd(sql, 7);
  if (tableEnd == std::string::npos || sql.compare(tableEnd + 1, 5, " SET ") != 0) return false;
  f.table = sql.substr(7, tableEnd - 6);
  const size_t where = FindTop(sql, " WHERE ", tableEnd + 6);
  if (where == std::string::npos) return false;
  const std::string set = sql.substr(tableEnd + 6, where - tableEnd - 6), cond = sql.substr(where + 7);
  // An OR at the top would make the key condition optional, and a further FROM or RETURNING would
  // clash with the ones added below.
  for (const char* w : {" WHERE ", " FROM ", " RETURNING ", " OR "})
    if (FindTop(cond, w) != std::string::npos || FindTop(set, w) != std::string::npos) return false;
  for (std::string a : SplitTop(set, ",")) {
    a.erase(0, a.find_first_not_of(' '));
    const size_t eq = FindTop(a, "=");
    const std::string col = eq == std::string::npos ? "" : QuotedName(a.substr(0, eq));
    if (col.empty() || !ParamValue(a.substr(eq + 1))) return false;
    f.sets.insert(col);
  }
  for (const std::string& c : SplitTop(cond, " AND ")) {
    const size_t eq = FindTop(c, "=");
    // Wanted is ss_key("a")=$2::bytea: eq is 11, the name is the 3 characters from 7, and the
    // bracket right before the sign rules out <= and >=.
    if (eq == std::string::npos || c.compare(0, 7, "ss_key(") != 0 || c.compare(eq - 1, 1, ")") != 0 ||
        QuotedName(c.substr(7, eq - 8)).empty() || c.compare(c.size() - 7, 7, "::bytea") != 0 || c[eq + 1] != '$')
      continue;
    const long k = std::strtol(c.c_str() + eq + 2, nullptr, 10);
    // Writing k again and comparing refuses whatever else follows the $, so the number read is the
    // whole of it.
    if (c.substr(eq + 2) != std::to_string(k) + "::bytea" || k < 1 ||
        static_cast<size_t>(k) > kinds.size() || kinds[static_cast<size_t>(k) - 1].kind != PgParams::Param::Key)
      continue;
    f.key = c.substr(0, eq), f.keyParam = static_cast<size_t>(k) - 1;
    break;
  }
  if (f.key.empty()) return false;
  const int n = static_cast<int>(types.size());
  if (n < 1 || types.size() != kinds.size()) return false;
  std::vector<std::string> params;
  std::string arrays, names;
  for (int k = 0; k < n; ++k) {
    const char* t = TypeName(types[static_cast<size_t>(k)]);
    if (!t) return false;
    const std::string p = std::to_string(k + 1);
    // Two parameters of text and bytea give ss_p."1" and ss_p."2" here, text[],bytea[] in types,
    // and $1::text[],$2::bytea[] in arrays.
    params.push_back("ss_p.\"" + p + "\"");
    f.types += std::string(k ? "," : "") + t + "[]";
    arrays += (k ? ",$" : "$") + p + "::" + t + "[]";
    names += "\"" + p + "\",";
  }
  std::string setText, condText;
  if (!WithParams(set, params, &setText) || !WithParams(cond, params, &condText, &f.reads)) return false;
  // One statement reads the table as it stood at its start, so a condition on a column that is
  // also set would miss what an earlier row of the arrays wrote.
  for (const std::string& c : f.sets)
    if (f.reads.count(c)) return false;
  // The ordinal of unnest, counted from 1, comes back for each row updated and tells which set of
  // parameters matched.
  f.sql = "UPDATE " + f.table + " SET " + setText + " FROM unnest(" + arrays + ") WITH ORDINALITY AS ss_p(" + names +
          "ss_seq) WHERE " + condText + " RETURNING ss_p.ss_seq";
  f.n = static_cast<size_t>(n);
  return true;
}

void PgAppendArrayElement(const std::string& v, std::string* out) {
  out->push_back('"');
  for (size_t i = 0; i < v.size();) {
    const size_t l = GbkCharLen(v, i);
    // Stepping by whole characters matters: the second byte of a GBK character may be a backslash
    // in value, and escaping it would break the character.
    if (l == 1 && (v[i] == '"' || v[i] == '\\')) out->push_back('\\');
    out->append(v, i, l);
    i += l;
  }
  out->push_back('"');
}

}  // namespace vy::sql
