// 用户明细表 of a month on 100,000 customers with twelve charge months each:
// the rows with their 25 texts (the lists and the network sheet read once,
// a node name one indexed read) against the month search alone; the ratio
// is "x_search".
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <functional>
#include <memory>
#include <string>

#include "bench/BusinessYearFile.h"
#include "business/customers/UserBook.h"
#include "business/model/DlParams.h"
#include "business/model/DlSchema.h"
#include "common/VyDatabase.h"
#include "platform/text/Gbk.h"
#include "shell/VyApp.h"

namespace {

// Default size; SetUp may replace it from VY_BENCH_CUSTOMERS, which has to happen before Fill
// reads it.
int g_customers = 100000;
constexpr const char* kDb = "dld00012026";
std::unique_ptr<CVyApp> g_app;
std::string g_root;

using vybench::Seconds;

// Dereferences g_app, so it can be called only after SignInNewYearFile has set it in SetUp.
CVyDatabase& Db() { return g_app->m_session.m_db; }

void Fill() {
  CVyDatabase& db = Db();
  db.BeginTrans();
  db.ExecSQL("INSERT INTO DirSheet(Cl,T,OPNO) VALUES('0','202601','101')");
  // Node codes run from 010000 to 010199, the same range as the customers' WO below (i % 200), so
  // each customer's node has a row here.
  for (int n = 0; n < 200; ++n)
    db.ExecSQL(vy::Format("INSERT INTO Elnet(T,KNO,NA) VALUES('202601','01%04d','线路%d')", n, n));
  // Codes 00 to 19 cover each value of i % 20 that the customers carry in UO, DJCL0 and TSBank.
  for (int n = 0; n < 20; ++n) {
    db.ExecSQL(vy::Format("INSERT INTO GlBank(KNO,NA) VALUES('%02d','银行%d')", n, n));
    db.ExecSQL(vy::Format("INSERT INTO UserClass(KNO,NA) VALUES('%02d','行业%d')", n, n));
    db.ExecSQL(vy::Format("INSERT INTO ElPriceCl(KNO,NA) VALUES('%02d','电价%d')", n, n));
  }
  // Customer 250, for example, gets HO 000250, KO 11050, WO 010050 and the list code 10.
  for (int i = 1; i <= g_customers; ++i) {
    const std::string ho = vy::Format("%06d", i);
    // T0 is 202601 and T1 is empty for every customer, so the month measured, 202606, falls in an
    // open period for each of them.
    db.ExecSQL(vy::Format("INSERT INTO UserInfo(BCl,HO,KO,JO,HA,ADR,UO,WO,DJCL0,DLPer0,DJJPer0,TSBank,DFJS,BState,T0,T1) "
                          "VALUES(0,'%s','%05d','%s','户%s','东街%d号','%02d','01%04d','%02d',100,100,'%02d','2','1',"
                          "'202601','')",
                          ho.c_str(), 11000 + i % 200, ho.c_str(), ho.c_str(), i, i % 20, i % 200, i % 20, i % 20));
    for (int m = 1; m <= 12; ++m)
      db.ExecSQL(vy::Format("INSERT INTO DLDF(HO,KO,JO,MT) VALUES('%s','%05d','%s','2026%02d')", ho.c_str(),
                            11000 + i % 200, ho.c_str(), m));
  }
  db.CommitTrans();
}
void SetUp() {
  if (const char* n = std::getenv("VY_BENCH_CUSTOMERS")) g_customers = std::atoi(n);
  // Has to precede Fill, which writes through the database of the g_app set here.
  g_root = vybench::SignInNewYearFile("userbook", kDb, g_app);
  const double t = Seconds(Fill);
  std::fprintf(stderr, "fixture: %d customers with 12 charge months, %.1f s\n", g_customers, t);
}

void BM_UserBookRows(benchmark::State& state) {
  double rows = 1e9, search = 1e9;
  size_t n = 0, expected = 0;
  for (auto _ : state) {
    // The floor: the search alone, with the building and freeing of its result vector inside the
    // timed part. Its count is what the full run must reach.
    search = std::min(search, Seconds([&] {
                        std::vector<CUserInfoRec> found;
                        expected = size_t(CUserInfoRec::FindCustomersForMonth("202606", 0, "0", -1, found));
                      }));
    // Loading the lists is timed too, once per iteration, so x_search carries that fixed cost as
    // well as the cost per row.
    rows = std::min(rows, Seconds([&] {
                      UserBookLists lists;
                      lists.Load("202606");
                      std::vector<CUserInfoRec> found;
                      FindUserBookVersions("202606", 0, "0", -1, found);
                      std::vector<std::vector<std::string>> texts;
                      texts.reserve(found.size());
                      for (const CUserInfoRec& r : found) texts.push_back(UserBookRowTexts(r, lists));
                      n = texts.size();
                    }));
  }
  // Equal counts alone would also pass if both searches found nothing, hence the test for zero.
  // The counts are those of the last iteration.
  if (n != expected || n == 0) state.SkipWithError("rows missing");
  // Both times are the best over the iterations and may come from different ones: 3 s for the rows
  // and 1.5 s for the search give 2.
  state.counters["x_search"] = rows / search;
  state.counters["search_s"] = search;
  state.counters["rows_s"] = rows;
}
BENCHMARK(BM_UserBookRows)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(2);

}  // namespace

int main(int argc, char** argv) {
  SetUp();
  return vybench::RunAndRemove(argc, argv, g_app, g_root);
}
