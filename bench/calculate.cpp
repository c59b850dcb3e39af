// Report calculation evaluates one formula per cell over sheets of thousands
// of cells, and a form document one formula per row and column: formulas
// with arithmetic, several function calls and variables, evaluated in a loop
// on one evaluator. Each formula runs compiled (the default), through the
// interpreter alone, and as the same arithmetic written directly in C++.
#include <benchmark/benchmark.h>

#include <cmath>
#include <map>
#include <memory>
#include <string>

#include "common/Caculate.h"

namespace {

// Variables as a derived evaluator supplies them.
class BenchEvaluator : public CCaculate {
 public:
  std::map<std::string, std::string, std::less<>> vars;
  std::unique_ptr<CCaculate> CreateObject() const override { return std::make_unique<BenchEvaluator>(); }
  void CopyContextTo(CCaculate* other) override { static_cast<BenchEvaluator*>(other)->vars = vars; }
  bool GetVariable(std::string_view name, std::string* value, int* type) override {
    auto it = vars.find(name);
    if (it == vars.end()) return CCaculate::GetVariable(name, value, type);
    *value = it->second;
    *type = kNumber;
    return true;
  }
};

const char* kFormula =
    "round(#kwh*#price*(1+#rate/100)+iif(#kwh>1000, caseif(#kwh, 0, 1000, 2000, 0.5, 0.6, 0.7), 0)"
    " + abs(#adj) - #paid, 2)";
const char* kArithmetic = "#kwh*#price*(1+#rate/100)+#adj-#paid";
const char* kSimple = "#a*1.2+#b-3";

void SetVars(BenchEvaluator& calc) {
  calc.vars = {{"#kwh", "1520"}, {"#price", "0.538"}, {"#rate", "3"}, {"#adj", "-12.5"},
               {"#paid", "200"}, {"#a", "12.5"},      {"#b", "7"}};
}

void Run(benchmark::State& state, const char* formula, bool compiled) {
  vy::calc::SetCompiled(compiled);
  BenchEvaluator calc;
  SetVars(calc);
  std::string result;
  int type = 0;
  for (auto _ : state) {
    bool ok = calc.Calculate(result, &type, formula);
    benchmark::DoNotOptimize(ok);
    benchmark::DoNotOptimize(result);
  }
  vy::calc::SetCompiled(true);
  if (!calc.Calculate(result, &type, formula)) state.SkipWithError("formula failed");
  state.SetLabel(result);
  state.SetItemsProcessed(state.iterations());
}

void BM_ReportFormula(benchmark::State& state) { Run(state, kFormula, true); }
void BM_ReportFormulaInterpreted(benchmark::State& state) { Run(state, kFormula, false); }
// The same arithmetic without function calls.
void BM_Arithmetic(benchmark::State& state) { Run(state, kArithmetic, true); }
void BM_ArithmeticInterpreted(benchmark::State& state) { Run(state, kArithmetic, false); }
// Two variables and three operators.
void BM_Simple(benchmark::State& state) { Run(state, kSimple, true); }
void BM_SimpleInterpreted(benchmark::State& state) { Run(state, kSimple, false); }
BENCHMARK(BM_ReportFormula);
BENCHMARK(BM_ReportFormulaInterpreted);
BENCHMARK(BM_Arithmetic);
BENCHMARK(BM_ArithmeticInterpreted);
BENCHMARK(BM_Simple);
BENCHMARK(BM_SimpleInterpreted);

// The floor: the formulas written in C++ on doubles read from memory, the
// result rounded as round(x, 2) would round it.
volatile double kwh = 1520, price = 0.538, rate = 3, adj = -12.5, paid = 200, va = 12.5, vb = 7;

void BM_NativeReport(benchmark::State& state) {
  for (auto _ : state) {
    double k = kwh;
    double tier = k > 1000 ? (k > 1000 ? (1000 - 0) * 0.5 + (k - 1000) * 0.6 : k * 0.5) : 0;
    double r = k * price * (1 + rate / 100) + tier + std::fabs(adj) - paid;
    benchmark::DoNotOptimize(std::round(r * 100) / 100);
  }
  state.SetItemsProcessed(state.iterations());
}
void BM_NativeArithmetic(benchmark::State& state) {
  for (auto _ : state) benchmark::DoNotOptimize(kwh * price * (1 + rate / 100) + adj - paid);
  state.SetItemsProcessed(state.iterations());
}
void BM_NativeSimple(benchmark::State& state) {
  for (auto _ : state) benchmark::DoNotOptimize(va * 1.2 + vb - 3);
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_NativeReport);
BENCHMARK(BM_NativeArithmetic);
BENCHMARK(BM_NativeSimple);

}  // namespace

BENCHMARK_MAIN();
