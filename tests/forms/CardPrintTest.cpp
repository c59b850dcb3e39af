/*
 * Checks how card print settings are stored in SysCsTab under a card key, read back and taken over
 * by a card layout, and how the paper text of the setup dialog is parsed and checked. Settings
 * without a stored row come back as defaults. In memory a landscape sheet has the width and length
 * it is printed with, while the table holds it upright, so saving and loading each swap the two.
 * The database tests share the CardPrintTest fixture; the parsing test needs no database.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "common/AppAccess.h"
#include "common/VyCsTab.h"
#include "forms/CardLayout.h"
#include "forms/CardPrintSettings.h"
#include "platform/localdb/LocalDb.h"
#include "tests/forms/FormsFixture.h"

namespace {

using namespace cardprintid;

class CardPrintTest : public FormsTest {
 protected:
  // Counts the stored rows of one card key. The count has no alias in the query, so it is read as
  // Expr1000, the name Access gives to a first unnamed expression.
  int Rows(int key) {
    vy::localdb::Recordset rs(GetLocalDb());
    rs.Open(vy::Format("Select Count(*) From SysCsTab Where Cs=9003 And CsN=%d", key));
    return int(rs.GetLong("Expr1000"));
  }
};

TEST_F(CardPrintTest, KeyWithoutRowsHasTheDefaults) {
  CVyCardPrintSettings s;
  s.m_nCardKey = 1921;
  ASSERT_TRUE(s.Load(GetLocalDb()));
  // Sizes are in tenths of a millimetre, so A4 with its 210 x 297 mm reads 2100 x 2970.
  EXPECT_EQ(CardPaperText(s.m_nPaperWidth, s.m_nPaperLength), "2100 x 2970 A4纸");
  EXPECT_EQ(s.m_nLeft + s.m_nTop + s.m_nRight + s.m_nBottom, 800);
  EXPECT_EQ(s.m_nLandscape, 0);
  EXPECT_EQ(s.m_TitleFont.height, 24);
  EXPECT_EQ(s.m_TitleFont.faceName, "黑体");
  EXPECT_EQ(s.m_BodyFont.height, 12);
  EXPECT_EQ(s.m_BodyFont.faceName, "宋体");
}

TEST_F(CardPrintTest, RoundTripWithTheLandscapeSwap) {
  CVyCardPrintSettings s;
  s.m_nCardKey = 1921;
  // The apostrophes would end an SQL string early if they were not escaped, so the title also
  // checks quoting.
  s.m_sTitle = "电费收据 'A'";
  s.m_nScreenWidth = 800;
  s.m_nScreenHeight = 600;
  // The dialog's OK: the A4 entry, landscape, the sheet as printed.
  ASSERT_FALSE(CheckCardPrintSetup("2100 x 2970 A4纸", s));
  s.m_nLandscape = 1;
  // Setting the flag does not turn the sheet; the caller swaps the sides as well, here from 2100 x
  // 2970 to 2970 x 2100.
  std::swap(s.m_nPaperWidth, s.m_nPaperLength);
  s.m_nLeft = 150;
  s.m_nBodyColor = 0x800000;
  s.m_TitleFont.faceName = "宋体";
  s.m_TitleFont.height = 16;
  s.m_BodyFont.weight = 700;
  ASSERT_TRUE(s.Save(GetLocalDb()));
  CVyCsTab tab(GetLocalDb());
  // The paper is stored upright (A4 is the default, so no row is needed).
  for (const auto& [code, value] : s.Rows()) EXPECT_TRUE(code != 30 && code != 31) << code << " " << value;
  EXPECT_EQ(tab.SelectByName(9003, 1921, "50", GetLocalDb()), "1");

  // Loaded into a fresh object, so the values compared below cannot be left over from s.
  CVyCardPrintSettings r;
  r.m_nCardKey = 1921;
  ASSERT_TRUE(r.Load(GetLocalDb()));
  EXPECT_EQ(r.m_sTitle, s.m_sTitle);
  EXPECT_EQ(r.m_nPaperWidth, 2970);
  EXPECT_EQ(r.m_nPaperLength, 2100);
  EXPECT_EQ(r.m_nLandscape, 1);
  EXPECT_EQ(r.m_nLeft, 150);
  EXPECT_EQ(r.m_nBodyColor, 0x800000u);
  EXPECT_EQ(r.m_TitleFont.faceName, "宋体");
  EXPECT_EQ(r.m_TitleFont.height, 16);
  EXPECT_EQ(r.m_BodyFont.weight, 700);
  EXPECT_EQ(r.m_nScreenWidth, 800);
  // The dialog shows the paper upright again and selects the entry.
  EXPECT_EQ(CardPaperText(r.m_nPaperLength, r.m_nPaperWidth), "2100 x 2970 A4纸");

  // A custom landscape sheet is stored upright.
  CVyCardPrintSettings custom = r;
  // The landscape flag is still 1 from r, so Rows swaps the sides: code 30, the width, gets 1000
  // and code 31, the length, gets 1500.
  custom.m_nPaperWidth = 1500;
  custom.m_nPaperLength = 1000;
  std::vector<std::pair<int, std::string>> rows = custom.Rows();
  EXPECT_NE(std::find(rows.begin(), rows.end(), std::make_pair(30, std::string("1000"))), rows.end());
  EXPECT_NE(std::find(rows.begin(), rows.end(), std::make_pair(31, std::string("1500"))), rows.end());

  // Another key is untouched; a second save replaces the rows.
  EXPECT_EQ(Rows(1922), 0);
  const int before = Rows(1921);
  ASSERT_TRUE(r.Save(GetLocalDb()));
  EXPECT_EQ(Rows(1921), before);
}

TEST_F(CardPrintTest, RefusedInsertKeepsTheOldRows) {
  CVyCardPrintSettings s;
  s.m_nCardKey = 7;
  s.m_sTitle = "old";
  ASSERT_TRUE(s.Save(GetLocalDb()));
  // Taken before the failing save, to show that it neither loses nor adds rows.
  const int before = Rows(7);
  // A title longer than the column holds is refused half way.
  s.m_sTitle = std::string(300, 'x');
  // SQLite does not enforce a column's declared length, so a trigger refuses the 300-character
  // title while short values pass. ABORT undoes just the failing insert, so bringing back the rows
  // that were there before is up to Save.
  GetLocalDb()->Execute("CREATE TRIGGER NoLong BEFORE INSERT ON SYSCSTAB WHEN length(NEW.CSVAL) > 200 "
                        "BEGIN SELECT RAISE(ABORT, 'too long'); END");
  // Queued in advance for the message the failed save brings up.
  Messages().Push(Ans::Ok);
  EXPECT_FALSE(s.Save(GetLocalDb()));
  EXPECT_EQ(Rows(7), before);
  CVyCardPrintSettings r;
  r.m_nCardKey = 7;
  r.Load(GetLocalDb());
  EXPECT_EQ(r.m_sTitle, "old");
}

// Every case starts from new settings with A4 paper, so the expected width and length show what
// the parser wrote. Text without a usable width, such as A4 or 0210, leaves 2100 x 2970 in place.
// A size that parses but is too small is still written: 400 x 2970 is refused, yet the width is
// 400 afterwards.
TEST(CardPaperText, Parsing) {
  struct Case {
    const char* text;
    int left, right, top, bottom, sw, sh;
    // Null when the setup is accepted, and then focus is 0; otherwise focus is the control to be
    // corrected.
    const char* message;
    int focus;
    int width, length;
  } cases[] = {
      {"2100 x 2970 A4纸", 200, 200, 200, 200, 100, 100, nullptr, 0, 2100, 2970},
      {"  1000x1500", 200, 200, 200, 200, 100, 100, nullptr, 0, 1000, 1500},
      {"1000", 200, 200, 200, 200, 100, 100, nullptr, 0, 1000, 2970},  // the length kept
      {"A4", 200, 200, 200, 200, 100, 100, "未录入有效的纸张宽度！", IDC_PAPER, 2100, 2970},
      {"0210 x 2970", 200, 200, 200, 200, 100, 100, "未录入有效的纸张宽度！", IDC_PAPER, 2100, 2970},
      {"400 x 2970", 200, 200, 200, 200, 100, 100, "纸张太小！", IDC_PAPER, 400, 2970},
      {"2100 x 499", 200, 200, 200, 200, 100, 100, "纸张太小！", IDC_PAPER, 2100, 499},
      {"2100 x 2970", 1100, 1100, 200, 200, 100, 100, "纸张宽度无法与纸边距匹配！", IDC_LEFT, 2100, 2970},
      {"2100 x 2970", 200, 200, 1500, 1500, 100, 100, "纸张长度无法与纸边距匹配！", IDC_TOP, 2100, 2970},
      {"2100 x 2970", 200, 200, 200, 200, 49, 100, "屏幕尺寸太小！", IDC_SCREEN_WIDTH, 2100, 2970},
  };
  for (const Case& c : cases) {
    CVyCardPrintSettings s;
    // Opposite margins are added up against the paper: 1100 + 1100 = 2200 is more than a width of
    // 2100, and 1500 + 1500 = 3000 is more than a length of 2970.
    s.m_nLeft = c.left, s.m_nRight = c.right, s.m_nTop = c.top, s.m_nBottom = c.bottom;
    s.m_nScreenWidth = c.sw, s.m_nScreenHeight = c.sh;
    const VyCardPrintCheck r = CheckCardPrintSetup(c.text, s);
    EXPECT_STREQ(r.message, c.message) << c.text;
    EXPECT_EQ(r.focusId, c.focus) << c.text;
    EXPECT_EQ(s.m_nPaperWidth, c.width) << c.text;
    EXPECT_EQ(s.m_nPaperLength, c.length) << c.text;
  }
  // A size found among the known papers gets that paper's name, and one that is not found gets
  // 自定义.
  EXPECT_EQ(CardPaperText(1000, 1500), "1000 x 1500 自定义");
  EXPECT_EQ(CardPaperText(1400, 2030), "1400 x 2030 大32开");
}

TEST_F(CardPrintTest, LayoutTakesTheStoredSettings) {
  CVyCardLayout layout;
  // Nothing is stored for this key yet, so the caption passed in stands and the screen width keeps
  // its default.
  layout.LoadPrintSettings(1921, 100, "客户卡片");
  EXPECT_EQ(layout.m_nCardKey, 1921);
  EXPECT_EQ(layout.m_Title.m_sText, "客户卡片");
  EXPECT_EQ(layout.TitleHeight(), 100);
  EXPECT_EQ(layout.m_Title.m_nOverlay, 0);
  EXPECT_EQ(layout.m_nScreenWidth, 790);  // no stored screen size

  CVyCardPrintSettings s;
  s.m_nCardKey = 1921;
  s.m_sTitle = "电费单";
  s.m_nScreenWidth = 640;
  s.m_nScreenHeight = 400;
  s.m_nLandscape = 1;
  std::swap(s.m_nPaperWidth, s.m_nPaperLength);
  ASSERT_TRUE(s.Save(GetLocalDb()));
  // The same layout is loaded again: the stored title now wins over the caption passed in, and the
  // stored screen size replaces the default.
  layout.LoadPrintSettings(1921, 30, "客户卡片");
  EXPECT_EQ(layout.m_Title.m_sText, "电费单");
  EXPECT_EQ(layout.m_nScreenWidth, 640);
  EXPECT_EQ(layout.m_nScreenHeight, 400);
  // Stored upright as 2100 x 2970 and swapped back on loading, because the landscape flag is 1.
  EXPECT_EQ(layout.m_nPaperWidth, 2970);
  EXPECT_EQ(layout.m_nLandscape, 1);
}

}  // namespace
