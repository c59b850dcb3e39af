// The collection detail sheet and the daily statistics on the worked
// example, through the report documents as the framework opens them.
#include <gtest/gtest.h>

#include "business/statistics/DfsqSheet.h"
#include "business/statistics/DfsqSum.h"
#include "tests/business/statistics/StatsFixture.h"

namespace {

namespace sh = dfsq_sheet;
namespace su = dfsq_sum;

// Brings a cell to two decimals, so that a comparison does not depend on how the column is scaled.
std::string Money(const std::string& cell) { return vy::Format("%.2f", StrToDouble(cell)); }

// Builds the worked example before each test. The amounts expected below come from H1 (60.00 due,
// paid in cash), H2 (40.00 due, 25.00 cash, 15.00 prepaid, 1.20 late fee) and H3 (45.00 due, paid
// in cash).
class CollectionReports : public StatsTest {
 protected:
  void SetUp() override {
    StatsTest::SetUp();
    BuildWorkedExample();
  }
  // The sheet of 0510-0511, every collector, the given payment mode.
  std::unique_ptr<StatData<CDfsqSheetReport>> Sheet(int mode = -1, const std::string& bank = "") {
    auto d = std::make_unique<StatData<CDfsqSheetReport>>(201);
    CDfsqSheetReport& r = d->GetReport();
    // The parameters are set before Open, which reads the rows by them; a change made later takes
    // effect with Requery. Mode -1 and an empty collector or bank set no limit.
    r.Param(sh::kFirst) = D10, r.Param(sh::kLast) = D11, r.Param(sh::kCollectorParam) = "";
    r.Param(sh::kMode) = vy::Format("%d", mode), r.Param(sh::kBank) = bank;
    d->Open();
    return d;
  }
  // "rows|due|cash|late" of a sheet, summed over its rows.
  static std::string Sums(const StatData<CDfsqSheetReport>& d) {
    // Adds the cells as shown, where an empty one counts as 0. The row count includes the blank
    // row of an empty sheet.
    double due = 0, cash = 0, late = 0;
    for (int i = 0; i < d.GetRowCount(); ++i)
      due += StrToDouble(d.Cell(i, sh::kDue)), cash += StrToDouble(d.Cell(i, sh::kCash)),
          late += StrToDouble(d.Cell(i, sh::kLate));
    return vy::Format("%d|%.2f|%.2f|%.2f", d.GetRowCount(), due, cash, late);
  }
  // Hides the column of a code in the stored form, as the template
  // properties do.
  void HideStored(int kind, int code) {
    // A shown column is stored as its code plus 100, a hidden one as the bare code. Only a stored,
    // shown column matches, so a second call changes nothing.
    Exec(vy::Format("UPDATE VyFormFormula SET nType=%d WHERE nFlag=%d AND nType=%d", code, kind, code + 100));
  }
  std::string Reviewers() { return Rows("DLDF", "HO,OPNO4"); }
};

TEST_F(CollectionReports, DetailSheetListsTheSettledRecordsByModeAndBank) {
  auto all = Sheet();
  // Due 145.00 less the 15.00 H2 paid from prepayment leaves 130.00 in cash.
  EXPECT_EQ(Sums(*all), "3|145.00|130.00|1.20");
  EXPECT_EQ(all->GetReport().RecordCountText(), "3");
  EXPECT_EQ(all->Cell(0, sh::kName), "户" + H1);  // by invoice number
  EXPECT_EQ(all->Cell(1, sh::kPrepay), "15.00");

  EXPECT_EQ(Sums(*Sheet(0)), "2|100.00|85.00|1.20");
  auto bank = Sheet(2, "01");
  ASSERT_EQ(bank->GetRowCount(), 1);
  EXPECT_EQ(bank->Cell(0, sh::kHo), H3);
  EXPECT_EQ(Sums(*Sheet(2, "02")), "1|0.00|0.00|0.00");  // the one blank row
  // The blank row is not a record, so the count text is empty although GetRowCount gives 1.
  EXPECT_EQ(Sheet(2, "02")->GetReport().RecordCountText(), "");

  // Hiding 户名 changes neither the rows nor the totals.
  HideStored(201, sh::kName);
  auto hidden = Sheet(0);
  EXPECT_EQ(hidden->FindColumn(sh::kName), -1);
  EXPECT_EQ(Sums(*hidden), "2|100.00|85.00|1.20");
}

TEST_F(CollectionReports, RecordWithoutAValidVersionStaysOnlyUnderAllModes) {
  // Once T0 of H1 is moved to month 05, its record is expected to find no customer version. It
  // keeps its row with an empty name, but a chosen mode drops it and leaves H2 alone.
  Exec("UPDATE UserInfo SET T0='" + vy::Format("%d05", DlSessionYear()) + "' WHERE HO='" + H1 + "'");
  auto all = Sheet();
  ASSERT_EQ(all->GetRowCount(), 3);
  EXPECT_EQ(all->Cell(0, sh::kHo) + "|" + all->Cell(0, sh::kName), H1 + "|");
  EXPECT_EQ(Sums(*Sheet(0)), "1|40.00|25.00|1.20");
}

TEST_F(CollectionReports, DetailSheetStatementQuotesItsTexts) {
  auto d = Sheet();
  CDfsqSheetReport& r = d->GetReport();
  r.Param(sh::kCollectorParam) = "1' Or '1'='1";
  r.Param(sh::kLast) = D10;
  // Equal first and last days give a single comparison instead of a range. Each quote in the
  // collector is doubled, so the whole text stays one literal that matches no record; the empty
  // message list shows that the statement itself ran.
  EXPECT_EQ(r.Condition(), "Where T2='" + D10 + "' And OPNO2='1'' Or ''1''=''1'");
  r.Requery();
  EXPECT_EQ(d->GetRowCount(), 0);
  EXPECT_TRUE(Messages().Texts().empty());
}

TEST_F(CollectionReports, ReviewStampsOnlyUnreviewedSettledRecordsAndCancelOnlyOwn) {
  Exec("UPDATE DLDF SET OPNO4='103' WHERE HO='" + H3 + "'");
  auto d = Sheet();
  // The keys are taken once and used for every call below, so ReviewSheetRecords has to judge the
  // records as they are now, not as the sheet read them.
  const auto keys = d->GetReport().RowKeys({0, 1, 2});
  ASSERT_EQ(keys.size(), 3u);
  // H1's settlement is cancelled elsewhere after the sheet was read.
  Exec("UPDATE DLDF SET OPNO2='',T2='' WHERE HO='" + H1 + "'");
  // The 3 is the number of keys handed in, not of records changed: here only H2 gets the stamp, as
  // H1 is no longer settled and H3 already has 103.
  EXPECT_EQ(ReviewSheetRecords(keys, "104", false), 3);
  EXPECT_EQ(Reviewers(), H1 + "||\n" + H2 + "|104|\n" + H3 + "|103|\n");
  Exec("UPDATE DLDF SET OPNO2='102',T2='" + D10 + "' WHERE HO='" + H1 + "'");
  EXPECT_EQ(ReviewSheetRecords(keys, "104", false), 3);
  // Operator 105 stamped nothing, so this cancel changes no record and still returns 3.
  EXPECT_EQ(ReviewSheetRecords(keys, "105", true), 3);
  EXPECT_EQ(Reviewers(), H1 + "|104|\n" + H2 + "|104|\n" + H3 + "|103|\n");
  EXPECT_EQ(ReviewSheetRecords(keys, "104", true), 3);
  EXPECT_EQ(Reviewers(), H1 + "||\n" + H2 + "||\n" + H3 + "|103|\n");
  EXPECT_TRUE(Messages().Texts().empty());
}

TEST_F(CollectionReports, MandatoryColumnHiddenInTheTemplateIsBackAtTheNextOpening) {
  Sheet();
  HideStored(201, sh::kHo);
  HideStored(201, sh::kReviewer);
  auto d = Sheet();
  // The customer number returns although it was hidden in the store, while the reviewer column,
  // hidden the same way, stays away. Row 0 must still yield a key.
  EXPECT_GE(d->FindColumn(sh::kHo), 0);
  EXPECT_EQ(d->FindColumn(sh::kReviewer), -1);
  EXPECT_EQ(d->GetReport().RowKeys({0}).size(), 1u);
}

TEST_F(CollectionReports, DailyStatisticsSumsCashLateFeesPrepaymentAndLedger) {
  StatData<CDfsqSumReport> d(205);
  CDfsqSumReport& r = d.GetReport();
  r.Param(su::kFirst) = D10, r.Param(su::kLast) = D11, r.Param(su::kCollector) = "", r.Param(su::kMode) = "-1";
  d.Open();
  ASSERT_EQ(d.GetRowCount(), 2);
  auto line = [&](int i) {
    std::string s = d.Cell(i, su::kMonth) + d.Cell(i, su::kDay);
    for (int code : {su::kCashCount, su::kCash, su::kLateCount, su::kLate, su::kPrepayCount, su::kPrepay, su::kTotal,
                     su::kLedgerCount, su::kLedger}) {
      const std::string c = d.Cell(i, code);
      // Codes divisible by ten are the counts, except the total, which is an amount and is
      // compared with two decimals.
      const bool count = code % 10 == 0 && code != su::kTotal;
      s += "|" + (count ? vy::Format("%d", StrToInt(c)) : Money(c));
    }
    return s;
  };
  // The total 101.20 is 85.00 cash, 1.20 late fee and 15.00 prepayment; the ledger's 100.00 stays
  // outside it. In the next row the repeated month is left blank.
  EXPECT_EQ(line(0), "0510|2|85.00|1|1.20|1|15.00|101.20|1|100.00");
  EXPECT_EQ(line(1), "  11|1|45.00|0|0.00|0|0.00|45.00|1|-20.00");
  // 预收款 keeps its cents, like the total it is part of.
  const size_t prepay = size_t(d.m_ShowIndex[size_t(d.FindColumn(su::kPrepay))]);
  EXPECT_EQ(d.m_ColMinDec[prepay] * 10 + d.m_ColMaxDec[prepay], 22);
  // The payment mode changes the charge records, not the ledger.
  r.Param(su::kMode) = "2";
  d.Requery();
  ASSERT_EQ(d.GetRowCount(), 2);
  // Both records of the first day have mode 0, so its cash drops to 0.00, but the ledger amount
  // keeps the row.
  EXPECT_EQ(Money(d.Cell(0, su::kCash)) + "|" + Money(d.Cell(0, su::kLedger)), "0.00|100.00");
}

// A period of one day gives one date, and a longer one leaves out the second year. The default
// date depends on the day of the run, so only its year is compared.
TEST(StatFrame, TimeLineAndDialogDates) {
  EXPECT_EQ(StatPeriodLine("20240510", "20240510"), "2024年05月10日");
  EXPECT_EQ(StatPeriodLine("20240510", "20240611"), "2024年05月10日 至 06月11日");
  EXPECT_EQ(StatMonthLine(2024, "04"), "2024年04月");
  EXPECT_EQ(StatDate(2024, "0510"), "20240510");
  EXPECT_EQ(StatMonthDay("20240510"), "0510");
  EXPECT_EQ(StatAmount(1234.5), "1234.50");
  EXPECT_EQ(StatDefaultDate(2024).substr(0, 4), "2024");
}

}  // namespace

