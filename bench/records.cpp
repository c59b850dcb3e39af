// The meter-reading sheet of a new month for a card book of 500 customers
// on a year file of 100,000, its start readings from the previous year
// file, against a plain SELECT of the same UserInfo and DLDF rows; and the
// search of the energy-and-charge window by name against the plain SELECT
// of the customers it finds. Each reports its time as a multiple of its
// floor ("x_select").
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <functional>
#include <memory>
#include <string>

#include "business/model/DlDfRec.h"
#include "business/model/DlParams.h"
#include "business/model/DlSchema.h"
#include "business/model/UserInfoRec.h"
#include "common/VyDatabase.h"
#include "common/VyDbRd.h"
#include "platform/text/Gbk.h"
#include "shell/VyApp.h"

namespace {

constexpr int kCustomers = 100000;
constexpr int kBook = 500;
constexpr const char* kDb = "dld00012026";
constexpr const char* kPrev = "dld00012025";
constexpr const char* kSheetBook = "11077";
// Names are 户 plus eight digits, so this prefix fits 户00012300 to 户00012399.
constexpr const char* kName = "户000123";  // 100 customers

std::unique_ptr<CVyApp> g_app;
CVyDatabase g_prev;
std::string g_root;

double Seconds(const std::function<void()>& f) {
  timespec t0, t1;
  clock_gettime(CLOCK_MONOTONIC, &t0);
  f();
  clock_gettime(CLOCK_MONOTONIC, &t1);
  return (t1.tv_sec - t0.tv_sec) + (t1.tv_nsec - t0.tv_nsec) / 1e9;
}

std::string Book(int i) { return vy::Format("11%03d", i / kBook); }

// Only the session's file gets customers. Its charge records are of 202602 and those of the
// previous file of 202512, so 202601 has none yet and its start readings have to come from the
// year before.
void Fill(CVyDatabase& db, bool session) {
  db.BeginTrans();
  for (int i = 0; i < kCustomers; ++i) {
    // Customer 38501 gets KO 11077001: book 77, place 1.
    const std::string ho = vy::Format("%08d", i), ko = Book(i) + vy::Format("%03d", i % kBook);
    if (session)
      db.ExecSQL(vy::Format("INSERT INTO UserInfo(BCl,HO,KO,JO,HA,ADR,UO,WO,DNFS,CCI,HGBZ,LLQH,DFJS,BState,T0,T1,"
                            "BNUM0,BNUM1,DLY00,DLY01,DLY10,DLY11,ZB,DJCL0,DLPer0,DJJPer0,LLLevel,GDF,DYA,DLRon) "
                            "VALUES(0,'%s','%s','%s','户%s','路%d号','01','0101','0','0','0','0','0','1','202501',"
                            "'',1,0,0,5,0,100,0,'01',100,100,0,0,0.22,0)",
                            ho.c_str(), ko.c_str(), ho.c_str(), ho.c_str(), i));
    CDlDfRec r;
    r.HO = ho, r.KO = ko, r.JO = ho, r.UO = "01", r.WO = "0101", r.MT = session ? "202602" : "202512";
    // Start and end reading, the end 50 higher: customer 38501 has 501 and 551. BM_LoadBookSheet
    // checks for that 551.
    r.DL[0][0][0] = i % 1000, r.DL[0][0][1] = i % 1000 + 50, r.T[0] = "15";
    db.ExecSQL(r.GetInsertSql());
  }
  db.CommitTrans();
}

void SetUp() {
  char tmpl[] = "/tmp/vy-bench-records-XXXXXX";
  g_root = mkdtemp(tmpl);
  setenv("VYDL_DATA_DIR", g_root.c_str(), 1);
  g_app = std::make_unique<CVyApp>();
  g_app->m_nProductNo = 14;
  g_app->m_sDbPrefix = "dld";
  g_app->m_connect.m_sDataSource = "MQIS";
  g_app->InstallAccess();
  CVyDatabase master;
  master.OpenEx("DSN=MQIS");
  master.ExecSQL(std::string("Create Database ") + kDb);
  // Both year files have to exist and hold the business tables before Fill, as the sheet reads
  // across the two.
  master.ExecSQL(std::string("Create Database ") + kPrev);
  master.Close();
  g_prev.OpenEx(std::string("DSN=MQIS;DATABASE=") + kPrev);
  g_app->CreateSystemTables(&g_prev);
  CDlParams p;
  CreateBusinessTables(&g_prev, p);
  CVySession& s = g_app->m_session;
  s.m_db.OpenEx(std::string("DSN=MQIS;DATABASE=") + kDb);
  s.SetSignIn(kDb, "101");
  s.m_nYear = 2026;
  g_app->CreateSystemTables(&s.m_db);
  CreateBusinessTables(&s.m_db, p);
  const double t = Seconds([] {
    Fill(g_app->m_session.m_db, true);
    Fill(g_prev, false);
  });
  std::fprintf(stderr, "fixture: %d customers, books of %d, %.1f s\n", kCustomers, kBook, t);
}

// The same UserInfo rows (all columns) and the previous year's DLDF rows.
double PlainSheetSelect() {
  return Seconds([] {
    CVyDatabase* db = &g_app->m_session.m_db;
    CVyDbRd users(0, 0, 0, db);
    // KO starts with the book number, so this takes the 500 customers of the book. GetSelectSql is
    // given the reader before it is opened.
    users.OpenSql(CUserInfoRec::GetSelectSql(users, db) + vy::Format("Where KO Like '%s%%'", kSheetBook));
    size_t n = 0;
    for (; !users.IsEOF(); users.MoveNext()) n += users.m_sValues[0].size();
    // The second select runs on the previous file, where the rows with the start readings are.
    // Adding the sizes keeps the reads in use.
    CVyDbRd rows(0, 0, 0, &g_prev);
    rows.OpenSql(CDlDfRec::GetSelectSql(rows, &g_prev) + vy::Format("Where KO Like '%s%%'", kSheetBook));
    for (; !rows.IsEOF(); rows.MoveNext()) n += rows.m_sValues[0].size();
    benchmark::DoNotOptimize(n);
  });
}

double PlainNameSelect() {
  return Seconds([] {
    CVyDatabase* db = &g_app->m_session.m_db;
    CVyDbRd users(0, 0, 0, db);
    // charindex above 0 finds the text anywhere in HA; with this name that is the 100 customers
    // whose number starts with 000123.
    users.OpenSql(CUserInfoRec::GetSelectSql(users, db) + vy::Format("Where charindex('%s',HA)>0", kName));
    size_t n = 0;
    for (; !users.IsEOF(); users.MoveNext()) n += users.m_sValues[0].size();
    benchmark::DoNotOptimize(n);
  });
}

void BM_LoadBookSheet(benchmark::State& state) {
  // floor starts far above a real time, so the first run replaces it; the average sheet time is
  // divided by the fastest of the five plain selects.
  double total = 0, floor = 1e9;
  for (auto _ : state) {
    std::vector<CUserInfoRec> users;
    std::vector<CDlDfRec> records;
    std::vector<int> rows;
    int n = 0;
    total += Seconds([&] { n = CDlDfRec::LoadBookSheet("202601", kSheetBook, false, users, records, rows); });
    // The count is tested first, so records[1] is read only when the book is complete. It is to be
    // customer 38501, whose start reading must be the 551 left as end reading in the previous
    // file.
    if (n != kBook || records[1].DL[0][0][0] != 551) state.SkipWithError("sheet wrong");
    floor = std::min(floor, PlainSheetSelect());
  }
  state.counters["x_select"] = total / double(state.iterations()) / floor;
  state.counters["select_ms"] = floor * 1000;
  // Of which: finding and opening the previous year file.
  state.counters["open_prev_ms"] = 1000 * Seconds([] {
    CVyDatabase prev;
    OpenDatabase(g_app->m_session.GetAdjacentYearDb(true), prev);
  });
}
BENCHMARK(BM_LoadBookSheet)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);

void BM_FindRecordsByName(benchmark::State& state) {
  double total = 0, floor = 1e9;
  for (auto _ : state) {
    std::vector<std::string> found;
    std::vector<int> simple;
    int n = 0;
    total += Seconds([&] { n = CDlDfRec::FindRecords(5, kName, "02", found, simple); });
    // Fewer or more than the 100 customers of kName means the search did not do the work its floor
    // stands for.
    if (n != 100) state.SkipWithError("found wrong");
    floor = std::min(floor, PlainNameSelect());
  }
  state.counters["x_select"] = total / double(state.iterations()) / floor;
  state.counters["select_ms"] = floor * 1000;
}
BENCHMARK(BM_FindRecordsByName)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);

}  // namespace

int main(int argc, char** argv) {
  SetUp();
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  // The databases and the app are closed before the directory with their files goes. g_prev is
  // global and would otherwise live on until after main.
  g_prev.Close();
  g_app.reset();
  std::string rm = "rm -rf '" + g_root + "'";
  return std::system(rm.c_str()) == 0 ? 0 : 1;
}
