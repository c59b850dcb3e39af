/*
 * Runs the page setup rules on plain texts and numbers, with no window open. Seven texts in field
 * order go through CheckPageSetup, which fills an array of values and names the field to focus on
 * a fault; ApplyPageValues then puts the values into a CVyPageSet, which keeps whole tenths.
 * SpinPageField and PageValuesOf work on the same kind of array, indexed by the kPage constants,
 * so its order has to agree everywhere. The last test covers the font list texts and the change
 * between pixel and point heights.
 */
#include <gtest/gtest.h>

#include <string>

#include "forms/PageSetupRules.h"

namespace {

using namespace pagesetupid;

TEST(PageSetupRules, NumberEntry) {
  // An empty text and a lone point read as 0, while a sign, letter or leading blank gives -1. Both
  // kinds are invalid, so a caller has to look at the flag and not just for -1.
  struct Case {
    const char* text;
    double value;
    bool valid;
  } cases[] = {{"", 0, false},       {"210", 210, true}, {"9.9", 9.9, true}, {"12a", -1, false},
               {"-5", -1, false},    {" 5", -1, false},  {".", 0, false},    {"0.5", 0.5, true}};
  for (const Case& c : cases) {
    // Starts as the opposite of the expected flag, so a call that leaves it unset fails the row.
    bool valid = !c.valid;
    EXPECT_DOUBLE_EQ(ReadPageNumber(c.text, &valid), c.value) << c.text;
    EXPECT_EQ(valid, c.valid) << c.text;
  }
}

// The checks of OK in their order, each with its message and focus.
TEST(PageSetupRules, OkChecks) {
  // Length 297 less 100 and 190 leaves 7 and is refused at the bottom margin. Width 150 less 60
  // and 60 leaves 30 and is refused at the width, while 50 and 50 leave 50 and pass.
  struct Case {
    std::string w, l, s, t, b, left, right;
    int focus;  // 0: accepted
    const char* message;
  } cases[] = {
      {"210", "297", "2.5", "20", "20", "20", "20", 0, nullptr},
      {"9.9", "297", "2.5", "20", "20", "20", "20", IDC_WIDTH, "无效的页面宽度，\r\r输入另一个数。"},
      {"2a0", "297", "2.5", "20", "20", "20", "20", IDC_WIDTH, "无效的页面宽度，\r\r输入另一个数。"},
      {"-210", "297", "2.5", "20", "20", "20", "20", IDC_WIDTH, "无效的页面宽度，\r\r输入另一个数。"},
      {"999", "297", "2.5", "20", "20", "20", "20", 0, nullptr},
      {"999.1", "297", "2.5", "20", "20", "20", "20", IDC_WIDTH, "无效的页面宽度，\r\r输入另一个数。"},
      {"210", "", "2.5", "20", "20", "20", "20", IDC_LENGTH, "无效的页面长度，\r\r输入另一个数。"},
      {"210", "297", "0", "20", "20", "20", "20", IDC_SPACING, "打印行间距无效，\r\r输入另一个数。"},
      {"210", "297", "2.5", "297", "0", "20", "20", IDC_TOP, "无效的页头长度，\r\r输入另一个数。"},
      {"210", "297", "2.5", "100", "190", "20", "20", IDC_BOTTOM,
       "所给页面除去页头和页脚长度已没有打印区域，\r\r请重新调整页长、页头和页脚之间的长度。"},
      {"210", "297", "2.5", "20", "20", "211", "0", IDC_LEFT, "无效的页左边距，\r\r输入另一个数。"},
      {"210", "297", "2.5", "20", "20", "0", "x", IDC_RIGHT, "无效的页右边距，\r\r输入另一个数。"},
      {"150", "297", "2.5", "20", "20", "60", "60", IDC_WIDTH,
       "所给页面除去左右边距外，已没有打印区域，\r\r请重新调整页宽、页左边距和页右边距之间的长度。"},
      {"150", "297", "2.5", "20", "20", "50", "50", 0, nullptr},
  };
  for (const Case& c : cases) {
    const std::string texts[kPageFieldCount] = {c.w, c.l, c.s, c.t, c.b, c.left, c.right};
    double values[kPageFieldCount];
    const VyPageCheck r = CheckPageSetup(texts, values);
    EXPECT_EQ(r.focusId, c.focus) << c.w << " " << c.left << " " << c.right;
    // EXPECT_STREQ takes two null pointers as equal, so accepted rows, whose message is nullptr,
    // go through the same line.
    EXPECT_STREQ(r.message, c.message) << c.w;
  }
}

TEST(PageSetupRules, SpinLimits) {
  // The value before the step decides: 9999 may still go up to 9999.1, but 9999.1 may not rise
  // further. Width 40 beside margins of 20 and 20 may step, 39 may not; length 41 is refused and
  // 42 taken beside 20, 20 and a spacing of 2.
  struct Case {
    int field;
    bool up;
    double w, l, s, t, b, left, right;
    bool refused;
  } cases[] = {
      {kPageWidth, true, 9999.1, 297, 2, 20, 20, 20, 20, true},
      {kPageWidth, true, 9999, 297, 2, 20, 20, 20, 20, false},
      {kPageWidth, false, 39, 297, 2, 20, 20, 20, 20, true},
      {kPageWidth, false, 40, 297, 2, 20, 20, 20, 20, false},
      {kPageLength, true, 210, 10000, 2, 20, 20, 20, 20, true},
      {kPageLength, false, 210, 41, 2, 20, 20, 20, 20, true},
      {kPageLength, false, 210, 42, 2, 20, 20, 20, 20, false},
      {kPageSpacing, true, 210, 41, 2, 20, 20, 20, 20, true},
      {kPageSpacing, false, 210, 297, 0, 20, 20, 20, 20, true},
      {kPageTop, false, 210, 297, 2, 0, 20, 20, 20, true},
      {kPageTop, true, 210, 42, 2, 20, 20, 20, 20, false},
      {kPageBottom, true, 210, 41, 2, 20, 20, 20, 20, true},
      {kPageBottom, false, 210, 297, 2, 20, 0, 20, 20, true},
      {kPageLeft, true, 39, 297, 2, 20, 20, 20, 20, true},
      {kPageLeft, false, 210, 297, 2, 20, 20, 0, 20, true},
      {kPageRight, true, 40, 297, 2, 20, 20, 20, 20, false},
      {kPageRight, false, 210, 297, 2, 20, 20, 20, 0, true},
  };
  for (const Case& c : cases) {
    double v[kPageFieldCount] = {c.w, c.l, c.s, c.t, c.b, c.left, c.right};
    // Kept because SpinPageField changes the array in place; a refused step has to leave this
    // value.
    const double before = v[c.field];
    EXPECT_EQ(!SpinPageField(v, c.field, c.up), c.refused) << c.field << (c.up ? " up" : " down");
    EXPECT_DOUBLE_EQ(v[c.field], c.refused ? before : before + (c.up ? 0.1 : -0.1)) << c.field;
  }
  // Down on a margin of 0.0 leaves 0.0.
  double v[kPageFieldCount] = {210, 297, 2, 20, 20, 0, 20};
  EXPECT_FALSE(SpinPageField(v, kPageLeft, false));
  EXPECT_EQ(PageNumberText(v[kPageLeft]), "0.0");
}

TEST(PageSetupRules, LandscapeRecordShownUprightAndStoredUnchanged) {
  CVyPageSet set;
  set.PageWidth = 2970;
  set.PageLength = 2100;
  // 0 marks landscape here: choosing portrait further down turns it into 1 and stores the two
  // sides swapped.
  set.PageCopies = 0;
  set.PageLeft = 155;
  const CVyPageSet stored = set;
  ShowPagePortrait(set);
  double v[kPageFieldCount];
  PageValuesOf(set, v);
  EXPECT_EQ(PageNumberText(v[kPageWidth]), "210.0");
  EXPECT_EQ(PageNumberText(v[kPageLength]), "297.0");
  // OK without a change: through the texts the dialog shows.
  std::string texts[kPageFieldCount];
  for (int i = 0; i < kPageFieldCount; ++i) texts[i] = PageNumberText(v[i]);
  // The result tests true on a fault, so ASSERT_FALSE means accepted. The call also refills v from
  // the texts.
  ASSERT_FALSE(CheckPageSetup(texts, v));
  ApplyPageValues(set, v, false);
  EXPECT_TRUE(set == stored);
  // Portrait chosen: stored upright.
  ApplyPageValues(set, v, true);
  EXPECT_EQ(set.PageWidth, 2100);
  EXPECT_EQ(set.PageLength, 2970);
  EXPECT_EQ(set.PageCopies, 1);
  // One decimal typed goes to whole tenths.
  texts[kPageLeft] = "29.7";
  // Only this call carries the new text into v, as 29.7, which is then stored as 297.
  ASSERT_FALSE(CheckPageSetup(texts, v));
  ApplyPageValues(set, v, true);
  EXPECT_EQ(set.PageLeft, 297);
}

TEST(PageSetupRules, FontListTexts) {
  // Red goes into the lowest byte and blue into the third, so a reader with the opposite order
  // would swap the first two names below.
  auto rgb = [](unsigned r, unsigned g, unsigned b) { return uint32_t(r | g << 8 | b << 16); };
  EXPECT_EQ(ColourName(rgb(0, 0, 128)), "藏青色");
  EXPECT_EQ(ColourName(rgb(128, 0, 0)), "深红色");
  EXPECT_EQ(ColourName(rgb(1, 2, 3)), "自定义色");
  EXPECT_EQ(ColourName(rgb(255, 255, 255)), "白色");
  CVyPageSet set;
  set.m_Fonts[1].italic = true;
  set.m_Fonts[1].weight = 700;
  set.m_Fonts[1].strikeOut = true;
  // Row 1 takes its colour text from this field, while its style and marks come from m_Fonts[1].
  set.HeadColor = rgb(0, 128, 128);
  const std::vector<std::string> row = FontRowTexts(set, 1);
  ASSERT_EQ(row.size(), 7u);
  EXPECT_EQ(row[0], "页头");
  EXPECT_EQ(row[2], "粗斜");
  EXPECT_EQ(row[3], "14");  // the absolute height
  EXPECT_EQ(row[4], "√");
  EXPECT_EQ(row[5], "×");
  EXPECT_EQ(row[6], "深青色");
  VyLogFont f;
  EXPECT_EQ(FontStyleText(f), "常规");
  f.weight = 700;
  EXPECT_EQ(FontStyleText(f), "粗体");
  f.italic = true, f.weight = 400;
  EXPECT_EQ(FontStyleText(f), "斜体");
  // Through the font dialog: points there, pixels here, the sign kept.
  f.height = -16;
  // 16 pixels at 96 to the inch are 16 * 72 / 96 = 12 points; on the way back 18 * 96 / 72 = 24,
  // negative again because the old height was.
  VyFontChoice c = FontChoiceOf(f);
  EXPECT_EQ(c.height, 12);
  c.height = 18;
  TakeFontChoice(f, c);
  EXPECT_EQ(f.height, -24);
}

}  // namespace
