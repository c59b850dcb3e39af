// Backup and restore of a year file of 100,000 customers with twelve months
// of charge records, against copying the database file (what the disk
// allows at best). The copy and the work it is compared with are timed in
// turns, each after a sync, so both read a warm page cache and neither
// pays for the other's writes; each pair gives a ratio and the median of
// the pairs is reported ("x_copy"). The restore, which must leave the new
// file on the disk, is also compared with a copy followed by an fsync
// ("x_copy_fsync"). The backup writes its checksum file, and the restore
// checks the file against it. The fixture goes in $TMPDIR (default /tmp).
// VY_BENCH_READERS and VY_BENCH_FILLERS set the backup's readers and the
// restore's fillers in place of the program's own numbers.
#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <ctime>
#include <filesystem>
#include <functional>
#include <memory>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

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
  // The year file as generated, and a copy of it kept as the floor's
  // source: a restore replaces the year file with one it builds.
  std::string root, dbFile, originalFile, bakFile, copyFile;
  std::unique_ptr<CVyApp> app;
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

void Configure(CVyMDBBak& bak) {
  if (const char* r = std::getenv("VY_BENCH_READERS")) bak.m_nReaders = std::atoi(r);
  if (const char* f = std::getenv("VY_BENCH_FILLERS")) bak.m_nFillers = std::atoi(f);
}

double Median(std::vector<double> v) {
  if (v.empty()) return 0;
  std::sort(v.begin(), v.end());
  return v.size() % 2 ? v[v.size() / 2] : (v[v.size() / 2 - 1] + v[v.size() / 2]) / 2;
}

// The year file where the folder keeps it now (a restore puts a new one in place).
std::string YearFilePath() {
  vy::sql::ServerInfo info;
  vy::sql::FindDataSource("MQIS", &info);
  auto& folder = vy::sql::ServerFolder::For(info.folder);
  return folder.PathOf(folder.Resolve(kDb));
}

double FileMB(const std::string& path) {
  struct stat st, wal;
  double mb = stat(path.c_str(), &st) == 0 ? st.st_size / 1048576.0 : 0;
  if (stat((path + "-wal").c_str(), &wal) == 0) mb += wal.st_size / 1048576.0;
  return mb;
}

// f timed after every dirty page is written out.
double AfterSync(const std::function<void()>& f) {
  sync();
  return Seconds(f);
}

void SetUp() {
  g = new Fixture;
  const char* tmp = std::getenv("TMPDIR");
  std::string tmpl = std::string(tmp && *tmp ? tmp : "/tmp") + "/vy-bench-backup-XXXXXX";
  if (!mkdtemp(tmpl.data())) {
    std::perror("mkdtemp");
    std::exit(1);
  }
  g->root = tmpl;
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
  g->dbFile = YearFilePath();
  const double generatedMB = FileMB(g->dbFile);
  // A year file at rest has its log written back (as when the last
  // connection closes): the copy is of the file alone, as a restore makes it.
  sqlite3* direct = nullptr;
  if (sqlite3_open(g->dbFile.c_str(), &direct) == SQLITE_OK)
    sqlite3_exec(direct, "PRAGMA wal_checkpoint(TRUNCATE)", nullptr, nullptr, nullptr);
  sqlite3_close(direct);
  g->bakFile = g->root + "/backup.bak";
  g->copyFile = g->root + "/copy.db";
  g->originalFile = g->root + "/original.db";
  CopyFile(g->dbFile, g->originalFile);
  std::fprintf(stderr,
               "fixture: %d customers, %d charge records, database files %.1f MB (%.1f MB with the log as "
               "generated), generated in %.1f s\n",
               kCustomers, kCustomers * kMonths, FileMB(g->dbFile), generatedMB, gen);
}

void BM_CopyDatabaseFile(benchmark::State& state) {
  for (auto _ : state) state.SetIterationTime(AfterSync([] { CopyFile(g->originalFile, g->copyFile); }));
  state.counters["file_MB"] = FileMB(g->originalFile);
}
BENCHMARK(BM_CopyDatabaseFile)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(3);

void BM_Backup(benchmark::State& state) {
  std::vector<double> ratios, copies;
  for (auto _ : state) {
    const double copy = AfterSync([] { CopyFile(g->originalFile, g->copyFile); });
    CVyMDBBak bak(g->app->m_session.GetDb());
    bak.m_bWriteChecksum = true;  // as the backup dialog writes it
    Configure(bak);
    const double backup = AfterSync([&] {
      if (!bak.Backup(g->bakFile)) state.SkipWithError("backup failed");
    });
    state.SetIterationTime(backup);
    ratios.push_back(backup / copy);
    copies.push_back(copy);
  }
  struct stat st;
  stat(g->bakFile.c_str(), &st);
  state.counters["x_copy"] = Median(ratios);
  state.counters["copy_ms"] = Median(copies) * 1e3;
  state.counters["file_MB"] = st.st_size / 1048576.0;
}
BENCHMARK(BM_Backup)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(3);

void BM_Restore(benchmark::State& state) {
  std::vector<double> ratios, syncedRatios, copies, syncedCopies;
  for (auto _ : state) {
    const double copy = AfterSync([] { CopyFile(g->originalFile, g->copyFile); });
    const double synced = AfterSync([] { CopyFileSynced(g->originalFile, g->copyFile); });
    CVyMDBBak bak(g->app->m_session.GetDb());
    Configure(bak);
    const double restore = AfterSync([&] {
      if (!bak.Restore(g->bakFile, 2)) state.SkipWithError("restore failed");
    });
    state.SetIterationTime(restore);
    ratios.push_back(restore / copy);
    syncedRatios.push_back(restore / synced);
    copies.push_back(copy);
    syncedCopies.push_back(synced);
  }
  state.counters["x_copy"] = Median(ratios);
  // The restore syncs the new year file before the swap (the backup does
  // not sync its file): against a copy synced the same way.
  state.counters["x_copy_fsync"] = Median(syncedRatios);
  state.counters["copy_ms"] = Median(copies) * 1e3;
  state.counters["copy_fsync_ms"] = Median(syncedCopies) * 1e3;
  // Larger than the file it came from: the file keeps a null text as an
  // empty one, which the restore stores at its column's width.
  state.counters["file_MB"] = FileMB(YearFilePath());
  state.counters["rows"] = GetSqlInt(g->app->m_session.GetDb(), "Select Count(*) From DLDF");
}
BENCHMARK(BM_Restore)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(3);

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  SetUp();
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  g->app->m_session.m_db.Close();
  std::error_code ec;
  std::filesystem::remove_all(g->root, ec);
  return ec ? 1 : 0;
}
