// The narrow interface between the connection and record set and the engine
// that runs the statements: the embedded engine (SQLite files in a server
// folder) or a PostgreSQL server (PgEngine).
#pragma once
#include <cstdint>
#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/sqlserver/Types.h"
#include "platform/text/Gbk.h"

namespace vy::sql {

// One value of a result row as the engine holds it.
struct Value {
  enum Kind { Null, Int, Real, Text } kind = Null;
  long long i = 0;
  double d = 0;
  std::string s;
  int scale = -1;  // declared decimals of a numeric column, -1 when unknown
};

// The SQL Server ODBC driver's conversions of a value read as long, double
// or text (a Numeric as text has its declared decimals). Throw SqlError
// when a text is no number or a number is out of range. NULL reads as 0 / "".
long ValueAsLong(const Value& v);
double ValueAsDouble(const Value& v);
std::string ValueAsText(const Value& v);

// One value of a result row without a copy (EngineCursor::CellAt).
struct CursorCell {
  Value::Kind kind = Value::Null;
  long long i = 0;
  double d = 0;
  std::string_view s;
};

// A whole-row reader's arrays (EngineCursor::ReadRow): the row's first nInt
// columns into ints, the next nDouble into doubles, the next nStr into texts.
struct RowTarget {
  int nInt = 0, nDouble = 0, nStr = 0;
  int32_t* ints = nullptr;
  double* doubles = nullptr;
  std::string* texts = nullptr;
  int32_t nullInt = 0;  // what a NULL number reads as
  double nullDouble = 0;
  size_t width = 255;  // a text's longest, in bytes
  // One per column: set to 1 where the cell was left for the reader.
  unsigned char* left = nullptr;
};
// What EngineCursor::ReadRow met (bits).
inline constexpr int kRowHadNull = 1;
inline constexpr int kRowLeftCells = 2;

class EngineCursor {
 public:
  virtual ~EngineCursor() = default;
  // Moves to the next row (the first on the first call); false at the end.
  // Throws SqlError.
  virtual bool Next() = 0;
  virtual int ColumnCount() const = 0;
  virtual std::string ColumnName(int col) const = 0;
  // The current row's value; col is checked by the caller.
  virtual Value Get(int col) const = 0;
  // The same into v, reusing its text's storage.
  virtual void GetInto(int col, Value& v) const { v = Get(col); }
  // The current row's value without a copy, for bulk readers; the text
  // lasts until the next move.
  using Cell = CursorCell;
  virtual Cell CellAt(int col) const;
  // Every value of the current row into out[0..ColumnCount()); the texts
  // last together until the next move.
  virtual void RowCells(Cell* out) const;
  // Room for ColumnCount() cells that lasts as long as the cursor, for a
  // reader to keep the cells it has taken (CellAt) of the current row.
  virtual Cell* RowStorage() const;
  // The current row into t's arrays, each cell set as it stands where that
  // needs no conversion: an integer within 32 bits into an int, a number
  // into a double, a text (a blob's bytes) cut to t.width bytes on a
  // character boundary with its trailing blanks removed; a NULL as
  // t.nullInt, t.nullDouble or an empty text. Any other cell (a text read as
  // a number, a number read as a text, an integer out of range) is left
  // untouched with its mark set, for the reader to convert as the record set
  // does. The caller checks that the row has the columns.
  virtual int ReadRow(const RowTarget& t) const;

