// Triggers in a year file, for tests that make a statement fail half way or
// watch what a statement does: the layer takes no triggers, so they go to
// the engine beside it (the embedded file, or the test server's database).
#pragma once
#include <gtest/gtest.h>
#include <libpq-fe.h>
#include <sqlite3.h>

#include <string>

#include "platform/paths/Paths.h"
#include "platform/sqlserver/Functions.h"
#include "tests/support/TestSupport.h"

namespace vy::test {

// Trigger `name` on `table` at `timing` ("BEFORE INSERT", "AFTER DELETE",
// "BEFORE UPDATE OF FPO"), for each row where `when` holds (NEW. and OLD.
// columns; every row when empty): runs `action`, one statement, or refuses
// the statement when `action` is empty.
inline void AddYearFileTrigger(const std::string& db, const std::string& name, const std::string& timing,
                               const std::string& table, const std::string& when = "",
                               const std::string& action = "") {
  if (OnServer()) {
    PGconn* c = PQconnectdb(ServerConnInfo(db).c_str());
    ASSERT_EQ(PQstatus(c), CONNECTION_OK) << PQerrorMessage(c);
    const std::string sql = "CREATE FUNCTION " + name + "_f() RETURNS trigger LANGUAGE plpgsql AS $$BEGIN IF " +
                            (when.empty() ? std::string("true") : when) + " THEN " +
                            (action.empty() ? std::string("RAISE EXCEPTION 'refused'") : action) +
                            "; END IF; RETURN COALESCE(NEW, OLD); END$$; CREATE TRIGGER " + name + " " + timing +
                            " ON " + table + " FOR EACH ROW EXECUTE FUNCTION " + name + "_f()";
    PGresult* r = PQexec(c, sql.c_str());
    EXPECT_EQ(PQresultStatus(r), PGRES_COMMAND_OK) << sql << ": " << PQerrorMessage(c);
    PQclear(r);
    PQfinish(c);
    return;
  }
  sqlite3* raw = nullptr;
  ASSERT_EQ(sqlite3_open_v2((vy::DataDir() + "/MQIS/" + db + ".db").c_str(), &raw, SQLITE_OPEN_READWRITE, nullptr),
            SQLITE_OK);
  vy::sql::RegisterFunctions(raw);
  sqlite3_busy_timeout(raw, 5000);
  const std::string sql = "CREATE TRIGGER " + name + " " + timing + " ON " + table +
                          (when.empty() ? std::string() : " WHEN " + when) + " BEGIN " +
                          (action.empty() ? std::string("SELECT RAISE(ABORT,'refused')") : action) + "; END";
  char* err = nullptr;
  EXPECT_EQ(sqlite3_exec(raw, sql.c_str(), nullptr, nullptr, &err), SQLITE_OK) << sql << ": " << (err ? err : "");
  sqlite3_free(err);
  sqlite3_close(raw);
}

inline void DropYearFileTrigger(const std::string& db, const std::string& name, const std::string& table) {
  if (OnServer()) {
    PGconn* c = PQconnectdb(ServerConnInfo(db).c_str());
    ASSERT_EQ(PQstatus(c), CONNECTION_OK) << PQerrorMessage(c);
    const std::string sql = "DROP TRIGGER " + name + " ON " + table + "; DROP FUNCTION " + name + "_f()";
    PGresult* r = PQexec(c, sql.c_str());
    EXPECT_EQ(PQresultStatus(r), PGRES_COMMAND_OK) << sql << ": " << PQerrorMessage(c);
    PQclear(r);
    PQfinish(c);
    return;
  }
  sqlite3* raw = nullptr;
  ASSERT_EQ(sqlite3_open_v2((vy::DataDir() + "/MQIS/" + db + ".db").c_str(), &raw, SQLITE_OPEN_READWRITE, nullptr),
            SQLITE_OK);
  sqlite3_busy_timeout(raw, 5000);
  EXPECT_EQ(sqlite3_exec(raw, ("DROP TRIGGER " + name).c_str(), nullptr, nullptr, nullptr), SQLITE_OK);
  sqlite3_close(raw);
}

}  // namespace vy::test
