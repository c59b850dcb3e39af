// SQLite's failures in SQL Server's words.
#pragma once
#include "platform/sqlserver/Connection.h"

struct sqlite3;

namespace vy::sql {

SqlError MapSqliteError(sqlite3* db, int rc);

}  // namespace vy::sql
