// The late fee entered by hand: completing the typed month, the refusals in
// their order (nothing written by any of them), the store with its parts
// and a store that cannot be made whole.
#include <gtest/gtest.h>

#include "business/collection/LateFee.h"
#include "tests/business/collection/SettleFixture.h"

namespace {

class LateFeeTest : public SettleTest {
 protected:
  void SetUp() override {
    SettleTest::SetUp();
    Customer("0001", "J1", "01001", 0);  // at the counter
    Customer("0002", "J2", "01001", 2);  // bank collection, collected
    Customer("0003", "J3", "01001", 1);  // not collected
    Customer("0004", "J4", "01001", 1);  // collected and reviewed
    Customer("0005", "J5", "01001", 1);  // no record
    for (const char* ho : {"0001", "0002", "0003", "0004"}) Record(ho, "J", "202603", 100, {60, 40});
    Exec("UPDATE DLDF SET OPNO2='101',T2='20260320',T3='20260301',ZNO='Z1',FL=0.5,ZN=1,SZN=1 WHERE HO<>'0003'");
    Exec("UPDATE DLDF SET OPNO4='102' WHERE HO='0004'");
  }
};

TEST_F(LateFeeTest, MonthIsCompletedWithTheDataYear) {
  EXPECT_EQ(late_fee::NormalizeMonth("5", 2026), "202605");
  EXPECT_EQ(late_fee::NormalizeMonth("12", 2026), "202612");
  EXPECT_EQ(late_fee::NormalizeMonth("202611", 2026), "202611");
  EXPECT_EQ(late_fee::NormalizeMonth("", 2026), "");
  EXPECT_EQ(late_fee::LookUpName("202603", "0002"), "户0002");
  EXPECT_EQ(late_fee::LookUpName("202613", "0002"), "");
}

TEST_F(LateFeeTest, RefusalsInOrderWriteNothing) {
  using F = late_fee::Field;
  struct Case {
    const char *month, *ho, *message;
    F focus;
  } cases[] = {
      {"", "", "月份不能为空！", F::Month},
      {"202603", "", "户号不能为空！", F::Number},
      {"20263", "0002", "月份不合适！", F::Month},
      {"202613", "0002", "月份不合适！", F::Month},
      {"202600", "0002", "月份不合适！", F::Month},
      {"202603", "0009", "此户号对应的用户不存在！", F::Number},
      {"202603", "0001", "坐收用户不能在此录入违约金！", F::Number},
      {"202603", "0005", "此用户此月的电量电费记录不存在！", F::Number},
      {"202603", "0003", "此用户此月的电费还没有收取！", F::Number},
      {"202603", "0004", "此用户此月的电费的收费已被复核！", F::Number},
  };
  const std::string before = Rows("DLDF", "HO,ZN,SZN,T3,ZNO") + Rows("DLDFPer", "HO,DJCL,ZN,SZN");
  for (const Case& c : cases) {
    const late_fee::Outcome out = late_fee::Store(c.month, c.ho, "9.99");
    EXPECT_FALSE(out.stored) << c.ho;
    EXPECT_EQ(out.message, c.message) << c.month << "/" << c.ho;
    EXPECT_EQ(out.focus, c.focus) << c.message;
  }
  EXPECT_EQ(Rows("DLDF", "HO,ZN,SZN,T3,ZNO") + Rows("DLDFPer", "HO,DJCL,ZN,SZN"), before);
}

TEST_F(LateFeeTest, StoreSetsTheFeeAndSpreadsItOverTheParts) {
  ASSERT_TRUE(late_fee::Store("202603", "0002", "12.35").stored);
  EXPECT_EQ(Rows("DLDF WHERE HO='0002'", "ZN,SZN,FL,T3,ZNO,BC1"), "12.35|12.35|0.00|||0.00|\n");
  EXPECT_EQ(Rows("DLDFPer WHERE HO='0002'", "DJCL,ZN,SZN,T2"), "01|7.41|7.41|20260320|\n02|4.94|4.94|20260320|\n");
  // 0 clears the fee again; text that is no number counts as 0.
  ASSERT_TRUE(late_fee::Store("202603", "0002", "abc").stored);
  EXPECT_EQ(Rows("DLDF WHERE HO='0002'", "ZN,SZN"), "0.00|0.00|\n");
  EXPECT_EQ(Num("SELECT sum(ZN)+sum(SZN) FROM DLDFPer WHERE HO='0002'"), 0);
  EXPECT_EQ(PartsAstray(), "0001/202603 0004/202603 ");  // untouched: their parts never had the fee
}

TEST_F(LateFeeTest, AStoreThatCannotBeMadeWholeWritesNothing) {
  // A doubled record: the update would change two rows.
  Exec("INSERT INTO DLDF(HO,KO,JO,MT,UO,OPNO2,OPNO4,T2,T3,ZNO,ZN,SZN) VALUES('0002','01001','J2','202603','01','101','',"
       "'20260320','','',0,0)");
  const std::string before = Rows("DLDF", "HO,ZN,SZN") + Rows("DLDFPer", "HO,DJCL,ZN,SZN");
  EXPECT_FALSE(late_fee::Store("202603", "0002", "5").stored);
  EXPECT_EQ(Rows("DLDF", "HO,ZN,SZN") + Rows("DLDFPer", "HO,DJCL,ZN,SZN"), before);
}

}  // namespace
