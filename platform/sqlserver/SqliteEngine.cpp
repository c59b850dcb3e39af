// The embedded engine: one SQLite connection per Connection, with the
// catalogue views, lazy attachment of other databases, @@ROWCOUNT, and a
// cache of translated and prepared statements by shape.
#include <sqlite3.h>

#include <cmath>
#include <algorithm>
#include <charconv>
#include <condition_variable>
#include <cstring>
#include <limits>
#include <cstdlib>
#include <list>
#include <memory>
#include <mutex>
#include <system_error>
#include <thread>
#include <unordered_map>

#include "platform/paths/Paths.h"
#include "platform/sqlserver/PgEngine.h"
#include "platform/sqlserver/Connection.h"
#include "platform/sqlserver/Functions.h"
#include "platform/sqlserver/Server.h"
#include "platform/sqlserver/SqliteErrors.h"
#include "platform/sqlserver/SqliteMemory.h"
#include "platform/sqlserver/Translator.h"
#include "platform/text/Gbk.h"

namespace vy::sql {
namespace {

constexpr size_t kMaxAttached = 10;  // SQLite's limit
constexpr size_t kCacheLimit = 512;
// A book's record rewrites come in a few dozen shapes (the columns that
// changed) between the other statements of a customer; fewer samples send
// them through the full scan again and again.
constexpr size_t kSamples = 32;
// A year file's page cache; while a run of short transactions is on
// (DeferSync), a smaller one. After a page split SQLite looks over every
// cached page at the end of each transaction (the split moves a page
// through a spare page number beyond the file's end), so in a run of many
// commits a large cache costs more than it saves; a book's pages fit in
// the small one.
constexpr const char* kYearCache = "PRAGMA cache_size=-32768";
constexpr const char* kRunCache = "PRAGMA cache_size=-4096";

// The catalogue views over one schema; %1 is the schema, %2 the view suffix.
std::string CatalogueSql(const std::string& schema, const std::string& suffix) {
  std::string q = "\"" + schema + "\"";
  return "CREATE TEMP VIEW IF NOT EXISTS \"sysobjects" + suffix +
         "\" AS SELECT name COLLATE SSCI AS name, rowid AS id,"
         " (CASE type WHEN 'table' THEN 'U' ELSE 'V' END) COLLATE SSCI AS xtype,"
         " (CASE type WHEN 'table' THEN 'U' ELSE 'V' END) COLLATE SSCI AS type, 1 AS uid, 0 AS parent_obj"
         " FROM " + q + ".sqlite_schema WHERE type IN ('table','view') AND substr(name,1,7)<>'sqlite_';"
         "CREATE TEMP VIEW IF NOT EXISTS \"syscolumns" + suffix +
         "\" AS SELECT o.id AS id, p.name COLLATE SSCI AS name, p.cid+1 AS colid,"
         " ss_coltype(p.type,0) AS usertype, ss_coltype(p.type,1) AS length, ss_coltype(p.type,2) AS xprec,"
         " ss_coltype(p.type,3) AS xscale, ss_coltype(p.type,2) AS prec, ss_coltype(p.type,3) AS scale,"
         " (CASE WHEN p.\"notnull\" THEN 0 ELSE 1 END) AS isnullable"
         " FROM \"sysobjects" + suffix + "\" o JOIN pragma_table_info(o.name,'" + schema +
         "') p WHERE o.xtype='U' ORDER BY o.id, p.cid;";
}

// Nothing reads SQLite's memory statistics, and keeping them takes a global
// mutex for every allocation and free. The settings must come before SQLite
// is first used, so they are made while the program starts; where SQLite was
// already started, it keeps its own.
const bool kNoMemoryStatistics = sqlite3_config(SQLITE_CONFIG_MEMSTATUS, 0) == SQLITE_OK;
const bool kOwnMemory = InstallSqliteMemory();

// While a run of commits defers its syncs, the log is copied into the year
// file on a thread of its own, through a second connection, whenever a
// commit leaves it holding kRunCopyFrames frames or more (the rule of
// SQLite's automatic checkpoint, which the run turns off): the copy and its
// two waits for the disk (the log synced, then the file) go on beside the
// run, and its end has only the last part to copy. A passive checkpoint
// copies what no reader still needs and never waits for anyone.
constexpr int kRunCopyFrames = 1000;

class LogCopier {
 public:
  explicit LogCopier(std::string path) : path_(std::move(path)), thread_([this] { Run(); }) {}
  ~LogCopier() {
    {
      std::lock_guard<std::mutex> g(m_);
      stop_ = true;
    }
    cv_.notify_one();
    thread_.join();  // a copy under way is finished first
  }
  LogCopier(const LogCopier&) = delete;
  LogCopier& operator=(const LogCopier&) = delete;

  // The commit hook of the run's connection: the year file's log only.
  static int OnCommit(void* self, sqlite3*, const char* db, int frames) {
    if (frames >= kRunCopyFrames && std::strcmp(db, "main") == 0) {
      LogCopier* c = static_cast<LogCopier*>(self);
      {
        std::lock_guard<std::mutex> g(c->m_);
        c->due_ = true;
      }
      c->cv_.notify_one();
    }
    return SQLITE_OK;
  }

 private:
  void Run() {
    sqlite3* db = nullptr;
    const bool open = sqlite3_open_v2(path_.c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_URI | SQLITE_OPEN_NOMUTEX,
                                      nullptr) == SQLITE_OK &&
                      sqlite3_exec(db, "PRAGMA synchronous=NORMAL", nullptr, nullptr, nullptr) == SQLITE_OK;
    std::unique_lock<std::mutex> l(m_);
    while (!stop_) {
      cv_.wait(l, [this] { return stop_ || due_; });
      if (stop_) break;
      due_ = false;
      l.unlock();
      if (open) sqlite3_wal_checkpoint_v2(db, "main", SQLITE_CHECKPOINT_PASSIVE, nullptr, nullptr);
      l.lock();
    }
    l.unlock();
    sqlite3_close(db);
  }

  const std::string path_;
  std::mutex m_;
  std::condition_variable cv_;
  bool stop_ = false, due_ = false;
  std::thread thread_;  // last: it starts once the rest is made
};

const char* kSysdatabases = "CREATE TEMP TABLE sysdatabases(name TEXT COLLATE SSCI, dbid INT, filename TEXT COLLATE SSCI);";

struct Prepared {
  sqlite3_stmt* st = nullptr;
  bool busy = false;
  bool described = false;  // names and scales below are filled
  int reprepares = 0;      // SQLite re-prepared it: the schema changed meanwhile
  std::vector<std::string> names;
  std::vector<int> scales;
  // BindAll's: the texts bound without a copy by SQLite, and the literal
  // each parameter was last bound from: in from[i] (boundFrom[i] 1), or
  // held[i] itself where that literal is bound as it stands (2).
  std::vector<std::string> held, from;
  std::vector<unsigned char> boundFrom;
  std::vector<EngineCursor::Cell> cells;  // the open cursor's row (RowStorage)
  ~Prepared() { sqlite3_finalize(st); }
};

struct Entry {
  Translation tr;
  std::shared_ptr<Prepared> prep;
  size_t litBegin = 0;  // its first literal among the batch's
};

// A write's form (ValuesWrite) translated for one kind of its values: the
// translation of a text of that form, with its own prepared statement.
struct ValuesEntry {
  std::string form, kinds;  // the form and its values' kinds (ValuesEntryOf)
  Entry entry;
  bool textOnly = false;          // run through its text
  std::vector<int> valueOf;       // per literal: the value it is, -1 for one of the form's own
  std::vector<std::string> fixed;  // per literal: the form's own literal
  std::vector<int> guardDecimals;  // per guard of mode 3: the decimals it asks for, else -1
  // Per parameter: its value (-1: the form's own literal, -2: none), and
  // what it was last bound from (1: the value in last[i]; 2: the form's own
  // literal), 0 when not known.
  std::vector<int> paramValue;
  std::vector<unsigned char> boundFrom;
  struct Last {
    WriteValue::Kind kind = WriteValue::Int;
    int decimals = 0;
    uint64_t bits = 0;  // an integer, or a real's bits
    std::string text;
  };
  std::vector<Last> last;
};

// A translated batch: one entry per statement.
struct Batch {
  std::vector<std::shared_ptr<Entry>> entries;
};

bool AllDigits(std::string_view v) {
  for (char c : v)
    if (c < '0' || c > '9') return false;
  return true;
}

bool Cacheable(const Translation& tr) {
  return (tr.kind == StmtKind::Select || tr.kind == StmtKind::Dml) && tr.sql.size() == 1 && !tr.schemaChange;
}

std::string UriOf(const std::string& gbkPath) {
  std::string p = NativePath(gbkPath), u = "file:";
  for (unsigned char c : p) {
    if (c == '%' || c == '?' || c == '#' || c < 0x21 || c >= 0x7F) {
      char b[4];
      snprintf(b, sizeof b, "%%%02X", c);
      u += b;
    } else {
      u += static_cast<char>(c);
    }
  }
  return u + "?mode=rw";
}

// Record sets are opened and closed by the thousand, one at a time mostly:
// the storage of a few closed cursors is kept for the next ones, per thread.
// The kept blocks are plain thread data, so a cursor closed while the
// thread ends (after the blocks were freed: count -1) is still freed.
namespace cursor_store {
constexpr int kKeep = 8;
thread_local void* tFree[kKeep];
thread_local int tCount = 0;
struct Cleaner {
  ~Cleaner() {
    while (tCount > 0) ::operator delete(tFree[--tCount]);
    tCount = -1;
  }
};
thread_local Cleaner tCleaner;

void* Take(size_t n) {
  if (tCount > 0) return tFree[--tCount];
  return ::operator new(n);
}
void Give(void* p) {
  if (tCount >= 0 && tCount < kKeep) {
    (void)&tCleaner;  // frees the kept ones when the thread ends
    tFree[tCount++] = p;
    return;
  }
  ::operator delete(p);
}
}  // namespace cursor_store

class SqliteCursor final : public EngineCursor {
 public:
  // (final: every block is of this one size)
  static void* operator new(size_t n) { return cursor_store::Take(n); }
  static void operator delete(void* p) { cursor_store::Give(p); }
  SqliteCursor(std::shared_ptr<Prepared> prep, const std::vector<std::string>& names, const std::vector<int>& scales,
               std::shared_ptr<long> rowCount)
      : prep_(std::move(prep)), rowCount_(std::move(rowCount)) {
    Prepared& p = *prep_;
    if (!p.described) {
      sqlite3_stmt* st = p.st;
      int n = sqlite3_column_count(st);
      p.names = names;
      if (static_cast<int>(p.names.size()) != n) {
        p.names.clear();
        for (int i = 0; i < n; ++i) p.names.push_back(sqlite3_column_name(st, i) ? sqlite3_column_name(st, i) : "");
      }
      for (int i = 0; i < n; ++i) {
        const char* d = sqlite3_column_decltype(st, i);
        ColumnType t = d ? ParseDeclType(d) : ColumnType{};
        int sc = t.kind == ColumnType::Numeric ? t.s : -1;
        // an expression's decimals come from the translator's inference
        if (!d && static_cast<int>(scales.size()) == n) sc = scales[i];
        p.scales.push_back(sc);
      }
      p.described = true;
    }
  }
  ~SqliteCursor() override { Release(); }

