#include "platform/sqlserver/PgEngine.h"

#include <libpq-fe.h>
#include <pthread.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <charconv>
#include <cstdlib>
#include <cstring>
#include <map>
#include <mutex>
#include <set>
#include <stdexcept>
#include <unordered_map>

#include "platform/sqlserver/Connection.h"
#include "platform/sqlserver/Functions.h"
#include "platform/sqlserver/PgInternal.h"
#include "platform/sqlserver/PgTranslator.h"
#include "platform/sqlserver/Server.h"
#include "platform/sqlserver/Tokenizer.h"
#include "platform/text/Gbk.h"

namespace vy::sql {

bool IsServerAddress(const std::string& v) {
  auto starts = [&](const char* p) { return v.compare(0, std::strlen(p), p) == 0; };
  if (starts("postgresql://") || starts("postgres://")) return true;
  // keyword form: "host=... port=..."
  return !v.empty() && v[0] != '/' && (v.find("host=") != std::string::npos || v.find("service=") != std::string::npos);
}

namespace {

// Server OIDs of the result types read as numbers.
constexpr Oid kBool = 16, kInt8 = 20, kInt2 = 21, kInt4 = 23, kFloat4 = 700, kFloat8 = 701, kNumeric = 1700;

std::string Field(const PGresult* r, int code) {
  const char* f = PQresultErrorField(r, code);
  return f ? f : "";
}

// The first "..." of a server message.
std::string Quoted(const std::string& m) {
  size_t a = m.find('"');
  if (a == std::string::npos) return "";
  size_t b = m.find('"', a + 1);
  return b == std::string::npos ? "" : m.substr(a + 1, b - a - 1);
}

std::string Plain(std::string n) {
  size_t dollar = n.find('$');
  if (dollar != std::string::npos) n = n.substr(dollar + 1);
  return n;
}

// SQL Server's numbers and texts for the server's errors that the program
// acts on; the rest keep the server's text.
SqlError MapError(const PGresult* r, const std::string& fallback) {
  std::string state = r ? Field(r, PG_DIAG_SQLSTATE) : "";
  std::string m = r ? Field(r, PG_DIAG_MESSAGE_PRIMARY) : fallback;
  if (m.empty()) m = fallback;
  // The session is gone: libpq's own failures (the socket closed, no
  // answer) carry no SQLSTATE; the server's last word is a shutdown or
  // termination (57P01-57P03) or a connection failure (class 08).
  if (state.empty() || state.compare(0, 2, "08") == 0 || state == "57P01" || state == "57P02" || state == "57P03") {
    while (!m.empty() && (m.back() == '\n' || m.back() == ' ')) m.pop_back();
    return SqlError("Communication link failure: the connection to the database server was lost (" + m + ").",
                    kConnectionLostError);
  }
  if (state == "23505") {
    std::string table = Field(r, PG_DIAG_TABLE_NAME), c = Field(r, PG_DIAG_CONSTRAINT_NAME);
    if (c.size() > 5 && c.compare(c.size() - 5, 5, "_pkey") == 0)
      return SqlError("Violation of PRIMARY KEY constraint '" + c + "'. Cannot insert duplicate key in object 'dbo." +
                          table + "'.",
                      2627);
    return SqlError("Cannot insert duplicate key row in object 'dbo." + table + "' with unique index '" + Plain(c) +
                        "'.",
                    2601);
  }
  if (state == "42P01") return SqlError("Invalid object name '" + Quoted(m) + "'.", 208);
  if (state == "42703") {
    std::string c = Quoted(m);
    if (c.empty() && m.rfind("column ", 0) == 0) {
      c = m.substr(7, m.find(' ', 7) - 7);
      size_t dot = c.rfind('.');
      if (dot != std::string::npos) c = c.substr(dot + 1);
    }
    return SqlError("Invalid column name '" + c + "'.", 207);
  }
  if (state == "42702") return SqlError("Ambiguous column name '" + Quoted(m) + "'.", 209);
  if (state == "42P07") {
    const std::string name = Quoted(m);
    if (name.find('$') != std::string::npos)  // table$index
      return SqlError("The operation failed because an index or statistics with name '" + Plain(name) +
                          "' already exists.",
                      1913);
    return SqlError("There is already an object named '" + name + "' in the database.", 2714);
  }
  if (state == "42701")
    return SqlError("Column names in each table must be unique. Column name '" + Quoted(m) +
                        "' is specified more than once.",
                    2705);
  if (state == "22001") return SqlError("String or binary data would be truncated.", 8152);
  if (state == "22003") return SqlError("Arithmetic overflow error converting numeric to data type numeric.", 8115);
  if (state == "22012") return SqlError("Divide by zero error encountered.", 8134);
  if (state == "22007") return SqlError("Conversion failed when converting date and/or time from character string.", 241);
  if (state == "22P02") {
    // A text read as a number.
    const std::string head = "invalid input syntax for type ";
    size_t q = m.find(": \"");
    if (m.rfind(head, 0) == 0 && q != std::string::npos && m.size() > q + 3) {
      std::string type = m.substr(head.size(), q - head.size());
      if (type == "numeric" || type == "integer" || type == "bigint" || type == "smallint")
        return SqlError("Conversion failed when converting the varchar value '" + m.substr(q + 3, m.size() - q - 4) +
                            "' to data type int.",
                        245);
    }
    return SqlError("Conversion failed: " + m, 245);
  }
  if (state == "22018") return SqlError(m, 245);
  if (state == "22008")
    return SqlError("The conversion of a varchar data type to a datetime data type resulted in an out-of-range value.",
                    242);
  if (state == "55P03" || state == "57014") return SqlError("Lock request time out period exceeded.", 1222);
  if (state == "40P01")
    return SqlError("Transaction was deadlocked on lock resources with another process and has been chosen as the "
                    "deadlock victim. Rerun the transaction.",
                    1205);
  if (state == "42601") return SqlError("Incorrect syntax near the end of the statement.", 102);
  return SqlError(m, 0);
}

struct ResultDeleter {
  void operator()(PGresult* r) const { PQclear(r); }
};
using Result = std::unique_ptr<PGresult, ResultDeleter>;

class PgCursor final : public EngineCursor {
 public:
  PgCursor(Result r, std::vector<std::string> names, std::vector<int> scales)
      : r_(std::move(r)), names_(std::move(names)), scales_(std::move(scales)) {
    rows_ = PQntuples(r_.get());
    cols_ = PQnfields(r_.get());
    kinds_.resize(cols_);
    colScale_.resize(cols_, -1);
    for (int c = 0; c < cols_; ++c) {
      Oid t = PQftype(r_.get(), c);
      kinds_[c] = t == kInt2 || t == kInt4 || t == kInt8 || t == kBool ? Value::Int
                  : t == kFloat4 || t == kFloat8 || t == kNumeric      ? Value::Real
                                                                        : Value::Text;
      if (t == kNumeric) {
        int mod = PQfmod(r_.get(), c);
        if (mod >= 4) colScale_[c] = (mod - 4) & 0xFFFF;
      }
      if (c < static_cast<int>(scales_.size()) && scales_[c] >= 0 && t == kNumeric) colScale_[c] = scales_[c];
    }
  }
  bool Next() override { return ++row_ < rows_; }
  int ColumnCount() const override { return cols_; }
  std::string ColumnName(int col) const override {
    // An expression without a name has none, as on SQL Server.
    if (col < static_cast<int>(names_.size())) return names_[col];
    return PQfname(r_.get(), col);
  }
  Value Get(int col) const override {
    Value v;
    GetInto(col, v);
    return v;
  }
  void GetInto(int col, Value& v) const override {
    v.scale = -1;
    if (PQgetisnull(r_.get(), row_, col)) {
      v.kind = Value::Null;
      return;
    }
    const char* s = PQgetvalue(r_.get(), row_, col);
    v.kind = kinds_[col];
    switch (v.kind) {
      case Value::Int: v.i = *s == 't' ? 1 : *s == 'f' ? 0 : ParseInt(s, PQgetlength(r_.get(), row_, col)); break;
      case Value::Real: {
        v.d = ParseReal(s, PQgetlength(r_.get(), row_, col));
        v.scale = colScale_[col];
        if (v.scale < 0 && PQftype(r_.get(), col) == kNumeric) {
          // An exact decimal shows its own decimals (a sum of numerics).
          const char* dot = std::strchr(s, '.');
          v.scale = dot ? static_cast<int>(std::strlen(dot + 1)) : 0;
        }
        break;
      }
      default: v.s.assign(s, PQgetlength(r_.get(), row_, col)); break;
    }
  }
  // As GetInto, a text as a view into the result, which lasts as the cursor.
  Cell CellAt(int col) const override {
    Cell c;
    Read(col, c);
    return c;
  }
  void RowCells(Cell* out) const override {
    for (int col = 0; col < cols_; ++col) Read(col, out[col]);
  }
  int ReadRow(const RowTarget& t) const override {
    return ReadRowCells(t, [this](int col, Cell& c) { Read(col, c); });
  }

 private:
  void Read(int col, Cell& c) const {
    const PGresult* r = r_.get();
    c = Cell();
    // Only an empty value can be a NULL.
    const int n = PQgetlength(r, row_, col);
    if (n == 0 && PQgetisnull(r, row_, col)) return;
    const char* s = PQgetvalue(r, row_, col);
    c.kind = kinds_[col];
    switch (c.kind) {
      case Value::Int: c.i = *s == 't' ? 1 : *s == 'f' ? 0 : ParseInt(s, n); break;
      case Value::Real: c.d = ParseReal(s, n); break;
      default: c.s = std::string_view(s, static_cast<size_t>(n)); break;
    }
  }
  // The server's text of an integer (digits after an optional '-') read as
  // strtoll reads it.
  static long long ParseInt(const char* s, int n) {
    long long v = 0;
    auto [end, ec] = std::from_chars(s, s + n, v);
    if (ec != std::errc() || end != s + n) return std::strtoll(s, nullptr, 10);
    return v;
  }
  // The server's text of a number: read whole by from_chars, rounded to
  // the nearest as strtod rounds it but without the locale's decimal point;
  // a text it does not read whole, or out of range, by strtod.
  static double ParseReal(const char* s, int n) {
    double d = 0;
    auto [end, ec] = std::from_chars(s, s + n, d, std::chars_format::general);
    if (ec != std::errc() || end != s + n) return std::strtod(s, nullptr);
    return d;
  }

