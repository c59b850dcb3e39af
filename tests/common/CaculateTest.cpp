/*
 * Pins down the calculator's formula language with tables of expressions and their expected text,
 * type or error code, followed by single checks of notes, case numbers, error positions, argument
 * splitting and number reading. ExpectAll runs a table row by row through Expect on one evaluator,
 * so state left over by one formula would show up in the next. Error, note and case number belong
 * to the last evaluation, so the tests read them before they start another one.
 */
#include "common/Caculate.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

// One expression with its expected result: error 0 means success with the
// given text and type, otherwise the evaluation fails with that code.
struct Case {
  // In a row whose error isn't 0, text and type are fillers and are not compared.
  const char* expr;
  const char* text;
  int type;
  int error;
};

constexpr int N = CCaculate::kNumber;
constexpr int S = CCaculate::kString;

void Expect(CCaculate& calc, const Case& c) {
  SCOPED_TRACE(std::string("expression: ") + c.expr);
  // "junk" makes an untouched result visible: a formula with an empty answer must really write the
  // empty text.
  std::string result = "junk";
  int type = 0;
  bool ok = calc.Calculate(result, &type, c.expr);
  if (c.error == 0) {
    ASSERT_TRUE(ok) << "error " << calc.m_nErrorCode;
    EXPECT_EQ(result, c.text);
    EXPECT_EQ(type, c.type);
    EXPECT_EQ(calc.m_nErrorCode, 0);
  } else {
    EXPECT_FALSE(ok) << "result " << result;
    EXPECT_EQ(calc.m_nErrorCode, c.error);
  }
}

void ExpectAll(CCaculate& calc, const std::vector<Case>& cases) {
  for (const Case& c : cases) Expect(calc, c);
}

// A lone number keeps its spelling (1.50), a computed one is rewritten (1.5), and a computed zero
// is the empty text. A quotient is cut to six decimals before it is used again: 1/3 gives
// 0.333333, and three times that is 0.999999. A leading minus binds tighter than ^, so -2^2 is 4,
// and ^ groups from the right: 2^3^2 = 2^9 = 512.
TEST(Caculate, LanguageExamples) {
  CCaculate calc;
  ExpectAll(calc, {
      {"", "", N, 0},
      {"   ", "", N, 0},
      {"1.50", "1.50", N, 0},
      {"+1.50", "1.5", N, 0},
      {"1.50*1", "1.5", N, 0},
      {"0", "0", N, 0},
      {"0+0", "", N, 0},
      {"1-1", "", N, 0},
      {"1>2", "", N, 0},
      {"0^2", "", N, 0},
      {"1/3", "0.333333", N, 0},
      {"1/3*3", "0.999999", N, 0},
      {"1/0", "", N, -2},
      {"1/0.00000001", "", N, -2},
      {"1/x", "", N, -2},
      {"0^0", "", N, -10},
      {"2>1", "1", N, 0},
      {"1=1.00000005", "1", N, 0},
      {"1>=1.00000005", "", N, 0},
      {"2^3^2", "512", N, 0},
      {"-2^2", "4", N, 0},
      {"abc", "abc", S, 0},
      {"\"\"", "", N, 0},
      {"\"a\"+\"\"", "a", S, 0},
      {"\"\"+\"a\"", "", N, 0},
      {"(\"\")", "", N, -1},
      {"#x", "", N, -6},
      {"#x.y", "", N, -4},
      {"1 2", "1", N, 0},
      {"1\n+2", "1\n2", S, 0},
      {"1+\n2", "3", N, 0},
      {"(1", "", N, -1},
      {"1)", "", N, -1},
      {"(1]", "1", N, 0},
      {"1+", "1", N, 0},
      {"1&2", "", N, -9},
      {"1|2", "", N, -9},
      {"1==1", "", N, -8},
      {"--1", "", N, -8},
      {"f(1", "", N, -5},
      {"foo(1)", "", N, -7},
      {"iif (1,2,3)", "iif", S, 0},
  });
}

