// The collection reports on a year file of 100,000 customers with twelve
// months of charge records, every record settled on a day of the month
// after it: the detail sheet over the settlements of one month (payment
// mode 0, names shown, so the customer versions are read) against the
// plain DLDF select of the same rows, and the daily statistics over the
// year against one "Group By T2" aggregate. Each reports its best time as
// a multiple of its floor's best ("x_select"), both taken in the same
// iterations.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <functional>
#include <memory>
#include <string>

#include "bench/BusinessYearFile.h"
#include "business/model/DlDfRec.h"
#include "business/statistics/DfsqSheet.h"
#include "business/statistics/DfsqSum.h"
#include "common/VyDatabase.h"
#include "common/VyDbRd.h"
#include "platform/text/Gbk.h"
#include "shell/VyApp.h"

namespace {

constexpr int kCustomers = 100000;
constexpr int kMonths = 12;
constexpr const char* kDb = "dld00012026";

std::unique_ptr<CVyApp> g_app;
std::string g_root;

using vybench::Seconds;

// Writes 1,305,000 rows in one transaction, so the load is committed once: a UserInfo row and
// twelve charges for each customer, and a YSBook row for every twentieth.
void Fill(CVyDatabase& db) {
  db.BeginTrans();
  for (int i = 0; i < kCustomers; ++i) {
    // The customer number is split over two parts of KO: 12345 gives 145 and 61, so "11145061". As
    // i / 200 stays below 500 here, no two customers share a KO.
    const std::string ho = vy::Format("%08d", i), ko = vy::Format("11%03d%03d", i % 200, i / 200 % 1000);
    db.ExecSQL(vy::Format("INSERT INTO UserInfo(BCl,HO,KO,JO,HA,ADR,UO,WO,DNFS,CCI,HGBZ,LLQH,DFJS,TSBank,BState,T0,T1,"
                          "BNUM0,BNUM1,DLY00,DLY01,DLY10,DLY11,ZB,DJCL0,DLPer0,DJJPer0,LLLevel,GDF,DYA,DLRon) "
                          "VALUES(0,'%s','%s','%s','户%s','路%d号','01','0101','0','0','0','0','%d','%02d','1',"
                          "'202501','',1,0,0,5,0,100,0,'01',100,100,0,0,0.22,0)",
                          ho.c_str(), ko.c_str(), ho.c_str(), ho.c_str(), i, i % 4, i % 3));
    for (int m = 1; m <= kMonths; ++m) {
      CDlDfRec r;
      r.HO = ho, r.KO = ko, r.JO = ho, r.UO = "01", r.WO = "0101", r.MT = vy::Format("2026%02d", m);
      r.DLDF = 10 + i % 97, r.LLDF = 0.35, r.T[0] = "15";
      r.OPNO[1] = "001", r.OPNO[2] = vy::Format("%03d", 2 + i % 3);
      // Charges of months 1 to 11 fall on days 1 to 28 of the next month, which are valid dates in
      // February too. December's stay in 2026, on the 29th to 31st, apart from November's charges,
      // which take December 1 to 28.
      r.T[2] = m < 12 ? vy::Format("2026%02d%02d", m + 1, 1 + (i % 28)) : vy::Format("202612%02d", 29 + i % 3);
      r.FPO = vy::Format("%02d%08d", m, i);
      // BC1 and BC2 together make DLDF + LLDF. Customer 3 has 13 + 0.35, split into 11.35 and 2;
      // customer 4 has all 14.35 in BC1 and 0 in BC2.
      r.BC1 = r.DLDF + r.LLDF - (i % 3 == 0 ? 2 : 0), r.BC2 = i % 3 == 0 ? 2 : 0, r.ZN = i % 5 == 0 ? 0.5 : 0;
      db.ExecSQL(r.GetInsertSql());
    }
    if (i % 20 == 0)
      db.ExecSQL(vy::Format("INSERT INTO YSBook(JO,T,FPO,HO,MT,Rn,F,MY,OPNO0,OPNO1) "
                            "VALUES('%s','%02d%02d','','','',%d,1,100,'002','')",
                            ho.c_str(), 1 + i % 12, 1 + i % 28, i));
  }
  db.CommitTrans();
}

// Has to run before the benchmarks, which use g_app without a check.
void SetUp() {
  g_root = vybench::SignInNewYearFile("statistics", kDb, g_app);
  const double t = Seconds([] { Fill(g_app->m_session.m_db); });
  std::fprintf(stderr, "fixture: %d customers, %d charge records, %.1f s\n", kCustomers, kCustomers * kMonths, t);
}

size_t ReadAll(const std::string& sql, int ints, int doubles, int texts) {
  return vybench::CountRows(g_app->m_session.m_db, sql, ints, doubles, texts);
}

template <class Report>
class Doc : public TStatDoc<CVyDocData, Report> {
 public:
  // The base depends on Report, so its members need this-> to be found. The kind is set before the
  // document is loaded, and the form is built last.
  explicit Doc(int kind) {
    this->m_nDocKind = kind;
    this->LoadDocument();
    this->BuildForm();
  }
};

// The April window holds the March charges alone, one for each customer, so the plain select must
// return exactly 100,000 rows.
void BM_DetailSheetMonth(benchmark::State& state) {
  Doc<CDfsqSheetReport> doc(201);
  CDfsqSheetReport& r = doc.GetReport();
  r.Param(dfsq_sheet::kFirst) = "20260401", r.Param(dfsq_sheet::kLast) = "20260430";
  r.Param(dfsq_sheet::kCollectorParam) = "", r.Param(dfsq_sheet::kMode) = "0";
  double best = 1e9, floor = 1e9;
  for (auto _ : state) {
    best = std::min(best, Seconds([&] { doc.Requery(); }));
    size_t plain = 0;
    // The floor takes its condition and order from the report itself and fills a record per row,
    // so both sides cover the same charges.
    floor = std::min(floor, Seconds([&] {
                       CDlDfRec rec;
                       CVyDbRd rd(0, 0, 0, &g_app->m_session.m_db);
                       rd.OpenSql(CDlDfRec::GetSelectSql(rd) + r.Condition() + r.OrderBy());
                       for (; !rd.IsEOF(); rd.MoveNext()) {
                         rec.ReadRow(rd);
                         ++plain;
                       }
                     }));
    // Mode 0 keeps one customer in four.
    if (doc.GetRowCount() == 0 || size_t(doc.GetRowCount()) * 4 < plain - 4 || plain != size_t(kCustomers))
      state.SkipWithError("sheet wrong");
  }
  // The library's own time spans the sheet and the select together; the ratio of the two is seen
  // only in these counters.
  state.counters["rows"] = doc.GetRowCount();
  state.counters["x_select"] = best / floor;
  state.counters["select_ms"] = floor * 1000;
}
BENCHMARK(BM_DetailSheetMonth)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

// The settlements cover 28 days in each of the months February to December and three more in
// December, so the aggregate yields 11 * 28 + 3 = 311 groups. It has no condition on the mode:
// with "0" the report is still measured against the select over all customers.
void DailyYear(benchmark::State& state, const char* mode) {
  Doc<CDfsqSumReport> doc(205);
  CDfsqSumReport& r = doc.GetReport();
  r.Param(dfsq_sum::kFirst) = "20260101", r.Param(dfsq_sum::kLast) = "20261231";
  r.Param(dfsq_sum::kCollector) = "", r.Param(dfsq_sum::kMode) = mode;
  double best = 1e9, floor = 1e9;
  for (auto _ : state) {
    best = std::min(best, Seconds([&] { doc.Requery(); }));
    size_t plain = 0;
    floor = std::min(floor, Seconds([&] {
                       // The counts 3, 3, 1 follow the order of the select list: three counts,
                       // three sums, then the text T2.
                       plain = ReadAll(
                           "Select sum(case when bc1=0 then 0 else 1 end),sum(case when zn=0 then 0 else 1 end),"
                           "sum(case when bc2=0 then 0 else 1 end),sum(bc1),sum(Zn),sum(bc2),T2 From DlDf tf "
                           "Where T2>='20260101' And T2<='20261231' Group By T2 Order By T2",
                           3, 3, 1);
                     }));
    if (doc.GetRowCount() == 0 || plain == 0) state.SkipWithError("statistics wrong");
  }
  state.counters["rows"] = doc.GetRowCount();
  state.counters["x_select"] = best / floor;
  state.counters["select_ms"] = floor * 1000;
}
void BM_DailyStatisticsYearAllModes(benchmark::State& state) { DailyYear(state, "-1"); }
void BM_DailyStatisticsYearMode0(benchmark::State& state) { DailyYear(state, "0"); }
BENCHMARK(BM_DailyStatisticsYearAllModes)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);
BENCHMARK(BM_DailyStatisticsYearMode0)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

}  // namespace

int main(int argc, char** argv) {
  SetUp();
  return vybench::RunAndRemove(argc, argv, g_app, g_root);
}
