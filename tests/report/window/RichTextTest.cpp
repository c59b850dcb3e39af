// Rich text of report cells: positions over format codes, inserting,
// deleting, cutting, format codes and their shortest form, on GBK texts.
#include <gtest/gtest.h>

#include <string>

#include "report/window/VybbDoc.h"

namespace {

const std::string G = "\x1bG", H = "\x1bH";
// GBK characters whose second byte lies below 0x80: 丂 is 0x81 0x40 ("@"),
// 乗 0x81 0x5C (a backslash).
const std::string kLowTrail = "丂", kLowTrail2 = "乗";

struct RichText : testing::Test {
  CVybbDoc doc;
};

TEST_F(RichText, LowTrailBytesAreWhatTheTestsNeed) {
  ASSERT_EQ(kLowTrail, std::string("\x81\x40"));
  ASSERT_EQ(kLowTrail2, std::string("\x81\x5c"));
}

TEST_F(RichText, VisibleToRawCountsOnlyVisibleBytes) {
  struct Case {
    std::string text;
    int visible;
    int raw;
    int taken;
    std::string plain;
  } cases[] = {
      {G + "ab" + H + "c", 2, 4, 2, "ab"},       // after b, before ESC H
      {G + "ab" + H + "c", 0, 2, 0, ""},         // after the leading codes
      {G + "ab" + H + "c", 9, 7, 3, "abc"},      // whole text
      {"a丂b", 2, 3, 3, "a丂"},                  // never half a character
      {"\x1bP180\x1c" "x", 1, 7, 1, "x"},        // an argument code up to its FS
      {"\x1bPx", 1, 2, 1, "P"},                  // no FS: only the ESC counts
  };
  for (const Case& c : cases) {
    std::string t = c.text;
    int n = c.visible;
    EXPECT_EQ(doc.VisibleToRaw(t, n), c.raw) << c.text;
    EXPECT_EQ(n, c.taken) << c.text;
    EXPECT_EQ(t, c.plain) << c.text;
  }
}

TEST_F(RichText, InsertTakesTheFormatBeforeTheCaret) {
  std::string t = G + "ab" + H + "c";
  int caret = 2;
  doc.InsertText(t, "x", caret);
  EXPECT_EQ(t, G + "abx" + H + "c");
  EXPECT_EQ(caret, 3);
  caret = 1;
  doc.InsertText(t, "宋" + G, caret);
  EXPECT_EQ(caret, 3);
}

TEST_F(RichText, DeleteKeepsWholeCharacters) {
  struct Case {
    std::string text;
    int caret;
    int count;
    std::string want;
    int wantCaret;
  } cases[] = {
      {"a宋b", 1, 1, "ab", 1},                          // after the caret at a double-byte character
      {"a宋b", 3, -1, "ab", 1},                         // before the caret
      {"a" + kLowTrail, 3, -1, "a", 1},                 // trail byte 0x40: still one character
      {kLowTrail + kLowTrail2 + "x", 4, -1, kLowTrail + "x", 2},
      {"x" + kLowTrail2 + "y", 3, -1, "xy", 1},         // trail 0x5C looks like a backslash
      {kLowTrail + "a", 2, -2, "a", 0},                 // two bytes: one character
      {"ab", 0, -1, "ab", 0},                           // nothing before the first
      {"ab", 2, 1, "ab", 2},                            // nothing after the last
      {"a" + G + "b" + H, 2, -1, "a", 1},               // codes at the end go
      {G + "a", 1, -1, G, 0},                           // codes only: kept
      {"abcd", 1, 2, "ad", 1},
  };
  for (const Case& c : cases) {
    std::string t = c.text;
    int caret = c.caret;
    doc.DeleteChars(t, caret, c.count);
    EXPECT_EQ(t, c.want) << c.text << " caret " << c.caret << " count " << c.count;
    EXPECT_EQ(caret, c.wantCaret) << c.text;
  }
}

TEST_F(RichText, CodesAndTheirShortestForm) {
  VyTextFormat a = doc.DefaultFormat(), b = a;
  b.font.weight = 600;
  EXPECT_EQ(doc.BuildCodes(a, b), "");
  a.font.weight = 700;
  EXPECT_EQ(doc.BuildCodes(a, b), H);
  VyTextFormat c = doc.DefaultFormat();
  c.color = 255;
  c.font.height = 20;
  c.font.italic = true;
  EXPECT_EQ(doc.BuildCodes(doc.DefaultFormat(), c), "\x1bQ255\x1c\x1bP20\x1c\x1b" "A");

  struct Case {
    std::string text, want;
  } cases[] = {
      {G + H + "a" + G, "a"},
      {G, G},
      {"\x1bP16\x1c" "a", "a"},                           // the default height changes nothing
      {G + "a" + G + "b" + H + H + "c", G + "ab" + H + "c"},
      {kLowTrail + G + "x", kLowTrail + G + "x"},
  };
  for (const Case& k : cases) EXPECT_EQ(doc.NormalizeCodes(k.text), k.want) << k.text;
}

TEST_F(RichText, ParseCodesGivesTheFormatAtAPosition) {
  const std::string t = "a" + G + "b\x1bO黑体\x1c" "c" + H;
  EXPECT_EQ(doc.ParseCodes(t, 1).font.weight, 400);
  EXPECT_EQ(doc.ParseCodes(t, 2).font.weight, 700);
  EXPECT_EQ(doc.ParseCodes(t, 2).font.faceName, "宋体");
  EXPECT_EQ(doc.ParseCodes(t, 3).font.faceName, "黑体");
  EXPECT_EQ(doc.ParseCodes(t, 99).font.weight, 400);
  EXPECT_EQ(doc.ParseCodes(G + "x", 0).font.weight, 700);  // leading codes
  // A face name longer than the face field is cut on a character boundary.
  EXPECT_EQ(doc.ParseCodes("\x1bO" + std::string(40, 'F') + "\x1c" "x", 1).font.faceName, std::string(31, 'F'));
}

TEST_F(RichText, CutAndApplyKeepTheFormatOfTheRest) {
  std::string t = "a" + G + "bcd" + H + "e";
  EXPECT_EQ(doc.CutRange(t, 3, 1), "bc");
  EXPECT_EQ(t, "a" + G + "d" + H + "e");
  t = G + "ab";
  EXPECT_EQ(doc.CutRange(t, 0, 1), "a");
  EXPECT_EQ(t, G + "b");

  EXPECT_EQ(doc.ApplyCodesToRange("abcde", 1, 3, doc.DefaultFormat(), G), "a" + G + "bc" + H + "de");
  // Bold off over bold characters: the partner is removed inside.
  EXPECT_EQ(doc.ApplyCodesToRange(G + "abc", 0, 3, doc.DefaultFormat(), H), "abc");
  VyTextFormat red = doc.DefaultFormat();
  red.color = 255;
  EXPECT_EQ(doc.ApplyCodesToRange("ab", 1, 2, red, "\x1bQ"), "a\x1bQ255\x1c" "b");
  EXPECT_TRUE(doc.CodeInSet(H, G));
  EXPECT_FALSE(doc.CodeInSet("\x1bQ1\x1c", G));
  EXPECT_EQ(doc.RemoveCodes("a" + G + "b\x1bQ1", G), "ab\x1bQ1");
}

TEST_F(RichText, GapMarkersSpreadDistributedText) {
  const std::string I = "\x1bI";
  struct Case {
    std::string text, want;
    int markers;
  } cases[] = {
      {"电费", "电" + I + "费", 1},
      {"ab", "ab", 0},
      {"电 ab费", "电" + I + "ab" + I + "费", 2},
      {G + "电" + kLowTrail, G + "电" + I + kLowTrail, 1},
      {"a ", "a ", 0},
  };
  for (const Case& c : cases) {
    std::string t = c.text;
    EXPECT_EQ(doc.InsertGapMarkers(t), c.markers) << c.text;
    EXPECT_EQ(t, c.want) << c.text;
  }
}

}  // namespace