 private:
  Result r_;
  std::vector<std::string> names_;
  std::vector<int> scales_;
  int rows_ = 0, cols_ = 0, row_ = -1;
  std::vector<Value::Kind> kinds_;
  std::vector<int> colScale_;
};

class EmptyPgCursor final : public EngineCursor {
 public:
  bool Next() override { return false; }
  int ColumnCount() const override { return 0; }
  std::string ColumnName(int) const override { return ""; }
  Value Get(int) const override { return Value(); }
};

std::string ServerDatabase(const std::string& name) {
  return EqualsNoCase(name, "master") ? std::string("postgres") : LowerAscii(name);
}

class PgEngine;

// One statement of a batch as translated, kept for every batch of the same
// shape; its text runs as a prepared statement of the server.
struct PgStatement {
  Translation tr;
  PgParams params;
  std::vector<Tok> kinds;  // of the statement's literals
  size_t litBegin = 0;     // its first literal among the batch's
  bool reusable = false;
  std::string name;  // the server's prepared statement, once prepared
};
using PgBatch = std::vector<std::shared_ptr<PgStatement>>;

// Server type of each kind of parameter.
Oid ParamType(PgParams::Param::Kind k) {
  switch (k) {
    case PgParams::Param::Text:
    case PgParams::Param::Char: return 25;
    case PgParams::Param::Int4: return 23;
    case PgParams::Param::Int8: return 20;
    case PgParams::Param::Numeric: return 1700;
    case PgParams::Param::PrefixLow:
    case PgParams::Param::PrefixHigh:
    case PgParams::Param::Key: return 17;
    case PgParams::Param::Untyped: return 0;
  }
  return 0;
}

// Rows written a group at a time: into a table by COPY, into a view by one
// prepared INSERT of several rows. A group refused as a whole is written
// again row by row to tell which row it was, so the rows before it are in
// and none after it.
class PgInsert final : public EngineInsert {
 public:
  PgInsert(PgEngine* e, std::string table, std::vector<ColumnInfo> cols, bool copy);
  ~PgInsert() override;
  void SetNull(int col) override {
    failed_ = added_;
    set_[Cell(col)] = false;
  }
  void SetInt(int col, long long v) override {
    char b[24];
    Slot(col).assign(b, std::to_chars(b, b + sizeof b, v).ptr);
  }
  void SetDouble(int col, double v) override;
  void SetText(int col, std::string_view v) override;
  void SetFittedDouble(int col, double v) override { AssignNumber(col, v); }
  void SetFittedText(int col, std::string_view v) override { Slot(col).assign(v); }
  void Insert() override {
    Add();
    Flush();
  }
  void Add() override {
    ++added_;
    if (++rows_ == group_) Flush();
    else Clear(rows_);
  }
  void Flush() override;
  long long FailedRow() const override { return failed_; }

 private:
  static constexpr int kGroupRows = 64;     // of a multi-row INSERT
  static constexpr int kCopyRows = 4096;    // of a COPY
  static constexpr size_t kCopyCells = 256 * 1024;
  size_t Cell(int col) const { return static_cast<size_t>(rows_) * cols_.size() + static_cast<size_t>(col); }
  // The value of col in the row being set, its storage kept from group to
  // group.
  std::string& Slot(int col) {
    failed_ = added_;  // a value refused now is this row's
    const size_t k = Cell(col);
    set_[k] = true;
    return vals_[k];
  }
  // As printf's "%.17g".
  void AssignNumber(int col, double v) {
    char b[64];
    Slot(col).assign(b, std::to_chars(b, b + sizeof b, v, std::chars_format::general, 17).ptr);
  }
  void Refuse(const std::string& m, int native) {
    failed_ = added_;
    Clear(rows_);
    throw SqlError(m, native);
  }
  void Clear(int row) {
    const size_t n = cols_.size();
    for (size_t c = 0; c < n; ++c) set_[static_cast<size_t>(row) * n + c] = false;
  }
  // Runs the statement over rows [from, from + count) of the group.
  bool Write(const std::string& stmt, int from, int count, SqlError* err);
  // Writes the first rows of the group by COPY; false when it was refused
  // (nothing of it is in), also for a text of no whole GBK characters.
  bool Copy(int rows);
  PgEngine* e_;
  std::string one_, many_;  // prepared statements: one row, a whole group
  std::string copy_;        // COPY ... FROM STDIN, empty for a view
  std::string data_;        // the rows of a COPY
  std::vector<ColumnInfo> cols_;
  int group_ = 1, rows_ = 0;
  std::vector<std::string> vals_;
  std::vector<char> set_;
  std::vector<const char*> params_;
  long long added_ = 0, failed_ = -1;
};

// The transaction's lock on its year file: advisory locks belong to one
// database of the server, so one key serves every year file.
#define VY_YEAR_LOCK "SELECT pg_advisory_xact_lock(1987012, 1)"
constexpr const char* kYearLock = VY_YEAR_LOCK;
constexpr const char* kBeginWrite = "BEGIN; " VY_YEAR_LOCK;
#undef VY_YEAR_LOCK

// A write whose target is a temporary table ("#t") of the connection.
bool OnTemporary(const std::string& sql) {
  for (const char* head : {"INSERT INTO \"#", "UPDATE \"#", "DELETE FROM \"#", "CREATE TEMP TABLE "})
    if (sql.compare(0, std::strlen(head), head) == 0) return true;
  return false;
}

// The table a translated write names, as the text names it; "" for a
// temporary table or a text of another form.
std::string WrittenTable(const std::string& sql) {
  for (const char* head : {"INSERT INTO \"", "UPDATE \"", "DELETE FROM \""}) {
    const size_t n = std::strlen(head);
    if (sql.compare(0, n, head) != 0) continue;
    if (n < sql.size() && sql[n] == '#') return std::string();
    for (size_t i = n; i < sql.size(); ++i) {
      if (sql[i] != '"') continue;
      if (i + 1 < sql.size() && sql[i + 1] == '"') {
        ++i;
        continue;
      }
      return sql.substr(n - 1, i - n + 2);
    }
    return std::string();
  }
  return std::string();
}

// This process's id, asked of the kernel once and again in each child
// that fork() starts: every statement checks it.
std::atomic<pid_t> g_pid{0};
pid_t ThisProcess() {
  static const bool watched =
      pthread_atfork(nullptr, nullptr, +[] { g_pid.store(getpid(), std::memory_order_relaxed); }) == 0;
  pid_t p = g_pid.load(std::memory_order_relaxed);
  if (p == 0 || !watched) {
    p = getpid();
    g_pid.store(p, std::memory_order_relaxed);
  }
  return p;
}

class PgEngine final : public EngineConnection, public PgTranslateContext {
 public:
  PgEngine(const ServerInfo& server, const std::string& database, Dialect dialect)
      : server_(server), name_(database), dialect_(dialect) {
    if (dialect != Dialect::TSql) throw SqlError("This data source holds no local settings file.", 0);
    if (!EqualsNoCase(database, "master") && !IsPlainIdentifier(database) && !IsTemporaryDatabaseName(database))
      throw SqlError("Cannot open database \"" + GbkLeft(database, 128) + "\" requested by the login. The login failed.",
                     4060);
    if (EqualsNoCase(database, "master")) name_ = "master";
    conn_ = Connect(server_, ServerDatabase(name_));
    if (name_ != "master" && !IsTemporaryDatabaseName(name_)) UpdateLayerFunctions(conn_);
  }
  ~PgEngine() override {
    if (!conn_) return;
    if (pid_ != ThisProcess()) close(PQsocket(conn_));  // the parent's session: not ended from here
    PQfinish(conn_);
  }

  // A process started by fork() holds a copy of its parent's socket, still
  // the parent's session: it takes a session of its own on first use, and
  // a transaction the parent had open is not its own to go on with.
  void OwnSession() {
    if (pid_ == ThisProcess()) return;
    if (conn_) {
      close(PQsocket(conn_));
      PQfinish(conn_);
      conn_ = nullptr;
    }
    // The new session has none of the parent's prepared statements.
    tables_.clear();
    indexed_.clear();
    far_.clear();
    cache_.clear();
    retired_.clear();
    SetsForgotten();
    const bool inherited = depth_ > 0;
    depth_ = 0;
    nest_ = 0, spFresh_ = false, spPrepared_ = false;
    conn_ = Connect(server_, ServerDatabase(name_));  // on a failure, tried again at the next use
    pid_ = ThisProcess();
    if (inherited) throw SqlError("The transaction of this connection belongs to another process.", 0);
  }

  // A command of a pipeline: a text (with parameters), a prepared
  // statement by name, or the preparation of a text under a name.
  struct Cmd {
    const char* sql = nullptr;
    const char* name = nullptr;
    bool prepare = false;
    int n = 0;
    const char* const* vals = nullptr;
    const Oid* types = nullptr;
  };
  // Sends the commands together and reads each one's result: one round
  // trip. After a failure the server skips the rest (PGRES_PIPELINE_ABORTED).
  std::vector<Result> Pipeline(const Cmd* cmds, size_t count) {
    std::vector<Result> out;
    if (!PQenterPipelineMode(conn_)) throw MapError(nullptr, PQerrorMessage(conn_));
    bool sent = true;
    for (size_t i = 0; i < count && sent; ++i) {
      const Cmd& c = cmds[i];
      sent = c.prepare  ? PQsendPrepare(conn_, c.name, c.sql, c.n, c.types)
             : c.name   ? PQsendQueryPrepared(conn_, c.name, c.n, c.vals, nullptr, nullptr, 0)
                        : PQsendQueryParams(conn_, c.sql, c.n, c.types, c.vals, nullptr, nullptr, 0);
    }
    sent = sent && PQpipelineSync(conn_);
    std::string lost = sent ? "" : PQerrorMessage(conn_);
    // Every result up to the sync, one per command followed by a null.
    for (int nulls = 0;;) {
      PGresult* r = PQgetResult(conn_);
      if (!r) {
        if (!sent || ++nulls > 1 || PQstatus(conn_) != CONNECTION_OK) break;
        continue;
      }
      nulls = 0;
      if (PQresultStatus(r) == PGRES_PIPELINE_SYNC) {
        PQclear(r);
        break;
      }
      out.emplace_back(r);
    }
    PQexitPipelineMode(conn_);
    if (!sent || out.size() < count) {
      if (lost.empty()) lost = PQerrorMessage(conn_);
      throw MapError(nullptr, lost);
    }
    return out;
  }
  // The savepoints of Guarded as prepared statements of the session.
  struct SavepointStatement {
    const char* name;
    const char* sql;
  };
  static constexpr SavepointStatement kSavepoints[3] = {{"vysp_run", "SAVEPOINT ss_run"},
                                                        {"vysp_stmt", "SAVEPOINT ss_stmt"},
                                                        {"vysp_release", "RELEASE SAVEPOINT ss_run"}};
  // The commands preparing the savepoints' statements, once per session
  // (the server then parses nothing for them), through add; how many.
  template <class Add>
  size_t PrepareSavepoints(const Add& add) const {
    if (spPrepared_) return 0;
    for (const SavepointStatement& sp : kSavepoints) {
      Cmd c;
      c.sql = sp.sql, c.name = sp.name, c.prepare = true;
      add(c);
    }
    return std::size(kSavepoints);
  }
  // The commands taking the next statement's savepoint, nested in the last
  // one, the whole nest released first when it is full.
  template <class Add>
  void NextSavepoint(const Add& add) {
    Cmd c;
    if (nest_ == kNest) {
      c.name = kSavepoints[2].name;
      add(c);
      nest_ = 0;
    }
    c.name = kSavepoints[nest_ == 0 ? 0 : 1].name;
    add(c);
    ++nest_;
  }
  // A command of one text without parameters.
  struct TextCmd {
    Cmd cmd;
    operator const Cmd*() const { return &cmd; }
  };
  static TextCmd CmdOf(const std::string& sql) {
    TextCmd c;
    c.cmd.sql = sql.c_str();
    return c;
  }
  static bool Ok(const Result& r) {
    ExecStatusType st = PQresultStatus(r.get());
    return st == PGRES_COMMAND_OK || st == PGRES_TUPLES_OK;
  }

