// Number columns of charge records and their parts left NULL by another
// tool: the counter's proposal, its settlement, the balance brought forward
// and the collection queries take them as 0.
#include <gtest/gtest.h>

#include "business/collection/Counter.h"
#include "tests/business/collection/SettleFixture.h"

using vy::test::Messages;

namespace {

class NullNumbersTest : public SettleTest {
 protected:
  // No late fee: each customer settles on a day of its own.
  void SetUp() override {
    SettleTest::SetUp();
    DlRecParams().m_sParams[4].clear();
  }
  // January settled at the counter short of 15.00 (two parts), February
  // computed and open (one part), a reviewed prepayment of 20.00.
  void Make(const std::string& ho, int serial) {
    Customer(ho, ho);
    Record(ho, ho, "202601", 60, {40, 20}, 5);
    CounterInput in;
    in.date = "20260210", in.cash = 50, in.invoice = "", in.receipt = "";
    ASSERT_TRUE(SettleAtCounter(ho, in));
    Record(ho, ho, "202602", 70, {70}, 3);
    Exec("UPDATE DLDF SET QTDF=1.25,LLDF=2,DJDF=1.5,DYDL=0.75 WHERE MT='202602' AND HO='" + ho + "'");
    Prepay(ho, "0110", serial, 1, 20);
  }
  // Every number of the customer's records and parts as stored, an
  // empty one (a column the settlement leaves alone) as 0.
  std::string Stored(const std::string& ho) {
    std::vector<std::string> ints, reals, texts;
    CDlDfRec::GetColumnNames(ints, reals, texts);
    std::vector<std::string> cols;
    for (const auto* list : {&ints, &reals}) cols.insert(cols.end(), list->begin(), list->end());
    return Select(cols, "MT,T2,OPNO2 FROM DLDF Where HO='" + ho + "' Order By MT") +
           Select({std::begin(kPartNumbers), std::end(kPartNumbers)},
                  "MT,DJCL,T2 FROM DLDFPer Where HO='" + ho + "' Order By MT,DJCL");
  }
  // Per row the three texts the statement's tail selects, then the
  // numbers, "v|v|\n".
  std::string Select(const std::vector<std::string>& numbers, const std::string& tail) {
    std::string sql = "SELECT ";
    for (const std::string& c : numbers) sql += "IsNull(" + c + ",0),";
    CVyDbRd rd(0, int(numbers.size()), 3, &db());
    std::string out;
    EXPECT_TRUE(rd.OpenSql(sql + tail));
    for (; !rd.IsEOF(); rd.MoveNext()) {
      for (const std::string& t : rd.m_sValues) out += TrimCharSet(t, " ") + "|";
      for (double v : rd.m_dValues) out += Format("%.3f|", v);
      out += "\n";
    }
    return out;
  }
  static constexpr const char* kPartNumbers[] = {"DL",   "DJDL", "BhDL", "JBDF", "DF", "LLDF", "DJDF", "DYDL",
                                                 "QTDF", "BhDF", "ZN",   "SZN",  "YE", "BC1",  "BC2"};
  // What the collection queries and the counter make of the customer:
  // its arrears, the balance brought forward, the proposal, and after the
  // payment (on its own day) the stored rows, the balances and the day's
  // collections.
  std::string Settle(const std::string& ho, const std::string& day) {
    std::string out;
    std::vector<CUserInfoRec> users;
    std::vector<int> counts;
    std::vector<double> owed;
    const std::string band[2] = {"", ""};
    CDlDfRec::BuildArrearsQuery(true, "202612", {"01001"}, true, band, users, counts, owed, &db());
    for (size_t i = 0; i < users.size(); ++i)
      if (users[i].HO == ho) out += Format("arrears %d %.2f; ", counts[i], owed[i]);
    out += Format("carried %.2f; ", CDlDfRec::GetCarriedBalance(ho));
    CCounterSettlement s;
    s.date = day;
    if (s.Load(ho) != 1) return out + "not loaded";
    const SettlementTotals& t = s.totals;
    out += Format("proposed %.2f %.2f %.2f %.2f %.2f %.2f; ", t.prevBalance, t.chargesDue, t.cashPaid, t.prepayUsed,
                  t.newBalance, t.prepayBalance);
    std::string invoice, receipt;
    if (s.Pay(invoice, receipt) != CounterPayResult::Committed) return out + "refused";
    out += Stored(ho);
    out += Format("carried %.2f; prepayment %.2f; ", CDlDfRec::GetCarriedBalance(ho), CYSBookRec::GetBalance(ho));
    std::vector<std::string> days;
    std::vector<std::array<int, 4>> dayCounts;
    std::vector<std::array<double, 5>> amounts;
    CDlDfRec::LoadDailyCollections(day, day, "", "", -1, "", days, dayCounts, amounts);
    for (size_t i = 0; i < days.size(); ++i)
      out += Format("%s %d %d %d %.2f %.2f %.2f; ", days[i].c_str(), dayCounts[i][0], dayCounts[i][1],
                    dayCounts[i][2], amounts[i][0], amounts[i][1], amounts[i][2]);
    return out;
  }
};

// Each number column of DLDF and DLDFPer set NULL in turn, on the settled
// record and on the open one: everything comes out as with 0 there.
TEST_F(NullNumbersTest, SettlementBalancesAndCollectionsTakeANullNumberAsZero) {
  std::vector<std::pair<std::string, std::string>> cases;  // table, column
  std::vector<std::string> ints, reals, texts;
  CDlDfRec::GetColumnNames(ints, reals, texts);
  for (const auto* list : {&ints, &reals})
    for (const std::string& c : *list) cases.emplace_back("DLDF", c);
  for (const char* c : kPartNumbers) cases.emplace_back("DLDFPer", c);
  struct Case {
    std::string what, nul, zero;
  };
  std::vector<Case> made;
  // Made in one transaction: the writes of the setting-up are not what is
  // tried here.
  ASSERT_TRUE(db().BeginTrans());
  for (const auto& [table, column] : cases)
    for (const char* month : {"202601", "202602"}) {
      const int n = int(made.size()) * 2;
      const Case c{table + "." + column + " " + month, Format("%06d", n + 1), Format("%06d", n + 2)};
      Make(c.nul, n + 1);
      Make(c.zero, n + 2);
      for (const auto& [ho, v] : {std::pair{c.nul, "NULL"}, std::pair{c.zero, "0"}})
        Exec(Format("UPDATE %s SET %s=%s WHERE HO='%s' AND MT='%s'", table.c_str(), column.c_str(), v, ho.c_str(),
                    month));
      made.push_back(c);
    }
  ASSERT_TRUE(db().CommitTrans());
  // Each on a day of its own, so the day's collections are its own.
  auto day = [](size_t i) { return Format("2026%02d%02d", int(3 + i / 28), int(1 + i % 28)); };
  for (size_t i = 0; i < made.size(); ++i) {
    const Case& c = made[i];
    const std::string dayNul = day(2 * i), dayZero = day(2 * i + 1);
    const size_t shown = Messages().Texts().size();
    const std::string a = StrReplace(Settle(c.nul, dayNul), c.nul, c.zero), b = Settle(c.zero, dayZero);
    EXPECT_EQ(StrReplace(StrReplace(a, dayNul, dayZero), dayNul.substr(4), dayZero.substr(4)), b) << c.what;
    EXPECT_EQ(Messages().Texts().size(), shown) << c.what;
  }
}

// Settling a record in full (the window and the batch of a book) pays an
// empty charge as 0: the cash is the rest of the charges, never empty.
TEST_F(NullNumbersTest, SettlingInFullPaysANullChargeAsZero) {
  const std::pair<const char*, const char*> cases[] = {
      {"DLDF", "YE"},   {"DLDF", "JBDF"},    {"DLDF", "DLDF"},    {"DLDF", "LLDF"},    {"DLDF", "DJDF"},
      {"DLDF", "DYDL"}, {"DLDF", "QTDF"},    {"DLDFPer", "YE"},   {"DLDFPer", "JBDF"}, {"DLDFPer", "DF"},
      {"DLDFPer", "LLDF"}, {"DLDFPer", "DJDF"}, {"DLDFPer", "DYDL"}, {"DLDFPer", "QTDF"}};
  int n = 0;
  for (const auto& [table, column] : cases) {
    const std::string nul = Format("%06d", ++n), zero = Format("%06d", ++n);
    for (const auto& [ho, v] : {std::pair{nul, "NULL"}, std::pair{zero, "0"}}) {
      Make(ho, StrToInt(ho));
      Exec(Format("UPDATE %s SET %s=%s WHERE HO='%s' AND MT='202602'", table, column, v, ho.c_str()));
      CDlDfRec r;
      r.HO = ho, r.MT = "202602";
      ASSERT_TRUE(r.SettleInFull("20260305")) << table << "." << column;
    }
    EXPECT_EQ(StrReplace(Stored(nul), nul, zero), Stored(zero)) << table << "." << column;
    EXPECT_NEAR(CDlDfRec::GetCarriedBalance(nul), CDlDfRec::GetCarriedBalance(zero), 0.001) << table << "." << column;
  }
}

}  // namespace
