/*
 * Checks how an edit box's input class and its two length numbers decide what may be typed. A
 * keystroke is first turned into the text it would produce, and that whole text is then tested
 * against the class. The same classes also supply the widest sample texts, and a box's content is
 * turned into a start value for the calculator.
 */
#include <gtest/gtest.h>

#include "controls/VyEdit.h"

TEST(EditRules, MdbStringIsKeptAsItsRefusals) {
  EXPECT_EQ(StoredInputClass("MDBSTRING"), "STRING NOT |[]'");
  EXPECT_EQ(StoredInputClass("STRING DIGIT"), "STRING DIGIT");
  EXPECT_TRUE(IsPasswordInputClass(kPasswordInputClass));
  EXPECT_FALSE(IsPasswordInputClass("STRING DIGIT"));
}

TEST(EditRules, KeystrokeCandidates) {
  EXPECT_EQ(EditCandidate("123", 3, 3, "4"), "1234");
  EXPECT_EQ(EditCandidate("1234", 0, 4, "5"), "5") << "the selection is replaced";
  EXPECT_EQ(EditCandidate("ac", 1, 1, "b"), "abc");
  // Positions past the end are pulled back to it, so the text is appended.
  EXPECT_EQ(EditCandidate("ab", 9, 9, "c"), "abc") << "positions past the end";
}

TEST(EditRules, TextsAgainstClasses) {
  // The table uses the converted class, because that is the form which lists the refused
  // characters.
  const std::string mdb = StoredInputClass("MDBSTRING");
  struct Case {
    std::string cls;
    // A limit of -1 means none. With 4, four digits pass and a fifth is refused, while an empty
    // text passes.
    int l1, l2;
    std::string text;
    bool ok;
  } cases[] = {
      {"STRING DIGIT", 4, -1, "1234", true},
      {"STRING DIGIT", 4, -1, "12345", false},
      {"STRING DIGIT", 4, -1, "12a", false},
      {mdb, 200, -1, "abc", true},
      {mdb, 200, -1, "a'b", false},
      {mdb, 200, -1, "a|b", false},
      {mdb, 200, -1, "[x", false},
      {mdb, 200, -1, "x]", false},
      {mdb, 200, -1, "电费", true},
      {"", -1, -1, "'|[]", true},
      {"STRING DIGIT", 4, -1, "", true},
      {kPasswordInputClass, 10, -1, "abc123", true},
      {kPasswordInputClass, 10, -1, "ABC", false},
      // A double-byte character is two bytes against a byte limit.
      {mdb, 3, -1, "电", true},
      {mdb, 3, -1, "电费", false},
  };
  for (const Case& c : cases)
    EXPECT_EQ(EditAcceptsText(c.cls, c.l1, c.l2, c.text), c.ok) << c.cls << " / " << c.text;
}

TEST(EditRules, CalculatorExpressionOfABox) {
  // Whatever is not a plain number starts the calculator at 0, the empty box included.
  EXPECT_EQ(EditCalcExpression("abc"), "0");
  EXPECT_EQ(EditCalcExpression(""), "0");
  EXPECT_EQ(EditCalcExpression("1234567"), "1234567") << "no thousands separators";
  EXPECT_EQ(EditCalcExpression("-12.5"), "-12.5");
  EXPECT_EQ(EditCalcExpression("1,234"), "0") << "not a plain number";
}

TEST(EditRules, WidestValuesOfAClass) {
  // The first and the last of the samples, and how many there are.
  struct Case {
    const char* cls;
    // Usually l1 is the length, but NUMBER 9, 2 means nine digits before the point and two after
    // it, and CLASSNOSTRING takes its length from l2. For TIMESTRING, 111 gives eight digits and
    // 11 gives four.
    int l1, l2;
    // There is one sample per distinct character, repeated to the full length: ten digits plus +
    // and - make 12. UPPERCHAR needs only W and M.
    size_t count;
    std::string first, last;
  } cases[] = {
      {"STRING DIGIT", 6, -1, 10, "000000", "999999"},
      {"STRING 0123456789+-", 3, -1, 12, "000", "---"},
      {"STRING UPPERCHAR", 2, -1, 2, "WW", "MM"},
      {"NUMBER", 9, 2, 10, "-000000000.00", "-999999999.99"},
      {"NUMBER 0", 4, 0, 10, "-0000", "-9999"},
      {"TIMESTRING", 111, -1, 10, "00000000", "99999999"},
      {"TIMESTRING", 11, -1, 10, "0000", "9999"},
      {"CLASSNOSTRING -", 3, 5, 11, "00000", "-----"},
      {"STRING 年月", 4, -1, 2, "年年", "月月"},
      // Free text scrolls in its box; no limit, no widest value.
      {kMdbStringClass, 40, -1, 0, "", ""},
      {"MDBSTRING", 40, -1, 0, "", ""},
      {"STRING DIGIT", -1, -1, 0, "", ""},
      {"NUMBER", -1, -1, 0, "", ""},
  };
  for (const Case& c : cases) {
    const std::vector<std::string> s = EditWidestSamples(c.cls, c.l1, c.l2);
    ASSERT_EQ(s.size(), c.count) << c.cls << " " << c.l1;
    // The cases without a widest value end here, since front() and back() must not be called on an
    // empty vector.
    if (s.empty()) continue;
    EXPECT_EQ(s.front(), c.first) << c.cls;
    EXPECT_EQ(s.back(), c.last) << c.cls;
  }
}