// Numbers 0.00000005 apart count as equal, those 0.0000002 apart don't, so 1<1.00000005 is false
// and 1<1.0000002 is true. The tolerance doesn't widen <= and >=: 1.00000005<=1 is false, although
// 1=1.00000005 holds.
TEST(Caculate, OperatorsAndTolerances) {
  CCaculate calc;
  ExpectAll(calc, {
      {"1!=1.00000005", "", N, 0},
      {"1!=1.0000002", "1", N, 0},
      {"2>1.99999995", "", N, 0},
      {"1<1.00000005", "", N, 0},
      {"1<1.0000002", "1", N, 0},
      {"1.00000005<=1", "", N, 0},
      {"1<=1", "1", N, 0},
      {"1<2<3", "1", N, 0},  // (1<2) is 1, then 1<3
      {"1&&0", "", N, 0},
      {"1&&2", "1", N, 0},
      {"0||0.5", "1", N, 0},
      {"!0", "1", N, 0},
      {"!0.00000001", "1", N, 0},
      {"!2", "", N, 0},
      {"1<>2", "", N, -8},
      {"2*3+4*5", "26", N, 0},
      {"2*(3+4)*5", "70", N, 0},
      {"[1+2]*3", "9", N, 0},
      {"10/4", "2.5", N, 0},
      {"2^0.5", "1.414214", N, 0},
      {"0.0000004+0", "", N, 0},  // below six decimals
      {"-3-2", "-5", N, 0},
      {"1e5", "1e5", S, 0},      // not a plain number: a string
      {"12abc", "12abc", S, 0},
      {"1,000", "1,000", S, 0},
      {"007", "007", N, 0},
      {".5+1", "1.5", N, 0},
      {"1000000*1000", "1000000000", N, 0},  // large results keep exact digits
      {"100000000000000+0", "100000000000000", N, 0},
      {"123456789.123456+0", "123456789.123456", N, 0},
      {"()", "", N, -8},
      {"*1", "", N, -8},
  });
}

// + joins and writes a number in its computed form: "ab"+1.50 gives ab1.5, and a zero adds
// nothing. Between two strings, - joins them with the sign in the middle. A false comparison of
// strings gives "0", unlike one of numbers, which gives the empty text.
TEST(Caculate, StringOperations) {
  CCaculate calc;
  ExpectAll(calc, {
      {"\"ab\"+1", "ab1", S, 0},
      {"\"ab\"+0", "ab", S, 0},
      {"\"ab\"+1.50", "ab1.5", S, 0},
      {"\"ab\"-\"cd\"", "ab-cd", S, 0},
      {"\"a\"*2", "", N, -14},
      {"\"a\"/2", "", N, -14},
      {"\"a\"^2", "", N, -14},
      {"\"a\"&&1", "", N, -14},
      {"-\"a\"", "", N, -14},
      {"!\"a\"", "", N, -14},
      {"\"b\">\"a\"", "1", N, 0},
      {"\"a\">\"b\"", "0", N, 0},
      {"\"ab\">\"a\"", "1", N, 0},
      {"\"a\"=\"a\"", "1", N, 0},
      {"\"a\"!=\"a\"", "0", N, 0},
      {"\"\xC4\xE3\">\"a\"", "1", N, 0},  // bytes compare unsigned
      {"\"abc", "", N, -13},
      {"1+\"abc", "", N, -13},
      {"\"+\"", "+", S, 0},  // a quoted operator is a string
  });
}

// GBK trail bytes include [ ] ^ | { }: a double-byte character is never
// read as an operator, a bracket or a note.
TEST(Caculate, DoubleByteCharactersStayWhole) {
  CCaculate calc;
  ExpectAll(calc, {
      {"癩", "癩", S, 0},        // trail byte ']'
      {"皘", "皘", S, 0},        // trail byte '|'
      {"癪+1", "癪1", S, 0},     // trail byte '^'
      {"电费+癩", "电费癩", S, 0},
      {"#a癩", "", N, -4},
  });

  calc.m_bPreprocess = true;
  ExpectAll(calc, {
      {"箋+1", "箋1", S, 0},     // trail byte '{'
      {"{箎x}5", "5", N, 0},     // trail byte '}' inside a note
  });
  // The note is that of the table's last row, so no other evaluation may come in between.
  EXPECT_EQ(calc.GetNote(), "箎x");
}

