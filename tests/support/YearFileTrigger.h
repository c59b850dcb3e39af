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

// Runs one statement on year file db straight on its engine: serverSql on
// the test server's database, fileSql on the embedded file (with the
// layer's functions, which a trigger's condition may call).
inline void ExecOnYearFile(const std::string& db, const std::string& serverSql, const std::string& fileSql) {
  if (OnServer()) {
    PGconn* c = PQconnectdb(ServerConnInfo(db).c_str());
    ASSERT_EQ(PQstatus(c), CONNECTION_OK) << PQerrorMessage(c);
    PGresult* r = PQexec(c, serverSql.c_str());
    EXPECT_EQ(PQresultStatus(r), PGRES_COMMAND_OK) << serverSql << ": " << PQerrorMessage(c);
    PQclear(r);
    PQfinish(c);
    return;
  }
  sqlite3* raw = nullptr;
  ASSERT_EQ(sqlite3_open_v2((vy::DataDir() + "/MQIS/" + db + ".db").c_str(), &raw, SQLITE_OPEN_READWRITE, nullptr),
            SQLITE_OK);
  vy::sql::RegisterFunctions(raw);
  sqlite3_busy_timeout(raw, 5000);
  char* err = nullptr;
  EXPECT_EQ(sqlite3_exec(raw, fileSql.c_str(), nullptr, nullptr, &err), SQLITE_OK) << fileSql << ": " << (err ? err : "");
  sqlite3_free(err);
  sqlite3_close(raw);
}

// Trigger `name` on `table` at `timing` ("BEFORE INSERT", "AFTER DELETE",
// "BEFORE UPDATE OF FPO"), for each row where `when` holds (NEW. and OLD.
// columns; every row when empty): runs `action`, one statement, or refuses
// the statement when `action` is empty.
inline void AddYearFileTrigger(const std::string& db, const std::string& name, const std::string& timing,
                               const std::string& table, const std::string& when = "",
                               const std::string& action = "") {
  ExecOnYearFile(db,
                 "CREATE FUNCTION " + name + "_f() RETURNS trigger LANGUAGE plpgsql AS $$BEGIN IF " +
                     (when.empty() ? std::string("true") : when) + " THEN " +
                     (action.empty() ? std::string("RAISE EXCEPTION 'refused'") : action) +
                     "; END IF; RETURN COALESCE(NEW, OLD); END$$; CREATE TRIGGER " + name + " " + timing + " ON " +
                     table + " FOR EACH ROW EXECUTE FUNCTION " + name + "_f()",
                 "CREATE TRIGGER " + name + " " + timing + " ON " + table +
                     (when.empty() ? std::string() : " WHEN " + when) + " BEGIN " +
                     (action.empty() ? std::string("SELECT RAISE(ABORT,'refused')") : action) + "; END");
}

inline void DropYearFileTrigger(const std::string& db, const std::string& name, const std::string& table) {
  ExecOnYearFile(db, "DROP TRIGGER " + name + " ON " + table + "; DROP FUNCTION " + name + "_f()",
                 "DROP TRIGGER " + name);
}

}  // namespace vy::test
