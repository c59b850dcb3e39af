/*
 * Carries SQL statements from the callers to an engine and brings rows back, with failures as
 * SqlError. A connect text is parsed into parts, its data source is looked up, and the engine
 * opened from it then takes the statements, queued writes, transactions and bulk inserts. A record
 * set gets a cursor from that engine and reads the current row either as views into the cursor or
 * as converted values, both read afresh after each move. Engine calls wrapped in Guarded tell the
 * lost-connection handler before the error goes on. Queued writes report their counts, or the
 * first refusal, when the queue is run.
 */
#include "platform/sqlserver/Connection.h"

#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "platform/sqlserver/Engine.h"
#include "platform/sqlserver/Functions.h"
#include "platform/sqlserver/PgEngine.h"
#include "platform/sqlserver/Server.h"
#include "platform/sqlserver/Translator.h"
#include "platform/text/Gbk.h"

namespace vy::sql {

namespace {
// One handler serves the whole process. It is built at first use, so it can be set during static
// start-up too. No lock guards it: set it before other threads use connections.
std::function<void()>& LostHandler() {
  static std::function<void()> h;
  return h;
}
// Tells the application when e is a lost connection; for catch blocks.
void NoteLost(const SqlError& e) {
  // The first pair of brackets fetches the stored function, the second runs it.
  if (e.native() == kConnectionLostError && LostHandler()) LostHandler()();
}
// Runs f, telling the application of a lost connection on the way out.
template <class F>
auto Guarded(F&& f) -> decltype(f()) {
  try {
    return f();
  } catch (const SqlError& e) {
    NoteLost(e);
    // Rethrows the same object, so the caller still gets the native number and any derived type.
    throw;
  }
}
}  // namespace

bool IsConnectionLost(const std::exception& e) {
  // An exception of another class gives a null pointer here and so counts as not lost.
  auto* s = dynamic_cast<const SqlError*>(&e);
  return s && s->native() == kConnectionLostError;
}

void SetConnectionLostHandler(std::function<void()> handler) { LostHandler() = std::move(handler); }

namespace {

SqlError Malformed(const std::string& why) {
  return SqlError("Invalid connection string attribute: " + why, 0);
}

// A space at either end needs braces as well, because ParseConnect trims a value that has none.
bool NeedsBraces(const std::string& v) {
  return v.find_first_of(";={}") != std::string::npos || (!v.empty() && (v.front() == ' ' || v.back() == ' '));
}

// Turns a}b into {a}}b}, which ParseConnect reads back as a}b.
std::string Braced(const std::string& v) {
  if (!NeedsBraces(v)) return v;
  std::string r = "{";
  for (char c : v) {
    r += c;
    if (c == '}') r += '}';
  }
  return r + "}";
}

std::string_view TrimBlanks(std::string_view s) {
  while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
  while (!s.empty() && (s.back() == ' ' || s.back() == '\t')) s.remove_suffix(1);
  return s;
}

}  // namespace

// Reads one key and value per turn, with i at the start of the next part. The slots of seen are 0
// DSN, 1 UID, 2 PWD and 3 DATABASE, the same numbers that k takes below.
ConnectParts ParseConnect(const std::string& text) {
  ConnectParts p;
  bool seen[4] = {false, false, false, false};
  std::string_view s = text;
  if (s.size() >= 5 && EqualsNoCase(s.substr(0, 5), "ODBC;")) s.remove_prefix(5);
  size_t i = 0;
  while (i < s.size()) {
    size_t eq = s.find_first_of("=;", i);
    // A ';' met before any '=' ends a part without a key. Blank parts are passed over, so
    // "DSN=a;;UID=b;" is accepted, while "DSN=a;b" throws.
    if (eq == std::string_view::npos || s[eq] == ';') {
      if (!TrimBlanks(s.substr(i, eq == std::string_view::npos ? s.npos : eq - i)).empty())
        throw Malformed("a part without '=' in the connect text.");
      if (eq == std::string_view::npos) break;
      i = eq + 1;
      continue;
    }
    std::string key(TrimBlanks(s.substr(i, eq - i)));
    i = eq + 1;
    while (i < s.size() && s[i] == ' ') ++i;
    std::string value;
    if (i < s.size() && s[i] == '{') {
      ++i;
      bool closed = false;
      while (i < s.size()) {
        if (s[i] == '}') {
          // A doubled brace is one '}' of the value, and a single one closes it. The pair must be
          // tested first, or {a}}b} would end after the a.
          if (i + 1 < s.size() && s[i + 1] == '}') {
            value += '}';
            i += 2;
            continue;
          }
          ++i;
          closed = true;
          break;
        }
        value += s[i++];
      }
      if (!closed) throw Malformed("an unclosed '{' in the connect text.");
      while (i < s.size() && s[i] == ' ') ++i;
      // Blanks may follow the closing brace, but then the part must end, so {a}b is refused rather
      // than read as a or ab.
      if (i < s.size() && s[i] != ';') throw Malformed("text after a braced value.");
    } else {
      size_t end = s.find(';', i);
      std::string_view v = s.substr(i, end == std::string_view::npos ? s.npos : end - i);
      // Without this test "PWD=x=y" would be taken as the value x=y. Such a value has to come in
      // braces, as Braced writes it.
      if (v.find_first_of("={}") != std::string_view::npos)
        throw Malformed("a value holds '=', '{' or '}'; brace it.");
      value = std::string(TrimBlanks(v));
      i = end == std::string_view::npos ? s.size() : end;
    }
    if (i < s.size() && s[i] == ';') ++i;
    int k = EqualsNoCase(key, "DSN") ? 0 : EqualsNoCase(key, "UID") ? 1 : EqualsNoCase(key, "PWD") ? 2
            : EqualsNoCase(key, "DATABASE")                          ? 3
                                                                      : -1;
    if (k < 0) throw Malformed("the key '" + GbkLeft(key, 40) + "' is not known.");
    // Refusing a second use keeps a later part from quietly replacing an earlier one.
    if (seen[k]) throw Malformed("the key '" + key + "' is given twice.");
    seen[k] = true;
    (k == 0 ? p.dsn : k == 1 ? p.uid : k == 2 ? p.pwd : p.database) = value;
  }
  return p;
}

std::string FormatConnect(const ConnectParts& p) {
  // All four keys are written, even with empty values, and in a form that ParseConnect takes back.
  return "DSN=" + Braced(p.dsn) + ";UID=" + Braced(p.uid) + ";PWD=" + Braced(p.pwd) + ";DATABASE=" +
         Braced(p.database);
}

// --- Connection ------------------------------------------------------------

Connection::Connection() = default;
Connection::~Connection() { Close(); }

bool Connection::OpenEx(const std::string& connect, unsigned) {
  // The old connection goes before the new text is even parsed, so after a failed open the object
  // is closed and not still on the former database.
  Close();
  ConnectParts p = ParseConnect(connect);
  std::string db = p.database.empty() ? std::string("master") : p.database;
  OpenDatabase(p, db, false);
  return true;
}

void Connection::OpenReplacement(const std::string& connect, const DatabaseReplacement& replacement) {
  Close();
  OpenDatabase(ParseConnect(connect), replacement.temporaryName(), true);
}

void Connection::OpenDatabase(const ConnectParts& parts, const std::string& db, bool temporary) {
  // Works on a copy, because the data source and database are later replaced by the spellings the
  // server uses. These go into the text that GetConnect returns.
  ConnectParts p = parts;
  if (p.dsn.empty()) throw SqlError("Data source name not found and no default driver specified.", 0);
  ServerInfo server;
  if (!FindDataSource(p.dsn, &server))
    throw SqlError("Data source name not found and no default driver specified.", 0);
  // A temporary database is reached only through its replacement.
  const bool allowed = temporary ? IsTemporaryDatabaseName(db) : EqualsNoCase(db, "master") || IsPlainIdentifier(db);
  // The name is checked before an engine is opened, so a refused name never reaches OpenEngine.
  if (!allowed)
    throw SqlError("Cannot open database \"" + GbkLeft(db, 128) + "\" requested by the login. The login failed.",
                   4060);
  server.uid = p.uid;
  server.pwd = p.pwd;
  // If this throws, engine_ stays null and the texts below stay empty, since both callers have run
  // Close first. IsOpen then agrees with GetConnect.
  engine_ = OpenEngine(server, db, jet_ ? Dialect::Jet : Dialect::TSql);
  p.dsn = server.dsn;
  p.database = engine_->DatabaseName();
  dsn_ = server.dsn;
  connect_ = FormatConnect(p);
}

std::unique_ptr<DatabaseReplacement> Connection::BeginReplaceDatabase(const std::string& connect) {
  ConnectParts p = ParseConnect(connect);
  ServerInfo server;
  if (p.dsn.empty() || !FindDataSource(p.dsn, &server))
    throw SqlError("Data source name not found and no default driver specified.", 0);
  // The login is passed on for this engine alone; the other branch works from the server's folder
  // and takes no login.
  if (server.engine == "postgresql") {
    server.uid = p.uid;
    server.pwd = p.pwd;
    return BeginPgReplace(server, p.database);
  }
  return ServerFolder::For(server.folder).BeginReplace(p.database);
}

std::unique_ptr<DatabaseReplacement> Connection::BeginScratchDatabase(const std::string& connect) {
  ConnectParts p = ParseConnect(connect);
  ServerInfo server;
  if (p.dsn.empty() || !FindDataSource(p.dsn, &server))
    throw SqlError("Data source name not found and no default driver specified.", 0);
  if (server.engine != "sqlite") throw SqlError("Replacing a database is not supported on this data source yet.", 0);
  return ServerFolder::For(server.folder).BeginScratch(p.database);
}

bool Connection::Open(const std::string& dsn, const std::string& connect) {
  std::string c = connect;
  // The prefix must go before DSN= is put in front. ParseConnect drops it at the very start of a
  // text, and further in "ODBC" would be a part without '='.
  if (c.size() >= 5 && EqualsNoCase(std::string_view(c).substr(0, 5), "ODBC;")) c.erase(0, 5);
  // With dsn "a" and connect "UID=u" this gives "DSN=a;UID=u". A connect that names a DSN itself
  // makes the key appear twice, and OpenEx throws.
  std::string text = dsn.empty() ? c : "DSN=" + Braced(dsn) + (c.empty() ? "" : ";" + c);
  return OpenEx(text);
}

bool Connection::IsOpen() const { return engine_ != nullptr; }

// The Jet setting is kept, so it also holds for the next open.
void Connection::Close() {
  engine_.reset();
  connect_.clear();
  dsn_.clear();
}

std::string Connection::GetDatabaseName() const { return engine_ ? engine_->DatabaseName() : std::string(); }
std::string Connection::GetConnect() const { return connect_; }
std::string Connection::GetDataSource() const { return dsn_; }

void Connection::ExecuteSQL(const std::string& sql) {
  if (!engine_) throw SqlError("The connection is not open.", 0);
  Guarded([&] { engine_->Execute(sql); });
}

// Not wrapped in Guarded: EngineConnection::Queue keeps a refusal instead of throwing it, and
// RunQueuedSQL reports it, to the lost-connection handler too.
void Connection::QueueSQL(const std::string& sql) {
  if (!engine_) throw SqlError("The connection is not open.", 0);
  engine_->Queue(sql);
}

void Connection::QueueValues(const ValuesWrite& w) {
  if (!engine_) throw SqlError("The connection is not open.", 0);
  engine_->QueueValues(w);
}

// On a refusal counts holds the writes that went through before the throw: when the third write is
// refused, it has two entries.
void Connection::RunQueuedSQL(std::vector<long>* counts) {
  counts->clear();
  if (!engine_) throw SqlError("The connection is not open.", 0);
  Guarded([&] { engine_->RunQueued(counts); });
}

void Connection::RefreshStatistics() {
  if (engine_) engine_->RefreshStatistics();
}

void Connection::DeferSync(bool on) {
  if (engine_) engine_->DeferSync(on);
}

long Connection::GetRowCount() const { return engine_ ? engine_->RowCount() : 0; }

bool Connection::BeginTrans() {
  if (!engine_) return false;
  // Writes left from earlier work must not slip into the new transaction.
  engine_->DropQueued();
  try {
    engine_->Begin();
    return true;
  } catch (const SqlError& e) {
    NoteLost(e);
    return false;
  }
}

bool Connection::CommitTrans() {
  if (!engine_) return false;
  try {
    // A refused queued write not yet told commits nothing.
    engine_->SendQueued();
    // False here leaves the transaction open with nothing committed, so the caller still has to
    // call Rollback.
    if (engine_->QueueRefused()) return false;
    engine_->Commit();
    return true;
  } catch (const SqlError& e) {
    NoteLost(e);
    return false;
  }
}

bool Connection::Rollback() {
  if (!engine_) return false;
  // Queued writes belong to the work being undone, so they are dropped first and cannot run after
  // the rollback.
  engine_->DropQueued();
  try {
    engine_->Rollback();
    return true;
  } catch (const SqlError& e) {
    NoteLost(e);
    return false;
  }
}

bool Connection::InTransaction() const { return engine_ && engine_->InTransaction(); }

// --- BulkInsert ------------------------------------------------------------

BulkInsert::BulkInsert(Connection& db, const std::string& table, const std::vector<std::string>& columns) {
  if (!db.engine()) throw SqlError("The connection is not open.", 0);
  insert_ = Guarded([&] { return db.engine()->PrepareInsert(table, columns); });
}
BulkInsert::~BulkInsert() = default;
// The setters pass straight to the engine's insert. The calls that prepare or write rows are the
// ones wrapped in Guarded.
void BulkInsert::SetNull(int col) { insert_->SetNull(col); }
void BulkInsert::SetInt(int col, long long v) { insert_->SetInt(col, v); }
void BulkInsert::SetDouble(int col, double v) { insert_->SetDouble(col, v); }
void BulkInsert::SetText(int col, std::string_view v) { insert_->SetText(col, v); }
void BulkInsert::Insert() { Guarded([&] { insert_->Insert(); }); }
void BulkInsert::Add() { Guarded([&] { insert_->Add(); }); }
void BulkInsert::Flush() { Guarded([&] { insert_->Flush(); }); }
long long BulkInsert::FailedRow() const { return insert_->FailedRow(); }
void BulkInsert::SetFittedDouble(int col, double v) { insert_->SetFittedDouble(col, v); }
void BulkInsert::SetFittedText(int col, std::string_view v) { insert_->SetFittedText(col, v); }

TableFit::TableFit(Connection& db, const std::string& table) : info_(std::make_unique<TableInfo>()) {
  // A closed connection and an unknown table give the same error. After this the object works from
  // its own TableInfo and does not go back to the connection.
  if (!db.engine() || !db.engine()->DescribeTable(table, info_.get()))
    throw SqlError("Invalid object name '" + GbkLeft(table, 128) + "'.", 208);
}

TableFit::~TableFit() = default;

int TableFit::Find(std::string_view column) const {
  const ColumnInfo* c = info_->Find(column);
  // The columns lie in one array, so the distance from its start is the position that the Fit
  // calls take as col.
  return c ? static_cast<int>(c - info_->cols.data()) : -1;
}

bool TableFit::FitDouble(int col, double v, double* out) const {
  // The position is not checked here. A caller must have it from Find and must have ruled out -1.
  const ColumnType& t = info_->cols[static_cast<size_t>(col)].type;
  std::string err;
  // The reason for a refusal in err is dropped, as the caller then sets the plain value and gets
  // the error from the insert itself.
  return t.kind == ColumnType::Numeric && FitBoundNumeric(t, v, out, &err);
}

bool TableFit::NumericType(int col, int* precision, int* scale) const {
  const ColumnType& t = info_->cols[static_cast<size_t>(col)].type;
  if (t.kind != ColumnType::Numeric) return false;
  *precision = t.p, *scale = t.s;
  return true;
}

bool TableFit::FitText(int col, std::string_view v, std::string* out) const {
  const ColumnType& t = info_->cols[static_cast<size_t>(col)].type;
  if (t.kind != ColumnType::Char && t.kind != ColumnType::VarChar) return false;
  std::string err;
  bool asIs = false;
  if (!FitBoundText(t, v, out, &asIs, &err)) return false;
  // With asIs set the value is stored unchanged, so out is filled from v here.
  if (asIs) out->assign(v);
  return true;
}

std::unique_ptr<EngineCursor> EngineConnection::QueryRowRange(const std::string&, const std::vector<std::string>&,
                                                             long long, long long) {
  throw SqlError("Rows cannot be read by their keys on this connection.", 0);
}

// Runs the write at once and keeps its row count. After the first SqlError later writes are
// skipped, and the error waits as text and number until RunQueued throws it. Exceptions of other
// classes pass through.
void EngineConnection::RunForQueue(const std::function<void()>& write) {
  if (queueRefused_) return;
  try {
    write();
    queuedCounts_.push_back(RowCount());
  } catch (const SqlError& e) {
    queueRefused_ = true, refusedText_ = e.what(), refusedNative_ = e.native();
  }
}

void EngineConnection::Queue(const std::string& sql) {
  RunForQueue([&] { Execute(sql); });
}

// Puts the values in turn in place of each '?' outside quotes. The form "INSERT t VALUES ('?', ?,
// ?)" with -5 and a'b gives "INSERT t VALUES ('?', -5, 'a''b')", and at receives 23 and 26, the
// offsets of the 5 and of the opening quote.
std::string ValuesWriteText(const ValuesWrite& w, std::vector<size_t>* at) {
  if (at) at->clear();
  std::string out;
  out.reserve(w.form.size() + 16 * w.values.size());
  size_t v = 0;
  for (size_t i = 0; i < w.form.size(); ++i) {
    const char c = w.form[i];
    if (c == '\'') {
      // A quoted part of the form as it stands (a doubled quote ends and
      // reopens it).
      const size_t e = w.form.find('\'', i + 1);
      // A quote that is never closed takes the rest of the form as it stands.
      const size_t end = e == std::string::npos ? w.form.size() : e + 1;
      out.append(w.form, i, end - i);
      // Stops one short because the loop's ++i steps past the closing quote.
      i = end - 1;
      continue;
    }
    // When the values have run out, further question marks are copied as plain characters.
    if (c != '?' || v >= w.values.size()) {
      out += c;
      continue;
    }
    const WriteValue& x = w.values[v++];
    if (at) {
      // A sign is an operator of its own and not part of the literal, so the offset skips it.
      // signbit also catches -0.0, which is written with a minus, where a test for below zero
      // would miss it.
      const bool minus = (x.kind == WriteValue::Int && x.i < 0) || (x.kind == WriteValue::Real && std::signbit(x.d));
      at->push_back(out.size() + (minus ? 1 : 0));
    }
    char buf[400];
    switch (x.kind) {
      case WriteValue::Text:
        out += '\'';
        for (char ch : x.s) {
          out += ch;
          if (ch == '\'') out += '\'';
        }
        out += '\'';
        break;
      case WriteValue::Int: {
        const auto r = std::to_chars(buf, buf + sizeof buf, x.i);
        out.append(buf, static_cast<size_t>(r.ptr - buf));
        break;
      }
      case WriteValue::Real: {
        // to_chars writes a '.' whatever the locale, so 2.5 with 2 decimals is "2.50". Infinities,
        // NaN and numbers too long for buf are marked as failed and go to snprintf.
        const auto r = std::isfinite(x.d) ? std::to_chars(buf, buf + sizeof buf, x.d, std::chars_format::fixed, x.decimals)
                                          : std::to_chars_result{buf, std::errc::value_too_large};
        if (r.ec == std::errc()) {
          out.append(buf, static_cast<size_t>(r.ptr - buf));
        } else {
          snprintf(buf, sizeof buf, "%.*lf", x.decimals, x.d);
          out += buf;
        }
        break;
      }
    }
  }
  return out;
}

void EngineConnection::RunQueued(std::vector<long>* counts) {
  *counts = std::move(queuedCounts_);
  // A moved-from vector has no promised content, so it is emptied explicitly for the next round.
  queuedCounts_.clear();
  if (!queueRefused_) return;
  // Reset before the throw, so that the queue takes writes again after the refusal was reported
  // once.
  queueRefused_ = false;
  throw SqlError(std::move(refusedText_), refusedNative_);
}

void EngineConnection::CreatePartTable(const std::string&, const std::string&, const std::string&) {
  throw SqlError("Tables cannot be filled in parts on this connection.", 0);
}

void EngineConnection::AppendParts(const std::string&, const std::vector<std::pair<std::string, std::string>>&) {
  throw SqlError("Tables cannot be filled in parts on this connection.", 0);
}

namespace {
// The engine's value of the column into cell c, its text kept in t: read
// into t's own storage, so that a text no longer than the column's last one
// allocates nothing.
void ReadCell(const EngineCursor& cur, int col, std::string& t, CursorCell& c) {
  Value v;
  v.s.swap(t);
  cur.GetInto(col, v);
  t.swap(v.s);
  c.kind = v.kind;
  c.i = v.i;
  c.d = v.d;
  // The view is taken after the swap back, since it must point into t. v.s ends with this
  // function.
  c.s = v.kind == Value::Text ? std::string_view(t) : std::string_view();
}
}  // namespace

EngineCursor::Cell EngineCursor::CellAt(int col) const {
  // Each column's text has its own place: a cell taken earlier in the row
  // stays valid.
  if (texts_.size() < static_cast<size_t>(ColumnCount())) texts_.resize(static_cast<size_t>(ColumnCount()));
  // A column out of range gets the spare text_, so texts_ is not indexed wrongly, and the engine's
  // GetInto decides what such a column gives.
  std::string& t = col >= 0 && static_cast<size_t>(col) < texts_.size() ? texts_[static_cast<size_t>(col)] : text_;
  Cell c;
  ReadCell(*this, col, t, c);
  return c;
}

// The pointer holds while the cursor lives and its column count stays the same. RecordSet keeps it
// in cells_.
EngineCursor::Cell* EngineCursor::RowStorage() const {
  row_.resize(static_cast<size_t>(ColumnCount()));
  return row_.data();
}

// out must have room for ColumnCount() cells. Their texts are views into texts_ and change with
// the next read of the same column.
void EngineCursor::RowCells(Cell* out) const {
  const int n = ColumnCount();
  texts_.resize(static_cast<size_t>(n));
  for (int col = 0; col < n; ++col) ReadCell(*this, col, texts_[col], out[col]);
}

int EngineCursor::ReadRow(const RowTarget& t) const {
  return ReadRowCells(t, [this](int col, Cell& c) { c = CellAt(col); });
}

// --- RecordSet -------------------------------------------------------------

RecordSet::RecordSet(Connection* db) : db_(db) {}
RecordSet::~RecordSet() = default;

// Close comes first, so a failed query leaves the record set closed and at its end.
void RecordSet::Open(const std::string& sql) {
  Close();
  if (!db_ || !db_->engine()) throw SqlError("The connection is not open.", 0);
  cursor_ = Guarded([&] { return db_->engine()->Query(sql); });
  cols_ = cursor_->ColumnCount();
  eof_ = !cursor_->Next();
  ++move_;
  cells_ = nullptr;
  cellsTaken_ = 0;
  if (!eof_) DoFieldExchange();
}

bool RecordSet::IsOpen() const { return cursor_ != nullptr; }

void RecordSet::Close() {
  cursor_.reset();
  cols_ = 0;
  eof_ = true;
  // Counting a move makes the values cached by At stale without clearing them.
  ++move_;
  // The cells lie in the cursor's own storage, so the pointer must not outlive it.
  cells_ = nullptr;
  cellsTaken_ = 0;
}

bool RecordSet::IsEOF() const { return eof_; }

void RecordSet::MoveNext() {
  if (!cursor_ || eof_) throw SqlError("Attempt to scroll past end or before beginning of data.", 0);
  ++move_;
  // The cells' room is kept, as the cursor is the same. Clearing the bits is enough to have each
  // column taken again.
  cellsTaken_ = 0;
  eof_ = !Guarded([&] { return cursor_->Next(); });
  if (!eof_) DoFieldExchange();
}

int RecordSet::GetColumnCount() const { return cursor_ ? cursor_->ColumnCount() : 0; }

std::string RecordSet::GetColumnName(int col) const {
  if (!cursor_ || col < 0 || col >= cursor_->ColumnCount()) throw SqlError("Invalid column number.", 0);
  return cursor_->ColumnName(col);
}

const Value& RecordSet::At(int col) const {
  if (!cursor_) throw SqlError("The record set is not open.", 0);
  if (eof_) throw SqlError("No data at the current position: the record set is at its end.", 0);
  int n = cursor_->ColumnCount();
  if (col < 0 || col >= n) throw SqlError("Invalid descriptor index: column " + std::to_string(col) + " of " +
                                              std::to_string(n) + ".",
                                          0);
  // Only the columns asked for are read; the values keep their storage from
  // row to row.
  if (row_.size() < static_cast<size_t>(n)) {
    row_.resize(static_cast<size_t>(n));
    readAt_.resize(static_cast<size_t>(n), 0);
  }
  // readAt_ starts at 0 and move_ at 1, so a column counts as unread until its first read on the
  // current move.
  if (readAt_[col] != move_) {
    cursor_->GetInto(col, row_[col]);
    readAt_[col] = move_;
  }
  return row_[col];
}

const CursorCell& RecordSet::CellOf(int col) const {
  if (!cursor_ || eof_ || col < 0 || col >= cols_) At(col);  // throws as At does
  if (!cells_) cells_ = cursor_->RowStorage();
  // Only the columns asked for are taken; those past the 64th each time.
  const unsigned long long bit = col < 64 ? 1ULL << col : 0;
  if (!(cellsTaken_ & bit)) {
    cells_[col] = cursor_->CellAt(col);
    cellsTaken_ |= bit;
  }
  return cells_[col];
}

const CursorCell* RecordSet::RowCells(int n) const {
  if (!cursor_ || eof_ || n > cols_) return nullptr;
  if (!cells_) cells_ = cursor_->RowStorage();
  // For n = 3 the mask is 7. A shift by 64 is undefined, hence the separate case. With columns 0
  // and 2 already taken (5), just column 1 is read below.
  const unsigned long long all = n >= 64 ? ~0ULL : (1ULL << n) - 1;
  if ((cellsTaken_ & all) != all || n > 64) {
    for (int col = 0; col < n; ++col)
      if (col >= 64 || !(cellsTaken_ & 1ULL << col)) cells_[col] = cursor_->CellAt(col);
    cellsTaken_ |= all;
  }
  return cells_;
}

int RecordSet::ReadRow(const RowTarget& t) const {
  // The three counts together are the columns the target wants, and more than the cursor has gives
  // -1 instead of an exception.
  if (!cursor_ || eof_ || t.nInt + t.nDouble + t.nStr > cols_) return -1;
  return cursor_->ReadRow(t);
}

bool RecordSet::ReadText(int col, std::string_view* text, std::string* scratch) const {
  const EngineCursor::Cell& c = CellOf(col);
  // Numbers are read again through At, because their text depends on the column's decimals, which
  // the cell does not give. That view points into scratch and lasts as long as scratch is
  // unchanged.
  switch (c.kind) {
    case Value::Null: *text = std::string_view(); return false;
    case Value::Text: *text = c.s; return true;
    default:
      *scratch = ValueAsText(At(col));
      *text = *scratch;
      return true;
  }
}

bool RecordSet::IsNull(int col) const { return CellOf(col).kind == Value::Null; }

namespace {

bool ParseDouble(const std::string& s, double* out) {
  std::string_view t = TrimBlanks(s);
  if (t.empty()) return false;
  std::string z(t);
  char* end = nullptr;
  double d = std::strtod(z.c_str(), &end);
  // The whole text must be used up: "12a" stops at the a and fails, while " 12 " was trimmed above
  // and passes.
  if (end != z.c_str() + z.size()) return false;
  // strtod accepts hex, inf and nan; ODBC does not.
  for (char c : z)
    if (!((c >= '0' && c <= '9') || c == '.' || c == '+' || c == '-' || c == 'e' || c == 'E')) return false;
  *out = d;
  return true;
}

}  // namespace

long ValueAsLong(const Value& v) {
  double d = 0;
  switch (v.kind) {
    case Value::Null: return 0;
    case Value::Int:
      // The limits are those of a 32-bit number, also where long is wider.
      if (v.i < -2147483648LL || v.i > 2147483647LL) throw SqlError("Numeric value out of range.", 0);
      return static_cast<long>(v.i);
    case Value::Real: d = v.d; break;
    case Value::Text:
      if (!ParseDouble(v.s, &d)) throw SqlError("Invalid character value for cast specification.", 0);
      break;
  }
  // The fraction is cut toward zero before the range test, so -2.9 gives -2 and 2147483647.9 still
  // fits.
  d = std::trunc(d);
  // Written as a negated test so that NaN, which fails every comparison, is refused as well.
  if (!(d >= -2147483648.0 && d <= 2147483647.0)) throw SqlError("Numeric value out of range.", 0);
  return static_cast<long>(d);
}

double ValueAsDouble(const Value& v) {
  switch (v.kind) {
    case Value::Null: return 0;
    case Value::Int: return static_cast<double>(v.i);
    case Value::Real: return v.d;
    case Value::Text: {
      double d;
      if (!ParseDouble(v.s, &d)) throw SqlError("Invalid character value for cast specification.", 0);
      return d;
    }
  }
  return 0;
}

std::string ValueAsText(const Value& v) {
  char buf[64];
  switch (v.kind) {
    case Value::Null: return "";
    case Value::Int: snprintf(buf, sizeof buf, "%lld", v.i); return buf;
    case Value::Real:
      // A scale of 0 or more is the count of decimals to print: 2.5 with scale 2 gives "2.50".
      // Without one, up to 15 significant digits are printed and 0.1 stays "0.1".
      if (v.scale >= 0)
        snprintf(buf, sizeof buf, "%.*f", v.scale, v.d);
      else
        snprintf(buf, sizeof buf, "%.15g", v.d);
      return buf;
    case Value::Text: return v.s;
  }
  return "";
}

namespace {
// A number cell as a value (its decimals do not matter to a number).
bool NumberValue(const EngineCursor::Cell& c, Value* v) {
  // Text is left to At and its parsing. NULL is passed on as a kind of its own, which the
  // conversions turn into 0.
  if (c.kind == Value::Text) return false;
  v->kind = c.kind;
  v->i = c.i;
  v->d = c.d;
  return true;
}
}  // namespace

long RecordSet::GetLong(int col) const {
  Value v;
  return NumberValue(CellOf(col), &v) ? ValueAsLong(v) : ValueAsLong(At(col));
}
double RecordSet::GetDouble(int col) const {
  Value v;
  return NumberValue(CellOf(col), &v) ? ValueAsDouble(v) : ValueAsDouble(At(col));
}
bool RecordSet::ReadLong(int col, long* out) const {
  const EngineCursor::Cell& c = CellOf(col);
  // NULL returns before out is written, so a caller can tell it from a stored 0, which GetLong
  // cannot show.
  if (c.kind == Value::Null) return false;
  Value v;
  *out = NumberValue(c, &v) ? ValueAsLong(v) : ValueAsLong(At(col));
  return true;
}
bool RecordSet::ReadDouble(int col, double* out) const {
  const EngineCursor::Cell& c = CellOf(col);
  if (c.kind == Value::Null) return false;
  Value v;
  *out = NumberValue(c, &v) ? ValueAsDouble(v) : ValueAsDouble(At(col));
  return true;
}
std::string RecordSet::GetText(int col) const {
  const EngineCursor::Cell& c = CellOf(col);
  // Stored text is copied straight from the view; numbers and NULL go through At, which knows the
  // decimals.
  if (c.kind == Value::Text) return std::string(c.s);
  return ValueAsText(At(col));
}

// --- free functions --------------------------------------------------------

bool IsReadOnlyStatement(const std::string& sql) {
  try {
    std::vector<Token> toks = Tokenize(sql);
    std::vector<StatementRange> parts = SplitBatch(toks);
    // An empty batch is not counted as reading.
    if (parts.empty()) return false;
    for (auto& r : parts) {
      // Every statement must begin with SELECT, so "SELECT 1; DELETE t" fails on its second range.
      // SplitBatch gives no empty ranges, so begin is a real token.
      if (!toks[r.begin].Is("select")) return false;
      int depth = 0;
      for (size_t i = r.begin; i < r.end; ++i) {
        const Token& t = toks[i];
        if (t.IsOp("(")) ++depth;
        if (t.IsOp(")")) --depth;
        if (t.Is("into")) return false;  // SELECT ... INTO creates a table
      }
    }
    return true;
  } catch (const SqlError&) {
    // A text that cannot be split into tokens counts as one that may write.
    return false;
  }
}

}  // namespace vy::sql
