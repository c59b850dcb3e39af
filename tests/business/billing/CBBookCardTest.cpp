// The meter-reading card of a customer: readings to the dial of the model,
// the year and meter headers and the particulars around the grid.
#include <gtest/gtest.h>

#include "business/billing/CBBookCard.h"
#include "tests/business/billing/BillingFixture.h"

namespace {

// Checks the card at two levels: the text of a single reading, then a whole card loaded from the
// test database. For the card, the test sets the years and lists first, since Load and the later
// header and note look-ups work from the card's own fields. The same card is then loaded again
// after numbers are set to NULL.
class CBBookCardTest : public BillingTest {};

TEST_F(CBBookCardTest, ReadingsFollowTheDialOfTheModel) {
  CDnbRec model;
  model.KNO = "05", model.ZL = 5, model.XL = 1;
  struct Case {
    double value;
    const CDnbRec* model;
    std::string text;
  };
  // The width of 5 counts the decimal point: 12.3 gains one zero to become "012.3", while 123456.7
  // is longer and stays uncut. Zero gives an empty text, and without a model nothing is padded.
  for (const Case& c : {Case{123.4, &model, "123.4"}, Case{12.3, &model, "012.3"}, Case{0, &model, ""},
                        Case{123456.7, &model, "123456.7"}, Case{1234.5, nullptr, "1234.5"}})
    EXPECT_EQ(CCBBookCard::FormatReading(c.value, c.model), c.text) << c.value;
}

TEST_F(CBBookCardTest, CardOfACustomerWithTwoMetersOfAFiveDialModel) {
  MakeSheets();
  Exec("INSERT INTO Dnb(KNO,NA,ZL,XL) VALUES('05','DD5',5,1)");
  // Three meter numbers are stored but BNUM0 is 2, so A3 must not reach the card.
  Customer("00000001", "BNUM0=2,BH000='05',BH001='A1',BH010='05',BH011='A2',BH021='A3',BState='7',DLRon=50,HGBZ='1',"
                       "DLY00=50,DLY01=5,DJCL1='02',DLPer0=60,DLPer1=40");
  Readings("00000001", 12.3, 123.4);
  Exec("UPDATE DLDF SET DL010=5,DL011=7 WHERE HO='00000001'");
  CCBBookCard card;
  card.m_nDataYear = 2026, card.m_nYearChoice = 1;
  // Only the first year's models are loaded, which is why the second year's header below shows the
  // meter number without its dial.
  CDnbRec::LoadAll(card.m_Models[0]);
  CElPriceClRec::LoadAll(card.m_Classes);
  card.Load("00000001", &db(), nullptr);
  ASSERT_TRUE(card.m_bHasUser);
  // Rows count months from 0, so index 2 is March and index 3, April, has no readings.
  const std::vector<std::string>& march = card.m_Rows[2];
  EXPECT_EQ(march[0], "3");
  EXPECT_EQ(march[2], "012.3");
  EXPECT_EQ(march[3], "123.4");
  EXPECT_EQ(march[4], "005.0");
  EXPECT_EQ(march[5], "007.0");
  EXPECT_EQ(march[6], "");  // the third meter is beyond the count
  EXPECT_EQ(march[8], "3");
  EXPECT_EQ(card.m_Rows[3][2], "");
  EXPECT_EQ(card.ReplaceHeader("#cbyear1"), "2026 年度");
  EXPECT_EQ(card.ReplaceHeader("#cbyear2"), "2027 年度");
  EXPECT_EQ(card.ReplaceHeader("#cbbh12"), "A2(5.1)");
  EXPECT_EQ(card.ReplaceHeader("#cbbh22"), "A2");  // no models of the second year
  std::string text;
  ASSERT_TRUE(card.GetNoteValue("户号", text));
  EXPECT_EQ(text, "00000001(状态：销户)");
  card.GetNoteValue("表计", text);
  EXPECT_EQ(text, "有功表2只");
  card.GetNoteValue("容量", text);
  EXPECT_EQ(text, "50 KVA");
  card.GetNoteValue("电流互感器", text);
  EXPECT_EQ(text, "50／5");
  card.GetNoteValue("电压互感器", text);
  EXPECT_EQ(text, "无");
  card.GetNoteValue("用电性质划分", text);
  EXPECT_EQ(text, "注：居民:60％，工业:40％。");
  EXPECT_FALSE(card.GetNoteValue("页码", text));
  // Year choice 0 in 2005.
  card.m_nDataYear = 2005, card.m_nYearChoice = 0;
  // Headers are worked out when asked for, so the changed year shows without another Load: choice
  // 0 puts the year before the data year first, 2005 giving 2004.
  EXPECT_EQ(card.ReplaceHeader("#cbyear1"), "2004 年度");

  // Numbers another tool left empty show as 0 does (a capacity of 0 as
  // none).
  Exec("UPDATE UserInfo SET DLRon=NULL,DLY00=NULL,DLPer1=NULL WHERE HO='00000001'");
  // Loading again must replace the earlier particulars, not keep 50 KVA or 40%.
  card.Load("00000001", &db(), nullptr);
  const std::pair<const char*, const char*> shown[] = {
      {"容量", " KVA"}, {"电流互感器", "0／5"}, {"用电性质划分", "注：居民:60％，工业:0％。"}};
  for (const auto& [note, value] : shown) {
    card.GetNoteValue(note, text);
    EXPECT_EQ(text, value) << note;
  }
}
}  // namespace
