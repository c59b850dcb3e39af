// The report queries on a year file of 100,000 charge records (10,000
// customers, ten months, 200 card books): the arrears of every book up to
// December against one plain grouped SELECT of the same expression over the
// same rows, and the daily collections of the year against its two GROUP BY
// statements read raw. Each reports its best time as a multiple of its
// floor's best ("x_select"), both taken in the same iterations.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <functional>
#include <memory>
#include <string>

#include "bench/BusinessYearFile.h"
#include "business/model/DlDfRec.h"
#include "business/model/DlParams.h"
#include "business/model/DlSchema.h"
#include "business/model/UserInfoRec.h"
#include "common/VyDatabase.h"
#include "common/VyDbRd.h"
#include "platform/text/Gbk.h"
#include "shell/VyApp.h"

namespace {

constexpr int kCustomers = 10000;
constexpr int kMonths = 10;
constexpr int kBooks = 200;
constexpr const char* kDb = "dld00012026";

std::unique_ptr<CVyApp> g_app;
std::string g_root;
// Filled by Fill and passed to the arrears query as the books to cover, so Fill has to run before
// BM_Arrears.
std::vector<std::string> g_books;

using vybench::Seconds;

void Fill(CVyDatabase& db) {
  // One transaction for all the inserts; committing each of the 100,000 charge rows by itself
  // would make the fixture far slower.
  db.BeginTrans();
  for (int b = 0; b < kBooks; ++b) g_books.push_back(vy::Format("11%03d", b));
  for (int i = 0; i < kCustomers; ++i) {
    // The book is i % 200 and the place in it i / 200: customer 1234 gets HO 00001234 and KO
    // 11034006, the seventh place in book 11034. Each book holds 50 customers.
    const std::string ho = vy::Format("%08d", i), ko = g_books[i % kBooks] + vy::Format("%03d", i / kBooks);
    db.ExecSQL(vy::Format("INSERT INTO UserInfo(BCl,HO,KO,JO,HA,ADR,UO,WO,DNFS,CCI,HGBZ,LLQH,DFJS,BState,T0,T1,"
                          "BNUM0,BNUM1,DLY00,DLY01,DLY10,DLY11,ZB,DJCL0,DLPer0,DJJPer0,LLLevel,GDF,DYA,DLRon) "
                          "VALUES(0,'%s','%s','%s','户%s','路%d号','01','0101','0','0','0','0','%d','1','202501',"
                          "'',1,0,0,5,0,100,0,'01',100,100,0,0,0.22,0)",
                          ho.c_str(), ko.c_str(), ho.c_str(), ho.c_str(), i, i % 4));
    for (int m = 1; m <= kMonths; ++m) {
      // A new record for each month, so the settlement fields of one month cannot carry over into
      // the next, unsettled one.
      CDlDfRec r;
      r.HO = ho, r.KO = ko, r.JO = ho, r.UO = "01", r.WO = "0101", r.MT = vy::Format("2026%02d", m);
      r.DLDF = 10 + i % 97, r.LLDF = 0.35, r.T[0] = "15";
      // Nineteen records in twenty are settled on a day of the following
      // month: about two customers in five owe something by December.
      if ((i * 7 + m) % 20) {
        r.OPNO[2] = "001";
        // Month 10 is settled in November and the day stays within 1 to 28, so every date exists
        // and falls inside the year that BM_DailyCollections asks for.
        r.T[2] = vy::Format("2026%02d%02d", m + 1, 1 + (i % 28));
        // BC1 and BC2 together equal DLDF + LLDF, which leaves nothing owing. Customer 3 has 13.35
        // to pay, split into 11.35 and 2. DLDF is at least 10, so BC1 stays positive.
        r.BC1 = r.DLDF + r.LLDF - (i % 3 == 0 ? 2 : 0), r.BC2 = i % 3 == 0 ? 2 : 0, r.ZN = i % 5 == 0 ? 0.5 : 0;
      }
      db.ExecSQL(r.GetInsertSql());
    }
    // Gives 500 rows with T as month and day without a year: customer 1240 gets 0509. MT stays
    // empty, which the second floor statement of BM_DailyCollections selects on.
    if (i % 20 == 0)
      db.ExecSQL(vy::Format("INSERT INTO YSBook(JO,T,FPO,HO,MT,Rn,F,MY,OPNO0,OPNO1) "
                            "VALUES('%s','%02d%02d','','','',%d,1,100,'001','002')",
                            ho.c_str(), 1 + i % 12, 1 + i % 28, i));
  }
  db.CommitTrans();
}

void SetUp() {
  g_root = vybench::SignInNewYearFile("reportqueries", kDb, g_app);
  const double t = Seconds([] { Fill(g_app->m_session.m_db); });
  std::fprintf(stderr, "fixture: %d charge records in %d books, %.1f s\n", kCustomers * kMonths, kBooks, t);
}

// Reads every row of the statement with so many columns of each kind.
size_t ReadAll(const std::string& sql, int ints, int doubles, int texts) {
  // The statement must list its columns in the order integers, doubles, texts, with counts that
  // match.
  return vybench::CountRows(g_app->m_session.m_db, sql, ints, doubles, texts);
}

void BM_Arrears(benchmark::State& state) {
  // The charges less the two paid amounts, used in the floor both as the sum and as the filter.
  const char* expr = "DLDF+LLDF+JBDF+DJDF+DYDL+QTDF+YE-BC1-BC2";
  // Starts above any real time, so the first iteration replaces it.
  double best = 1e9, floor = 1e9;
  for (auto _ : state) {
    const std::string band[2];
    // Declared outside the timed lambda, so the results can be checked afterwards and freeing them
    // is not timed.
    std::vector<CUserInfoRec> users;
    std::vector<int> counts;
    std::vector<double> amounts;
    int n = 0;
    best = std::min(best, Seconds([&] {
      n = CDlDfRec::BuildArrearsQuery(true, "202612", g_books, true, band, users, counts, amounts,
                                      &g_app->m_session.m_db);
    }));
    size_t plain = 0;
    // The 0.005 limit, half a cent, keeps rounding remainders of the double arithmetic from
    // counting as debt.
    floor = std::min(floor, Seconds([&] {
                       plain = ReadAll(vy::Format("Select Count(*),Round(sum(%s),2),HO From DLDF Where OPNO2='' And "
                                                  "MT<='202612' And %s>0.005 Group By HO",
                                                  expr, expr),
                                       1, 1, 1);
                     }));
    // The floor gives one row per customer, so its row count must equal n. The test for n == 0
    // comes before users[0] is read, and an empty HA would mean that the customer's data was not
    // filled in.
    if (n != int(plain) || n == 0 || users[0].HA.empty()) state.SkipWithError("arrears wrong");
  }
  state.counters["x_select"] = best / floor;
  state.counters["select_ms"] = floor * 1000;
}
BENCHMARK(BM_Arrears)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);

