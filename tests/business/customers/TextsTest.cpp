/*
 * Checks the display texts a customer record makes from its coded fields, first those worked out
 * from the record alone, then those that look up a name. Tariff and trade names come from a list
 * the caller passes or, without one, from the database tables. The network node depends on the
 * month as well, which picks the sheet. The second test fills the tables before it asks for any
 * text.
 */
#include <gtest/gtest.h>

#include "business/model/DlCodes.h"
#include "tests/business/customers/CustomersFixture.h"

namespace {

using TextsTest = CustomersTest;

TEST(CustomerTexts, CodedFields) {
  DlRecParams().SetDefaultParams();
  CUserInfoRec u;
  u.Reset();
  u.DNFS = 5, u.CCI = 4, u.DFJS = 2, u.LLQH = 4, u.LLLevel = 1234.56789;
  EXPECT_EQ(u.GetMeteringModeText() + u.GetMeterLevelText() + u.GetSettlementModeText(), "分时计费一般考核表银行托收");
  EXPECT_EQ(u.GetPowerFactorText(), "固定调整价:1,234.5679");
  // Codes past the last name, and -1, give an empty text.
  u.DNFS = 6, u.CCI = -1, u.DFJS = 4;
  EXPECT_EQ(u.GetMeteringModeText() + u.GetMeterLevelText() + u.GetSettlementModeText(), "");
  u.LLQH = 1, u.LLLevel = 0.9;
  EXPECT_EQ(u.GetPowerFactorText(), "实际力率考核:0.9");
  u.LLQH = 3;
  EXPECT_EQ(u.GetPowerFactorText(), "母表功率因数");
  u.LLQH = 5;
  EXPECT_EQ(u.GetPowerFactorText(), "");
  std::vector<std::string> names;
  // The four counts are packed into one number: 6, 6, 5 and 4 names give 6654.
  EXPECT_EQ(CUserInfoRec::GetMeteringModeNames(names) * 1000 + CUserInfoRec::GetMeterLevelNames(names) * 100 +
                CUserInfoRec::GetPowerFactorModeNames(names) * 10 + CUserInfoRec::GetSettlementModeNames(names),
            6654);

  u.HGBZ = 3, u.DLY[0][0] = 100, u.DLY[0][1] = 5, u.DLY[1][0] = 10000, u.DLY[1][1] = 100;
  std::string a, b;
  u.GetRatioTexts(a, b);
  EXPECT_EQ(a + "|" + b, "100／5|10000／100");
  // HGBZ 2 leaves only the voltage ratio, and the current text of the call before must be emptied.
  u.HGBZ = 2;
  u.GetRatioTexts(a, b);
  EXPECT_EQ(a + "|" + b, "|10000／100");
  // Only the first BNUM[0] numbers are joined, so A3 is stored but not shown.
  u.BH[0][0][1] = "A1", u.BH[0][1][1] = "A2", u.BH[0][2][1] = "A3", u.BNUM[0] = 2, u.BNUM[1] = 0;
  u.GetMeterNumberTexts(a, b);
  EXPECT_EQ(a + "|" + b, "A1,A2|");
}

TEST_F(TextsTest, LookedUpTexts) {
  Exec("Insert Into ElPriceCl(KNO,NA) Values('01','居民')");
  Exec("Insert Into ElPriceCl(KNO,NA) Values('02','商业')");
  Exec("Insert Into UserClass(KNO,NA) Values('01','工业')");
  CUserInfoRec u;
  u.Reset();
  u.DJCL[0] = "01", u.DLPer[0] = 60, u.DJJPer[0] = 100;
  // Class 09 has no name in the table, so its 10 % is left out of the text.
  u.DJCL[1] = "09", u.DLPer[1] = 10;
  u.DJCL[2] = "02", u.DLPer[2] = 40;
  EXPECT_EQ(u.GetTariffSplitText(), "居民60％100％,商业40％0％");
  std::vector<CElPriceClRec> classes(1);
  classes[0].KNO = "02", classes[0].NA = "商";
  // The passed list replaces the table: 01 is missing from it and drops out.
  EXPECT_EQ(u.GetTariffSplitText(&classes), "商40％0％");
  u.UO = "01";
  EXPECT_EQ(u.GetTradeText(), "(01)工业");
  std::vector<CUserClassRec> trades(1);
  trades[0].KNO = "01", trades[0].NA = "列表";
  EXPECT_EQ(u.GetTradeText(&trades), "(01)列表");
  u.UO = "02";
  EXPECT_EQ(u.GetTradeText() + u.GetTradeText(&trades), "");

  // The node in the sheet valid in the version's start month.
  Exec("Insert Into DirSheet(Cl,T,OPNO) Values('0','202601','101')");
  Exec("Insert Into DirSheet(Cl,T,OPNO) Values('0','202606','101')");
  Exec("Insert Into Elnet(T,KNO,NA) Values('202601','0101','一号线')");
  Exec("Insert Into Elnet(T,KNO,NA) Values('202606','0101','新一号线')");
  u.WO = "0101", u.T0 = "202603";
  EXPECT_EQ(u.GetNetworkNodeText(), "(0101)一号线");
  u.T0 = "";  // unaudited: the latest sheet
  EXPECT_EQ(u.GetNetworkNodeText(), "(0101)新一号线");
  EXPECT_EQ(u.GetNetworkNodeText("202601"), "(0101)一号线");
  u.WO = "0199";
  EXPECT_EQ(u.GetNetworkNodeText(), "");
  Exec("Delete From ElPriceCl");
  EXPECT_EQ(u.GetTariffSplitText(), "");
}

}  // namespace
