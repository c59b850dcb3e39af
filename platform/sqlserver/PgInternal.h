// What the PostgreSQL engine's files share: the backup's snapshot reads
// (PgSnapshot.cpp) and the replacement of a year database (PgReplace.cpp)
// beside the engine itself (PgEngine.cpp). Inside the layer only.
#pragma once
#include <libpq-fe.h>

#include <set>
#include <string>
#include <vector>

#include "platform/sqlserver/Connection.h"
#include "platform/sqlserver/Engine.h"
#include "platform/sqlserver/PgTranslator.h"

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

// PgSetForm.cpp. A run of a kept rewrite's writes as one statement:
// "UPDATE t SET ... FROM unnest($1::type[], ...) WITH ORDINALITY AS
// ss_p(...) WHERE ... RETURNING ss_p.ss_seq", the k-th array holding each
// write's k-th parameter and each returned seq a row its write changed.
// It does what the writes do alone in order when they reach rows apart
// and none changes what another's WHERE reads: so the rewrite sets columns
// to its own values only, none of them read by its WHERE, and keeps to the
// rows of one key (a top-level "ss_key(col)=$k::bytea", with k a key
// parameter); the caller then sends together only writes of distinct keys
// whose WHEREs read no column any of them sets, on a table without
// triggers, rules, row security, inheritance or unique indexes on the
// columns set.
struct PgSetForm {
  std::string table;                  // as the text names it
  std::string key;                    // ss_key("col") of the WHERE
  size_t keyParam = 0;                // the parameter compared with it
  std::set<std::string> sets, reads;  // columns set; the names and words of the WHERE
  std::string sql, types;             // the set form and its parameters' types
  size_t n = 0;                       // parameters
};
// The set form of a translated write whose parameters have these kinds and
// server types; false when it has none.
bool PgSetFormOf(const std::string& sql, const std::vector<PgParams::Param>& params, const std::vector<Oid>& types,
                 PgSetForm* out);
// Appends v as an element of an array's text form: in double quotes, '"'
// and '\' escaped, the bytes of a double-byte character as they are (the
// server reads the text as GBK before it reads the array).
void PgAppendArrayElement(const std::string& v, std::string* out);

}  // namespace vy::sql