  bool Next() override {
    if (done_) return false;
    int rc = sqlite3_step(prep_->st);
    if (rc == SQLITE_ROW) {
      *rowCount_ = ++rows_;
      return true;
    }
    done_ = true;
    *rowCount_ = rows_;
    if (rc == SQLITE_DONE) {
      Release();
      return false;
    }
    SqlError e = MapSqliteError(sqlite3_db_handle(prep_->st), rc);
    Release();
    throw e;
  }
  int ColumnCount() const override { return static_cast<int>(prep_->names.size()); }
  std::string ColumnName(int col) const override { return prep_->names[col]; }
  Value Get(int col) const override {
    Value v;
    GetInto(col, v);
    return v;
  }
  void GetInto(int col, Value& v) const override {
    sqlite3_stmt* st = prep_->st;
    v.i = 0;
    v.d = 0;
    switch (sqlite3_column_type(st, col)) {
      case SQLITE_INTEGER:
        v.kind = Value::Int;
        v.i = sqlite3_column_int64(st, col);
        v.s.clear();
        break;
      case SQLITE_FLOAT:
        v.kind = Value::Real;
        v.d = sqlite3_column_double(st, col);
        v.s.clear();
        break;
      case SQLITE_NULL:
        v.kind = Value::Null;
        v.s.clear();
        break;
      default: {
        v.kind = Value::Text;
        const unsigned char* t = sqlite3_column_text(st, col);
        v.s.assign(reinterpret_cast<const char*>(t), t ? sqlite3_column_bytes(st, col) : 0);
      }
    }
    v.scale = prep_->scales[col];
  }
  Cell CellAt(int col) const override {
    Cell c;
    Read(col, c);
    return c;
  }
  void RowCells(Cell* out) const override {
    for (int c = 0, n = ColumnCount(); c < n; ++c) Read(c, out[c]);
  }
  int ReadRow(const RowTarget& t) const override {
    return ReadRowCells(t, [this](int col, Cell& c) { Read(col, c); });
  }
  // The prepared statement's, which only this cursor uses while it is open.
  Cell* RowStorage() const override {
    std::vector<Cell>& row = prep_->cells;
    row.resize(prep_->names.size());
    return row.data();
  }
  void Read(int col, Cell& c) const {
    sqlite3_value* v = sqlite3_column_value(prep_->st, col);
    switch (sqlite3_value_type(v)) {
      case SQLITE_INTEGER:
        c.kind = Value::Int;
        c.i = sqlite3_value_int64(v);
        break;
      case SQLITE_FLOAT:
        c.kind = Value::Real;
        c.d = sqlite3_value_double(v);
        break;
      case SQLITE_NULL: c.kind = Value::Null; break;
      default: {
        c.kind = Value::Text;
        const unsigned char* t = sqlite3_value_text(v);
        c.s = std::string_view(reinterpret_cast<const char*>(t), t ? sqlite3_value_bytes(v) : 0);
      }
    }
  }

 private:
  void Release() {
    if (released_) return;
    released_ = true;
    sqlite3_reset(prep_->st);
    prep_->busy = false;
  }
  std::shared_ptr<Prepared> prep_;
  std::shared_ptr<long> rowCount_;
  long rows_ = 0;
  bool done_ = false, released_ = false;
};

class EmptyCursor final : public EngineCursor {
 public:
  bool Next() override { return false; }
  int ColumnCount() const override { return 0; }
  std::string ColumnName(int) const override { return ""; }
  Value Get(int) const override { return Value{}; }
};

class SqliteEngine final : public EngineConnection, public TranslateContext {
 public:
  SqliteEngine(const ServerInfo& server, const std::string& database, Dialect dialect)
      : server_(server), folder_(ServerFolder::For(server.folder)), dialect_(dialect) {
    int rc;
    if (database.empty() || EqualsNoCase(database, "master")) {
      name_ = "master";
      rc = sqlite3_open_v2(":memory:", &db_, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_URI | SQLITE_OPEN_NOMUTEX, nullptr);
    } else {
      if (!IsPlainIdentifier(database) && !IsTemporaryDatabaseName(database))
        throw SqlError("Cannot open database \"" + GbkLeft(database, 128) +
                           "\" requested by the login. The login failed.",
                       4060);
      use_ = folder_.Acquire(database);
      name_ = use_->name();
      // One connection serves one thread at a time (the system's rule).
      rc = sqlite3_open_v2(NativePath(folder_.PathOf(name_)).c_str(), &db_,
                           SQLITE_OPEN_READWRITE | SQLITE_OPEN_URI | SQLITE_OPEN_NOMUTEX, nullptr);
    }
    if (rc != SQLITE_OK) {
      sqlite3_close(db_);
      db_ = nullptr;
      throw SqlError("Cannot open database \"" + name_ + "\" requested by the login. The login failed.", 4060);
    }
    sqlite3_extended_result_codes(db_, 1);
    sqlite3_busy_timeout(db_, 10000);
    sqlite3_db_config(db_, SQLITE_DBCONFIG_DQS_DML, 0, nullptr);
    sqlite3_db_config(db_, SQLITE_DBCONFIG_DQS_DDL, 0, nullptr);
    sqlite3_limit(db_, SQLITE_LIMIT_ATTACHED, static_cast<int>(kMaxAttached));
    RegisterFunctions(db_);
    char* err = nullptr;
    // A database being built for a replacement is thrown away when anything
    // fails, so it is written without a log and synced once when it is done.
    const std::string modes =
        IsTemporaryDatabaseName(name_)
            ? "PRAGMA journal_mode=MEMORY; PRAGMA synchronous=OFF; PRAGMA cache_size=-65536;"
              " PRAGMA recursive_triggers=OFF;"
            : std::string("PRAGMA journal_mode=WAL; ") + kYearCache + "; PRAGMA recursive_triggers=OFF;";
    rc = sqlite3_exec(db_, modes.c_str(), nullptr, nullptr, &err);
    if (rc == SQLITE_OK) rc = sqlite3_exec(db_, (CatalogueSql("main", "") + kSysdatabases).c_str(), nullptr, nullptr, &err);
    if (rc != SQLITE_OK) {
      std::string m = err ? err : "cannot open";
      sqlite3_free(err);
      sqlite3_close_v2(db_);
      db_ = nullptr;
      throw SqlError("Cannot open database \"" + name_ + "\": " + m, 4060);
    }
  }

  ~SqliteEngine() override {
    StopCopier();
    if (depth_ > 0) sqlite3_exec(db_, "ROLLBACK", nullptr, nullptr, nullptr);
    cache_.clear();
    attached_.clear();
    sqlite3_close_v2(db_);  // open cursors keep it until they finish
  }

  std::string DatabaseName() const override { return name_; }
  long RowCount() const override { return *rowCount_; }
  bool InTransaction() const override { return depth_ > 0; }

  void Begin() override {
    if (depth_ > 0) throw SqlError("A transaction is already open on this connection.", 0);
    Exec("BEGIN IMMEDIATE");
    depth_ = 1;
  }
  void Commit() override {
    if (depth_ == 0) throw SqlError("The COMMIT TRANSACTION request has no corresponding BEGIN TRANSACTION.", 3902);
    Exec("COMMIT");
    depth_ = 0;
  }
  void Rollback() override {
    if (depth_ == 0) throw SqlError("The ROLLBACK TRANSACTION request has no corresponding BEGIN TRANSACTION.", 3903);
    depth_ = 0;
    if (!sqlite3_get_autocommit(db_)) Exec("ROLLBACK");
  }

  void Execute(const std::string& sql) override { RunBatch(sql, false); }

  void QueueValues(const ValuesWrite& w) override {
    RunForQueue([&] { RunValues(w); });
  }

  std::unique_ptr<EngineCursor> Query(const std::string& sql) override {
    std::unique_ptr<EngineCursor> c = RunBatch(sql, true);
    if (!c) c = std::make_unique<EmptyCursor>();
    return c;
  }

  void RefreshStatistics() override {
    if (name_ == "master" || depth_ > 0 || !sqlite3_get_autocommit(db_)) return;
    // A bounded sample per index is enough to rank the keys; it must not
    // wait behind another workstation's write.
    sqlite3_busy_timeout(db_, 0);
    if (sqlite3_exec(db_, "PRAGMA analysis_limit=1000; ANALYZE main;", nullptr, nullptr, nullptr) == SQLITE_OK)
      CorrectSampledStatistics();
    sqlite3_busy_timeout(db_, 10000);
    SchemaChanged();
  }

  // The log is synced at each commit (synchronous=FULL). While deferred it
  // is not synced at a commit, nor checkpointed by the committing
  // connection (each checkpoint syncs the log and the file, a wait for the
  // disk each): the LogCopier does that beside the run; and the page cache
  // is the run's smaller one. At the end the log is synced, copied into the
  // file and emptied, as far as readers of other connections let it be now,
  // without waiting for them (later checkpoints do the rest).
  void DeferSync(bool on) override {
    if (on == syncDeferred_ || name_ == "master" || IsTemporaryDatabaseName(name_) || (on && depth_ > 0)) return;
    syncDeferred_ = on;
    if (!on) StopCopier();
    const std::string modes = on ? std::string("PRAGMA synchronous=NORMAL; PRAGMA wal_autocheckpoint=0; ") + kRunCache
                                 : std::string("PRAGMA synchronous=FULL; PRAGMA wal_autocheckpoint=1000; ") + kYearCache;
    sqlite3_exec(db_, modes.c_str(), nullptr, nullptr, nullptr);
    if (on) {
      try {
        copier_ = std::make_unique<LogCopier>(NativePath(folder_.PathOf(name_)));
        sqlite3_wal_hook(db_, LogCopier::OnCommit, copier_.get());
      } catch (const std::system_error&) {
        // No thread to be had: the run's end copies the whole log.
      }
      return;
    }
    sqlite3_file* wal = nullptr;
    if (sqlite3_file_control(db_, "main", SQLITE_FCNTL_JOURNAL_POINTER, &wal) == SQLITE_OK && wal && wal->pMethods)
      wal->pMethods->xSync(wal, SQLITE_SYNC_NORMAL);
    if (depth_ > 0) return;
    sqlite3_busy_timeout(db_, 0);
    sqlite3_wal_checkpoint_v2(db_, "main", SQLITE_CHECKPOINT_TRUNCATE, nullptr, nullptr);
    sqlite3_busy_timeout(db_, 10000);
  }

