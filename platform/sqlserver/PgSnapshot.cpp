// The backup's reads on the server: the snapshot of its transaction shared
// with reader connections, and a table read in ranges of its row keys.
// A row's key is where the row stands (its ctid): a plain read of a table
// returns the rows in that order, and a range of keys is read by a scan of
// those blocks alone.
#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "platform/sqlserver/PgInternal.h"

namespace vy::sql {
namespace {

struct ResultDeleter {
  void operator()(PGresult* r) const { PQclear(r); }
};
using Result = std::unique_ptr<PGresult, ResultDeleter>;

Result Run(PGconn* c, const std::string& sql) {
  Result r(PQexec(c, sql.c_str()));
  const ExecStatusType st = PQresultStatus(r.get());
  if (st != PGRES_COMMAND_OK && st != PGRES_TUPLES_OK) throw PgError(r.get(), c);
  return r;
}

// The line pointers of a block fit below this many keys.
long long KeysPerBlock(long long blockSize) {
  // A heap tuple takes at least its header and its line pointer.
  const long long most = blockSize / 28 + 1;
  long long k = 1;
  while (k < most) k *= 2;
  return k;
}

const long long kKeysPerBlock = KeysPerBlock(8192);  // the server's usual block size

std::string Tid(long long key) {
  return "(" + std::to_string(key / kKeysPerBlock) + "," + std::to_string(key % kKeysPerBlock) + ")";
}

}  // namespace

std::string PgExportSnapshot(PGconn* c) {
  // A read-committed transaction takes a new snapshot for each statement:
  // nothing to share.
  Result r = Run(c,
                 "SELECT CASE WHEN current_setting('transaction_isolation') <> 'read committed' "
                 "THEN pg_export_snapshot() END");
  if (PQntuples(r.get()) != 1 || PQgetisnull(r.get(), 0, 0)) return "";
  return PQgetvalue(r.get(), 0, 0);
}

void PgJoinSnapshot(PGconn* reader, const std::string& snapshot) {
  // The server's own name for it: hexadecimal digits and dashes.
  for (char ch : snapshot)
    if (!std::strchr("0123456789ABCDEFabcdef-", ch)) throw SqlError("The snapshot cannot be read.", 0);
  std::string sql = "BEGIN ISOLATION LEVEL REPEATABLE READ READ ONLY";
  // Without one to join, the first statement fixes the reader's own.
  sql += snapshot.empty() ? "; SELECT 1" : "; SET TRANSACTION SNAPSHOT '" + snapshot + "'";
  Run(reader, sql);
}

bool PgRowKeyRange(PGconn* c, const std::string& table, const std::string& select, long long* first,
                   long long* last) {
  // Only a plain scan returns the rows in the order they stand (an index,
  // or workers of a parallel scan, would return them in another).
  Result plan = Run(c, "EXPLAIN (COSTS OFF) " + select);
  if (PQntuples(plan.get()) < 1 || std::strncmp(PQgetvalue(plan.get(), 0, 0), "Seq Scan on ", 12) != 0) return false;
  const char* params[1] = {table.c_str()};
  Result r(PQexecParams(c,
                        "SELECT current_setting('block_size')::bigint, "
                        "pg_relation_size(to_regclass(quote_ident($1)))",
                        1, nullptr, params, nullptr, nullptr, 0));
  if (PQresultStatus(r.get()) != PGRES_TUPLES_OK) throw PgError(r.get(), c);
  if (PQntuples(r.get()) != 1 || PQgetisnull(r.get(), 0, 1)) return false;
  const long long blockSize = std::atoll(PQgetvalue(r.get(), 0, 0));
  const long long blocks = std::atoll(PQgetvalue(r.get(), 0, 1)) / std::max(1LL, blockSize);
  if (blocks <= 0 || KeysPerBlock(blockSize) != kKeysPerBlock) return false;
  // Rows the snapshot sees stand in blocks that were there when it was
  // taken; the table only grows while it lasts.
  *first = 0;
  *last = blocks * kKeysPerBlock - 1;
  return true;
}

PGresult* PgRowRange(PGconn* c, const std::string& select, long long from, long long to) {
  const std::string a = Tid(from), b = Tid(to);
  const char* params[2] = {a.c_str(), b.c_str()};
  PGresult* r = PQexecParams(c, (select + " WHERE ctid BETWEEN $1::tid AND $2::tid").c_str(), 2, nullptr, params,
                             nullptr, nullptr, 0);
  if (PQresultStatus(r) != PGRES_TUPLES_OK) {
    SqlError e = PgError(r, c);
    PQclear(r);
    throw e;
  }
  return r;
}

}  // namespace vy::sql
