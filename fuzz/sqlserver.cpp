// libFuzzer target: any text through the tokenizer, batch splitter, parser
// and translator, and the translated statements run on a small in-memory
// database (rolled back each time), plus LIKE and the collation on raw bytes.
#include <sqlite3.h>
#include <stdlib.h>

#include <cstddef>
#include <cstdint>
#include <string>

#include "platform/sqlserver/Connection.h"
#include "platform/sqlserver/Functions.h"
#include "platform/sqlserver/Translator.h"

namespace {

using namespace vy::sql;

// Answers the translator's questions about the database from the SQLite handle made by Db().
// AttachSchema knows one other database and throws SqlError for the rest, which the caller
// catches, so that only the statement being translated is given up.
class MemoryContext : public TranslateContext {
 public:
  explicit MemoryContext(sqlite3* db) : db_(db) {}
  Dialect dialect() const override { return jet ? Dialect::Jet : Dialect::TSql; }
  bool IsCurrentDatabase(const std::string& db) const override { return EqualsNoCase(db, "dld00012005"); }
  std::string AttachSchema(const std::string& db) override {
    if (EqualsNoCase(db, "other")) return "other";
    throw SqlError("Database '" + db + "' does not exist.", 911);
  }
  std::string CatalogueView(const std::string& schema, const std::string& view) override { return view + "__" + schema; }
  // The result points at info_, which the next call overwrites, so it must not be kept across
  // calls. A table that does not exist yields no columns and so gives null.
  const TableInfo* Table(const std::string& schema, const std::string& table) override {
    info_.name = table;
    info_.cols.clear();
    sqlite3_stmt* st = nullptr;
    if (sqlite3_prepare_v2(db_, "SELECT name, type FROM pragma_table_info(?1, ?2)", -1, &st, nullptr) != SQLITE_OK)
      return nullptr;
    sqlite3_bind_text(st, 1, table.c_str(), -1, SQLITE_TRANSIENT);
    sqlite3_bind_text(st, 2, schema.empty() ? "main" : schema.c_str(), -1, SQLITE_TRANSIENT);
    while (sqlite3_step(st) == SQLITE_ROW) {
      const char* n = reinterpret_cast<const char*>(sqlite3_column_text(st, 0));
      const char* t = reinterpret_cast<const char*>(sqlite3_column_text(st, 1));
      // SQLite may hand back null for a column's text; it is read as empty before a string is made
      // from it.
      info_.cols.push_back(ColumnInfo{n ? n : "", ParseDeclType(t ? t : "")});
    }
    sqlite3_finalize(st);
    return info_.cols.empty() ? nullptr : &info_;
  }
  bool jet = false;