  // The sample is the first entries of each index, and a file written a
  // month at a time shows one month there: the month's index would be rated
  // as selective as a customer's. Where the sample saw only a few leading
  // values, they are counted in the whole index, seeking from each to the
  // next, and the rows per value are set from that count.
  void CorrectSampledStatistics() {
    constexpr long long kSample = 1000;  // the analysis_limit above
    constexpr int kFew = 16, kMost = 256;
    struct Row {
      std::string tbl, idx, stat;
    };
    std::vector<Row> rows;
    {
      sqlite3_stmt* st = nullptr;
      sqlite3_prepare_v2(db_, "SELECT tbl,idx,stat FROM main.sqlite_stat1 WHERE idx IS NOT NULL", -1, &st, nullptr);
      while (st && sqlite3_step(st) == SQLITE_ROW) {
        auto text = [&](int i) {
          const unsigned char* t = sqlite3_column_text(st, i);
          return std::string(t ? reinterpret_cast<const char*>(t) : "");
        };
        rows.push_back({text(0), text(1), text(2)});
      }
      sqlite3_finalize(st);
    }
    auto ident = [](const std::string& n) {
      std::string q = "\"";
      for (char c : n) q += c == '"' ? std::string("\"\"") : std::string(1, c);
      return q + "\"";
    };
    // Each full index has one entry a row, but the sampled count of its
    // entries is an estimate from the tree's shape and may be off by half:
    // all of them are given the table's largest.
    auto partial = [&](const Row& r) {
      sqlite3_stmt* st = nullptr;
      sqlite3_prepare_v2(db_, "SELECT partial FROM pragma_index_list(?1) WHERE name=?2", -1, &st, nullptr);
      if (st) {
        sqlite3_bind_text(st, 1, r.tbl.c_str(), -1, SQLITE_TRANSIENT);
        sqlite3_bind_text(st, 2, r.idx.c_str(), -1, SQLITE_TRANSIENT);
      }
      const bool p = !st || sqlite3_step(st) != SQLITE_ROW || sqlite3_column_int(st, 0) != 0;
      sqlite3_finalize(st);
      return p;
    };
    std::unordered_map<std::string, long long> largest;
    std::vector<bool> full(rows.size());
    for (size_t i = 0; i < rows.size(); ++i) {
      full[i] = !partial(rows[i]);
      long long& m = largest[rows[i].tbl];
      if (full[i]) m = std::max(m, std::strtoll(rows[i].stat.c_str(), nullptr, 10));
    }
    std::vector<Row> changed;
    for (size_t i = 0; i < rows.size(); ++i) {
      Row& r = rows[i];
      char* end = nullptr;
      const long long sampled = std::strtoll(r.stat.c_str(), &end, 10);
      const long long n = full[i] ? std::max(sampled, largest[r.tbl]) : sampled;
      const char* rest = end;
      const long long avg = std::strtoll(rest, &end, 10);
      if (end == rest || avg <= 0) continue;
      const std::string after(end);  // the further columns' figures and options
      if (n != sampled) {
        r.stat = std::to_string(n) + " " + std::to_string(avg) + after;
        changed.push_back(r);
      }
      if (n <= kSample || (std::min(n, kSample) + avg - 1) / avg > kFew) continue;
      // The leading column and its collation, as the index orders it.
      std::string col, coll;
      {
        sqlite3_stmt* st = nullptr;
        const std::string q = "SELECT name,coll FROM pragma_index_xinfo(?1) WHERE seqno=0";
        sqlite3_prepare_v2(db_, q.c_str(), -1, &st, nullptr);
        if (st) sqlite3_bind_text(st, 1, r.idx.c_str(), -1, SQLITE_TRANSIENT);
        if (st && sqlite3_step(st) == SQLITE_ROW && sqlite3_column_text(st, 0) && sqlite3_column_text(st, 1)) {
          col = reinterpret_cast<const char*>(sqlite3_column_text(st, 0));
          coll = reinterpret_cast<const char*>(sqlite3_column_text(st, 1));
        }
        sqlite3_finalize(st);
      }
      if (col.empty()) continue;
      const std::string c = ident(col) + " COLLATE " + ident(coll),
                        from = " FROM main." + ident(r.tbl) + " INDEXED BY " + ident(r.idx) + " WHERE ";
      sqlite3_stmt* first = nullptr;
      sqlite3_stmt* next = nullptr;
      sqlite3_prepare_v2(db_, ("SELECT " + c + from + c + " IS NOT NULL ORDER BY " + c + " LIMIT 1").c_str(), -1, &first,
                         nullptr);
      sqlite3_prepare_v2(db_, ("SELECT " + c + from + c + " > ?1 ORDER BY " + c + " LIMIT 1").c_str(), -1, &next,
                         nullptr);
      int values = 0;
      bool ok = first && next;
      if (ok && sqlite3_step(first) == SQLITE_ROW) {
        sqlite3_bind_value(next, 1, sqlite3_column_value(first, 0));
        for (values = 1; values <= kMost; ++values) {
          const int rc = sqlite3_step(next);
          if (rc != SQLITE_ROW) {
            ok = rc == SQLITE_DONE;
            break;
          }
          sqlite3_value* v = sqlite3_value_dup(sqlite3_column_value(next, 0));
          sqlite3_reset(next);
          sqlite3_bind_value(next, 1, v);
          sqlite3_value_free(v);
        }
      }
      sqlite3_finalize(first);
      sqlite3_finalize(next);
      // NULLs are one more value, when there are any.
      if (!ok || values == 0 || values > kMost) continue;
      sqlite3_stmt* nulls = nullptr;
      sqlite3_prepare_v2(db_, ("SELECT 1" + from + c + " IS NULL LIMIT 1").c_str(), -1, &nulls, nullptr);
      if (nulls && sqlite3_step(nulls) == SQLITE_ROW) ++values;
      sqlite3_finalize(nulls);
      const long long per = (n + values - 1) / values;
      if (per <= avg) continue;
      r.stat = std::to_string(n) + " " + std::to_string(per) + after;
      if (n != sampled) changed.pop_back();
      changed.push_back(r);
    }
    if (changed.empty()) return;
    if (sqlite3_exec(db_, "BEGIN", nullptr, nullptr, nullptr) != SQLITE_OK) return;
    sqlite3_stmt* up = nullptr;
    sqlite3_prepare_v2(db_, "UPDATE main.sqlite_stat1 SET stat=?1 WHERE tbl=?2 AND idx=?3", -1, &up, nullptr);
    bool ok = up != nullptr;
    for (const Row& r : changed) {
      if (!ok) break;
      sqlite3_bind_text(up, 1, r.stat.c_str(), -1, SQLITE_TRANSIENT);
      sqlite3_bind_text(up, 2, r.tbl.c_str(), -1, SQLITE_TRANSIENT);
      sqlite3_bind_text(up, 3, r.idx.c_str(), -1, SQLITE_TRANSIENT);
      ok = sqlite3_step(up) == SQLITE_DONE;
      sqlite3_reset(up);
    }
    sqlite3_finalize(up);
    // Committed, the figures are read again by this connection.
    if (ok && sqlite3_exec(db_, "COMMIT; ANALYZE main.sqlite_schema;", nullptr, nullptr, nullptr) == SQLITE_OK) return;
    sqlite3_exec(db_, "ROLLBACK", nullptr, nullptr, nullptr);
  }

  std::string Explain(const std::string& sql) override {
    std::vector<Token> toks = Tokenize(sql);
    std::vector<StatementRange> parts = SplitBatch(toks);
    if (parts.empty()) return "";
    Translation tr = Translate(toks, parts.back(), *this);
    if (tr.sql.empty()) return "";
    std::string out = tr.sql.back() + "\n";
    if (tr.usesSysdatabases) RefreshSysdatabases();
    sqlite3_stmt* st = nullptr;
    std::string q = "EXPLAIN QUERY PLAN " + tr.sql.back();
    if (sqlite3_prepare_v2(db_, q.c_str(), -1, &st, nullptr) != SQLITE_OK) throw Failure(sqlite3_errcode(db_));
    std::vector<std::string_view> lits;
    for (const Token* t : Literals(toks, parts.back())) lits.push_back(t->text);
    BindAll(st, tr, lits, 0);
    while (sqlite3_step(st) == SQLITE_ROW) out += reinterpret_cast<const char*>(sqlite3_column_text(st, 3)) + std::string("\n");
    sqlite3_finalize(st);
    return out;
  }

  std::unique_ptr<EngineInsert> PrepareInsert(const std::string& table,
                                              const std::vector<std::string>& columns) override;

  std::unique_ptr<EngineConnection> OpenSnapshotReader() override {
    if (name_ == "master" || IsTemporaryDatabaseName(name_)) return nullptr;
    auto reader = std::make_unique<SqliteEngine>(server_, name_, dialect_);
    // The first read fixes what every later read of the transaction sees.
    reader->Exec("BEGIN DEFERRED; SELECT count(*) FROM sqlite_schema;");
    return reader;
  }
  bool DescribeTable(const std::string& table, TableInfo* out) override {
    const TableInfo* info = Table("", table);
    if (!info) return false;
    *out = *info;
    return true;
  }
  std::vector<std::string> SetAsideIndexes() override;
  std::string PartTableDefinition(const std::string& table) override;
  void CreatePartTable(const std::string& definition, const std::string& table, const std::string& part) override;
  void AppendParts(const std::string& table, const std::vector<std::pair<std::string, std::string>>& parts) override;
  void RebuildIndexes(const std::vector<std::string>& sqls) override {
    for (const std::string& sql : sqls) Exec(sql.c_str());
    SchemaChanged();
  }
  bool RowKeyRange(const std::string& table, const std::vector<std::string>& columns, long long* first,
                   long long* last) override;
  std::unique_ptr<EngineCursor> QueryRowRange(const std::string& table, const std::vector<std::string>& columns,
                                              long long from, long long to) override;

  // TranslateContext
  Dialect dialect() const override { return dialect_; }
  bool IsCurrentDatabase(const std::string& db) const override { return EqualsNoCase(db, name_); }
  std::string AttachSchema(const std::string& db) override {
    if (IsCurrentDatabase(db)) return "main";
    std::string key = LowerAscii(db);
    for (auto it = attached_.begin(); it != attached_.end(); ++it) {
      if (it->key == key) {
        attached_.splice(attached_.end(), attached_, it);  // most recently used last
        return key;
      }
    }
    if (!IsPlainIdentifier(db) || IsSystemDatabase(db))
      throw SqlError("Database '" + GbkLeft(db, 128) + "' does not exist. Make sure that the name is entered correctly.",
                     911);
    if (attached_.size() >= kMaxAttached) {
      bool freed = false;
      if (depth_ == 0) {
        for (auto it = attached_.begin(); it != attached_.end(); ++it) {
          if (Detach(it->key)) {
            freed = true;
            break;
          }
        }
      }
      if (!freed)
        throw SqlError("Too many databases are in use: at most " + std::to_string(kMaxAttached) +
                           " other databases can be used in one transaction.",
                       0);
    }
    std::unique_ptr<DatabaseUse> use;
    try {
      use = folder_.Acquire(db, [this, key]() { return Detach(key); });
    } catch (const SqlError&) {
      throw SqlError("Database '" + db + "' does not exist. Make sure that the name is entered correctly.", 911);
    }
    sqlite3_stmt* st = nullptr;
    std::string sql = "ATTACH DATABASE ?1 AS \"" + key + "\"";
    int rc = sqlite3_prepare_v2(db_, sql.c_str(), -1, &st, nullptr);
    if (rc == SQLITE_OK) {
      std::string uri = UriOf(folder_.PathOf(use->name()));
      sqlite3_bind_text(st, 1, uri.c_str(), -1, SQLITE_TRANSIENT);
      rc = sqlite3_step(st);
    }
    sqlite3_finalize(st);
    if (rc != SQLITE_DONE && rc != SQLITE_OK) throw MapSqliteError(db_, rc);
    attached_.push_back(Attached{key, std::move(use)});
    // The file may have been dropped and created anew since a translation
    // read its column types.
    SchemaChanged();
    return key;
  }
  std::string CatalogueView(const std::string& schema, const std::string& view) override {
    if (schema == "main") return view;
    std::string sql = CatalogueSql(schema, "__" + schema);
    int rc = sqlite3_exec(db_, sql.c_str(), nullptr, nullptr, nullptr);
    if (rc != SQLITE_OK) throw MapSqliteError(db_, rc);
    return view + "__" + schema;
  }

  const TableInfo* Table(const std::string& schema, const std::string& table) override {
    std::string k = LowerAscii(schema) + "." + LowerAscii(table);
    auto it = tables_.find(k);
    if (it != tables_.end()) return it->second->cols.empty() ? nullptr : it->second.get();
    TableInfo info;
    info.name = table;
    const char* schemas[2] = {schema.empty() ? "main" : schema.c_str(), schema.empty() ? "temp" : nullptr};
    for (const char* s : schemas) {
      if (!s || !info.cols.empty()) continue;
      sqlite3_stmt* st = nullptr;
      if (sqlite3_prepare_v2(db_, "SELECT name, type FROM pragma_table_info(?1, ?2)", -1, &st, nullptr) != SQLITE_OK)
        continue;
      sqlite3_bind_text(st, 1, table.c_str(), -1, SQLITE_TRANSIENT);
      sqlite3_bind_text(st, 2, s, -1, SQLITE_TRANSIENT);
      while (sqlite3_step(st) == SQLITE_ROW) {
        const char* n = reinterpret_cast<const char*>(sqlite3_column_text(st, 0));
        const char* t = reinterpret_cast<const char*>(sqlite3_column_text(st, 1));
        info.cols.push_back(ColumnInfo{n ? n : "", ParseDeclType(t ? t : "")});
      }
      sqlite3_finalize(st);
    }
    auto& slot = tables_[k] = std::make_unique<TableInfo>(std::move(info));
    return slot->cols.empty() ? nullptr : slot.get();
  }

