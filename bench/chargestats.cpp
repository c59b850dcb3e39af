// The statistics reports on a year file of 100,000 customers in 200 card
// books on 2,000 transformers, with 300 check meters and twelve months of
// charge records: the energy and charge statistics by transformer with its
// default columns against one plain "Group By WO" of the same sums over the
// same rows ("x_select", best of each in the same iterations), and the
// times of a form with all twenty letter pairs, of a collection mode, of
// the arrears over every book and of the line loss.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <functional>
#include <memory>
#include <string>

#include "bench/BusinessYearFile.h"
#include "business/model/DlDfRec.h"
#include "business/model/DlRecBase.h"
#include "business/statistics/DfsqNot.h"
#include "business/statistics/DlDfCost.h"
#include "business/statistics/DlDfSum.h"
#include "common/VyDatabase.h"
#include "common/VyDbRd.h"
#include "platform/text/Gbk.h"

namespace {

constexpr int kCustomers = 100000;
constexpr int kBooks = 200;
constexpr int kTransformers = 2000;
constexpr int kCheckMeters = 300;
constexpr const char* kDb = "dld00012026";

std::unique_ptr<CVyApp> g_app;
std::string g_root;
std::vector<std::string> g_books;

CVyDatabase& Db() { return g_app->m_session.m_db; }

using vybench::Seconds;

// Ten substations of ten lines of twenty transformers.
std::string Transformer(int t) { return vy::Format("%02d%02d%02d", 1 + t / 200, 1 + t / 20 % 10, 1 + t % 20); }

void Customer(const std::string& ho, const std::string& ko, const std::string& wo, char cci, const std::string& mbo,
              int i) {
  Db().ExecSQL(vy::Format(
      "INSERT INTO UserInfo(BCl,HO,KO,JO,HA,ADR,UO,WO,MBO,DNFS,CCI,HGBZ,LLQH,DFJS,TSBank,BState,T0,T1,BNUM0,BNUM1,"
      "DLY00,DLY01,DLY10,DLY11,ZB,DJCL0,DLPer0,DJJPer0,LLLevel,GDF,DYA,DLRon) VALUES(%d,'%s','%s','%s','户%s','路%d号',"
      "'0%d','%s','%s','0','%c','0','0','%d','01','1','%s','',1,0,0,5,0,100,0,'01',100,100,0,0,0.22,0)",
      i % 3 == 0, ho.c_str(), ko.c_str(), ho.c_str(), ho.c_str(), i, 1 + i % 9, wo.c_str(), mbo.c_str(), cci, i % 4,
      i % 50 == 0 ? "202606" : "202501"));
}

void Fill() {
  CVyDatabase& db = Db();
  db.BeginTrans();
  for (int b = 0; b < kBooks; ++b) g_books.push_back(vy::Format("%02d%03d", 1 + b / 20, 1 + b % 20));
  // Check meters: one in three general meters over customers by MBO, the
  // others on a line or a transformer.
  std::vector<std::string> general;
  for (int k = 0; k < kCheckMeters; ++k) {
    const std::string ho = vy::Format("9%07d", k);
    const bool byParent = k % 3 == 0;
    if (byParent) general.push_back(ho);
    const std::string wo = k % 2 ? Transformer(k * 7 % kTransformers) : Transformer(k * 7 % kTransformers).substr(0, 4);
    Customer(ho, "99001", wo, byParent ? '4' : '5', "", k);
  }
  for (int i = 0; i < kCustomers; ++i) {
    const std::string mbo = i % 3 == 0 ? general[size_t(i / 3) % general.size()] : std::string();
    Customer(vy::Format("%08d", i), g_books[size_t(i % kBooks)], Transformer(i % kTransformers), i % 10 ? '0' : '2',
             mbo, i);
  }
  // One month of records per customer, then copies for the other months.
  for (int i = 0; i < kCustomers + kCheckMeters; ++i) {
    const bool meter = i >= kCustomers;
    const int n = meter ? i - kCustomers : i;
    CDlDfRec r;
    r.HO = meter ? vy::Format("9%07d", n) : vy::Format("%08d", n);
    r.KO = meter ? "99001" : g_books[size_t(n % kBooks)];
    r.JO = r.HO, r.UO = vy::Format("0%d", 1 + n % 9), r.MT = "202601";
    r.WO = meter ? "" : Transformer(n % kTransformers);
    r.CCI = meter ? (n % 3 == 0 ? 4 : 5) : (n % 10 ? 0 : 2);
    r.BJDL[0] = meter ? 50000 + n : 100 + n % 300, r.JFDL = r.BJDL[0], r.DJDL = r.JFDL;
    r.FeDL[0] = n % 7, r.CuDL[0] = n % 5;
    r.DLDF = r.JFDL * 0.5, r.JBDF = n % 11, r.LLDF = 0.35, r.DJDF = r.DJDL * 0.02, r.SZN = n % 13 ? 0 : 1.5;
    r.T[0] = "15", r.T[1] = "16";
    db.ExecSQL(r.GetInsertSql());
  }
  std::vector<std::string> cols;
  GetColumnNames(&db, "DLDF", cols);
  std::string list, select;
  for (const std::string& c : cols) {
    list += (list.empty() ? "" : ",") + c;
    select += std::string(select.empty() ? "" : ",") + (c == "MT" ? "'%s'" : c);
  }
  for (int m = 2; m <= 12; ++m) {
    const std::string mt = vy::Format("2026%02d", m);
    db.ExecSQL(vy::Format(("INSERT INTO DLDF(" + list + ") SELECT " + select + " FROM DLDF WHERE MT='202601'").c_str(),
                          mt.c_str()));
  }
  // Nineteen records in twenty settled, half of them in their month, the
  // others in the month after.
  for (int m = 1; m <= 12; ++m)
    for (int later : {0, 1})
      db.ExecSQL(vy::Format("UPDATE DLDF SET OPNO2='001',T2='2026%02d%02d',BC1=DLDF+JBDF+LLDF+DJDF-2,BC2=2,ZN=0.5 "
                            "WHERE MT='2026%02d' AND CCI<'4' AND Right(HO,2)<>'07' AND Right(HO,2)<>'57' AND "
                            "Right(HO,1) %s ('0','2','4','6','8')",
                            std::min(12, m + later), 1 + m * 2, m, later ? "Not In" : "In"));
  db.CommitTrans();
}

void SetUp() {
  g_root = vybench::SignInNewYearFile("chargestats", kDb, g_app);
  const double t = Seconds(Fill);
  // The statistics the program refreshes at sign-in.
  const double a = Seconds([] { Db().RefreshStatistics(); });
  std::fprintf(stderr, "fixture: %d customers, %d check meters, %d charge records, %.1f s, statistics %.1f s\n",
               kCustomers, kCheckMeters, GetSqlInt(&Db(), "Select Count(*) From DLDF"), t, a);
}

// A report document without a window, opened as the framework opens it.
template <class Report>
class Doc : public TStatDoc<CVyDocData, Report> {
 public:
  explicit Doc(int kind, int form = 0) {
    this->m_nDocKind = kind;
    this->m_Entry.nForm = form;
    this->LoadDocument();
    this->BuildForm();
  }
};

// The statistics by transformer; codes given: a form of those columns
// (stored as form 1, so the default form 0 stays as it is).
std::unique_ptr<Doc<CDlDfSumReport>> SumDoc(const std::vector<std::string>& codes) {
  auto d = std::make_unique<Doc<CDlDfSumReport>>(188, codes.empty() ? 0 : 1);
  if (!codes.empty()) {
    d->m_FormDef.m_Formulas.resize(2);
    for (const std::string& c : codes) d->m_FormDef.m_Formulas.emplace_back(100, 1010, 2, 2, "项/NUMBER/RIGHT/1/0/" + c);
    d->m_FormDef.Store(nullptr, true);
    d->BuildForm();
  }
  return d;
}

int Statistics(Doc<CDlDfSumReport>& doc, const DlDfSumQuery& q) {
  doc.GetReport().SetQuery(q);
  doc.Requery();
  return doc.GetRowCount();
}

size_t ReadAll(const std::string& sql, int ints, int doubles, int texts) {
  return vybench::CountRows(Db(), sql, ints, doubles, texts);
}

void BM_ByTransformer(benchmark::State& state) {
  auto doc = SumDoc({});
  DlDfSumQuery q;
  q.month = "06";
  // The same sums of the default columns in one plain statement.
  std::vector<std::string> names, exprs;
  std::vector<int> numbers;
  CDlParams::GetStatItems(false, false, names, numbers, exprs);
  std::string ints, money;
  int ni = 0, nm = 0;
  for (size_t i = 0; i < numbers.size(); ++i) {
    if (numbers[i] < 20) continue;
    (numbers[i] < 70 ? ints : money) += "Sum(" + DlZeroNulls(exprs[i]) + "),";
    ++(numbers[i] < 70 ? ni : nm);
  }
  const std::string plain = "Select " + ints + money +
                            "WO From DLDF Where CCI<'4' And MT='202606' And Left(T2,6)='202606' "
                            "Group By WO Order By WO";
  double best = 1e9, floor = 1e9;
  for (auto _ : state) {
    int rows = 0;
    best = std::min(best, Seconds([&] { rows = Statistics(*doc, q); }));
    size_t groups = 0;
    floor = std::min(floor, Seconds([&] { groups = ReadAll(plain, ni, nm, 1); }));
    // Transformers, lines and substations; the even customers' records
    // are settled in their month.
    if (rows != kTransformers + 100 + 10 || groups != kTransformers / 2) {
      std::fprintf(stderr, "rows %d, groups %zu\n", rows, groups);
      state.SkipWithError("statistics wrong");
    }
  }
  std::vector<std::string> lines;
  for (const std::vector<std::string>& row : doc->m_Rows) {
    std::string l;
    for (const std::string& c : row) l += c + '\t';
    lines.push_back(l);
  }
  vybench::DumpLines(".bytransformer", lines);
  state.counters["x_select"] = best / floor;
  state.counters["select_ms"] = floor * 1000;
  // Of the report's time, the customer counts over UserInfo.
  CDlDfSumReport& r = doc->GetReport();
  r.Begin();
  state.counters["counts_ms"] = 1000 * Seconds([&] { r.QueryCustomerCounts(r.m_keys, r.m_cols); });
}
BENCHMARK(BM_ByTransformer)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

// The conditions of a letter pair as written by hand for SQLite, as
// vybench::StraightPeriod has them: of the first letter and of the second.
std::string StraightFirst(char f, const std::string& m, const std::string& y) {
  switch (f) {
    case 'M': return " AND MT='" + m + "'";
    case 'Y': return " AND MT>='" + y + "' AND MT<='" + m + "'";
    case 'L': return " AND MT>='' AND MT<'" + y + "'";
  }
  return "";
}
std::string StraightSecond(char s, const std::string& m, const std::string& y) {
  const std::string after = m + '\xFF';
  switch (s) {
    case 'M': return "T2>='" + m + "' AND T2<'" + after + "'";
    case 'm': return "(T2<'" + m + "' OR T2>='" + after + "')";
    case 'Y': return "T2>='" + y + "' AND T2<'" + after + "'";
    case 'y': return "(T2>='" + after + "' OR T2='')";
  }
  return "";
}

// One column of 电量电费 per letter pair; the passes of each first letter
// timed by themselves, in seconds, against the same rows selected by
// statements written by hand for SQLite, the better of one statement per
// pair and one per first letter with each pair's sum and count under its
// collection condition ("x_floor": the passes' sum over the floors' sum;
// "<letter>_x" each first letter's own ratio); and the whole report.
void BM_AllLetterPairs(benchmark::State& state) {
  std::vector<std::string> codes;
  for (const std::string& pair : DlDfSumLetterPairs()) codes.push_back(pair + "72");
  auto doc = SumDoc(codes);
  DlDfSumQuery q;
  q.month = "06";
  CDlDfSumReport& r = doc->GetReport();
  sqlite3* raw = vybench::OnPg() ? nullptr : vybench::OpenStraight(g_root, kDb);
  std::vector<std::string> names, exprs;
  std::vector<int> numbers;
  CDlParams::GetStatItems(false, false, names, numbers, exprs);
  std::string item;
  for (size_t i = 0; i < numbers.size(); ++i)
    if (numbers[i] == 72) item = "ifnull(" + exprs[i] + ",0)";
  const std::string m = "202606", y = "2026";
  double program = 0, floor = 0, pairsFloor = 0;
  auto timed = [&](const std::string& sql, long long* rows = nullptr) {
    long long n = 0;
    const double f = Seconds([&] { n = vybench::StraightRows(raw, sql); });
    if (n < 0) state.SkipWithError("floor refused");
    if (rows) *rows = n;
    return f;
  };
  for (auto _ : state) {
    r.SetQuery(q);
    r.Begin();
    for (char first : std::string("MYLA")) {
      const double t = Seconds([&] { r.QueryFirstLetterSums(first, r.m_keys, r.m_cols); });
      state.counters[std::string(1, first)] = t;
      program += t;
      if (!raw) continue;
      // One statement per pair; without a month range the planner walks
      // the WO index: by hand one would also try a plain scan and a sort,
      // and keep the better.
      double perPair = 0;
      for (char second : std::string("MmYyN")) {
        const std::string pair{first, second};
        const std::string sql = "SELECT sum(" + item + "),WO FROM DLDF " + vybench::StraightPeriod(pair, m, y) +
                                " GROUP BY WO ORDER BY WO";
        long long rows = 0;
        double f = timed(sql, &rows);
        std::string scan = sql;
        scan.replace(scan.find(" FROM DLDF "), 11, " FROM DLDF NOT INDEXED ");
        if (first == 'A') f = std::min(f, timed(scan));
        perPair += f;
        if (state.iterations() == 0 && std::getenv("VY_BENCH_PLANS"))
          std::fprintf(stderr, "%s floor (%lld rows, %.3f s):%s\n", pair.c_str(), rows, f,
                       vybench::StraightPlan(raw, sql).c_str());
      }
      // One statement for the first letter.
      std::string sql = "SELECT ";
      for (char second : std::string("MmYyN")) {
        const std::string c = StraightSecond(second, m, y);
        sql += c.empty() ? "sum(" + item + "),count(*)," : "sum(CASE WHEN " + c + " THEN " + item + " ELSE 0 END),sum(CASE WHEN " + c + " THEN 1 ELSE 0 END),";
      }
      sql += "WO FROM DLDF WHERE CCI<'4'" + StraightFirst(first, m, y) + " GROUP BY WO ORDER BY WO";
      double one = timed(sql);
      std::string scan = sql;
      scan.replace(scan.find(" FROM DLDF "), 11, " FROM DLDF NOT INDEXED ");
      if (first == 'A') one = std::min(one, timed(scan));
      if (state.iterations() == 0 && std::getenv("VY_BENCH_PLANS"))
        std::fprintf(stderr, "%c floor in one (%.3f s against %.3f s by pair, program %.3f s):%s\n", first, one, perPair,
                     t, vybench::StraightPlan(raw, sql).c_str());
      const double f = std::min(one, perPair);
      state.counters[std::string(1, first) + "_x"] = t / f;
      floor += f, pairsFloor += perPair;
    }
    r.Finish();
    if (doc->GetRowCount() == 0) state.SkipWithError("statistics wrong");
    std::vector<std::string> lines;
    for (const std::vector<std::string>& row : doc->m_Rows) {
      std::string l;
      for (const std::string& c : row) l += c + '\t';
      lines.push_back(l);
    }
    vybench::DumpLines(".letterpairs", lines);
  }
  state.counters["passes_s"] = program / double(state.iterations());
  if (raw) {
    state.counters["x_floor"] = program / floor;
    state.counters["floor_s"] = floor / double(state.iterations());
    state.counters["pairs_floor_s"] = pairsFloor / double(state.iterations());
    sqlite3_close(raw);
  }
}
BENCHMARK(BM_AllLetterPairs)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1);