void BM_DailyCollections(benchmark::State& state) {
  double best = 1e9, floor = 1e9;
  for (auto _ : state) {
    std::vector<std::string> days;
    std::vector<std::array<int, 4>> counts;
    std::vector<std::array<double, 5>> amounts;
    int n = 0;
    best = std::min(best, Seconds([&] {
      n = CDlDfRec::LoadDailyCollections("20260101", "20261231", "", "", 9, "", days, counts, amounts);
    }));
    size_t plain = 0;
    floor = std::min(floor, Seconds([&] {
                       // Three counts of nonzero amounts, three sums and the day, hence 3, 3, 1.
                       plain = ReadAll(
                           "Select sum(case when bc1=0 then 0 else 1 end),sum(case when zn=0 then 0 else 1 end),"
                           "sum(case when bc2=0 then 0 else 1 end),sum(bc1),sum(Zn),sum(bc2),T2 From DlDf tf "
                           "Where T2>='20260101' And T2<='20261231' Group By T2 Order By T2",
                           3, 3, 1);
                       // T holds only month and day here, so the bounds are 0101 and 1231 instead
                       // of full dates.
                       plain += ReadAll(
                           "Select Count(*),sum(f*my),T From YSBook Where MT='' And T>='0101' And T<='1231' "
                           "Group By T Order By T",
                           1, 1, 1);
                     }));
    // A day found in both tables adds two to plain, one for each statement, so the check is only
    // that neither side came back empty.
    if (n == 0 || plain == 0) state.SkipWithError("collections wrong");
  }
  state.counters["x_select"] = best / floor;
  state.counters["select_ms"] = floor * 1000;
}
BENCHMARK(BM_DailyCollections)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);

}  // namespace

int main(int argc, char** argv) {
  // The benchmarks read g_app and g_books, so the fixture has to be complete before they run.
  SetUp();
  return vybench::RunAndRemove(argc, argv, g_app, g_root);
}