  // Runs the commands after a savepoint taken since the last write of the
  // open transaction, so that a failure undoes them only, as SQL Server
  // undoes a failing statement (the server would abort the whole
  // transaction). A savepoint with no write after it serves the next
  // statement as well: a read leaves it so; after a write the next statement
  // takes a new one, nested in the last (ss_stmt within ss_run), and now and
  // then the whole nest is released at once: one command per write instead
  // of two. One round trip. Throws SqlError for the first failure.
  // lockYear: a write outside a transaction, which takes the year file's
  // lock in the statement's own implicit transaction.
  std::vector<Result> Guarded(const Cmd* cmds, size_t count, bool readOnly, bool lockYear = false) {
    SendQueued();
    lastState_.clear();
    Cmd all[10];
    size_t k = 0;
    const bool guard = depth_ > 0;
    if (!guard && lockYear) all[k++].sql = kYearLock;
    size_t prepared = 0;  // commands preparing the savepoints' statements
    if (guard && !spFresh_) {
      const auto add = [&](const Cmd& c) { all[k++] = c; };
      prepared = PrepareSavepoints(add);
      NextSavepoint(add);
    }
    const size_t first = k;
    for (size_t i = 0; i < count; ++i) all[k++] = cmds[i];
    std::vector<Result> rs;
    try {
      rs = Pipeline(all, k);
    } catch (...) {
      nest_ = 0, spFresh_ = false;
      throw;
    }
    if (prepared > 0 && Ok(rs[prepared - 1])) spPrepared_ = true;
    for (size_t i = 0; i < k; ++i) {
      if (Ok(rs[i])) continue;
      Result bad = std::move(rs[i]);
      if (guard && i >= first) {
        // The innermost savepoint, which stays for the next statement.
        PQclear(PQexec(conn_, nest_ == 1 ? "ROLLBACK TO SAVEPOINT ss_run" : "ROLLBACK TO SAVEPOINT ss_stmt"));
        spFresh_ = true;
      } else {
        // No savepoint to go back to without undoing an earlier write: the
        // transaction stays failed until it is rolled back.
        nest_ = 0, spFresh_ = false;
      }
      lastState_ = Field(bad.get(), PG_DIAG_SQLSTATE);
      throw MapError(bad.get(), PQerrorMessage(conn_));
    }
    if (guard) spFresh_ = readOnly;
    rs.erase(rs.begin(), rs.begin() + static_cast<long>(first));
    return rs;
  }

  // One statement (a prepared one by name, or a text with parameters); with
  // prepare, the text is prepared under name first. Throws SqlError.
  Result Statement(const char* sql, const char* name, bool prepare, int n, const char* const* vals,
                   const Oid* types, bool readOnly, bool lockYear = false) {
    Cmd cmds[2];
    size_t k = 0;
    if (prepare) {
      cmds[k].sql = sql, cmds[k].name = name, cmds[k].prepare = true, cmds[k].n = n, cmds[k].types = types;
      ++k;
    }
    if (name) cmds[k].name = name;
    else cmds[k].sql = sql, cmds[k].types = types;
    cmds[k].n = n, cmds[k].vals = vals;
    ++k;
    std::vector<Result> rs = Guarded(cmds, k, readOnly, lockYear);
    return std::move(rs.back());
  }

  // A COPY ... FROM STDIN as one statement of Guarded's: in a transaction
  // after its savepoint, which a refusal goes back to. CopyBegin throws
  // SqlError; the rows (COPY's text form) go by CopySend as they are made,
  // so that the server reads them meanwhile; CopyEnd throws SqlError for a
  // refusal, or with failed, refusing them all.
  void CopyBegin(const std::string& copy) {
    SendQueued();
    if (depth_ > 0 && !spFresh_) Guarded(nullptr, 0, true);  // the savepoint alone
    lastState_.clear();
    spFresh_ = false;
    Result r(PQexec(conn_, copy.c_str()));
    if (PQresultStatus(r.get()) != PGRES_COPY_IN) CopyFailed(r);
  }
  bool CopySend(const std::string& data) {
    return PQputCopyData(conn_, data.data(), static_cast<int>(data.size())) == 1;
  }
  void CopyEnd(const char* failed) {
    const bool ended = PQputCopyEnd(conn_, failed) == 1;
    Result last;
    while (PGresult* x = PQgetResult(conn_)) last.reset(x);
    if (ended && !failed && PQresultStatus(last.get()) == PGRES_COMMAND_OK) return;
    CopyFailed(last);
  }
  [[noreturn]] void CopyFailed(const Result& r) {
    if (depth_ > 0) {
      PQclear(PQexec(conn_, nest_ == 1 ? "ROLLBACK TO SAVEPOINT ss_run" : "ROLLBACK TO SAVEPOINT ss_stmt"));
      spFresh_ = true;
    }
    lastState_ = r ? Field(r.get(), PG_DIAG_SQLSTATE) : "";
    throw MapError(r.get(), PQerrorMessage(conn_));
  }

  // Prepares a text under name. Throws SqlError.
  void Prepare(const std::string& name, const std::string& sql) {
    Cmd c;
    c.sql = sql.c_str(), c.name = name.c_str(), c.prepare = true;
    Guarded(&c, 1, true);
  }

  // A name for a prepared statement of this connection.
  std::string NewStatementName(const char* what) { return std::string("ss_") + what + std::to_string(++statements_); }
  // A prepared statement no longer used: given back to the server at the
  // next statement outside a transaction.
  void Retire(std::string name) {
    if (!name.empty()) retired_.push_back(std::move(name));
  }
  void Deallocate() {
    if (retired_.empty() || depth_ > 0) return;
    for (const std::string& n : retired_) PQclear(PQexec(conn_, ("DEALLOCATE " + n).c_str()));
    retired_.clear();
  }
  // Forgets what was learnt of the schema and the statements built on it.
  void SchemaChanged() {
    tables_.clear();
    indexed_.clear();
    for (auto& kv : cache_)
      for (auto& e : *kv.second) Retire(std::move(e->name));
    cache_.clear();
    SetsForgotten();
  }

  // A connection to a database of the server; the login's password goes
  // to libpq only. A lock another workstation holds is waited for as long
  // as the embedded engine waits, then refused as SQL Server refuses it.
  // No wait on a server that is gone is endless: connecting gives up after
  // 10 s, and over TCP a silent peer is found out by keepalives on both
  // sides (the server then frees the locks of a workstation that vanished).
  // The data source line may set other values for the libpq ones.
  //
  // The server's messages in English read best for the error mapping, but
  // only a superuser (or a role granted SET ON PARAMETER lc_messages) may
  // ask for them: the office's role, refused that, signs in without.
  // A year database made by an earlier build gets the layer's functions of
  // this one, under a lock so that two workstations opening it at the same
  // moment replace them one after the other. Where the server refuses (a
  // role that does not own them) the database stays as it is: only a
  // statement needing a newer function then fails, with the server's
  // message.
  static void UpdateLayerFunctions(PGconn* c) {
    const auto current = [c] {
      Result v(PQexec(c, "SELECT ss_layer_version()"));
      return PQresultStatus(v.get()) == PGRES_TUPLES_OK && PQntuples(v.get()) == 1 &&
             std::atoi(PQgetvalue(v.get(), 0, 0)) >= kPgLayerVersion;
    };
    if (current()) return;
    PQclear(PQexec(c, "BEGIN; SELECT pg_advisory_xact_lock(7300571)"));
    if (PQtransactionStatus(c) == PQTRANS_INTRANS) {
      Result f(PQexec(c, PgLayerFunctions()));
      PQclear(PQexec(c, PQresultStatus(f.get()) == PGRES_COMMAND_OK ? "COMMIT" : "ROLLBACK"));
    }
    if (PQtransactionStatus(c) != PQTRANS_IDLE) PQclear(PQexec(c, "ROLLBACK"));
  }

  static PGconn* Connect(const ServerInfo& s, const std::string& db) {
    static std::mutex mutex;
    static std::set<std::string> plainLogins;  // server and user refused lc_messages
    const std::string login = s.server + '\n' + s.uid;
    bool english;
    {
      std::lock_guard<std::mutex> lock(mutex);
      english = !plainLogins.count(login);
    }
    try {
      return Connect(s, db, english);
    } catch (const SqlError& e) {
      if (!english || std::string(e.what()).find("\"lc_messages\"") == std::string::npos) throw;
    }
    {
      std::lock_guard<std::mutex> lock(mutex);
      plainLogins.insert(login);
    }
    return Connect(s, db, false);
  }
  static PGconn* Connect(const ServerInfo& s, const std::string& db, bool english) {
    const char* options = "-c DateStyle=ISO -c lock_timeout=10000 -c tcp_keepalives_idle=10 "
                          "-c tcp_keepalives_interval=5 -c tcp_keepalives_count=3 -c tcp_user_timeout=30000";
    const std::string withMessages = std::string("-c lc_messages=C ") + options;
    std::vector<const char*> keys{"connect_timeout", "keepalives", "keepalives_idle", "keepalives_interval",
                                  "keepalives_count", "tcp_user_timeout",
                                  "dbname", "dbname", "client_encoding", "fallback_application_name", "options"};
    std::vector<const char*> vals{"10", "1", "10", "5", "3", "30000",
                                  s.server.c_str(), db.c_str(), "GBK", "vydl",
                                  english ? withMessages.c_str() : options};
    if (!s.uid.empty()) {
      keys.push_back("user");
      vals.push_back(s.uid.c_str());
    }
    if (!s.pwd.empty()) {
      keys.push_back("password");
      vals.push_back(s.pwd.c_str());
    }
    keys.push_back(nullptr);
    vals.push_back(nullptr);
    PGconn* c = PQconnectdbParams(keys.data(), vals.data(), 1);
    if (!c || PQstatus(c) != CONNECTION_OK) {
      std::string m = c ? PQerrorMessage(c) : "out of memory";
      if (c) PQfinish(c);
      while (!m.empty() && (m.back() == '\n' || m.back() == ' ')) m.pop_back();
      if (m.find("does not exist") != std::string::npos && m.find("database") != std::string::npos)
        throw SqlError("Cannot open database \"" + db + "\" requested by the login. The login failed.", 4060);
      throw SqlError("Cannot reach the database server: " + m, 4060);
    }
    return c;
  }

  std::string DatabaseName() const override { return name_; }
  long RowCount() const override { return rowCount_; }
  bool InTransaction() const override { return depth_ > 0; }
  // One transaction at a time through the connection, as on the embedded
  // engine (BEGIN TRAN in a batch nests, Exec). It holds the year file's
  // write lock from its start, as the embedded engine's BEGIN IMMEDIATE
  // does: what it reads before its first write (an open settlement, the
  // next serial, a book's state) stays true until it commits, whoever else
  // is connected. Readers outside a transaction never wait for it.
  void Begin() override {
    OwnSession();
    if (depth_ > 0) throw SqlError("A transaction is already open on this connection.", 0);
    Run(kBeginWrite);
    depth_ = 1;
    ++transactions_;
    nest_ = 0, spFresh_ = false;
  }
  void Commit() override {
    OwnSession();
    SendQueued();
    if (depth_ == 0) throw SqlError("The COMMIT TRANSACTION request has no corresponding BEGIN TRANSACTION.", 3902);
    depth_ = 0;
    nest_ = 0, spFresh_ = false;
    try {
      Run("COMMIT");
    } catch (...) {
      EndFar(false);
      throw;
    }
    EndFar(true);
  }
  void Rollback() override {
    OwnSession();
    queue_.clear();
    DropQueued();
    if (depth_ == 0) throw SqlError("The ROLLBACK TRANSACTION request has no corresponding BEGIN TRANSACTION.", 3903);
    depth_ = 0;
    nest_ = 0, spFresh_ = false;
    try {
      Run("ROLLBACK");
    } catch (...) {
      EndFar(false);
      throw;
    }
    EndFar(false);
  }

  void Execute(const std::string& sql) override { RunBatch(sql, false); }

