// Report calculation evaluates one formula per cell over sheets of thousands
// of cells: a typical formula with arithmetic, several function calls and
// variables, evaluated in a loop on one evaluator.
#include <benchmark/benchmark.h>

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

void SetVars(BenchEvaluator& calc) {
  calc.vars = {{"#kwh", "1520"}, {"#price", "0.538"}, {"#rate", "3"}, {"#adj", "-12.5"}, {"#paid", "200"}};
}

void BM_ReportFormula(benchmark::State& state) {
  BenchEvaluator calc;
  SetVars(calc);
  std::string result;
  int type = 0;
  for (auto _ : state) {
    bool ok = calc.Calculate(result, &type, kFormula);
    benchmark::DoNotOptimize(ok);
    benchmark::DoNotOptimize(result);
  }
  state.counters["evals/s"] = benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_ReportFormula);

// The same arithmetic without function calls: the cost of the parser and
// number texts alone.
void BM_Arithmetic(benchmark::State& state) {
  BenchEvaluator calc;
  SetVars(calc);
  std::string result;
  int type = 0;
  for (auto _ : state) {
    bool ok = calc.Calculate(result, &type, "#kwh*#price*(1+#rate/100)+#adj-#paid");
    benchmark::DoNotOptimize(ok);
    benchmark::DoNotOptimize(result);
  }
  state.counters["evals/s"] = benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_Arithmetic);

}  // namespace

BENCHMARK_MAIN();