TEST(Caculate, Preprocessing) {
  CCaculate calc;
  // A // drops all that follows, line breaks included: 1+2//c\n+3 gives 3. Inside quotes, comment
  // signs and braces are plain text. Not every number before a colon is a case number: 123:5 stays
  // a string, while 12:1+1 further down is case 12.
  calc.m_bPreprocess = true;
  ExpectAll(calc, {
      {"1+2//c\n+3", "3", N, 0},
      {"\"a//b\"", "a//b", S, 0},
      {"1/*c*/+2", "3", N, 0},
      {"1/*c", "1", N, 0},          // an unclosed block runs to the end
      {"\"/*x*/\"", "/*x*/", S, 0},  // inside a string
      {"\"{x}\"", "{x}", S, 0},
      {":5", ":5", S, 0},
      {"123:5", "123:5", S, 0},
      {"a1:5", "a1:5", S, 0},
      {"\"a//b", "", N, -13},
      {"\"a/*b", "", N, -13},
  });

  std::string r;
  int t = 0;
  ASSERT_TRUE(calc.Calculate(r, &t, "{note}5"));
  EXPECT_EQ(r, "5");
  EXPECT_EQ(calc.GetNote(), "note");
  // With several notes the last one wins, and a note without a closing brace runs to the end of
  // the formula.
  ASSERT_TRUE(calc.Calculate(r, &t, "{a}1{b}"));
  EXPECT_EQ(calc.GetNote(), "b");
  ASSERT_TRUE(calc.Calculate(r, &t, "1{open"));
  EXPECT_EQ(calc.GetNote(), "open");

  ASSERT_TRUE(calc.Calculate(r, &t, "  12:1+1"));
  EXPECT_EQ(r, "2");
  EXPECT_EQ(calc.m_nCaseNumber, 12);
  // A formula without a prefix sets the number back to 0, so the 12 from before doesn't carry
  // over.
  ASSERT_TRUE(calc.Calculate(r, &t, "1"));
  EXPECT_EQ(calc.m_nCaseNumber, 0);

  calc.m_bFilterCase = true;
  calc.m_nWantedCase = 3;
  // A formula of another case is no error: it succeeds with an empty number. Case 3, the wanted
  // one, is evaluated as usual.
  ASSERT_TRUE(calc.Calculate(r, &t, "12:1+1"));
  EXPECT_EQ(r, "");
  EXPECT_EQ(t, N);
  ASSERT_TRUE(calc.Calculate(r, &t, "3:1+1"));
  EXPECT_EQ(r, "2");

  // Without preprocessing a comment is part of the formula.
  CCaculate plain;
  Expect(plain, {"1+2//c", "", N, -8});
}

TEST(Caculate, ErrorsReportCodeTextAndPosition) {
  CCaculate calc;
  std::string r, text;
  int t = 0, code = 0, pos = -1;

  EXPECT_FALSE(calc.Calculate(r, &t, "1+foo(2)*3"));
  EXPECT_TRUE(calc.GetError(&code, &text, &pos));
  EXPECT_EQ(code, -7);
  EXPECT_EQ(text, "函数名出错！");
  EXPECT_EQ(pos, 8);  // end of the call token

  EXPECT_FALSE(calc.Calculate(r, &t, "(1+2"));
  calc.GetError(&code, &text, &pos);
  EXPECT_EQ(code, -1);
  EXPECT_EQ(text, "括号出错！");
  EXPECT_EQ(pos, 4);

  EXPECT_FALSE(calc.Calculate(r, &t, "1 & 2"));
  calc.GetError(&code, &text, &pos);
  EXPECT_EQ(text, "运算符号出错！");
  EXPECT_EQ(pos, 3);

  const std::vector<std::pair<int, const char*>> texts = {
      {-2, "除数为零！"}, {-3, "数字出错！"}, {-4, "函数名或变量名中有非法字符！"},
      {-5, "函数无右括号！"}, {-6, "变量名出错！"}, {-8, "符号出错！"}, {-10, "幂运算出错！"},
      {-11, "函数参数数目过少！"}, {-12, "函数参数数目过多！"}, {-13, "引号不配对！"},
      {-14, "数据类型不匹配！"}, {-15, "数学函数的定义域出错！"}};
  // GetError makes the text from m_nErrorCode at the time of the call, so setting the code is
  // enough and no failing formula is needed.
  for (auto [c, s] : texts) {
    calc.m_nErrorCode = c;
    calc.GetError(&code, &text, &pos);
    EXPECT_EQ(text, s) << c;
  }

  // A preprocessing failure stops at position 0.
  calc.m_bPreprocess = true;
  EXPECT_FALSE(calc.Calculate(r, &t, "1+\"a//b"));
  calc.GetError(&code, &text, &pos);
  EXPECT_EQ(code, -13);
  EXPECT_EQ(pos, 0);

  // Success: code 0, the free text, no error.
  calc.m_strErrorText = "自由文本";
  // The free text was set before this call and is still returned after it: a successful evaluation
  // clears the code but not m_strErrorText.
  ASSERT_TRUE(calc.Calculate(r, &t, "1"));
  EXPECT_FALSE(calc.GetError(&code, &text, &pos));
  EXPECT_EQ(code, 0);
  EXPECT_EQ(text, "自由文本");
  EXPECT_EQ(pos, 0);

  // An unknown code has no text but still counts as an error.
  calc.m_nErrorCode = -300;
  EXPECT_TRUE(calc.GetError(&code, &text, &pos));
  EXPECT_EQ(text, "");
}

