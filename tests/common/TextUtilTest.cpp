/*
 * Checks the general text helpers: splitting fields and reading tokens, stepping codes, trimming,
 * validating numbers and dates, and writing column letters and Chinese amounts. Most tests are
 * tables of input and expected result; the token tests write a small file and read it back. As the
 * texts are GBK, a character whose second byte is "|" is passed to the splitting and trimming
 * functions to show that they work by whole character.
 */
#include "common/TextUtil.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "tests/support/TestSupport.h"

namespace {

const std::string kTrailBar = "亅";        // 0x81 0x7C

// Fields count from 0 and keep their quotes. The count is one more than the delimiters outside
// quotes, so an empty line still has one field. An index before the first or past the last field
// gives an empty text, which looks the same as an empty field; CountFields tells them apart.
TEST(FieldsTest, QuotedDelimitersDoNotCount) {
  const std::string line = "one,\"two,three\",four";
  EXPECT_EQ(GetField(line, 0, ',', '"'), "one");
  EXPECT_EQ(GetField(line, 1, ',', '"'), "\"two,three\"");
  EXPECT_EQ(GetField(line, 2, ',', '"'), "four");
  EXPECT_EQ(GetField(line, 3, ',', '"'), "");
  EXPECT_EQ(CountFields(line, ',', '"'), 3);
  // Without a quote character every delimiter counts.
  EXPECT_EQ(GetField(line, 2, ',', 0), "three\"");
  EXPECT_EQ(CountFields(line, ',', 0), 4);
  EXPECT_EQ(CountFields("", ',', '"'), 1);
  EXPECT_EQ(GetField("a,,c", 1, ',', 0), "");
  EXPECT_EQ(GetField("a,,c", 2, ',', 0), "c");
  EXPECT_EQ(GetField("a,b", -1, ',', 0), "");
}

// The first field ends with byte 0x7C, the code of "|". A search by byte would cut the character
// in half and find four fields instead of three.
TEST(FieldsTest, ASecondByteIsNoDelimiter) {
  const std::string line = "电" + kTrailBar + "|x|y";
  EXPECT_EQ(CountFields(line, '|', 0), 3);
  EXPECT_EQ(GetField(line, 0, '|', 0), "电" + kTrailBar);
  EXPECT_EQ(GetField(line, 2, '|', 0), "y");
}

// The file holds "  ab cd". The first call skips both blanks and stops at the delimiter after
// "ab". The second reaches the end of the file while reading "cd" and returns true along with a
// valid token, so a reading loop must use the token before it acts on the result. At the very end
// the token comes back empty.
TEST(ReadTokenTest, SkipsLeadingDelimitersAndReportsTheEnd) {
  std::string path = vy::test::TempDir() + "/tokens.txt";
  FILE* f = std::fopen(path.c_str(), "wb");
  ASSERT_NE(f, nullptr);
  WriteText(f, "  ab", " ");
  WriteText(f, "cd", "");
  std::fclose(f);
  f = std::fopen(path.c_str(), "rb");
  ASSERT_NE(f, nullptr);
  std::string token;
  EXPECT_FALSE(ReadToken(f, &token, " "));
  EXPECT_EQ(token, "ab");
  EXPECT_TRUE(ReadToken(f, &token, " "));
  EXPECT_EQ(token, "cd");
  EXPECT_TRUE(ReadToken(f, &token, " "));
  EXPECT_EQ(token, "");
  std::fclose(f);
}

// Here the character is read from a file, where the reader must consume both of its bytes together
// before it looks for a delimiter.
TEST(ReadTokenTest, ASecondByteIsNoDelimiter) {
  std::string path = vy::test::TempDir() + "/gbk.txt";
  FILE* f = std::fopen(path.c_str(), "wb");
  ASSERT_NE(f, nullptr);
  WriteText(f, "电" + kTrailBar + "|z", "");
  std::fclose(f);
  f = std::fopen(path.c_str(), "rb");
  std::string token;
  EXPECT_FALSE(ReadToken(f, &token, "|"));
  EXPECT_EQ(token, "电" + kTrailBar);
  EXPECT_TRUE(ReadToken(f, &token, "|"));
  EXPECT_EQ(token, "z");
  std::fclose(f);
}

// The digits at the end are stepped in place with carry and borrow, keeping their leading zeros:
// "B100" down is "B099". A step that would need another digit ("X9" up) or go below zero ("X0"
// down), or a code without digits at its end, returns false and leaves the code as it was.
TEST(StepCodeTest, KeepsTheWidth) {
  struct Case {
    const char* code;
    bool up;
    bool ok;
    const char* after;
  } cases[] = {
      {"A09", true, true, "A10"}, {"A10", false, true, "A09"}, {"12", true, true, "13"},
      {"X9", true, false, "X9"},  {"X0", false, false, "X0"},  {"ABC", true, false, "ABC"},
      {"", true, false, ""},      {"0199", true, true, "0200"}, {"B100", false, true, "B099"},
  };
  for (const Case& c : cases) {
    std::string code = c.code;
    EXPECT_EQ(StepCode(&code, c.up), c.ok) << c.code;
    EXPECT_EQ(code, c.after) << c.code;
  }
}

// The name differs from machine to machine, so the test checks that there is one and that it keeps
// to 15 characters, the limit of a NetBIOS name.
TEST(ComputerNameTest, ShortName) {
  std::string name = GetLocalComputerName();
  EXPECT_FALSE(name.empty());
  EXPECT_LE(name.size(), 15u);
}

// EmptyAll blanks the texts but keeps the number of elements. The copies made before it, by
// constructor and by assignment, must keep their own texts.
TEST(StringArrayTest, CopiesAndEmpties) {
  CVyStringArray a;
  a.push_back("x");
  a.push_back("y");
  CVyStringArray b(a);
  CVyStringArray c;
  c = a;
  a.EmptyAll();
  ASSERT_EQ(a.size(), 2u);
  EXPECT_EQ(a[0], "");
  EXPECT_EQ(a[1], "");
  EXPECT_EQ(b[1], "y");
  EXPECT_EQ(c[0], "x");
}

// The second argument picks the ends: 1 is the left, 2 the right, 3 both and 0 neither. The result
// says whether the text has nothing but blanks, so mode 0 serves as a pure test. Tabs and line
// ends count as blanks; those inside the text stay.
TEST(TrimTest, BlanksAndCharacterSets) {
  std::string t = " \t a b \n";
  EXPECT_FALSE(TrimBlanks(&t, 1));
  EXPECT_EQ(t, "a b \n");
  EXPECT_FALSE(TrimBlanks(&t, 2));
  EXPECT_EQ(t, "a b");
  t = " a\tb ";
  TrimBlanks(&t, 3);
  EXPECT_EQ(t, "a\tb");
  t = " \t\r\n";
  EXPECT_TRUE(TrimBlanks(&t, 0));
  EXPECT_EQ(t, " \t\r\n");
  t.clear();
  EXPECT_TRUE(TrimBlanks(&t, 1));

  EXPECT_EQ(TrimCharSet("--a-b--", "-"), "a-b");
  EXPECT_EQ(TrimCharSet("----", "-"), "");
  EXPECT_EQ(TrimCharSet("电费电", "电"), "费");
  // The second byte of a character is not the set's "|".
  EXPECT_EQ(TrimCharSet("|" + kTrailBar, "|"), kTrailBar);
  EXPECT_EQ(RemoveChars("a,b;c", ",;"), "abc");
  EXPECT_EQ(RemoveChars(kTrailBar + "|", "|"), kTrailBar);
  EXPECT_TRUE(ContainsOnly("abba", "ab"));
  EXPECT_TRUE(ContainsOnly("", "ab"));
  EXPECT_FALSE(ContainsOnly("abc", "ab"));
  // The set contains both bytes of the character, but as a "|" and a lone first half, not as the
  // character itself. A comparison by byte would accept it.
  EXPECT_FALSE(ContainsOnly(kTrailBar, std::string("|") + kTrailBar.substr(0, 1)));
  EXPECT_TRUE(IsAllDigits("0123"));
  EXPECT_TRUE(IsAllDigits(""));
  EXPECT_FALSE(IsAllDigits("1.0"));
  EXPECT_EQ(StrLeftOfLast("a.b.c", '.'), "a.b");
  EXPECT_EQ(StrLeftOfLast("abc", '.'), "");
  // The last byte of the text equals the separator, yet the cut has to fall at the real "|" before
  // it.
  EXPECT_EQ(StrLeftOfLast("a|" + kTrailBar, '|'), "a");
}

// A limit of 0 means none. Zeros that add nothing are not counted: "0012" has two integer digits
// and "1.2300" two decimals. Unfinished input such as "-" or "." passes, so a true result does not
// mean there is a digit to convert.
TEST(IsNumericTest, PlainDecimalsWithLimits) {
  struct Case {
    const char* text;
    int maxInt, maxDec;
    bool ok;
  } cases[] = {
      {"", 0, 0, true},       {"-", 0, 0, true},       {".", 0, 0, true},
      {"-.5", 0, 0, true},    {"12.50", 0, 0, true},   {"0.5", 0, 0, true},
      {"1.2.3", 0, 0, false}, {"1,000", 0, 0, false},  {"+5", 0, 0, false},
      {"2e5", 0, 0, false},   {"1-2", 0, 0, false},    {"--1", 0, 0, false},
      {" 1", 0, 0, false},    {"电", 0, 0, false},
      {"0012", 3, 0, true},   {"1234", 3, 0, false},   {"1.2300", 0, 2, true},
      {"1.234", 0, 2, false}, {"0.12", 0, 2, true},    {"-123.45", 3, 2, true},
  };
  for (const Case& c : cases) EXPECT_EQ(IsNumeric(c.text, c.maxInt, c.maxDec), c.ok) << c.text;
}

// maxSep is the most separators allowed, -1 for no limit. The first part may start with 0, later
// ones may not: "01-2" passes and "01-02" fails. Empty parts fail at the start, in the middle and
// at the end.
TEST(IsNumberChainTest, HierarchicalNumbers) {
  struct Case {
    const char* text;
    int maxSep;
    bool ok;
  } cases[] = {
      {"", 0, true},        {"01", 0, true},       {"01-2", 1, true},   {"01-2-3", 1, false},
      {"01-2-3", -1, true}, {"01--2", -1, false},  {"-1", -1, false},   {"1-", -1, false},
      {"01-02", -1, false}, {"1-20", -1, true},    {"1a", -1, false},
  };
  for (const Case& c : cases) EXPECT_EQ(IsNumberChain(c.text, c.maxSep, '-'), c.ok) << c.text;
}

// A month outside 1 to 12 gives -1. 1900 and 2000 cover both sides of the century rule for leap
// years.
TEST(DateTest, DaysInMonthAndCheckDate) {
  EXPECT_EQ(DaysInMonth(2024, 2), 29);
  EXPECT_EQ(DaysInMonth(2023, 2), 28);
  EXPECT_EQ(DaysInMonth(1900, 2), 28);
  EXPECT_EQ(DaysInMonth(2000, 2), 29);
  EXPECT_EQ(DaysInMonth(2024, 4), 30);
  EXPECT_EQ(DaysInMonth(2024, 12), 31);
  EXPECT_EQ(DaysInMonth(2024, 0), -1);
  EXPECT_EQ(DaysInMonth(2024, 13), -1);

  // The code names the first part that fails: -1 the length, -2 the year, -3 the month, -4 the
  // day. Letters in place of the month count as a bad month.
  EXPECT_EQ(CheckDate("20240229"), 0);
  EXPECT_EQ(CheckDate("20240230"), -4);
  EXPECT_EQ(CheckDate("18991231"), -2);
  EXPECT_EQ(CheckDate("20241301"), -3);
  EXPECT_EQ(CheckDate("2024010"), -1);
  EXPECT_EQ(CheckDate("2024ab01"), -3);
  EXPECT_EQ(CheckDate("20240100"), -4);
}

// With the last argument true, each month has 30 days and a 31st counts as the 30th: from 0101 to
// 1231 is 11 * 30 + 29 = 359. A reversed range and a malformed date both give -1, while equal
// dates give 0.
TEST(DateTest, DaysBetween) {
  EXPECT_EQ(DaysBetween("20240101", "20241231", false), 365);
  EXPECT_EQ(DaysBetween("20240101", "20241231", true), 359);
  EXPECT_EQ(DaysBetween("20240301", "20240201", false), -1);
  EXPECT_EQ(DaysBetween("20240301", "20240301", false), 0);
  EXPECT_EQ(DaysBetween("2024031", "20240401", false), -1);
  EXPECT_EQ(DaysBetween("20240228", "20240301", false), 2);
  EXPECT_EQ(DaysBetween("20230228", "20230301", false), 1);
  EXPECT_EQ(DaysBetween("20230615", "20250615", false), 731);
  EXPECT_EQ(DaysBetween("20240131", "20240301", true), 31);
  EXPECT_EQ(DaysBetweenYmd(2023, 12, 31, 2024, 1, 1), 1);
  EXPECT_EQ(DaysBetweenYmd(2023, 1, 1, 2024, 1, 1), 365);
  // Four times 365 plus one: the range starts after February 2020, so just the leap day of 2024
  // falls in it.
  EXPECT_EQ(DaysBetweenYmd(2020, 3, 10, 2024, 3, 10), 1461);
}

// Columns count from 0 and the letters have no zero digit, so after Z (25) comes AA (26), and
// after ZZ (701) comes AAA. "AZ" is 1 * 26 + 26 - 1 = 51.
TEST(ColumnTest, LettersAndNumbersAreInverse) {
  EXPECT_EQ(ColumnLetters(0), "A");
  EXPECT_EQ(ColumnLetters(25), "Z");
  EXPECT_EQ(ColumnLetters(26), "AA");
  EXPECT_EQ(ColumnLetters(701), "ZZ");
  EXPECT_EQ(ColumnLetters(702), "AAA");
  EXPECT_EQ(ColumnLetters(-1), "");
  EXPECT_EQ(ColumnNumber("A"), 0);
  EXPECT_EQ(ColumnNumber("AZ"), 51);
  EXPECT_EQ(ColumnNumber(""), -1);
  for (int n = 0; n <= 20000; ++n) ASSERT_EQ(ColumnNumber(ColumnLetters(n)), n) << n;
}

TEST(ContrastColorTest, PartnersBothWays) {
  // Red sits in the lowest byte, so pure red is 0x0000FF.
  auto rgb = [](uint32_t r, uint32_t g, uint32_t b) { return r | (g << 8) | (b << 16); };
  EXPECT_EQ(ContrastColor(rgb(0, 0, 0), false), rgb(255, 255, 255));
  EXPECT_EQ(ContrastColor(rgb(255, 255, 255), false), rgb(0, 0, 0));
  EXPECT_EQ(ContrastColor(rgb(255, 0, 0), false), rgb(0, 128, 128));
  EXPECT_EQ(ContrastColor(rgb(0, 0, 128), false), rgb(255, 255, 0));
  EXPECT_EQ(ContrastColor(rgb(192, 192, 192), false), rgb(128, 128, 128));
  EXPECT_EQ(ContrastColor(rgb(1, 2, 3), false, rgb(9, 9, 9)), rgb(9, 9, 9));
  EXPECT_EQ(ContrastColor(rgb(0, 0, 0), true), rgb(0, 0, 0));
}

// The amount is rounded to cents and written digit by digit. A run of zeros between digits becomes
// one 零, as in 1001, and 整 closes an amount that has no 分. 100050000 shows both the 亿 and the 万
// group with a gap between them. An amount that rounds to zero gives an empty text.
TEST(MoneyToChineseTest, AmountsInCapitals) {
  struct Case {
    double amount;
    const char* text;
  } cases[] = {
      {1234.56, "壹仟贰佰叁拾肆元伍角陆分"},
      {1000, "壹仟元整"},
      {1001, "壹仟零壹元整"},
      {10.05, "壹拾元零伍分"},
      {0.5, "伍角整"},
      {105000, "壹拾万零伍仟元整"},
      {100000000, "壹亿元整"},
      {100050000, "壹亿零伍万元整"},
      {-12.3, "负壹拾贰元叁角整"},
      {0.004, ""},
      {0.05, "伍分"},
      {0.01, "壹分"},
      {1, "壹元整"},
      {10, "壹拾元整"},
      {100.1, "壹佰元零壹角整"},
      {20000.02, "贰万元零贰分"},
      {1000000001, "壹拾亿零壹元整"},
      {999999999999.99, "玖仟玖佰玖拾玖亿玖仟玖佰玖拾玖万玖仟玖佰玖拾玖元玖角玖分"},
  };
  for (const Case& c : cases) EXPECT_EQ(MoneyToChinese(c.amount), c.text) << c.amount;
}

// The sign has to follow the rounded amount: -0.007 becomes -0.01 and keeps its 负, -0.004 becomes
// zero and has nothing to show.
TEST(MoneyToChineseTest, SmallNegativeAmountsKeepTheirSign) {
  EXPECT_EQ(MoneyToChinese(-0.007), "负壹分");
  EXPECT_EQ(MoneyToChinese(-0.01), "负壹分");
  EXPECT_EQ(MoneyToChinese(-0.004), "");
}

// The units reach twelve integer digits, so 999999999999.99 in the table above is the largest
// amount written and 1e12 the first one refused. Infinity is refused in the same way.
TEST(MoneyToChineseTest, AmountsBeyondTheUnitsAreRefused) {
  EXPECT_EQ(MoneyToChinese(1e12), "");
  EXPECT_EQ(MoneyToChinese(1234567890123.0), "");
  EXPECT_EQ(MoneyToChinese(-1e15), "");
  EXPECT_EQ(MoneyToChinese(1.0 / 0.0), "");
}

// The second argument is the decimal place: -2 is 分, 4 is 万, 5 is 拾 and 8 is 亿. A zero digit
// writes nothing except at places 4 and 8, where the unit of the group must still appear. A place
// beyond 11 gives an empty text.
TEST(NumeralsTest, DigitsWithUnitsAndPlainNumerals) {
  EXPECT_EQ(DigitWithUnit(5, -2), "伍分");
  EXPECT_EQ(DigitWithUnit(3, 5), "叁拾");
  EXPECT_EQ(DigitWithUnit(0, 4), "万");
  EXPECT_EQ(DigitWithUnit(0, 8), "亿");
  EXPECT_EQ(DigitWithUnit(0, 3), "");
  EXPECT_EQ(DigitWithUnit(7, 12), "");
  // Here each digit is read alone, without units, and a minus sign stays as it is.
  EXPECT_EQ(NumberToChinese(2024), "二○二四");
  EXPECT_EQ(NumberToChinese(-30), "-三○");
}

}  // namespace
