// Number columns left NULL by another tool (an import, a peer system, a
// hand-made insert): the computation, the bills and the customer card take
// them as 0, and a missing reading of a meter the customer has refuses the
// computation by name instead of billing from 0.
#include <gtest/gtest.h>

#include <set>

#include "business/customers/CustomerCard.h"
#include "common/StrUtil.h"
#include "forms/CardLayout.h"
#include "tests/business/billing/BillingFixture.h"

using vy::Format;
using vy::test::Messages;

namespace {

using Items = std::vector<CVyCardItem>;

class NullNumbersTest : public BillingTest {
 protected:
  // A customer of two tariff shares, a fixed power-factor rate, capacity
  // and a monthly fee, with its March readings (active and reactive meter
  // 0), an adjustment energy and another fee.
  void Make(const std::string& ho) {
    Customer(ho, "DJCL1='02',DLPer0=60,DLPer1=40,DJJPer1=50,DLRon=50,GDF=2,LLQH='2',LLLevel=1.5,ZB=20,DYA=10");
    Readings(ho, 100, 400, 20, 60);
    Exec("UPDATE DLDF SET TZDL0=5,QTDF=3.21 WHERE HO='" + ho + "'");
  }
  // Every number of the customer-month as stored, with its stamps.
  std::string Stored(const std::string& ho) {
    std::vector<std::string> ints, reals, texts;
    CDlDfRec::GetColumnNames(ints, reals, texts);
    std::string cols = "OPNO1";
    for (const auto* list : {&ints, &reals})
      for (const std::string& c : *list) cols += "," + c;
    return Rows("DLDF Where HO='" + ho + "'", cols) +
           Rows("DLDFPer Where HO='" + ho + "'", "DJCL,DL,DJDL,BhDL,JBDF,DF,LLDF,DJDF,DYDL,QTDF,BhDF,ZN,SZN,YE,BC1,BC2");
  }
  // The texts of the full bill and of the customer card, the number put
  // in place of the customer's own so that two customers compare.
  std::string Cards(const std::string& ho, const std::string& as) {
    CDlDfRec r = Record(ho);
    CUserInfoRec u;
    u.Reset();
    EXPECT_TRUE(u.LoadForMonth(kMonth, ho));
    std::string out;
    Items card;
    BuildCardLayout(card, DlPartCount());
    FillCardValues(u, card, DlPartCount());
    std::vector<CDlDfPerRec> parts;
    r.LoadParts(u, parts);
    Items bill;
    CDlDfRec::LayOutBill(0, bill);
    r.FillBillValues(0, u, parts, "", bill);
    for (const Items* items : {&card, &bill})
      for (const CVyCardItem& i : *items) out += StrReplace(i.m_sText, ho, as) + "|";
    return out;
  }
};

TEST_F(NullNumbersTest, ANullNumberComputesBillsAndShowsAsZeroAndAMissingReadingIsRefused) {
  MakeSheets();
  BookRow();
  // The customer as made computes to real charges.
  Make("99999999");
  ASSERT_EQ(Compute("99999999"), DlComputeResult::Saved);
  EXPECT_GT(Record("99999999").GetChargeTotal(), 150);
  std::vector<std::pair<std::string, std::string>> cases;  // table, column
  {
    std::vector<std::string> ints, reals, texts;
    CDlDfRec::GetColumnNames(ints, reals, texts);
    for (const auto* list : {&ints, &reals})
      for (const std::string& c : *list) cases.emplace_back("DLDF", c);
    CUserInfoRec::GetColumnNames(ints, reals, texts);
    for (const auto* list : {&ints, &reals})
      for (const std::string& c : *list) cases.emplace_back("UserInfo", c);
  }
  // Meter 0 of both kinds is in use: its readings may not bill as 0.
  const std::set<std::string> readings = {"DL000", "DL001", "DL100", "DL101"};
  // Made in one transaction: the writes of the setting-up are not what is
  // tried here.
  ASSERT_TRUE(db().BeginTrans());
  for (size_t i = 0; i < cases.size(); ++i) {
    const auto& [table, column] = cases[i];
    const std::string nul = Format("%08d", int(2 * i + 1)), zero = Format("%08d", int(2 * i + 2));
    Make(nul);
    Make(zero);
    Exec(Format("UPDATE %s SET %s=NULL WHERE HO='%s'", table.c_str(), column.c_str(), nul.c_str()));
    Exec(Format("UPDATE %s SET %s=0 WHERE HO='%s'", table.c_str(), column.c_str(), zero.c_str()));
  }
  ASSERT_TRUE(db().CommitTrans());
  for (size_t i = 0; i < cases.size(); ++i) {
    const auto& [table, column] = cases[i];
    const std::string nul = Format("%08d", int(2 * i + 1)), zero = Format("%08d", int(2 * i + 2));
    const std::string what = table + "." + column;
    const size_t shown = Messages().Texts().size();
    if (readings.count(column)) {
      const std::string before = Stored(nul);
      Messages().Push(vy::ui::Answer::Ok);
      EXPECT_EQ(Compute(nul), DlComputeResult::Skipped) << what;
      ASSERT_EQ(Messages().Texts().size(), shown + 1) << what;
      EXPECT_EQ(Messages().Texts().back(),
                Format("用户%s、202603月份的电量电费记录中%s为空，不能计算电费！", nul.c_str(), column.c_str()))
          << what;
      EXPECT_EQ(Stored(nul), before) << what;
      EXPECT_EQ(Count(Format("SELECT COUNT(*) FROM DLDF WHERE HO='%s' AND %s IS NULL", nul.c_str(), column.c_str())), 1)
          << what;
      continue;
    }
    EXPECT_EQ(Compute(nul), Compute(zero)) << what;
    EXPECT_EQ(Messages().Texts().size(), shown) << what;
    EXPECT_EQ(Stored(nul), Stored(zero)) << what;
    EXPECT_EQ(Cards(nul, zero), Cards(zero, zero)) << what;
  }
}

}  // namespace
