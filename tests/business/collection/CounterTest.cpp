// What the collection counter decides without its window: the settlement
// date, the Enter walk, the checks of the typed amounts and numbers, the
// numbers it keeps, and one settlement from its loading to its write.
#include <gtest/gtest.h>

#include "business/collection/Counter.h"
#include "tests/business/collection/SettleFixture.h"

using vy::test::Messages;
using Ans = vy::ui::Answer;

namespace {

using namespace counter;

TEST(CounterRules, EnterWalksTheTypedBoxesInACircle) {
  struct {
    int from;
    bool writable;
    int to;
  } walk[] = {{kTendered, false, kInvoice}, {kInvoice, false, kReceipt}, {kReceipt, false, kLateFee},
              {kLateFee, false, kCash},     {kCash, false, kTendered},   {kNumber, true, kConfirmNumber},
              {kNumber, false, 0},          {kList, false, 0},           {kChargesDue, false, 0}};
  for (const auto& w : walk) EXPECT_EQ(GetCounterEnterTarget(w.from, w.writable), w.to) << w.from;
  // Five times from the tendered box round to it again.
  std::vector<int> seen = {kTendered};
  for (int i = 0; i < 5; ++i) seen.push_back(GetCounterEnterTarget(seen.back(), false));
  EXPECT_EQ(seen, (std::vector<int>{1190, 1178, 1185, 1188, 1181, 1190}));
}

TEST(CounterRules, SettlementDateOutsideTheDataYearIsAskedFor) {
  EXPECT_EQ(GetCounterDate(2026, 3, 5, 2026).date, "20260305");
  EXPECT_EQ(GetCounterDate(2026, 3, 5, 2026).question, "");
  const CounterDate after = GetCounterDate(2027, 3, 15, 2026);
  EXPECT_EQ(after.date, "20261231");
  EXPECT_EQ(after.question,
            "    当前时间是：2027年3月15日,已不在本年度内，若要继续收费的话，\n系统只能以2026年12月31日为收费日，继续吗？");
  const CounterDate before = GetCounterDate(2025, 12, 30, 2026);
  EXPECT_EQ(before.date, "20260101");
  EXPECT_NE(before.question.find("2026年1月1日为收费日"), std::string::npos);
}

TEST(CounterRules, AmountTexts) {
  EXPECT_EQ(CounterAmountText(74.0), "74");
  EXPECT_EQ(CounterAmountText(0), "0");
  EXPECT_EQ(CounterAmountText(1234.5), "1234.5");
  EXPECT_EQ(CounterAmountText(-0.55), "-0.55");
}

class CounterTest : public SettleTest {
 protected:
  // A counter customer of two unsettled months under J1, a reviewed
  // prepayment of 50.30 and a balance of 3.45 brought forward.
  void TwoMonths() {
    Customer("000001", "J1");
    Record("000001", "J1", "202601", 60, {40, 20});
    Record("000001", "J1", "202602", 60, {60});
    Prepay("J1", "0110", 1, 1, 50.30);
    Exec("INSERT INTO UserRest(JO,DfRest) VALUES('J1',3.45)");
  }
};

TEST_F(CounterTest, TypedAmountsAndNumbersAreChecked) {
  DlRecParams().m_nParams[10] = 10;
  DlRecParams().m_nParams[20] = 4;
  struct {
    double cash;
    const char* refusal;
  } amounts[] = {{123, ""}, {124, ""}, {123.40, "实收电费不正确！"}, {123.45, ""}, {100, "实收电费不正确！"}};
  for (const auto& a : amounts) {
    SettlementTotals t;
    t.chargesDue = 123.45;
    t.cashPaid = a.cash;
    ComputeCounterArithmetic(t);
    EXPECT_EQ(CheckCounterAmounts(t), a.refusal) << a.cash;
  }
  struct {
    const char* invoice;
    const char* receipt;
    const char* refusal;
  } numbers[] = {{"", "", ""},
                 {"0000000001", "0001", ""},
                 {"000000001", "0001", "发票号码不正确！"},
                 {"9999999999", "", "发票号码不正确！"},
                 {"ABCDEFGHIJ", "", "发票号码不正确！"},
                 {"A000000001", "001", "违约金收款单号码不正确！"},
                 {"", "9999", "违约金收款单号码不正确！"}};
  for (const auto& n : numbers) EXPECT_EQ(CheckCounterNumbers(n.invoice, n.receipt), n.refusal) << n.invoice;

  std::vector<std::string> params = {"x"};
  InitCounterParams(params);
  EXPECT_EQ(params, (std::vector<std::string>{"0000000001", "0001", "1", "0", "0"}));
  RememberTypedNumbers(params, "000000005", "0005");  // one short; receipts not overprinted
  EXPECT_EQ(params[0], "0000000001");
  EXPECT_EQ(params[1], "0001");
  RememberTypedNumbers(params, "0000000005", "0005");
  EXPECT_EQ(params[0], "0000000005");
  // A number that ran out is kept empty, never the last one printed.
  RememberSettledNumbers(params, "", "0009");
  EXPECT_EQ(params[0], "");
  EXPECT_EQ(params[1], "0001");
}

TEST_F(CounterTest, LoadRemoveAndPayOnce) {
  TwoMonths();
  CCounterSettlement s;
  s.date = "20260320";
  ASSERT_EQ(s.Load("J1"), 2);
  s.Recompute();
  EXPECT_NEAR(s.totals.prevBalance, 3.45, 1e-9);
  EXPECT_NEAR(s.totals.chargesDue, 120, 1e-9);
  EXPECT_NEAR(s.totals.prepayBalance, 50.30, 1e-9);
  EXPECT_NEAR(s.totals.prepayUsed, 50.30 - 0.85, 1e-9);  // the cash is whole: 74
  EXPECT_NEAR(s.totals.cashPaid, 74, 1e-9);

  // Removing the record that carries the balance brought forward drops it.
  CCounterSettlement r = s;
  ASSERT_TRUE(r.Remove(0));
  EXPECT_NEAR(r.totals.prevBalance, 0, 1e-9);
  EXPECT_NEAR(r.totals.chargesDue, 60, 1e-9);
  EXPECT_FALSE(r.Remove(0));  // never the last one

  // Refused amount: nothing changes, the numbers stay.
  std::string invoice = "0000001", receipt = "0000001";
  s.SetTyped(70.5, 0, 100);
  Messages().Push(Ans::Ok);
  EXPECT_EQ(s.Pay(invoice, receipt), CounterPayResult::Refused);
  EXPECT_EQ(Messages().Texts().back(), "实收电费不正确！");
  EXPECT_EQ(invoice, "0000001");

  // Another workstation settled a month meanwhile: refused, nothing written.
  s.SetTyped(74, 0, 100);
  Exec("UPDATE DLDF SET OPNO2='102',T2='20260319' WHERE MT='202602'");
  Messages().Push(Ans::Ok);
  EXPECT_EQ(s.Pay(invoice, receipt), CounterPayResult::Refused);
  EXPECT_EQ(Messages().Texts().back(), "用户000001、202602月份的电量电费记录已被结算，此次电费结算失败！");
  EXPECT_EQ(invoice, "0000001");
  for (const CDlDfRec& rec : s.records) EXPECT_EQ(rec.FPO, "") << rec.MT;
  EXPECT_EQ(Count("SELECT COUNT(*) FROM DLDF WHERE OPNO2='101'"), 0);
  EXPECT_EQ(Count("SELECT COUNT(*) FROM YSBook WHERE F=-2"), 0);

  Exec("UPDATE DLDF SET OPNO2='',T2='' WHERE MT='202602'");
  EXPECT_EQ(s.Pay(invoice, receipt), CounterPayResult::Committed);
  EXPECT_EQ(invoice, "0000003");
  EXPECT_EQ(receipt, "0000001");  // no late fee due
  EXPECT_EQ(Count("SELECT COUNT(*) FROM DLDF WHERE OPNO2='101' AND T2='20260320'"), 2);
  EXPECT_NEAR(Num("SELECT SUM(BC1) FROM DLDF"), 74, 1e-9);
  EXPECT_NEAR(Num("SELECT SUM(MY) FROM YSBook WHERE F=-2"), 49.45, 1e-9);
  // The carrier is paid last and gets the last invoice number.
  EXPECT_EQ(s.records[0].FPO, "0000002");
  // The same set again is refused: it counts once.
  Messages().Push(Ans::Ok);
  EXPECT_EQ(s.Pay(invoice, receipt), CounterPayResult::Refused);
  EXPECT_EQ(Count("SELECT COUNT(*) FROM YSBook WHERE F=-2"), 1);
  EXPECT_EQ(PartsAstray(), "");
}

// Whatever the split proposes, typed back as the boxes show it, settles,
// and leaves the balance the form showed: the next balance brought forward
// is that balance and the prepayment is spent by what was proposed.
TEST_F(CounterTest, EveryProposalSettlesAndLeavesTheBalanceItShowed) {
  const std::vector<std::vector<double>> charges = {{123.45}, {0, 99.99}, {0.30}, {1000.05, 0.99}};
  const double carried[] = {0, 3.45, -0.55, -200};
  const double prepay[] = {0, 0.30, 0.45, 50.30, 5000};
  int n = 0;
  for (int precision : {2, 1, 0, -1, -2})
    for (const auto& months : charges)
      for (double rest : carried)
        for (double y : prepay) {
          DlRecParams().m_nParams[13] = precision;
          const std::string ho = Format("%06d", ++n), jo = Format("J%d", n);
          Customer(ho, jo);
          for (size_t m = 0; m < months.size(); ++m) Record(ho, jo, Format("20260%d", int(m) + 1), months[m]);
          if (rest != 0) Exec(Format("INSERT INTO UserRest(JO,DfRest) VALUES('%s',%.2f)", jo.c_str(), rest));
          if (y != 0) Prepay(jo, "0110", n, 1, y);
          const std::string what = Format("precision %d, charges %.2f%s, carried %.2f, prepayment %.2f", precision,
                                          months[0], months.size() > 1 ? Format("+%.2f", months[1]).c_str() : "",
                                          rest, y);
          CCounterSettlement s;
          s.date = "20260320";
          ASSERT_EQ(s.Load(jo), int(months.size())) << what;
          const SettlementTotals proposed = s.totals;
          s.SetTyped(StrToDouble(CounterAmountText(proposed.cashPaid)), StrToDouble(CounterAmountText(0)), 0);
          EXPECT_NEAR(s.totals.newBalance, proposed.newBalance, 0.001) << what;
          std::string invoice, receipt;
          const size_t shown = Messages().Texts().size();
          ASSERT_EQ(s.Pay(invoice, receipt), CounterPayResult::Committed) << what;
          EXPECT_EQ(Messages().Texts().size(), shown) << what;
          EXPECT_NEAR(CDlDfRec::GetCarriedBalance(jo), proposed.newBalance, 0.001) << what;
          EXPECT_NEAR(CYSBookRec::GetBalance(jo), RoundTo(y - proposed.prepayUsed, 2), 0.001) << what;
        }
}

}  // namespace
