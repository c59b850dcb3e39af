// Compiled formulas against the interpreter, and what the compiled path
// promises beyond equal answers: no allocation for number formulas, a
// bounded cache, and no value kept between evaluations.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <iterator>
#include <map>
#include <memory>
#include <new>
#include <random>
#include <string>
#include <vector>

#include "common/Caculate.h"

namespace {
thread_local bool t_counting = false;
thread_local long t_allocations = 0;
}  // namespace

// Allocations are counted while a test asks for it. (GCC takes the free
// in the replaced delete for a mismatch with new.)
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
void* operator new(size_t size) {
  if (t_counting) ++t_allocations;
  if (void* p = std::malloc(size ? size : 1)) return p;
  throw std::bad_alloc();
}
void operator delete(void* p) noexcept { std::free(p); }
void operator delete(void* p, size_t) noexcept { std::free(p); }
#pragma GCC diagnostic pop

namespace {

struct Interpreted {
  Interpreted() { vy::calc::SetCompiled(false); }
  ~Interpreted() { vy::calc::SetCompiled(true); }
};

// Variables from a table (formulas among them, evaluated nested), and a
// counter of every variable asked for.
class Evaluator : public CCaculate {
 public:
  std::map<std::string, std::string, std::less<>> vars;
  std::map<std::string, std::string, std::less<>> formulas;
  long* asked = nullptr;

