// Report calculation over a sheet of 10,000 cells of simple fetch formulas
// (two cell reads and arithmetic, or a sum over three cells), through the
// calculation engine, against plain C++ doing the same work on the same
// cell texts: read the numbers, the arithmetic, write with the cells'
// number formats.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "common/Caculate.h"
#include "common/StrUtil.h"
#include "common/TextUtil.h"
#include "report/sheet/BbDataType.h"
#include "report/sheet/VybbRuns.h"
#include "shell/VyApp.h"

namespace {

constexpr int kRows = 100;
constexpr int kCols = 100;

enum class Kind {
  kSimple,    // two formulas per row, repeated along it
  kDistinct,  // every cell its own formula (more than the calculator's old cache held)
  kNested,    // the cells named by formulas (char(1)+row() for "A5"), so that every
              // argument needs an evaluation of its own, with the report variables
};

VybbSheetParts Sheet(Kind kind = Kind::kSimple) {
  const bool nested = kind == Kind::kNested;
  const bool distinct = kind == Kind::kDistinct;
  VybbSheetParts p;
  p.reportName = std::string(1, 'R');
  p.rows = kRows;
  p.cols = kCols;
  p.formulas.resize(kRows * kCols);
  p.values.resize(kRows * kCols);
  p.numFmt.assign(kRows * kCols, {0, 2});
  for (int r = 0; r < kRows; ++r) {
    const std::string row = std::to_string(r + 1);
    p.values[r * kCols] = std::to_string(r * 3 + 1) + ".25";
    p.values[r * kCols + 1] = std::to_string(r + 7);
    for (int k = 2; k < kCols; ++k) {
      std::string& f = p.formulas[r * kCols + k];
      if (nested) {
        f = k % 2 ? "get(char(1)+row())+get(char(2)+row())*2" : "sum(char(1)+row()+\":C\"+row())";
        continue;
      }
      f = k % 2 ? "get(\"A" + row + "\")+get(\"B" + row + "\")*" : "sum(\"A" + row + ":C" + row + "\")";
      if (distinct) {
        if (k % 2 == 0) f += '+';
        f += std::to_string(k);
      } else if (k % 2) {
        f += '2';
      }
    }
  }
  if (nested) {
    p.vars.m_nSoft = CBbDataType::kModuleIndex;
    p.vars.SetDefaults();
  }
  return p;
}

constexpr int kFormulas = kRows * (kCols - 2);

struct App {
  App() {
    app = std::make_unique<CVyApp>();
    app->InstallAccess();
    (new CBbDataType)->Register();  // the application owns it
  }
  std::unique_ptr<CVyApp> app;
};

void EngineSheet(benchmark::State& state, Kind kind) {
  static App app;
  const VybbSheetParts parts = Sheet(kind);
  for (auto _ : state) {
    CVybbCalcRun run(parts);
    run.Run();
    benchmark::DoNotOptimize(run.Values().data());
  }
  // VY_BENCH_DUMP=<prefix>: the computed cells, for a byte comparison of two builds.
  if (const char* base = std::getenv("VY_BENCH_DUMP"); base && *base) {
    CVybbCalcRun run(parts);
    run.Run();
    const char* names[] = {".simple", ".distinct", ".nested"};
    if (FILE* f = std::fopen((std::string(base) + names[static_cast<int>(kind)]).c_str(), "wb")) {
      for (const std::string& v : run.Values()) std::fprintf(f, "%s\n", v.c_str());
      std::fclose(f);
    }
  }
  state.counters["evals/s"] = benchmark::Counter(double(kFormulas) * state.iterations(), benchmark::Counter::kIsRate);
}
void BM_EngineSheet(benchmark::State& state) { EngineSheet(state, Kind::kSimple); }
BENCHMARK(BM_EngineSheet)->Unit(benchmark::kMillisecond);
void BM_EngineSheetDistinct(benchmark::State& state) { EngineSheet(state, Kind::kDistinct); }
BENCHMARK(BM_EngineSheetDistinct)->Unit(benchmark::kMillisecond);
void BM_EngineSheetNested(benchmark::State& state) { EngineSheet(state, Kind::kNested); }
BENCHMARK(BM_EngineSheetNested)->Unit(benchmark::kMillisecond);

// fast: the numbers read by from_chars and written by the calculator's own
// writer, as the engine does; else strtod and NumToStr.
void PlainSheet(benchmark::State& state, bool fast) {
  const VybbSheetParts parts = Sheet();
  auto read = [fast](const std::string& t) { return fast ? CCaculate::ReadDouble(t) : std::strtod(t.c_str(), nullptr); };
  for (auto _ : state) {
    std::vector<std::string> cells = parts.values;
    for (int r = 0; r < kRows; ++r) {
      const double a = read(cells[r * kCols]);
      const double b = read(cells[r * kCols + 1]);
      for (int k = 2; k < kCols; ++k) {
        double v;
        if (k % 2) {
          v = a + b * 2;
        } else {
          const double c = read(cells[r * kCols + 2]);
          v = a + b + c;
        }
        const VyIntPair& f = parts.numFmt[r * kCols + k];
        if (fast)
          CCaculate::WriteDecimals(v, f.first, f.second, cells[r * kCols + k]);
        else
          cells[r * kCols + k] = StrReplace(NumToStr(v, 0, f.first, f.second), ",", "");
      }
    }
    benchmark::DoNotOptimize(cells.data());
  }
  state.counters["evals/s"] = benchmark::Counter(double(kFormulas) * state.iterations(), benchmark::Counter::kIsRate);
}
void BM_PlainSheet(benchmark::State& state) { PlainSheet(state, false); }
BENCHMARK(BM_PlainSheet)->Unit(benchmark::kMillisecond);
void BM_PlainSheetFastWrite(benchmark::State& state) { PlainSheet(state, true); }
BENCHMARK(BM_PlainSheetFastWrite)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
