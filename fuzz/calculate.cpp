// libFuzzer target: any byte string as a formula, with and without
// preprocessing. The calculator must return, never crash or hang, and the
// compiled path must answer exactly as the interpreter does.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

// The calculator's sources are compiled into this target so that the fuzzer
// sees their coverage (the common library is built without instrumentation);
// the linker then takes no calculator object from the library.
#include "common/Caculate.cpp"
#include "common/CaculateCompiled.cpp"
#include "common/CaculateFunctions.cpp"

namespace {

// Variables, a variable that is a formula and a function of its own, as a
// derived evaluator gives them.
class FuzzEvaluator : public CCaculate {
 public:
  int depth = 0;
  std::unique_ptr<CCaculate> CreateObject() const override { return std::make_unique<FuzzEvaluator>(); }
  void CopyContextTo(CCaculate* other) override { static_cast<FuzzEvaluator*>(other)->depth = depth; }
  bool GetVariable(std::string_view name, std::string* value, int* type) override {
    if (name == "#a") return *value = "3", true;
    if (name == "#b") return *value = "1.50", true;
    if (name == "#s") return *value = "ab", *type = kString, true;
    if (name == "#f" && depth < 3) {
      auto nested = NewNested();
      static_cast<FuzzEvaluator*>(nested.get())->depth = depth + 1;
      return EvalOn(*nested, "#a*2+iif(#b>1,#f,0)", value, type);
    }
    return CCaculate::GetVariable(name, value, type);
  }
  bool CallFunction(std::string_view name, std::string_view args, std::string* value, int* type) override {
    if (name == "twice") {
      auto nested = NewNested();
      double x = 0;
      if (!nested->CalcDouble(&x, args)) {
        CopyErrorFrom(nested.get());
        return false;
      }
      WriteNumber(2 * x, *value);
      return true;
    }
    return CCaculate::CallFunction(name, args, value, type);
  }
};

struct Answer {
  bool ok = false;
  int type = 0;
  std::string result;
  int code = 0, pos = 0;
  std::string text, note;
  int caseNumber = 0;
  bool dok = false;
  double value = 0;
  int dcode = 0, dpos = 0;
  bool operator==(const Answer& o) const {
    return ok == o.ok && type == o.type && result == o.result && code == o.code && pos == o.pos && text == o.text &&
           note == o.note && caseNumber == o.caseNumber && dok == o.dok && dcode == o.dcode && dpos == o.dpos &&
           (value == o.value || (value != value && o.value != o.value));
  }
};

// Evaluates twice (the second run comes from the cache) and checks both agree.
Answer Run(std::string_view expr, bool derived, bool preprocess, bool filter) {
  Answer a[2];
  FuzzEvaluator fuzzCalc;
  CCaculate plainCalc;
  CCaculate& calc = derived ? static_cast<CCaculate&>(fuzzCalc) : plainCalc;
  calc.m_bPreprocess = preprocess;
  calc.m_bFilterCase = filter;
  for (Answer& x : a) {
    x.ok = calc.Calculate(x.result, &x.type, expr);
    calc.GetError(&x.code, &x.text, &x.pos);
    x.note = calc.GetNote();
    x.caseNumber = calc.m_nCaseNumber;
    x.dok = calc.CalcDouble(&x.value, expr);
    std::string t;
    calc.GetError(&x.dcode, &t, &x.dpos);
    if (x.pos < 0 || static_cast<size_t>(x.pos) > expr.size()) __builtin_trap();
  }
  if (!(a[0] == a[1])) __builtin_trap();
  return a[0];
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string_view expr(reinterpret_cast<const char*>(data), size);
  for (int mode = 0; mode < 4; ++mode) {
    const bool derived = mode >= 2, pre = mode % 2 == 1, filter = pre && size % 2 == 1;
    vy::calc::SetCompiled(true);
    Answer compiled = Run(expr, derived, pre, filter);
    vy::calc::SetCompiled(false);
    Answer interpreted = Run(expr, derived, pre, filter);
    vy::calc::SetCompiled(true);
    if (!(compiled == interpreted)) __builtin_trap();
  }

  CCaculate::CountArgs(expr);
  int start = 0, end = 0;
  CCaculate::GetArg(expr, 1, &start, &end);
  return 0;
}
