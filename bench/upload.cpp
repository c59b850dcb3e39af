// The upload summary on a year file of 100,000 customers in 200 card books
// on 2,000 transformers, with twelve months of charge records (each with
// one tariff-class part), nineteen in twenty settled in the month after:
// the whole command (consistency check, temporary database, copies, the
// four statistics tables, the backup file); the four tables built against
// the same statements run bare ("x_bare": their selects read out and the
// same inserts run, best of each in the same iterations) and against the
// same reads written by hand for SQLite, counted and summed in a hash
// ("x_hand"); and the statistics by business office over the written
// tables against the energy and charge statistics by card book of one
// month over the charge records ("x_charges"). VY_BENCH_DUMP=<prefix>
// writes the rows' insert statements (.dlrpt) and the tables as built and
// as written by those statements (.dlrpt-built, .dlrpt-sent).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <functional>
#include <memory>
#include <regex>
#include <string>
#include <unordered_map>
#include <vector>

#include "bench/BusinessYearFile.h"
#include "business/billing/Billing.h"
#include "platform/sqlserver/Engine.h"
#include "business/model/DlDfRec.h"
#include "business/model/DlRecBase.h"
#include "business/statistics/DlReport.h"
#include "business/statistics/UploadSummary.h"
#include "common/VyDatabase.h"
#include "common/VyDbRd.h"
#include "platform/text/Gbk.h"