  std::unique_ptr<CCaculate> CreateObject() const override { return std::make_unique<Evaluator>(); }
  void CopyContextTo(CCaculate* other) override {
    auto* o = static_cast<Evaluator*>(other);
    o->vars = vars;
    o->formulas = formulas;
    o->asked = asked;
  }
  bool GetVariable(std::string_view name, std::string* value, int* type) override {
    if (asked) ++*asked;
    if (auto it = vars.find(name); it != vars.end()) {
      *value = it->second;
      return true;
    }
    if (auto it = formulas.find(name); it != formulas.end()) {
      auto nested = NewNested();
      return EvalOn(*nested, it->second, value, type);
    }
    return CCaculate::GetVariable(name, value, type);
  }
};

struct Answer {
  bool ok;
  std::string result;
  int type, code, pos;
  bool operator==(const Answer&) const = default;
};

Answer Eval(CCaculate& calc, const std::string& formula) {
  Answer a{};
  a.ok = calc.Calculate(a.result, &a.type, formula);
  std::string text;
  calc.GetError(&a.code, &text, &a.pos);
  return a;
}

std::string Show(const Answer& a) {
  return std::to_string(a.ok) + " [" + a.result + "] " + std::to_string(a.type) + " " + std::to_string(a.code) +
         " @" + std::to_string(a.pos);
}

const char* kReport =
    "round(#kwh*#price*(1+#rate/100)+iif(#kwh>1000, caseif(#kwh, 0, 1000, 2000, 0.5, 0.6, 0.7), 0)"
    " + abs(#adj) - #paid, 2)";

TEST(CaculateCompiled, NumberFormulasRunWithoutAllocating) {
  Evaluator calc;
  calc.vars = {{"#a", "12.5"}, {"#b", "7"},       {"#kwh", "1520"}, {"#price", "0.538"},
               {"#rate", "3"}, {"#adj", "-12.5"}, {"#paid", "200"}};
  std::string result;
  int type = 0;
  double value = 0;
  for (const char* f : {"#a*1.2+#b-3", kReport, "iif(#a>#b, sqrt(#a), -#b)^2", "1/3+#a"}) {
    SCOPED_TRACE(f);
    ASSERT_TRUE(calc.Calculate(result, &type, f));  // compiles and sizes the buffers
    t_allocations = 0;
    t_counting = true;
    for (int i = 0; i < 100; ++i) {
      calc.Calculate(result, &type, f);
      calc.CalcDouble(&value, f);
    }
    t_counting = false;
    EXPECT_EQ(t_allocations, 0);
  }
  ASSERT_TRUE(calc.Calculate(result, &type, kReport));
  EXPECT_EQ(result, "1466.79");
  // The count works: a text longer than the string's own room is allocated.
  const std::string text = "\"" + std::string(100, 'x') + "\"+#a";
  t_allocations = 0;
  t_counting = true;
  calc.Calculate(result, &type, text);
  t_counting = false;
  EXPECT_GT(t_allocations, 0);
}

TEST(CaculateCompiled, CacheStaysBoundedOverManyFormulas) {
  CCaculate calc;
  std::string result;
  int type = 0;
  for (int i = 0; i < 70000; ++i) {  // more than the bound below
    ASSERT_TRUE(calc.Calculate(result, &type, std::to_string(i) + "+1"));
    ASSERT_EQ(result, std::to_string(i + 1));
  }
  EXPECT_LE(vy::calc::CachedPrograms(), 4u * 16384u);  // two generations for each preprocessing
  // Formulas still in use survive the turnover.
  calc.m_bPreprocess = true;
  for (int i = 0; i < 20000; ++i) {
    ASSERT_TRUE(calc.Calculate(result, &type, "{n}2*3"));
    ASSERT_TRUE(calc.Calculate(result, &type, std::to_string(i) + "*2"));
  }
  EXPECT_EQ(calc.GetNote(), "");
  ASSERT_TRUE(calc.Calculate(result, &type, "{n}2*3"));
  EXPECT_EQ(result, "6");
  EXPECT_EQ(calc.GetNote(), "n");
}

// A compiled formula asks for its variables at every evaluation, also
// where a variable is a formula that changes in between.
TEST(CaculateCompiled, VariablesAreAskedForEveryTime) {
  Evaluator calc;
  long asked = 0;
  calc.asked = &asked;
  calc.vars["#a"] = "2";
  calc.formulas["#f"] = "#a*10";
  std::string result;
  int type = 0;
  const std::string f = "round(#f+1, 0)*iif(#a>1, 2, 3)";
  ASSERT_TRUE(calc.Calculate(result, &type, f));
  EXPECT_EQ(result, "42");
  calc.vars["#a"] = "1";
  ASSERT_TRUE(calc.Calculate(result, &type, f));
  EXPECT_EQ(result, "33");
  calc.formulas["#f"] = "\"x\"";
  EXPECT_FALSE(calc.Calculate(result, &type, f));  // round of a text
  EXPECT_EQ(calc.m_nErrorCode, CCaculate::kErrType);
  calc.formulas["#f"] = "#a+";
  ASSERT_TRUE(calc.Calculate(result, &type, f));
  EXPECT_EQ(result, "6");
  EXPECT_EQ(asked, 3 + 3 + 1 + 3);  // the failed round stops before iif
}

// Variables whose formulas recurse stop at the same depth, after the same
// number of evaluations, whether the arguments around them run compiled or
// on nested evaluators.
TEST(CaculateCompiled, RecursionStopsAtTheSameDepth) {
  for (const char* f : {"#r", "iif(1, #r, 0)", "round((#r)+1, [2])", "abs(caseif(1, 0, 1, 2, #r, 0, 0))",
                        "iif(1, (((round(#r)))), 0)", "1+(#r)"}) {
    SCOPED_TRACE(f);
    Answer got[2];
    long asked[2] = {0, 0};
    for (int mode = 0; mode < 2; ++mode) {
      std::unique_ptr<Interpreted> interpreted;
      if (mode == 1) interpreted = std::make_unique<Interpreted>();
      Evaluator calc;
      calc.asked = &asked[mode];
      calc.formulas["#r"] = "iif(1, (#r)+1, 0)";
      got[mode] = Eval(calc, f);
    }
    EXPECT_EQ(got[0], got[1]) << Show(got[0]) << " / " << Show(got[1]);
    EXPECT_EQ(got[0].code, CCaculate::kErrBracket);
    EXPECT_EQ(asked[0], asked[1]);
  }
}

// Numbers of every size, and those on a half of the last decimal, written
// as the interpreter writes them.
TEST(CaculateCompiled, NumberTextsAgreeWithTheInterpreter) {
  std::mt19937_64 rng(7);
  std::vector<std::string> values = {"0.0000005", "-0.0000005", "0.0078125", "2.675", "1.005", "1073741823.9999995",
                                     "1e300", "-1e-300", "4503599627370496", "0.49999999999999994", "nan", "inf"};
  for (int i = 0; i < 3000; ++i) {
    char buf[64];
    double scale = std::ldexp(1.0, static_cast<int>(rng() % 80) - 30);
    double v = (static_cast<double>(rng() % 2000001) - 1000000) / 1000000.0 * scale;
    if (i % 3 == 0) v = (static_cast<double>(rng() % 20000000) + 0.5) / std::pow(10.0, rng() % 8);  // halves
    std::snprintf(buf, sizeof buf, "%.17g", v);
    values.push_back(buf);
  }
  const char* forms[] = {"#v+0", "#v*3", "-#v", "#v/7", "round(#v, 2)", "round(#v, 0, 6)", "round(#v, 4, 1)",
                         "abs(#v)", "sin(#v)", "caseif(#v, 0, 10, 0.5, 0.7)", "\"x\"+#v", "#v=#v+0",
                         "iif(#v, #v*1, 0)", "#v^0.5", "#v*#v-#v", "len(#v*1)"};
  Evaluator compiled, interpreted;
  size_t mismatches = 0;
  for (const std::string& v : values) {
    compiled.vars["#v"] = v;
    interpreted.vars["#v"] = v;
    for (const char* f : forms) {
      Answer a = Eval(compiled, f);
      Answer b;
      {
        Interpreted only;
        b = Eval(interpreted, f);
      }
      if (!(a == b) && ++mismatches < 10)
        ADD_FAILURE() << f << " with #v=" << v << ": " << Show(a) << " / " << Show(b);
    }
  }
  EXPECT_EQ(mismatches, 0u);
}

// Functions that hand numbers over (SetNumberResult) and read literal
// arguments without a nested evaluator (EvalArg) give what the interpreter
// gives with texts: values, types, codes and positions.
class Handing : public Evaluator {
 public:
  std::unique_ptr<CCaculate> CreateObject() const override { return std::make_unique<Handing>(); }
  bool CallFunction(std::string_view name, std::string_view args, std::string* value, int* type) override {
    if (name != "num" && name != "fix" && name != "lit") return Evaluator::CallFunction(name, args, value, type);
    std::string text;
    int t = kNumber;
    if (!EvalArg(args, &text, &t)) return false;
    if (name == "lit") {
      *value = text;
      *type = t;
    } else {
      SetNumberResult(ReadDouble(text), name == "fix", value, type);
    }
    return true;
  }
};

TEST(CaculateCompiled, HandedNumbersAndLiteralArgumentsAgreeWithTheInterpreter) {
  const char* values[] = {"0",    "-0.0000004", "2.675",     "1.005", "1073741823.9999995", "1e300", "-7.25",
                          "12.5", "0.0000005",  "123456789", "abc",   "",                   "nan"};
  std::vector<std::string> forms = {
      "num(#v)", "fix(#v)", "num(#v)*2", "fix(#v)+1", "\"x\"+num(#v)", "fix(#v)+\"x\"", "num(#v)=#v",
      "len(num(#v))", "round(num(#v), 2)", "num(#v)+(", "lit(\"A1\")", "lit( \"A1:C3\" )", "lit(\"\")",
      "lit(\"a/b\")", "lit(\"{a}\")", "lit(\"文字\")", "lit(\"x\" y)", "lit(\"a\"+\"b\")", "lit(#v)",
      "lit(\"a\",1)", "lit(\"\t\")+1", "num(\"3\")*num(\"4\")", "lit(\"a\"", "num(lit(\"5\"))",
      "num(12)", "lit(007)", "lit( 1.5 \t)", "lit(1.2.3)", "lit(.)", "lit(12\n)", "lit(1 2)", "lit(1e3)",
      "lit(12)+1", "lit(0)", "lit(00.500)*2",
  };
  // At and around the nesting limit.
  for (int depth : {CCaculate::kMaxNesting - 2, CCaculate::kMaxNesting - 1, CCaculate::kMaxNesting}) {
    const std::string open(static_cast<size_t>(depth), '('), close(static_cast<size_t>(depth), ')');
    forms.push_back(open + "lit(\"a\")" + close);
    forms.push_back(open + "num(\"2\")" + close);
  }
  Handing compiled, interpreted;
  for (const char* v : values) {
    compiled.vars["#v"] = v;
    interpreted.vars["#v"] = v;
    for (const std::string& f : forms) {
      Answer a = Eval(compiled, f);
      Answer b;
      {
        Interpreted only;
        b = Eval(interpreted, f);
      }
      EXPECT_EQ(Show(a), Show(b)) << f << " with #v=" << v;
    }
  }
}

// The number writers against printf's digits, which the interpreter uses.
TEST(CaculateCompiled, NumberWritersAgreeWithPrintf) {
  std::mt19937_64 rng(11);
  std::vector<double> values = {0, -0.0, 2.675, -2.675, 1.005, 0.0000005, -0.0000005, 1073741823.9999995, 1e60,
                                -1e300, 4503599627370496.0, 0.49999999999999994, 999999.9999995};
  for (int i = 0; i < 4000; ++i) {
    const double scale = std::ldexp(1.0, static_cast<int>(rng() % 70) - 30);
    double v = (static_cast<double>(rng() % 2000001) - 1000000) / 1000000.0 * scale;
    if (i % 2 == 0) v = (static_cast<double>(rng() % 20000000) + 0.5) / std::pow(10.0, rng() % 8);  // halves
    if (i % 5 == 0) v = -v;
    values.push_back(v);
  }
  const int formats[][2] = {{0, 6}, {0, 2}, {2, 2}, {0, 0}, {3, 6}, {-1, 4}, {5, 1}, {0, 8}};
  size_t mismatches = 0;
  for (double v : values) {
    std::string fast[2 + std::size(formats)], slow[2 + std::size(formats)];
    for (int pass = 0; pass < 2; ++pass) {
      std::string* out = pass ? slow : fast;
      std::unique_ptr<Interpreted> only;
      if (pass) only = std::make_unique<Interpreted>();
      CCaculate::WriteNumber(v, out[0]);
      CCaculate::WriteFixed(v, out[1]);
      for (size_t f = 0; f < std::size(formats); ++f)
        CCaculate::WriteDecimals(v, formats[f][0], formats[f][1], out[2 + f]);
    }
    char buf[400];
    std::snprintf(buf, sizeof buf, "%lf", v);
    for (size_t k = 0; k < std::size(fast); ++k)
      if (fast[k] != slow[k] && ++mismatches < 10)
        ADD_FAILURE() << v << " writer " << k << ": " << fast[k] << " / " << slow[k];
    if (slow[1] != buf && ++mismatches < 10) ADD_FAILURE() << v << ": " << slow[1] << " / " << buf;
  }
  EXPECT_EQ(mismatches, 0u);
}

}  // namespace
