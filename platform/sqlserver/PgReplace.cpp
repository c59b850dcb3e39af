// Replacing a year database of the server as a whole (restore, import).
// The new content is built in a database of its own under a temporary name;
// one transaction then renames the old database aside and the new one into
// its place, so that at every moment, whenever the process is killed, the
// year database is the old one or the whole new one. The database set aside
// is dropped afterwards.
//
// The temporary databases belong to the process that made them as long as
// its connection to master holds an advisory lock named after each; one
// whose lock is free was left by a process that ended, and the next process
// on the server drops it.
#include <unistd.h>

#include <cstdlib>
#include <mutex>
#include <random>
#include <set>

#include "platform/sqlserver/PgEngine.h"
#include "platform/sqlserver/PgInternal.h"
#include "platform/sqlserver/PgTranslator.h"
#include "platform/sqlserver/Server.h"
#include "platform/sqlserver/Tokenizer.h"
#include "platform/text/Gbk.h"

namespace vy::sql {
namespace {

struct ResultDeleter {
  void operator()(PGresult* r) const { PQclear(r); }
};
using Result = std::unique_ptr<PGresult, ResultDeleter>;

// The server's longest database name.
constexpr size_t kMaxName = 63;
// The first half of every advisory lock of a temporary database ("VYDB").
constexpr int kLockClass = 0x56594442;

Result Exec(PGconn* c, const std::string& sql) { return Result(PQexec(c, sql.c_str())); }

bool Ok(const Result& r) {
  const ExecStatusType st = PQresultStatus(r.get());
  return st == PGRES_COMMAND_OK || st == PGRES_TUPLES_OK;
}

std::string State(const Result& r) {
  const char* s = PQresultErrorField(r.get(), PG_DIAG_SQLSTATE);
  return s ? s : "";
}

Result Params(PGconn* c, const char* sql, const std::string& a) {
  const char* params[1] = {a.c_str()};
  return Result(PQexecParams(c, sql, 1, nullptr, params, nullptr, nullptr, 0));
}

// The second half of the lock: a hash of the name, the same in every process.
std::string LockOf(const std::string& name) {
  uint32_t h = 2166136261u;
  for (unsigned char ch : name) h = (h ^ ch) * 16777619u;
  return "(" + std::to_string(kLockClass) + "," + std::to_string(static_cast<int32_t>(h)) + ")";
}

bool TryLock(PGconn* c, const std::string& name) {
  Result r = Exec(c, "SELECT pg_try_advisory_lock" + LockOf(name));
  return Ok(r) && PQntuples(r.get()) == 1 && *PQgetvalue(r.get(), 0, 0) == 't';
}

void RemoveAbandoned(PGconn* master) {
  Result r = Exec(master, "SELECT datname FROM pg_database WHERE strpos(datname, '~new~') > 0");
  if (!Ok(r)) return;
  for (int i = 0; i < PQntuples(r.get()); ++i) {
    const std::string name = PQgetvalue(r.get(), i, 0);
    if (!IsTemporaryDatabaseName(name) || !TryLock(master, name)) continue;
    // Its process is gone; so are its connections, or they are ended.
    Exec(master, "DROP DATABASE IF EXISTS " + PgName(name) + " WITH (FORCE)");
    Exec(master, "SELECT pg_advisory_unlock" + LockOf(name));
  }
}

// A name no other replacement has, on this workstation or another.
std::string TemporaryName(const std::string& stored) {
  static std::mt19937_64 random{std::random_device{}()};
  static std::mutex mu;
  std::lock_guard<std::mutex> lock(mu);
  return stored + "~new~" + std::to_string(getpid()) + "~" + std::to_string(random() % 1000000000000ULL);
}

SqlError InUse(const std::string& name) {
  return SqlError("Cannot replace database \"" + name + "\" because it is currently in use.", 3702);
}

SqlError NoSuch(const std::string& name) {
  return SqlError("Database '" + name + "' does not exist. Make sure that the name is entered correctly.", 911);
}

// True when a workstation's connection uses the database. One this process
// has just closed may still be ending on the server: a moment is given to
// it.
bool Used(PGconn* master, const std::string& stored) {
  for (int i = 0;; ++i) {
    Result r = Params(master,
                      "SELECT count(*) FROM pg_stat_activity WHERE datname = $1 AND backend_type = 'client backend' "
                      "AND pid <> pg_backend_pid()",
                      stored);
    if (!Ok(r)) throw PgError(r.get(), master);
    if (std::atoll(PQgetvalue(r.get(), 0, 0)) == 0) return false;
    if (i == 50) return true;
    usleep(20000);
  }
}

class PgReplacement final : public DatabaseReplacement {
 public:
  PgReplacement(std::string name, std::string stored, std::string temporary, std::string aside,
                std::unique_ptr<EngineConnection> master)
      : DatabaseReplacement(std::move(name), std::move(temporary)),
        stored_(std::move(stored)),
        aside_(std::move(aside)),
        master_(std::move(master)),
        c_(PgConnOf(*master_)) {}

