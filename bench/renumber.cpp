// Renumbering every customer of a year file by one (100,000 customers with
// twelve charge months each) against the same UPDATE statements sent
// straight in one transaction ("x_direct"), and against one UPDATE per
// table and column written by hand for SQLite ("x_hand").
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <functional>
#include <memory>
#include <string>

#include "bench/BusinessYearFile.h"
#include "business/customers/HoMaintain.h"
#include "business/model/DlParams.h"
#include "business/model/DlSchema.h"
#include "common/VyDatabase.h"
#include "platform/text/Gbk.h"
#include "shell/VyApp.h"

namespace {

int g_customers = 100000;
constexpr const char* kDb = "dld00012026";

std::unique_ptr<CVyApp> g_app;
std::string g_root;
int g_base = 1;  // the lowest number now

using vybench::Seconds;

CVyDatabase& Db() { return g_app->m_session.m_db; }

void Fill() {
  CVyDatabase& db = Db();
  db.BeginTrans();
  for (int i = 1; i <= g_customers; ++i) {
    const std::string ho = vy::Format("%06d", i);
    db.ExecSQL(vy::Format("INSERT INTO UserInfo(BCl,HO,KO,JO,HA,BState,T0,T1) VALUES(0,'%s','%05d','%s','户%s','1',"
                          "'202601','')",
                          ho.c_str(), 11000 + i % 200, ho.c_str(), ho.c_str()));
    for (int m = 1; m <= 12; ++m)
      db.ExecSQL(vy::Format("INSERT INTO DLDF(HO,KO,JO,MT) VALUES('%s','%05d','%s','2026%02d')", ho.c_str(),
                            11000 + i % 200, ho.c_str(), m));
    if (i % 10 == 0)
      db.ExecSQL(vy::Format("INSERT INTO YSBook(JO,T,FPO,HO,MT,Rn,F,MY,OPNO0,OPNO1) VALUES('%s','0301','','','',%d,1,"
                            "10,'101','101')",
                            ho.c_str(), i));
  }
  db.CommitTrans();
}

void SetUp() {
  if (const char* n = std::getenv("VY_BENCH_CUSTOMERS")) g_customers = std::atoi(n);
  g_root = vybench::SignInNewYearFile("renumber", kDb, g_app);
  const double t = Seconds(Fill);
  std::fprintf(stderr, "fixture: %d customers with 12 charge months, %.1f s\n", g_customers, t);
}

// The statements the renumbering sends for one customer, sent straight.
void MoveDirect(const std::string& from, const std::string& to) {
  CVyDatabase& db = Db();
  const char* f = from.c_str();
  const char* t = to.c_str();
  int n = 0;
  db.ExecSQLCount(vy::Format("Update UserInfo Set HO='%s' Where HO='%s'", t, f), n);
  for (const char* table : {"DLDF", "DLDFPer", "UserPsd", "TXInfo", "YSBook", "BJDL"})
    db.ExecSQL(vy::Format("Update %s Set HO='%s' Where HO='%s'", table, t, f));
  for (const char* table : {"UserInfo", "DlDf", "DlDfPer", "YsBook", "UserRest"})
    db.ExecSQL(vy::Format("Update %s Set JO='%s' Where JO='%s'", table, t, f));
}

void BM_RenumberByOne(benchmark::State& state) {
  double best = 1e9, direct = 1e9, hand = 1e9;
  for (auto _ : state) {
    // Everyone one up, through the maintenance.
    bool ok = false;
    best = std::min(best, Seconds([&] { ok = RenumberCustomers(vy::Format("%06d", g_base + 1), &Db()); }));
    ++g_base;
    if (!ok || GetCountedString(&Db(), "Min(HO) From UserInfo") != vy::Format("%06d", g_base))
      state.SkipWithError("renumbering failed");
    // Everyone one up again, by the statements alone, highest first.
    direct = std::min(direct, Seconds([&] {
                        Db().BeginTrans();
                        for (int i = g_base + g_customers - 1; i >= g_base; --i)
                          MoveDirect(vy::Format("%06d", i), vy::Format("%06d", i + 1));
                        Db().CommitTrans();
                      }));
    ++g_base;
    // Everyone one up again, by hand: one statement per table and column,
    // the number kept at six digits in its padded CHAR(8).
    sqlite3* raw = vybench::OpenStraight(g_root, kDb);
    auto up = [&](const char* table, const char* col) {
      const std::string sql = vy::Format(
          "UPDATE %s SET %s=substr(printf('%%06d',CAST(%s AS INTEGER)+1)||'  ',1,8) WHERE %s<>''", table, col, col, col);
      return sqlite3_exec(raw, sql.c_str(), nullptr, nullptr, nullptr) == SQLITE_OK;
    };
    hand = std::min(hand, Seconds([&] {
                      ok = sqlite3_exec(raw, "BEGIN", nullptr, nullptr, nullptr) == SQLITE_OK;
                      for (const char* t : {"UserInfo", "DLDF", "DLDFPer", "UserPsd", "TXInfo", "YSBook", "BJDL"})
                        ok = ok && up(t, "HO");
                      for (const char* t : {"UserInfo", "DLDF", "DLDFPer", "YSBook", "UserRest"}) ok = ok && up(t, "JO");
                      ok = ok && sqlite3_exec(raw, "COMMIT", nullptr, nullptr, nullptr) == SQLITE_OK;
                    }));
    if (!ok) state.SkipWithError("hand-written refused");
    sqlite3_close(raw);
    ++g_base;
    if (GetCountedString(&Db(), "Min(HO) From UserInfo") != vy::Format("%06d", g_base) ||
        GetCountedString(&Db(), "Max(JO) From DLDF") != vy::Format("%06d", g_base + g_customers - 1))
      state.SkipWithError("hand-written renumbering differs");
  }
  state.counters["x_direct"] = best / direct;
  state.counters["direct_s"] = direct;
  state.counters["x_hand"] = best / hand;
  state.counters["hand_s"] = hand;
}
BENCHMARK(BM_RenumberByOne)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(2);

}  // namespace

int main(int argc, char** argv) {
  SetUp();
  return vybench::RunAndRemove(argc, argv, g_app, g_root);
}
