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

#include "common/VyDatabase.h"
#include "platform/paths/Paths.h"
#include "platform/sqlserver/Server.h"
#include "platform/text/Gbk.h"
#include "shell/VyApp.h"
#include "shell/admin/VyMDBBak.h"

namespace {

constexpr int kCustomers = 100000;
constexpr int kMonths = 12;
constexpr const char* kDb = "dld00012026";

// The business tables of the customer register and of the charges.
class BusinessTables : public CVyDataType {
 public:
  void CreateTables(CVyDatabase* db) override {
    if (!TableExists(db, "UserInfo"))
      db->ExecSQL(
          "CREATE TABLE UserInfo(BCl INT,HO Char(8),KO Char(12),JO Char(8),HA Char(20),ADR Char(30),MMAN Char(8),"
          "TELNO Char(20),WO Char(10),UO Char(4),DNFS Char(1),CCI Char(1),MBO Char(30),HGBZ Char(1),DLY00 INT,"
          "DLY01 INT,DLY10 INT,DLY11 INT,BNUM0 INT,BNUM1 INT,BH000 Char(4),BH001 Char(12),BH010 Char(4),"
          "BH011 Char(12),BH020 Char(4),BH021 Char(12),BH100 Char(4),BH101 Char(12),BH110 Char(4),BH111 Char(12),"
          "BH120 Char(4),BH121 Char(12),DJCL0 Char(2),DLPer0 INT,DJJPer0 INT,DJCL1 Char(2),DLPer1 INT,DJJPer1 INT,"
          "DJCL2 Char(2),DLPer2 INT,DJJPer2 INT,DJCL3 Char(2),DLPer3 INT,DJJPer3 INT,DJCL4 Char(2),DLPer4 INT,"
          "DJJPer4 INT,LLQH Char(1),LLLevel Numeric(7,3),DYA Numeric(14,3),DLRon Numeric(14,3),ZB INT,"
          "GDF Numeric(12,2),GDFNote Char(20),DFJS Char(1),TSBank Char(3),TSBankZH Char(20),BState Char(1),"
          "T0 Char(6),T1 Char(6))");
    if (!TableExists(db, "DLDF"))
      db->ExecSQL(
          "CREATE TABLE DLDF(HO Char(8),KO Char(12),JO Char(8),WO Char(10),UO Char(4),MT Char(6),OPNO0 Char(3),"
          "OPNO1 Char(3),OPNO2 Char(3),OPNO3 Char(3),OPNO4 Char(3),T0 Char(2),T1 Char(2),T2 Char(8),T3 Char(8),"
          "DL000 Numeric(14,3),DL001 Numeric(14,3),DL010 Numeric(14,3),DL011 Numeric(14,3),DL020 Numeric(14,3),"
          "DL021 Numeric(14,3),DL100 Numeric(14,3),DL101 Numeric(14,3),DL110 Numeric(14,3),DL111 Numeric(14,3),"
          "DL120 Numeric(14,3),DL121 Numeric(14,3),TZDL0 INT,FeDL0 INT,CuDL0 INT,ZBDL0 INT,BJDL0 INT,TZDL1 INT,"
          "FeDL1 INT,CuDL1 INT,ZBDL1 INT,BJDL1 INT,XSDL INT,JFDL INT,DJDL INT,DLDF Numeric(14,2),LL Numeric(14,2),"
          "LLDF Numeric(14,2),JBDF Numeric(14,2),DJDF Numeric(14,2),DYDL Numeric(14,2),QTDF Numeric(14,2),"
          "FPO Char(10),ZNO Char(10),YE Numeric(14,2),BC1 Numeric(14,2),BC2 Numeric(14,2),FL Numeric(4,2),"
          "SZN Numeric(14,2),ZN Numeric(14,2),CCI Char(1),BhDF Numeric(14,2))");
  }
};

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

void Generate(CVyDatabase& db) {
  db.BeginTrans();
  for (int c = 0; c < kCustomers; ++c) {
    const std::string ho = vy::Format("%08d", c + 1);
    db.ExecSQL(vy::Format(
        "Insert Into UserInfo(BCl,HO,KO,JO,HA,ADR,MMAN,TELNO,WO,UO,BState,T0,DLY00,DLY01,BH000,BH001,DJCL0,DLPer0,"
        "LLLevel,DYA,GDF,T1) Values(%d,'%s','%012d','%s','用户%d','城南路%d号','张三','0571%07d','%010d','01','1',"
        "'202601',%d,%d,'DD86','%012d','01',100,0.4,10.5,12.34,'')",
        c % 7, ho.c_str(), c / 200, ho.c_str(), c, c % 999, c, c / 50, c % 1000, c % 5000, c));
    for (int m = 1; m <= kMonths; ++m)
      db.ExecSQL(vy::Format(
          "Insert Into DLDF(HO,KO,JO,WO,UO,MT,OPNO0,T0,T2,DL000,DL001,DL010,TZDL0,FeDL0,XSDL,JFDL,DLDF,LL,JBDF,"
          "YE,BC1,FL,CCI) Values('%s','%012d','','%010d','01','2026%02d','101','05','20260%d05',%d.5,%d.25,%d,%d,"
          "%d,%d,%d,%d.37,%d.1,15,0,%d.47,0.6,'0')",
          ho.c_str(), c / 200, c / 50, m, m % 10, c % 10000, c % 10000 + 120, m, c % 300, c % 7, c % 300,
          c % 300, c % 900, c % 17, c % 900));
  }
  db.CommitTrans();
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
