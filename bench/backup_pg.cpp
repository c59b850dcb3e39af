// Backup and restore of the 100,000-customer year file on a PostgreSQL
// server, beside the same on the embedded engine, and moving the year file
// from the one to the other and back: an office moving to its server
// restores the embedded engine's backup there. Each server time is also
// reported as a multiple of the embedded engine's ("x_embedded"), in one
// run. After each move every table is compared value by value with the
// year file it came from (a digest of every row's values as the program
// reads them, whatever the rows' order); a difference fails the benchmark.
//
// The server is a throwaway cluster (scripts/pg-throwaway), removed at the
// end.
#include <benchmark/benchmark.h>

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <fstream>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "bench/PgThrowaway.h"
#include "bench/BackupYearFile.h"
#include "common/VyDatabase.h"
#include "common/VyDbRd.h"
#include "platform/paths/Paths.h"
#include "platform/sqlserver/Connection.h"
#include "platform/text/Gbk.h"
#include "shell/VyApp.h"
#include "shell/admin/VyMDBBak.h"

namespace {

constexpr const char* kDb = "dld00012026";

struct Fixture {
  std::string root, server, embeddedBak, serverBak;
  std::unique_ptr<CVyApp> app;
  double embeddedBackup = 0, embeddedRestore = 0;
};
Fixture* g = nullptr;

double Seconds(const std::function<void()>& f) {
  timespec t0, t1;
  clock_gettime(CLOCK_MONOTONIC, &t0);
  f();
  clock_gettime(CLOCK_MONOTONIC, &t1);
  return (t1.tv_sec - t0.tv_sec) + (t1.tv_nsec - t0.tv_nsec) / 1e9;
}

std::string Connect(const std::string& dsn, const std::string& db = "") {
  return "DSN=" + dsn + ";UID=postgres;PWD=" + (db.empty() ? "" : ";DATABASE=" + db);
}

CVyDatabase* Db() { return g->app->m_session.GetDb(); }

void SignIn(const std::string& dsn) {
  Db()->Close();
  g->app->m_connect.m_sDataSource = dsn;
  if (!Db()->OpenEx(Connect(dsn, kDb))) std::abort();
}

// An empty year file of the program's tables on dsn, signed in.
void CreateYearFile(const std::string& dsn) {
  Db()->Close();
  CVyDatabase master;
  master.OpenEx(Connect(dsn));
  master.ExecSQL(std::string("Create Database ") + kDb);
  master.Close();
  SignIn(dsn);
  g->app->CreateSystemTables(Db());
  g->app->InsertDefaultRows(Db(), 2026);
}

// Per table: rows, and two sums of a hash of each row's values as texts.
struct TableDigest {
  long long rows = 0;
  unsigned long long a = 0, b = 0;
  bool operator==(const TableDigest&) const = default;
};
using Digest = std::map<std::string, TableDigest>;

void AddRow(TableDigest& d, const std::string& row) {
  unsigned long long h1 = 1469598103934665603ULL, h2 = 0x9E3779B97F4A7C15ULL;
  for (unsigned char c : row) {
    h1 = (h1 ^ c) * 1099511628211ULL;
    h2 = (h2 + c) * 0xBF58476D1CE4E5B9ULL;
    h2 ^= h2 >> 31;
  }
  ++d.rows;
  d.a += h1;
  d.b += h2;
}

// The tables whose rows differ, for the benchmark's error.
std::string Differences(const Digest& a, const Digest& b) {
  std::string r;
  for (const auto& [t, d] : a) {
    auto it = b.find(t);
    if (it == b.end() || !(it->second == d))
      r += " " + t + "(" + std::to_string(d.rows) + "/" + std::to_string(it == b.end() ? -1 : it->second.rows) + ")";
  }
  for (const auto& [t, d] : b)
    if (!a.count(t)) r += " " + t + "(missing)";
  return r;
}

Digest DigestOf(CVyDatabase* db) {
  Digest out;
  std::vector<std::string> tables;
  {
    CVyDbRd rs(0, 0, 1, db);
    rs.OpenSql("Select name From sysobjects Where xtype='U'");
    for (; !rs.IsEOF(); rs.MoveNext()) tables.push_back(vy::GbkUpper(rs.m_sValues[0]));
  }
  for (const std::string& t : tables) {
    std::string cols;
    {
      vy::sql::RecordSet rs(db);
      rs.Open("Select name From syscolumns Where id in (Select ID From sysobjects Where name='" + t +
              "') Order By name");
      for (; !rs.IsEOF(); rs.MoveNext()) cols += (cols.empty() ? "" : ",") + rs.GetText(0);
    }
    TableDigest& d = out[t];
    AddRow(d, vy::GbkUpper(cols));
    // The charge records a month at a time: a server's result is held whole.
    std::vector<std::string> slices{""};
    if (t == "DLDF") {
      slices.clear();
      for (int m = 1; m <= vybench::kMonths; ++m) slices.push_back(vy::Format(" Where MT='2026%02d'", m));
    }
    for (const std::string& where : slices) {
      vy::sql::RecordSet rs(db);
      rs.Open("Select " + cols + " From " + t + where);
      std::string row;
      for (; !rs.IsEOF(); rs.MoveNext()) {
        row.clear();
        for (int c = 0; c < rs.GetColumnCount(); ++c) {
          row += rs.IsNull(c) ? std::string("\x01") : rs.GetText(c);
          row += '\x02';
        }
        AddRow(d, row);
      }
    }
  }
  return out;
}

bool Backup(const std::string& path, int readers = 3) {
  CVyMDBBak bak(Db());
  bak.m_bWriteChecksum = true;  // as the backup dialog writes it
  bak.m_nReaders = readers;
  return bak.Backup(path);
}

bool Restore(const std::string& path) {
  CVyMDBBak bak(Db());
  return bak.Restore(path, 2);
}

void SetUp() {
  g = new Fixture;
  char tmpl[] = "/tmp/vy-bench-backup-pg-XXXXXX";
  g->root = mkdtemp(tmpl);
  setenv("VYDL_DATA_DIR", g->root.c_str(), 1);
  setenv("XDG_CONFIG_HOME", (g->root + "/config").c_str(), 1);
  g->server = vybench::StartThrowawayServer();
  if (g->server.empty()) {
    std::fprintf(stderr, "the throwaway PostgreSQL server did not start\n");
    std::exit(1);
  }
  g->app = std::make_unique<CVyApp>();
  g->app->m_nProductNo = 14;
  g->app->m_connect.m_sDatabase = kDb;
  g->app->AddModule(new vybench::BusinessTables, nullptr);
  CVySession& s = g->app->m_session;
  s.m_nYear = 2026;
  s.m_sUnitName = "城南供电所";
  s.m_sOperatorNo = "101";
  s.m_sOperatorName = "管理员";
  CreateYearFile("MQIS");
  const double gen = Seconds([] { vybench::Generate(*Db()); });
  CreateYearFile("PG");
  SignIn("MQIS");
  g->embeddedBak = g->root + "/embedded.bak";
  g->serverBak = g->root + "/server.bak";
  std::fprintf(stderr, "fixture: %d customers, %d charge records, generated in %.1f s; server %s\n",
               vybench::kCustomers, vybench::kCustomers * vybench::kMonths, gen, g->server.c_str());
}

void BM_BackupEmbedded(benchmark::State& state) {
  SignIn("MQIS");
  for (auto _ : state) {
    g->embeddedBackup = Seconds([&] {
      if (!Backup(g->embeddedBak)) state.SkipWithError("backup failed");
    });
  }
}
BENCHMARK(BM_BackupEmbedded)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1);

