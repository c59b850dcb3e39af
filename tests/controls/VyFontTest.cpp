/*
 * Checks the state behind a font dialog: it starts from a font, a colour and a string of codes for
 * attributes that are mixed in the selection. After the choices, Accept is called, and then
 * GetLogFont updates the caller's font and colour and returns codes for what is to be applied.
 * Attributes left as they were give no code and do not touch the caller's values.
 */
#include "controls/VyFont.h"

#include <gtest/gtest.h>

namespace {
std::string Codes(const char* letters) {
  std::string s;
  for (const char* p = letters; *p; ++p) s += FontCode(*p);
  return s;
}
// The default weight 700 is bold, so bold starts out on unless it is marked as mixed.
VyFontChoice Font(int height = 12, int weight = 700) {
  VyFontChoice f;
  f.face = "宋体";
  f.height = height;
  f.weight = weight;
  return f;
}
}  // namespace

TEST(VyFont, MixedBoldAndColourStayKeepWithoutChanges) {
  // H marks bold as mixed and Q the colour; the colour sample is then white and the popup has
  // nothing selected.
  CVyFontState s(Font(), 0x0000FF, Codes("HQ"));
  EXPECT_EQ(s.Effect(VyEffect::Bold), VyEffectState::Keep);
  EXPECT_EQ(s.Effect(VyEffect::Italic), VyEffectState::Off);
  EXPECT_FALSE(s.ColourGiven());
  EXPECT_EQ(s.SampleColour(), 0xFFFFFFu);
  EXPECT_EQ(s.PopupColour(), -1);
  s.Accept();
  VyFontChoice f = Font();
  VyColorRef c = 0x123456;
  std::string result;
  s.GetLogFont(f, c, result);
  EXPECT_EQ(result, Codes("BDF"));  // the three effects that were not mixed
  EXPECT_EQ(c, 0x123456u);
}

TEST(VyFont, NewSizeAloneGivesPAndQWhenTheColourIsGiven) {
  CVyFontState s(Font(), 0x00FF00, "");
  s.ChooseSize("20");
  s.Accept();
  VyFontChoice f = Font();
  VyColorRef c = 0;
  std::string result;
  s.GetLogFont(f, c, result);
  EXPECT_EQ(result, Codes("PQGBDF"));
  EXPECT_EQ(f.height, 20);
  EXPECT_EQ(c, 0x00FF00u);

  CVyFontState keep(Font(), 0, Codes("Q"));
  keep.ChooseSize("20");
  keep.Accept();
  keep.GetLogFont(f, c, result);
  // A code is two characters long, so this compares the whole first code.
  EXPECT_EQ(result.substr(0, 2), FontCode('P'));
  EXPECT_FALSE(HasFontCode(result, 'Q'));
}

TEST(VyFont, HeightOutsideTheListSelectsNoSizeAndStaysUnchanged) {
  // 13 is not among the sizes offered, so the size starts out empty.
  CVyFontState s(Font(13), 0, "");
  EXPECT_EQ(s.InitialSize(), "");
  s.Accept();
  VyFontChoice f = Font(13);
  VyColorRef c = 0;
  std::string result;
  s.GetLogFont(f, c, result);
  EXPECT_EQ(f.height, 13);
  EXPECT_FALSE(HasFontCode(result, 'P'));
}

TEST(VyFont, PopupKeepAndPick) {
  CVyFontState s(Font(), 0x808080, "");
  s.PopupResult(false, 0);  // 保持原状
  EXPECT_FALSE(s.ColourGiven());
  s.PopupResult(true, 0x0000FF);
  EXPECT_TRUE(s.ColourGiven());
  EXPECT_EQ(s.PreviewColour(), 0x0000FFu);
  s.SetEffect(VyEffect::Underline, VyEffectState::On);
  // With Keep, the caller's weight of 400 survives although the state was built with 700.
  s.SetEffect(VyEffect::Bold, VyEffectState::Keep);
  EXPECT_TRUE(s.PreviewFont().underline);
  s.Accept();
  VyFontChoice f = Font(12, 400);
  VyColorRef c = 0;
  std::string result;
  s.GetLogFont(f, c, result);
  // C takes the place of D now that underline is on, and bold gives no code.
  EXPECT_EQ(result, Codes("QBCF"));
  EXPECT_EQ(f.weight, 400);
  EXPECT_TRUE(f.underline);
}
