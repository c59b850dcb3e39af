// The system's typical statements through the layer on a PostgreSQL data
// source, against the same work sent straight through libpq as prepared
// statements on the same table, indexes and collation (the keys ss_key()
// that the layer's text indexes hold), each in one transaction. The
// benchmark starts its own throwaway server (scripts/pg-throwaway) and
// removes it at the end. "Update" and "Insert" run the sides in turns,
// also against the direct statements under a savepoint each.
#include <benchmark/benchmark.h>
#include <libpq-fe.h>
#include <unistd.h>

#include <cctype>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <utility>
#include <vector>

#include "bench/PgThrowaway.h"
#include "bench/WideRows.h"
#include "common/VyDbRd.h"
#include "platform/paths/Paths.h"
#include "platform/sqlserver/Connection.h"
#include "platform/sqlserver/Engine.h"
#include "platform/text/Gbk.h"

namespace {

constexpr int kRows = 5000;
constexpr const char* kDb = "dld00012005";

std::string g_root, g_cluster;

void Stop() {
  if (!g_cluster.empty()) {
    if (!vybench::StopThrowawayServer(g_cluster)) std::fprintf(stderr, "the throwaway server did not stop\n");
  }
  std::error_code ec;
  if (!g_root.empty()) std::filesystem::remove_all(g_root, ec);
}

// The throwaway server, named as data source PG.
bool Start() {
  const char* tmp = std::getenv("TMPDIR");
  std::string tmpl = std::string(tmp && *tmp ? tmp : "/tmp") + "/vydl-bench-pg-XXXXXX";
  if (!mkdtemp(tmpl.data())) return false;
  g_root = tmpl;
  setenv("VYDL_DATA_DIR", g_root.c_str(), 1);
  setenv("XDG_CONFIG_HOME", (g_root + "/config").c_str(), 1);
  g_cluster = vybench::StartThrowawayServer();
  return !g_cluster.empty();
}

std::string Ho(int i) { return vy::Format("%08d", i); }
std::string Ko(int i) { return vy::Format("%04d%03d", 100 + i % 50, i % 1000); }

const char* kCreate =
    "CREATE TABLE DLDF(HO Char(8),KO Char(12),MT Char(6),OPNO2 Char(3),T2 Char(8),YE Numeric(14,2),"
    "JBDF Numeric(14,2),DLDF Numeric(14,2),LLDF Numeric(14,2),DJDF Numeric(14,2),DYDL Numeric(14,2),"
    "QTDF Numeric(14,2),BC1 Numeric(14,2))";

vy::sql::Connection& Layer() {
  static vy::sql::Connection* c = [] {
    vy::sql::Connection m;
    m.OpenEx("DSN=PG;UID=postgres;PWD=;DATABASE=master");
    m.ExecuteSQL(std::string("Create Database ") + kDb);
    auto* db = new vy::sql::Connection;
    db->OpenEx(std::string("DSN=PG;UID=postgres;PWD=;DATABASE=") + kDb);
    db->ExecuteSQL(kCreate);
    db->ExecuteSQL("CREATE INDEX DLDF1 ON DLDF(HO)");
    db->ExecuteSQL("CREATE INDEX DLDF2 ON DLDF(KO)");
    db->BeginTrans();
    for (int i = 0; i < kRows; ++i)
      db->ExecuteSQL(vy::Format("Insert Into DLDF(HO,KO,MT,YE,JBDF,DLDF,LLDF,DJDF,DYDL,QTDF) "
                                "Values('%s','%s','200503',%lf,%lf,%lf,%lf,0,0,0)",
                                Ho(i).c_str(), Ko(i).c_str(), i * 0.01, 1.5, 2.25, 0.5));
    db->CommitTrans();
    db->engine()->RefreshStatistics();
    return db;
  }();
  return *c;
}

// Another client of the same database.
PGconn* Direct() {
  static PGconn* c = [] {
    Layer();
    std::string uri = "postgresql:///" + std::string(kDb) + "?host=" + g_cluster + "&port=5433&user=postgres";
    PGconn* pc = PQconnectdb(uri.c_str());
    if (PQstatus(pc) != CONNECTION_OK) std::fprintf(stderr, "%s", PQerrorMessage(pc));
    PQclear(PQexec(pc, "SET client_encoding=GBK"));
    return pc;
  }();
  return c;
}

void Run(PGconn* c, const char* sql) { PQclear(PQexec(c, sql)); }
void Prepare(PGconn* c, const char* name, const char* sql) { PQclear(PQprepare(c, name, sql, 0, nullptr)); }

// A customer's charges of the inserted rows: each its own.
double Jb(int i) { return 1.5 + (i % 40) * 0.25; }
double Dl(int i) { return 2.25 + (i % 30) * 0.5; }
double Ll(int i) { return 0.5 + (i % 20) * 0.05; }

std::vector<std::string> Texts(const char* fmt, int n, int kind) {
  std::vector<std::string> v;
  for (int i = 0; i < n; ++i) {
    if (kind == 0) v.push_back(vy::Format(fmt, "101", "20050315", Ho(i).c_str(), "200503"));
    if (kind == 1) v.push_back(vy::Format(fmt, Ho(i).c_str(), Ko(i).c_str(), i * 0.01, Jb(i), Dl(i), Ll(i)));
    if (kind == 2) v.push_back(vy::Format(fmt, Ho(i).c_str(), "200503"));
    if (kind == 3) v.push_back(vy::Format(fmt, 100 + i % 50));
  }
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
  db.Rollback();
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(LayerUpdate)->UseRealTime();

// The values as the column takes them (a CHAR(n) padded by the client).
void DirectUpdate(benchmark::State& state) {
  PGconn* c = Direct();
  Prepare(c, "u",
          "UPDATE dldf SET bc1=ye+jbdf+dldf+lldf+djdf+dydl+qtdf,opno2=$1,t2=$2 "
          "WHERE ss_key(ho)=ss_key($3) AND ss_key(mt)=ss_key($4)");
  Run(c, "BEGIN");
  int i = 0;
  for (auto _ : state) {
    std::string ho = Ho(i++ % kRows);
    const char* v[] = {"101", "20050315", ho.c_str(), "200503"};
    PQclear(PQexecPrepared(c, "u", 4, v, nullptr, nullptr, 0));
  }
  Run(c, "ROLLBACK");
  Run(c, "DEALLOCATE u");
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(DirectUpdate)->UseRealTime();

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
BENCHMARK(LayerInsert)->UseRealTime();

void DirectInsert(benchmark::State& state) {
  PGconn* c = Direct();
  Prepare(c, "i",
          "INSERT INTO dldf(ho,ko,mt,ye,jbdf,dldf,lldf,djdf,dydl,qtdf) VALUES($1,$2,'200504',$3,$4,$5,$6,0,0,0)");
  Run(c, "BEGIN");
  int i = 0;
  for (auto _ : state) {
    int k = i++ % kRows;
    std::string ho = Ho(k), ko = Ko(k) + "     ", ye = vy::Format("%.2f", k * 0.01), jb = vy::Format("%.2f", Jb(k)),
                dl = vy::Format("%.2f", Dl(k)), ll = vy::Format("%.2f", Ll(k));
    const char* v[] = {ho.c_str(), ko.c_str(), ye.c_str(), jb.c_str(), dl.c_str(), ll.c_str()};
    PQclear(PQexecPrepared(c, "i", 6, v, nullptr, nullptr, 0));
  }
  Run(c, "ROLLBACK");
  Run(c, "DEALLOCATE i");
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(DirectInsert)->UseRealTime();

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
BENCHMARK(LayerSelect)->UseRealTime();

void DirectSelect(benchmark::State& state) {
  PGconn* c = Direct();
  Prepare(c, "s", "SELECT dldf FROM dldf WHERE ss_key(ho)=ss_key($1) AND ss_key(mt)=ss_key($2)");
  Run(c, "BEGIN");
  int i = 0;
  double sum = 0;
  for (auto _ : state) {
    std::string ho = Ho(i++ % kRows);
    const char* v[] = {ho.c_str(), "200503"};
    PGresult* r = PQexecPrepared(c, "s", 2, v, nullptr, nullptr, 0);
    if (PQntuples(r) > 0) sum += std::strtod(PQgetvalue(r, 0, 0), nullptr);
    PQclear(r);
  }
  Run(c, "COMMIT");
  Run(c, "DEALLOCATE s");
  benchmark::DoNotOptimize(sum);
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(DirectSelect)->UseRealTime();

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
BENCHMARK(LayerLikeScan)->UseRealTime();

// The best plain PostgreSQL can do with that index: the prefix as a range
// of keys.
void DirectLikeScan(benchmark::State& state) {
  PGconn* c = Direct();
  Prepare(c, "l", "SELECT ho,dldf FROM dldf WHERE ss_key(ko)>=$1::bytea AND ss_key(ko)<$2::bytea");
  Run(c, "BEGIN");
  int i = 0;
  long n = 0;
  for (auto _ : state) {
    std::string code = vy::Format("%04d", 100 + i++ % 50), lo = "\\x", hi;
    for (char ch : code) lo += vy::Format("%02x", static_cast<unsigned char>(ch));
    hi = lo + "ff";
    const char* v[] = {lo.c_str(), hi.c_str()};
    PGresult* r = PQexecPrepared(c, "l", 2, v, nullptr, nullptr, 0);
    for (int k = 0; k < PQntuples(r); ++k) n += PQgetlength(r, k, 0);
    PQclear(r);
  }
  Run(c, "COMMIT");
  Run(c, "DEALLOCATE l");
  benchmark::DoNotOptimize(n);
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(DirectLikeScan)->UseRealTime();

// --- both sides in turns -----------------------------------------------------
// Turns of 250 statements, the layer's and the direct ones, each turn in a
// transaction of its own that is rolled back, so that both sides meet the
// same table, the same server and the same load of the machine: "x_direct"
// is the layer's speed as a part of the direct one's from the wall time of
// each side (1 is as fast).
//
// A failed statement inside a transaction must leave it usable and undo
// only itself, as on SQL Server; on PostgreSQL that takes a savepoint
// around each write. The third side is the direct one with that contract:
// a savepoint and its release prepared once, sent in the same round trip as
// the statement ("x_direct_sp" against it, the contract's floor).
// The CPU counters (client "_c_us", server process "_s_us") tell the sides'
// costs apart from the waits of a loaded machine.

double Seconds(clockid_t clock) {
  timespec t;
  clock_gettime(clock, &t);
  return static_cast<double>(t.tv_sec) + t.tv_nsec * 1e-9;
}
double WallSeconds() { return Seconds(CLOCK_MONOTONIC); }

// The CPU time a server process has run (the scheduler's count, in ns), so
// that the server's share of each side is seen apart from the waits of a
// loaded machine; 0 when it cannot be read.
double ServerSeconds(int pid) {
  std::ifstream in("/proc/" + std::to_string(pid) + "/schedstat");
  double ns = 0;
  return in >> ns ? ns * 1e-9 : 0;
}

// The server processes of the layer's connection and of the direct one.
std::pair<int, int> ServerPids(PGconn* c) {
  PGresult* r = PQexec(c,
                       "SELECT coalesce(max(pid) FILTER (WHERE application_name='vydl'),0), pg_backend_pid() "
                       "FROM pg_stat_activity WHERE datname=current_database()");
  std::pair<int, int> p{0, 0};
  if (PQresultStatus(r) == PGRES_TUPLES_OK && PQntuples(r) == 1)
    p = {std::atoi(PQgetvalue(r, 0, 0)), std::atoi(PQgetvalue(r, 0, 1))};
  PQclear(r);
  return p;
}

// The prepared statement name with the given values, between a savepoint
// and its release when guarded: one round trip.
void ExecGuarded(PGconn* c, const char* name, int n, const char* const* v, bool guarded) {
  if (!guarded) {
    PQclear(PQexecPrepared(c, name, n, v, nullptr, nullptr, 0));
    return;
  }
  PQenterPipelineMode(c);
  PQsendQueryPrepared(c, "bsp", 0, nullptr, nullptr, nullptr, 0);
  PQsendQueryPrepared(c, name, n, v, nullptr, nullptr, 0);
  PQsendQueryPrepared(c, "brl", 0, nullptr, nullptr, nullptr, 0);
  PQpipelineSync(c);
  for (int nulls = 0;;) {
    PGresult* r = PQgetResult(c);
    if (!r) {
      if (++nulls > 1) break;
      continue;
    }
    nulls = 0;
    const bool sync = PQresultStatus(r) == PGRES_PIPELINE_SYNC;
    PQclear(r);
    if (sync) break;
  }
  PQexitPipelineMode(c);
}

// The direct side's values as the layer's texts hold them, made before the
// clock runs as those texts are.
struct DirectValues {
  std::vector<std::string> ho, ko, ye, jb, dl, ll;
  DirectValues() {
    for (int n = 0; n < kRows; ++n) {
      ho.push_back(Ho(n));
      ko.push_back(Ko(n) + "     ");
      ye.push_back(vy::Format("%.2f", n * 0.01));
      jb.push_back(vy::Format("%.2f", Jb(n)));
      dl.push_back(vy::Format("%.2f", Dl(n)));
      ll.push_back(vy::Format("%.2f", Ll(n)));
    }
  }
};

template <int kKind>
void Both(benchmark::State& state) {
  constexpr int kTurn = 250;
  auto& db = Layer();
  PGconn* c = Direct();
  static const auto update = Texts(
      "Update DLDF Set BC1=YE+JBDF+DLDF+LLDF+DJDF+DYDL+QTDF,OPNO2='%s',T2='%s' Where HO='%s' And MT='%s'", kRows, 0);
  static const auto insert = Texts(
      "Insert Into DLDF(HO,KO,MT,YE,JBDF,DLDF,LLDF,DJDF,DYDL,QTDF) Values('%s','%s','200504',%lf,%lf,%lf,%lf,0,0,0)",
      kRows, 1);
  static const DirectValues values;
  if (kKind == 0)
    Prepare(c, "bu",
            "UPDATE dldf SET bc1=ye+jbdf+dldf+lldf+djdf+dydl+qtdf,opno2=$1,t2=$2 "
            "WHERE ss_key(ho)=ss_key($3) AND ss_key(mt)=ss_key($4)");
  else
    Prepare(c, "bi",
            "INSERT INTO dldf(ho,ko,mt,ye,jbdf,dldf,lldf,djdf,dydl,qtdf) VALUES($1,$2,'200504',$3,$4,$5,$6,0,0,0)");
  Prepare(c, "bsp", "SAVEPOINT b");
  Prepare(c, "brl", "RELEASE SAVEPOINT b");
  const auto [layerPid, directPid] = ServerPids(c);
  // Per side (the layer, direct, direct under savepoints): wall time, CPU
  // time of the client and of the server process.
  double wall[3] = {0, 0, 0}, cpu[3] = {0, 0, 0}, server[3] = {0, 0, 0};
  int i = 0, turn = 0;
  for (auto _ : state) {
    // Each side goes first in its turn: the first meets the dead rows of
    // the turn before.
    for (int j = 0; j < 3; ++j) {
      const int side = (turn + j) % 3, pid = side == 0 ? layerPid : directPid;
      const double t0 = WallSeconds(), c0 = Seconds(CLOCK_THREAD_CPUTIME_ID), s0 = ServerSeconds(pid);
      if (side == 0) {
        db.BeginTrans();
        for (int k = 0; k < kTurn; ++k) db.ExecuteSQL((kKind == 0 ? update : insert)[(i + k) % kRows]);
        db.Rollback();
      } else {
        Run(c, "BEGIN");
        for (int k = 0; k < kTurn; ++k) {
          const int n = (i + k) % kRows;
          const char* ho = values.ho[n].c_str();
          if (kKind == 0) {
            const char* v[] = {"101", "20050315", ho, "200503"};
            ExecGuarded(c, "bu", 4, v, side == 2);
          } else {
            const char* v[] = {ho,
                               values.ko[n].c_str(),
                               values.ye[n].c_str(),
                               values.jb[n].c_str(),
                               values.dl[n].c_str(),
                               values.ll[n].c_str()};
            ExecGuarded(c, "bi", 6, v, side == 2);
          }
        }
        Run(c, "ROLLBACK");
      }
      wall[side] += WallSeconds() - t0;
      cpu[side] += Seconds(CLOCK_THREAD_CPUTIME_ID) - c0;
      server[side] += ServerSeconds(pid) - s0;
    }
    i += kTurn;
    ++turn;
  }
  Run(c, kKind == 0 ? "DEALLOCATE bu" : "DEALLOCATE bi");
  Run(c, "DEALLOCATE bsp");
  Run(c, "DEALLOCATE brl");
  state.counters["x_direct"] = wall[1] / wall[0];
  state.counters["x_direct_sp"] = wall[2] / wall[0];
  // per statement: wall time (us), CPU of the client (c_us) and of the
  // server (s_us)
  const char* name[3] = {"layer", "direct", "direct_sp"};
  for (int k = 0; k < 3; ++k) {
    state.counters[std::string(name[k]) + "_us"] = wall[k] * 1e6 / i;
    state.counters[std::string(name[k]) + "_c_us"] = cpu[k] * 1e6 / i;
    state.counters[std::string(name[k]) + "_s_us"] = server[k] * 1e6 / i;
  }
}
BENCHMARK(Both<0>)->Name("Update")->UseRealTime();
BENCHMARK(Both<1>)->Name("Insert")->UseRealTime();


// --- many rows of many columns read through the record set -----------------
// What a row costs the system's reader (CVyDbRd: integers, numbers and
// texts bound by position, texts cut and trimmed) against the same rows of
// a prepared statement read straight from libpq's result into the same
// arrays: 20 columns, 1,000 rows.

using vybench::kWideInts, vybench::kWideNums, vybench::kWideRows, vybench::kWideTexts;
using vybench::WideColumns;

void Rows(benchmark::State& state) {
  constexpr int kTurn = 5;
  auto& db = Layer();
  PGconn* c = Direct();
  static const bool created = (vybench::CreateWideThroughLayer(db), true);
  (void)created;
  const std::string select = "Select " + WideColumns() + " From WIDE";
  std::string names = WideColumns();
  for (char& ch : names) ch = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
  Prepare(c, "w", ("SELECT " + names + " FROM wide").c_str());
  CVyDbRd rd(kWideInts, kWideNums, kWideTexts, &db);
  std::vector<int32_t> ints(kWideInts);
  std::vector<double> nums(kWideNums);
  std::vector<std::string> texts(kWideTexts);
  long n = 0;
  double layer = 0, direct = 0;
  int turns = 0;
  db.BeginTrans();
  Run(c, "BEGIN");
  for (auto _ : state) {
    const double t0 = WallSeconds();
    for (int k = 0; k < kTurn; ++k) {
      for (rd.OpenSql(select); !rd.IsEOF(); rd.MoveNext())
        n += rd.m_nValues[0] + static_cast<long>(rd.m_dValues[0]) + static_cast<long>(rd.m_sValues[1].size());
      rd.Close();
    }
    const double t1 = WallSeconds();
    for (int k = 0; k < kTurn; ++k) {
      PGresult* r = PQexecPrepared(c, "w", 0, nullptr, nullptr, nullptr, 0);
      for (int row = 0, rows = PQntuples(r); row < rows; ++row) {
        int col = 0;
        for (int i = 0; i < kWideInts; ++i, ++col)
          ints[i] = PQgetisnull(r, row, col) ? kVyNullInt
                                              : static_cast<int32_t>(std::strtol(PQgetvalue(r, row, col), nullptr, 10));
        for (int i = 0; i < kWideNums; ++i, ++col)
          nums[i] = PQgetisnull(r, row, col) ? kVyNullDouble : std::strtod(PQgetvalue(r, row, col), nullptr);
        for (int i = 0; i < kWideTexts; ++i, ++col) {
          const char* t = PQgetvalue(r, row, col);
          size_t len = static_cast<size_t>(PQgetlength(r, row, col));
          while (len > 0 && t[len - 1] == ' ') --len;
          texts[i].assign(t, len);
        }
        n += ints[0] + static_cast<long>(nums[0]) + static_cast<long>(texts[1].size());
      }
      PQclear(r);
    }
    layer += t1 - t0;
    direct += WallSeconds() - t1;
    turns += kTurn;
  }
  Run(c, "COMMIT");
  db.CommitTrans();
  Run(c, "DEALLOCATE w");
  benchmark::DoNotOptimize(n);
  state.counters["x_direct"] = direct / layer;
  state.counters["layer_row_us"] = layer * 1e6 / turns / kWideRows;
  state.counters["direct_row_us"] = direct * 1e6 / turns / kWideRows;
}
BENCHMARK(Rows)->UseRealTime();

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  if (!Start()) {
    std::fprintf(stderr, "the throwaway PostgreSQL server did not start\n");
    Stop();
    return 1;
  }
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  Stop();
  return 0;
}
