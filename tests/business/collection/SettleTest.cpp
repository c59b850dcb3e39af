// Settlement at the counter on real year files: the split between
// prepayment and cash, spreading and numbering, the late fee, the checks,
// the one transaction of a write, and the prepayment ledger.
#include <gtest/gtest.h>

#include "tests/business/collection/SettleFixture.h"

namespace {

// Checks settlement at two levels. The arithmetic of splitting, spreading and late fees runs on
// records built in memory, while the later tests take whole settlements through the database and
// compare the charge records, their parts and the prepayment ledger row by row. The steps build on
// one another: totals are computed first, payments are then spread over the records, and only
// after that is the set verified and written. The rounding parameter and the queue of message
// answers are shared state, so a test sets them before the call that uses them.
CDlDfRec Rec(const std::string& ho, double dldf, double ye = 0, const std::string& fpo = "") {
  CDlDfRec r;
  r.HO = ho, r.MT = "202603", r.JO = "J1";
  r.DLDF = dldf, r.YE = ye, r.FPO = fpo;
  return r;
}

TEST_F(SettleTest, PrecisionRemainderAndTheSplitBetweenPrepaymentAndCash) {
  // The parameter gives the smallest unit of cash as a power of ten: 0 means whole units, -1
  // tenths and -2 hundredths. The remainder is what lies below that unit and keeps the sign of the
  // amount.
  struct {
    int precision;
    double amount, remainder;
  } rem[] = {{0, 123.45, 0.45}, {-1, 123.45, 0.05}, {-2, 123.45, 0}, {0, -123.45, -0.45}, {0, 5, 0}};
  for (const auto& c : rem) {
    DlRecParams().m_nParams[13] = c.precision;
    EXPECT_NEAR(CDlDfRec::GetPrecisionRemainder(c.amount), c.remainder, 1e-9) << c.precision << " " << c.amount;
  }
  // The split below expects cash in whole units, so the last value of the loop must not stay in
  // force.
  DlRecParams().m_nParams[13] = 0;
  // Prepayment first covers the odd part, so that cash comes out whole: of 50.30 only 49.45 is
  // used and 74.00 is paid. If it cannot cover the odd part it is used up, and the rest is cut
  // down: 123.45 - 0.30 gives 123.00 in cash. A negative balance counts as nothing.
  struct {
    double due, prev, prepay, used, cash;
  } split[] = {
      {123.45, 0, 50.30, 49.45, 74.00}, {123.45, 0, 0.30, 0.30, 123.00}, {123.45, 0, 200, 123.45, 0},
      {120.00, 3.45, 0, 0, 123.00},     {123.45, 0, -5, 0, 123.00},
      // A credit brought forward larger than the charges spends no prepayment.
      {10.00, -15.00, 40, 0, -5.00},
  };
  for (const auto& c : split) {
    SettlementTotals t;
    t.chargesDue = c.due, t.prevBalance = c.prev, t.prepayBalance = c.prepay;
    CDlDfRec::ComputeSettlementAmounts(t);
    EXPECT_NEAR(t.prepayUsed, c.used, 0.001) << c.due << " " << c.prepay;
    EXPECT_NEAR(t.cashPaid, c.cash, 0.001) << c.due << " " << c.prepay;
  }
}

TEST_F(SettleTest, SpreadingPaysTheCarrierLastAndNumbersInvoices) {
  struct {
    // The number goes in as the first to use and comes back as the next one free. After 9999 there
    // is no further number of four digits, so A keeps its old one and nothing comes back.
    const char* invoice;
    double prepay, cash;
    const char* expect;  // HO:FPO:BC2:BC1 in record order
    const char* back;
  } cases[] = {
      {"0000000009", 0, 110, "A:0000000011:0.00:60.00 B:0000000009:0.00:30.00 C:0000000010:0.00:20.00 ",
       "0000000012"},
      {"9998", 0, 110, "A:OLD:0.00:60.00 B:9998:0.00:30.00 C:9999:0.00:20.00 ", ""},
      {"", 40, 70, "A:OLD:0.00:60.00 B::30.00:0.00 C::10.00:10.00 ", ""},
      // Paid up to the next whole unit: the excess stays on the record paid last.
      {"", 0, 111, "A:OLD:0.00:61.00 B::0.00:30.00 C::0.00:20.00 ", ""},
      {"", 0, 50, "A:OLD:0.00:0.00 B::0.00:30.00 C::0.00:20.00 ", ""},
  };
  for (const auto& c : cases) {
    // A stands first but carries the balance of 10 brought forward, so payment runs B, C, A. With
    // 40 of prepayment B takes 30 and C 10, and cash pays the rest. When the money runs short, A
    // goes without.
    std::vector<CDlDfRec> recs = {Rec("A", 50, 10, "OLD"), Rec("B", 30), Rec("C", 20)};
    SettlementTotals t;
    t.prepayUsed = c.prepay, t.cashPaid = c.cash;
    std::string invoice = c.invoice;
    CDlDfRec::AllocatePayments(recs, t, "101", invoice);
    std::string out;
    for (const CDlDfRec& r : recs) out += Format("%s:%s:%.2f:%.2f ", r.HO.c_str(), r.FPO.c_str(), r.BC2, r.BC1);
    EXPECT_EQ(out, c.expect) << c.invoice << " " << c.cash;
    EXPECT_EQ(invoice, c.back);
  }
}

// Half of 6.67 and of 3.33 cannot both be rounded freely: the shares 3.33 and 1.67 must add up to
// exactly the 5.00 received. A record without a share uses up no receipt number.
TEST_F(SettleTest, LateFeeReceivedInPartIsSharedAndNumbered) {
  struct {
    double paid;
    const char* expect;
  } cases[] = {{5.00, "3.33:0000000001 1.67:0000000002 0.00: "}, {10.00, "6.67:0000000001 3.33:0000000002 0.00: "},
               {0, "0.00: 0.00: 0.00: "}};
  for (const auto& c : cases) {
    std::vector<CDlDfRec> recs = {Rec("A", 6670), Rec("B", 3330), Rec("C", 100)};
    // The two dates lie one day apart, which makes the fee a thousandth of the charge. C has FL 0
    // and takes no part.
    for (CDlDfRec& r : recs) r.T[3] = "20260301", r.T[2] = "20260302", r.FL = r.HO == "C" ? 0 : 1;
    // The shares expected above hold only for these fees, so the test stops if they differ.
    ASSERT_NEAR(recs[0].GetLateFee(), 6.67, 1e-9);
    ASSERT_NEAR(recs[1].GetLateFee(), 3.33, 1e-9);
    SettlementTotals t;
    t.lateFeeDue = 10, t.lateFeePaid = c.paid;
    std::string receipt = "0000000001";
    CDlDfRec::DistributeLateFee(recs, t, receipt);
    std::string out;
    for (const CDlDfRec& r : recs) out += Format("%.2f:%s ", r.ZN, r.ZNO.c_str());
    EXPECT_EQ(out, c.expect) << c.paid;
  }
}

// Follows one settlement number through settling, a second attempt, cancelling and settling again.
TEST_F(SettleTest, ASettlementWritesRecordsPartsAndUsesAndCancelsWhole) {
  Customer("0001", "J1");
  Record("0001", "J1", "202601", 100, {60, 40}, 23.45);  // 123.45
  Record("0001", "J1", "202602", 50, {50});
  Exec("INSERT INTO UserRest(JO,DfRest) VALUES('J1',3.40)");
  Prepay("J1", "0301", 1, 1, 100);
  Prepay("J1", "0302", 1, 1, 50, false);
  // Only the entry with a second operator counts, so the 50 is not available.
  EXPECT_NEAR(CYSBookRec::GetBalance("J1"), 100, 1e-9);
  // 176.85 due: 99.85 from prepayment, 77 cash.
  ASSERT_TRUE(SettleAtCounter("J1"));
  EXPECT_EQ(Messages().Shown().size(), 0u);
  // 202602 is paid first, entirely from prepayment, and gets the first invoice number. 202601
  // carries the 3.40 and takes 49.85 + 77.00 = 126.85, which is 123.45 + 3.40.
  EXPECT_EQ(Rows("DLDF", "HO,MT,OPNO2,T2,FPO,YE,BC1,BC2"),
            "0001|202601|101|20260320|0000000002|3.40|77.00|49.85|\n"
            "0001|202602|101|20260320|0000000001|0.00|0.00|50.00|\n");
  EXPECT_EQ(PartsAstray(), "");
  // Invoice numbers follow the order of payment, but the serials of the uses follow the order of
  // the records, so 202601 has serial 1 with the second invoice.
  EXPECT_EQ(Rows("YSBook", "JO,T,FPO,HO,MT,Rn,F,MY,OPNO0,OPNO1"),
            "J1|0301|P1|||1|1|100.00|101|102|\nJ1|0302|P1|||1|1|50.00|101||\n"
            "J1|0320|0000000001|0001|202602|2|-2|50.00|101||\nJ1|0320|0000000002|0001|202601|1|-2|49.85|101||\n");
  // The use counts at once: the advance cannot pay a second time.
  EXPECT_NEAR(CYSBookRec::GetBalance("J1"), 0.15, 1e-9);
  EXPECT_NEAR(CDlDfRec::GetCarriedBalance("J1"), 0, 1e-9);
  std::vector<CUserInfoRec> users;
  std::vector<CDlDfRec> recs;
  // The answer must be queued before the call, which shows a message when nothing is left to
  // settle.
  Messages().Push(Ans::Ok);
  EXPECT_EQ(CDlDfRec::SettleAccount("J1", users, recs), 0);
  EXPECT_EQ(Messages().Texts().back(), "结算号(J1)无可供结算的电费记录！");

  // Cancelling keeps the invoice numbers and removes the uses.
  for (const char* mt : {"202601", "202602"}) {
    // Cancelling works on one record, so both months have to be cancelled to undo the settlement.
    CDlDfRec r;
    r.HO = "0001", r.MT = mt;
    r.CancelSettlement();
  }
  EXPECT_EQ(Rows("DLDF", "HO,MT,OPNO2,T2,FPO,YE,BC1,BC2"),
            "0001|202601|||0000000002|0.00|0.00|0.00|\n0001|202602|||0000000001|0.00|0.00|0.00|\n");
  EXPECT_EQ(Rows("DLDFPer", "HO,MT,DJCL,T2,BC1,BC2,YE"),
            "0001|202601|01||0.00|0.00|0.00|\n0001|202601|02||0.00|0.00|0.00|\n0001|202602|01||0.00|0.00|0.00|\n");
  EXPECT_EQ(Count("SELECT COUNT(*) FROM YSBook WHERE F=-2"), 0);
  // With the uses gone the advance is back in full.
  EXPECT_NEAR(CYSBookRec::GetBalance("J1"), 100, 1e-9);

  // Paying up to the next whole unit leaves a credit for next time.
  Exec("DELETE FROM YSBook");
  // The ledger is empty now, so the whole 176.85 falls to cash. Paying 177 leaves -0.15, a
  // negative balance being the customer's credit.
  CounterInput in;
  in.cash = 177;
  ASSERT_TRUE(SettleAtCounter("J1", in));
  EXPECT_NEAR(Num("SELECT SUM(BC1) FROM DLDF"), 177, 1e-9);
  EXPECT_NEAR(CDlDfRec::GetCarriedBalance("J1"), -0.15, 1e-9);
  EXPECT_EQ(PartsAstray(), "");
}

TEST_F(SettleTest, RefusedSettlementsWriteNothing) {
  Customer("0001", "J1");
  Customer("0002", "J2", "01001", 2);
  Customer("0003", "J3");
  Record("0001", "J1", "202601", 100, {100});
  Record("0001", "J1", "202602", 80, {80});
  Record("0002", "J2", "202601", 10);
  Record("0003", "J3", "202601", 10);
  Exec("UPDATE DLDF SET OPNO1='',T1='' WHERE HO='0003'");
  std::vector<CUserInfoRec> users;
  std::vector<CDlDfRec> recs;
  // One answer for each refusal below. The list of texts at the end checks that they came in this
  // order.
  Messages().Push({Ans::Ok, Ans::Ok, Ans::Ok, Ans::Ok, Ans::Ok});
  EXPECT_EQ(CDlDfRec::SettleAccount("J2", users, recs), 0);
  EXPECT_TRUE(users.empty() && recs.empty());
  EXPECT_FALSE(SettleAtCounter("J3"));
  // Taken before the other workstation settles, to prove at the end that its settlement did change
  // the rows.
  const std::string before = Rows("DLDF", "HO,MT,OPNO2,BC1,BC2") + Rows("DLDFPer", "HO,MT,T2,BC1");

  // A set loaded before another workstation settled one of its records.
  ASSERT_EQ(CDlDfRec::SettleAccount("J1", users, recs), 2);
  SettlementTotals t;
  CDlDfRec::PrepareSettlement("20260320", recs, t, 0, 0);
  CDlDfRec::ComputeSettlementAmounts(t);
  std::string inv = "1";
  CDlDfRec::AllocatePayments(recs, t, "101", inv);
  // The set as it was after spreading. A refused write must hand it back unchanged, so that the
  // cashier's figures still hold.
  const std::vector<CDlDfRec> loaded = recs;
  CDlDfRec other;
  other.HO = "0001", other.MT = "202602";
  // The second workstation is played by signing the session over to another operator and back.
  app_->m_session.m_sOperatorNo = "102";
  ASSERT_TRUE(other.SettleInFull("20260319"));
  app_->m_session.m_sOperatorNo = "101";
  const std::string settled = Rows("DLDF", "HO,MT,OPNO2,BC1,BC2") + Rows("DLDFPer", "HO,MT,T2,BC1");
  // Checking and writing refuse independently, since a record can be settled between the two.
  // 202601 is still open, but it is not written either: the set goes through whole or not at all.
  EXPECT_FALSE(CDlDfRec::VerifySettlement("J1", recs, t));
  EXPECT_FALSE(CDlDfRec::WriteSettlement(recs, {}));
  EXPECT_EQ(Rows("DLDF", "HO,MT,OPNO2,BC1,BC2") + Rows("DLDFPer", "HO,MT,T2,BC1"), settled);
  ASSERT_EQ(recs.size(), loaded.size());
  EXPECT_TRUE(recs[0].IsEqual(loaded[0]) && recs[1].IsEqual(loaded[1]));
  // Not enough prepayment for what the set uses.
  recs[0].BC2 = 5;
  EXPECT_FALSE(CDlDfRec::WriteSettlement({recs[0]}, {}));
  EXPECT_EQ(Rows("DLDF", "HO,MT,OPNO2,BC1,BC2") + Rows("DLDFPer", "HO,MT,T2,BC1"), settled);
  EXPECT_EQ(Messages().Texts(), (std::vector<std::string>{
                                    "此结算号中含非坐收用户！(0002|2)",
                                    "用户0003、202601月份的电费还未计算，此次电费结算失败！",
                                    "用户0001、202602月份的电量电费记录已被结算，此次电费结算失败！",
                                    "用户0001、202602月份的电量电费记录已被结算，此次电费结算失败！",
                                    "此用户的预收款不足，此次电费结算失败！",
                                }));
  EXPECT_NE(before, settled);
}

TEST_F(SettleTest, LedgerBalanceSerialsAndEquality) {
  Prepay("J1", "0301", 1, 1, 100);
  Prepay("J1", "0301", 2, 1, 50, false);
  EXPECT_NEAR(CYSBookRec::GetBalance("J1"), 100, 1e-9);
  // A use lowers the balance without a second operator, but a refund does not: 100 - 30 = 70, with
  // the 50 and the 20 left out.
  Exec("INSERT INTO YSBook(JO,T,FPO,HO,MT,Rn,F,MY,OPNO0,OPNO1) VALUES('J1','0305','9','0001','202602',1,-2,30,'101','')");
  Prepay("J1", "0306", 1, -1, 20, false);
  EXPECT_NEAR(CYSBookRec::GetBalance("J1"), 70, 1e-9);
  EXPECT_NEAR(CYSBookRec::GetBalance("J2"), 0, 1e-9);
  // Serials run per day, across settlement numbers, and go on from the highest one. A negative
  // serial is no starting point, so the day with -3 begins at 1 again.
  EXPECT_EQ(CYSBookRec::GetNextSerial("0307"), 1);
  Prepay("J2", "0307", 7, 1, 1);
  EXPECT_EQ(CYSBookRec::GetNextSerial("0307"), 8);
  Prepay("J2", "0101", -3, 1, 1);
  EXPECT_EQ(CYSBookRec::GetNextSerial("0101"), 1);

  CVyDbRd rd(0, 0, 0, &db());
  ASSERT_TRUE(rd.OpenSql(CYSBookRec::GetSelectSql(rd, &db()) + "Where T='0305'"));
  CYSBookRec e, f;
  e.ReadRow(rd);
  EXPECT_EQ(Format("%s|%s|%s|%s|%s|%d|%d|%.2f", e.JO.c_str(), e.T.c_str(), e.FPO.c_str(), e.HO.c_str(), e.MT.c_str(),
                   e.Rn, e.F, e.MY),
            "J1|0305|9|0001|202602|1|-2|30.00");
  // Amounts are compared with a tolerance that swallows 0.000001, while a difference in a text
  // column counts.
  f = e;
  f.MY += 0.000001;
  EXPECT_TRUE(e.IsEqual(f));
  f.OPNO1 = "1";
  EXPECT_TRUE(e != f);
  // The quote has to be doubled in the statement, or the insert would fail.
  e.JO = "O'X";
  e.Rn = 9;
  ASSERT_TRUE(db().ExecSQL(e.GetInsertSql()));
  EXPECT_EQ(Count("SELECT COUNT(*) FROM YSBook WHERE JO='O''X'"), 1);
}

TEST_F(SettleTest, CarriedBalanceSumsTheRemaindersOfTheYear) {
  Exec("INSERT INTO UserRest(JO,DfRest) VALUES('J1',3.40)");
  Record("0001", "J1", "202601", 120.47);
  Record("0001", "J1", "202602", 99);  // open: no part of it
  // The settled record leaves 120.47 - 120 = 0.47, which with 3.40 makes 3.87. The late fee is no
  // part of it, nor is YE, which is itself an amount brought forward.
  Exec("UPDATE DLDF SET OPNO2='101',T2='20260120',BC1=120,ZN=5,YE=7 WHERE MT='202601'");
  EXPECT_NEAR(CDlDfRec::GetCarriedBalance("J1"), 3.87, 1e-9);
  // Several opening rows for one number are added up: 3.40 - 1.00 + 0.47 = 2.87.
  Exec("INSERT INTO UserRest(JO,DfRest) VALUES('J1',-1.00)");
  EXPECT_NEAR(CDlDfRec::GetCarriedBalance("J1"), 2.87, 1e-9);
  EXPECT_NEAR(CDlDfRec::GetCarriedBalance("J9"), 0, 1e-9);
}

}  // namespace
