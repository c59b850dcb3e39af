// The year databases as the system reaches them: an ODBC-like connection and a
// forward-only record set that take T-SQL statements exactly as the system
// builds them and give them SQL Server's meaning. Behind them stands an
// engine (the embedded server on SQLite by default).
//
// Every text here is GBK. Failures throw SqlError; the callers (the system's
// connection class and record set) catch it and show the statement.
#pragma once
#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace vy::sql {

// A failure of the connection, the server or a statement.
// The native error of a database file the engine finds damaged (SQL
// Server's 823).
inline constexpr int kDamagedFileError = 823;

// The native error of a connection to a server that is gone (the server
// stopped or restarted, or out of reach): SQL Server's "communication link
// failure". The session died with it, so the server undid its open
// transaction; the connection stays unusable and is never reopened by
// itself, so no statement of the interrupted work runs after the loss.
inline constexpr int kConnectionLostError = 10054;

class SqlError : public std::runtime_error {
 public:
  // message: a text like SQL Server's ("Invalid object name 'X'.", "String or
  // binary data would be truncated.", ...). native: SQL Server's error number
  // where one applies, else 0.
  explicit SqlError(const std::string& message, int native = 0)
      : std::runtime_error(message), native_(native) {}
  int native() const { return native_; }

 private:
  int native_;
};

// Whether e is the failure of a lost connection (kConnectionLostError).
bool IsConnectionLost(const std::exception& e);
// Called each time such a failure passes through a Connection, RecordSet or
// BulkInsert, on the thread that met it, before the SqlError reaches the
// caller (where that class turns failures into false, before the false).
// The application tells the operator and ends there.
void SetConnectionLostHandler(std::function<void()> handler);

class EngineConnection;  // the engine's side of an open connection
class EngineInsert;      // the engine's side of a bulk insert
class DatabaseReplacement;
struct ConnectParts;
class EngineCursor;      // the engine's side of an open result
struct CursorCell;       // one value of a result row, without a copy
struct RowTarget;        // a whole-row reader's arrays
struct TableInfo;        // a table's columns and their types
struct Value;            // one value of a result row
struct ValuesWrite;      // a write given as its form and values

class Connection {
 public:
  Connection();
  virtual ~Connection();
  Connection(const Connection&) = delete;
  Connection& operator=(const Connection&) = delete;

  // Opens with a connect text of the keys DSN, UID, PWD and DATABASE
  // ("DSN=%s;UID=%s;PWD=%s;DATABASE=%s"). A missing DATABASE opens the
  // server's default database (master). Throws SqlError when the data source
  // or the database does not exist (no file is ever created by opening), or
  // when the text is malformed. options is kept for the callers' signature.
  virtual bool OpenEx(const std::string& connect, unsigned options = 0);
  // Builds the connect text from its parts and opens through OpenEx.
  bool Open(const std::string& dsn, const std::string& connect = std::string());
  bool IsOpen() const;
  void Close();

  // The current database's name, as the server spells it.
  std::string GetDatabaseName() const;
  // The completed connect text ("DSN=...;UID=...;PWD=...;DATABASE=...").
  std::string GetConnect() const;
  std::string GetDataSource() const;

  // Runs a statement or a batch of statements without a result. Throws.
  void ExecuteSQL(const std::string& sql);
  // Rows affected by the last statement, as @@ROWCOUNT gives it.
  long GetRowCount() const;
  // See EngineConnection::Queue and RunQueued (throws SqlError).
  void QueueSQL(const std::string& sql);
  // QueueSQL of ValuesWriteText(w), the values handed over as they are.
  void QueueValues(const ValuesWrite& w);
  void RunQueuedSQL(std::vector<long>* counts);

  // Transactions, begun and ended by the callers.
  bool CanTransact() const { return true; }
  bool BeginTrans();
  bool CommitTrans();
  bool Rollback();
  bool InTransaction() const;