 private:
  void StopCopier() {
    if (!copier_) return;
    sqlite3_wal_hook(db_, nullptr, nullptr);
    copier_.reset();
  }

  struct Attached {
    std::string key;
    std::unique_ptr<DatabaseUse> use;
  };

  bool Detach(const std::string& key) {
    if (depth_ > 0) return false;
    for (auto it = attached_.begin(); it != attached_.end(); ++it) {
      if (it->key != key) continue;
      std::string sql = "DETACH DATABASE \"" + key + "\"";
      if (sqlite3_exec(db_, sql.c_str(), nullptr, nullptr, nullptr) != SQLITE_OK) return false;
      attached_.erase(it);
      SchemaChanged();
      return true;
    }
    return false;
  }

  void Exec(const char* sql) {
    int rc = sqlite3_exec(db_, sql, nullptr, nullptr, nullptr);
    if (rc != SQLITE_OK) throw Failure(rc);
  }

  // The error of a failed step, noting a transaction that the engine ended.
  SqlError Failure(int rc) {
    SqlError e = MapSqliteError(db_, rc);
    if (depth_ > 0 && sqlite3_get_autocommit(db_)) {
      depth_ = 0;
      return SqlError(std::string(e.what()) + " The transaction has been rolled back.", e.native());
    }
    return e;
  }

  void RefreshSysdatabases() {
    Exec("DELETE FROM temp.sysdatabases");
    sqlite3_stmt* st = nullptr;
    if (sqlite3_prepare_v2(db_, "INSERT INTO temp.sysdatabases(name,dbid,filename) VALUES(?1,?2,?3)", -1, &st,
                           nullptr) != SQLITE_OK)
      throw MapSqliteError(db_, sqlite3_errcode(db_));
    auto add = [&](const std::string& n, int id, const std::string& f) {
      sqlite3_bind_text(st, 1, n.c_str(), -1, SQLITE_TRANSIENT);
      sqlite3_bind_int(st, 2, id);
      sqlite3_bind_text(st, 3, f.c_str(), -1, SQLITE_TRANSIENT);
      sqlite3_step(st);
      sqlite3_reset(st);
    };
    add("master", 1, folder_.folder() + "/master");
    int id = 5;
    for (auto& e : folder_.List()) add(e.name, id++, e.filename);
    sqlite3_finalize(st);
  }

  static bool GuardsHold(const Entry& e, const std::vector<std::string_view>& lits) {
    for (auto& g : e.tr.guards) {
      size_t k = e.litBegin + static_cast<size_t>(g.literal);
      if (g.literal < 0 || k >= lits.size()) return false;
      if (!GuardHolds(g, lits[k])) return false;
    }
    return true;
  }
  // Whether guard g holds for its literal v.
  static bool GuardHolds(const Guard& g, std::string_view v) {
    if (g.mode == 4 || g.mode == 5) {
      const int p = std::atoi(g.value.c_str()), sc = std::atoi(g.value.c_str() + g.value.find(',') + 1);
      bool isInt = false;
      long long i = 0;
      double d = 0;
      const bool fits = NegatedFitsSurely(v, p, sc) || NegatedWrite(v, p, sc, &isInt, &i, &d);
      return fits == (g.mode == 4);
    }
    if (g.mode == 3) {
      size_t dot = v.find('.');
      return std::to_string(dot == std::string_view::npos ? 0 : v.size() - dot - 1) == g.value;
    }
    return g.mode == 0 ? v == g.value : (g.mode == 1) == IsPrefixPattern(v);
  }

  // Parameter p of bind b from its literal t (null: none), as every path
  // binds it: texts of the literal through bindLiteral, made ones (in made)
  // through bindMade. Throws SqlError where the value does not fit.
  template <class BindLiteral, class BindMade>
  void BindFromLiteral(sqlite3_stmt* st, const Bind& b, int p, const std::string_view* t, std::string& made,
                       BindLiteral&& bindLiteral, BindMade&& bindMade) {
    switch (b.kind) {
      case Bind::Number:
        if (!t) {
          sqlite3_bind_null(st, p);
          break;
        }
        if (t->find_first_of(".eE") == std::string_view::npos && t->size() < 19) {
          long long v = 0;
          for (char ch : *t) v = v * 10 + (ch - '0');
          sqlite3_bind_int64(st, p, v);
        } else if (const std::string z(*t); z.find_first_of(".eE") == std::string::npos) {
          errno = 0;
          long long v = std::strtoll(z.c_str(), nullptr, 10);
          if (errno == ERANGE)
            sqlite3_bind_double(st, p, std::strtod(z.c_str(), nullptr));
          else
            sqlite3_bind_int64(st, p, v);
        } else {
          sqlite3_bind_double(st, p, std::strtod(z.c_str(), nullptr));
        }
        break;
      case Bind::Text:
      case Bind::LiteralText:
        if (t)
          bindLiteral(p, *t);
        else
          sqlite3_bind_null(st, p);
        break;
      case Bind::PrefixLow:
      case Bind::PrefixHigh: {
        if (!t) {
          sqlite3_bind_null(st, p);
          break;
        }
        size_t n = t->find_first_of("%_[");
        made.assign(*t, 0, n);
        if (b.kind == Bind::PrefixHigh) made += '\xFF';
        bindMade(p, made);
        break;
      }
      case Bind::RowCount: sqlite3_bind_int64(st, p, *rowCount_); break;
      case Bind::TranCount: sqlite3_bind_int(st, p, depth_); break;
      case Bind::CharValue: {
        if (!t) {
          sqlite3_bind_null(st, p);
          break;
        }
        if (t->size() == static_cast<size_t>(b.n) || (!b.pad && t->size() < static_cast<size_t>(b.n))) {
          bindLiteral(p, *t);
          break;
        }
        std::string err;
        if (!FitText(*t, static_cast<size_t>(b.n), true, b.pad, &made, &err)) throw SqlError(err, 8152);
        bindMade(p, made);
        break;
      }
      case Bind::IntValue: {
        if (!t) {
          sqlite3_bind_null(st, p);
          break;
        }
        long long v = 0;
        // Up to nine digits always fit an int: FitInt's answer without
        // its general parse.
        if (!b.text && !t->empty() && t->size() <= 9 && AllDigits(*t)) {
          for (char ch : *t) v = v * 10 + (ch - '0');
          sqlite3_bind_int64(st, p, v);
          break;
        }
        std::string err;
        if (!FitInt(*t, b.text, &v, &err)) throw SqlError(err, 245);
        sqlite3_bind_int64(st, p, v);
        break;
      }
      case Bind::NumValue: {
        if (!t) {
          sqlite3_bind_null(st, p);
          break;
        }
        double v = 0;
        std::string err;
        if (!FitNumeric(*t, b.p, b.s, &v, &err)) throw SqlError(err, 8115);
        sqlite3_bind_double(st, p, v);
        break;
      }
      case Bind::NegIntValue:
      case Bind::NegNumValue: {
        if (!t) {
          sqlite3_bind_null(st, p);
          break;
        }
        // The translation's guard let only a value that fits come here.
        bool isInt = false;
        long long iv = 0;
        double dv = 0;
        if (!NegatedWrite(*t, b.kind == Bind::NegIntValue ? -1 : b.p, b.s, &isInt, &iv, &dv))
          throw SqlError("Arithmetic overflow error converting numeric to data type numeric.", 0);
        if (isInt)
          sqlite3_bind_int64(st, p, iv);
        else
          sqlite3_bind_double(st, p, dv);
        break;
      }
    }
  }

  // prep: the prepared statement whose texts are kept in its held (SQLite
  // need not copy them) until it is bound again; without it SQLite copies.
  // A binding lasts from run to run, so a parameter whose literal is the one
  // it was last bound from (a month, an operator, a zero, as the system
  // sends them over and over) keeps its value: it was checked and converted
  // then. Anything that binds the statement otherwise must do it through here.
  void BindAll(sqlite3_stmt* st, const Translation& tr, const std::vector<std::string_view>& lits, size_t litBegin,
               Prepared* prep = nullptr) {
    const size_t count = tr.binds.size();
    if (prep && prep->held.size() < count) {
      // The texts move: every parameter is bound afresh.
      prep->held.resize(count);
      prep->from.assign(count, std::string());
      prep->boundFrom.assign(count, 0);
    }
    std::vector<std::string>* held = prep ? &prep->held : nullptr;
    // Which of from[i] and held[i] holds the literal bound (boundFrom).
    unsigned char kept = 1;
    // A text of the statement's literals, or one made for parameter p.
    auto bindLiteral = [&](int p, std::string_view v) {
      if (held) {
        std::string& h = (*held)[static_cast<size_t>(p - 1)];
        h.assign(v);
        sqlite3_bind_text(st, p, h.data(), static_cast<int>(h.size()), SQLITE_STATIC);
        kept = 2;
      } else {
        sqlite3_bind_text(st, p, v.data(), static_cast<int>(v.size()), SQLITE_TRANSIENT);
      }
    };
    auto bindMade = [&](int p, const std::string& v) {
      if (&v == (held ? &(*held)[static_cast<size_t>(p - 1)] : nullptr))
        sqlite3_bind_text(st, p, v.data(), static_cast<int>(v.size()), SQLITE_STATIC);
      else
        sqlite3_bind_text(st, p, v.data(), static_cast<int>(v.size()), SQLITE_TRANSIENT);
    };
    std::string local;
    for (size_t i = 0; i < tr.binds.size(); ++i) {
      const Bind& b = tr.binds[i];
      int p = static_cast<int>(i + 1);
      size_t k = litBegin + static_cast<size_t>(b.literal);
      const std::string_view* t = b.literal >= 0 && k < lits.size() ? &lits[k] : nullptr;
      std::string& made = held ? (*held)[i] : local;
      if (prep && t) {
        const unsigned char was = prep->boundFrom[i];
        if (was && (was == 2 ? prep->held[i] : prep->from[i]) == *t) continue;
        // Until it is bound below: a refusal leaves its old binding unknown.
        prep->boundFrom[i] = 0;
        kept = 1;
      }
      BindFromLiteral(st, b, p, t, made, bindLiteral, bindMade);
      if (prep && t) {
        if (kept == 1) prep->from[i].assign(t->data(), t->size());
        prep->boundFrom[i] = kept;
      }
    }
    // Every other parameter is set on each run, so none keeps a value from
    // the one before.
    for (int p = static_cast<int>(tr.binds.size()) + 1, n = sqlite3_bind_parameter_count(st); p <= n; ++p)
      sqlite3_bind_null(st, p);
  }