TEST(Caculate, ErrorOfEarlierEvaluationDoesNotLinger) {
  CCaculate calc;
  std::string r;
  int t = 0;
  EXPECT_FALSE(calc.Calculate(r, &t, "1/0"));
  ASSERT_TRUE(calc.Calculate(r, &t, ""));
  EXPECT_EQ(calc.m_nErrorCode, 0);
}

TEST(Caculate, ResultMayAliasTheExpression) {
  CCaculate calc;
  std::string s = "1+2*3";
  int t = 0;
  // Result and formula are the same string here. Calculate must have finished with the formula
  // before it writes the result; emptying the result first would leave nothing to evaluate.
  ASSERT_TRUE(calc.Calculate(s, &t, s));
  EXPECT_EQ(s, "7");
}

TEST(Caculate, CalcDouble) {
  CCaculate calc;
  double v = -1;
  ASSERT_TRUE(calc.CalcDouble(&v, "1/4"));
  EXPECT_DOUBLE_EQ(v, 0.25);
  // Calculate gives this zero as an empty text, yet CalcDouble must deliver the number 0 and
  // succeed.
  ASSERT_TRUE(calc.CalcDouble(&v, "1-1"));
  EXPECT_EQ(v, 0);
  EXPECT_FALSE(calc.CalcDouble(&v, "abc"));
  EXPECT_EQ(calc.m_nErrorCode, -14);
  EXPECT_EQ(v, 0);
  EXPECT_FALSE(calc.CalcDouble(&v, "1/0"));
  EXPECT_EQ(calc.m_nErrorCode, -2);
}

// Malformed input gives an error code (or a result) and never crashes.
TEST(Caculate, MalformedAndHugeInput) {
  CCaculate calc;
  std::string r;
  int t = 0;
  // Nesting that is too deep gives -1, the code for bracket errors. abs( followed by nothing but
  // opening brackets gives -5 instead, since the call has no closing bracket. The odd number of
  // quotes causes no -13, because the first two form an empty string and the rest is not read.
  const std::vector<std::pair<std::string, int>> cases = {
      {std::string(100000, '(') + "1" + std::string(100000, ')'), -1},
      {std::string(50000, '(') + "1", -1},
      {std::string(50000, ')'), -1},
      {[] {
         std::string s;
         for (int i = 0; i < 5000; ++i) s += "abs(";
         return s + "1" + std::string(5000, ')');
       }(),
       -1},
      {[] {
         std::string s;
         for (int i = 0; i < 5000; ++i) s += "iif(1,";
         s += "1";
         for (int i = 0; i < 5000; ++i) s += ",0)";
         return s;
       }(),
       -1},
      {"abs(" + std::string(100000, '('), -5},
      {std::string(100001, '"'), 0},  // an empty string ends the formula
      {"\"" + std::string(100000, 'a'), -13},
      {std::string(100000, '-') + "1", -8},
  };
  for (const auto& [expr, code] : cases) {
    SCOPED_TRACE(expr.substr(0, 30));
    bool ok = calc.Calculate(r, &t, expr);
    EXPECT_EQ(ok, code == 0);
    EXPECT_EQ(calc.m_nErrorCode, code);
  }

  // Nesting within the limit works.
  std::string deep = std::string(150, '(') + "1+1" + std::string(150, ')');
  ASSERT_TRUE(calc.Calculate(r, &t, deep));
  EXPECT_EQ(r, "2");

  // A long power chain is folded without recursion.
  std::string chain = "1";
  for (int i = 0; i < 100000; ++i) chain += "^1";
  ASSERT_TRUE(calc.Calculate(r, &t, chain));
  EXPECT_EQ(r, "1");

  // Embedded NUL bytes are ordinary characters of a word.
  std::string nul("a\0b", 3);
  ASSERT_TRUE(calc.Calculate(r, &t, nul));
  EXPECT_EQ(r, nul);
}