  // See EngineConnection::RefreshStatistics; nothing when not open.
  void RefreshStatistics();
  // See EngineConnection::DeferSync; nothing when not open.
  void DeferSync(bool on);

  // The engine's side; used by the record set.
  EngineConnection* engine() const { return engine_.get(); }

  // Starts replacing the database of a connect text as a whole (restore,
  // import): a new empty database under a temporary name of the same
  // server, which only OpenReplacement opens. Throws SqlError, also when
  // the database is in use now (the replacement would be refused at the end).
  static std::unique_ptr<DatabaseReplacement> BeginReplaceDatabase(const std::string& connect);
  // A scratch database for filling part of a replacement on another
  // connection (ServerFolder::BeginScratch); connect may name the
  // replacement's database. Open it with OpenReplacement. Throws SqlError.
  static std::unique_ptr<DatabaseReplacement> BeginScratchDatabase(const std::string& connect);
  // Opens the replacement's database with the data source and login of
  // connect (DATABASE is ignored). Throws SqlError.
  void OpenReplacement(const std::string& connect, const DatabaseReplacement& replacement);

  // Statements in Access SQL (the local settings file's dialect: Val(), LONG,
  // computed columns named Expr1000...) from the next open on.
  void SetJetDialect(bool on) { jet_ = on; }

 private:
  void OpenDatabase(const ConnectParts& parts, const std::string& database, bool temporary);
  std::unique_ptr<EngineConnection> engine_;
  std::string connect_, dsn_;
  bool jet_ = false;
};

// The parts of a connect text ("DSN=..;UID=..;PWD=..;DATABASE=.."). Keys are
// case-insensitive; a value holding ';', '=', '{' or '}' must be braced as
// ODBC does ("{a;b}", with "}}" for '}'); any other key, a repeated key or a
// stray '=' makes the text malformed (SqlError), so a value can never bring
// in a key of its own.
struct ConnectParts {
  std::string dsn, uid, pwd, database;
};
ConnectParts ParseConnect(const std::string& connect);
std::string FormatConnect(const ConnectParts& parts);

// A forward-only, read-only record set over one statement.
class RecordSet {
 public:
  explicit RecordSet(Connection* db = nullptr);
  virtual ~RecordSet();
  RecordSet(const RecordSet&) = delete;
  RecordSet& operator=(const RecordSet&) = delete;

  void SetConnection(Connection* db) { db_ = db; }
  Connection* connection() const { return db_; }

  // Runs the statement and moves to its first row (if any), then calls
  // DoFieldExchange. Throws SqlError.
  virtual void Open(const std::string& sql);
  bool IsOpen() const;
  void Close();
  bool IsEOF() const;
  // Moves to the next row and calls DoFieldExchange when there is one.
  void MoveNext();

  int GetColumnCount() const;
  std::string GetColumnName(int col) const;

  // Values of the current row by position from 0, converted as the SQL Server
  // ODBC driver converts (a text column read as long parses the text and
  // throws SqlError when it is no number; a Numeric read as text has its
  // declared decimals). A column past the end throws.
  bool IsNull(int col) const;
  long GetLong(int col) const;
  double GetDouble(int col) const;
  std::string GetText(int col) const;

 protected:
  // Called after each move onto a row; derived record sets bind here.
  virtual void DoFieldExchange() {}
  // The column as GetText gives it, without a copy where it is stored as
  // text (the view lasts until the next move; numbers are formatted into
  // scratch). False for NULL.
  bool ReadText(int col, std::string_view* text, std::string* scratch) const;
  // The column as GetLong / GetDouble give it into v; false for NULL (v
  // untouched). Throws as they do.
  bool ReadLong(int col, long* v) const;
  bool ReadDouble(int col, double* v) const;
  // The current row's first n columns as the engine holds them (as CellOf
  // takes each), taken at once for a reader of whole rows; nullptr when the
  // record set is not on a row or has fewer columns (read them one by one,
  // which throws as it should).
  const CursorCell* RowCells(int n) const;
  // The current row straight into t's arrays (EngineCursor::ReadRow: what
  // it met, the cells it left marked); -1 when the record set is not on a
  // row or has fewer columns (read them one by one, which throws as it
  // should). Cells read so far stay as they were.
  int ReadRow(const RowTarget& t) const;