  // A write of a transaction whose prepared statement is at hand waits
  // here, its parameters made, to go with the others in one pipeline; any
  // other runs at once, after those queued.
  void Queue(const std::string& sql) override {
    if (depth_ == 0 || queueRefused_) return EngineConnection::Queue(sql);
    OwnSession();
    key_ = shapes_.Scan(sql, &lits_);
    auto it = cache_.find(key_);
    std::shared_ptr<PgBatch> b = it == cache_.end() ? nullptr : it->second;
    QueuedWrite w;
    if (b && b->size() == 1 && Holds(*b, lits_) && QueuedParams(*(*b)[0], lits_, &w)) {
      w.sql = sql, w.batch = std::move(b);
      queue_.push_back(std::move(w));
      if (queue_.size() >= kQueueLimit) SendQueued();
      return;
    }
    SendQueued();
    EngineConnection::Queue(sql);
  }
  void RunQueued(std::vector<long>* counts) override {
    SendQueued();
    EngineConnection::RunQueued(counts);
  }
  std::unique_ptr<EngineCursor> Query(const std::string& sql) override {
    auto c = RunBatch(sql, true);
    if (!c) c = std::make_unique<EmptyPgCursor>();
    return c;
  }
  std::string Explain(const std::string& sql) override {
    SendQueued();
    std::vector<Token> toks = Tokenize(sql);
    std::vector<StatementRange> parts = SplitBatch(toks);
    if (parts.empty()) return "";
    Translation tr = TranslatePg(toks, parts.back(), *this);
    if (tr.sql.empty()) return "";
    std::string out = tr.sql.back() + "\n";
    Result r(PQexec(conn_, ("EXPLAIN " + tr.sql.back()).c_str()));
    if (PQresultStatus(r.get()) != PGRES_TUPLES_OK) throw MapError(r.get(), PQerrorMessage(conn_));
    for (int i = 0; i < PQntuples(r.get()); ++i) out += std::string(PQgetvalue(r.get(), i, 0)) + "\n";
    return out;
  }

  std::unique_ptr<EngineInsert> PrepareInsert(const std::string& table,
                                              const std::vector<std::string>& columns) override {
    const TableInfo* info = Table(table);
    if (!info) throw SqlError("Invalid object name '" + GbkLeft(table, 128) + "'.", 208);
    std::vector<ColumnInfo> cols;
    for (const std::string& c : columns) {
      const ColumnInfo* ci = info->Find(c);
      if (!ci) throw SqlError("Invalid column name '" + GbkLeft(c, 128) + "'.", 207);
      cols.push_back(*ci);
    }
    // COPY writes into a table; a view takes INSERT only.
    SendQueued();
    const std::string key = LowerAscii(info->name);
    const char* params[1] = {key.c_str()};
    Result kind(PQexecParams(conn_, "SELECT relkind::text FROM pg_class WHERE oid = to_regclass(quote_ident($1))", 1,
                             nullptr, params, nullptr, nullptr, 0));
    if (PQresultStatus(kind.get()) != PGRES_TUPLES_OK) throw MapError(kind.get(), PQerrorMessage(conn_));
    const bool plain = PQntuples(kind.get()) == 1 && std::strcmp(PQgetvalue(kind.get(), 0, 0), "r") == 0;
    return std::make_unique<PgInsert>(this, table, std::move(cols), plain);
  }

  // For the fill of a replacement's database: the indexes that refuse no
  // row are dropped and their definitions kept, to be built once the rows
  // are in.
  std::vector<std::string> SetAsideIndexes() override {
    std::vector<std::string> kept;
    if (!IsTemporaryDatabaseName(name_)) return kept;
    Result r = Run(
        "SELECT quote_ident(c.relname), pg_get_indexdef(i.indexrelid) FROM pg_index i "
        "JOIN pg_class c ON c.oid = i.indexrelid "
        "WHERE c.relnamespace = 'public'::regnamespace AND NOT i.indisunique AND NOT i.indisprimary "
        "AND NOT EXISTS (SELECT 1 FROM pg_constraint k WHERE k.conindid = i.indexrelid) ORDER BY c.oid");
    std::string drop;
    for (int i = 0; i < PQntuples(r.get()); ++i) {
      drop += (drop.empty() ? "DROP INDEX " : ", ") + std::string(PQgetvalue(r.get(), i, 0));
      kept.push_back(PQgetvalue(r.get(), i, 1));
    }
    if (!drop.empty()) Guarded(CmdOf(drop), 1, false);
    SchemaChanged();
    return kept;
  }
  // The definitions are the server's own SQL.
  void RebuildIndexes(const std::vector<std::string>& sqls) override {
    for (const std::string& sql : sqls) Guarded(CmdOf(sql), 1, false);
    SchemaChanged();
  }

  // The server's own statistics, sampled (ANALYZE), bounded in time; a
  // table another connection holds for a change of its schema is left as
  // it is.
  // After work of this connection only the tables it wrote are sampled
  // again (the server's autovacuum keeps the others); with nothing known,
  // as at sign-in, every table.
  void RefreshStatistics() override {
    if (name_ == "master" || depth_ > 0) return;
    std::string tables;
    if (!wroteUnknown_)
      for (const std::string& t : written_) tables += (tables.empty() ? " " : ", ") + t;
    for (int whole = tables.empty() ? 1 : 0; whole < 2; ++whole) {
      const std::string sql = "BEGIN; SET LOCAL lock_timeout = '100ms'; SET LOCAL statement_timeout = '60s'; ANALYZE" +
                              (whole ? std::string() : tables) + "; COMMIT";
      Result r(PQexec(conn_, sql.c_str()));
      const bool done = PQresultStatus(r.get()) == PGRES_COMMAND_OK && PQtransactionStatus(conn_) == PQTRANS_IDLE;
      if (PQtransactionStatus(conn_) != PQTRANS_IDLE) PQclear(PQexec(conn_, "ROLLBACK"));
      if (done) break;
    }
    written_.clear();
    wroteUnknown_ = false;
  }
  void NoteWritten(const std::string& sql) {
    if (OnTemporary(sql)) return;
    std::string t = WrittenTable(sql);
    if (t.empty()) wroteUnknown_ = true;
    else written_.insert(std::move(t));
  }
  void NoteWrittenTable(const std::string& table) { written_.insert(PgName(table)); }

  bool DescribeTable(const std::string& table, TableInfo* out) override {
    const TableInfo* t = Table(table);
    if (!t) return false;
    *out = *t;
    return true;
  }

  // The backup's reads: one snapshot shared by several connections, and
  // a table read in ranges of its row keys (PgSnapshot.cpp).
  void BeginSnapshot() override {
    if (depth_ > 0) throw SqlError("A transaction is already open on this connection.", 0);
    Run("BEGIN ISOLATION LEVEL REPEATABLE READ");
    depth_ = 1;
    nest_ = 0, spFresh_ = false;
  }
  std::unique_ptr<EngineConnection> OpenSnapshotReader() override {
    SendQueued();
    if (IsMaster() || IsTemporaryDatabaseName(name_)) return nullptr;
    // A snapshot is exported from the transaction itself, not from the
    // savepoint the last read left: the nest is released first (nothing in
    // it failed, or it would have been undone already).
    if (depth_ > 0 && nest_ > 0) {
      Run("RELEASE SAVEPOINT ss_run");
      nest_ = 0, spFresh_ = false;
    }
    std::string snapshot;
    if (depth_ > 0 && (snapshot = PgExportSnapshot(conn_)).empty()) return nullptr;
    auto reader = std::make_unique<PgEngine>(server_, name_, dialect_);
    PgJoinSnapshot(reader->conn_, snapshot);
    reader->depth_ = 1;
    return reader;
  }
  bool RowKeyRange(const std::string& table, const std::vector<std::string>& columns, long long* first,
                   long long* last) override {
    SendQueued();
    Translation tr;
    const TableInfo* info = PlainSelect(table, columns, &tr);
    return info && PgRowKeyRange(conn_, LowerAscii(info->name), tr.sql[0], first, last);
  }
  std::unique_ptr<EngineCursor> QueryRowRange(const std::string& table, const std::vector<std::string>& columns,
                                              long long from, long long to) override {
    SendQueued();
    Translation tr;
    if (!PlainSelect(table, columns, &tr))
      throw SqlError("Rows cannot be read by their keys in '" + GbkLeft(table, 128) + "'.", 0);
    return std::make_unique<PgCursor>(Result(PgRowRange(conn_, tr.sql[0], from, to)), tr.columns, tr.scales);
  }

  // PgTranslateContext
  bool IsMaster() const override { return name_ == "master"; }
  bool IsCurrentDatabase(const std::string& db) const override { return EqualsNoCase(db, name_); }
  long RowCountNow() const override { return rowCount_; }
  int TranCountNow() const override { return depth_; }
  std::string CurrentDatabase() const override { return name_; }
  PgTranslateContext* Other(const std::string& db) override {
    if (IsCurrentDatabase(db)) return this;
    return Far(db);
  }
  const TableInfo* Table(const std::string& table) override {
    OwnSession();
    std::string key = LowerAscii(table);
    auto it = tables_.find(key);
    if (it != tables_.end()) return it->second.cols.empty() ? nullptr : &it->second;
    // Temporary tables ("#t") first, as the server's search path has them.
    const char* params[1] = {key.c_str()};
    Result r(PQexecParams(conn_,
                          "SELECT coalesce(substring(d from ':(.*)$'), a.attname), "
                          "coalesce(nullif(split_part(d, ':', 1), ''), format_type(a.atttypid, a.atttypmod)) "
                          "FROM pg_attribute a CROSS JOIN LATERAL (SELECT col_description(a.attrelid, a.attnum) AS d) x "
                          "WHERE a.attrelid = to_regclass(quote_ident($1)) AND a.attnum > 0 AND NOT a.attisdropped "
                          "ORDER BY a.attnum",
                          1, nullptr, params, nullptr, nullptr, 0));
    if (PQresultStatus(r.get()) != PGRES_TUPLES_OK) throw MapError(r.get(), PQerrorMessage(conn_));
    TableInfo& info = tables_[key];
    info.name = table;
    for (int i = 0; i < PQntuples(r.get()); ++i)
      info.cols.push_back(ColumnInfo{PQgetvalue(r.get(), i, 0), TypeOfDecl(PQgetvalue(r.get(), i, 1))});
    return info.cols.empty() ? nullptr : &info;
  }
  bool ColumnIndexed(const std::string& table, const std::string& column) override {
    OwnSession();
    std::string key = LowerAscii(table);
    auto it = indexed_.find(key);
    if (it == indexed_.end()) {
      // Whether an index keys the column, holds it in an expression or in
      // its predicate (pg_depend; a constraint's index keys it directly).
      const char* params[1] = {key.c_str()};
      Result r(PQexecParams(conn_,
                            "SELECT a.attname, EXISTS (SELECT 1 FROM pg_index i WHERE i.indrelid = a.attrelid AND "
                            "(a.attnum = ANY(i.indkey) OR EXISTS (SELECT 1 FROM pg_depend d WHERE "
                            "d.classid = 'pg_class'::regclass AND d.objid = i.indexrelid AND "
                            "d.refclassid = 'pg_class'::regclass AND d.refobjid = a.attrelid AND "
                            "d.refobjsubid = a.attnum))) "
                            "FROM pg_attribute a WHERE a.attrelid = to_regclass(quote_ident($1)) AND a.attnum > 0 "
                            "AND NOT a.attisdropped",
                            1, nullptr, params, nullptr, nullptr, 0));
      if (PQresultStatus(r.get()) != PGRES_TUPLES_OK) throw MapError(r.get(), PQerrorMessage(conn_));
      std::map<std::string, bool>& cols = indexed_[key];
      for (int i = 0; i < PQntuples(r.get()); ++i)
        cols[PQgetvalue(r.get(), i, 0)] = PQgetvalue(r.get(), i, 1)[0] == 't';
      it = indexed_.find(key);
    }
    // A name the server keeps otherwise (cut short) counts as indexed.
    auto c = it->second.find(LowerAscii(column));
    return c == it->second.end() || c->second;
  }

