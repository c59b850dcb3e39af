// A derived evaluator, as the report formula evaluator is built: variables,
// functions of its own, its own error codes, and the context carried into
// the nested evaluators of the built-in functions.
#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>

#include "common/Caculate.h"

namespace {

// Each override deals with its own names or codes and leaves the rest to CCaculate, which also
// supplies the errors for unknown variables and functions.
class TestEvaluator : public CCaculate {
 public:
  // The transparent comparison lets find take the string_view directly, without building a string.
  std::map<std::string, std::pair<std::string, int>, std::less<>> vars;
  // A pointer, so that nested evaluators, which receive a copy of it, count into the same number.
  // The caller owns the counter; null turns counting off.
  int* calls = nullptr;  // shared counter of CallFunction answers

  std::unique_ptr<CCaculate> CreateObject() const override { return std::make_unique<TestEvaluator>(); }

  // The cast is unchecked and relies on the other evaluator being of this class, as those from
  // CreateObject are.
  void CopyContextTo(CCaculate* other) override {
    auto* o = static_cast<TestEvaluator*>(other);
    o->vars = vars;
    o->calls = calls;
  }

  bool GetVariable(std::string_view name, std::string* value, int* type) override {
    if (name == "#loop") {  // a variable defined through itself
      auto nested = NewNested();
      return EvalOn(*nested, "#loop+1", value, type);
    }
    auto it = vars.find(name);
    if (it == vars.end()) return CCaculate::GetVariable(name, value, type);
    *value = it->second.first;
    *type = it->second.second;
    return true;
  }

  // Arguments arrive as unevaluated text, so each function decides whether to evaluate them. The
  // counter goes up before the name is looked at and therefore includes unknown names.
  bool CallFunction(std::string_view name, std::string_view args, std::string* value, int* type) override {
    if (calls) ++*calls;
    if (name == "twice") {
      if (!CheckArgCount(args, 1)) return false;
      auto nested = NewNested();
      double x = 0;
      if (!nested->CalcDouble(&x, args)) {
        // The error sits in the nested evaluator and would vanish with it, so it is taken over
        // before returning.
        CopyErrorFrom(nested.get());
        return false;
      }
      *value = std::to_string(static_cast<int>(x * 2));
      *type = kNumber;
      return true;
    }
    if (name == "second") {  // the second argument, unevaluated
      if (!CheckArgRange(args, 2, 3)) return false;
      *value = GetArg(args, 1);
      *type = kString;
      return true;
    }
    if (name == "abs") {  // never reached: built-in names come first
      *value = "mine";
      return true;
    }
    if (name == "fail") {
      m_nErrorCode = -200;
      m_strErrorText = "自定义出错";
      return false;
    }
    return CCaculate::CallFunction(name, args, value, type);
  }

  bool GetError(int* code, std::string* text, int* position) override {
    // The base fills in code and position first, then only the text handed out is replaced;
    // m_strErrorText keeps what the function set.
    if (m_nErrorCode == -200) {
      bool r = CCaculate::GetError(code, text, position);
      *text = "报表区域参数出错！";
      return r;
    }
    return CCaculate::GetError(code, text, position);
  }
};

TEST(CaculateHook, VariablesAndFunctionsReachNestedEvaluations) {
  TestEvaluator calc;
  calc.vars["#a"] = {"3", CCaculate::kNumber};
  calc.vars["#name"] = {"电费", CCaculate::kString};
  std::string r;
  int t = 0;

  ASSERT_TRUE(calc.Calculate(r, &t, "#a*2+1"));
  EXPECT_EQ(r, "7");
  ASSERT_TRUE(calc.Calculate(r, &t, "iif(#a>2, twice(#a+1), 0)"));
  EXPECT_EQ(r, "8");
  // With #a as 3, round(1.5) is 2 and twice makes it 4. Adding that to a text joins the two,
  // giving 电4.
  ASSERT_TRUE(calc.Calculate(r, &t, "left(#name, 2)+twice(round(#a/2))"));
  EXPECT_EQ(r, "电4");
  EXPECT_EQ(t, CCaculate::kString);
  ASSERT_TRUE(calc.Calculate(r, &t, "second(1, f(2,3) , 4)"));
  EXPECT_EQ(r, " f(2,3) ");

  EXPECT_FALSE(calc.Calculate(r, &t, "#b"));
  EXPECT_EQ(calc.m_nErrorCode, CCaculate::kErrVariable);
  EXPECT_FALSE(calc.Calculate(r, &t, "iif(1, twice(), 0)"));
  EXPECT_EQ(calc.m_nErrorCode, CCaculate::kErrTooFewArgs);
}

TEST(CaculateHook, BuiltinNamesCannotBeTakenOver) {
  TestEvaluator calc;
  int calls = 0;
  calc.calls = &calls;
  std::string r;
  int t = 0;
  ASSERT_TRUE(calc.Calculate(r, &t, "abs(-1)"));
  EXPECT_EQ(r, "1.000000");
  EXPECT_EQ(calls, 0);
  // Abs is no built-in name, so it does reach CallFunction, is counted once and is then refused by
  // the base.
  EXPECT_FALSE(calc.Calculate(r, &t, "Abs(-1)"));  // names are case-sensitive
  EXPECT_EQ(calls, 1);
  EXPECT_EQ(calc.m_nErrorCode, CCaculate::kErrFunction);
}

TEST(CaculateHook, OwnErrorsPassThroughNestedEvaluations) {
  TestEvaluator calc;
  std::string r, text;
  int t = 0, code = 0, pos = 0;
  EXPECT_FALSE(calc.Calculate(r, &t, "1+iif(1, fail(), 2)"));
  EXPECT_TRUE(calc.GetError(&code, &text, &pos));
  EXPECT_EQ(code, -200);
  EXPECT_EQ(text, "报表区域参数出错！");
  EXPECT_EQ(calc.m_strErrorText, "自定义出错");  // taken over from the nested one
  // The formula has 19 characters, so the position lies at the end of the outer formula, after the
  // whole iif call, not at fail inside its argument.
  EXPECT_EQ(pos, 19);
}

TEST(CaculateHook, RunawayRecursionStops) {
  TestEvaluator calc;
  std::string r;
  int t = 0;
  // Every lookup of #loop opens another nested evaluator that asks for #loop again; the nesting
  // limit ends this with an error code.
  EXPECT_FALSE(calc.Calculate(r, &t, "#loop"));
  EXPECT_EQ(calc.m_nErrorCode, CCaculate::kErrBracket);
}

TEST(CaculateHook, BaseOperations) {
  CCaculate calc;
  EXPECT_TRUE(calc.Prepare());
  auto nested = calc.NewNested();
  ASSERT_NE(nested, nullptr);
  EXPECT_FALSE(nested->m_bPreprocess);

  // CopyErrorFrom takes the code always, text and note only when set.
  CCaculate failed;
  // Only the code is set before the first copy, so the text and note of the target must survive
  // it.
  failed.m_nErrorCode = -3;
  calc.m_strErrorText = "keep";
  calc.m_strNote = "note";
  calc.CopyErrorFrom(&failed);
  EXPECT_EQ(calc.m_nErrorCode, -3);
  EXPECT_EQ(calc.m_strErrorText, "keep");
  EXPECT_EQ(calc.m_strNote, "note");
  failed.m_strErrorText = "new";
  calc.CopyErrorFrom(&failed);
  EXPECT_EQ(calc.m_strErrorText, "new");
}

}  // namespace
