// Saving and loading a report of 900 x 60 cells with texts, formulas and
// formats through the report tables, against plain statements that write
// and read the same rows in one transaction. Each report benchmark gives
// its time as a multiple of the plain statements ("x_plain").
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdlib>
#include <ctime>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "common/SqlQuote.h"
#include "common/VyDatabase.h"
#include "platform/text/Gbk.h"
#include "report/sheet/BbDataType.h"
#include "report/sheet/VybbData.h"
#include "shell/VyApp.h"

namespace {

// These sizes fix the whole load: 900 x 60 gives 54,000 cells and 901 x 61 gives 54,961 grid
// nodes. MakeSheet sizes each array from them, so a change here needs no other edit there.
constexpr int kRows = 900, kCols = 60;
constexpr const char* kDb = "dld00012026";

// Made once by SetUp and kept until the process ends. The report tables hold the sheet as number 1
// and its plain copy as number 2, so the two writers never touch each other's rows.
struct Fixture {
  std::unique_ptr<CVyApp> app;
  CVybbData sheet;
  std::vector<std::string> plainWrites;  // the same rows under another number
  std::vector<std::string> plainReads;
};
// The benchmarks use this without a check, so SetUp has to run before any of them.
Fixture* g = nullptr;

// Wall time from the monotonic clock. A negative nanosecond difference corrects the seconds: from
// 1.9 s to 2.1 s gives 1 - 0.8 = 0.2.
double Seconds(const std::function<void()>& f) {
  timespec t0, t1;
  clock_gettime(CLOCK_MONOTONIC, &t0);
  f();
  clock_gettime(CLOCK_MONOTONIC, &t1);
  return (t1.tv_sec - t0.tv_sec) + (t1.tv_nsec - t0.tv_nsec) / 1e9;
}

CVyDatabase& Db() { return g->app->m_session.m_db; }

CVybbData MakeSheet() {
  CVybbData s;
  s.sNa = "大表";
  s.nRowNum = kRows;
  s.nColNum = kCols;
  // Lines and colours belong to the corner points between cells, so they need one more entry than
  // the cells in each direction.
  const size_t cells = size_t(kRows) * kCols, nodes = size_t(kRows + 1) * (kCols + 1);
  s.arRowHeight.assign(kRows, 70);
  s.arColWidth.assign(kCols, 400);
  s.arNodeLine.assign(nodes, {1, 1});
  s.arNodeColor.assign(nodes, {0, 0});
  s.arBkColor.assign(cells, 0xFFFFFF);
  s.arAlign.assign(cells, {0, 0});
  s.arSpanFrom.assign(cells, {0, 0});
  s.arSpanTo.assign(cells, {0, 0});
  s.arNumFmt.assign(cells, {2, 2});
  s.arCellText.resize(cells);
  // Cells lie row by row: index 125 is row 2, column 5, since 125 = 2 * 60 + 5.
  for (size_t i = 0; i < cells; ++i) {
    const int r = int(i / kCols), c = int(i % kCols);
    std::string t = vy::Format("项目%d.%d", r, c);
    // The two separators go in even when the formula or the condition is left out, so every text
    // has three parts. Cell 0 has all of them filled, the last two with "=A1+B1*2" and "A1>=0";
    // cell 1 has two empty parts after its name.
    t += CVybbData::kPartSeparator;
    if (i % 3 == 0) t += vy::Format("=A%d+B%d*2", r + 1, r + 1);
    t += CVybbData::kPartSeparator;
    if (i % 5 == 0) t += vy::Format("A%d>=0", r + 1);
    s.arCellText[i] = t;
    // The steps 3, 4, 5, 7 and 11 share no factor, so texts, formats, colours and alignment meet
    // in changing combinations, and the pattern repeats only after 4,620 cells.
    if (i % 4 == 0) s.arNumFmt[i] = {0, 4};
    if (i % 7 == 0) s.arBkColor[i] = 0xCCFFCC;
    if (i % 11 == 0) s.arAlign[i] = {1, 2};
  }
  // A row has 61 nodes, an odd number, so the thicker nodes shift by one from row to row instead
  // of forming columns.
  for (size_t n = 0; n < nodes; n += 2) s.arNodeLine[n] = {2, 2};
  return s;
}

// Plain inserts of every row the save wrote for report 1, as report 2.
void CapturePlainStatements() {
  // nNo has to stay first in each column list, because the loop below writes the number 2 in its
  // place and copies from column 1 on.
  struct Table {
    const char* name;
    const char* cols;
    int ints;
  } tables[] = {{"bbInfo3", "nNo,sFlg,nxy,nValue", 0},
                {"bbInfo4", "nNo,sFlg,nx,ny,sValue", 0},
                {"bbInfo5", "nNo,sFlg,nx,ny,sValue", 0}};
  for (const Table& t : tables) {
    // The Delete leads each table's inserts, so the list can be run again and again and still
    // leave one copy of report 2.
    g->plainWrites.push_back(vy::Format("Delete From %s Where nNo=2", t.name));
    vy::sql::RecordSet rs(&Db());
    const std::string cols = t.cols;
    // In the order the save wrote them (a scan, not the index), so that
    // both lie alike in the file.
    rs.Open(vy::Format("Select %s From %s Where nNo+0=1", t.cols, t.name));
    const int n = rs.GetColumnCount();
    for (; !rs.IsEOF(); rs.MoveNext()) {
      std::string values = "2";
      for (int c = 1; c < n; ++c) {
        const std::string v = vy::TrimRight(rs.GetText(c));
        // The first letter of the column name decides the quoting: sFlg and sValue become SQL
        // literals, while nx, ny and nValue go in as bare numbers.
        values += "," + (rs.GetColumnName(c)[0] == 's' ? SqlLiteral(v) : v);
      }
      g->plainWrites.push_back(vy::Format("Insert into %s(%s) Values(%s)", t.name, t.cols, values.c_str()));
    }
    g->plainReads.push_back(vy::Format("Select %s From %s Where nNo=2", t.cols, t.name));
  }
}

// Deletes and inserts share one transaction, so the whole rewrite pays for a single commit.
void PlainWrite() {
  Db().BeginTrans();
  for (const std::string& s : g->plainWrites) Db().ExecSQL(s);
  Db().CommitTrans();
}

// Fetches and trims every column of every row. The byte count gives the caller something to hold
// on to, so the reading can't be optimized away.
size_t PlainRead() {
  size_t bytes = 0;
  for (const std::string& sql : g->plainReads) {
    vy::sql::RecordSet rs(&Db());
    rs.Open(sql);
    const int n = rs.GetColumnCount();
    for (; !rs.IsEOF(); rs.MoveNext())
      for (int c = 0; c < n; ++c) bytes += vy::TrimRight(rs.GetText(c)).size();
  }
  return bytes;
}

void SetUp() {
  g = new Fixture;
  // mkdtemp writes the final name into its argument, so this must be a writable array and not a
  // pointer to a literal.
  char tmpl[] = "/tmp/vy-bench-report-XXXXXX";
  setenv("VYDL_DATA_DIR", mkdtemp(tmpl), 1);
  g->app = std::make_unique<CVyApp>();
  // The year database is created over a connection of its own, which is closed before the session
  // opens the new database by name.
  CVyDatabase master;
  master.OpenEx("DSN=MQIS");
  master.ExecSQL(std::string("Create Database ") + kDb);
  master.Close();
  Db().OpenEx(std::string("DSN=MQIS;DATABASE=") + kDb);
  g->app->CreateSystemTables(&Db());
  CBbDataType::CreateReportTables(&Db());
  g->sheet = MakeSheet();
  // The order matters: the plain statements are copied from the rows this save leaves behind, and
  // the PlainWrite after it stores report 2, so that BM_PlainRead finds rows even when a filter
  // runs it alone.
  g->sheet.SaveReportToDb("", 1, "", false, &Db());
  CapturePlainStatements();
  PlainWrite();
}

// Each iteration also runs the plain statements, so that both meet the
// same machine load; the benchmark's time is the report's alone.
void BM_SaveReport(benchmark::State& state) {
  double report = 0, plain = 0;
  for (auto _ : state) {
    report += Seconds([] { g->sheet.SaveReportToDb("", 1, "", false, &Db()); });
    state.PauseTiming();
    plain += Seconds(PlainWrite);
    state.ResumeTiming();
  }
  // Counts statements, so the one Delete for each of the three tables is included with the
  // inserts.
  state.counters["rows"] = double(g->plainWrites.size());
  state.counters["x_plain"] = report / plain;
}

void BM_LoadReport(benchmark::State& state) {
  double report = 0, plain = 0;
  for (auto _ : state) {
    // Each load gets a new, empty sheet, so nothing left from the previous round can shorten or
    // lengthen it.
    CVybbData s;
    report += Seconds([&] { s.LoadReportFromDb("", 1, "", false, &Db()); });
    benchmark::DoNotOptimize(s.arCellText.data());
    state.PauseTiming();
    plain += Seconds([] { benchmark::DoNotOptimize(PlainRead()); });
    state.ResumeTiming();
  }
  state.counters["x_plain"] = report / plain;
}

void BM_PlainWrite(benchmark::State& state) {
  for (auto _ : state) PlainWrite();
}

void BM_PlainRead(benchmark::State& state) {
  for (auto _ : state) benchmark::DoNotOptimize(PlainRead());
}

// The iteration counts are fixed, so the library doesn't repeat these long runs in search of a
// count of its own.
BENCHMARK(BM_SaveReport)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_PlainWrite)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_LoadReport)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_PlainRead)->Unit(benchmark::kMillisecond)->Iterations(5);

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  // Comes after Initialize, which takes the library's flags out of argv, and before the run,
  // because the benchmarks read the fixture through g.
  SetUp();
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