 private:
  sqlite3* db_;
  TableInfo info_;
};

// Built on the first call and kept for later inputs, which is why the caller wraps each run in a
// savepoint.
sqlite3* Db() {
  static sqlite3* db = [] {
    sqlite3* d = nullptr;
    sqlite3_open(":memory:", &d);
    // SQLite has no SSCI collation of its own, so this has to come before the tables that name it.
    RegisterFunctions(d);
    sqlite3_exec(d,
                 "ATTACH ':memory:' AS other;"
                 "CREATE TABLE UserInfo(BCl INT,HO CHAR(8) COLLATE SSCI,KO CHAR(12) COLLATE SSCI,T0 CHAR(6) COLLATE "
                 "SSCI,DLPer0 INT,GDF REAL_NUMERIC(12,2));"
                 "CREATE INDEX \"UserInfo$UserInfo1\" ON UserInfo(HO);"
                 "INSERT INTO UserInfo VALUES(0,'00010001','0101001     ','200501',5,1.5),(1,'abc     ','x','',NULL,"
                 "NULL);"
                 "CREATE TABLE DLDF(HO CHAR(8) COLLATE SSCI,MT CHAR(6) COLLATE SSCI,DLDF REAL_NUMERIC(14,2));"
                 "INSERT INTO DLDF VALUES('00010001','200503',10.5);"
                 "CREATE TABLE other.KBook(KNO CHAR(10) COLLATE SSCI,NA CHAR(40) COLLATE SSCI);",
                 nullptr, nullptr, nullptr);
    return d;
  }();
  return db;
}

// Stops statements that would run long (cross joins of the fuzzer's making).
int Progress(void* p) { return ++*static_cast<int*>(p) > 2000; }

// The whole engine on the in-memory master database of a scratch server
// folder, with a table to work on; statements naming databases are left out
// so that the run creates no files.
vy::sql::Connection& Master() {
  // Opened once and never deleted. VYDL_DATA_DIR is set before the connection opens, so that the
  // server folder is the scratch one, and mkdtemp fills in the name in tmpl itself.
  static vy::sql::Connection* c = [] {
    char tmpl[] = "/tmp/vydl-fuzz-XXXXXX";
    setenv("VYDL_DATA_DIR", mkdtemp(tmpl), 1);
    auto* m = new vy::sql::Connection;
    m->OpenEx("DSN=MQIS;DATABASE=master");
    m->ExecuteSQL("CREATE TABLE UserInfo(BCl INT,HO Char(8),KO Char(12),GDF Numeric(12,2))");
    m->ExecuteSQL("CREATE INDEX UserInfo1 ON UserInfo(HO)");
    m->ExecuteSQL("Insert Into UserInfo(BCl,HO,KO,GDF) Values(1,'0001','0101',1.5)");
    return m;
  }();
  return *c;
}

// Leaves out more than it must: a dot anywhere counts, so even "Select 1.5" is not run. Only ASCII
// letters are lowered, which is enough to find the word in any case.
bool NamesDatabases(const std::string& t) {
  std::string l;
  for (char ch : t) l += (ch >= 'A' && ch <= 'Z') ? static_cast<char>(ch + 32) : ch;
  return l.find("database") != std::string::npos || l.find('.') != std::string::npos;
}

// Runs the text inside a transaction and reads back up to 20 rows through the record set's
// getters. An SqlError is an ordinary outcome here; the search is for crashes.
void RunOnEngine(const std::string& text) {
  if (NamesDatabases(text)) return;
  vy::sql::Connection& m = Master();
  bool began = m.BeginTrans();
  try {
    vy::sql::RecordSet rs(&m);
    rs.Open(text);
    for (int i = 0; i < 20 && !rs.IsEOF(); ++i) {
      for (int c = 0; c < rs.GetColumnCount(); ++c) {
        rs.IsNull(c);
        rs.GetText(c);
        // A column that does not convert to a number gives up only its own numeric reads. Without
        // this inner try the outer catch would end the walk over the remaining columns and rows.
        try {
          rs.GetLong(c);
          rs.GetDouble(c);
        } catch (const SqlError&) {
        }
      }
      rs.MoveNext();
    }
  } catch (const SqlError&) {
  }
  // The text may open a transaction of its own, so the connection's state is asked as well as the
  // result of BeginTrans.
  if (began || m.InTransaction()) m.Rollback();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > 4096) return 0;
  std::string text(reinterpret_cast<const char*>(data), size);
  // Raw-byte helpers.
  size_t cut = text.find('\x01');
  // The first byte 01 splits the input into two operands: "a%", 01, "abc" gives a = "a%" and b =
  // "abc". The whole text still goes on to the steps below.
  if (cut != std::string::npos) {
    std::string a = text.substr(0, cut), b = text.substr(cut + 1);
    LikeMatch(a, b);
    LikeMatch(a, b, '!');
    int x = CompareSsci(a, b), y = CompareSsci(b, a);
    if ((x < 0) != (y > 0) || (x == 0) != (y == 0)) __builtin_trap();  // an order must be antisymmetric
    std::string r;
    // The remainder keeps the second argument within 0 to 7, whatever the length of b.
    RoundDecimalText(a, static_cast<int>(b.size() % 8), &r);
  }
  // A leading '!' sends the rest to the full engine instead of the translator, so the fuzzer can
  // reach either path by changing one byte.
  if (size > 0 && data[0] == '!') {
    RunOnEngine(text.substr(1));
    return 0;
  }
  {
    // The memo of shapes, kept across inputs, gives what a fresh scan gives.
    static ShapeMemo memo;
    std::string key, memoKey;
    std::vector<std::string> lits, memoLits;
    bool fresh = true, memoed = true;
    try {
      ScanShape(text, &key, &lits);
    } catch (const SqlError&) {
      fresh = false;
    }
    try {
      memoKey = memo.Scan(text, &memoLits);
    } catch (const SqlError&) {
      memoed = false;
    }
    // Both scans must fail or both succeed. Keys and literals are compared only after success,
    // since a scan that threw may have left its outputs half filled.
    if (fresh != memoed || (fresh && (key != memoKey || lits != memoLits))) __builtin_trap();
  }
  sqlite3* db = Db();
  MemoryContext ctx(db);
  // The dialect follows from the length, so an input repeats exactly: 14 bytes run as Jet, 15 as
  // TSql.
  ctx.jet = size % 7 == 0;
  try {
    std::string key;
    std::vector<std::string> lits;
    ScanShape(text, &key, &lits);
    std::vector<Token> toks = Tokenize(text);
    size_t literalTokens = Literals(toks, StatementRange{0, toks.size() - 1}).size();
    if (literalTokens != lits.size()) __builtin_trap();  // both must see the same literals
    IsReadOnlyStatement(text);
    // Opened only after the scans, which can throw, and undone below so that changes to the tables
    // do not carry over to the next input.
    sqlite3_exec(db, "SAVEPOINT fuzz", nullptr, nullptr, nullptr);
    for (StatementRange r : SplitBatch(toks)) {
      Translation tr;
      try {
        tr = Translate(toks, r, ctx);
      } catch (const SqlError&) {
        continue;
      }
      // Literals of this statement alone: Bind::literal is an index into this list, not into the
      // whole batch. The pointers refer to toks, which must stay unchanged while they are used.
      std::vector<const Token*> l = Literals(toks, r);
      for (const std::string& s : tr.sql) {
        sqlite3_stmt* st = nullptr;
        // Text with no statement in it prepares without error but leaves st null, so both cases
        // are skipped. Finalizing null does nothing.
        if (sqlite3_prepare_v2(db, s.c_str(), static_cast<int>(s.size()), &st, nullptr) != SQLITE_OK || !st) {
          sqlite3_finalize(st);
          continue;
        }
        // SQLite numbers parameters from 1, so binds[i] goes to i + 1. A negative literal index
        // means no literal belongs to it, and the parameter stays NULL.
        for (size_t i = 0; i < tr.binds.size(); ++i) {
          const Bind& b = tr.binds[i];
          const Token* t = b.literal >= 0 && static_cast<size_t>(b.literal) < l.size() ? l[b.literal] : nullptr;
          if (b.literal >= 0 && !t) __builtin_trap();  // a parameter with no literal
          if (t) sqlite3_bind_text(st, static_cast<int>(i + 1), t->text.data(), static_cast<int>(t->text.size()), SQLITE_TRANSIENT);
        }
        int steps = 0;
        // Progress is called about every 1000 virtual machine instructions and stops the statement
        // once its count passes 2000, near two million instructions. The count starts again at
        // zero for each statement.
        sqlite3_progress_handler(db, 1000, Progress, &steps);
        for (int rows = 0; rows < 50 && sqlite3_step(st) == SQLITE_ROW; ++rows) {
        }
        // The handler holds the address of steps, so it is removed before that variable goes out
        // of scope.
        sqlite3_progress_handler(db, 0, nullptr, nullptr);
        sqlite3_finalize(st);
      }
    }
    sqlite3_exec(db, "ROLLBACK TO fuzz; RELEASE fuzz", nullptr, nullptr, nullptr);
  } catch (const SqlError&) {
    // When the scan or Tokenize threw, no savepoint is open yet; SQLite then only reports an
    // error, which is ignored.
    sqlite3_exec(db, "ROLLBACK TO fuzz; RELEASE fuzz", nullptr, nullptr, nullptr);
  }
  return 0;
}