 private:
  mutable std::string text_;                // for the default CellAt, a column out of range
  mutable std::vector<std::string> texts_;  // for the default CellAt and RowCells, a text per column
  mutable std::vector<Cell> row_;           // for the default RowStorage
};

// EngineCursor::ReadRow over a cursor's own reading of a cell:
// read(col, cell) fills cell as CellAt gives it.
template <class Read>
int ReadRowCells(const RowTarget& t, Read&& read) {
  int met = 0, col = 0;
  CursorCell c;
  for (int i = 0; i < t.nInt; ++i, ++col) {
    read(col, c);
    t.left[col] = 0;
    if (c.kind == Value::Int && c.i >= -2147483648LL && c.i <= 2147483647LL) {
      t.ints[i] = static_cast<int32_t>(c.i);
    } else if (c.kind == Value::Null) {
      t.ints[i] = t.nullInt, met |= kRowHadNull;
    } else {
      t.left[col] = 1, met |= kRowLeftCells;
    }
  }
  for (int i = 0; i < t.nDouble; ++i, ++col) {
    read(col, c);
    t.left[col] = 0;
    if (c.kind == Value::Real) {
      t.doubles[i] = c.d;
    } else if (c.kind == Value::Int) {
      t.doubles[i] = static_cast<double>(c.i);
    } else if (c.kind == Value::Null) {
      t.doubles[i] = t.nullDouble, met |= kRowHadNull;
    } else {
      t.left[col] = 1, met |= kRowLeftCells;
    }
  }
  for (int i = 0; i < t.nStr; ++i, ++col) {
    read(col, c);
    t.left[col] = 0;
    if (c.kind == Value::Text) {
      std::string_view v = c.s;
      if (v.size() > t.width) v = v.substr(0, GbkSafeCut(v, t.width));
      v = TrimRightView(v);
      // A column's texts are mostly of one length from row to row.
      std::string& out = t.texts[i];
      if (v.size() == out.size() && !v.empty())
        std::memcpy(out.data(), v.data(), v.size());
      else
        out.assign(v.data(), v.size());
    } else if (c.kind == Value::Null) {
      t.texts[i].clear(), met |= kRowHadNull;
    } else {
      t.left[col] = 1, met |= kRowLeftCells;
    }
  }
  return met;
}

// A prepared insert of rows into the named columns of one table. The values
// are converted and checked as an INSERT statement converts literals
// (CHAR(n) padded, a longer text refused as truncated, INT range, Numeric
// rounded half away from zero and its precision checked).
class EngineInsert {
 public:
  virtual ~EngineInsert() = default;
  // col: position in the column list; a value not set before Insert is NULL.
  virtual void SetNull(int col) = 0;
  virtual void SetInt(int col, long long v) = 0;
  virtual void SetDouble(int col, double v) = 0;
  virtual void SetText(int col, std::string_view v) = 0;
  // A value already converted for its column (TableFit): stored as it is.
  // The text is not copied and must stay until the row is written.
  virtual void SetFittedDouble(int col, double v) = 0;
  virtual void SetFittedText(int col, std::string_view v) = 0;
  // Inserts the row and clears the values. Throws SqlError.
  virtual void Insert() = 0;
  // Adds the row to those written together (now and then, and by Flush);
  // clears the values. Throws SqlError for a row refused then.
  virtual void Add() = 0;
  // Writes the rows added so far. Throws SqlError: the rows before the
  // refused one are in, those after it are dropped.
  virtual void Flush() = 0;
  // After a SqlError (from a Set, Add, Insert or Flush): the refused row,
  // counted from 0 over every row added or inserted.
  virtual long long FailedRow() const = 0;
};

// One value of a write handed over as a value instead of a literal of its
// text: a text as it stands (unquoted), an integer, or a real with the
// decimals its literal is written with (as "%.<decimals>f" prints it).
struct WriteValue {
  enum Kind : unsigned char { Int, Real, Text } kind = Int;
  int decimals = 0;
  long long i = 0;
  double d = 0;
  std::string_view s;
  static WriteValue OfInt(long long v) { return {Int, 0, v, 0, {}}; }
  static WriteValue OfReal(double v, int decimals) { return {Real, decimals, 0, v, {}}; }
  static WriteValue OfText(std::string_view v) { return {Text, 0, 0, 0, v}; }
};

// A write statement as its text with a '?' (outside quotes) in place of each
// value's literal, and the values in order. Its meaning is exactly that of
// ValuesWriteText's text.
struct ValuesWrite {
  std::string form;
  std::vector<WriteValue> values;
};

// The statement's text: each '?' replaced by its value's literal (a text
// quoted with its quotes doubled, a number as printf writes it).
// at, when given, receives where each value's literal token begins in it
// (after the sign of a negative number).
std::string ValuesWriteText(const ValuesWrite& w, std::vector<size_t>* at = nullptr);

class EngineConnection {
 public:
  virtual ~EngineConnection() = default;
  virtual std::string DatabaseName() const = 0;
  // Runs a statement or a batch; throws SqlError.
  virtual void Execute(const std::string& sql) = 0;
  // Runs a batch whose last statement returns rows.
  virtual std::unique_ptr<EngineCursor> Query(const std::string& sql) = 0;
  // @@ROWCOUNT after the last statement.
  virtual long RowCount() const = 0;
  virtual void Begin() = 0;
  virtual void Commit() = 0;
  virtual void Rollback() = 0;
  virtual bool InTransaction() const = 0;
  // Begins a transaction whose reads all see the database as it was at its
  // start, for a reader of every table (the backup). The embedded engine
  // takes its write transaction, which holds the other writers off; a
  // server reads one snapshot while they go on. Ended by Rollback.
  virtual void BeginSnapshot() { Begin(); }
  // For diagnostics: the engine's own text of the last statement of the
  // batch, a line feed, and its query plan.
  virtual std::string Explain(const std::string& sql) { return sql; }
  // Throws SqlError with SQL Server's messages for an unknown table or column.
  virtual std::unique_ptr<EngineInsert> PrepareInsert(const std::string& table,
                                                      const std::vector<std::string>& columns) = 0;

  // Gathers the planner's statistics of this database, bounded in time, so
  // that keyed statements take the index of their key however the year's
  // data is shaped. Best effort: a database another connection is writing
  // is left as it is, and nothing is thrown.
  virtual void RefreshStatistics() {}

  // For a run of many short write transactions (a month's books): while on,
  // a commit is not flushed to the disk by itself. A killed process still
  // leaves every committed transaction whole; a crash of the machine may
  // lose the last ones, never part of one. Turning it off flushes all that
  // was committed. Turned on with no transaction open; a no-op where
  // commits cost no wait of their own.
  virtual void DeferSync(bool /*on*/) {}

