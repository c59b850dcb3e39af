// Opening a fetched form document of 100,000 rows by 20 columns (the form
// loaded, the rows fetched, the number columns scaled) against a plain
// SELECT of the same rows, and the two computed columns of such a document
// against the same expressions run on the report formula evaluator
// directly. Each reports its time as a multiple of its floor ("x_select",
// "x_direct").
#include <benchmark/benchmark.h>

#include <ctime>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <memory>
#include <string>

#include "common/StrUtil.h"
#include "common/VyDatabase.h"
#include "common/VyDbRd.h"
#include "forms/VyDocData.h"
#include "platform/text/Gbk.h"
#include "shell/VyApp.h"
#include "shell/formulas/CaculateChild.h"

namespace {

constexpr int kRows = 100000;
constexpr int kColumns = 20;
constexpr const char* kDb = "dld00012026";
// #cN stands for the document's Nth column, counted from 1, as in the names DirectFormulas gives
// its variables. Both formulas use columns 3 to 6, which hold numbers.
constexpr const char* kFormulaA = "#c3*#c4";
constexpr const char* kFormulaB = "#c5+#c6/2";

std::string SelectSql() {
  std::string sql = "SELECT ";
  for (int c = 1; c <= kColumns; ++c) sql += vy::Format(c > 1 ? ",c%d" : "c%d", c);
  return sql + " FROM BenchRows";
}

// A list of the bench table: columns 3 to 12 are numbers; with formulas
// two computed columns follow.
class BenchDoc : public CVyDocData {
 public:
  explicit BenchDoc(bool formulas) : m_bFormulas(formulas) {}
  void DefineForm(CVyFormDef& def) override {
    def.m_sTitle = m_bFormulas ? "运算栏" : "明细";
    def.nTopNum = 1;
  }
  void DefineColumns(CVyFormDef& def) override {
    def.m_Formulas.clear();
    for (int c = 1; c <= kColumns; ++c) {
      // The same range 3 to 12 must hold in the table made by SetUp, in the values inserted there
      // and in the variable types of DirectFormulas (2 to 11 there, counting from 0).
      const bool number = c >= 3 && c <= 12;
      def.m_Formulas.emplace_back(100 + c, 1212, 0, 2,
                                  vy::Format(number ? "栏%d/NUMBER/RIGHT" : "栏%d/MDBSTRING/LEFT", c));
    }
    if (m_bFormulas) {
      def.m_Formulas.emplace_back(100, 1212, 0, 2, std::string("积/NUMBER/RIGHT/12/0/") + kFormulaA);
      def.m_Formulas.emplace_back(100, 1212, 0, 2, std::string("和/NUMBER/RIGHT/12/0/") + kFormulaB);
    }
    ApplyColumnVisibility(def);
  }
  void Requery() override {
    m_Rows.clear();
    m_RowMarks.clear();
    m_Rows.reserve(kRows);
    m_RowMarks.reserve(kRows);
    CVyDbRd rd(0, 0, kColumns, m_pDb);
    if (!rd.OpenSql(SelectSql())) return;
    for (; !rd.IsEOF(); rd.MoveNext()) {
      AddBlankRow();
      std::vector<std::string>& row = m_Rows.back();
      // The strings are moved out of the reader instead of copied, so each can be taken once per
      // row; MoveNext has to supply new ones before the next pass.
      for (int c = 0; c < kColumns; ++c) row[size_t(c)] = std::move(rd.m_sValues[size_t(c)]);
    }
  }
  bool m_bFormulas;
};

std::unique_ptr<CVyApp> g_app;
std::string g_root;
double g_selectSeconds = 0;

// Runs f once and gives its wall time. The monotonic clock does not jump when the system time is
// set. The nanosecond part may be negative: 1.9 s to 2.1 s is 1 - 0.8 = 0.2.
double Seconds(const std::function<void()>& f) {
  timespec t0, t1;
  clock_gettime(CLOCK_MONOTONIC, &t0);
  f();
  clock_gettime(CLOCK_MONOTONIC, &t1);
  return (t1.tv_sec - t0.tv_sec) + (t1.tv_nsec - t0.tv_nsec) / 1e9;
}

// Adding up the sizes makes the loop touch each value of every row, and gives the benchmark a
// result to keep. The result is 0 if the select fails.
size_t PlainSelect() {
  CVyDbRd rd(0, 0, kColumns, GetSessionDb());
  size_t bytes = 0;
  if (!rd.OpenSql(SelectSql())) return 0;
  for (; !rd.IsEOF(); rd.MoveNext())
    for (const std::string& s : rd.m_sValues) bytes += s.size();
  return bytes;
}

void SetUp() {
  char tmpl[] = "/tmp/vy-bench-forms-XXXXXX";
  g_root = mkdtemp(tmpl);
  setenv("VYDL_DATA_DIR", g_root.c_str(), 1);
  g_app = std::make_unique<CVyApp>();
  g_app->m_nProductNo = 14;
  g_app->m_connect.m_sDataSource = "MQIS";
  g_app->InstallAccess();
  // The year database is created over a connection that names none; only then can the session open
  // it by name.
  CVyDatabase master;
  master.OpenEx("DSN=MQIS");
  master.ExecSQL(std::string("Create Database ") + kDb);
  master.Close();
  CVySession& s = g_app->m_session;
  s.m_db.OpenEx(std::string("DSN=MQIS;DATABASE=") + kDb);
  s.m_nYear = 2026;
  g_app->CreateSystemTables(&s.m_db);
  std::string create = "CREATE TABLE BenchRows(";
  for (int c = 1; c <= kColumns; ++c)
    create += vy::Format(c > 1 ? ",c%d %s" : "c%d %s", c, c >= 3 && c <= 12 ? "Numeric(14,2)" : "Char(12)");
  s.m_db.ExecSQL(create + ")");
  s.m_db.BeginTrans();
  for (int r = 0; r < kRows; ++r) {
    std::string sql = "Insert Into BenchRows Values(";
    for (int c = 1; c <= kColumns; ++c) {
      if (c > 1) sql += ',';
      // Row 12345 puts 49380.45 in c4 (12345 x 4, then 12345 % 100) and 户00012346 in c1. The
      // product is at most 99,999 x 12, well within int.
      sql += c >= 3 && c <= 12 ? vy::Format("%d.%02d", (r * c) % 100000, r % 100) : vy::Format("'户%08d'", r + c);
    }
    s.m_db.ExecSQL(sql + ")");
  }
  s.m_db.CommitTrans();
  g_selectSeconds = 1e9;
  // The fastest of three runs becomes the floor for both x_select counters, so SetUp must end
  // before a benchmark starts.
  for (int i = 0; i < 3; ++i) g_selectSeconds = std::min(g_selectSeconds, Seconds([] { PlainSelect(); }));
  std::fprintf(stderr, "fixture: %d rows by %d columns, plain SELECT %.3f s\n", kRows, kColumns, g_selectSeconds);
}

void BM_PlainSelect(benchmark::State& state) {
  for (auto _ : state) benchmark::DoNotOptimize(PlainSelect());
}
BENCHMARK(BM_PlainSelect)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

void BM_OpenDocument(benchmark::State& state) {
  double total = 0, fetch = 0, scale = 0;
  for (auto _ : state) {
    BenchDoc doc(false);
    total += Seconds([&] {
      // fetch and scale are timed inside total. CalcFormulas counts in total alone; this document
      // has no computed columns for it to fill.
      fetch += Seconds([&] {
        doc.m_nDocKind = 181;
        doc.LoadDocument();
        doc.BuildForm();
        doc.Requery();
      });
      doc.CalcFormulas();
      scale += Seconds([&] { doc.ScaleNumberColumns(); });
    });
    if (doc.GetRowCount() != kRows) state.SkipWithError("rows missing");
  }
  const double n = double(state.iterations());
  state.counters["x_select"] = total / n / g_selectSeconds;
  state.counters["fetch_s"] = fetch / n;
  state.counters["scale_s"] = scale / n;
}
BENCHMARK(BM_OpenDocument)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

// The same expressions on the evaluator, with the same variables per row.
double DirectFormulas(const BenchDoc& doc) {
  CCaculateChild eval;
  // One variable per shown column, typed as the table is: text for positions 0, 1 and 12 to 19,
  // numbers for 2 to 11 and for the computed ones from 20. Prepare follows once all are added.
  for (int p = 0; p < doc.m_nShowCount; ++p)
    eval.m_vars.Add(CVyVarItem(vy::Format("#c%d", p + 1), std::string(),
                               (p >= 2 && p <= 11) || p >= kColumns ? CVyVarItem::kNumber : CVyVarItem::kString,
                               std::string()));
  eval.Prepare();
  eval.m_bPreprocess = true;
  std::string result;
  double sum = 0;
  for (const std::vector<std::string>& row : doc.m_Rows) {
    for (int p = 0; p < doc.m_nShowCount; ++p) {
      CVyVarItem& v = eval.m_vars.m_items[size_t(p)];
      // Text goes in as a quoted literal, since the value is given as an expression; a number's
      // digits already are one.
      v.m_strExp = v.m_nType == CVyVarItem::kNumber ? row[size_t(p)] : "\"" + row[size_t(p)] + "\"";
    }
    for (const char* f : {kFormulaA, kFormulaB}) {
      int type = 0;
      if (eval.Calculate(result, &type, f)) sum += StrToDouble(result);
    }
  }
  return sum;
}

void BM_ComputedColumns(benchmark::State& state) {
  double formulas = 0, direct = 0, opening = 0;
  for (auto _ : state) {
    BenchDoc doc(true);
    doc.m_nDocKind = 182;
    opening += Seconds([&] {
      doc.LoadDocument();
      doc.BuildForm();
      doc.Requery();
    });
    formulas += Seconds([&] { doc.CalcFormulas(); });
    opening += Seconds([&] { doc.ScaleNumberColumns(); });
    // A second document, fetched but not calculated or scaled, gives the evaluator the raw rows
    // and keeps doc's results out of the comparison.
    BenchDoc fetched(true);
    fetched.m_nDocKind = 182;
    fetched.LoadDocument();
    fetched.BuildForm();
    fetched.Requery();
    direct += Seconds([&] { benchmark::DoNotOptimize(DirectFormulas(fetched)); });
  }
  const double n = double(state.iterations());
  // Both sums cover the same iterations, so n cancels out. For x_select below, the time of the
  // formulas is added to the opening, which was timed around them.
  state.counters["x_direct"] = formulas / direct;
  state.counters["formulas_s"] = formulas / n;
  state.counters["direct_s"] = direct / n;
  state.counters["x_select"] = (opening + formulas) / n / g_selectSeconds;
}
BENCHMARK(BM_ComputedColumns)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1);

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  SetUp();
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  // The session's database is closed before its directory is deleted.
  g_app->m_session.m_db.Close();
  std::string rm = "rm -rf '" + g_root + "'";
  return std::system(rm.c_str()) == 0 ? 0 : 1;
}