  // Runs a batch; the last statement's rows come back as a cursor when
  // wanted. A batch of queries and DML is translated once per shape.
  std::unique_ptr<EngineCursor> RunBatch(const std::string& sql, bool wantCursor) {
    retired_.clear();
    retiredBatches_.clear();
    // Buffers kept between batches; a batch never runs inside another.
    std::string& key = key_;
    std::vector<std::string_view>& lits = lits_;
    // The system sends a few statements over and over with other values:
    // their texts are recognised without lexing them again, and their
    // literals are bound from the text itself.
    for (size_t k = 0; k < samples_.size(); ++k) {
      if (!MatchShape(samples_[k].shape, sql, &lits, &spare_)) continue;
      if (!GuardsHold(*samples_[k].batch, lits)) break;
      if (k > 0) std::rotate(samples_.begin(), samples_.begin() + static_cast<long>(k), samples_.begin() + static_cast<long>(k) + 1);
      // SchemaChanged retires the batch rather than freeing it.
      return RunCached(*samples_[0].batch, lits, wantCursor);
    }
    ScanShape(sql, &key, &scanned_, &sample_);
    lits.assign(scanned_.begin(), scanned_.end());
    auto it = cache_.find(key);
    if (it != cache_.end() && GuardsHold(*it->second, lits)) {
      std::shared_ptr<const Batch> b = it->second;  // the cache may be cleared meanwhile
      KeepSample(sql, b);
      return RunCached(*b, lits, wantCursor);
    }
    std::vector<Token> toks = Tokenize(sql);
    std::vector<StatementRange> parts = SplitBatch(toks);
    auto b = std::make_shared<Batch>();
    bool cacheable = true;
    size_t litBegin = 0, scanned = 0;
    for (size_t i = 0; i < parts.size(); ++i) {
      for (; scanned < parts[i].begin; ++scanned) {
        Tok k = toks[scanned].kind;
        if (k == Tok::String || k == Tok::Integer || k == Tok::Decimal || k == Tok::Float) ++litBegin;
      }
      auto e = std::make_shared<Entry>();
      e->litBegin = litBegin;
      e->tr = Translate(toks, parts[i], *this);
      cacheable = cacheable && Cacheable(e->tr);
      b->entries.push_back(e);
      bool last = i + 1 == parts.size();
      if (last && cacheable) {
        if (cache_.size() >= kCacheLimit) cache_.clear();
        cache_[key] = b;
        KeepSample(sql, b);
      }
      auto c = Exec(*e, lits, wantCursor && last);
      if (c) return c;
    }
    return nullptr;
  }

  // A value's literal as the statement's text holds it (a number without
  // its sign, which is a token of its own), in buf where it is made.
  static std::string_view LiteralOf(const WriteValue& v, std::string& buf) {
    if (v.kind == WriteValue::Text) return v.s;
    char b[400];
    std::to_chars_result r;
    if (v.kind == WriteValue::Int)
      r = std::to_chars(b, b + sizeof b, v.i < 0 ? 0ULL - static_cast<unsigned long long>(v.i)
                                                 : static_cast<unsigned long long>(v.i));
    else
      r = std::to_chars(b, b + sizeof b, std::fabs(v.d), std::chars_format::fixed, v.decimals);
    buf.assign(b, r.ec == std::errc() ? static_cast<size_t>(r.ptr - b) : 0);
    return buf;
  }

  // FitNumeric of the literal m / 10^frac (m's digits with frac decimals)
  // for numeric(p,s), without its text: false where that takes more than
  // the common case (the value is then bound from its literal).
  static bool DecimalOf(unsigned long long m, int frac, int p, int s, double* out) {
    static constexpr unsigned long long kPow[] = {1ULL,
                                                  10ULL,
                                                  100ULL,
                                                  1000ULL,
                                                  10000ULL,
                                                  100000ULL,
                                                  1000000ULL,
                                                  10000000ULL,
                                                  100000000ULL,
                                                  1000000000ULL,
                                                  10000000000ULL,
                                                  100000000000ULL,
                                                  1000000000000ULL,
                                                  10000000000000ULL,
                                                  100000000000000ULL,
                                                  1000000000000000ULL,
                                                  10000000000000000ULL,
                                                  100000000000000000ULL,
                                                  1000000000000000000ULL};
    // At most 15 digits counted as the literal's reader counts them (the
    // integer part's leading zeros left out), within the text's scale.
    if (s < 0 || s > 15 || p < s || frac < 0 || frac > 15 || m >= kPow[15]) return false;
    // Trailing zeros of the decimals change neither the value nor its rounding.
    while (frac > 0 && m % 10 == 0) m /= 10, --frac;
    unsigned long long q = m;
    if (frac > s) {
      const unsigned long long d = kPow[frac - s];
      q = m / d;
      if ((m % d) * 2 >= d) ++q;
      frac = s;
    }
    if (p - s + frac <= 18 && q >= kPow[p - s + frac]) return false;  // refused: told by the literal's path
    *out = static_cast<double>(q) / static_cast<double>(kPow[frac]);
    return true;
  }

  // Binds parameter p of bind b from value v as BindFromLiteral binds v's
  // literal, where that is the common case; false leaves it to the literal.
  bool BindValue(sqlite3_stmt* st, const Bind& b, int p, const WriteValue& v, std::string& held) {
    switch (v.kind) {
      case WriteValue::Text:
        if (b.kind == Bind::Text ||
            (b.kind == Bind::CharValue &&
             (v.s.size() == static_cast<size_t>(b.n) || (!b.pad && v.s.size() < static_cast<size_t>(b.n))))) {
          held.assign(v.s);
          sqlite3_bind_text(st, p, held.data(), static_cast<int>(held.size()), SQLITE_STATIC);
          return true;
        }
        return false;
      case WriteValue::Int: {
        if (v.i < 0) return false;
        const auto u = static_cast<unsigned long long>(v.i);
        if ((b.kind == Bind::Number && u < 1000000000000000000ULL) ||
            (b.kind == Bind::IntValue && !b.text && u <= 999999999ULL)) {
          sqlite3_bind_int64(st, p, v.i);
          return true;
        }
        double d = 0;
        if (b.kind == Bind::NumValue && DecimalOf(u, 0, b.p, b.s, &d)) {
          sqlite3_bind_double(st, p, d);
          return true;
        }
        return false;
      }
      case WriteValue::Real: {
        unsigned long long r = 0;
        if (!RealDigits(v, &r)) return false;
        const double scale = kScale[v.decimals];
        double d = 0;
        switch (b.kind) {
          case Bind::Number:
            // An integer literal, or the decimal one read as the nearest
            // double: that of the exact quotient of two exact doubles.
            if (v.decimals == 0)
              sqlite3_bind_int64(st, p, static_cast<long long>(r));
            else
              sqlite3_bind_double(st, p, static_cast<double>(r) / scale);
            return true;
          case Bind::NumValue:
            if (!DecimalOf(r, v.decimals, b.p, b.s, &d)) return false;
            sqlite3_bind_double(st, p, d);
            return true;
          case Bind::NegIntValue:
          case Bind::NegNumValue: {
            // NegatedWrite of a literal with decimals: its double taken from 0.
            if (v.decimals == 0) return false;
            const double x = 0.0 - static_cast<double>(r) / scale;
            if (b.kind == Bind::NegIntValue) {
              if (!(x > -2147483649.0 && x < 2147483648.0)) return false;
              sqlite3_bind_int64(st, p, static_cast<long long>(x));
              return true;
            }
            std::string err;
            if (!FitNumericDouble(x, b.p, b.s, &d, &err)) return false;
            sqlite3_bind_double(st, p, d);
            return true;
          }
          default: return false;
        }
      }
    }
    return false;
  }

  static constexpr double kScale[] = {1, 1e1, 1e2, 1e3, 1e4, 1e5, 1e6, 1e7, 1e8, 1e9, 1e10, 1e11, 1e12, 1e13, 1e14, 1e15};

  // The whole number whose digits a real's literal writes (its magnitude
  // times 10^decimals, rounded), where that is told without the text. Below
  // 2^51 the product is off the exact one by at most 1/8, so within 3/8 of
  // a whole number the exact one is within a half of it: that number, and
  // never a tie.
  static bool RealDigits(const WriteValue& v, unsigned long long* r) {
    if (v.decimals < 0 || v.decimals > 15 || !std::isfinite(v.d)) return false;
    const double x = std::fabs(v.d) * kScale[v.decimals];
    if (!(x < 2251799813685248.0)) return false;
    const double t = static_cast<double>(static_cast<long long>(x));
    const double f = x - t;
    if (f >= 0.375 && f <= 0.625) return false;
    *r = static_cast<unsigned long long>(f < 0.375 ? t : t + 1);
    return true;
  }

  // Guard g (mode 4 or 5: whether the negated literal fits) for a real's
  // literal with decimals, as GuardHolds tells it from the text; -1 where
  // that takes the text.
  static int NegatedGuard(const Guard& g, const WriteValue& v) {
    unsigned long long r = 0;
    if (v.kind != WriteValue::Real || v.decimals == 0 || !RealDigits(v, &r)) return -1;
    const int p = std::atoi(g.value.c_str()), sc = std::atoi(g.value.c_str() + g.value.find(',') + 1);
    const double x = 0.0 - static_cast<double>(r) / kScale[v.decimals];
    bool fits;
    if (p < 0) {
      fits = x > -2147483649.0 && x < 2147483648.0;
    } else {
      int digits = 0;
      for (unsigned long long n = r / static_cast<unsigned long long>(kScale[v.decimals]); n; n /= 10) ++digits;
      double d = 0;
      std::string err;
      fits = digits < p - sc || FitNumericDouble(x, p, sc, &d, &err);
    }
    return fits == (g.mode == 4) ? 1 : 0;
  }

  // The translation of w's form for the kind of its values; null when w is
  // to go through its text.
  std::shared_ptr<ValuesEntry> ValuesEntryOf(const ValuesWrite& w) {
    std::string& kinds = valuesKinds_;
    kinds.resize(2 * w.values.size());
    char* k = kinds.data();
    for (const WriteValue& v : w.values) {
      // The kinds of the literals' tokens (a sign is one of its own); the
      // rest of the text lexes alike whatever the values.
      switch (v.kind) {
        case WriteValue::Text: *k++ = 'T', *k++ = 0; break;
        case WriteValue::Int:
          if (v.i == std::numeric_limits<long long>::min()) return nullptr;
          *k++ = v.i < 0 ? 'i' : 'I', *k++ = 0;
          break;
        case WriteValue::Real:
          if (!std::isfinite(v.d) || v.decimals < 0 || v.decimals > 15) return nullptr;
          *k++ = std::signbit(v.d) ? 'r' : 'R', *k++ = static_cast<char>('a' + v.decimals);
          break;
      }
    }
    // A book's rewrites come in a few forms: the latest ones are compared
    // before the table is looked up.
    for (size_t r = 0; r < valuesRecent_.size(); ++r) {
      const ValuesEntry& c = *valuesRecent_[r];
      if (c.form.size() != w.form.size() || c.kinds != kinds ||
          std::memcmp(c.form.data(), w.form.data(), w.form.size()) != 0)
        continue;
      if (r > 0) std::rotate(valuesRecent_.begin(), valuesRecent_.begin() + static_cast<long>(r),
                             valuesRecent_.begin() + static_cast<long>(r) + 1);
      return valuesRecent_[0];
    }
    std::string& key = valuesKey_;
    key.assign(w.form);
    key += '\x01';
    key += kinds;
    auto it = valuesCache_.find(key);
    if (it != valuesCache_.end()) return Recent(it->second);
    auto e = std::make_shared<ValuesEntry>();
    e->form = w.form, e->kinds = kinds;
    std::vector<size_t> at;
    const std::string text = ValuesWriteText(w, &at);
    try {
      std::vector<Token> toks = Tokenize(text);
      std::vector<StatementRange> parts = SplitBatch(toks);
      if (parts.size() != 1 || at.size() != w.values.size()) {
        e->textOnly = true;
      } else {
        size_t next = 0;
        for (const Token* t : Literals(toks, parts[0])) {
          int vi = -1;
          if (next < at.size() && at[next] == t->pos) vi = static_cast<int>(next++);
          e->valueOf.push_back(vi);
          e->fixed.push_back(vi < 0 ? t->text : std::string());
        }
        e->entry.tr = Translate(toks, parts[0], *this);
        const Translation& tr = e->entry.tr;
        e->textOnly = next != at.size() || !Cacheable(tr) || tr.kind != StmtKind::Dml || !tr.databases.empty() ||
                      tr.usesSysdatabases;
        for (const Guard& g : tr.guards) {
          if (g.literal < 0 || static_cast<size_t>(g.literal) >= e->valueOf.size()) e->textOnly = true;
          // The count of decimals a mode-3 guard asks for, -1 when its text
          // is no count as a count is written.
          const int n = g.mode == 3 ? std::atoi(g.value.c_str()) : -1;
          e->guardDecimals.push_back(n >= 0 && std::to_string(n) == g.value ? n : -1);
        }
      }
    } catch (const SqlError&) {
      return nullptr;  // the text tells it
    }
    if (valuesCache_.size() >= kCacheLimit) valuesCache_.clear();
    valuesCache_[key] = e;
    return Recent(e);
  }
  const std::shared_ptr<ValuesEntry>& Recent(const std::shared_ptr<ValuesEntry>& e) {
    if (valuesRecent_.size() < kSamples) valuesRecent_.emplace_back();
    std::rotate(valuesRecent_.begin(), valuesRecent_.end() - 1, valuesRecent_.end());
    valuesRecent_[0] = e;
    return valuesRecent_[0];
  }