  // Writes of a transaction whose row counts are read later, so that a
  // server gets them together instead of a reply's wait each. Each runs as
  // Execute runs it (a refusal undoes that statement only), in the order
  // queued, before any other statement of the connection. After a refusal
  // the writes queued later are not run. Outside a transaction a write runs
  // at once. Nothing is thrown here: RunQueued tells.
  virtual void Queue(const std::string& sql);
  // Queue of ValuesWriteText(w), with the same outcome in every respect; an
  // engine may bind the values without the text.
  virtual void QueueValues(const ValuesWrite& w) { Queue(ValuesWriteText(w)); }
  // Runs what is still queued and gives the row count of each write queued
  // since the last call, in order. Throws SqlError for the refused one:
  // counts then holds those run before it. Rollback drops the queue.
  virtual void RunQueued(std::vector<long>* counts);
  // Sends what is still queued, keeping the outcome for RunQueued.
  virtual void SendQueued() {}
  // Whether a queued write was refused and RunQueued has not told it yet.
  bool QueueRefused() const { return queueRefused_; }
  // Forgets the queue's outcome (a transaction begun or rolled back).
  void DropQueued() { queuedCounts_.clear(), queueRefused_ = false; }

  // The table's columns and their types; false when there is none.
  virtual bool DescribeTable(const std::string& /*table*/, TableInfo* /*out*/) { return false; }
  // For a bulk fill of a database being built for a replacement: drops the
  // indexes that refuse no row and returns what creates them again, to be
  // run once the rows are in (one sort per index instead of an insert per
  // row). Unique indexes stay, so a refused row is refused at its insert.
  // Throws SqlError; nothing is set aside on another database.
  virtual std::vector<std::string> SetAsideIndexes() { return {}; }
  virtual void RebuildIndexes(const std::vector<std::string>& sqls) {
    for (const std::string& sql : sqls) Execute(sql);
  }

  // Filling one large table of a replacement's database in parts on other
  // connections (scratch databases), appended here in order afterwards.
  // The table's definition when that gives exactly what inserting here
  // would: no key, index, trigger or foreign key, so no row is refused
  // because of another. Empty otherwise and on any other database.
  virtual std::string PartTableDefinition(const std::string& /*table*/) { return {}; }
  // On a scratch database: creates the table from its definition under the
  // name part. Throws SqlError.
  virtual void CreatePartTable(const std::string& definition, const std::string& table, const std::string& part);
  // Appends to table the rows of each part (scratch database, its table),
  // parts and rows in order, in a transaction of its own: none may be open.
  // Throws SqlError.
  virtual void AppendParts(const std::string& table,
                           const std::vector<std::pair<std::string, std::string>>& parts);

  // Reading one large table on several connections at once (the backup).
  // Another connection to this database whose reads all see it as it was
  // when the reader was opened. Opened inside BeginSnapshot's transaction
  // (nothing written yet), that is exactly what this connection sees. Null
  // when the engine cannot, or when this connection's transaction reads no
  // one moment. Throws SqlError.
  virtual std::unique_ptr<EngineConnection> OpenSnapshotReader() { return nullptr; }
  // The smallest and largest row key of a table whose rows a plain
  // "Select <columns> From <table>" returns in key order; false when it is
  // empty or read in another order.
  virtual bool RowKeyRange(const std::string& /*table*/, const std::vector<std::string>& /*columns*/,
                           long long* /*first*/, long long* /*last*/) {
    return false;
  }
  // The columns of the rows whose keys lie in [from, to], in key order, as
  // that plain Select returns them. Throws SqlError.
  virtual std::unique_ptr<EngineCursor> QueryRowRange(const std::string& table, const std::vector<std::string>& columns,
                                                      long long from, long long to);

 protected:
  // Runs one write of the queue as Queue does: its row count kept, or the
  // queue refused with its error; nothing once the queue is refused.
  void RunForQueue(const std::function<void()>& write);
  // The queue's outcome so far: the counts of the writes run and the
  // refusal that ended it (refused).
  std::vector<long> queuedCounts_;
  bool queueRefused_ = false;
  std::string refusedText_;
  int refusedNative_ = 0;
};

// SQL of the Access engine for the local settings file, or SQL Server's.
enum class Dialect { TSql, Jet };

// Where a data source's databases live.
struct ServerInfo {
  std::string dsn;
  std::string engine;  // "sqlite" or "postgresql"
  std::string folder;  // GBK path of the server folder (sqlite)
  std::string server;  // libpq URI or keyword string (postgresql)
  std::string uid, pwd;  // the server login (postgresql); never logged or shown
};

// Opens a database of the server; an empty name opens master. Throws
// SqlError when it does not exist (nothing is created).
std::unique_ptr<EngineConnection> OpenEngine(const ServerInfo& server, const std::string& database,
                                             Dialect dialect);

}  // namespace vy::sql
