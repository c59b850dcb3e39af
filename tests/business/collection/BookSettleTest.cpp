// Batch settlement of card books, its cancellation, the review of a
// month's collections and its cancellation, from the book list's commands;
// and the balances carried into the next year.
#include <gtest/gtest.h>

#include "business/billing/BookList.h"
#include "business/model/DlCarry.h"
#include "tests/business/collection/SettleFixture.h"

namespace {

class BookSettleTest : public SettleTest {
 protected:
  void SetUp() override {
    SettleTest::SetUp();
    SetRights({"1016", "1017", "1018", "1019"});
    InstallCollectionHooks();
    Customer("0001", "J1", "01001");
    Customer("0002", "J2", "01001");
    Customer("0003", "J3", "01002");
    Record("0001", "J1", "202601", 100, {70, 30}, 10);
    Record("0001", "J1", "202602", 50, {50});
    Record("0002", "J2", "202602", 40, {40});
    Record("0002", "J2", "202603", 33.33, {11.11, 22.22});
    Exec("UPDATE DLDF SET OPNO1='',T1='' WHERE HO='0002' AND MT='202603'");  // not computed
    Record("0003", "J3", "202601", 20, {20}, 0, "01002");
  }
  void Run(int command, const std::vector<std::string>& books, const std::string& month = "") {
    ASSERT_TRUE(GetBookCollectionHook());
    GetBookCollectionHook()(command, books, month);
  }
  std::string State() { return Rows("DLDF", "HO,MT,OPNO2,T2,BC1,OPNO4"); }
  void As(const char* op) { app_->m_session.m_sOperatorNo = op; }
};

TEST_F(BookSettleTest, ConfirmingTheYearSettlesComputedRecordsOfTheBookOnly) {
  using namespace bookcmd;
  const std::string before = State();
  // No to the uncomputed record skips the whole book.
  Messages().Push(Ans::No);
  Run(kConfirmYear, {"01001"});
  EXPECT_EQ(Messages().Texts().back(), "<01001>卡本03月有些用户的电量电费单还没有计费，此卡本要执行吗？");
  EXPECT_EQ(State(), before);
  Messages().Push(Ans::Yes);
  Run(kConfirmYear, {"01001"});
  EXPECT_EQ(State(),
            "0001|202601|101|20260131|110.00||\n0001|202602|101|20260228|50.00||\n0002|202602|101|20260228|40.00||\n"
            "0002|202603|||0.00||\n0003|202601|||0.00||\n");
  EXPECT_EQ(PartsAstray(), "");
  EXPECT_EQ(Rows("DLDFPer", "HO,MT,DJCL,T2,BC1"),
            "0001|202601|01|20260131|77.00|\n0001|202601|02|20260131|33.00|\n0001|202602|01|20260228|50.00|\n"
            "0002|202602|01|20260228|40.00|\n0002|202603|01||0.00|\n0002|202603|02||0.00|\n"
            "0003|202601|01||0.00|\n");
  // A month of a book with all records computed asks nothing.
  Run(kConfirmMonth, {"01002"}, "01");
  EXPECT_EQ(Rows("DLDF", "HO,OPNO2,T2") .find("0003|101|20260131|") != std::string::npos, true);
  EXPECT_EQ(Messages().Shown().size(), 2u);
}

TEST_F(BookSettleTest, ReviewStampsOnlyTheBookAndCancellingPassesOverReviewedAndOthers) {
  using namespace bookcmd;
  // 0001 of January at the counter with prepayment, the rest of the book in
  // full; 0003 by another operator.
  Prepay("J1", "0105", 1, 1, 200);
  CounterInput in;
  in.date = "20260210";
  ASSERT_TRUE(SettleAtCounter("J1", in));
  Messages().Push(Ans::Yes);
  Run(kConfirmYear, {"01001"});
  As("102");
  Run(kConfirmMonth, {"01002"}, "01");
  As("101");
  ASSERT_EQ(Count("SELECT COUNT(*) FROM YSBook WHERE F=-2 AND OPNO1=''"), 2);

  // The review of February covers the book's collections made in February.
  Run(kReviewMonth, {"01001"}, "02");
  EXPECT_EQ(State(),
            "0001|202601|101|20260210|0.00|101|\n0001|202602|101|20260210|0.00|101|\n"
            "0002|202602|101|20260228|40.00|101|\n0002|202603|||0.00||\n0003|202601|102|20260131|20.00||\n");
  EXPECT_EQ(Count("SELECT COUNT(*) FROM YSBook WHERE F=-2 AND OPNO1='101'"), 2);
  // Nothing was collected in March.
  const std::string reviewed = State();
  Run(kReviewMonth, {"01001", "01002"}, "03");
  EXPECT_EQ(State(), reviewed);

  // Cancelling the year: asked about the reviewed ones, passes over them
  // and over another operator's settlement.
  Messages().Push({Ans::Yes, Ans::Yes});
  Run(kCancelYear, {"01001", "01002"});
  EXPECT_EQ(Messages().Texts(), (std::vector<std::string>{
                                    "<01001>卡本03月有些用户的电量电费单还没有计费，此卡本要执行吗？",
                                    "<01001>卡本02月的某些电量电费单的收费已被复核，此卡本要执行吗？",
                                    "<01002>卡本01月有些用户的收费员不是当前操作员，此卡本要执行吗？",
                                }));
  EXPECT_EQ(State(), reviewed);

  // Another operator's cancellation of the review removes nothing.
  As("102");
  Run(kCancelReviewYear, {"01001"});
  EXPECT_EQ(State(), reviewed);
  As("101");
  Run(kCancelReviewMonth, {"01001"}, "02");
  EXPECT_EQ(Count("SELECT COUNT(*) FROM DLDF WHERE OPNO4<>''"), 0);
  EXPECT_EQ(Count("SELECT COUNT(*) FROM YSBook WHERE F=-2 AND OPNO1<>''"), 0);
  Run(kCancelYear, {"01001"});
  EXPECT_EQ(State(),
            "0001|202601|||0.00||\n0001|202602|||0.00||\n0002|202602|||0.00||\n0002|202603|||0.00||\n"
            "0003|202601|102|20260131|20.00||\n");
  EXPECT_EQ(Count("SELECT COUNT(*) FROM YSBook WHERE F=-2"), 0);
  EXPECT_EQ(PartsAstray(), "");
  EXPECT_NEAR(CYSBookRec::GetBalance("J1"), 200, 1e-9);

  // One record: refused when reviewed, silent for another's.
  Run(kConfirmMonth, {"01001"}, "01");
  Run(kReviewMonth, {"01001"}, "01");
  Messages().Clear();
  Messages().Push({Ans::Ok, Ans::Ok});
  for (const char* key : {"0001/202601", "0003/202601", "0009/202601"}) {
    CDlDfRec r;
    r.HO = std::string(key, 4), r.MT = key + 5;
    r.CancelSettlement();
  }
  EXPECT_EQ(Messages().Texts(), (std::vector<std::string>{"0001用户01月份的电费结算已被101操作员复核！",
                                                          "0009用户01月份的电量电费记录不存在！"}));
  EXPECT_EQ(Rows("DLDF", "HO,MT,OPNO2") .find("0003|202601|102|") != std::string::npos, true);
}

TEST_F(BookSettleTest, WithoutTheRightTheCommandDoesNothing) {
  SetRights({});
  const std::string before = State();
  Run(bookcmd::kConfirmYear, {"01001", "01002"});
  EXPECT_EQ(State(), before);
  EXPECT_TRUE(Messages().Shown().empty());
}

TEST_F(BookSettleTest, CarryForwardTwiceGivesTheSameBalances) {
  CVyDatabase& prev = MakePreviousYear();
  auto on = [&](const std::string& sql) { ASSERT_TRUE(prev.ExecSQL(sql)) << sql; };
  on("INSERT INTO KBook(KNO,NA) VALUES('01001','a')");
  on("INSERT INTO UserRest(JO,DfRest) VALUES('J1',3.40)");
  on("INSERT INTO UserRest(JO,DfRest) VALUES('J2',-1)");
  Customer("0001", "J1", "01001", 0, &prev);
  Record("0001", "J1", "202511", 120.47, {120.47}, 0, "01001", &prev);
  on("UPDATE DLDF SET OPNO2='101',T2='20251120',BC1=120");
  // A receipt of 100 and a use of 30: 70 left (F x MY would give 40).
  for (const char* row : {"'J1','1101','P','','',1,1,100", "'J1','1120','F','0001','202511',1,-2,30",
                          "'J2','1101','P','','',2,1,5", "'J2','1102','R','','',1,-1,5", "'J3','1103','P','','',1,1,8"})
    on(std::string("INSERT INTO YSBook(JO,T,FPO,HO,MT,Rn,F,MY,OPNO0,OPNO1) VALUES(") + row + ",'101','101')");
  for (int run = 0; run < 2; ++run) {
    EXPECT_TRUE(DlCarryForward(0, "1", &prev, &db(), {}));
    EXPECT_EQ(Rows("UserRest", "JO,DfRest"), "J1|3.87|\n");
    EXPECT_EQ(Rows("YSBook", "JO,T,Rn,F,MY,OPNO1"), "J1|0101|-1|1|70.00|101|\nJ2|0101|-2|0|0.00|101|\n"
                                                     "J3|0101|-3|1|8.00|101|\n");
  }
  EXPECT_EQ(CYSBookRec::GetNextSerial("0101"), 1);
  EXPECT_NEAR(CYSBookRec::GetBalance("J1"), 70, 1e-9);
  EXPECT_NEAR(CDlDfRec::GetCarriedBalance("J1"), 3.87, 1e-9);
}

}  // namespace