  PGconn* conn() { return conn_; }
  void SetRowCount(long n) { rowCount_ = n; }
  // Runs one statement of the layer's own; throws SqlError.
  Result Run(const std::string& sql) {
    SendQueued();
    Result r(PQexec(conn_, sql.c_str()));
    ExecStatusType st = PQresultStatus(r.get());
    if (st != PGRES_COMMAND_OK && st != PGRES_TUPLES_OK) throw MapError(r.get(), PQerrorMessage(conn_));
    return r;
  }

 private:
  // "Select <columns> From <table>" as this server runs it, into out; null
  // when it is not one plain read of the table.
  const TableInfo* PlainSelect(const std::string& table, const std::vector<std::string>& columns, Translation* out) {
    const TableInfo* info = IsMaster() || !IsPlainIdentifier(table) ? nullptr : Table(table);
    if (!info || columns.empty()) return nullptr;
    std::string sql = "Select ";
    for (size_t i = 0; i < columns.size(); ++i) {
      if (!IsPlainIdentifier(columns[i]) || !info->Find(columns[i])) return nullptr;
      sql += (i ? "," : "") + columns[i];
    }
    sql += " From " + table;
    std::vector<Token> toks = Tokenize(sql);
    std::vector<StatementRange> parts = SplitBatch(toks);
    if (parts.size() != 1) return nullptr;
    *out = TranslatePg(toks, parts[0], *this);
    const std::string from = " FROM " + PgName(info->name);
    const std::string& s = out->sql.empty() ? from : out->sql[0];
    if (out->kind != StmtKind::Select || out->sql.size() != 1 || s.size() <= from.size() ||
        s.compare(s.size() - from.size(), from.size(), from) != 0)
      return nullptr;
    return info;
  }

  static ColumnType TypeOfDecl(const std::string& decl) {
    ColumnType t;
    if (decl.rfind("CHAR(", 0) == 0 || decl.rfind("VARCHAR(", 0) == 0) return ParseDeclType(decl);
    if (decl == "integer" || decl == "smallint" || decl == "bigint") t.kind = ColumnType::Int;
    else if (decl.rfind("numeric", 0) == 0) {
      t.kind = ColumnType::Numeric;
      int p = 18, s = 0;
      if (sscanf(decl.c_str(), "numeric(%d,%d)", &p, &s) >= 1) {
        t.p = p;
        t.s = s;
      }
    } else if (decl == "double precision" || decl == "real") t.kind = ColumnType::Float;
    else if (decl == "text") t.kind = ColumnType::Text;
    else if (decl == "bytea") t.kind = ColumnType::Blob;
    return t;
  }

  // A queued write: its text, its kept translation and the values of its
  // prepared statement's parameters.
  struct QueuedWrite {
    std::string sql;
    std::shared_ptr<PgBatch> batch;
    std::vector<std::string> vals;
    std::vector<Oid> types;
  };
  static constexpr size_t kQueueLimit = 500;
  static constexpr size_t kSetMin = 2;

  // The parameters of a kept DML statement already prepared; false when it
  // is no such statement or a value does not fit (run at once, it is refused).
  bool QueuedParams(const PgStatement& e, const std::vector<std::string>& lits, QueuedWrite* w) {
    const Translation& tr = e.tr;
    if (tr.sql.size() != 1 || tr.kind != StmtKind::Dml || tr.atomic || tr.schemaChange || e.name.empty() ||
        OnTemporary(tr.sql[0]))
      return false;
    std::string err;
    return ParamValues(e, lits, &w->vals, &w->types, &err);
  }

  // The values and types of a kept statement's parameters from the text's
  // literals. False for a literal the statement does not have (err empty)
  // or a text that does not fit its column (err the refusal).
  static bool ParamValues(const PgStatement& e, const std::vector<std::string>& lits, std::vector<std::string>* vals,
                          std::vector<Oid>* types, std::string* err) {
    const size_t n = e.params.params.size();
    vals->resize(n), types->resize(n);
    for (size_t i = 0; i < n; ++i) {
      const PgParams::Param& q = e.params.params[i];
      const size_t k = e.litBegin + static_cast<size_t>(q.literal);
      if (q.literal < 0 || k >= lits.size()) return false;
      const std::string& v = lits[k];
      std::string& out = (*vals)[i];
      if (q.kind == PgParams::Param::PrefixLow || q.kind == PgParams::Param::PrefixHigh)
        out = PgPrefixBound(v, q.kind == PgParams::Param::PrefixHigh);
      else if (q.kind == PgParams::Param::Key)
        out = PgKeyBytes(v);
      else if (q.kind == PgParams::Param::Char) {
        if (!FitText(v, static_cast<size_t>(q.n), true, q.pad, &out, err)) return false;
      } else
        out = v;
      (*types)[i] = ParamType(q.kind);
    }
    return true;
  }

  // A span of queued rewrites goes to the server in set form (PgSetFormOf)
  // under one savepoint; anything else goes alone.
  struct SetShape {
    bool usable = false;
    PgSetForm form;
    std::string name;  // prepared, once made
  };
  // What a table allows the set form.
  struct SetTable {
    long long transaction = -1;    // the transaction that read it
    bool usable = false;
    std::set<std::string> unique;  // columns of its unique indexes
  };
  // The set form of a kept write, learnt once in the session.
  SetShape& SetShapeOf(const PgStatement& e) {
    auto [it, fresh] = setShapes_.try_emplace(e.name);
    SetShape& f = it->second;
    if (!fresh || e.tr.sql[0].compare(0, 7, "UPDATE ") != 0) return f;
    Result d(PQdescribePrepared(conn_, e.name.c_str()));
    if (PQresultStatus(d.get()) != PGRES_COMMAND_OK) return f;
    std::vector<Oid> types;
    for (int k = 0; k < PQnparams(d.get()); ++k) types.push_back(PQparamtype(d.get(), k));
    f.usable = PgSetFormOf(e.tr.sql[0], e.params.params, types, &f.form);
    return f;
  }
  // Whether the table allows the set form for these columns set.
  bool SetTableAllows(const std::string& table, const std::set<std::string>& sets) {
    SetTable& t = setTables_[table];
    if (t.transaction != transactions_) {
      // Read once a transaction, after taking the lock its writes take,
      // which holds off another connection's triggers, rules and indexes
      // until it ends; under a savepoint of its own, so that a failure
      // leaves the transaction as it was.
      t = SetTable{};
      t.transaction = transactions_;
      const std::string lock = "LOCK TABLE " + table + " IN ROW EXCLUSIVE MODE";
      const char* v = table.c_str();
      Cmd cmds[5];
      cmds[0].sql = "SAVEPOINT ss_fn";
      cmds[1].sql = lock.c_str();
      cmds[2].sql =
          "SELECT c.relkind = 'r' AND NOT c.relhastriggers AND NOT c.relhasrules AND NOT c.relrowsecurity AND NOT "
          "c.relhassubclass AND NOT EXISTS (SELECT 1 FROM pg_index i WHERE i.indrelid = c.oid AND (i.indisexclusion "
          "OR (i.indisunique AND (i.indexprs IS NOT NULL OR i.indpred IS NOT NULL)))) FROM pg_class c WHERE c.oid = "
          "to_regclass($1)";
      cmds[3].sql = "SELECT a.attname FROM pg_index i JOIN pg_attribute a ON a.attrelid = i.indrelid AND a.attnum = "
                    "ANY(i.indkey) WHERE i.indrelid = to_regclass($1) AND i.indisunique";
      cmds[2].n = cmds[3].n = 1;
      cmds[2].vals = cmds[3].vals = &v;
      cmds[4].sql = "RELEASE SAVEPOINT ss_fn";
      std::vector<Result> rs;
      try {
        rs = Pipeline(cmds, std::size(cmds));
      } catch (const SqlError&) {
        return false;
      }
      bool read = true;
      for (const Result& r : rs) read = read && Ok(r);
      if (!read) {
        PQclear(PQexec(conn_, "ROLLBACK TO SAVEPOINT ss_fn; RELEASE SAVEPOINT ss_fn"));
        return false;
      }
      t.usable = PQntuples(rs[2].get()) == 1 && std::strcmp(PQgetvalue(rs[2].get(), 0, 0), "t") == 0;
      for (int row = 0; row < PQntuples(rs[3].get()); ++row) t.unique.insert(PQgetvalue(rs[3].get(), row, 0));
    }
    if (!t.usable) return false;
    for (const std::string& c : sets)
      if (t.unique.count(c)) return false;
    return true;
  }
  // Prepares a set form, once in the session (a prepared statement
  // outlives a rollback); false when the server refuses it.
  bool MakeSet(SetShape& f) {
    if (!f.name.empty()) return true;
    const std::string name = NewStatementName("set");
    const std::string sql = "SAVEPOINT ss_fn; PREPARE " + name + "(" + f.form.types + ") AS " + f.form.sql +
                            "; RELEASE SAVEPOINT ss_fn";
    Result r(PQexec(conn_, sql.c_str()));
    if (PQresultStatus(r.get()) != PGRES_COMMAND_OK) {
      PQclear(PQexec(conn_, "ROLLBACK TO SAVEPOINT ss_fn; RELEASE SAVEPOINT ss_fn"));
      f.usable = false;
      return false;
    }
    f.name = name;
    return true;
  }
  // Forgets the set forms (a new session, the statements retired).
  void SetsForgotten() {
    for (auto& [write, f] : setShapes_) Retire(std::move(f.name));
    setShapes_.clear(), setTables_.clear();
  }
  // Sends the queued writes in one pipeline, each span of rewrites in set
  // form and any other write alone, each after its savepoint as Guarded
  // takes them, and keeps each write's row count. From a refused one on,
  // the writes (from the first of a refused span) run one by one as
  // Execute runs them, so that the refusal and its message are those of
  // the statement run alone.
  void SendQueued() override {
    if (queue_.empty()) return;
    std::vector<QueuedWrite> q = std::move(queue_);
    queue_.clear();
    lastState_.clear();
    struct Group {
      SetShape* shape;
      std::vector<size_t> writes;
      std::vector<std::string> arrays;
      std::vector<const char*> ptrs;
    };
    struct Unit {
      size_t first, end;          // the writes
      std::vector<Group> groups;  // a span's set forms; none: one write alone
      std::vector<const char*> ptrs;
      size_t at = 0;  // its first command
      int nest = 0;
    };
    std::vector<SetShape*> shape(q.size(), nullptr);
    for (size_t i = 0; i < q.size(); ++i) {
      SetShape& f = SetShapeOf(*(*q[i].batch)[0]);
      if (f.usable && SetTableAllows(f.form.table, f.form.sets)) shape[i] = &f;
    }
    std::vector<Unit> units;
    for (size_t i = 0; i < q.size();) {
      size_t j = i + 1;
      if (shape[i]) {
        const PgSetForm& first = shape[i]->form;
        std::set<std::string> keys{q[i].vals[first.keyParam]}, sets = first.sets, reads = first.reads;
        for (; j < q.size() && shape[j] && shape[j]->form.table == first.table && shape[j]->form.key == first.key;
             ++j) {
          const PgSetForm& f = shape[j]->form;
          bool apart = keys.insert(q[j].vals[f.keyParam]).second;
          for (const std::string& c : f.sets) apart = apart && !reads.count(c);
          for (const std::string& c : f.reads) apart = apart && !sets.count(c);
          if (!apart) break;
          sets.insert(f.sets.begin(), f.sets.end()), reads.insert(f.reads.begin(), f.reads.end());
        }
      }
      Unit u{i, j, {}, {}};
      if (j - i >= kSetMin) {
        for (size_t w = i; w < j && u.end == j; ++w) {
          auto g = std::find_if(u.groups.begin(), u.groups.end(), [&](const Group& x) { return x.shape == shape[w]; });
          if (g == u.groups.end()) {
            if (!MakeSet(*shape[w])) u.end = 0;
            u.groups.push_back({shape[w], {}, {}, {}});
            g = u.groups.end() - 1;
          }
          g->writes.push_back(w);
        }
        if (u.end != j) {
          u.end = j, u.groups.clear();
        } else {
          for (Group& g : u.groups) {
            g.arrays.assign(g.shape->form.n, "{");
            for (size_t w : g.writes)
              for (size_t k = 0; k < g.shape->form.n; ++k) {
                std::string& a = g.arrays[k];
                if (a.size() > 1) a += ',';
                PgAppendArrayElement(q[w].vals[k], &a);
              }
            for (std::string& a : g.arrays) a += '}', g.ptrs.push_back(a.c_str());
          }
        }
      }
      if (!u.groups.empty()) {
        units.push_back(std::move(u));
      } else {
        for (size_t w = i; w < j; ++w) {
          Unit one{w, w + 1, {}, {}};
          for (const std::string& v : q[w].vals) one.ptrs.push_back(v.c_str());
          units.push_back(std::move(one));
        }
      }
      i = j;
    }
    std::vector<Cmd> all;
    const auto add = [&](const Cmd& c) { all.push_back(c); };
    const size_t prepared = PrepareSavepoints(add);
    for (Unit& u : units) {
      if (!spFresh_) NextSavepoint(add);
      spFresh_ = false;
      u.nest = nest_;
      u.at = all.size();
      if (u.groups.empty()) {
        Cmd c;
        c.name = (*q[u.first].batch)[0]->name.c_str();
        c.n = static_cast<int>(u.ptrs.size());
        c.vals = u.ptrs.data();
        c.types = q[u.first].types.data();
        all.push_back(c);
      }
      for (const Group& g : u.groups) {
        Cmd c;
        c.name = g.shape->name.c_str();
        c.n = static_cast<int>(g.ptrs.size());
        c.vals = g.ptrs.data();
        all.push_back(c);
      }
    }
    std::vector<Result> rs;
    try {
      rs = Pipeline(all.data(), all.size());
    } catch (const SqlError& x) {
      nest_ = 0, spFresh_ = false;
      queueRefused_ = true, refusedText_ = x.what(), refusedNative_ = x.native();
      return;
    }
    if (prepared > 0 && Ok(rs[prepared - 1])) spPrepared_ = true;
    size_t k = 0;
    std::vector<long> counts;
    for (Unit& u : units) {
      for (; k < u.at; ++k)
        if (!Ok(rs[k])) {
          // A savepoint was refused: nothing to go back to without undoing
          // an earlier write; the transaction stays failed.
          nest_ = 0, spFresh_ = false;
          lastState_ = Field(rs[k].get(), PG_DIAG_SQLSTATE);
          const SqlError x = MapError(rs[k].get(), PQerrorMessage(conn_));
          queueRefused_ = true, refusedText_ = x.what(), refusedNative_ = x.native();
          return;
        }
      counts.assign(u.end - u.first, 0);
      bool done = true;
      if (u.groups.empty()) {
        done = Ok(rs[k]);
        if (done) counts[0] = std::strtol(PQcmdTuples(rs[k].get()), nullptr, 10);
        ++k;
      }
      for (const Group& g : u.groups) {
        const PGresult* r = rs[k++].get();
        done = done && PQresultStatus(r) == PGRES_TUPLES_OK;
        for (int row = 0; done && row < PQntuples(r); ++row) {
          const long seq = std::strtol(PQgetvalue(r, row, 0), nullptr, 10);
          done = seq >= 1 && static_cast<size_t>(seq) <= g.writes.size();
          if (done) ++counts[g.writes[static_cast<size_t>(seq) - 1] - u.first];
        }
      }
      if (done) {
        NoteWritten((*q[u.first].batch)[0]->tr.sql[0]);
        queuedCounts_.insert(queuedCounts_.end(), counts.begin(), counts.end());
        rowCount_ = counts.back();
        continue;
      }
      // Back to the refused unit's savepoint; its writes and those after
      // them run again alone.
      PQclear(PQexec(conn_, u.nest == 1 ? "ROLLBACK TO SAVEPOINT ss_run" : "ROLLBACK TO SAVEPOINT ss_stmt"));
      nest_ = u.nest, spFresh_ = true;
      // The lock that kept the tables as read may have gone with it.
      for (auto& [name, t] : setTables_) t.transaction = -1;
      for (size_t j = u.first; j < q.size(); ++j) {
        try {
          RunBatch(q[j].sql, false);
        } catch (const SqlError& x) {
          queueRefused_ = true, refusedText_ = x.what(), refusedNative_ = x.native();
          return;
        }
        queuedCounts_.push_back(rowCount_);
        // Each write of the span went alone: the set form failed of itself.
        if (j + 1 == u.end)
          for (Group& g : u.groups) g.shape->usable = false;
      }
      return;
    }
  }

