// What the PostgreSQL engine's files share: the backup's snapshot reads
// (PgSnapshot.cpp) and the replacement of a year database (PgReplace.cpp)
// beside the engine itself (PgEngine.cpp). Inside the layer only.
#pragma once
#include <libpq-fe.h>

#include <string>

#include "platform/sqlserver/Connection.h"
#include "platform/sqlserver/Engine.h"

namespace vy::sql {

// How every year database is created, so that ss_key orders as the
// embedded collation does.
inline constexpr const char* kPgDatabaseOptions = " TEMPLATE template0 ENCODING 'UTF8' LC_COLLATE 'C' LC_CTYPE 'C'";

// PgEngine.cpp: the libpq connection of an engine (nullptr for another
// engine), and SQL Server's error for a failed result.
PGconn* PgConnOf(EngineConnection& e);
SqlError PgError(const PGresult* r, PGconn* c);

// PgSnapshot.cpp. The snapshot of the connection's transaction, for others
// to read it too; empty when its reads do not all see one snapshot.
std::string PgExportSnapshot(PGconn* c);
// Begins a read-only repeatable-read transaction on reader, on the
// exported snapshot when there is one.
void PgJoinSnapshot(PGconn* reader, const std::string& snapshot);
// For the plain read select (a translated "Select ... From table"): the
// range of row keys (block * keys per block + line pointer) that holds all
// of the table's rows, when that read returns them in key order.
bool PgRowKeyRange(PGconn* c, const std::string& table, const std::string& select, long long* first,
                   long long* last);
// The rows of select whose keys lie in [from, to], in key order.
PGresult* PgRowRange(PGconn* c, const std::string& select, long long from, long long to);

// PgReplace.cpp: drops the temporary databases of replacements whose
// process ended without removing them; once a process for each server.
void RemoveAbandonedPgDatabasesOnce(const ServerInfo& server);

}  // namespace vy::sql
