/*
 * Runs the checks of typed price texts over tables of good and bad input. The segment check
 * rewrites the text it is given and returns a message and a selection. The selection counts in the
 * rewritten text, so the substring is taken after the call.
 */
#include <gtest/gtest.h>

#include "business/model/DlPriceText.h"

namespace {

TEST(PriceText, SegmentedTextsCleanedAndChecked) {
  struct Case {
    std::string text, cleaned, message, selected;
  } cases[] = {
      {"100,200,0.45,0.50", "100,200,0.45,0.50", "", ""},
      {",100,,200,0.45,0.50,", "100,200,0.45,0.50", "", ""},
      {"100,200,,0.45..0.50", "100,200,0.45.0.50", "对电量、电价的分段不成对!", ""},
      {"100,0.45", "100,0.45", "对电量、电价的分段不成对!", ""},
      {"100,200,300,0.45,0.50", "100,200,300,0.45,0.50", "对电量、电价的分段不成对!", ""},
      {"0.45", "0.45", "没有对电量、电价进行分段!", ""},
      {",", "", "没有对电量、电价进行分段!", ""},
      {"", "", "没有对电量、电价进行分段!", ""},
      {"100,200.5,0.45,0.50", "100,200.5,0.45,0.50", "电量必须是整数!", "200.5"},
      {"200,100,0.45,0.50", "200,100,0.45,0.50", "电量分段的后端点数必须大于前端点数!", "100"},
      {"100,100,0.45,0.50", "100,100,0.45,0.50", "电量分段的后端点数必须大于前端点数!", "100"},
      {"100,,,200,0.40,0.45,0.50", "100,,200,0.40,0.45,0.50", "电量分段的后端点数必须大于前端点数!", ""},
      {"100,,,200,0.45,0.50", "100,,200,0.45,0.50", "对电量、电价的分段不成对!", ""},
      {"0,100,200,0.1,0.2,0.3", "0,100,200,0.1,0.2,0.3", "", ""},
  };
  for (Case& c : cases) {
    std::string text = c.text;
    const DlPriceTextCheck r = CheckSegmentText(text);
    EXPECT_EQ(text, c.cleaned) << c.text;
    EXPECT_EQ(r.message, c.message) << c.text;
    EXPECT_EQ(text.substr(r.selStart, r.selLength), c.selected) << c.text;
  }
  // The empty break point is selected at its place.
  std::string text = "100,,,200,0.40,0.45,0.50";
  // An empty selection looks the same at any offset, so its start is checked here: in the cleaned
  // 100,,200 the gap lies at offset 4, after 100 and its comma.
  EXPECT_EQ(CheckSegmentText(text).selStart, 4u);
}

TEST(PriceText, SinglePrices) {
  // Eight whole digits or four decimals pass; a ninth digit or a fifth decimal fails.
  for (const char* bad : {"0", "0.0000001", "123456789", "0.12345", "", "1,2", "abc"})
    EXPECT_FALSE(IsSinglePriceText(bad)) << bad;
  for (const char* good : {"0.5200", "12345678", "0.0001", "1"}) EXPECT_TRUE(IsSinglePriceText(good)) << good;
}

}  // namespace
