// The local settings file: a small database beside the program, reached with
// Access SQL as the system writes it. Failures throw DaoError, as the callers
// expect of the platform's DAO classes.
#pragma once
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

struct sqlite3;
struct sqlite3_stmt;

namespace vy::localdb {

class DaoError : public std::runtime_error {
 public:
  explicit DaoError(const std::string& message) : std::runtime_error(message) {}
};

class Database {
 public:
  Database();
  ~Database();
  Database(const Database&) = delete;
  Database& operator=(const Database&) = delete;

  // Opens an existing file, neither exclusive nor read-only. Throws when it
  // does not exist or is no database.
  void Open(const std::string& path);
  // Creates a new file (fails when it exists).
  void Create(const std::string& path);
  void Close();
  bool IsOpen() const;
  const std::string& path() const { return path_; }

  // Runs one Access statement without a result (options as DAO's; unused:
  // a statement always fails as a whole, as with DAO's fail-on-error).
  // Throws DaoError, also for a SELECT or for text after the statement.
  void Execute(const std::string& sql, int options = 0);
  // Rows affected by the last Execute.
  long RecordsAffected() const;

  // A transaction over the following statements (not nested). Throw
  // DaoError; Rollback without a transaction does nothing.
  void BeginTrans();
  void CommitTrans();
  void Rollback();
  bool InTransaction() const;

  sqlite3* handle() const { return db_; }

 private:
  sqlite3* db_ = nullptr;
  std::string path_;
  long affected_ = 0;
};

// A record set over a statement whose columns are read by name. A computed
// column without an alias is named "Expr" followed by 1000 plus its position
// from 0, as the Access engine names it.
class Recordset {
 public:
  explicit Recordset(Database* db = nullptr);
  virtual ~Recordset();
  Recordset(const Recordset&) = delete;
  Recordset& operator=(const Recordset&) = delete;

  void SetDatabase(Database* db) { db_ = db; }
  Database* database() const { return db_; }

  // Runs the statement and moves to the first row, then calls
  // DoFieldExchange when there is one; MoveNext calls it for every further
  // row. Throws DaoError. A table column is named by its name in the
  // table (in the table's spelling), an aliased column by its alias.
  virtual void Open(const std::string& sql);
  bool IsOpen() const;
  void Close();
  bool IsEOF() const;
  void MoveNext();

  int GetFieldCount() const;
  std::string GetFieldName(int i) const;
  // Values of the current row by column name (case-insensitive). An unknown
  // name throws DaoError ("Item not found in this collection.").
  bool IsNull(const std::string& name) const;
  long GetLong(const std::string& name) const;
  double GetDouble(const std::string& name) const;
  std::string GetText(const std::string& name) const;

 protected:
  virtual void DoFieldExchange() {}

 private:
  int Index(const std::string& name) const;
  Database* db_;
  sqlite3_stmt* stmt_ = nullptr;
  bool eof_ = true;
  std::vector<std::string> names_;
};

}  // namespace vy::localdb
