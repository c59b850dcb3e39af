/*
 * Checks the number, text and cell-input helpers, mostly by running tables of inputs with their
 * expected results through them, and the SQL quoting by the same method. Text is GBK, where the
 * second byte of a character may equal an ASCII mark, so several tests feed such characters to
 * prove that matching goes by whole character. RoundTo is also compared bit for bit with a slower
 * print-and-parse model written inside its test. The cell tests first pass whole texts into an
 * empty cell and then insert at byte positions, because CheckCellValue judges the text that would
 * result.
 */
#include "common/StrUtil.h"
#include "common/SqlQuote.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iomanip>
#include <random>
#include <string>
#include <vector>

namespace {

// Characters whose second byte is an ASCII punctuation or letter byte.
const std::string kTrailBackslash = "乗";  // 0x81 0x5C
const std::string kTrailBar = "亅";        // 0x81 0x7C
const std::string kTrailBracket = "乕";    // 0x81 0x5B

// Matching resumes after the inserted text. In "aaa" the first "aa" becomes "b" and the single "a"
// left over cannot match, giving "ba"; "abc" with b to bb ends at "abbc", where rescanning would
// go on forever. An empty search text leaves the input as it is.
TEST(StrReplaceTest, ReplacesLeftToRightWithoutRescanning) {
  EXPECT_EQ(StrReplace("a-b-c", "-", ""), "abc");
  EXPECT_EQ(StrReplace("aaa", "aa", "b"), "ba");
  EXPECT_EQ(StrReplace("abc", "b", "bb"), "abbc");
  EXPECT_EQ(StrReplace("1,234,567.5", ",", ""), "1234567.5");
  EXPECT_EQ(StrReplace("abc", "", "x"), "abc");
  EXPECT_EQ(StrReplace("壹亿万元", "亿万", "亿"), "壹亿元");
}

// The two ASSERT lines pin the compiled bytes of the constants. If the literals were built in
// another encoding than GBK, the replacements below would pass without testing a trail byte at
// all, so the test stops there.
TEST(StrReplaceTest, NeverMatchesTheSecondByteOfACharacter) {
  ASSERT_EQ(kTrailBackslash, "\x81\x5c");
  ASSERT_EQ(kTrailBar, "\x81\x7c");
  EXPECT_EQ(StrReplace(kTrailBackslash + "\\", "\\", "/"), kTrailBackslash + "/");
  EXPECT_EQ(StrReplace(kTrailBar, "|", ""), kTrailBar);
}

// Many of these halves have no exact double: 2.675 is stored slightly below itself and plain
// rounding would give 2.67. 123 * 0.565 is the same kind of case, 69.495 going to 69.5. Negative
// decimals switch rounding off, so 2.5 to -1 stays 2.5.
TEST(RoundToTest, HalvesRoundAwayFromZero) {
  struct Case {
    double value;
    int decimals;
    double expected;
  } cases[] = {
      {2.345, 2, 2.35},   {2.675, 2, 2.68},     {1.005, 2, 1.01},    {-2.5, 0, -3},
      {2.5, 0, 3},        {-2.675, 2, -2.68},   {2.5, -1, 2.5},      {0.125, 2, 0.13},
      {1.234, 2, 1.23},   {-1.234, 2, -1.23},   {0, 2, 0},           {123 * 0.565, 2, 69.5},
      {1048576.125, 2, 1048576.13},             {1234567.675, 2, 1234567.68},
      {99999999.995, 2, 100000000},             {12.3456789, 6, 12.345679},
  };
  for (const Case& c : cases)
    EXPECT_DOUBLE_EQ(RoundTo(c.value, c.decimals), c.expected) << c.value << " to " << c.decimals;
}

// The same doubles, bit for bit, as printing the nudged value and reading
// it back: halves stored exactly and not, both signs and zeros, products
// of energies and prices, values near and past the short way's range.
TEST(RoundToTest, SameAsPrintingAndReadingBack) {
  // The reference result. The value is pushed away from zero by a tiny nudge, printed and parsed:
  // 2.675 to 2 decimals gets 1e-10, prints as 2.68 and reads back as that double. Negative zero
  // passes the >= 0 test and comes out as plain zero, while -1e-12 prints with its minus sign and
  // comes back as -0.0.
  auto printed = [](double value, int decimals) {
    // 1e-10 is the floor; from 100000 upwards the relative part is larger, since a fixed nudge
    // would vanish below the spacing of big doubles.
    double nudge = std::fmax(0.0000000001, std::fabs(value) * 1e-15);
    // The cap is a twentieth of the last digit kept, for example 0.0005 at 2 decimals, so the
    // nudge can tip a half but not move a value that is clearly below it.
    nudge = std::fmin(nudge, 0.05 * std::pow(10.0, -decimals));
    const double v = value >= 0 ? value + nudge : value - nudge;
    char buf[512];
    std::snprintf(buf, sizeof buf, "%.*lf", decimals, v);
    return std::strtod(buf, nullptr);
  };
  std::vector<double> values = {0.0,    -0.0,   0.005,  -0.005, 0.015,       2.675,      -2.675,     1.005,
                                0.125,  -0.125, 1e-12,  -1e-12, 0.0049999999, 999999.995, 1e6 + 0.005, 1e9 + 0.125,
                                0.5,    -0.5,   1.5,    2.5,    99999999.5,  -99999999.5, 9999.99995, 0.00049999};
  // A fixed seed gives the same values on each run, so a reported difference can be reproduced.
  std::mt19937_64 g(57);
  for (int i = 0; i < 100000; ++i) {
    const double energy = static_cast<double>(g() % 200000) - 20000, cents = static_cast<double>(g() % 100000);
    // Whole numbers over 10000 land often on a decimal half at 3 decimals or fewer, the case where
    // the two ways could part.
    values.push_back(energy * cents / 10000);
    values.push_back(energy * 0.52 * (static_cast<double>(g() % 2000) - 1000) * 0.0001);
    // A 44-bit integer scaled down by up to 2^39 gives fractions that binary holds exactly, and
    // also values up to about 1.7e13.
    values.push_back(std::ldexp(static_cast<double>(g() >> 20), -static_cast<int>(g() % 40)));
    // Steps of 0.0005 between -500000 and 500000: each odd step is a half at the third decimal.
    values.push_back(static_cast<double>(static_cast<long long>(g() % 2000000000) - 1000000000) / 2000);
  }
  int differ = 0;
  for (double v : values)
    for (int decimals : {0, 1, 2, 3, 4, 6}) {
      const double a = RoundTo(v, decimals), b = printed(v, decimals);
      // The bytes are compared because == calls 0.0 and -0.0 equal. The counter moves only on a
      // mismatch, and just the first four are printed in full; the check after the loop still sees
      // the total.
      if (std::memcmp(&a, &b, sizeof a) != 0 && ++differ < 5)
        ADD_FAILURE() << std::setprecision(17) << v << " to " << decimals;
    }
  EXPECT_EQ(differ, 0);
}

TEST(RoundToTest, ManyDecimalsLeaveTheValueAlone) {
  // The nudge that carries halves upwards must not show in the digits kept.
  EXPECT_EQ(RoundTo(1.0, 15), 1.0);
  // At 12 decimals an uncapped nudge of 1e-10 would show as 1.0000000001.
  EXPECT_EQ(RoundTo(1.0, 12), 1.0);
  EXPECT_DOUBLE_EQ(RoundTo(0.1234567890123, 12), 0.123456789012);
  // An absurd number of decimals must return at once with the value unchanged. NumToStr bounds it
  // too: 342 characters are "0." and 340 decimals.
  EXPECT_EQ(RoundTo(0.1, 1000000000), 0.1);
  EXPECT_EQ(NumToStr(0.5, 0, 1000000000, 1000000000).size(), 342u);
}

// A width of 0 means no padding and no limit. With a width, the commas go first when space is
// short and asterisks fill the field when even that fails: -1234.5 takes 8 characters as
// "-1,234.5", 7 as "-1234.5", and at 6 gives "******". A value that rounds to zero shows as
// blanks, or as an empty text at width 0. Zeros after the point are dropped down to minDec.
TEST(NumToStrTest, FormatsAsTheSystemShowsNumbers) {
  struct Case {
    double value;
    int width, minDec, maxDec;
    const char* expected;
  } cases[] = {
      {1234.5, 0, 0, 2, "1,234.5"},
      {-1234.5, 0, 0, 2, "-1,234.5"},
      {-1234.5, 7, 1, 1, "-1234.5"},
      {-1234.5, 6, 1, 1, "******"},
      {5, 6, 2, 2, "  5.00"},
      {1234, 4, 0, 0, "1234"},
      {1234567, 5, 0, 0, "*****"},
      {-0.004, 0, 0, 2, ""},
      {0.0000001, 0, 0, 6, ""},
      {0.0000005, 0, 0, 6, "0.000001"},
      {0, 4, 0, 2, "    "},
      {1234567.891, 0, 0, 2, "1,234,567.89"},
      {123456, 0, 0, 0, "123,456"},
      {-123, 0, 0, 0, "-123"},
      {1.5, -6, 2, 2, "  1.50"},     // a negative width counts as its size
      {2.675, 0, 0, 2, "2.68"},
      {1.0 / 3, 0, 0, 6, "0.333333"},
      {10, 0, 3, 1, "10.000"},       // the maximum is raised to the minimum
      {100, 0, 0, 2, "100"},         // zeros of the integer part stay
      {-1234.5, 8, 1, 1, "-1,234.5"},
      {1234.5, 10, 0, 2, "   1,234.5"},
  };
  for (const Case& c : cases)
    EXPECT_EQ(NumToStr(c.value, c.width, c.minDec, c.maxDec), c.expected)
        << c.value << " " << c.width << "," << c.minDec << "," << c.maxDec;
  // Integers follow the same rules, including the comma grouping and the empty text for zero.
  EXPECT_EQ(IntToStr(-1234, 0, 0, 0), "-1,234");
  EXPECT_EQ(IntToStr(0, 0, 0, 0), "");
}

// A leading minus, digits and one point are accepted; any other character, even a blank at either
// end, makes the whole text count as 0 instead of its valid start. The integer readers cut the
// fraction, so "-12.7" gives -12, and stop at 2147483647 when the number is too big.
TEST(StrToNumberTest, ReadsOnlyPlainDecimalTexts) {
  struct Case {
    const char* text;
    int asInt;
    double asDouble;
  } cases[] = {
      {"123", 123, 123},  {"-12.7", -12, -12.7}, {"12abc", 0, 0},   {"1,234", 0, 0},
      {"", 0, 0},         {"-", 0, 0},           {".5", 0, 0.5},    {"-.5", 0, -0.5},
      {"+5", 0, 0},       {"2e5", 0, 0},         {" 5", 0, 0},      {"007", 7, 7},
      {"99999999999", 2147483647, 99999999999.0},
      {"0", 0, 0},        {"5 ", 0, 0},          {"2147483647", 2147483647, 2147483647.0},
      {"999999999999999999", 2147483647, 999999999999999999.0},
      {"99999999999999999999", 2147483647, 99999999999999999999.0},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(StrToInt(c.text), c.asInt) << c.text;
    // StrToLong shares the int column, so it has to stop at 2147483647 as well, even where long
    // has 64 bits.
    EXPECT_EQ(StrToLong(c.text), c.asInt) << c.text;
    EXPECT_DOUBLE_EQ(StrToDouble(c.text), c.asDouble) << c.text;
  }
}

// Both bytes of this character are above 0x7F, so the last byte alone does not tell a finished
// character from a lone first half; the text has to be paired up from its start.
TEST(TrimPartialCharTest, DropsALoneFirstHalf) {
  const std::string zhong = "中";
  EXPECT_EQ(TrimPartialChar("ab" + zhong), "ab" + zhong);
  EXPECT_EQ(TrimPartialChar("ab" + zhong.substr(0, 1)), "ab");
  EXPECT_EQ(TrimPartialChar(zhong + zhong.substr(0, 1)), zhong);
  EXPECT_EQ(TrimPartialChar(""), "");
}

TEST(GetDeviceScaleTest, PixelsPerQuarterMillimetreWhenPrinting) {
  EXPECT_EQ(GetDeviceScale(true, 4800, 200), 6);
  EXPECT_EQ(GetDeviceScale(true, 600, 200), 1);  // below one
  EXPECT_EQ(GetDeviceScale(true, 4800, 0), 1);
  EXPECT_EQ(GetDeviceScale(false, 4800, 200), 1);
}

TEST(InvertColorTest, BasicColoursSwapInPairsOthersBecomeWindowText) {
  // (colour, its inverse) as 0x00BBGGRR.
  const uint32_t pairs[][2] = {{0x000000, 0xFFFFFF}, {0x000080, 0xFFFF00}, {0x0000FF, 0x808000},
                               {0x008000, 0xFF00FF}, {0x008080, 0xFF0000}, {0x00FF00, 0x800080},
                               {0x00FFFF, 0x800000}, {0x808080, 0xC0C0C0}};
  // The table lists each pair once and the loop checks both directions, which covers the 16 basic
  // colours. The partners are not bitwise complements: 0x0000FF goes with 0x808000. With the flag
  // set, the colour comes back unchanged.
  for (const auto& p : pairs) {
    EXPECT_EQ(InvertColor(p[0], false), p[1]) << std::hex << p[0];
    EXPECT_EQ(InvertColor(p[1], false), p[0]) << std::hex << p[1];
    EXPECT_EQ(InvertColor(p[0], true), p[0]);
  }
  // The last argument is the colour given for one outside the pairs; the flag still takes
  // precedence over it.
  EXPECT_EQ(InvertColor(0x123456, false, 0x0000AA), 0x0000AAu);
  EXPECT_EQ(InvertColor(0x123456, true, 0x0000AA), 0x123456u);
}

// The meaning of p5 and p6 depends on the type. NUMBER takes them as the most integer digits and
// decimals, TIMESTRING reads p5 as three digits for year, month and day being present,
// CLASSNOSTRING as the most separators (-1 for no limit) with p6 the longest text, and STRING
// takes p5 as the longest text. Elsewhere 0 sets no limit.
struct CellCase {
  const char* type;
  int p5, p6;
  std::string text;
  bool accepted;
};

// In a NUMBER spec the two words are the bounds, and a lone "-" or "+" leaves that side open. A
// single "-" as text is refused when the lower bound is 0, since no negative number could follow.
// An empty or unknown type accepts anything, while STRING without a class refuses "x".
TEST(CheckCellValueTest, WholeTextAsTheMaskedEditGivesIt) {
  const std::string quote = "a'b";
  const CellCase cases[] = {
      {"NUMBER 0 100", 0, 0, "-", false},
      {"NUMBER 0 100", 0, 0, "150", false},
      {"NUMBER 0 100", 0, 0, "5", true},
      {"NUMBER 0 100", 0, 0, "100", true},
      {"NUMBER 0 100", 0, 0, "-5", false},
      {"NUMBER -100 -", 0, 0, "-50", true},
      {"NUMBER -100 -", 0, 0, "-150", false},
      {"NUMBER -100 -", 0, 0, "99999", true},
      {"NUMBER - -10", 0, 0, "5", false},   // a negative upper bound
      {"NUMBER - -10", 0, 0, "-500", true},
      {"NUMBER - +", 0, 0, "-123.5", true},
      {"NUMBER 5 0", 0, 0, "3", true},      // a positive lower bound is not enforced
      {"NUMBER", 2, 1, "123", false},
      {"NUMBER", 2, 1, "1.25", false},
      {"NUMBER", 2, 1, "12.5", true},
      {"NUMBER", 0, 0, "1a", false},
      {"TIMESTRING", 111, 0, "20240229", true},
      {"TIMESTRING", 111, 0, "20230229", false},
      {"TIMESTRING", 111, 0, "19891231", false},
      {"TIMESTRING", 111, 0, "2024", false},
      {"TIMESTRING", 111, 0, "20241301", false},
      {"TIMESTRING", 111, 0, "20240431", false},
      {"TIMESTRING", 111, 0, "202401011", false},  // nine digits
      {"TIMESTRING", 110, 0, "202412", true},
      {"TIMESTRING", 110, 0, "202400", false},
      {"TIMESTRING", 11, 0, "0229", true},         // no year: 2000 is a leap year
      {"TIMESTRING", 11, 0, "0230", false},
      {"CLASSNOSTRING", 1, 0, "01-", true},
      {"CLASSNOSTRING", 1, 0, "01-2", true},
      {"CLASSNOSTRING", 1, 0, "01-2-3", false},
      {"CLASSNOSTRING", 1, 0, "01--2", false},
      {"CLASSNOSTRING", 1, 0, "01-02", false},
      {"CLASSNOSTRING .", -1, 0, "1.2.3", true},
      {"CLASSNOSTRING", -1, 3, "1-23", false},     // longer than p6
      {"MDBSTRING", 0, 0, "abc", true},
      {"MDBSTRING", 0, 0, quote, false},
      {"MDBSTRING", 0, 0, "a|b", false},
      {"MDBSTRING", 0, 0, "[x]", false},
      {"MDBSTRING", 0, 0, "电费" + kTrailBar + kTrailBracket, true},
      {"STRING DIGIT", 3, 0, "123", true},
      {"STRING DIGIT", 3, 0, "1234", false},
      {"STRING DIGIT", 3, 0, "12a", false},
      {"STRING", 0, 0, "x", false},
      {"STRING 0123456789-", 0, 0, "12-3", true},
      {"STRING 0123456789-", 0, 0, "12+3", false},
      {"STRING UPPERCHAR", 0, 0, "ABC", true},
      {"STRING UPPERCHAR", 0, 0, "AbC", false},
      {"STRING CHAR_DIGIT", 0, 0, "a1", true},
      {"STRING ASCII", 0, 0, "电", false},
      {"STRING NOT ", 0, 0, "a b", true},
      {"", 0, 0, "anything", true},
      {"UNKNOWN", 0, 0, "anything", true},
      {"  STRING DIGIT", 0, 0, "12", true},
  };
  // An empty current text and position 0 make the inserted text the whole cell.
  for (const CellCase& c : cases)
    EXPECT_EQ(CheckCellValue(c.text, "", 0, c.type, c.p5, c.p6), c.accepted)
        << c.type << " " << c.p5 << "," << c.p6 << " [" << c.text << "]";
}

// The arguments are the typed text, the text already in the cell and the byte offset where the
// typing goes. Typing nothing is accepted even if the cell holds text its type would refuse.
TEST(CheckCellValueTest, InsertsIntoTheCurrentTextAtABytePosition) {
  EXPECT_TRUE(CheckCellValue("", "anything", 3, "STRING DIGIT", 0, 0));
  // 1 inserted into 5 before the 5 gives 15, inside the bounds; after, 51.
  EXPECT_TRUE(CheckCellValue("1", "5", 0, "NUMBER 0 50", 0, 0));
  EXPECT_FALSE(CheckCellValue("1", "5", 1, "NUMBER 0 50", 0, 0));
  // Only the inserted text is checked against the character classes...
  EXPECT_TRUE(CheckCellValue("1", "ab", 1, "STRING DIGIT", 0, 0));
  // ...but the whole new text against the length.
  EXPECT_FALSE(CheckCellValue("1", "ab", 1, "STRING DIGIT", 2, 0));
  // A separator typed at the end is acceptable; a text left ending with one
  // by typing elsewhere is not.
  EXPECT_TRUE(CheckCellValue("-", "01", 2, "CLASSNOSTRING", -1, 0));
  EXPECT_TRUE(CheckCellValue("-", "012", 2, "CLASSNOSTRING", -1, 0));
  // This gives "201-", which ends with a separator that was not just typed. The same digit at
  // offset 3 gives the complete "01-2".
  EXPECT_FALSE(CheckCellValue("2", "01-", 0, "CLASSNOSTRING", -1, 0));
  EXPECT_TRUE(CheckCellValue("2", "01-", 3, "CLASSNOSTRING", -1, 0));
  // Positions past the end append.
  EXPECT_TRUE(CheckCellValue("2", "1", 99, "NUMBER 0 50", 0, 0));
}

// The result is 1 when the whole text belongs to the class, 0 when part of it does and -1 when
// none does; an empty text counts as 1. A spec that is no class name is a literal set, compared by
// whole character, so a two-byte character ending in 0x7C does not match "|".
TEST(CharClassTest, ClassesAndLiteralSpecs) {
  EXPECT_EQ(CheckCharClass("DIGIT", "123"), 1);
  EXPECT_EQ(CheckCharClass("DIGIT", "1a"), 0);
  EXPECT_EQ(CheckCharClass("DIGIT", "ab"), -1);
  EXPECT_EQ(CheckCharClass("DIGIT", ""), 1);
  EXPECT_EQ(CheckCharClass("", "a"), -1);
  EXPECT_EQ(CheckCharClass("|[]'", "电"), -1);
  EXPECT_EQ(CheckCharClass("|[]'", kTrailBar), -1);
  EXPECT_EQ(CheckCharClass("电费", "费电"), 1);
  EXPECT_EQ(CheckCharClass(kTrailBar, "|"), -1);
  EXPECT_TRUE(IsInCharClass("SPACE", '\t'));
  EXPECT_FALSE(IsInCharClass("SPACE", 'x'));
  EXPECT_TRUE(IsInCharClass("LOWERCHAR", 'q'));
  EXPECT_TRUE(IsInCharClass("CHAR", 'Z'));
  EXPECT_FALSE(IsInCharClass("CHAR", '1'));
  // As a signed char 0xB5 is -75, so the class tests must cope with negative values.
  EXPECT_FALSE(IsInCharClass("ASCII", static_cast<signed char>(0xB5)));
  EXPECT_TRUE(IsInCharClass("NOT", static_cast<signed char>(0xB5)));
  EXPECT_TRUE(IsInCharClass("xyz", 'y'));
}

// Every quote doubled, wherever it stands, and nothing else touched.
TEST(SqlQuoteTest, DoublesEachQuote) {
  const std::string zhong = "中";
  const std::pair<std::string, std::string> cases[] = {
      {"", ""},     {"abc", "abc"},   {"'", "''"},           {"''", "''''"},
      {"a'b", "a''b"}, {"'a'", "''a''"}, {"a''b'", "a''''b''"}, {zhong + "'" + zhong, zhong + "''" + zhong},
  };
  for (const auto& [text, quoted] : cases) {
    EXPECT_EQ(SqlQuote(text), quoted) << text;
    // SqlLiteral adds the enclosing quotes after the doubling: an empty text becomes two quotes, a
    // single quote becomes four.
    EXPECT_EQ(SqlLiteral(text), "'" + quoted + "'") << text;
  }
}

}  // namespace