namespace {

// "c1,r1-c2,r2 text" of every header block.
std::string Blocks(const CVyFormDef& def) {
  // Blocks come in the order of m_TopWords, so a full comparison also checks the order in which
  // they were defined.
  std::string out;
  for (const CVyFormTopWord& w : def.m_TopWords)
    out += vy::Format("%d,%d-%d,%d %s\n", w.nCol1, w.nRow1, w.nCol2, w.nRow2, w.sWords.c_str());
  return out;
}

TEST_F(CollectionReports, DailyStatisticsCaptionsFollowTheShownColumns) {
  StatData<CDfsqSumReport> d(205);
  d.Open();
  EXPECT_EQ(Blocks(d.m_FormDef),
            "1,1-1,3 月\n2,1-2,3 日\n3,1-9,1 现 金 收 付 业 务\n3,2-4,2 电费\n3,3-3,3 票数\n4,3-4,3 金额\n"
            "5,2-6,2 违约金\n5,3-5,3 票数\n6,3-6,3 金额\n7,2-8,2 预收款\n7,3-7,3 票数\n8,3-8,3 金额\n"
            "9,2-9,3 合计\n10,1-11,2 用预收款\\转交电费\n10,3-10,3 票数\n11,3-11,3 金额\n");
  // Without the late-fee count the pair is broken: its amount stands alone.
  CVyFormDef def = d.m_FormDef;
  // Works on a copy. Formula 4 is the late-fee count, after month, day and the cash pair; taking
  // off the 100 hides it. The old blocks are cleared so that only those for the changed columns
  // are searched.
  def.m_Formulas[4].nType %= 100;
  def.m_TopWords.clear();
  d.GetReport().DefineTopWords(def);
  // The amount moves into column 5 and its caption fills rows 2 and 3, with no 票数 and 金额 below.
  // The heading above now ends at column 8 instead of 9.
  EXPECT_NE(Blocks(def).find("5,2-5,3 违约金\n"), std::string::npos) << Blocks(def);
  EXPECT_NE(Blocks(def).find("3,1-8,1 现 金 收 付 业 务\n"), std::string::npos);
}

}  // namespace
