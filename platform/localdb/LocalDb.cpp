/*
 * Runs Access SQL on an SQLite file behind DAO-like classes. Statement text goes through Prepare,
 * which translates and compiles it; Execute then steps it to the end at once, while a Recordset
 * keeps the compiled statement and holds one row at a time. A Recordset only borrows its Database,
 * which must be open before Recordset::Open and must outlive the reading of rows. A statement that
 * fails to compile or run ends in a DaoError with SQLite's message.
 */
#include "platform/localdb/LocalDb.h"

#include <sqlite3.h>
#include <sys/stat.h>

#include <cctype>
#include <cmath>
#include <cstring>
#include <limits>

#include "platform/localdb/AccessSql.h"
#include "platform/paths/Paths.h"
#include "platform/text/Gbk.h"

namespace vy::localdb {
namespace {

constexpr int kBusyTimeoutMs = 5000;

// The message belongs to the latest call on this connection, so nothing else may use db between
// the failure and this call.
[[noreturn]] void Fail(sqlite3* db) { throw DaoError(db ? sqlite3_errmsg(db) : "Out of memory."); }

void ValFunction(sqlite3_context* ctx, int, sqlite3_value** argv) {
  if (sqlite3_value_type(argv[0]) == SQLITE_NULL) {
    sqlite3_result_null(ctx);
    return;
  }
  // Ask for the text before its length: sqlite3_value_text may convert a number to text, and the
  // byte count must be that of the converted form.
  const char* p = reinterpret_cast<const char*>(sqlite3_value_text(argv[0]));
  int n = sqlite3_value_bytes(argv[0]);
  bool isInteger = false;
  double v = AccessVal(std::string_view(p ? p : "", p ? n : 0), &isInteger);
  // The bound lies below 2^63 (about 9.22e18), so the cast cannot overflow. "12" gives the integer
  // 12, "12.5" the real 12.5, and a whole number beyond the bound stays a real.
  if (isInteger && std::fabs(v) < 9.0e18)
    sqlite3_result_int64(ctx, static_cast<sqlite3_int64>(v));
  else
    sqlite3_result_double(ctx, v);
}

bool FileExists(const std::string& gbkPath) {
  struct stat st;
  return stat(NativePath(gbkPath).c_str(), &st) == 0;
}

// Prepares exactly one statement; Access refuses text after it.
sqlite3_stmt* Prepare(sqlite3* db, const std::string& accessSql) {
  std::string sql = TranslateAccessSql(accessSql);
  sqlite3_stmt* stmt = nullptr;
  const char* tail = nullptr;
  // SQLite compiles only the first statement and points tail at the rest, inside sql, which must
  // therefore live until the loop below ends.
  if (sqlite3_prepare_v2(db, sql.c_str(), static_cast<int>(sql.size()), &stmt, &tail) != SQLITE_OK) Fail(db);
  // Success without a statement means the text was empty or held only blanks or comments.
  if (!stmt) throw DaoError("Invalid SQL statement; expected 'DELETE', 'INSERT', 'PROCEDURE', 'SELECT', or 'UPDATE'.");
  for (; tail && *tail; ++tail) {
    if (!std::isspace(static_cast<unsigned char>(*tail)) && *tail != ';') {
      sqlite3_finalize(stmt);
      throw DaoError("Characters found after end of SQL statement.");
    }
  }
  return stmt;
}

bool IsIdentifier(const char* s) {
  if (!s || !*s) return false;
  const unsigned char* p = reinterpret_cast<const unsigned char*>(s);
  // Keeps the expression in SELECT 1, which SQLite names "1", from passing as an alias.
  if (std::isdigit(*p)) return false;
  for (; *p; ++p)
    if (!(std::isalnum(*p) || *p == '_' || *p >= 0x80)) return false;
  // These words look like identifiers but are expressions when they stand alone, so SELECT NULL
  // still becomes Expr1000.
  static const char* const kLiterals[] = {"NULL", "TRUE", "FALSE", "CURRENT_DATE", "CURRENT_TIME", "CURRENT_TIMESTAMP"};
  std::string up = GbkUpper(s);
  for (const char* k : kLiterals)
    if (up == k) return false;
  return true;
}

// The name the Access engine gives result column i: a table column or an
// aliased expression by its name, any other expression "Expr1000" + i.
std::string AccessColumnName(sqlite3_stmt* stmt, int i) {
  const char* name = sqlite3_column_name(stmt, i);
  // An origin name exists only for a value taken straight from a table column. The function needs
  // an SQLite built with SQLITE_ENABLE_COLUMN_METADATA.
  if (sqlite3_column_origin_name(stmt, i)) return name ? name : "";
  // Without an alias SQLite names an expression by its text, which is never
  // a plain identifier; with one, by the alias.
  if (IsIdentifier(name)) return name;
  // In SELECT a, COUNT(*) FROM t the count is column 1 and becomes "Expr1001".
  return "Expr" + std::to_string(1000 + i);
}

}  // namespace

// ---- Database -------------------------------------------------------------

Database::Database() = default;
Database::~Database() { Close(); }

// The old database is closed first and db_ is set only after both checks pass, so a failed Open
// leaves the object closed.
void Database::Open(const std::string& path) {
  Close();
  if (!FileExists(path)) throw DaoError("Could not find file '" + path + "'.");
  sqlite3* db = nullptr;
  int rc = sqlite3_open_v2(NativePath(path).c_str(), &db, SQLITE_OPEN_READWRITE, nullptr);
  if (rc != SQLITE_OK) {
    std::string msg = db ? sqlite3_errmsg(db) : "Out of memory.";
    // A failed open usually still yields a handle that must be closed; the message lives in it and
    // is copied first.
    sqlite3_close(db);
    throw DaoError(msg);
  }
  // A file that is not a database is only noticed on the first read.
  char* err = nullptr;
  if (sqlite3_exec(db, "SELECT count(*) FROM sqlite_master", nullptr, nullptr, &err) != SQLITE_OK) {
    std::string msg = err ? err : sqlite3_errmsg(db);
    sqlite3_free(err);
    sqlite3_close(db);
    throw DaoError(msg);
  }
  db_ = db;
  path_ = path;
  sqlite3_busy_timeout(db_, kBusyTimeoutMs);
  sqlite3_create_function(db_, "Val", 1, SQLITE_UTF8 | SQLITE_DETERMINISTIC, nullptr, ValFunction, nullptr, nullptr);
}

// The handle used for creation is temporary. Open then makes the lasting connection, so new and
// existing files get the same timeout and Val function.
void Database::Create(const std::string& path) {
  Close();
  if (FileExists(path)) throw DaoError("Database already exists.");
  sqlite3* db = nullptr;
  int rc = sqlite3_open_v2(NativePath(path).c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
  // Write the header now, so that the new file is a database at once.
  if (rc == SQLITE_OK) rc = sqlite3_exec(db, "PRAGMA user_version=1", nullptr, nullptr, nullptr);
  std::string msg = rc == SQLITE_OK ? "" : (db ? sqlite3_errmsg(db) : "Out of memory.");
  sqlite3_close(db);
  if (rc != SQLITE_OK) throw DaoError(msg);
  Open(path);
}

void Database::Close() {
  // With a Recordset still open, the v2 close keeps the connection alive internally until that
  // statement is finalized, so either may be closed first.
  if (db_) sqlite3_close_v2(db_);
  db_ = nullptr;
  path_.clear();
  affected_ = 0;
}

bool Database::IsOpen() const { return db_ != nullptr; }

void Database::Execute(const std::string& sql, int /*options*/) {
  if (!db_) throw DaoError("Object invalid or no longer set.");
  // Every statement fails as a whole (as with DAO's fail-on-error option):
  // SQLite never leaves a statement half applied.
  sqlite3_stmt* stmt = Prepare(db_, sql);
  // Checked before the first step, so a rejected statement has not run.
  if (sqlite3_column_count(stmt) > 0) {
    sqlite3_finalize(stmt);
    throw DaoError("Cannot execute a select query.");
  }
  int rc;
  while ((rc = sqlite3_step(stmt)) == SQLITE_ROW) {
  }
  sqlite3_finalize(stmt);
  if (rc != SQLITE_DONE) Fail(db_);
  // Reached only on success; a failed statement leaves the previous count.
  affected_ = sqlite3_changes(db_);
}

long Database::RecordsAffected() const { return affected_; }

namespace {
void Exec(sqlite3* db, const char* sql) {
  if (!db) throw DaoError("Object invalid or no longer set.");
  if (sqlite3_exec(db, sql, nullptr, nullptr, nullptr) != SQLITE_OK) Fail(db);
}
}  // namespace

void Database::BeginTrans() { Exec(db_, "BEGIN"); }
void Database::CommitTrans() { Exec(db_, "COMMIT"); }
void Database::Rollback() {
  // SQLite ends a transaction by itself after some errors, such as a full disk. The check lets
  // cleanup code call Rollback then without a second error.
  if (InTransaction()) Exec(db_, "ROLLBACK");
}
bool Database::InTransaction() const { return db_ && !sqlite3_get_autocommit(db_); }

// ---- Recordset ------------------------------------------------------------

Recordset::Recordset(Database* db) : db_(db) {}
Recordset::~Recordset() { Close(); }

void Recordset::Open(const std::string& sql) {
  Close();
  if (!db_ || !db_->handle()) throw DaoError("Object invalid or no longer set.");
  sqlite3_stmt* stmt = Prepare(db_->handle(), sql);
  int n = sqlite3_column_count(stmt);
  // No result columns means a statement such as UPDATE, refused before it changes anything.
  if (n == 0) {
    sqlite3_finalize(stmt);
    throw DaoError("Invalid operation.");
  }
  std::vector<std::string> names;
  for (int i = 0; i < n; ++i) names.push_back(AccessColumnName(stmt, i));
  int rc = sqlite3_step(stmt);
  if (rc != SQLITE_ROW && rc != SQLITE_DONE) {
    std::string msg = sqlite3_errmsg(db_->handle());
    sqlite3_finalize(stmt);
    throw DaoError(msg);
  }
  stmt_ = stmt;
  names_ = std::move(names);
  // An empty result still counts as open: IsOpen and IsEOF are both true, and the field names can
  // be read.
  eof_ = rc != SQLITE_ROW;
  if (eof_)
    sqlite3_reset(stmt_);  // releases the read lock at once
  else
    DoFieldExchange();
}

bool Recordset::IsOpen() const { return stmt_ != nullptr; }

void Recordset::Close() {
  if (stmt_) sqlite3_finalize(stmt_);
  stmt_ = nullptr;
  eof_ = true;
  names_.clear();
}

bool Recordset::IsEOF() const { return eof_; }

void Recordset::MoveNext() {
  if (!stmt_ || eof_) throw DaoError("No current record.");
  int rc = sqlite3_step(stmt_);
  if (rc == SQLITE_ROW) {
    DoFieldExchange();
    return;
  }
  // Set before a possible throw, so after an error as well as after the last row the getters
  // refuse to read.
  eof_ = true;
  std::string msg = rc == SQLITE_DONE ? "" : sqlite3_errmsg(db_->handle());
  sqlite3_reset(stmt_);
  if (rc != SQLITE_DONE) throw DaoError(msg);
}

int Recordset::GetFieldCount() const { return static_cast<int>(names_.size()); }

std::string Recordset::GetFieldName(int i) const {
  if (i < 0 || i >= GetFieldCount()) throw DaoError("Item not found in this collection.");
  return names_[i];
}

// Guards the getters: a closed set has no names, so this throws before stmt_ is used. An unknown
// name is reported even at the end of the rows, and of duplicate names the first wins.
int Recordset::Index(const std::string& name) const {
  std::string up = GbkUpper(name);
  for (size_t i = 0; i < names_.size(); ++i)
    if (GbkUpper(names_[i]) == up) {
      if (eof_) throw DaoError("No current record.");
      return static_cast<int>(i);
    }
  throw DaoError("Item not found in this collection.");
}

bool Recordset::IsNull(const std::string& name) const { return sqlite3_column_type(stmt_, Index(name)) == SQLITE_NULL; }

long Recordset::GetLong(const std::string& name) const {
  int i = Index(name);
  // Reals are rounded, halves away from zero: 2.5 gives 3, where sqlite3_column_int64 would cut it
  // to 2. NULL takes the other path and gives 0.
  if (sqlite3_column_type(stmt_, i) == SQLITE_FLOAT) return static_cast<long>(std::lround(sqlite3_column_double(stmt_, i)));
  return static_cast<long>(sqlite3_column_int64(stmt_, i));
}

double Recordset::GetDouble(const std::string& name) const { return sqlite3_column_double(stmt_, Index(name)); }

std::string Recordset::GetText(const std::string& name) const {
  int i = Index(name);
  const unsigned char* p = sqlite3_column_text(stmt_, i);
  // The length is read after the text, as in ValFunction. NULL becomes an empty text; only IsNull
  // tells them apart.
  return p ? std::string(reinterpret_cast<const char*>(p), sqlite3_column_bytes(stmt_, i)) : std::string();
}

}  // namespace vy::localdb