  ~PgReplacement() override {
    // The old database after a swap, else the new one; what cannot be
    // dropped now is dropped by the next process, the locks being let go
    // with the connection.
    Exec(c_, "DROP DATABASE IF EXISTS " + PgName(committed_ ? aside_ : temporaryName()) + " WITH (FORCE)");
  }

  void Commit() override {
    if (committed_) return;
    Result r = Exec(c_, "BEGIN");
    if (!Ok(r)) throw PgError(r.get(), c_);
    // Both renames or neither: a kill before the commit leaves the old
    // database, one after it the new. The server refuses the first while
    // another connection uses the old database.
    r = Exec(c_, "ALTER DATABASE " + PgName(stored_) + " RENAME TO " + PgName(aside_));
    if (Ok(r)) r = Exec(c_, "ALTER DATABASE " + PgName(temporaryName()) + " RENAME TO " + PgName(stored_));
    if (Ok(r)) r = Exec(c_, "COMMIT");
    if (!Ok(r)) {
      const std::string state = State(r);
      SqlError e = PgError(r.get(), c_);
      Exec(c_, "ROLLBACK");
      if (state == "55006") throw InUse(name());
      if (state == "3D000") throw NoSuch(name());
      throw e;
    }
    committed_ = true;
  }

 private:
  std::string stored_, aside_;
  std::unique_ptr<EngineConnection> master_;  // holds the locks of both names
  PGconn* c_;
};

}  // namespace

void RemoveAbandonedPgDatabasesOnce(const ServerInfo& server) {
  static std::mutex mu;
  static std::set<std::string> done;
  {
    std::lock_guard<std::mutex> lock(mu);
    if (!done.insert(server.server + "\n" + server.uid).second) return;
  }
  try {
    std::unique_ptr<EngineConnection> master = OpenPgEngine(server, "master", Dialect::TSql);
    RemoveAbandoned(PgConnOf(*master));
  } catch (const SqlError&) {
    // Left for the next process.
  }
}

std::unique_ptr<DatabaseReplacement> BeginPgReplace(const ServerInfo& server, const std::string& database) {
  if (!IsPlainIdentifier(database) || IsSystemDatabase(database) || EqualsNoCase(database, "postgres"))
    throw NoSuch(database);
  const std::string stored = LowerAscii(database);
  std::unique_ptr<EngineConnection> master = OpenPgEngine(server, "master", Dialect::TSql);
  PGconn* c = PgConnOf(*master);
  RemoveAbandoned(c);
  Result r = Params(c, "SELECT 1 FROM pg_database WHERE datname = $1", stored);
  if (!Ok(r)) throw PgError(r.get(), c);
  if (PQntuples(r.get()) == 0) throw NoSuch(database);
  // Refused at once while someone uses it, rather than after the fill.
  if (Used(c, stored)) throw InUse(database);
  const std::string temporary = TemporaryName(stored), aside = TemporaryName(stored);
  if (temporary.size() > kMaxName || aside.size() > kMaxName || !TryLock(c, temporary) || !TryLock(c, aside))
    throw SqlError("CREATE DATABASE failed. The file for database '" + database + "' cannot be created.", 1802);
  r = Exec(c, "CREATE DATABASE " + PgName(temporary) + kPgDatabaseOptions);
  if (!Ok(r)) throw PgError(r.get(), c);
  // From here on the replacement drops it again when anything fails.
  auto next = std::make_unique<PgReplacement>(database, stored, temporary, aside, std::move(master));
  {
    std::unique_ptr<EngineConnection> fresh = OpenPgEngine(server, temporary, Dialect::TSql);
    PGconn* f = PgConnOf(*fresh);
    Result functions = Exec(f, PgLayerFunctions());
    if (!Ok(functions)) throw PgError(functions.get(), f);
  }
  return next;
}

}  // namespace vy::sql