  // Runs w as its text would run, binding its values without the text where
  // its translation allows.
  void RunValues(const ValuesWrite& w) {
    retired_.clear();
    retiredBatches_.clear();
    std::shared_ptr<ValuesEntry> e = ValuesEntryOf(w);  // kept: SchemaChanged may drop it meanwhile
    if (!e || e->textOnly) return (void)RunBatch(ValuesWriteText(w), false);
    const Translation& tr = e->entry.tr;
    const size_t nLits = e->valueOf.size();
    std::string literal;
    for (size_t gi = 0; gi < tr.guards.size(); ++gi) {
      const Guard& g = tr.guards[gi];
      const size_t k = static_cast<size_t>(g.literal);
      const int vi = e->valueOf[k];
      if (vi < 0) {
        if (!GuardHolds(g, e->fixed[k])) return (void)RunBatch(ValuesWriteText(w), false);
        continue;
      }
      const WriteValue& v = w.values[static_cast<size_t>(vi)];
      // The decimals of a number's literal are its own: a real's as given
      // (a point only with some), none for an integer.
      if (g.mode == 3 && v.kind != WriteValue::Text && e->guardDecimals[gi] >= 0) {
        if ((v.kind == WriteValue::Real ? v.decimals : 0) != e->guardDecimals[gi])
          return (void)RunBatch(ValuesWriteText(w), false);
        continue;
      }
      if (g.mode == 4 || g.mode == 5) {
        const int holds = NegatedGuard(g, v);
        if (holds == 0) return (void)RunBatch(ValuesWriteText(w), false);
        if (holds == 1) continue;
      }
      if (!GuardHolds(g, LiteralOf(v, literal))) return (void)RunBatch(ValuesWriteText(w), false);
    }
    if (!e->entry.prep) {
      auto fresh = std::make_shared<Prepared>();
      int rc = sqlite3_prepare_v3(db_, tr.sql[0].c_str(), static_cast<int>(tr.sql[0].size()),
                                  SQLITE_PREPARE_PERSISTENT, &fresh->st, nullptr);
      if (rc != SQLITE_OK) throw Failure(rc);
      if (!fresh->st) return (void)RunBatch(ValuesWriteText(w), false);
      e->entry.prep = std::move(fresh);
    }
    Prepared& prep = *e->entry.prep;
    sqlite3_stmt* st = prep.st;
    const size_t count = tr.binds.size();
    if (prep.held.size() < count) {
      prep.held.resize(count);
      e->boundFrom.assign(count, 0);
      e->last.assign(count, ValuesEntry::Last());
      e->paramValue.resize(count);
      for (size_t i = 0; i < count; ++i) {
        const size_t k = static_cast<size_t>(tr.binds[i].literal);
        e->paramValue[i] = tr.binds[i].literal >= 0 && k < nLits ? e->valueOf[k] : -2;
      }
    }
    auto bindLiteral = [&](int p, std::string_view v) {
      std::string& h = prep.held[static_cast<size_t>(p - 1)];
      h.assign(v);
      sqlite3_bind_text(st, p, h.data(), static_cast<int>(h.size()), SQLITE_STATIC);
    };
    auto bindMade = [&](int p, const std::string& v) {
      if (&v == &prep.held[static_cast<size_t>(p - 1)])
        sqlite3_bind_text(st, p, v.data(), static_cast<int>(v.size()), SQLITE_STATIC);
      else
        sqlite3_bind_text(st, p, v.data(), static_cast<int>(v.size()), SQLITE_TRANSIENT);
    };
    for (size_t i = 0; i < count; ++i) {
      const int vi = e->paramValue[i];
      const Bind& b = tr.binds[i];
      const int p = static_cast<int>(i + 1);
      if (vi < 0) {
        // The form's own literal (vi -1), or none (-2).
        if (vi == -1 && e->boundFrom[i] == 2) continue;
        e->boundFrom[i] = 0;
        const size_t k = static_cast<size_t>(b.literal);
        const std::string_view t = vi == -1 ? std::string_view(e->fixed[k]) : std::string_view();
        BindFromLiteral(st, b, p, vi == -1 ? &t : nullptr, prep.held[i], bindLiteral, bindMade);
        if (vi == -1) e->boundFrom[i] = 2;
        continue;
      }
      const WriteValue& v = w.values[static_cast<size_t>(vi)];
      ValuesEntry::Last& last = e->last[i];
      uint64_t bits;
      if (v.kind == WriteValue::Real)
        std::memcpy(&bits, &v.d, sizeof bits);
      else
        bits = static_cast<uint64_t>(v.i);
      if (e->boundFrom[i] == 1 && last.kind == v.kind && last.bits == bits && last.decimals == v.decimals &&
          (v.kind != WriteValue::Text || last.text == v.s))
        continue;
      // Until it is bound below: a refusal leaves its old binding unknown.
      e->boundFrom[i] = 0;
      if (!BindValue(st, b, p, v, prep.held[i])) {
        const std::string_view t = LiteralOf(v, literal);
        BindFromLiteral(st, b, p, &t, prep.held[i], bindLiteral, bindMade);
      }
      last.kind = v.kind, last.bits = bits, last.decimals = v.decimals;
      if (v.kind == WriteValue::Text) last.text.assign(v.s);
      e->boundFrom[i] = 1;
    }
    for (int p = static_cast<int>(count) + 1, n = sqlite3_bind_parameter_count(st); p <= n; ++p)
      sqlite3_bind_null(st, p);
    prep.busy = true;
    int rc;
    while ((rc = sqlite3_step(st)) == SQLITE_ROW) {
    }
    sqlite3_reset(st);
    prep.busy = false;
    // Another connection changed the schema: translations may hold stale types.
    int rp = sqlite3_stmt_status(st, SQLITE_STMTSTATUS_REPREPARE, 0);
    if (rp != prep.reprepares) {
      prep.reprepares = rp;
      SchemaChanged();
    }
    if (rc != SQLITE_DONE) throw Failure(rc);
    *rowCount_ = sqlite3_changes(db_);
  }

  static bool GuardsHold(const Batch& b, const std::vector<std::string_view>& lits) {
    for (auto& e : b.entries)
      if (!GuardsHold(*e, lits)) return false;
    return true;
  }

  std::unique_ptr<EngineCursor> RunCached(const Batch& b, const std::vector<std::string_view>& lits, bool wantCursor) {
    for (size_t i = 0; i < b.entries.size(); ++i) {
      for (auto& db : b.entries[i]->tr.databases) AttachSchema(db);
      auto c = Exec(*b.entries[i], lits, wantCursor && i + 1 == b.entries.size());
      if (c) return c;
    }
    return nullptr;
  }

  // The text just scanned (sample_) as the first sample of its batch.
  void KeepSample(const std::string& sql, const std::shared_ptr<const Batch>& b) {
    if (samples_.size() < kSamples) samples_.emplace_back();
    std::rotate(samples_.begin(), samples_.end() - 1, samples_.end());
    Sample& s = samples_.front();
    s.shape.text = sql;
    s.shape.literals.swap(sample_.literals);
    s.batch = b;
  }

  std::unique_ptr<EngineCursor> Exec(Entry& entry, const std::vector<std::string_view>& lits, bool wantCursor) {
    Entry* e = &entry;
    const Translation& tr = e->tr;
    switch (tr.kind) {
      case StmtKind::Noop: return nullptr;
      case StmtKind::Begin:
        if (depth_ == 0)
          Begin();
        else
          ++depth_;
        *rowCount_ = 0;
        return nullptr;
      case StmtKind::Commit:
        if (depth_ > 1)
          --depth_;
        else
          Commit();
        *rowCount_ = 0;
        return nullptr;
      case StmtKind::Rollback:
        Rollback();
        *rowCount_ = 0;
        return nullptr;
      case StmtKind::CreateDatabase:
      case StmtKind::DropDatabase:
      case StmtKind::AlterDatabase: {
        if (depth_ > 0) {
          const char* what = tr.kind == StmtKind::CreateDatabase ? "CREATE DATABASE"
                             : tr.kind == StmtKind::DropDatabase ? "DROP DATABASE"
                                                                 : "ALTER DATABASE";
          throw SqlError(std::string(what) + " statement not allowed within multi-statement transaction.", 226);
        }
        if (tr.kind == StmtKind::CreateDatabase) {
          folder_.Create(tr.database);
          *rowCount_ = 1;
        } else if (tr.kind == StmtKind::DropDatabase) {
          folder_.Drop(tr.database);
          *rowCount_ = 0;
        } else {
          folder_.Rename(tr.database, tr.newName);
          *rowCount_ = 0;
        }
        return nullptr;
      }
      default: break;
    }
    if (tr.usesSysdatabases) RefreshSysdatabases();
    if (tr.sql.size() != 1) {
      // DDL made of several statements: all or nothing.
      if (tr.atomic) Exec("SAVEPOINT ss_stmt");
      for (auto& s : tr.sql) {
        int rc = sqlite3_exec(db_, s.c_str(), nullptr, nullptr, nullptr);
        if (rc != SQLITE_OK) {
          SqlError err = Failure(rc);
          if (tr.atomic && !sqlite3_get_autocommit(db_)) {
            sqlite3_exec(db_, "ROLLBACK TO ss_stmt; RELEASE ss_stmt", nullptr, nullptr, nullptr);
          }
          SchemaChanged();
          throw err;
        }
      }
      long changed = sqlite3_changes(db_);
      if (tr.atomic) Exec("RELEASE ss_stmt");
      SchemaChanged();
      *rowCount_ = tr.kind == StmtKind::Dml ? changed : 0;
      return nullptr;
    }
    // The entry outlives this batch (SchemaChanged retires it), so its own
    // statement is used without taking a share of it.
    Prepared* prep = e->prep && !e->prep->busy ? e->prep.get() : nullptr;
    std::shared_ptr<Prepared> fresh;
    if (!prep) {
      fresh = std::make_shared<Prepared>();
      int rc = sqlite3_prepare_v3(db_, tr.sql[0].c_str(), static_cast<int>(tr.sql[0].size()),
                                  SQLITE_PREPARE_PERSISTENT, &fresh->st, nullptr);
      if (rc != SQLITE_OK) throw Failure(rc);
      if (!fresh->st) return nullptr;  // nothing to run
      if (!e->prep) e->prep = fresh;
      prep = fresh.get();
    }
    bool cursor = wantCursor && sqlite3_column_count(prep->st) > 0;
    BindAll(prep->st, tr, lits, e->litBegin, prep);
    prep->busy = true;
    if (cursor) {
      return std::make_unique<SqliteCursor>(fresh ? std::move(fresh) : e->prep, tr.columns, tr.scales, rowCount_);
    }
    long rows = 0;
    int rc;
    while ((rc = sqlite3_step(prep->st)) == SQLITE_ROW) ++rows;
    sqlite3_reset(prep->st);
    prep->busy = false;
    // Another connection changed the schema: translations may hold stale types.
    int rp = sqlite3_stmt_status(prep->st, SQLITE_STMTSTATUS_REPREPARE, 0);
    if (rp != prep->reprepares) {
      prep->reprepares = rp;
      SchemaChanged();
    }
    if (rc != SQLITE_DONE) throw Failure(rc);
    if (tr.kind == StmtKind::Dml)
      *rowCount_ = sqlite3_changes(db_);
    else if (tr.kind == StmtKind::Select)
      *rowCount_ = rows;
    else
      *rowCount_ = 0;
    if (tr.kind == StmtKind::Ddl || tr.schemaChange) SchemaChanged();
    return nullptr;
  }

