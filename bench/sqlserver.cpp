// The system's typical statements through the layer, against the same work
// done directly on SQLite with prepared statements, each in one transaction.
#include <benchmark/benchmark.h>
#include <sqlite3.h>
#include <stdlib.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/sqlserver/Connection.h"
#include "platform/text/Gbk.h"

namespace {

constexpr int kRows = 5000;

std::string Root() {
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
std::string Ko(int i) { return vy::Format("%04d%03d", 100 + i % 50, i % 1000); }

const char* kCreate =
    "CREATE TABLE DLDF(HO Char(8),KO Char(12),MT Char(6),OPNO2 Char(3),T2 Char(8),YE Numeric(14,2),"
    "JBDF Numeric(14,2),DLDF Numeric(14,2),LLDF Numeric(14,2),DJDF Numeric(14,2),DYDL Numeric(14,2),"
    "QTDF Numeric(14,2),BC1 Numeric(14,2))";

vy::sql::Connection& Layer() {
  static vy::sql::Connection* c = [] {
    Root();
    vy::sql::Connection m;
    m.OpenEx("DSN=MQIS;UID=sa;PWD=;DATABASE=master");
    m.ExecuteSQL("Create Database dld00012005");
    auto* db = new vy::sql::Connection;
    db->OpenEx("DSN=MQIS;UID=sa;PWD=;DATABASE=dld00012005");
    db->ExecuteSQL(kCreate);
    db->ExecuteSQL("CREATE INDEX DLDF1 ON DLDF(HO)");
    db->ExecuteSQL("CREATE INDEX DLDF2 ON DLDF(KO)");
    db->BeginTrans();
    for (int i = 0; i < kRows; ++i)
      db->ExecuteSQL(vy::Format("Insert Into DLDF(HO,KO,MT,YE,JBDF,DLDF,LLDF,DJDF,DYDL,QTDF) "
                                "Values('%s','%s','200503',%lf,%lf,%lf,%lf,0,0,0)",
                                Ho(i).c_str(), Ko(i).c_str(), i * 0.01, 1.5, 2.25, 0.5));
    db->CommitTrans();
    return db;
  }();
  return *c;
}

sqlite3* Direct() {
  static sqlite3* db = [] {
    sqlite3* d = nullptr;
    sqlite3_open((Root() + "/direct.db").c_str(), &d);
    sqlite3_exec(d, "PRAGMA journal_mode=WAL", nullptr, nullptr, nullptr);
    sqlite3_exec(d,
                 "CREATE TABLE DLDF(HO TEXT,KO TEXT,MT TEXT,OPNO2 TEXT,T2 TEXT,YE REAL,JBDF REAL,DLDF REAL,LLDF "
                 "REAL,DJDF REAL,DYDL REAL,QTDF REAL,BC1 REAL);"
                 "CREATE INDEX DLDF1 ON DLDF(HO); CREATE INDEX DLDF2 ON DLDF(KO); BEGIN",
                 nullptr, nullptr, nullptr);
    sqlite3_stmt* st = nullptr;
    sqlite3_prepare_v2(d, "INSERT INTO DLDF(HO,KO,MT,YE,JBDF,DLDF,LLDF,DJDF,DYDL,QTDF) VALUES(?,?,'200503',?,?,?,?,0,0,0)",
                       -1, &st, nullptr);
    for (int i = 0; i < kRows; ++i) {
      sqlite3_bind_text(st, 1, Ho(i).c_str(), -1, SQLITE_TRANSIENT);
      sqlite3_bind_text(st, 2, Ko(i).c_str(), -1, SQLITE_TRANSIENT);
      sqlite3_bind_double(st, 3, i * 0.01);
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
  std::vector<std::string> v;
  for (int i = 0; i < n; ++i) {
    if (kind == 0) v.push_back(vy::Format(fmt, "101", "20050315", Ho(i).c_str(), "200503"));
    if (kind == 1) v.push_back(vy::Format(fmt, Ho(i).c_str(), Ko(i).c_str(), i * 0.01, 1.5, 2.25, 0.5));
    if (kind == 2) v.push_back(vy::Format(fmt, Ho(i).c_str(), "200503"));
    if (kind == 3) v.push_back(vy::Format(fmt, 100 + i % 50));
  }
  return v;
}

std::vector<std::string> Keys(int n) {
  std::vector<std::string> v;
  for (int i = 0; i < n; ++i) v.push_back(Ho(i));
  return v;
}

// --- a DLDF-like UPDATE per customer ----------------------------------------

void LayerUpdate(benchmark::State& state) {
  auto& db = Layer();
  static auto texts = Texts(
      "Update DLDF Set BC1=YE+JBDF+DLDF+LLDF+DJDF+DYDL+QTDF,OPNO2='%s',T2='%s' Where HO='%s' And MT='%s'", kRows, 0);
  db.BeginTrans();
  int i = 0;
  for (auto _ : state) db.ExecuteSQL(texts[i++ % kRows]);
  db.CommitTrans();
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(LayerUpdate);

void DirectUpdate(benchmark::State& state) {
  sqlite3* db = Direct();
  sqlite3_exec(db, "BEGIN", nullptr, nullptr, nullptr);
  sqlite3_stmt* st = nullptr;
  sqlite3_prepare_v2(db,
                     "UPDATE DLDF SET BC1=YE+JBDF+DLDF+LLDF+DJDF+DYDL+QTDF,OPNO2=?,T2=? WHERE HO=? AND MT=?", -1, &st,
                     nullptr);
  static auto keys = Keys(kRows);
  int i = 0;
  for (auto _ : state) {
    const std::string& ho = keys[i++ % kRows];
    sqlite3_bind_text(st, 1, "101", -1, SQLITE_STATIC);
    sqlite3_bind_text(st, 2, "20050315", -1, SQLITE_STATIC);
    sqlite3_bind_text(st, 3, ho.c_str(), -1, SQLITE_TRANSIENT);
    sqlite3_bind_text(st, 4, "200503", -1, SQLITE_STATIC);
    sqlite3_step(st);
    sqlite3_reset(st);
  }
  sqlite3_finalize(st);
  sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr);
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(DirectUpdate);

// --- an INSERT per row ------------------------------------------------------

void LayerInsert(benchmark::State& state) {
  auto& db = Layer();
  static auto texts = Texts(
      "Insert Into DLDF(HO,KO,MT,YE,JBDF,DLDF,LLDF,DJDF,DYDL,QTDF) Values('%s','%s','200504',%lf,%lf,%lf,%lf,0,0,0)",
      kRows, 1);
  db.BeginTrans();
  int i = 0;
  for (auto _ : state) db.ExecuteSQL(texts[i++ % kRows]);
  db.Rollback();
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(LayerInsert);

void DirectInsert(benchmark::State& state) {
  sqlite3* db = Direct();
  sqlite3_exec(db, "BEGIN", nullptr, nullptr, nullptr);
  sqlite3_stmt* st = nullptr;
  sqlite3_prepare_v2(db, "INSERT INTO DLDF(HO,KO,MT,YE,JBDF,DLDF,LLDF,DJDF,DYDL,QTDF) VALUES(?,?,'200504',?,?,?,?,0,0,0)",
                     -1, &st, nullptr);
  static auto keys = Keys(kRows);
  static std::vector<std::string> codes = [] {
    std::vector<std::string> v;
    for (int i = 0; i < kRows; ++i) v.push_back(Ko(i));
    return v;
  }();
  int i = 0;
  for (auto _ : state) {
    int k = i++ % kRows;
    sqlite3_bind_text(st, 1, keys[k].c_str(), -1, SQLITE_TRANSIENT);
    sqlite3_bind_text(st, 2, codes[k].c_str(), -1, SQLITE_TRANSIENT);
    sqlite3_bind_double(st, 3, k * 0.01);
    sqlite3_bind_double(st, 4, 1.5);
    sqlite3_bind_double(st, 5, 2.25);
    sqlite3_bind_double(st, 6, 0.5);
    sqlite3_step(st);
    sqlite3_reset(st);
  }
  sqlite3_finalize(st);
  sqlite3_exec(db, "ROLLBACK", nullptr, nullptr, nullptr);
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(DirectInsert);

// --- a keyed SELECT of one value --------------------------------------------

void LayerSelect(benchmark::State& state) {
  auto& db = Layer();
  static auto texts = Texts("Select DLDF From DLDF Where HO='%s' And MT='%s'", kRows, 2);
  db.BeginTrans();
  int i = 0;
  double sum = 0;
  for (auto _ : state) {
    vy::sql::RecordSet rs(&db);
    rs.Open(texts[i++ % kRows]);
    if (!rs.IsEOF()) sum += rs.GetDouble(0);
  }
  db.CommitTrans();
  benchmark::DoNotOptimize(sum);
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(LayerSelect);

void DirectSelect(benchmark::State& state) {
  sqlite3* db = Direct();
  sqlite3_exec(db, "BEGIN", nullptr, nullptr, nullptr);
  sqlite3_stmt* st = nullptr;
  sqlite3_prepare_v2(db, "SELECT DLDF FROM DLDF WHERE HO=? AND MT=?", -1, &st, nullptr);
  static auto keys = Keys(kRows);
  int i = 0;
  double sum = 0;
  for (auto _ : state) {
    const std::string& ho = keys[i++ % kRows];
    sqlite3_bind_text(st, 1, ho.c_str(), -1, SQLITE_TRANSIENT);
    sqlite3_bind_text(st, 2, "200503", -1, SQLITE_STATIC);
    if (sqlite3_step(st) == SQLITE_ROW) sum += sqlite3_column_double(st, 0);
    sqlite3_reset(st);
  }
  sqlite3_finalize(st);
  sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr);
  benchmark::DoNotOptimize(sum);
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(DirectSelect);

// --- a LIKE 'prefix%' scan on an indexed code -------------------------------

void LayerLikeScan(benchmark::State& state) {
  auto& db = Layer();
  static auto texts = Texts("Select HO,DLDF From DLDF Where KO Like '%04d%%'", 50, 3);
  db.BeginTrans();
  int i = 0;
  long n = 0;
  for (auto _ : state) {
    vy::sql::RecordSet rs(&db);
    rs.Open(texts[i++ % 50]);
    for (; !rs.IsEOF(); rs.MoveNext()) n += rs.GetText(0).size();
  }
  db.CommitTrans();
  benchmark::DoNotOptimize(n);
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(LayerLikeScan);

void DirectLikeScan(benchmark::State& state) {
  sqlite3* db = Direct();
  sqlite3_exec(db, "BEGIN", nullptr, nullptr, nullptr);
  sqlite3_stmt* st = nullptr;
  // The best plain SQLite can do with an index: the prefix as a range.
  sqlite3_prepare_v2(db, "SELECT HO,DLDF FROM DLDF WHERE KO>=? AND KO<?", -1, &st, nullptr);
  static std::vector<std::pair<std::string, std::string>> ranges = [] {
    std::vector<std::pair<std::string, std::string>> v;
    for (int i = 0; i < 50; ++i) v.push_back({vy::Format("%04d", 100 + i), vy::Format("%04d", 100 + i) + "\xFF"});
    return v;
  }();
  int i = 0;
  long n = 0;
  for (auto _ : state) {
    const std::string& lo = ranges[i % 50].first;
    const std::string& hi = ranges[i++ % 50].second;
    sqlite3_bind_text(st, 1, lo.c_str(), -1, SQLITE_TRANSIENT);
    sqlite3_bind_text(st, 2, hi.c_str(), -1, SQLITE_TRANSIENT);
    while (sqlite3_step(st) == SQLITE_ROW) n += sqlite3_column_bytes(st, 0);
    sqlite3_reset(st);
  }
  sqlite3_finalize(st);
  sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr);
  benchmark::DoNotOptimize(n);
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(DirectLikeScan);

}  // namespace

BENCHMARK_MAIN();
