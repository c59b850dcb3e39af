#include "platform/text/Gbk.h"

#include <gtest/gtest.h>

namespace {

TEST(Gbk, RoundTripsEveryDoubleByteCharacter) {
  // Every valid GBK double-byte code (lead 81..FE, trail 40..FE without 7F)
  // survives GBK -> UTF-8 -> GBK unchanged.
  std::string all;
  for (int lead = 0x81; lead <= 0xFE; ++lead)
    for (int trail = 0x40; trail <= 0xFE; ++trail) {
      if (trail == 0x7F) continue;
      std::string ch{static_cast<char>(lead), static_cast<char>(trail)};
      std::string u;
      if (!vy::GbkToUtf8(ch, u)) continue;  // unassigned code points
      all += ch;
    }
  ASSERT_GT(all.size(), 2u * 21000);
  std::string utf8, back;
  ASSERT_TRUE(vy::GbkToUtf8(all, utf8));
  ASSERT_TRUE(vy::Utf8ToGbk(utf8, back));
  EXPECT_EQ(back, all);
}

TEST(Gbk, KnownTextsConvert) {
  // The literal is GBK in the program: 执 is D6 B4.
  std::string s = "执行";
  ASSERT_EQ(s.size(), 4u);
  EXPECT_EQ(static_cast<unsigned char>(s[0]), 0xD6);
  EXPECT_EQ(static_cast<unsigned char>(s[1]), 0xB4);
  EXPECT_EQ(vy::GbkToUtf8(s), "\xE6\x89\xA7\xE8\xA1\x8C");
  EXPECT_EQ(vy::Utf8ToGbk("\xE6\x89\xA7\xE8\xA1\x8C"), s);
}

TEST(Gbk, InvalidInputIsReportedNotFatal) {
  std::string out;
  EXPECT_FALSE(vy::GbkToUtf8(std::string("ab\xFF"), out));
  EXPECT_FALSE(vy::GbkToUtf8(std::string("a\x81"), out));  // lead byte at the end
  EXPECT_FALSE(vy::Utf8ToGbk(std::string("\xC3"), out));
  EXPECT_FALSE(vy::Utf8ToGbk("\xF0\x9F\x98\x80", out));  // no GBK counterpart
  EXPECT_EQ(vy::GbkToUtf8(std::string("ab\xFF" "c")), "ab?c");
  EXPECT_EQ(vy::Utf8ToGbk("x\xF0\x9F\x98\x80y"), "x?y");
}

TEST(Gbk, ByteHelpersNeverSplitACharacter) {
  // 丄 is 81 41: its trail byte is the ASCII 'A'.
  std::string s = std::string("a") + "\x81\x41" + "b" + "中";
  EXPECT_EQ(vy::GbkSafeCut(s, 2), 1u);
  EXPECT_EQ(vy::GbkSafeCut(s, 3), 3u);
  EXPECT_EQ(vy::GbkLeft(s, 5), std::string("a\x81\x41" "b"));
  EXPECT_TRUE(vy::IsGbkTrail(s, 2));
  EXPECT_FALSE(vy::IsGbkTrail(s, 3));
  EXPECT_EQ(vy::GbkCharCount(s), 4u);
  EXPECT_EQ(vy::GbkUpper(s), std::string("A\x81\x41" "B") + "中");
  EXPECT_EQ(vy::GbkLower("\x81\x41" "A"), "\x81\x41" "a");
  EXPECT_EQ(vy::TrimRight("ab  \t"), "ab");
  EXPECT_EQ(vy::Trim("  中 "), "中");
}

TEST(Gbk, FormatKeepsTheTextsAsTheyStand) {
  EXPECT_EQ(vy::Format("%d_%d_%s.bak", 1, 2005, "dld"), "1_2005_dld.bak");
  EXPECT_EQ(vy::Format("%.2f", 2.675), "2.67");  // printf, not rounding rules
  std::string longText(2000, 'x');
  EXPECT_EQ(vy::Format("%s!", longText.c_str()).size(), 2001u);
}

}  // namespace