  // Runs a batch; the last statement's rows come back as a cursor when
  // wanted. A batch of queries and DML is translated once per shape, its
  // literals sent as parameters of the server's prepared statements.
  std::unique_ptr<EngineCursor> RunBatch(const std::string& sql, bool wantCursor) {
    OwnSession();
    SendQueued();
    Deallocate();
    key_ = shapes_.Scan(sql, &lits_);
    auto it = cache_.find(key_);
    if (it != cache_.end() && Holds(*it->second, lits_)) {
      std::shared_ptr<PgBatch> b = it->second;  // the cache may be cleared meanwhile
      for (size_t i = 0; i < b->size(); ++i) {
        std::unique_ptr<EngineCursor> c;
        try {
          c = Exec(*(*b)[i], lits_, wantCursor && i + 1 == b->size(), true);
        } catch (const SqlError& x) {
          // Another connection changed a table under a prepared statement
          // (its columns): the statement, undone, runs again translated anew.
          if (lastState_ != "0A000") {
            // The statements of a kept batch are the batch's own, one each.
            std::vector<Token> toks = Tokenize(sql);
            std::vector<StatementRange> parts = SplitBatch(toks);
            if (i < parts.size()) throw PgWrittenNames(x, toks, parts[i]);
            throw;
          }
          SchemaChanged();
          return RunFresh(sql, wantCursor, i);
        }
        if (c) return c;
      }
      return nullptr;
    }
    return RunFresh(sql, wantCursor, 0);
  }

  // Translates and runs the batch's statements from the first'th on, and
  // keeps the batch's translation by shape.
  std::unique_ptr<EngineCursor> RunFresh(const std::string& sql, bool wantCursor, size_t first) {
    const std::string& key = key_;
    const std::vector<std::string>& lits = lits_;
    std::vector<Token> toks = Tokenize(sql);
    std::vector<StatementRange> parts = SplitBatch(toks);
    auto batch = std::make_shared<PgBatch>();
    bool reusable = true;
    size_t litBegin = 0, scanned = 0;
    for (size_t i = 0; i < parts.size(); ++i) {
      for (; scanned < parts[i].begin; ++scanned)
        if (IsLiteralKind(toks[scanned].kind)) ++litBegin;
      bool last = i + 1 == parts.size();
      if (i < first) {
        reusable = false;
        continue;
      }
      auto e = std::make_shared<PgStatement>();
      e->litBegin = litBegin;
      std::unique_ptr<EngineCursor> c;
      try {
        try {
          Translate(toks, parts[i], e.get());
        } catch (const PgOtherDatabase& other) {
          c = RunElsewhere(other.database, toks, parts[i], wantCursor && last);
          reusable = false;
          if (c) return c;
          continue;
        }
        reusable = reusable && e->reusable;
        batch->push_back(e);
        if (last && reusable) {
          if (cache_.size() >= kCacheLimit) SchemaChanged();
          cache_[key] = batch;
        }
        c = Exec(*e, lits, wantCursor && last, false);
      } catch (const SqlError& x) {
        throw PgWrittenNames(x, toks, parts[i]);
      }
      if (c) return c;
    }
    return nullptr;
  }

  static bool IsLiteralKind(Tok k) { return k == Tok::String || k == Tok::Integer || k == Tok::Decimal || k == Tok::Float; }

  // Translates with literals as parameters where the text holds for any
  // value of them; anything else is written with its literals.
  void Translate(const std::vector<Token>& toks, StatementRange r, PgStatement* e) {
    e->tr = TranslatePg(toks, r, *this, &e->params);
    const Translation& tr = e->tr;
    const bool plain = (tr.kind == StmtKind::Select || tr.kind == StmtKind::Dml) && tr.sql.size() == 1 &&
                       !tr.atomic && !tr.schemaChange;
    if (!plain) {
      e->params = PgParams();
      e->tr = TranslatePg(toks, r, *this);
      e->reusable = tr.kind == StmtKind::Begin || tr.kind == StmtKind::Commit || tr.kind == StmtKind::Rollback ||
                    tr.kind == StmtKind::Noop;
      return;
    }
    for (size_t i = r.begin; i < r.end; ++i)
      if (IsLiteralKind(toks[i].kind)) e->kinds.push_back(toks[i].kind);
    e->reusable = e->params.reusable && SameForOtherValues(toks, r, *e);
  }

  // The text must not depend on the values of the literals it sends as
  // parameters: translated again with other values, it is the same.
  bool SameForOtherValues(const std::vector<Token>& toks, StatementRange r, const PgStatement& e) {
    std::vector<Token> other = toks;
    // Other values that keep to the guards.
    std::vector<bool> equal(e.kinds.size(), false), prefix(e.kinds.size(), false);
    for (auto& g : e.params.guards) {
      if (g.literal < 0 || static_cast<size_t>(g.literal) >= e.kinds.size()) return false;
      if (g.mode == PgParams::Guard::Equal) equal[static_cast<size_t>(g.literal)] = true;
      if (g.mode == PgParams::Guard::PrefixOnly && g.value == "1") prefix[static_cast<size_t>(g.literal)] = true;
    }
    for (size_t i = r.begin, n = 0; i < r.end; ++i) {
      if (!IsLiteralKind(other[i].kind)) continue;
      std::string& v = other[i].text;
      const size_t k = n++;
      if (!equal[k]) {
        if (other[i].kind == Tok::String) {
          v = prefix[k] ? (v == "~%" ? "^%" : "~%") : v.empty() ? "~" : "";
        } else if (!v.empty() && v.back() >= '0' && v.back() <= '9') {
          v.back() = v.back() >= '5' ? static_cast<char>(v.back() - 1) : static_cast<char>(v.back() + 1);
        }
      }
    }
    try {
      PgParams p;
      Translation t = TranslatePg(other, r, *this, &p);
      if (t.sql != e.tr.sql || t.columns != e.tr.columns || t.scales != e.tr.scales || t.kind != e.tr.kind ||
          p.params.size() != e.params.params.size())
        return false;
      for (size_t i = 0; i < p.params.size(); ++i)
        if (p.params[i].kind != e.params.params[i].kind || p.params[i].literal != e.params.params[i].literal)
          return false;
    } catch (...) {
      return false;
    }
    return true;
  }

