// Year databases of a data source named in the test's datasources file
// ("MQIS", the embedded server folder; "PG", the test server), signed in as
// the server's owner.
#pragma once
#include <memory>
#include <string>

#include "platform/sqlserver/Connection.h"

namespace vy::test {

// A connection to database db of data source dsn.
inline std::unique_ptr<vy::sql::Connection> OpenOn(const std::string& dsn, const std::string& db) {
  auto c = std::make_unique<vy::sql::Connection>();
  c->OpenEx("DSN=" + dsn + ";UID=postgres;PWD=;DATABASE=" + db);
  return c;
}

// Database db of data source dsn made anew and empty (an earlier test's is
// dropped first), opened.
inline std::unique_ptr<vy::sql::Connection> FreshOn(const std::string& dsn, const std::string& db) {
  auto m = OpenOn(dsn, "master");
  try {
    m->ExecuteSQL("Drop Database " + db);
  } catch (const vy::sql::SqlError&) {
  }
  m->ExecuteSQL("Create Database " + db);
  return OpenOn(dsn, db);
}

}  // namespace vy::test
