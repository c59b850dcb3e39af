#include "common/Pinyin.h"

#include <gtest/gtest.h>

namespace {

TEST(Pinyin, InitialsOfChineseTextsOnly) {
  struct Case {
    const char* text;
    const char* initials;
  } cases[] = {
      {"电费", "DF"},
      {"ab收费", "SF"},
      {"营业，管理！", "YYGL"},  // full-width punctuation has no initial
      {"吧芭叭", "BBB"},          // ba: from the first B character on
      {"啊熬", "AA"},
      {"亍丌鬲", "CJG"},          // second-level hanzi: their own readings
      {"匝座", "ZZ"},
      {"", ""},
      {"abc 123", ""},
  };
  for (const Case& c : cases) EXPECT_EQ(GetPinyinInitials(c.text), c.initials) << c.text;
}

TEST(Pinyin, SingleInitial) {
  EXPECT_EQ(GetPinyinInitial("电"), "D");
  EXPECT_EQ(GetPinyinInitial("，"), "0");
  EXPECT_EQ(GetPinyinInitial("\xA1"), "0");
  EXPECT_EQ(GetPinyinInitial("\xF8\xA1"), "0");  // user-defined area: no character
  EXPECT_EQ(GetPinyinInitial("\x81\x40"), "K");  // 丂 (kao), a GBK extension
}

TEST(Pinyin, LeadByteCutOffAtTheEndIsIgnored) {
  std::string s = "电";
  s += '\xB5';
  EXPECT_EQ(GetPinyinInitials(s), "D");
}

}  // namespace