  static bool Holds(const PgBatch& b, const std::vector<std::string>& lits) {
    for (auto& e : b) {
      for (auto& g : e->params.guards) {
        size_t k = e->litBegin + static_cast<size_t>(g.literal);
        if (g.literal < 0 || k >= lits.size() || static_cast<size_t>(g.literal) >= e->kinds.size()) return false;
        const std::string& v = lits[k];
        switch (g.mode) {
          case PgParams::Guard::Equal:
            if (v != g.value) return false;
            break;
          case PgParams::Guard::Class:
            if (PgLiteralClass(e->kinds[static_cast<size_t>(g.literal)], v) != g.value) return false;
            break;
          case PgParams::Guard::NoBracket:
            if (v.find('[') != std::string::npos) return false;
            break;
          case PgParams::Guard::PrefixOnly:
            if (PgPrefixOnly(v) != (g.value == "1")) return false;
            break;
        }
      }
    }
    return true;
  }

  // A connection to another database of the server for the statements
  // over its tables. Opened inside a transaction, it joins it: its writes
  // commit or roll back with this connection's. Otherwise it lasts for
  // the statement only, so that it keeps no year file in use.
  PgEngine* Far(const std::string& db) {
    const std::string key = LowerAscii(db);
    auto it = far_.find(key);
    if (it != far_.end()) return it->second.get();
    if (!IsPlainIdentifier(db) || EqualsNoCase(db, "postgres"))
      throw SqlError("Database '" + GbkLeft(db, 128) + "' does not exist. Make sure that the name is entered correctly.",
                     911);
    std::unique_ptr<PgEngine> e;
    try {
      e = std::make_unique<PgEngine>(server_, db, dialect_);
    } catch (const SqlError& x) {
      if (x.native() != 4060) throw;
      throw SqlError("Database '" + GbkLeft(db, 128) + "' does not exist. Make sure that the name is entered correctly.",
                     911);
    }
    if (depth_ > 0) e->Begin();
    return far_.emplace(key, std::move(e)).first->second.get();
  }
  // Ends the transactions joined on other databases. Their writes commit
  // after this connection's: a failure in between leaves rows copied into
  // both year files rather than removed from both.
  void EndFar(bool commit) {
    auto far = std::move(far_);
    far_.clear();
    std::string failed;
    for (auto& [name, e] : far) {
      if (e->depth_ == 0) continue;
      try {
        if (commit) e->Commit();
        else e->Rollback();
      } catch (const SqlError& x) {
        if (failed.empty()) failed = x.what();
      }
    }
    if (commit && !failed.empty()) throw SqlError(failed, 0);
  }

  // The rows of a query on one connection into a table of another.
  static void CopyRows(PgEngine& from, const std::string& query, PgEngine& to, const std::string& table) {
    auto drain = [](PGconn* c) {
      Result last;
      while (PGresult* r = PQgetResult(c)) last.reset(r);
      return last;
    };
    Result out(PQexec(from.conn_, ("COPY (" + query + ") TO STDOUT").c_str()));
    if (PQresultStatus(out.get()) != PGRES_COPY_OUT) throw MapError(out.get(), PQerrorMessage(from.conn_));
    Result in(PQexec(to.conn_, ("COPY " + table + " FROM STDIN").c_str()));
    const bool copying = PQresultStatus(in.get()) == PGRES_COPY_IN;
    bool sent = copying;
    for (;;) {
      char* buf = nullptr;
      int n = PQgetCopyData(from.conn_, &buf, 0);
      if (n < 0) break;
      if (sent && PQputCopyData(to.conn_, buf, n) != 1) sent = false;
      PQfreemem(buf);
    }
    Result read = drain(from.conn_);
    if (!copying) throw MapError(in.get(), PQerrorMessage(to.conn_));
    const bool readOk = PQresultStatus(read.get()) == PGRES_COMMAND_OK;
    PQputCopyEnd(to.conn_, readOk && sent ? nullptr : "the rows could not be read");
    Result written = drain(to.conn_);
    if (!readOk) throw MapError(read.get(), PQerrorMessage(from.conn_));
    if (PQresultStatus(written.get()) != PGRES_COMMAND_OK) throw MapError(written.get(), PQerrorMessage(to.conn_));
  }

  // A statement over the tables of other databases runs on the connection
  // to the one it writes, once the rows it reads elsewhere are there.
  std::unique_ptr<EngineCursor> RunElsewhere(const std::string& db, const std::vector<Token>& toks, StatementRange r,
                                             bool wantCursor) {
    struct Done {
      PgEngine* e;
      ~Done() {
        if (e->depth_ == 0) e->far_.clear();
      }
    } done{this};
    PgAcross plan;
    Translation tr = TranslatePgAcross(toks, r, *this, db, &plan);
    if (tr.kind == StmtKind::CreateDatabase || tr.kind == StmtKind::DropDatabase || tr.kind == StmtKind::AlterDatabase ||
        tr.kind == StmtKind::Begin || tr.kind == StmtKind::Commit || tr.kind == StmtKind::Rollback)
      throw SqlError("This statement is not supported on another database.", 0);
    PgEngine& on = plan.runOn.empty() ? *this : *Far(plan.runOn);
    const bool guard = !plan.reads.empty() && on.depth_ > 0;
    if (guard) on.Run("SAVEPOINT ss_far");
    try {
      for (const PgFarRows& rd : plan.reads) {
        on.Run(rd.create);
        CopyRows(IsCurrentDatabase(rd.database) ? *this : *Far(rd.database), rd.query, on, rd.temp);
      }
      auto c = on.Exec(tr, wantCursor);
      for (const PgFarRows& rd : plan.reads) on.Run("DROP TABLE " + rd.temp);
      if (guard) on.Run("RELEASE SAVEPOINT ss_far");
      rowCount_ = on.rowCount_;
      return c;
    } catch (...) {
      if (guard) PQclear(PQexec(on.conn_, "ROLLBACK TO SAVEPOINT ss_far; RELEASE SAVEPOINT ss_far"));
      else
        for (const PgFarRows& rd : plan.reads) PQclear(PQexec(on.conn_, ("DROP TABLE IF EXISTS " + rd.temp).c_str()));
      throw;
    }
  }

  std::unique_ptr<EngineCursor> Exec(PgStatement& e, const std::vector<std::string>& lits, bool wantCursor,
                                     bool cached) {
    const Translation& tr = e.tr;
    if (tr.sql.size() != 1 || (tr.kind != StmtKind::Select && tr.kind != StmtKind::Dml)) return Exec(tr, wantCursor);
    const size_t n = e.params.params.size();
    std::vector<std::string> vals;
    std::vector<Oid> types;
    std::string err;
    if (!ParamValues(e, lits, &vals, &types, &err)) {
      if (err.empty()) throw std::out_of_range("a parameter's literal");
      throw SqlError(err, 8152);
    }
    std::vector<const char*> ptrs(n);
    for (size_t i = 0; i < n; ++i) ptrs[i] = vals[i].c_str();
    // A shape seen again is prepared; one seen once runs as a text.
    std::string name = cached ? e.name : std::string();
    const bool prepare = cached && name.empty();
    if (prepare) name = NewStatementName("");
    Result last;
    try {
      last = Statement(tr.sql[0].c_str(), name.empty() ? nullptr : name.c_str(), prepare, static_cast<int>(n),
                       ptrs.data(), types.data(), tr.kind == StmtKind::Select,
                       tr.kind == StmtKind::Dml && !OnTemporary(tr.sql[0]));
    } catch (...) {
      if (prepare) Retire(std::move(name));
      throw;
    }
    if (prepare) e.name = name;
    if (tr.kind == StmtKind::Dml) NoteWritten(tr.sql[0]);
    if (tr.kind == StmtKind::Dml) rowCount_ = std::strtol(PQcmdTuples(last.get()), nullptr, 10);
    else rowCount_ = PQntuples(last.get());
    if (wantCursor && tr.kind == StmtKind::Select)
      return std::make_unique<PgCursor>(std::move(last), tr.columns, tr.scales);
    return nullptr;
  }

  std::unique_ptr<EngineCursor> Exec(const Translation& tr, bool wantCursor) {
    switch (tr.kind) {
      case StmtKind::Noop: return nullptr;
      case StmtKind::Begin: depth_ > 0 ? void(++depth_) : Begin(); rowCount_ = 0; return nullptr;
      case StmtKind::Commit: depth_ > 1 ? void(--depth_) : Commit(); rowCount_ = 0; return nullptr;
      case StmtKind::Rollback: Rollback(); rowCount_ = 0; return nullptr;
      case StmtKind::CreateDatabase:
      case StmtKind::DropDatabase:
      case StmtKind::AlterDatabase:
        DatabaseDdl(tr);
        return nullptr;
      default: break;
    }
    // A failing statement inside a transaction undoes itself only, as on
    // SQL Server; the server would abort the whole transaction. The
    // savepoint left for the next statement no longer serves it.
    spFresh_ = false;
    // A write outside a transaction waits for the year file's lock too, as
    // one on the embedded engine waits for its writer; one on temporary
    // tables only touches nothing another workstation sees.
    const bool lockedWrite = depth_ == 0 && (tr.kind == StmtKind::Dml || tr.atomic) && !tr.sql.empty() &&
                             !OnTemporary(tr.sql[0]);
    bool guard = depth_ > 0 || (tr.atomic && tr.sql.size() > 1) || lockedWrite;
    bool own = depth_ == 0 && guard;
    if (own) Run(lockedWrite ? kBeginWrite : "BEGIN");
    else if (guard) Run("SAVEPOINT ss_stmt");
    Result last;
    try {
      for (const std::string& s : tr.sql) last = Run(s);
    } catch (...) {
      PQclear(PQexec(conn_, own ? "ROLLBACK" : "ROLLBACK TO SAVEPOINT ss_stmt; RELEASE SAVEPOINT ss_stmt"));
      if (tr.schemaChange) SchemaChanged();
      throw;
    }
    if (own) Run("COMMIT");
    else if (guard) Run("RELEASE SAVEPOINT ss_stmt");
    if (tr.schemaChange) SchemaChanged();
    if (tr.schemaChange && !tr.sql.empty() && !OnTemporary(tr.sql[0])) wroteUnknown_ = true;
    if (tr.kind == StmtKind::Dml || tr.atomic)
      for (const std::string& s : tr.sql) NoteWritten(s);
    if (tr.kind == StmtKind::Dml) rowCount_ = std::strtol(PQcmdTuples(last.get()), nullptr, 10);
    else if (tr.kind == StmtKind::Select) rowCount_ = PQntuples(last.get());
    else rowCount_ = 0;
    if (wantCursor && tr.kind == StmtKind::Select)
      return std::make_unique<PgCursor>(std::move(last), tr.columns, tr.scales);
    return nullptr;
  }