TEST(Caculate, ArgumentRoutines) {
  struct ArgCase {
    const char* args;
    int count;
  };
  // Blank text has no arguments; otherwise the count is the separating commas plus one, so "," has
  // 2. Commas inside brackets or quotes don't separate. Bracket kinds needn't match: in (a,b],c
  // the ] closes the (, which leaves one separating comma and 2 arguments.
  for (auto [args, count] : std::vector<ArgCase>{{"", 0},
                                                 {" \t\r\n", 0},
                                                 {"a", 1},
                                                 {"a,b", 2},
                                                 {"a,", 2},
                                                 {",", 2},
                                                 {"f(a,b),c", 2},
                                                 {"[a,b],c", 2},
                                                 {"(a,b],c", 2},
                                                 {"\"a,b\",c", 2},
                                                 {"\"(\",b", 2},
                                                 {"癩,1", 2}})  // trail byte ']'
    EXPECT_EQ(CCaculate::CountArgs(args), count) << args;

  int start = 0, end = 0;
  // The index counts from zero, and end is one past the last character: " b " takes up places 2, 3
  // and 4, so end is 5. Spaces are kept.
  EXPECT_EQ(CCaculate::GetArg("a, b ,c", 1, &start, &end), " b ");
  EXPECT_EQ(start, 2);
  EXPECT_EQ(end, 5);
  EXPECT_EQ(CCaculate::GetArg("a, b ,c", 2, &start, &end), "c");
  EXPECT_EQ(start, 6);
  EXPECT_EQ(end, 7);
  EXPECT_EQ(CCaculate::GetArg("f(1,2),\"x,y\"", 1, &start, &end), "\"x,y\"");
  // A missing argument and an empty one both give "". Only start tells them apart: -1 for index 2
  // of "a,b", but 2 for the empty last argument of "a,".
  EXPECT_EQ(CCaculate::GetArg("a,b", 2, &start, &end), "");
  EXPECT_EQ(start, -1);
  EXPECT_EQ(CCaculate::GetArg("  ", 0, &start, &end), "");
  EXPECT_EQ(start, -1);
  EXPECT_EQ(CCaculate::GetArg("a,", 1, &start, &end), "");
  EXPECT_EQ(start, 2);

  CCaculate calc;
  // Both checks set m_nErrorCode themselves, -11 for too few arguments and -12 for too many. The
  // range includes its ends: "" has 0 arguments and fits 0 to 1.
  EXPECT_TRUE(calc.CheckArgCount("a,b", 2));
  EXPECT_FALSE(calc.CheckArgCount("a", 2));
  EXPECT_EQ(calc.m_nErrorCode, -11);
  EXPECT_FALSE(calc.CheckArgCount("a,b,c", 2));
  EXPECT_EQ(calc.m_nErrorCode, -12);
  EXPECT_TRUE(calc.CheckArgRange("", 0, 1));
  EXPECT_FALSE(calc.CheckArgRange("", 1, 2));
  EXPECT_EQ(calc.m_nErrorCode, -11);
  EXPECT_FALSE(calc.CheckArgRange("1,2,3", 1, 2));
  EXPECT_EQ(calc.m_nErrorCode, -12);

  EXPECT_FALSE(CCaculate::IsNotBlank(" \t\r\n"));
  EXPECT_TRUE(CCaculate::IsNotBlank(" x "));
}

// Number texts read as "%lf" reads them, to the bit: the short decimals
// the calculator writes take a reader of their own.
TEST(Caculate, NumberTextsReadAsScanfReads) {
  const char* texts[] = {"",        "0",          "-0",        "7",         "-12.345678", "5.",
                         ".5",      "-.5",        "0.1",       "2.675",     "1.005",      "0.000001",
                         "1e3",     "1.5e",       "2.5E-3",    "12.25abc",  "3.4.5",      "0x1A",
                         " 7",      "+3",         "-",         ".",         "inf",        "文字",
                         "123456789012345",       "1234567890123456",       "999999999999999.9",
                         "9007199254740993",      "0.30000000000000004",    "00000000000000000001.5"};
  for (const char* t : texts) {
    char* end = nullptr;
    double want = std::strtod(t, &end);
    if (end == t) want = 0;
    const double got = CCaculate::ReadDouble(t);
    // Compares the bytes because == would accept 0 for -0 and so miss a lost sign.
    EXPECT_EQ(std::memcmp(&got, &want, sizeof got), 0) << t << ": " << got << " / " << want;
  }
}

}  // namespace