void BM_CollectionMode(benchmark::State& state) {
  auto doc = SumDoc({});
  DlDfSumQuery q;
  q.month = "06";
  q.mode = "2";
  q.bank = "01";
  // Bank collection is every fourth customer: on every fourth transformer.
  for (auto _ : state)
    if (Statistics(*doc, q) != kTransformers / 4 + 110) state.SkipWithError("statistics wrong");
}
BENCHMARK(BM_CollectionMode)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(2);

// The arrears document's rows over every book up to December.
void BM_ArrearsAllBooks(benchmark::State& state) {
  Doc<CDfsqNotReport> doc(204);
  DfsqNotQuery q;
  q.books = g_books;
  q.all = 1;
  q.month = "202612";
  doc.GetReport().SetQuery(q);
  for (auto _ : state) {
    doc.Requery();
    if (doc.GetRowCount() == 0) state.SkipWithError("arrears wrong");
  }
}
BENCHMARK(BM_ArrearsAllBooks)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(2);

void BM_LineLoss(benchmark::State& state) {
  Doc<CDlDfCostReport> doc(197);
  doc.GetReport().SetMonth("06");
  for (auto _ : state) {
    doc.Requery();
    if (doc.GetRowCount() != kCheckMeters) state.SkipWithError("line loss wrong");
  }
}
BENCHMARK(BM_LineLoss)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1);

}  // namespace

int main(int argc, char** argv) {
  SetUp();
  return vybench::RunAndRemove(argc, argv, g_app, g_root);
}
