/*
 * Turns a failed SQLite call into an SqlError carrying SQL Server's wording and number. Lock
 * failures are decided by result code first, then the message text is matched against known
 * prefixes, and the remaining storage failures go by code again. Names cut from the message are
 * mostly passed through Plain before they are quoted back.
 */
#include "platform/sqlserver/SqliteErrors.h"

#include <sqlite3.h>

#include <string>

namespace vy::sql {
namespace {

bool Take(const std::string& m, const char* prefix, std::string* rest) {
  size_t n = std::char_traits<char>::length(prefix);
  // A message shorter than the prefix simply compares unequal, and rest is left untouched on
  // failure.
  if (m.compare(0, n, prefix) != 0) return false;
  *rest = m.substr(n);
  return true;
}

// "main.T" and "t$name" as the caller wrote them.
std::string Plain(std::string n) {
  if (n.size() >= 2 && n.front() == '"' && n.back() == '"') n = n.substr(1, n.size() - 2);
  // The dot goes before the dollar: "main.t$name" becomes "t$name", then "name".
  size_t dot = n.find('.');
  if (dot != std::string::npos) n = n.substr(dot + 1);
  size_t dollar = n.find('$');
  if (dollar != std::string::npos) n = n.substr(dollar + 1);
  return n;
}

}  // namespace

SqlError MapSqliteError(sqlite3* db, int rc) {
  // The connection's message describes its latest call, so map the error before using db again.
  std::string m = db ? sqlite3_errmsg(db) : sqlite3_errstr(rc);
  std::string x;
  // Extended codes keep the primary one in the low byte: 517 & 0xFF is 5, SQLITE_BUSY.
  int primary = rc & 0xFF;
  if (primary == SQLITE_BUSY || primary == SQLITE_LOCKED)
    return SqlError("Lock request time out period exceeded.", 1222);
  if (Take(m, "no such table: ", &x)) return SqlError("Invalid object name '" + Plain(x) + "'.", 208);
  if (Take(m, "no such column: ", &x)) return SqlError("Invalid column name '" + Plain(x) + "'.", 207);
  if (Take(m, "ambiguous column name: ", &x)) return SqlError("Ambiguous column name '" + Plain(x) + "'.", 209);
  if (Take(m, "no such function: ", &x)) return SqlError("'" + x + "' is not a recognized built-in function name.", 195);
  if (Take(m, "no such index: ", &x)) return SqlError("Cannot drop the index '" + Plain(x) + "', because it does not exist.", 3701);
  // The suffix is cut before Plain runs, so that a closing quote is the last character and can be
  // stripped.
  if (Take(m, "table ", &x) && x.find(" already exists") != std::string::npos)
    return SqlError("There is already an object named '" + Plain(x.substr(0, x.find(" already exists"))) +
                        "' in the database.",
                    2714);
  if (Take(m, "index ", &x) && x.find(" already exists") != std::string::npos)
    return SqlError("The operation failed because an index or statistics with name '" +
                        Plain(x.substr(0, x.find(" already exists"))) + "' already exists.",
                    1913);
  if (Take(m, "duplicate column name: ", &x))
    return SqlError("Column names in each table must be unique. Column name '" + x + "' is specified more than once.", 2705);
  if (Take(m, "near \"", &x)) {
    // Searching for the whole ending keeps a token that is itself a quote.
    size_t q = x.find("\": syntax error");
    if (q != std::string::npos) return SqlError("Incorrect syntax near '" + x.substr(0, q) + "'.", 102);
  }
  if (m.find("syntax error") != std::string::npos) return SqlError("Incorrect syntax near the end of the statement.", 102);
  if (primary == SQLITE_FULL) return SqlError("The database is full: " + m, 1105);
  if (primary == SQLITE_READONLY) return SqlError("The database is read-only: " + m, 3906);
  if (primary == SQLITE_CORRUPT || primary == SQLITE_NOTADB) return SqlError("The database file is damaged: " + m, 823);
  if (primary == SQLITE_IOERR) return SqlError("An input/output error occurred on the database file: " + m, 823);
  // Anything unmatched keeps SQLite's own text, under number 0.
  return SqlError(m, 0);
}

}  // namespace vy::sql
