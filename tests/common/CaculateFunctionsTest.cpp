/*
 * Runs formulas through an evaluator and compares the result text, its type and the error code
 * with fixed expectations. Most tests hand a table of rows to one helper, which runs them in order
 * on a single evaluator, so a row that fails must leave nothing behind that changes the next one.
 * Where the error text matters, it is read back right after the failing evaluation. The date test
 * instead changes the time zone of the whole process, compares with the C library's local time,
 * and puts the old setting back at the end.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>
#include <map>
#include <string>
#include <vector>

#include "common/Caculate.h"

namespace {

// An error of 0 means the formula must succeed; only then are text and type compared. In rows with
// an error code those two are just fillers.
struct Case {
  const char* expr;
  const char* text;
  int type;
  int error;
};

constexpr int N = CCaculate::kNumber;
constexpr int S = CCaculate::kString;

// The ASSERT leaves only this helper: a formula that fails unexpectedly skips the remaining rows
// of its table, while the calling test goes on after the call. A wrong text, type or code lets the
// next row run.
void ExpectAll(CCaculate& calc, const std::vector<Case>& cases) {
  for (const Case& c : cases) {
    // Failures in all tables report the same lines of this helper, so the trace is what tells
    // which formula was at fault.
    SCOPED_TRACE(std::string("expression: ") + c.expr);
    std::string result;
    int type = 0;
    bool ok = calc.Calculate(result, &type, c.expr);
    if (c.error == 0) {
      ASSERT_TRUE(ok) << "error " << calc.m_nErrorCode;
      EXPECT_EQ(result, c.text);
      EXPECT_EQ(type, c.type);
    } else {
      EXPECT_FALSE(ok) << "result " << result;
      EXPECT_EQ(calc.m_nErrorCode, c.error);
    }
  }
}

// The tier rows show the difference between the two functions. caseif adds up the tiers: 250 over
// the bounds 0, 100, 200 gives 100*0.5 + 100*0.6 + 50*0.7 = 145. caseone returns just the rate of
// the tier reached, 0.7. An iif branch that is not chosen may divide by zero without harm, and a
// condition of 0.00000001 counts as false. The chosen branch keeps its text, so iif gives 2 where
// sqrt(4) gives 2.000000. Rounding 0.004 to two places leaves an empty text that still has the
// number type.
TEST(CaculateFunctions, Examples) {
  CCaculate calc;
  ExpectAll(calc, {
      {"iif(1, 2, 3)", "2", N, 0},
      {"iif(0.00000001, 2, 3)", "3", N, 0},
      {"iif(1, 2, 1/0)", "2", N, 0},
      {"iif(0, 1/0, 3)", "3", N, 0},
      {"iif(1, , 3)", "", N, -11},
      {"iif( , 2, 3)", "", N, -11},
      {"iif(1, 2)", "", N, -11},
      {"iif(1, 2, 3, 4)", "", N, -12},
      {"iif(\"a\", 2, 3)", "", N, -14},
      {"iif(1, \"x\", 3)", "x", S, 0},
      {"caseif()", "0", N, 0},
      {"caseif(5)", "5", N, 0},
      {"caseif(5, 1)", "", N, -11},
      {"caseif(50, 0, 100, 0.5, 0.6)", "25.000000", N, 0},
      {"caseif(150, 0, 100, 200, 0.5, 0.6, 0.7)", "80.000000", N, 0},
      {"caseif(250, 0, 100, 200, 0.5, 0.6, 0.7)", "145.000000", N, 0},
      {"caseone(150, 0, 100, 200, 0.5, 0.6, 0.7)", "0.600000", N, 0},
      {"caseone(250, 0, 100, 200, 0.5, 0.6, 0.7)", "0.700000", N, 0},
      {"caseone(50, 0, 100, 200, 0.5, 0.6, 0.7)", "0.500000", N, 0},
      {"caseif(1, 0, \"a\", 1, 2)", "", N, -14},
      {"sqrt(-0.5)", "", N, -15},
      {"ln(-1)", "", N, -15},
      {"log(-1)", "", N, -15},
      {"sqrt(4)", "2.000000", N, 0},
      {"abs(-2)", "2.000000", N, 0},
      {"abs(\"a\")", "", N, -14},
      {"abs(1, 2)", "", N, -12},
      {"abs()", "", N, -11},
      {"absz(-3)", "0.000000", N, 0},
      {"absz(3)", "3.000000", N, 0},
      {"absf(-3)", "3.000000", N, 0},
      {"sign(-0.00000001)", "0.000000", N, 0},
      {"sign(-2)", "-1.000000", N, 0},
      {"log(100)", "2.000000", N, 0},
      {"exp(0)", "1.000000", N, 0},
      {"arctg(1)*4", "3.141592", N, 0},  // 0.785398 is what travels on
      {"round(2.345, 2)", "2.35", N, 0},
      {"round(2.5, 0, 2)", "2.5", N, 0},
      {"round(-2.5)", "-3", N, 0},
      {"round(0.004, 2)", "", N, 0},
      {"round(1, 2, 3, 4)", "", N, -12},
      {"round(\"a\")", "", N, -14},
      {"left(\"abcdef\", 2)", "ab", S, 0},
      {"right(\"abcdef\", 2)", "ef", S, 0},
      {"str(\"abcdef\", 2)", "cdef", S, 0},
      {"str(\"abcdef\", 2, 3)", "cde", S, 0},
      {"str(\"abcdef\", 4, 10)", "ef", S, 0},
      {"str(\"abcdef\", -3, 2)", "ab", S, 0},
      {"str(\"abcdef\", 9)", "", S, 0},
      {"str(\"abcdef\", 2, -1)", "", S, 0},
      {"left(\"abc\", 9)", "abc", S, 0},
      {"left(\"abc\", -1)", "", S, 0},
      {"left(\"abc\")", "abc", S, 0},
      {"left(\"abc\", \"x\")", "", N, -14},
      {"left(\"abc\", 1, 2)", "", N, -12},
      {"left(12.50, 3)", "12.", S, 0},
      {"trim(\" a \")", "a", S, 0},
      {"triml(\" a \")", "a ", S, 0},
      {"trimr(\" a \")", " a", S, 0},
      {"len(\"ab\")", "2", N, 0},
      {"len(1.50)", "3", N, 0},
      {"len(\"电费\")", "4", N, 0},
      {"val(\"abc\")", "", N, 0},
      {"val(\"12abc\")", "12", N, 0},
      {"strrepl(\"a-b-c\", \"-\", \"\")", "abc", S, 0},
      {"strrepl(\"a-b-c\", , \"\")", "", N, -11},
      {"strrepl(\"a-b-c\", \"-\")", "", N, -11},
      {"strrepl(\"abc\", \"\", \"x\")", "abc", S, 0},  // nothing to search for
      {"strrepl(1.50, 5, 7)", "1.70", S, 0},           // numbers as written
      {"formatcode(7, 3)", "007", S, 0},
      {"formatcode(7, 3, \"*\")", "**7", S, 0},
      {"formatcode(\"ab\", 2)", "ab", S, 0},
      {"formatcode(7)", "", N, -11},
      {"formatcode(7, )", "", N, -11},
      {"formatcode(7, 3, )", "", N, -11},
      {"money(1234.56)", "壹仟贰佰叁拾肆元伍角陆分", S, 0},
      {"money(\"a\")", "", N, -14},
      {"num(2024)", "二○二四", S, 0},
      {"num(-12.7)", "-一二", S, 0},
      {"foo(1)", "", N, -7},
      {"Abs(1)", "", N, -7},
      {"abs(1/0)", "", N, -2},  // the nested error is taken over
  });
}

// A refusal of formatcode carries a code, so callers show an error instead
// of an empty cell.
TEST(CaculateFunctions, FormatCodeRefusalsHaveCodes) {
  CCaculate calc;
  // The last two rows differ only in size: 1000 zeros doubled to 2000 characters pass, while
  // 600000 doubled to 1200000 are refused with an error code.
  ExpectAll(calc, {
      {"formatcode(1234, 3)", "", N, CCaculate::kErrArgValue},
      {"formatcode(7, 3, \"**\")", "", N, CCaculate::kErrArgValue},
      {"formatcode(7, 3, \"\")", "", N, CCaculate::kErrArgValue},
      {"formatcode(7, x)", "", N, CCaculate::kErrType},
      {"formatcode(7, -1)", "", N, CCaculate::kErrArgValue},
      {"formatcode(7, 2000000000)", "", N, CCaculate::kErrArgValue},
      // Results are bounded: a formula cannot ask for gigabytes.
      {"len(strrepl(formatcode(\"\", 600000), \"0\", \"00\"))", "", N, CCaculate::kErrArgValue},
      {"len(strrepl(formatcode(\"\", 1000), \"0\", \"00\"))", "2000", N, 0},
  });
  std::string r, text;
  int t = 0, code = 0, pos = 0;
  // GetError describes the latest evaluation, so the failing formula is run again here; the table
  // above ended with one that succeeds.
  EXPECT_FALSE(calc.Calculate(r, &t, "formatcode(1234, 3)"));
  EXPECT_TRUE(calc.GetError(&code, &text, &pos));
  EXPECT_EQ(text, "函数参数值出错！");
}

// Positions and counts of str, left and right never cut a double-byte
// character in half.
TEST(CaculateFunctions, SubstringsKeepDoubleByteCharactersWhole) {
  // Counts are in bytes, two for each Chinese character. Three bytes from the left of 电费 would end
  // inside the second character, so it is dropped whole. A start at offset 2 of a电b falls on the
  // second half of 电 and moves on to b.
  CCaculate calc;
  ExpectAll(calc, {
      {"left(\"电费\", 3)", "电", S, 0},
      {"left(\"电费\", 1)", "", S, 0},
      {"right(\"a电\", 1)", "", S, 0},
      {"right(\"a电\", 2)", "电", S, 0},
      {"str(\"a电b\", 2)", "b", S, 0},
      {"str(\"a电b\", 1, 3)", "电b", S, 0},
      {"str(\"a电b\", 1, 1)", "", S, 0},
  });
}

// date() is the office's local date, not the UTC date: under time zones 26
// hours apart the two local dates always differ, so a UTC answer fails one.
TEST(CaculateFunctions, DateIsLocal) {
  const char* old = std::getenv("TZ");
  // Copied before the loop, because setenv may invalidate the pointer that getenv returned.
  std::string saved = old ? old : "";
  // The signs in these zone names are reversed: Etc/GMT-14 is 14 hours ahead of UTC, Etc/GMT+12 is
  // 12 behind. At 11:00 UTC the first is already at 01:00 of the next day and the second still at
  // 23:00 of the day before.
  for (const char* tz : {"Etc/GMT-14", "Etc/GMT+12", "Asia/Shanghai"}) {
    SCOPED_TRACE(tz);
    setenv("TZ", tz, 1);
    // localtime_r need not look at TZ by itself, so tzset has to follow each change.
    tzset();
    CCaculate calc;
    std::string r, y, m, d;
    int t = 0, ty = 0, tm = 0, td = 0;
    // The two clock readings enclose all four evaluations. If the local day is the same at both
    // ends, every formula saw that day and the comparison is fair.
    std::time_t before = std::time(nullptr);
    ASSERT_TRUE(calc.Calculate(r, &t, "date()"));
    ASSERT_TRUE(calc.Calculate(y, &ty, "date(0)"));
    ASSERT_TRUE(calc.Calculate(m, &tm, "date(1)"));
    // The fraction of the selector is dropped: 2.9 selects the day as 2 would and is not rounded
    // up to 3.
    ASSERT_TRUE(calc.Calculate(d, &td, "date(2.9)"));
    std::time_t after = std::time(nullptr);
    std::tm local{};
    localtime_r(&before, &local);
    std::tm localAfter{};
    localtime_r(&after, &localAfter);
    if (local.tm_mday != localAfter.tm_mday) continue;  // midnight passed
    char expect[40];
    // The full date is padded to eight digits, the single parts are not: March is 03 inside date()
    // but 3 from date(1).
    std::snprintf(expect, sizeof expect, "%04d%02d%02d", local.tm_year + 1900, local.tm_mon + 1,
                  local.tm_mday);
    EXPECT_EQ(r, expect);
    EXPECT_EQ(t, S);
    EXPECT_EQ(y, std::to_string(local.tm_year + 1900));
    EXPECT_EQ(m, std::to_string(local.tm_mon + 1));  // no leading zero
    EXPECT_EQ(d, std::to_string(local.tm_mday));
    EXPECT_EQ(tm, N);
  }
  // An unset TZ differs from an empty one, so it is removed again rather than set to the empty
  // copy. Later tests in this process depend on the old zone.
  if (old) setenv("TZ", saved.c_str(), 1);
  else unsetenv("TZ");
  tzset();

  CCaculate calc;
  std::string r;
  int t = 0;
  ASSERT_TRUE(calc.Calculate(r, &t, "date( \t)"));  // blank counts as none
  EXPECT_EQ(r.size(), 8u);
  EXPECT_EQ(t, S);
  ExpectAll(calc, {
      {"date(1, 2)", "", N, -12},
      {"date(\"a\")", "", N, -14},
  });
}

}  // namespace