 private:
  const Value& At(int col) const;
  // The column as the engine holds it: numbers as they are, texts as views
  // that last until the next move. Readers of many rows take values from
  // here; what needs the column's decimals (a number read as text) goes
  // through At.
  const CursorCell& CellOf(int col) const;
  Connection* db_;
  std::unique_ptr<EngineCursor> cursor_;
  int cols_ = 0;  // the open cursor's columns
  bool eof_ = true;
  mutable std::vector<Value> row_;  // the current row's values read so far
  mutable std::vector<unsigned long long> readAt_;  // the move at which each was read
  unsigned long long move_ = 1;  // counts the moves
  mutable CursorCell* cells_ = nullptr;  // the current row as views (the cursor's room)
  mutable unsigned long long cellsTaken_ = 0;  // of the first 64 columns, those in cells_
};

// Rows inserted into one table without a statement text per row: the
// restore of a backup, the import of exchange files and other bulk writers.
// Values are converted and checked as an INSERT statement converts them.
// The caller's transaction makes the rows one write.
class BulkInsert {
 public:
  // Throws SqlError ("Invalid object name 'T'.", "Invalid column name 'C'.").
  BulkInsert(Connection& db, const std::string& table, const std::vector<std::string>& columns);
  ~BulkInsert();
  BulkInsert(const BulkInsert&) = delete;
  BulkInsert& operator=(const BulkInsert&) = delete;
  void SetNull(int col);
  void SetInt(int col, long long v);
  void SetDouble(int col, double v);
  void SetText(int col, std::string_view v);
  // Inserts the row set so far (unset values NULL). Throws SqlError.
  void Insert();
  // As Insert, but the row is written with others a group at a time (far
  // fewer statements for a large fill); Flush writes what is left and must
  // follow the last Add. After a SqlError, FailedRow is the refused row
  // (counted from 0 over all rows added or inserted): no row after it is
  // written, the rows before it are in or are written by the next Flush.
  void Add();
  void Flush();
  long long FailedRow() const;
  // A value that TableFit converted for the column: stored as it is. The
  // text is not copied; it must stay until the row is written (Flush).
  void SetFittedDouble(int col, double v);
  void SetFittedText(int col, std::string_view v);

 private:
  std::unique_ptr<EngineInsert> insert_;
};

// The conversions a bulk insert makes into a table's NUMERIC and CHAR
// columns, taken from the connection once and then usable on any thread
// (rows are prepared on one while the connection inserts others).
class TableFit {
 public:
  // Throws SqlError ("Invalid object name 'T'.").
  TableFit(Connection& db, const std::string& table);
  ~TableFit();
  // The column's position, -1 when the table has no such column.
  int Find(std::string_view column) const;
  // True and the value as the insert stores it into column col. False when
  // the insert would refuse it or the column is of another type: the value
  // is then set as it is, with the usual checks.
  bool FitDouble(int col, double v, double* out) const;
  // As FitDouble; out receives the text as stored.
  bool FitText(int col, std::string_view v, std::string* out) const;
  // The declared precision and scale of a Numeric column; false when the
  // column is of another type.
  bool NumericType(int col, int* precision, int* scale) const;

 private:
  std::unique_ptr<TableInfo> info_;
};

// True when the statement (or every statement of the batch) only reads.
bool IsReadOnlyStatement(const std::string& sql);

// Names of the data sources known on this workstation; "MQIS" is always one.
std::vector<std::string> DataSources();
inline constexpr const char* kDefaultDataSource = "MQIS";

}  // namespace vy::sql