namespace {

constexpr int kCustomers = 100000;
constexpr int kBooks = 200;
constexpr int kTransformers = 2000;
constexpr const char* kDb = "dld00012026";

std::unique_ptr<CVyApp> g_app;
std::string g_root;

CVyDatabase& Db() { return g_app->m_session.m_db; }

using vybench::Seconds;

std::string Transformer(int t) { return vy::Format("%02d%02d%02d", 1 + t / 200, 1 + t / 20 % 10, 1 + t % 20); }

void Fill() {
  CVyDatabase& db = Db();
  db.BeginTrans();
  // The card books, which the consistency check walks.
  for (int b = 0; b < kBooks; ++b)
    db.ExecSQL(vy::Format("INSERT INTO KBook(KNO,NA) VALUES('%02d%03d','卡本%d')", 1 + b / 20, 1 + b % 20, b));
  for (int i = 0; i < kCustomers; ++i) {
    const std::string ho = vy::Format("%08d", i);
    const std::string ko = vy::Format("%02d%03d", 1 + i % kBooks / 20, 1 + i % 20);
    db.ExecSQL(vy::Format(
        "INSERT INTO UserInfo(BCl,HO,KO,JO,HA,ADR,UO,WO,DNFS,CCI,HGBZ,LLQH,DFJS,TSBank,BState,T0,T1,BNUM0,BNUM1,"
        "DLY00,DLY01,DLY10,DLY11,ZB,DJCL0,DLPer0,DJJPer0,LLLevel,GDF,DYA,DLRon) VALUES(%d,'%s','%s','%s','户%s',"
        "'路%d号','0%d','%s','0','0','0','0','%d','01','1','%s','',1,0,0,5,0,100,0,'0%d',100,100,0,0,0.22,0)",
        i % 3 == 0, ho.c_str(), ko.c_str(), ho.c_str(), ho.c_str(), i, 1 + i % 9, Transformer(i % kTransformers).c_str(),
        i % 4, i % 50 == 0 ? "202606" : "202501", 1 + i % 5));
    CDlDfRec r;
    r.HO = r.JO = ho, r.KO = ko, r.UO = vy::Format("0%d", 1 + i % 9), r.MT = "202601";
    r.WO = Transformer(i % kTransformers);
    r.BJDL[0] = 100 + i % 300, r.JFDL = r.BJDL[0], r.DJDL = r.JFDL;
    r.DLDF = r.JFDL * 0.5, r.JBDF = i % 11, r.LLDF = 0.35, r.DJDF = r.DJDL * 0.02;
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
  for (int m = 2; m <= 12; ++m)
    db.ExecSQL(vy::Format(("INSERT INTO DLDF(" + list + ") SELECT " + select + " FROM DLDF WHERE MT='202601'").c_str(),
                          vy::Format("2026%02d", m).c_str()));
  for (int m = 1; m <= 12; ++m)
    db.ExecSQL(vy::Format("UPDATE DLDF SET OPNO2='001',T2='2026%02d%02d',BC1=DLDF+JBDF+LLDF+DJDF-2,BC2=2,ZN=0.5 "
                          "WHERE MT='2026%02d' AND Right(HO,2)<>'07' AND Right(HO,2)<>'57'",
                          m < 12 ? m + 1 : 12, 1 + m * 2, m));
  // One part per record that agrees with it, so the consistency check
  // finds nothing to mend.
  db.ExecSQL(
      "INSERT INTO DLDFPer(HO,KO,JO,WO,UO,MT,DJCL,DL,DF,DJDL,DJDF,CCI,T2,LLDF,JBDF,DYDL,QTDF,BhDL,BhDF,SZN,ZN,YE,BC1,BC2) "
      "SELECT HO,KO,JO,WO,UO,MT,'0'+Right(HO,1),JFDL,DLDF,DJDL,DJDF,CCI,T2,LLDF,JBDF,DYDL,QTDF,0,0,SZN,ZN,YE,BC1,BC2 "
      "FROM DLDF");
  db.CommitTrans();
}

void SetUp() {
  g_root = vybench::SignInNewYearFile("upload", kDb, g_app);
  const double t = Seconds(Fill);
  // The statistics the program refreshes at sign-in.
  const double a = Seconds([] { Db().RefreshStatistics(); });
  std::fprintf(stderr, "fixture: %d customers, %d charge records, %d parts, %.1f s, statistics %.1f s\n", kCustomers,
               GetSqlInt(&Db(), "Select Count(*) From DLDF"), GetSqlInt(&Db(), "Select Count(*) From DLDFPer"), t, a);
}

class BenchUpload : public CUploadSummary {
 public:
  bool AskPath(const std::string&, const std::string&, std::string& path) override {
    path = g_root + "/upload.dldrpt";
    return true;
  }
};

// A database with the tables of a year file, left open on db.
bool MakeDatabase(const std::string& name, CVyDatabase& db) {
  CVyDatabase master;
  if (!master.OpenEx("DSN=MQIS") || !master.ExecSQL("Create Database " + name)) return false;
  if (!db.OpenEx("DSN=MQIS;DATABASE=" + name)) return false;
  BenchUpload().CreateTables(db);
  return true;
}

void BM_WholeCommand(benchmark::State& state) {
  for (auto _ : state) BenchUpload().Generate();
  // Its first step alone.
  state.counters["check_ms"] = Seconds([] { CheckChargeConsistency(false); }) * 1000;
}
BENCHMARK(BM_WholeCommand)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1);

// The items of a select list (commas outside parentheses).
int SelectItems(const std::string& sql) {
  int n = 1, depth = 0;
  for (size_t i = 0, end = sql.find(" From "); i < end && i < sql.size(); ++i) {
    if (sql[i] == '(') ++depth;
    if (sql[i] == ')') --depth;
    if (sql[i] == ',' && depth == 0) ++n;
  }
  return n;
}

// The rows of a scan summed per group of its last texts (the office and
// the collection month cut to their lengths), by hand on SQLite; the
// number of groups, or -1 when SQLite refuses it.
long long HandGrouped(sqlite3* raw, const std::string& sql) {
  sqlite3_stmt* st = nullptr;
  if (sqlite3_prepare_v2(raw, sql.c_str(), -1, &st, nullptr) != SQLITE_OK) return -1;
  const int cols = sqlite3_column_count(st);
  const int numbers = SelectItems(sql) - (sql.find("DlDfPer") != std::string::npos ? 4 : 5);
  const int office = DlIntParam(4), ko = cols - 3, t2 = cols - 1;
  std::unordered_map<std::string, std::vector<double>> groups;
  std::string key;
  while (sqlite3_step(st) == SQLITE_ROW) {
    key.clear();
    for (int c = numbers; c < cols; ++c) {
      const char* v = reinterpret_cast<const char*>(sqlite3_column_text(st, c));
      const int n = sqlite3_column_bytes(st, c);
      key.append(v ? v : "", size_t(c == ko ? std::min(n, office) : c == t2 ? std::min(n, 6) : n)).push_back('\x01');
    }
    std::vector<double>& sums = groups[key];
    sums.resize(size_t(numbers) + 1);
    sums[size_t(numbers)] += 1;
    for (int c = 0; c < numbers; ++c) sums[size_t(c)] += sqlite3_column_double(st, c);
  }
  sqlite3_finalize(st);
  return (long long)groups.size();
}

// The four counts a month of the customers (BCl, T0, T1, BState, trade,
// transformer, card book) per office, trade and transformer, by hand on
// SQLite (the months compared by their bytes); the number of groups.
long long HandCounts(sqlite3* raw, const std::string& sql, int last) {
  sqlite3_stmt* st = nullptr;
  if (sqlite3_prepare_v2(raw, sql.c_str(), -1, &st, nullptr) != SQLITE_OK) return -1;
  std::vector<std::string> months;
  for (int n = 1; n <= last; ++n) months.push_back(vy::Format("%d", DlSessionYear() * 100 + n));
  const size_t office = size_t(DlIntParam(4));
  std::unordered_map<std::string, std::vector<int>> groups;
  std::string key;
  auto text = [st](int c) {
    const char* v = reinterpret_cast<const char*>(sqlite3_column_text(st, c));
    return std::string_view(v ? v : "", size_t(sqlite3_column_bytes(st, c)));
  };
  while (sqlite3_step(st) == SQLITE_ROW) {
    key.assign(text(4)).append(text(5)).append(text(6).substr(0, office));
    std::vector<int>& c = groups[key];
    c.resize(4 * months.size());
    const int bcl = sqlite3_column_int(st, 0);
    const std::string_view t0 = text(1), t1 = text(2), state = text(3);
    const bool open = t1.find_first_not_of(' ') == std::string_view::npos;
    for (size_t n = 0; n < months.size(); ++n) {
      const std::string_view m = months[n];
      c[4 * n] += t0 <= m && (t1 >= m || open);
      c[4 * n + 1] += t0 == m && bcl == 0;
      c[4 * n + 2] += t0 == m && bcl > 0;
      c[4 * n + 3] += t1 == m && state == "7";
    }
  }
  sqlite3_finalize(st);
  return (long long)groups.size();
}

void BM_BuildDlrpt(benchmark::State& state) {
  CVyDatabase temp;
  if (!MakeDatabase("bench_build", temp)) {
    state.SkipWithError("no database");
    return;
  }
  BenchUpload up;
  // The statements the build runs, for the bare run: the customers the
  // counts of tables 0 to 2 are made from, the scan of their sums and the
  // scan of the sums of table 3.
  std::vector<std::string> selects, inserts;
  std::vector<std::array<int, 3>> shapes;
  const int last = CUploadSummary::LatestMonth(Db());
  std::vector<std::vector<CDlrptRow>> sums;
  std::vector<std::vector<CDlrptCounts>> counts;
  CUploadSummary::ReadCounts(Db(), last, counts);
  CUploadSummary::ReadChargeSums(Db(), sums);
  sums.emplace_back();
  counts.emplace_back();
  CUploadSummary::ReadClassSums(Db(), sums.back());
  selects.push_back(CUploadSummary::CustomerStatement()), shapes.push_back({1, 0, 6});
  for (int t = 0; t < 4; ++t) {
    std::vector<int> items;
    std::vector<std::string> exprs;
    CUploadSummary::GetItems(t, items, exprs);
    if (t == 0 || t == 3) {
      selects.push_back(CUploadSummary::ScanStatement(t));
      const int texts = t == 0 ? 5 : 4;
      shapes.push_back({0, SelectItems(selects.back()) - texts, texts});
    }
    CDlrptList list;
    CUploadSummary::CollectDlrpt(t, Db(), list, &sums[size_t(t)], &counts[size_t(t)]);
    for (std::string& s : CUploadSummary::InsertStatements(t, list)) inserts.push_back(std::move(s));
  }
  vybench::DumpLines(".dlrpt", inserts);
  // The tables as written, in the order of their rows: by the build, and
  // by the same inserts sent as statements.
  auto written = [&temp] {
    std::vector<std::string> lines;
    for (int t = 0; t < 4; ++t) {
      std::vector<int> items;
      std::vector<std::string> exprs;
      CUploadSummary::GetItems(t, items, exprs);
      CVyDbRd rd(0, 0, 4 + int(items.size()), &temp);
      rd.OpenSql(vy::Format("Select * From Dlrpt%d", t));
      for (; !rd.IsEOF(); rd.MoveNext()) {
        std::string l = vy::Format("%d", t);
        for (const std::string& v : rd.m_sValues) l += "|" + v;
        lines.push_back(l);
      }
    }
    return lines;
  };
  bool dump = std::getenv("VY_BENCH_DUMP") != nullptr, dumpSent = dump;
  double best = 1e9, floor = 1e9;
  for (auto _ : state) {
    temp.BeginTrans();
    bool ok = true;
    best = std::min(best, Seconds([&] {
                      ok = up.BuildAllDlrpt(Db(), temp);
                    }));
    if (dump) vybench::DumpLines(".dlrpt-built", written()), dump = false;
    temp.Rollback();
    if (!ok) state.SkipWithError("build failed");
    temp.BeginTrans();
    double parts[3] = {0, 0, 0};  // counts, sums, inserts
    floor = std::min(floor, Seconds([&] {
                       for (size_t i = 0; i < selects.size(); ++i)
                         parts[i == 0 ? 0 : 1] += Seconds([&] {
                           CVyDbRd rd(shapes[i][0], shapes[i][1], shapes[i][2], &Db());
                           rd.OpenSql(selects[i]);
                           for (; !rd.IsEOF(); rd.MoveNext()) {
                           }
                         });
                       parts[2] = Seconds([&] {
                         for (const std::string& s : inserts) temp.ExecSQL(s);
                       });
                     }));
    if (dumpSent) vybench::DumpLines(".dlrpt-sent", written()), dumpSent = false;
    temp.Rollback();
    state.counters["counts_ms"] = parts[0] * 1000;
    state.counters["sums_ms"] = parts[1] * 1000;
    state.counters["inserts_ms"] = parts[2] * 1000;
  }
  state.counters["x_bare"] = best / floor;
  state.counters["bare_ms"] = floor * 1000;
  state.counters["rows"] = double(inserts.size());
  // The floor written by hand for SQLite: the same statements (the
  // customers, one scan for the sums of tables 0 to 2 and one for table 3)
  // read straight, the customers counted and the scans' rows summed per
  // group of their texts in a hash (the office and month cut by bytes and
  // compared by bytes: the codes are single-byte texts), plus the same
  // inserts as the bare run.
  sqlite3* raw = vybench::OnPg() ? nullptr : vybench::OpenStraight(g_root, kDb);
  if (!raw) return;
  double hand = 1e9;
  for (int round = 0; round < 3; ++round) {
    double t = 0;
    for (const std::string& sql : selects) {
      std::string h = std::regex_replace(sql, std::regex("Left\\(([A-Za-z0-9]+),"), "substr($1,1,");
      h = std::regex_replace(h, std::regex("IsNull\\("), "ifnull(");
      long long rows = 0;
      const bool customers = &sql == selects.data();
      t += Seconds([&] { rows = customers ? HandCounts(raw, h, last) : HandGrouped(raw, h); });
      if (rows < 0) state.SkipWithError("hand-written refused");
      if (round == 0 && std::getenv("VY_BENCH_PLANS"))
        std::fprintf(stderr, "%s\n  program:%s\n  by hand:%s\n", sql.c_str(),
                     Db().engine()->Explain(sql).c_str(), vybench::StraightPlan(raw, h).c_str());
    }
    hand = std::min(hand, t);
  }
  sqlite3_close(raw);
  state.counters["x_hand"] = best / (hand + state.counters["inserts_ms"] / 1000);
  state.counters["hand_ms"] = hand * 1000;
}
BENCHMARK(BM_BuildDlrpt)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

// A report document without a window, its default form.
template <class Report>
class Doc : public TStatDoc<CVyDocData, Report> {
 public:
  explicit Doc(int kind) {
    this->m_nDocKind = kind;
    this->LoadDocument();
    this->BuildForm();
  }
};

void BM_PreSummedReport(benchmark::State& state) {
  CVyDatabase rpt;
  if (!MakeDatabase("bench_rpt", rpt)) {
    state.SkipWithError("no database");
    return;
  }
  BenchUpload up;
  rpt.BeginTrans();
  for (int t = 0; t < 4; ++t) up.BuildDlrpt(t, Db(), rpt);
  rpt.CommitTrans();
  Doc<CDlReportReport> pre(240);
  pre.GetReport().SetMonthAndOffice("06", "");
  Doc<CDlDfSumReport> charges(184);
  DlDfSumQuery q;
  q.month = "06";
  charges.GetReport().SetQuery(q);
  double best = 1e9, floor = 1e9;
  for (auto _ : state) {
    pre.m_pDb = &rpt;
    best = std::min(best, Seconds([&] { pre.Requery(); }));
    floor = std::min(floor, Seconds([&] { charges.Requery(); }));
    if (pre.GetRowCount() < 1 || charges.GetRowCount() < 1) state.SkipWithError("no rows");
  }
  state.counters["x_charges"] = best / floor;
  state.counters["charges_ms"] = floor * 1000;
}
BENCHMARK(BM_PreSummedReport)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

}  // namespace

int main(int argc, char** argv) {
  SetUp();
  return vybench::RunAndRemove(argc, argv, g_app, g_root);
}
