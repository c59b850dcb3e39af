// A server folder in a temporary data folder, with helpers to open
// connections and read single values.
#pragma once
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <memory>
#include <string>

#include "platform/sqlserver/Connection.h"
#include "platform/sqlserver/Functions.h"
#include "tests/support/TestSupport.h"

namespace vy::sql::test {

// SQLite's own check of a database file's structure.
inline std::string IntegrityCheck(const std::string& path) {
  sqlite3* db = nullptr;
  std::string r = "cannot open";
  if (sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READWRITE, nullptr) == SQLITE_OK) {
    vy::sql::RegisterFunctions(db);  // the collation of the text columns
    sqlite3_stmt* st = nullptr;
    if (sqlite3_prepare_v2(db, "PRAGMA integrity_check", -1, &st, nullptr) == SQLITE_OK &&
        sqlite3_step(st) == SQLITE_ROW)
      r = reinterpret_cast<const char*>(sqlite3_column_text(st, 0));
    sqlite3_finalize(st);
  }
  sqlite3_close(db);
  return r;
}

class ServerTest : public ::testing::Test {
 protected:
  // Opens a connection to a database of "MQIS" ("" = master).
  std::unique_ptr<Connection> Open(const std::string& db = "") {
    auto c = std::make_unique<Connection>();
    c->OpenEx("DSN=MQIS;UID=sa;PWD=;DATABASE=" + (db.empty() ? std::string("master") : db));
    return c;
  }
  // Creates a database through master and opens it.
  std::unique_ptr<Connection> Create(const std::string& db) {
    Open()->ExecuteSQL("Create Database " + db);
    return Open(db);
  }
  static std::string Text(Connection& c, const std::string& sql) {
    RecordSet rs(&c);
    rs.Open(sql);
    return rs.IsEOF() ? std::string("<eof>") : rs.IsNull(0) ? std::string("<null>") : rs.GetText(0);
  }
  static long Long(Connection& c, const std::string& sql) {
    RecordSet rs(&c);
    rs.Open(sql);
    return rs.IsEOF() ? -999 : rs.GetLong(0);
  }
  static double Double(Connection& c, const std::string& sql) {
    RecordSet rs(&c);
    rs.Open(sql);
    return rs.IsEOF() ? -999 : rs.GetDouble(0);
  }
  // The error text of a statement that must fail ("" when it ran).
  static std::string Error(Connection& c, const std::string& sql) {
    try {
      c.ExecuteSQL(sql);
    } catch (const SqlError& e) {
      return e.what();
    }
    return "";
  }

  vy::test::ScopedDataDir dirs_;
};

}  // namespace vy::sql::test