  void DatabaseDdl(const Translation& tr) {
    const char* what = tr.kind == StmtKind::CreateDatabase ? "CREATE DATABASE"
                       : tr.kind == StmtKind::DropDatabase ? "DROP DATABASE"
                                                           : "ALTER DATABASE";
    if (depth_ > 0)
      throw SqlError(std::string(what) + " statement not allowed within multi-statement transaction.", 226);
    const std::string& name = tr.database;
    if (IsSystemDatabase(name) || EqualsNoCase(name, "postgres") ||
        (tr.kind == StmtKind::AlterDatabase && (IsSystemDatabase(tr.newName) || EqualsNoCase(tr.newName, "postgres"))))
      throw SqlError("Cannot alter or drop the system database '" + name + "'.", 3708);
    std::string db = PgName(name);
    Result r;
    if (tr.kind == StmtKind::CreateDatabase) {
      r.reset(PQexec(conn_, ("CREATE DATABASE " + db + kPgDatabaseOptions).c_str()));
      if (PQresultStatus(r.get()) != PGRES_COMMAND_OK) {
        if (Field(r.get(), PG_DIAG_SQLSTATE) == "42P04")
          throw SqlError("Database '" + name + "' already exists. Choose a different database name.", 1801);
        throw MapError(r.get(), PQerrorMessage(conn_));
      }
      try {
        PGconn* c = Connect(server_, LowerAscii(name));
        Result f(PQexec(c, PgLayerFunctions()));
        bool ok = PQresultStatus(f.get()) == PGRES_COMMAND_OK;
        SqlError err = ok ? SqlError("") : MapError(f.get(), PQerrorMessage(c));
        PQfinish(c);
        if (!ok) throw err;
      } catch (...) {
        PQclear(PQexec(conn_, ("DROP DATABASE " + db).c_str()));
        throw;
      }
      rowCount_ = 1;
      return;
    }
    if (tr.kind == StmtKind::DropDatabase)
      r.reset(PQexec(conn_, ("DROP DATABASE " + db).c_str()));
    else
      r.reset(PQexec(conn_, ("ALTER DATABASE " + db + " RENAME TO " + PgName(tr.newName)).c_str()));
    if (PQresultStatus(r.get()) != PGRES_COMMAND_OK) {
      std::string state = Field(r.get(), PG_DIAG_SQLSTATE);
      const char* verb = tr.kind == StmtKind::DropDatabase ? "drop" : "rename";
      if (state == "55006")
        throw SqlError(std::string("Cannot ") + verb + " database \"" + name + "\" because it is currently in use.", 3702);
      if (state == "3D000")
        throw SqlError("Cannot " + std::string(verb) + " the database '" + name +
                           "', because it does not exist or you do not have permission.",
                       3701);
      if (state == "42P04")
        throw SqlError("The database name '" + tr.newName + "' already exists. Specify a unique database name.", 1801);
      throw MapError(r.get(), PQerrorMessage(conn_));
    }
    rowCount_ = 0;
  }

  ServerInfo server_;
  std::string name_;
  Dialect dialect_;
  PGconn* conn_ = nullptr;
  long rowCount_ = 0;
  int depth_ = 0;
  pid_t pid_ = ThisProcess();  // the process whose session conn_ is
  std::map<std::string, TableInfo> tables_;
  std::map<std::string, std::map<std::string, bool>> indexed_;  // ColumnIndexed's, by table
  std::map<std::string, std::unique_ptr<PgEngine>> far_;  // other databases, by name
  static constexpr size_t kCacheLimit = 500;
  std::unordered_map<std::string, std::shared_ptr<PgBatch>> cache_;
  std::string key_;                 // buffers of the batch being run
  std::vector<std::string> lits_;
  ShapeMemo shapes_;
  std::vector<std::string> retired_;  // prepared statements to deallocate
  long long statements_ = 0;
  std::string lastState_;  // SQLSTATE of the last statement that failed
  // The open transaction's savepoints: how many are nested, and whether
  // nothing was written since the innermost. A nest is released whole:
  // the server hands each level's locks and ids on to the level above, so
  // a deep one costs more per statement than the release saves; releasing
  // every one costs a command per statement.
  static constexpr int kNest = 8;
  int nest_ = 0;
  bool spFresh_ = false;
  bool spPrepared_ = false;  // the session holds kSavepoints
  std::vector<QueuedWrite> queue_;  // writes not yet sent (Queue)
  // The set forms of queued rewrites, by the write's prepared statement,
  // and the tables' leave for them (SendQueued).
  std::unordered_map<std::string, SetShape> setShapes_;
  std::map<std::string, SetTable> setTables_;
  long long transactions_ = 0;  // begun on this connection
  // Tables written since the statistics were last refreshed, as the
  // server's texts name them; a write of another form counts as any.
  std::set<std::string> written_;
  bool wroteUnknown_ = false;
};

PgInsert::PgInsert(PgEngine* e, std::string table, std::vector<ColumnInfo> cols, bool copy)
    : e_(e), cols_(std::move(cols)) {
  const size_t n = cols_.size();
  // A group stays well below the server's limit of parameters.
  group_ = n == 0 ? 1 : static_cast<int>(std::max<size_t>(1, std::min<size_t>(kGroupRows, 30000 / n)));
  if (copy && n > 0) {
    std::string list;
    for (size_t i = 0; i < n; ++i) list += (i ? "," : "") + PgName(cols_[i].name);
    copy_ = "COPY " + PgName(table) + "(" + list + ") FROM STDIN";
    e_->NoteWrittenTable(table);
    group_ = static_cast<int>(std::max<size_t>(1, std::min<size_t>(kCopyRows, kCopyCells / n)));
  }
  vals_.resize(n * static_cast<size_t>(group_));
  set_.resize(vals_.size(), false);
  params_.resize(vals_.size());
  std::string list, row, rows;
  for (size_t i = 0; i < n; ++i) list += (i ? "," : "") + PgName(cols_[i].name);
  const std::string head = "INSERT INTO " + PgName(table) + "(" + list + ") VALUES";
  int p = 0;
  for (int r = 0; r < group_; ++r) {
    row = "(";
    for (size_t i = 0; i < n; ++i) row += (i ? ",$" : "$") + std::to_string(++p);
    rows += (r ? "," : "") + row + ")";
    if (r == 0) {
      std::string name = e_->NewStatementName("ins");
      e_->Prepare(name, head + rows);
      one_ = std::move(name);
    }
  }
  if (group_ > 1 && copy_.empty()) {
    std::string name = e_->NewStatementName("ins");
    try {
      e_->Prepare(name, head + rows);
    } catch (...) {
      e_->Retire(std::move(one_));
      throw;
    }
    many_ = std::move(name);
  }
}

// The statements go with the next statement outside a transaction: one
// given back inside a failed transaction would stay behind.
PgInsert::~PgInsert() {
  e_->Retire(std::move(one_));
  e_->Retire(std::move(many_));
}

bool PgInsert::Write(const std::string& stmt, int from, int count, SqlError* err) {
  const size_t n = cols_.size(), first = static_cast<size_t>(from) * n, end = first + static_cast<size_t>(count) * n;
  for (size_t k = first; k < end; ++k) params_[k - first] = set_[k] ? vals_[k].c_str() : nullptr;
  try {
    e_->Statement(nullptr, stmt.c_str(), false, static_cast<int>(end - first), params_.data(), nullptr, false);
  } catch (const SqlError& x) {
    *err = x;
    return false;
  }
  return true;
}

void PgInsert::Flush() {
  const int rows = rows_;
  if (rows == 0) return;
  // Written or dropped, whatever happens: the next row starts the group.
  rows_ = 0;
  struct Restart {
    PgInsert* insert;
    ~Restart() { insert->Clear(0); }
  } restart{this};
  const long long first = added_ - rows;
  SqlError err("");
  if (rows > 1 && !copy_.empty() && Copy(rows)) {
    e_->SetRowCount(rows);
    return;
  }
  if (rows == group_ && !many_.empty() && Write(many_, 0, rows, &err)) {
    e_->SetRowCount(rows);
    return;
  }
  // A group refused whole: the statement undid its own rows, and each is
  // written alone to tell which one it was.
  for (int r = 0; r < rows; ++r) {
    if (!Write(one_, r, 1, &err)) {
      failed_ = first + r;
      throw err;
    }
  }
  e_->SetRowCount(1);
}

namespace {

// A value in COPY's text form. A double-byte character stays whole (its
// second byte may be a backslash); false for a text that ends inside one
// or holds a byte no GBK character has there.
bool AppendCopyText(std::string& out, const std::string& v) {
  const size_t n = v.size();
  size_t plain = 0;  // a text of plain ASCII goes as it is
  while (plain < n && static_cast<unsigned char>(v[plain]) >= 0x20 && static_cast<unsigned char>(v[plain]) < 0x80 &&
         v[plain] != '\\')
    ++plain;
  if (plain == n) {
    out += v;
    return true;
  }
  for (size_t i = 0; i < n; ++i) {
    const unsigned char b = static_cast<unsigned char>(v[i]);
    if (b >= 0x80) {
      if (i + 1 == n || static_cast<unsigned char>(v[i + 1]) < 0x40) return false;
      out += v[i];
      out += v[++i];
      continue;
    }
    switch (b) {
      case '\\': out += "\\\\"; break;
      case '\t': out += "\\t"; break;
      case '\n': out += "\\n"; break;
      case '\r': out += "\\r"; break;
      default: out += v[i];
    }
  }
  return true;
}

}  // namespace

bool PgInsert::Copy(int rows) {
  constexpr size_t kPiece = 64 * 1024;
  try {
    e_->CopyBegin(copy_);
  } catch (const SqlError&) {
    return false;
  }
  const size_t n = cols_.size();
  bool whole = true, sent = true;
  data_.clear();
  for (size_t k = 0, end = static_cast<size_t>(rows) * n; k < end && whole && sent; ++k) {
    if (!set_[k]) data_ += "\\N";
    else whole = AppendCopyText(data_, vals_[k]);
    data_ += (k + 1) % n == 0 ? '\n' : '\t';
    if (data_.size() >= kPiece) {
      sent = e_->CopySend(data_);
      data_.clear();
    }
  }
  if (whole && sent && !data_.empty()) sent = e_->CopySend(data_);
  try {
    e_->CopyEnd(whole && sent ? nullptr : "the rows go one by one");
  } catch (const SqlError&) {
    return false;
  }
  return true;
}

void PgInsert::SetDouble(int col, double v) {
  std::string err;
  double out = v;
  if (cols_[col].type.kind == ColumnType::Numeric && !FitBoundNumeric(cols_[col].type, v, &out, &err))
    Refuse(err, 8115);
  if (cols_[col].type.kind == ColumnType::Int) {
    SetInt(col, static_cast<long long>(v));
    return;
  }
  AssignNumber(col, out);
}

void PgInsert::SetText(int col, std::string_view v) {
  const ColumnType& t = cols_[col].type;
  if (t.kind == ColumnType::Char || t.kind == ColumnType::VarChar) {
    std::string err;
    if (!FitText(v, t.n, true, t.kind == ColumnType::Char, &Slot(col), &err)) Refuse(err, 8152);
    return;
  }
  Slot(col).assign(v);
}


}  // namespace

std::unique_ptr<EngineConnection> OpenPgEngine(const ServerInfo& server, const std::string& database,
                                               Dialect dialect) {
  auto e = std::make_unique<PgEngine>(server, database, dialect);
  RemoveAbandonedPgDatabasesOnce(server);
  return e;
}

PGconn* PgConnOf(EngineConnection& e) {
  auto* pg = dynamic_cast<PgEngine*>(&e);
  return pg ? pg->conn() : nullptr;
}

SqlError PgError(const PGresult* r, PGconn* c) { return MapError(r, c ? PQerrorMessage(c) : "out of memory"); }

}  // namespace vy::sql