  // Drops what was learnt of the schema. A translation under way may still
  // point at table descriptions: they are kept until the next batch.
  void SchemaChanged() {
    for (auto& b : cache_) retiredBatches_.push_back(std::move(b.second));
    cache_.clear();
    for (auto& b : samples_) retiredBatches_.push_back(std::move(b.batch));
    samples_.clear();
    for (auto& t : tables_) retired_.push_back(std::move(t.second));
    tables_.clear();
    valuesCache_.clear();
    valuesRecent_.clear();
  }

  ServerInfo server_;
  ServerFolder& folder_;
  Dialect dialect_;
  std::string name_;
  std::unique_ptr<DatabaseUse> use_;
  sqlite3* db_ = nullptr;
  std::list<Attached> attached_;
  std::unordered_map<std::string, std::shared_ptr<const Batch>> cache_;
  std::unordered_map<std::string, std::unique_ptr<TableInfo>> tables_;
  std::vector<std::unique_ptr<TableInfo>> retired_;
  std::vector<std::shared_ptr<const Batch>> retiredBatches_;  // may still be running; kept until the next batch
  std::string key_;
  // Writes given as values (QueueValues), by their form and values' kinds.
  std::unordered_map<std::string, std::shared_ptr<ValuesEntry>> valuesCache_;
  std::vector<std::shared_ptr<ValuesEntry>> valuesRecent_;  // the latest used first
  std::string valuesKey_, valuesKinds_;
  std::vector<std::string_view> lits_;   // the batch's literals: into its text, scanned_ or spare_
  std::vector<std::string> scanned_, spare_;
  // Texts of recently run cached batches, the most recent first.
  struct Sample {
    ShapeSample shape;
    std::shared_ptr<const Batch> batch;
  };
  std::vector<Sample> samples_;
  ShapeSample sample_;  // the literals' places of the text last scanned
  std::shared_ptr<long> rowCount_ = std::make_shared<long>(0);
  int depth_ = 0;
  bool syncDeferred_ = false;
  std::unique_ptr<LogCopier> copier_;  // while the sync is deferred
  std::shared_ptr<Prepared> rangePrep_;  // the last QueryRowRange's
  std::string rangeSql_;
};

// Values bound straight into one prepared INSERT, converted per column as
// Rewriter::Coerce and the bind of a literal convert them. Added rows are
// written a group at a time by one statement of several rows: each
// statement costs the engine a descent to the end of the table, which for
// narrow work like a restore is as much as the row itself.
class SqliteInsert final : public EngineInsert {
 public:
  SqliteInsert(sqlite3* db, const std::string& table, const std::string& values, std::vector<ColumnType> types)
      : db_(db), types_(std::move(types)) {
    const size_t n = types_.size();
    // A group stays well below the engine's limit on parameters.
    group_ = n == 0 ? 1 : static_cast<int>(std::max<size_t>(1, std::min<size_t>(kGroupRows, 30000 / n)));
    slots_.resize(n * static_cast<size_t>(group_));
    texts_.resize(slots_.size());
    one_ = Prepare(table + "(" + values + ")");
    if (group_ > 1) {
      std::string sql = table;
      for (int r = 0; r < group_; ++r) {
        sql += r ? ",(" : "(";
        for (size_t c = 0; c < n; ++c) {
          if (c) sql += ',';
          sql += '?';
        }
        sql += ')';
      }
      many_ = Prepare(sql);
    }
  }
  ~SqliteInsert() override {
    sqlite3_finalize(one_);
    sqlite3_finalize(many_);
  }

  void SetNull(int col) override { Slot(col).kind = Null; }
  void SetInt(int col, long long v) override {
    failed_ = added_;  // a value refused now is this row's
    const ColumnType& t = types_[col];
    switch (t.kind) {
      case ColumnType::Int:
        if (v < -2147483648LL || v > 2147483647LL)
          throw SqlError("Arithmetic overflow error converting expression to data type int.", 8115);
        return PutInt(col, v);
      case ColumnType::Numeric: return BindNumeric(col, std::to_string(v));
      case ColumnType::Char:
      case ColumnType::VarChar: return BindNumberText(col, std::to_string(v));
      case ColumnType::Float: return PutDouble(col, static_cast<double>(v));
      default: return PutInt(col, v);
    }
  }
  void SetDouble(int col, double v) override {
    failed_ = added_;
    const ColumnType& t = types_[col];
    switch (t.kind) {
      case ColumnType::Int: {
        if (!(v > -2147483649.0 && v < 2147483648.0))
          throw SqlError("Arithmetic overflow error converting expression to data type int.", 8115);
        return PutInt(col, static_cast<long long>(v));
      }
      case ColumnType::Numeric: {
        double d = 0;
        std::string err;
        if (!FitBoundNumeric(t, v, &d, &err)) throw SqlError(err, 8115);
        return PutDouble(col, d);
      }
      case ColumnType::Char:
      case ColumnType::VarChar: {
        char buf[64];
        snprintf(buf, sizeof buf, "%.15g", v);
        return BindNumberText(col, buf);
      }
      default: return PutDouble(col, v);
    }
  }
  void SetText(int col, std::string_view v) override {
    failed_ = added_;
    const ColumnType& t = types_[col];
    switch (t.kind) {
      case ColumnType::Char:
      case ColumnType::VarChar: {
        std::string err;
        bool asIs = false;
        std::string& out = texts_[SlotIndex(col)];
        if (!FitBoundText(t, v, &out, &asIs, &err)) throw SqlError(err, 8152);
        if (asIs) return BindText(col, v);
        Slot(col).kind = Text;
        return;
      }
      case ColumnType::Int: {
        long long x = 0;
        std::string err;
        if (!FitInt(v, true, &x, &err)) throw SqlError(err, 245);
        return PutInt(col, x);
      }
      case ColumnType::Numeric: return BindNumeric(col, v);
      default: return BindText(col, v);
    }
  }
  void SetFittedDouble(int col, double v) override { PutDouble(col, v); }
  void SetFittedText(int col, std::string_view v) override {
    Cell& c = Slot(col);
    c.kind = TextRef;
    c.ref = v.data();
    c.i = static_cast<long long>(v.size());
  }
  void Add() override {
    ++added_;
    if (++rows_ == group_) Flush();
    else Clear(rows_);
  }
  void Flush() override {
    const int rows = rows_;
    if (rows == 0) return;
    // Written or dropped, whatever happens: the next row starts the group.
    rows_ = 0;
    struct Restart {
      SqliteInsert* insert;
      ~Restart() { insert->Clear(0); }
    } restart{this};
    const long long first = added_ - rows;
    if (rows == group_ && many_) {
      BindRows(many_, 0, rows);
      const int rc = Step(many_);
      if (rc == SQLITE_DONE) return;
      if ((rc & 0xFF) != SQLITE_CONSTRAINT) {
        failed_ = first;
        throw MapSqliteError(db_, rc);
      }
      // A refused row: the statement undid its own rows, and each is tried
      // alone to tell which one it was.
    }
    for (int r = 0; r < rows; ++r) {
      BindRows(one_, r, 1);
      const int rc = Step(one_);
      if (rc != SQLITE_DONE) {
        failed_ = first + r;
        throw MapSqliteError(db_, rc);
      }
    }
  }
  void Insert() override {
    Add();
    Flush();
  }
  long long FailedRow() const override { return failed_; }

 private:
  enum Kind : char { Null, Int, Real, Text, TextRef };
  struct Cell {
    Kind kind = Null;
    long long i = 0;  // of TextRef: its size
    double d = 0;
    const char* ref = nullptr;  // a text the caller keeps
  };
  static constexpr size_t kGroupRows = 16;

  sqlite3_stmt* Prepare(const std::string& sql) {
    sqlite3_stmt* st = nullptr;
    int rc = sqlite3_prepare_v3(db_, sql.c_str(), static_cast<int>(sql.size()), SQLITE_PREPARE_PERSISTENT, &st,
                                nullptr);
    if (rc != SQLITE_OK) {
      sqlite3_finalize(one_);
      one_ = nullptr;
      throw MapSqliteError(db_, rc);
    }
    return st;
  }
  size_t SlotIndex(int col) const { return static_cast<size_t>(rows_) * types_.size() + static_cast<size_t>(col); }
  Cell& Slot(int col) { return slots_[SlotIndex(col)]; }
  void Clear(int row) {
    const size_t n = types_.size();
    for (size_t c = 0; c < n; ++c) slots_[static_cast<size_t>(row) * n + c].kind = Null;
  }
  void PutInt(int col, long long v) {
    Cell& c = Slot(col);
    c.kind = Int;
    c.i = v;
  }
  void PutDouble(int col, double v) {
    Cell& c = Slot(col);
    c.kind = Real;
    c.d = v;
  }
  void BindText(int col, std::string_view v) {
    texts_[SlotIndex(col)].assign(v);
    Slot(col).kind = Text;
  }
  // Binds rows [from, from + count) of the group to the statement's
  // parameters from the first on. Texts are bound without a copy: they stay
  // until their slot is set again.
  void BindRows(sqlite3_stmt* st, int from, int count) {
    const size_t n = types_.size();
    int p = 1;
    for (size_t k = static_cast<size_t>(from) * n, end = k + static_cast<size_t>(count) * n; k < end; ++k, ++p) {
      const Cell& c = slots_[k];
      switch (c.kind) {
        case Null: sqlite3_bind_null(st, p); break;
        case Int: sqlite3_bind_int64(st, p, c.i); break;
        case Real: sqlite3_bind_double(st, p, c.d); break;
        case Text: sqlite3_bind_text(st, p, texts_[k].data(), static_cast<int>(texts_[k].size()), SQLITE_STATIC); break;
        case TextRef: sqlite3_bind_text(st, p, c.ref, static_cast<int>(c.i), SQLITE_STATIC); break;
      }
    }
  }
  int Step(sqlite3_stmt* st) {
    int rc = sqlite3_step(st);
    sqlite3_reset(st);
    return rc;
  }
  void BindNumeric(int col, std::string_view text) {
    double d = 0;
    std::string err;
    if (!FitNumeric(text, types_[col].p, types_[col].s, &d, &err)) throw SqlError(err, 8115);
    PutDouble(col, d);
  }
  // A number written into a text column: too long is an error, not a cut.
  void BindNumberText(int col, const std::string& text) {
    const ColumnType& t = types_[col];
    if (text.size() > static_cast<size_t>(t.n))
      throw SqlError("Arithmetic overflow error converting expression to data type varchar.", 8115);
    std::string v = text;
    if (t.kind == ColumnType::Char) v.append(static_cast<size_t>(t.n) - v.size(), ' ');
    BindText(col, v);
  }