void BM_RestoreEmbedded(benchmark::State& state) {
  SignIn("MQIS");
  for (auto _ : state) {
    g->embeddedRestore = Seconds([&] {
      if (!Restore(g->embeddedBak)) state.SkipWithError("restore failed");
    });
  }
}
BENCHMARK(BM_RestoreEmbedded)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1);

// The embedded engine's backup restored onto the server: the move.
void BM_MoveToServer(benchmark::State& state) {
  double t = 0;
  SignIn("PG");
  for (auto _ : state) {
    t = Seconds([&] {
      if (!Restore(g->embeddedBak)) state.SkipWithError("restore failed");
    });
  }
  state.counters["x_embedded"] = t / g->embeddedRestore;
}
BENCHMARK(BM_MoveToServer)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1);

// Every table of the moved year file, value by value against its origin.
void CheckEqual(benchmark::State& state, const char* from, const char* to) {
  for (auto _ : state) {
    SignIn(from);
    const Digest a = DigestOf(Db());
    SignIn(to);
    const Digest b = DigestOf(Db());
    state.counters["tables"] = static_cast<double>(b.size());
    if (a != b) {
      static std::string why;
      why = std::string("the year file moved differs from its origin:") + Differences(a, b);
      state.SkipWithError(why.c_str());
    }
  }
}
void BM_MovedToServerIsEqual(benchmark::State& state) { CheckEqual(state, "MQIS", "PG"); }
BENCHMARK(BM_MovedToServerIsEqual)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1);

// Read on the backup's own connection alone, and the large tables on three
// readers at once (as the program does): what reading in parts gives.
void BM_BackupOnServer(benchmark::State& state) {
  double t = 0;
  SignIn("PG");
  for (auto _ : state) {
    t = Seconds([&] {
      if (!Backup(g->serverBak, static_cast<int>(state.range(0)))) state.SkipWithError("backup failed");
    });
  }
  state.counters["x_embedded"] = t / g->embeddedBackup;
}
BENCHMARK(BM_BackupOnServer)->Arg(1)->Arg(3)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1);

void BM_RestoreOnServer(benchmark::State& state) {
  double t = 0;
  SignIn("PG");
  for (auto _ : state) {
    t = Seconds([&] {
      if (!Restore(g->serverBak)) state.SkipWithError("restore failed");
    });
  }
  state.counters["x_embedded"] = t / g->embeddedRestore;
}
BENCHMARK(BM_RestoreOnServer)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1);

// The server's backup restored onto the embedded engine: the way back.
void BM_MoveToEmbedded(benchmark::State& state) {
  double t = 0;
  SignIn("MQIS");
  for (auto _ : state) {
    t = Seconds([&] {
      if (!Restore(g->serverBak)) state.SkipWithError("restore failed");
    });
  }
  state.counters["x_embedded"] = t / g->embeddedRestore;
}
BENCHMARK(BM_MoveToEmbedded)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1);

void BM_MovedToEmbeddedIsEqual(benchmark::State& state) { CheckEqual(state, "PG", "MQIS"); }
BENCHMARK(BM_MovedToEmbeddedIsEqual)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1);

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  SetUp();
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  Db()->Close();
  vybench::StopThrowawayServer(g->server);
  std::string rm = "rm -rf '" + g->root + "'";
  return std::system(rm.c_str()) == 0 ? 0 : 1;
}
