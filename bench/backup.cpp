// Backup and restore of a year file of 100,000 customers with twelve months
// of charge records, against copying the database file (what the disk
// allows at best). Each backup and restore benchmark reports its time as a
// multiple of the copy ("x_copy"); the restore, which must leave the new
// file on the disk, also as a multiple of a copy followed by an fsync
// ("x_copy_fsync"). The backup writes its checksum file, and the restore
// checks the file against it.
#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <ctime>
#include <functional>
#include <memory>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>

#include "bench/BackupYearFile.h"
#include "common/VyDatabase.h"
#include "platform/paths/Paths.h"
#include "platform/sqlserver/Server.h"
#include "platform/text/Gbk.h"
#include "shell/VyApp.h"
#include "shell/admin/VyMDBBak.h"

namespace {

using vybench::kCustomers;
using vybench::kMonths;
constexpr const char* kDb = "dld00012026";
using vybench::BusinessTables;
using vybench::Generate;

struct Fixture {
  std::string root, dbFile, bakFile, copyFile;
  std::unique_ptr<CVyApp> app;
  double copySeconds = 0;
  double syncedCopySeconds = 0;
};
Fixture* g = nullptr;

double Seconds(const std::function<void()>& f) {
  timespec t0, t1;
  clock_gettime(CLOCK_MONOTONIC, &t0);
  f();
  clock_gettime(CLOCK_MONOTONIC, &t1);
  return (t1.tv_sec - t0.tv_sec) + (t1.tv_nsec - t0.tv_nsec) / 1e9;
}

void CopyOne(const std::string& from, const std::string& to) {
  std::ifstream in(vy::NativePath(from), std::ios::binary);
  if (!in) return;
  std::ofstream out(vy::NativePath(to), std::ios::binary | std::ios::trunc);
  out << in.rdbuf();
}

// The database file and its write-ahead log: every byte the database holds.
void CopyFile(const std::string& from, const std::string& to) {
  CopyOne(from, to);
  CopyOne(from + "-wal", to + "-wal");
}

void SyncOne(const std::string& path) {
  const int fd = open(vy::NativePath(path).c_str(), O_RDONLY);
  if (fd < 0) return;
  fsync(fd);
  close(fd);
}

// The copy made durable: what a restore must at least do, since the year
// file it puts in place has to be on the disk before the old one goes.
void CopyFileSynced(const std::string& from, const std::string& to) {
  CopyFile(from, to);
  SyncOne(to);
  SyncOne(to + "-wal");
}

void SetUp() {
  g = new Fixture;
  char tmpl[] = "/tmp/vy-bench-backup-XXXXXX";
  g->root = mkdtemp(tmpl);
  setenv("VYDL_DATA_DIR", g->root.c_str(), 1);
  g->app = std::make_unique<CVyApp>();
  g->app->m_nProductNo = 14;
  g->app->m_connect.m_sDataSource = "MQIS";
  g->app->AddModule(new BusinessTables, nullptr);
  CVyDatabase master;
  master.OpenEx("DSN=MQIS");
  master.ExecSQL(std::string("Create Database ") + kDb);
  master.Close();
  CVySession& s = g->app->m_session;
  s.m_db.OpenEx(std::string("DSN=MQIS;DATABASE=") + kDb);
  s.m_nYear = 2026;
  s.m_sUnitName = "城南供电所";
  s.m_sOperatorNo = "101";
  s.m_sOperatorName = "管理员";
  g->app->CreateSystemTables(&s.m_db);
  g->app->InsertDefaultRows(&s.m_db, 2026);
  const double gen = Seconds([&] { Generate(s.m_db); });
  vy::sql::ServerInfo info;
  vy::sql::FindDataSource("MQIS", &info);
  auto& folder = vy::sql::ServerFolder::For(info.folder);
  g->dbFile = folder.PathOf(folder.Resolve(kDb));
  g->bakFile = g->root + "/backup.bak";
  g->copyFile = g->root + "/copy.db";
  g->copySeconds = 1e9;
  for (int i = 0; i < 3; ++i) g->copySeconds = std::min(g->copySeconds, Seconds([] { CopyFile(g->dbFile, g->copyFile); }));
  g->syncedCopySeconds = 1e9;
  for (int i = 0; i < 3; ++i)
    g->syncedCopySeconds = std::min(g->syncedCopySeconds, Seconds([] { CopyFileSynced(g->dbFile, g->copyFile); }));
  struct stat st, wal;
  double mb = stat(g->dbFile.c_str(), &st) == 0 ? st.st_size / 1048576.0 : 0;
  if (stat((g->dbFile + "-wal").c_str(), &wal) == 0) mb += wal.st_size / 1048576.0;
  std::fprintf(stderr, "fixture: %d customers, %d charge records, database files %.1f MB, generated in %.1f s\n",
               kCustomers, kCustomers * kMonths, mb, gen);
  std::fprintf(stderr, "fastest copy: %.3f s, with fsync: %.3f s\n", g->copySeconds, g->syncedCopySeconds);
}

void BM_CopyDatabaseFile(benchmark::State& state) {
  for (auto _ : state) CopyFile(g->dbFile, g->copyFile);
}
BENCHMARK(BM_CopyDatabaseFile)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

void BM_Backup(benchmark::State& state) {
  double total = 0;
  for (auto _ : state) {
    CVyMDBBak bak(g->app->m_session.GetDb());
    bak.m_bWriteChecksum = true;  // as the backup dialog writes it
    total += Seconds([&] {
      if (!bak.Backup(g->bakFile)) state.SkipWithError("backup failed");
    });
  }
  struct stat st;
  stat(g->bakFile.c_str(), &st);
  state.counters["x_copy"] = total / state.iterations() / g->copySeconds;
  state.counters["file_MB"] = st.st_size / 1048576.0;
}
BENCHMARK(BM_Backup)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(2);

void BM_Restore(benchmark::State& state) {
  double total = 0;
  for (auto _ : state) {
    CVyMDBBak bak(g->app->m_session.GetDb());
    total += Seconds([&] {
      if (!bak.Restore(g->bakFile, 2)) state.SkipWithError("restore failed");
    });
  }
  state.counters["x_copy"] = total / state.iterations() / g->copySeconds;
  // The restore syncs the new year file before the swap (the backup does
  // not sync its file): against a copy synced the same way.
  state.counters["x_copy_fsync"] = total / state.iterations() / g->syncedCopySeconds;
  state.counters["rows"] = GetSqlInt(g->app->m_session.GetDb(), "Select Count(*) From DLDF");
}
BENCHMARK(BM_Restore)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1);

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  SetUp();
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  g->app->m_session.m_db.Close();
  std::string rm = "rm -rf '" + g->root + "'";
  return std::system(rm.c_str()) == 0 ? 0 : 1;
}