  sqlite3* db_;
  sqlite3_stmt* one_ = nullptr;   // one row
  sqlite3_stmt* many_ = nullptr;  // a whole group
  std::vector<ColumnType> types_;
  int group_ = 1;
  int rows_ = 0;  // added and not yet written
  long long added_ = 0;
  long long failed_ = -1;
  std::vector<Cell> slots_;  // group_ rows of values
  std::vector<std::string> texts_;  // the texts of the slots
};

std::string QuoteName(const std::string& n) {
  std::string r = "\"";
  for (char c : n) {
    r += c;
    if (c == '"') r += '"';
  }
  return r + "\"";
}

std::unique_ptr<EngineInsert> SqliteEngine::PrepareInsert(const std::string& table,
                                                         const std::vector<std::string>& columns) {
  const TableInfo* info = Table("", table);
  if (!info) throw SqlError("Invalid object name '" + GbkLeft(table, 128) + "'.", 208);
  std::vector<ColumnType> types;
  std::string sql = "INSERT INTO " + QuoteName(info->name) + "(", values;
  for (size_t i = 0; i < columns.size(); ++i) {
    const ColumnInfo* c = info->Find(columns[i]);
    if (!c) throw SqlError("Invalid column name '" + GbkLeft(columns[i], 128) + "'.", 207);
    types.push_back(c->type);
    if (i) sql += ',', values += ',';
    sql += QuoteName(c->name);
    values += "?";
  }
  sql += ") VALUES";
  return std::make_unique<SqliteInsert>(db_, sql, values, std::move(types));
}

// "SELECT c1,c2,... FROM t" over the table's own names, or empty when a
// column would hide the row key.
std::string PlainSelect(const TableInfo& info, const std::vector<std::string>& columns) {
  std::string sql = "SELECT ";
  for (size_t i = 0; i < columns.size(); ++i) {
    const ColumnInfo* c = info.Find(columns[i]);
    if (!c) throw SqlError("Invalid column name '" + GbkLeft(columns[i], 128) + "'.", 207);
    if (i) sql += ',';
    sql += QuoteName(c->name);
  }
  for (const ColumnInfo& c : info.cols)
    for (const char* key : {"rowid", "_rowid_", "oid"})
      if (EqualsNoCase(c.name, key)) return std::string();
  return sql + " FROM main." + QuoteName(info.name);
}

std::vector<std::string> SqliteEngine::SetAsideIndexes() {
  std::vector<std::string> kept;
  if (!IsTemporaryDatabaseName(name_)) return kept;
  std::vector<std::string> names;
  sqlite3_stmt* st = nullptr;
  // Only indexes made by CREATE INDEX have a text; those of PRIMARY KEY and
  // UNIQUE constraints have none and stay with their tables.
  int rc = sqlite3_prepare_v2(db_, "SELECT name, sql FROM main.sqlite_schema WHERE type='index' AND sql IS NOT NULL",
                              -1, &st, nullptr);
  if (rc != SQLITE_OK) throw Failure(rc);
  while ((rc = sqlite3_step(st)) == SQLITE_ROW) {
    const char* name = reinterpret_cast<const char*>(sqlite3_column_text(st, 0));
    const char* sql = reinterpret_cast<const char*>(sqlite3_column_text(st, 1));
    std::vector<Token> toks = Tokenize(sql ? sql : "");
    if (toks.size() > 1 && toks[1].Is("UNIQUE")) continue;
    names.push_back(name ? name : "");
    kept.push_back(sql ? sql : "");
  }
  sqlite3_finalize(st);
  if (rc != SQLITE_DONE) throw Failure(rc);
  for (const std::string& n : names) Exec(("DROP INDEX main." + QuoteName(n)).c_str());
  SchemaChanged();
  return kept;
}

std::string SqliteEngine::PartTableDefinition(const std::string& table) {
  if (!IsTemporaryDatabaseName(name_)) return {};
  const TableInfo* info = Table("", table);
  if (!info) return {};
  // A key or an index could refuse a row for one in another part; a
  // trigger or a foreign key could see the rows of one part only.
  sqlite3_stmt* st = nullptr;
  const char* sql =
      "SELECT (SELECT sql FROM main.sqlite_schema WHERE type='table' AND name=?1),"
      " (SELECT count(*) FROM main.sqlite_schema WHERE type IN ('index','trigger') AND tbl_name=?1)"
      " + (SELECT count(*) FROM pragma_table_xinfo(?1,'main') WHERE pk>0 OR hidden<>0)"
      " + (SELECT count(*) FROM pragma_foreign_key_list(?1,'main'))";
  std::string definition;
  if (sqlite3_prepare_v2(db_, sql, -1, &st, nullptr) == SQLITE_OK) {
    sqlite3_bind_text(st, 1, info->name.data(), static_cast<int>(info->name.size()), SQLITE_TRANSIENT);
    if (sqlite3_step(st) == SQLITE_ROW && sqlite3_column_type(st, 0) == SQLITE_TEXT && sqlite3_column_int(st, 1) == 0)
      definition = reinterpret_cast<const char*>(sqlite3_column_text(st, 0));
  }
  sqlite3_finalize(st);
  return definition;
}

void SqliteEngine::CreatePartTable(const std::string& definition, const std::string& table, const std::string& part) {
  if (!IsTemporaryDatabaseName(name_)) throw SqlError("Tables cannot be filled in parts on this connection.", 0);
  Exec(definition.c_str());
  Exec(("ALTER TABLE main." + QuoteName(table) + " RENAME TO " + QuoteName(part)).c_str());
  SchemaChanged();
}

void SqliteEngine::AppendParts(const std::string& table, const std::vector<std::pair<std::string, std::string>>& parts) {
  const TableInfo* info = Table("", table);
  if (!IsTemporaryDatabaseName(name_) || !info || depth_ > 0 || !sqlite3_get_autocommit(db_))
    throw SqlError("Tables cannot be filled in parts on this connection.", 0);
  std::vector<std::string> databases;
  for (const auto& p : parts) {
    if (!IsTemporaryDatabaseName(p.first)) throw SqlError("Tables cannot be filled in parts on this connection.", 0);
    if (std::find(databases.begin(), databases.end(), p.first) == databases.end()) databases.push_back(p.first);
  }
  if (databases.size() + attached_.size() > kMaxAttached)
    throw SqlError("Tables cannot be filled in parts on this connection.", 0);
  auto schema = [](size_t i) { return "vy_part" + std::to_string(i); };
  size_t attached = 0;
  try {
    // Attached before the transaction begins, which attaching needs.
    for (; attached < databases.size(); ++attached) {
      sqlite3_stmt* st = nullptr;
      const std::string path = NativePath(folder_.PathOf(databases[attached]));
      const std::string sql = "ATTACH ?1 AS " + schema(attached);
      int rc = sqlite3_prepare_v2(db_, sql.c_str(), -1, &st, nullptr);
      if (rc == SQLITE_OK) {
        sqlite3_bind_text(st, 1, path.data(), static_cast<int>(path.size()), SQLITE_TRANSIENT);
        rc = sqlite3_step(st);
        if (rc == SQLITE_DONE) rc = SQLITE_OK;
      }
      sqlite3_finalize(st);
      if (rc != SQLITE_OK) throw Failure(rc);
    }
    // Deferred: only the new database is written, so its commit is one
    // file's and the parts are only read.
    Exec("BEGIN");
    const std::string into = "INSERT INTO main." + QuoteName(info->name) + " SELECT * FROM ";
    for (const auto& [database, part] : parts) {
      const size_t i = static_cast<size_t>(std::find(databases.begin(), databases.end(), database) - databases.begin());
      // A plain "SELECT *" of a table defined alike: the engine copies the
      // stored rows as they are.
      Exec((into + schema(i) + "." + QuoteName(part)).c_str());
    }
    Exec("COMMIT");
  } catch (...) {
    if (!sqlite3_get_autocommit(db_)) sqlite3_exec(db_, "ROLLBACK", nullptr, nullptr, nullptr);
    for (size_t i = 0; i < attached; ++i) sqlite3_exec(db_, ("DETACH " + schema(i)).c_str(), nullptr, nullptr, nullptr);
    throw;
  }
  for (size_t i = 0; i < attached; ++i) sqlite3_exec(db_, ("DETACH " + schema(i)).c_str(), nullptr, nullptr, nullptr);
}

bool SqliteEngine::RowKeyRange(const std::string& table, const std::vector<std::string>& columns, long long* first,
                               long long* last) {
  const TableInfo* info = Table("", table);
  if (!info || columns.empty()) return false;
  const std::string select = PlainSelect(*info, columns);
  if (select.empty()) return false;
  sqlite3_stmt* st = nullptr;
  // Only a plain scan of the table returns its rows in key order (a
  // covering index would return them in the index's).
  bool plain = false;
  if (sqlite3_prepare_v2(db_, ("EXPLAIN QUERY PLAN " + select).c_str(), -1, &st, nullptr) == SQLITE_OK) {
    int steps = 0;
    while (sqlite3_step(st) == SQLITE_ROW) {
      const char* d = reinterpret_cast<const char*>(sqlite3_column_text(st, 3));
      const std::string detail = d ? d : "";
      plain = ++steps == 1 && (EqualsNoCase(detail, "SCAN main." + info->name) ||
                               EqualsNoCase(detail, "SCAN " + info->name) ||
                               EqualsNoCase(detail, "SCAN TABLE " + info->name));
    }
  }
  sqlite3_finalize(st);
  if (!plain) return false;
  st = nullptr;
  // A table without row keys (WITHOUT ROWID) fails to prepare.
  const std::string t = "main." + QuoteName(info->name);
  const std::string bounds = "SELECT (SELECT min(rowid) FROM " + t + "), (SELECT max(rowid) FROM " + t + ")";
  bool found = false;
  if (sqlite3_prepare_v2(db_, bounds.c_str(), -1, &st, nullptr) == SQLITE_OK && sqlite3_step(st) == SQLITE_ROW &&
      sqlite3_column_type(st, 0) == SQLITE_INTEGER) {
    *first = sqlite3_column_int64(st, 0);
    *last = sqlite3_column_int64(st, 1);
    found = true;
  }
  sqlite3_finalize(st);
  return found;
}

std::unique_ptr<EngineCursor> SqliteEngine::QueryRowRange(const std::string& table,
                                                          const std::vector<std::string>& columns, long long from,
                                                          long long to) {
  const TableInfo* info = Table("", table);
  if (!info) throw SqlError("Invalid object name '" + GbkLeft(table, 128) + "'.", 208);
  const std::string select = PlainSelect(*info, columns);
  if (select.empty()) throw SqlError("Rows cannot be read by their keys in '" + GbkLeft(table, 128) + "'.", 0);
  const std::string sql = select + " WHERE rowid BETWEEN ?1 AND ?2";
  // A table is read in many ranges: the statement is prepared once.
  std::shared_ptr<Prepared> prep = rangePrep_;
  if (!prep || prep->busy || rangeSql_ != sql) {
    prep = std::make_shared<Prepared>();
    int rc = sqlite3_prepare_v3(db_, sql.c_str(), static_cast<int>(sql.size()), SQLITE_PREPARE_PERSISTENT, &prep->st,
                                nullptr);
    if (rc != SQLITE_OK) throw Failure(rc);
    rangePrep_ = prep;
    rangeSql_ = sql;
  }
  sqlite3_bind_int64(prep->st, 1, from);
  sqlite3_bind_int64(prep->st, 2, to);
  prep->busy = true;
  return std::make_unique<SqliteCursor>(prep, columns, std::vector<int>(), rowCount_);
}

}  // namespace

std::unique_ptr<EngineConnection> OpenEngine(const ServerInfo& server, const std::string& database, Dialect dialect) {
  if (server.engine == "postgresql") return OpenPgEngine(server, database, dialect);
  return std::make_unique<SqliteEngine>(server, database, dialect);
}

}  // namespace vy::sql
