// The system's typical statements through the layer, against the same work
// done directly on SQLite with prepared statements, each in one transaction.
#include <benchmark/benchmark.h>
#include <sqlite3.h>
#include <stdlib.h>

#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <string>
#include <vector>

#include "bench/WideRows.h"
#include "common/VyDbRd.h"
#include "platform/sqlserver/Connection.h"
#include "platform/sqlserver/Functions.h"
#include "platform/text/Gbk.h"

namespace {

// Also the number of prepared statement texts, so an index taken modulo kRows hits an existing
// customer.
constexpr int kRows = 5000;

std::string Root() {
  // The first call makes the folder and sets the environment, and later calls return the same
  // path. Layer and Direct both come through here before they open anything.
  static std::string root = [] {
    char tmpl[] = "/tmp/vydl-bench-XXXXXX";
    std::string r = mkdtemp(tmpl);
    static const std::string* keep = new std::string(r);  // outlives the statics
    std::atexit([] {
      std::error_code ec;
      std::filesystem::remove_all(*keep, ec);
    });
    setenv("VYDL_DATA_DIR", r.c_str(), 1);
    setenv("XDG_CONFIG_HOME", (r + "/config").c_str(), 1);
    return r;
  }();
  return root;
}

std::string Ho(int i) { return vy::Format("%08d", i); }
// Row 7 gives "0107007". There are 50 prefixes from 0100 to 0149 with 100 rows each, and since
// 1,000 is a multiple of 50, the codes repeat every 1,000 rows, so each one occurs five times.
// Code pads the 7 characters to the 12 of the column.
std::string Ko(int i) { return vy::Format("%04d%03d", 100 + i % 50, i % 1000); }
// KO as its CHAR(12) column stores it.
std::string Code(int i) { return Ko(i) + std::string(5, ' '); }

// OPNO2, T2 and BC1 are left out by the inserts below, so they stay null until the update
// benchmark fills them.
const char* kCreate =
    "CREATE TABLE DLDF(HO Char(8),KO Char(12),MT Char(6),OPNO2 Char(3),T2 Char(8),YE Numeric(14,2),"
    "JBDF Numeric(14,2),DLDF Numeric(14,2),LLDF Numeric(14,2),DJDF Numeric(14,2),DYDL Numeric(14,2),"
    "QTDF Numeric(14,2),BC1 Numeric(14,2))";

vy::sql::Connection& Layer() {
  // Built by the first call and never deleted, so the connection can't be destroyed while other
  // statics still need it.
  static vy::sql::Connection* c = [] {
    Root();
    // A connection to master that lives only as long as this function, used to create the database
    // the lasting connection then opens.
    vy::sql::Connection m;
    m.OpenEx("DSN=MQIS;UID=sa;PWD=;DATABASE=master");
    m.ExecuteSQL("Create Database dld00012005");
    auto* db = new vy::sql::Connection;
    db->OpenEx("DSN=MQIS;UID=sa;PWD=;DATABASE=dld00012005");
    db->ExecuteSQL(kCreate);
    // HO serves the keyed update and select, KO the prefix scan. Direct has the same two, so
    // neither side gets a better plan from its indexes.
    db->ExecuteSQL("CREATE INDEX DLDF1 ON DLDF(HO)");
    db->ExecuteSQL("CREATE INDEX DLDF2 ON DLDF(KO)");
    // One transaction for all 5,000 rows; otherwise each insert would commit by itself and the
    // set-up would take far longer.
    db->BeginTrans();
    // Row 250 gets HO '00000250', KO '0100250' and YE 2.50, with the other three charges at 1.50,
    // 2.25 and 0.50.
    for (int i = 0; i < kRows; ++i)
      db->ExecuteSQL(vy::Format("Insert Into DLDF(HO,KO,MT,YE,JBDF,DLDF,LLDF,DJDF,DYDL,QTDF) "
                                "Values('%s','%s','200503',%lf,%lf,%lf,%lf,0,0,0)",
                                Ho(i).c_str(), Ko(i).c_str(), i * 0.01, 1.5, 2.25, 0.5));
    db->CommitTrans();
    return db;
  }();
  return *c;
}

// The floor: the same table as the layer creates it (CHAR with the SSCI
// collation, numbers in REAL_NUMERIC columns), the same indexes and the same
// stored values, written by hand with prepared statements.
sqlite3* Direct() {
  // A separate file in the same temporary folder, so work on one side never waits for a lock of
  // the other.
  static sqlite3* db = [] {
    sqlite3* d = nullptr;
    sqlite3_open((Root() + "/direct.db").c_str(), &d);
    // Must come before the table is created, because its columns name the SSCI collation.
    vy::sql::RegisterFunctions(d);
    // A negative cache size is counted in KiB, so this is 32 MiB.
    sqlite3_exec(d, "PRAGMA journal_mode=WAL; PRAGMA cache_size=-32768", nullptr, nullptr, nullptr);
    // The script ends with BEGIN, which opens the transaction for the inserts below; the COMMIT
    // after the loop closes it.
    sqlite3_exec(d,
                 "CREATE TABLE DLDF(HO CHAR(8) COLLATE SSCI,KO CHAR(12) COLLATE SSCI,MT CHAR(6) COLLATE SSCI,"
                 "OPNO2 CHAR(3) COLLATE SSCI,T2 CHAR(8) COLLATE SSCI,YE REAL_NUMERIC(14,2),JBDF REAL_NUMERIC(14,2),"
                 "DLDF REAL_NUMERIC(14,2),LLDF REAL_NUMERIC(14,2),DJDF REAL_NUMERIC(14,2),DYDL REAL_NUMERIC(14,2),"
                 "QTDF REAL_NUMERIC(14,2),BC1 REAL_NUMERIC(14,2));"
                 "CREATE INDEX DLDF1 ON DLDF(HO); CREATE INDEX DLDF2 ON DLDF(KO); BEGIN",
                 nullptr, nullptr, nullptr);
    sqlite3_stmt* st = nullptr;
    sqlite3_prepare_v2(d, "INSERT INTO DLDF(HO,KO,MT,YE,JBDF,DLDF,LLDF,DJDF,DYDL,QTDF) VALUES(?,?,'200503',?,?,?,?,0,0,0)",
                       -1, &st, nullptr);
    for (int i = 0; i < kRows; ++i) {
      // The bound text is a temporary that is gone when this line ends, so SQLite has to make its
      // own copy.
      sqlite3_bind_text(st, 1, Ho(i).c_str(), -1, SQLITE_TRANSIENT);
      sqlite3_bind_text(st, 2, Code(i).c_str(), -1, SQLITE_TRANSIENT);
      // Dividing gives the double nearest to the cent amount, while i * 0.01 can miss it in the
      // last bit. On the layer's side the text has six decimals, which hides that difference.
      sqlite3_bind_double(st, 3, i / 100.0);
      sqlite3_bind_double(st, 4, 1.5);
      sqlite3_bind_double(st, 5, 2.25);
      sqlite3_bind_double(st, 6, 0.5);
      sqlite3_step(st);
      sqlite3_reset(st);
    }
    sqlite3_finalize(st);
    sqlite3_exec(d, "COMMIT", nullptr, nullptr, nullptr);
    return d;
  }();
  return db;
}

// The statements are formatted before the clock runs: the benchmark measures
// the layer, not printf.
std::vector<std::string> Texts(const char* fmt, int n, int kind) {
  // The kind picks the arguments and has to fit the format: 0 for the update, 1 for the insert, 2
  // for the select by customer and month, 3 for the code prefix. Another kind gives an empty list,
  // on which the callers' index would fail.
  std::vector<std::string> v;
  for (int i = 0; i < n; ++i) {
    if (kind == 0) v.push_back(vy::Format(fmt, "101", "20050315", Ho(i).c_str(), "200503"));
    if (kind == 1) v.push_back(vy::Format(fmt, Ho(i).c_str(), Ko(i).c_str(), i * 0.01, 1.5, 2.25, 0.5));
    if (kind == 2) v.push_back(vy::Format(fmt, Ho(i).c_str(), "200503"));
    if (kind == 3) v.push_back(vy::Format(fmt, 100 + i % 50));
  }
  return v;
}

// Made ahead for the same reason as the texts, so that the direct side doesn't pay for formatting
// its keys either.
std::vector<std::string> Keys(int n) {
  std::vector<std::string> v;
  for (int i = 0; i < n; ++i) v.push_back(Ho(i));
  return v;
}

// One kind of statement on both sides: a transaction around many of them,
// and the i-th statement through the layer or written for SQLite.
struct Work {
  virtual ~Work() = default;
  virtual void Begin() = 0;
  virtual void End() = 0;
  // Inside the derived types these two names hide the functions Layer and Direct, which is why the
  // connections are reached as ::Layer() and ::Direct(). The index keeps growing through a run, so
  // an implementation has to wrap it to its own data or ignore it.
  virtual void Layer(int i) = 0;
  virtual void Direct(int i) = 0;
  // Statements in one turn of Both, and rows each one reads.
  virtual int Turn() const { return 250; }
  virtual int Rows() const { return 1; }
};

// Direct creates its tables on first use, so they exist before the statement is compiled. The
// statements are never finalized, as the objects holding them live until the process ends.
sqlite3_stmt* Prepare(const char* sql) {
  sqlite3_stmt* st = nullptr;
  sqlite3_prepare_v2(Direct(), sql, -1, &st, nullptr);
  return st;
}

// --- a DLDF-like UPDATE per customer ----------------------------------------

struct UpdateWork final : Work {
  // Running this again changes nothing more, since it writes the same values each time. For row
  // 250 the sum is 2.50 + 1.50 + 2.25 + 0.50 = 6.75.
  std::vector<std::string> texts = Texts(
      "Update DLDF Set BC1=YE+JBDF+DLDF+LLDF+DJDF+DYDL+QTDF,OPNO2='%s',T2='%s' Where HO='%s' And MT='%s'", kRows, 0);
  std::vector<std::string> keys = Keys(kRows);
  // The rounding to two places is written out here, because the direct table doesn't get the
  // Numeric(14,2) handling that the layer gives the same sum.
  sqlite3_stmt* st = Prepare(
      "UPDATE DLDF SET BC1=round(YE+JBDF+DLDF+LLDF+DJDF+DYDL+QTDF,2),OPNO2=?,T2=? WHERE HO=? AND MT=?");
  void Begin() override {
    ::Layer().BeginTrans();
    sqlite3_exec(::Direct(), "BEGIN", nullptr, nullptr, nullptr);
  }
  void End() override {
    ::Layer().CommitTrans();
    sqlite3_exec(::Direct(), "COMMIT", nullptr, nullptr, nullptr);
  }
  // Statement 5,000 starts again at customer 0.
  void Layer(int i) override { ::Layer().ExecuteSQL(texts[i % kRows]); }
  void Direct(int i) override {
    // Literals outlive the statement, so they are bound without a copy, unlike the keys below.
    sqlite3_bind_text(st, 1, "101", -1, SQLITE_STATIC);
    sqlite3_bind_text(st, 2, "20050315", -1, SQLITE_STATIC);
    sqlite3_bind_text(st, 3, keys[i % kRows].c_str(), -1, SQLITE_TRANSIENT);
    sqlite3_bind_text(st, 4, "200503", -1, SQLITE_STATIC);
    sqlite3_step(st);
    // Makes the statement ready for the next call; without it the old run would still be open when
    // new values are bound.
    sqlite3_reset(st);
  }
};

// --- an INSERT per row ------------------------------------------------------

struct InsertWork final : Work {
  // The month is 200504, so these rows never match the update and select benchmarks, which ask for
  // 200503. After 5,000 statements the same rows come again, which works because neither index is
  // unique.
  std::vector<std::string> texts = Texts(
      "Insert Into DLDF(HO,KO,MT,YE,JBDF,DLDF,LLDF,DJDF,DYDL,QTDF) Values('%s','%s','200504',%lf,%lf,%lf,%lf,0,0,0)",
      kRows, 1);
  std::vector<std::string> keys = Keys(kRows);
  // The direct side writes the stored form itself, so it needs the codes with their padding, while
  // the layer's texts carry the bare 7 characters.
  std::vector<std::string> codes = [] {
    std::vector<std::string> v;
    for (int i = 0; i < kRows; ++i) v.push_back(Code(i));
    return v;
  }();
  sqlite3_stmt* st =
      Prepare("INSERT INTO DLDF(HO,KO,MT,YE,JBDF,DLDF,LLDF,DJDF,DYDL,QTDF) VALUES(?,?,'200504',?,?,?,?,0,0,0)");
  void Begin() override {
    ::Layer().BeginTrans();
    sqlite3_exec(::Direct(), "BEGIN", nullptr, nullptr, nullptr);
  }
  // Rolled back on both sides, unlike in the other kinds, so the table is at its 5,000 rows again
  // for the benchmarks that follow.
  void End() override {
    ::Layer().Rollback();
    sqlite3_exec(::Direct(), "ROLLBACK", nullptr, nullptr, nullptr);
  }
  void Layer(int i) override { ::Layer().ExecuteSQL(texts[i % kRows]); }
  void Direct(int i) override {
    int k = i % kRows;
    sqlite3_bind_text(st, 1, keys[k].c_str(), -1, SQLITE_TRANSIENT);
    sqlite3_bind_text(st, 2, codes[k].c_str(), -1, SQLITE_TRANSIENT);
    sqlite3_bind_double(st, 3, k / 100.0);
    sqlite3_bind_double(st, 4, 1.5);
    sqlite3_bind_double(st, 5, 2.25);
    sqlite3_bind_double(st, 6, 0.5);
    sqlite3_step(st);
    sqlite3_reset(st);
  }
};

// --- a keyed SELECT of one value --------------------------------------------

struct SelectWork final : Work {
  std::vector<std::string> texts = Texts("Select DLDF From DLDF Where HO='%s' And MT='%s'", kRows, 2);
  std::vector<std::string> keys = Keys(kRows);
  sqlite3_stmt* st = Prepare("SELECT DLDF FROM DLDF WHERE HO=? AND MT=?");
  // Both sides add the value they read, and End passes the sum on, so that no read can be dropped
  // as unused.
  double sum = 0;
  void Begin() override {
    ::Layer().BeginTrans();
    sqlite3_exec(::Direct(), "BEGIN", nullptr, nullptr, nullptr);
  }
  void End() override {
    ::Layer().CommitTrans();
    sqlite3_exec(::Direct(), "COMMIT", nullptr, nullptr, nullptr);
    benchmark::DoNotOptimize(sum);
  }
  void Layer(int i) override {
    // Made anew for each statement, so opening and closing the record set is part of the measured
    // cost.
    vy::sql::RecordSet rs(&::Layer());
    rs.Open(texts[i % kRows]);
    if (!rs.IsEOF()) sum += rs.GetDouble(0);
  }
  void Direct(int i) override {
    sqlite3_bind_text(st, 1, keys[i % kRows].c_str(), -1, SQLITE_TRANSIENT);
    sqlite3_bind_text(st, 2, "200503", -1, SQLITE_STATIC);
    // A single step is enough, as one row matches a customer and month; the reset then closes the
    // cursor.
    if (sqlite3_step(st) == SQLITE_ROW) sum += sqlite3_column_double(st, 0);
    sqlite3_reset(st);
  }
};

// --- a LIKE 'prefix%' scan on an indexed code -------------------------------

struct LikeWork final : Work {
  // One text for each of the 50 prefixes; the doubled percent sign leaves a single one, as in
  // '0100%'. Each text finds 100 rows.
  std::vector<std::string> texts = Texts("Select HO,DLDF From DLDF Where KO Like '%04d%%'", 50, 3);
  // The best plain SQLite can do with an index: the prefix as a range.
  sqlite3_stmt* st = Prepare("SELECT HO,DLDF FROM DLDF WHERE KO>=? AND KO<?");
  // By bytes, "0100" followed by 0xFF comes after each code that starts with 0100 and before
  // "0101", so the range from "0100" up to it holds just that prefix.
  std::vector<std::pair<std::string, std::string>> ranges = [] {
    std::vector<std::pair<std::string, std::string>> v;
    for (int i = 0; i < 50; ++i) v.push_back({vy::Format("%04d", 100 + i), vy::Format("%04d", 100 + i) + "\xFF"});
    return v;
  }();
  // Total length of the HO values read, added to by both sides so that each fetches the text of
  // every row.
  long n = 0;
  void Begin() override {
    ::Layer().BeginTrans();
    sqlite3_exec(::Direct(), "BEGIN", nullptr, nullptr, nullptr);
  }
  void End() override {
    ::Layer().CommitTrans();
    sqlite3_exec(::Direct(), "COMMIT", nullptr, nullptr, nullptr);
    benchmark::DoNotOptimize(n);
  }
  void Layer(int i) override {
    vy::sql::RecordSet rs(&::Layer());
    rs.Open(texts[i % 50]);
    for (; !rs.IsEOF(); rs.MoveNext()) n += rs.GetText(0).size();
  }
  void Direct(int i) override {
    const auto& r = ranges[i % 50];
    sqlite3_bind_text(st, 1, r.first.c_str(), -1, SQLITE_TRANSIENT);
    sqlite3_bind_text(st, 2, r.second.c_str(), -1, SQLITE_TRANSIENT);
    while (sqlite3_step(st) == SQLITE_ROW) n += sqlite3_column_bytes(st, 0);
    sqlite3_reset(st);
  }
};


// --- many rows of many columns read through the record set -----------------
// What a row costs the system's reader (CVyDbRd: integers, numbers and
// texts bound by position, texts cut and trimmed) against sqlite3_column_*
// into the same arrays, on a table of 20 columns and 1,000 rows.

using vybench::kWideInts, vybench::kWideNums, vybench::kWideRows, vybench::kWideTexts;

// The layer's table through the layer; the direct side's, of the same
// types, collation and rows as stored, by prepared inserts.
void CreateWide(vy::sql::Connection& db, sqlite3* d) {
  vybench::CreateWideThroughLayer(db);
  std::string direct = "CREATE TABLE WIDE(";
  // Integers come first, then numbers, then texts, and only the very first column goes without a
  // comma. The reading and binding loops rely on the same order.
  for (int c = 0; c < kWideInts; ++c) direct += vy::Format("%sI%d INT", c ? "," : "", c);
  for (int c = 0; c < kWideNums; ++c) direct += vy::Format(",N%d REAL_NUMERIC(14,2)", c);
  for (int c = 0; c < kWideTexts; ++c) direct += vy::Format(",S%d CHAR(%d) COLLATE SSCI", c, vybench::WideTextWidth(c));
  direct += ")";
  sqlite3_exec(d, direct.c_str(), nullptr, nullptr, nullptr);
  std::string marks;
  // One mark for each column: three columns would give "?,?,?".
  for (int c = 0; c < kWideInts + kWideNums + kWideTexts; ++c) marks += c ? ",?" : "?";
  sqlite3_stmt* st = nullptr;
  sqlite3_prepare_v2(d, ("INSERT INTO WIDE(" + vybench::WideColumns() + ") VALUES(" + marks + ")").c_str(), -1, &st,
                     nullptr);
  sqlite3_exec(d, "BEGIN", nullptr, nullptr, nullptr);
  for (int i = 0; i < kWideRows; ++i) {
    // Parameters count from 1, and p runs on through the three loops, so each value lands on the
    // column of its kind.
    int p = 1;
    for (int c = 0; c < kWideInts; ++c, ++p) sqlite3_bind_int(st, p, i * (c + 1));
    for (int c = 0; c < kWideNums; ++c, ++p) {
      int whole, cents;
      // A false result stands for a null, which keeps the null branch of both readers in the
      // measurement. Otherwise 12 and 34 become 12.34.
      if (vybench::WideNumber(i, c, &whole, &cents))
        sqlite3_bind_double(st, p, whole + cents / 100.0);
      else
        sqlite3_bind_null(st, p);
    }
    for (int c = 0; c < kWideTexts; ++c, ++p) {
      std::string t = vybench::WideText(i, c);
      t.resize(static_cast<size_t>(vybench::WideTextWidth(c)), ' ');  // as the CHAR(n) column stores it
      sqlite3_bind_text(st, p, t.c_str(), -1, SQLITE_TRANSIENT);
    }
    sqlite3_step(st);
    sqlite3_reset(st);
  }
  sqlite3_finalize(st);
  sqlite3_exec(d, "COMMIT", nullptr, nullptr, nullptr);
}

struct RowsWork final : Work {
  // Has to be declared before st, because members are set up in this order and the initializer of
  // st uses it.
  std::string select = "Select " + vybench::WideColumns() + " From WIDE";
  // The table is created and filled on both sides before the statement is compiled, since
  // compiling against a missing table fails. The creates up to its single construction, so WIDE is
  // made once.
  sqlite3_stmt* st = [this] {
    CreateWide(::Layer(), ::Direct());
    return Prepare(select.c_str());
  }();
  CVyDbRd rd{kWideInts, kWideNums, kWideTexts, &::Layer()};
  // the direct reader's arrays, as CVyDbRd's
  std::vector<int32_t> ints = std::vector<int32_t>(kWideInts);
  std::vector<double> nums = std::vector<double>(kWideNums);
  std::vector<std::string> texts = std::vector<std::string>(kWideTexts);
  long n = 0;
  // One statement already reads the whole table, so 5 make a turn long enough to time; 250 would
  // mean 250,000 rows.
  int Turn() const override { return 5; }
  int Rows() const override { return kWideRows; }
  void Begin() override {
    ::Layer().BeginTrans();
    sqlite3_exec(::Direct(), "BEGIN", nullptr, nullptr, nullptr);
  }
  void End() override {
    ::Layer().CommitTrans();
    sqlite3_exec(::Direct(), "COMMIT", nullptr, nullptr, nullptr);
    benchmark::DoNotOptimize(n);
  }
  // The index is ignored, as each call runs the same query over the whole table. One value of each
  // kind goes into n, just as on the direct side.
  void Layer(int) override {
    for (rd.OpenSql(select); !rd.IsEOF(); rd.MoveNext())
      n += rd.m_nValues[0] + static_cast<long>(rd.m_dValues[0]) + static_cast<long>(rd.m_sValues[1].size());
    rd.Close();
  }
  void Direct(int) override {
    while (sqlite3_step(st) == SQLITE_ROW) {
      int col = 0;
      for (int c = 0; c < kWideInts; ++c, ++col) {
        // The type is looked at before the value is converted, because a conversion can make it
        // meaningless. Nulls become the marker values that CVyDbRd's users know.
        sqlite3_value* v = sqlite3_column_value(st, col);
        ints[c] = sqlite3_value_type(v) == SQLITE_NULL ? kVyNullInt : sqlite3_value_int(v);
      }
      for (int c = 0; c < kWideNums; ++c, ++col) {
        sqlite3_value* v = sqlite3_column_value(st, col);
        nums[c] = sqlite3_value_type(v) == SQLITE_NULL ? kVyNullDouble : sqlite3_value_double(v);
      }
      for (int c = 0; c < kWideTexts; ++c, ++col) {
        sqlite3_value* v = sqlite3_column_value(st, col);
        // The text is asked for before its length, so that the byte count belongs to this form of
        // the value. A null gives a null pointer and length 0.
        const char* t = reinterpret_cast<const char*>(sqlite3_value_text(v));
        size_t len = t ? static_cast<size_t>(sqlite3_value_bytes(v)) : 0;
        while (len > 0 && t[len - 1] == ' ') --len;
        // Assigning into the same string reuses its memory from row to row.
        texts[c].assign(t ? t : "", len);
      }
      n += ints[0] + static_cast<long>(nums[0]) + static_cast<long>(texts[1].size());
    }
    sqlite3_reset(st);
  }
};

// One object for each kind of work, shared by its benchmarks and made on first use. The library
// may call a benchmark several times while it looks for an iteration count, and the texts,
// statements and tables are not built again for that.
template <class W>
W& The() {
  // Sets up the data folder and the layer's table before the constructor of W prepares anything.
  Layer();
  static W* w = new W;
  return *w;
}

// The transaction is opened before the timed loop and closed after it, so the figure is the cost
// of a statement without that of the commit.
template <class W>
void LayerSide(benchmark::State& state) {
  W& w = The<W>();
  w.Begin();
  int i = 0;
  for (auto _ : state) w.Layer(i++);
  w.End();
  state.SetItemsProcessed(state.iterations());
}

template <class W>
void DirectSide(benchmark::State& state) {
  // Begin and End work on both sides, so the layer has an idle transaction open meanwhile.
  W& w = The<W>();
  w.Begin();
  int i = 0;
  for (auto _ : state) w.Direct(i++);
  w.End();
  state.SetItemsProcessed(state.iterations());
}

// CPU time of this thread only: waiting for the disk and time given to other processes don't
// count.
double ThreadSeconds() {
  timespec t;
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
  return static_cast<double>(t.tv_sec) + t.tv_nsec * 1e-9;
}

// Both sides in turns of the same statements, so that both meet the same
// load of the machine: "x_direct" is the layer's speed as a part of the
// direct one's (1 is as fast), from the CPU time of each side.
template <class W>
void Both(benchmark::State& state) {
  // Each turn sends statements i to i + 249 through the layer and then the same ones to SQLite, so
  // both sides do equal work on equal rows. The next turn goes on from i + 250.
  W& w = The<W>();
  const int kTurn = w.Turn();
  double layer = 0, direct = 0;
  int i = 0;
  w.Begin();
  for (auto _ : state) {
    double t0 = ThreadSeconds();
    for (int k = 0; k < kTurn; ++k) w.Layer(i + k);
    double t1 = ThreadSeconds();
    for (int k = 0; k < kTurn; ++k) w.Direct(i + k);
    double t2 = ThreadSeconds();
    layer += t1 - t0;
    direct += t2 - t1;
    i += kTurn;
  }
  w.End();
  // A layer that needs 20 us where SQLite needs 5 gives 0.25.
  state.counters["x_direct"] = direct / layer;
  // By now i is the number of statements each side has run: 4 turns of 250 taking 0.02 s make 20
  // us each.
  state.counters["layer_us"] = layer * 1e6 / i;
  state.counters["direct_us"] = direct * 1e6 / i;
  // Only work that reads many rows gets a cost for each row; for the others it would repeat the
  // figures above.
  if (w.Rows() > 1) {
    state.counters["layer_row_us"] = layer * 1e6 / i / w.Rows();
    state.counters["direct_row_us"] = direct * 1e6 / i / w.Rows();
  }
}

BENCHMARK(LayerSide<UpdateWork>)->Name("LayerUpdate");
BENCHMARK(DirectSide<UpdateWork>)->Name("DirectUpdate");
BENCHMARK(Both<UpdateWork>)->Name("Update");
BENCHMARK(LayerSide<InsertWork>)->Name("LayerInsert");
BENCHMARK(DirectSide<InsertWork>)->Name("DirectInsert");
BENCHMARK(Both<InsertWork>)->Name("Insert");
BENCHMARK(LayerSide<SelectWork>)->Name("LayerSelect");
BENCHMARK(DirectSide<SelectWork>)->Name("DirectSelect");
BENCHMARK(Both<SelectWork>)->Name("Select");
BENCHMARK(LayerSide<LikeWork>)->Name("LayerLikeScan");
BENCHMARK(DirectSide<LikeWork>)->Name("DirectLikeScan");
BENCHMARK(Both<LikeWork>)->Name("LikeScan");
// Has no separate runs for each side, as the comparison in turns already reports the cost of a
// statement and of a row.
BENCHMARK(Both<RowsWork>)->Name("Rows");

}  // namespace

// No set-up is needed here: the first benchmark to use a kind of work builds the databases it
// needs, so a filtered run pays only for its own.
BENCHMARK_MAIN();
