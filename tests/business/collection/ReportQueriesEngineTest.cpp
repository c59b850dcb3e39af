// The report queries on a year file written by the settlement engine
// itself: counter settlements with late fee and prepayment, a cancelled
// one, batch settlements of a book, receipts and refunds over several days
// and check meters. Each figure is held against a plain statement over the
// tariff-class parts and the ledger, not over what the query reads.
#include <gtest/gtest.h>

#include "tests/business/collection/SettleFixture.h"

namespace {

class ReportQueriesEngineTest : public SettleTest {
 protected:
  // A reviewed receipt (f 1) or refund (f -1) of the day, numbered as the
  // prepayment window numbers it.
  void Entry(const std::string& jo, const std::string& t, int f, double my) {
    CYSBookRec e;
    e.JO = jo, e.T = t, e.FPO = "P" + t, e.F = f, e.MY = my;
    e.OPNO0 = "101", e.OPNO1 = "102";
    e.Rn = CYSBookRec::GetNextSerial(t);
    Exec(e.GetInsertSql());
  }
  void Settle(const std::string& jo, const std::string& date, double lateFeeRate) {
    CounterInput in;
    in.date = date;
    in.inYear = in.crossYear = lateFeeRate;
    ASSERT_TRUE(SettleAtCounter(jo, in)) << jo;
  }

  void BuildYear() {
    Customer("0001", "J1", "01001");
    Customer("0002", "J2", "01001");
    Customer("0003", "J3", "01002", 2);  // bank collection: batch only
    Customer("0004", "J4", "01002");
    Exec("UPDATE UserInfo SET TSBank='01' WHERE HO='0003'");
    Exec("INSERT INTO UserRest(JO,DfRest) VALUES('J1',3.40)");
    Record("0001", "J1", "202601", 100, {60, 40}, 23.45);
    Record("0001", "J1", "202602", 50, {50});
    Record("0002", "J2", "202602", 80, {80});
    Record("0002", "J2", "202603", 40.40, {20.20, 20.20});
    Record("0003", "J3", "202602", 33.33, {11.11, 22.22}, 0, "01002");
    Record("0003", "J3", "202603", 70, {70}, 0, "01002");
    Record("0003", "J3", "202604", 15, {15}, 0, "01002");
    Record("0004", "J4", "202603", 55.55, {55.55}, 0, "01002");
    Record("0004", "J4", "202604", 20, {10, 10}, 1.11, "01002");
    Customer("0005", "J5", "01001");
    Record("0005", "J5", "202604", 120, {70, 50}, 30);  // owed, never settled

    // Check meters: general 9001 over 0002, node 9002 over book 01002's
    // line, 9003 without a record. Their records carry no charges.
    for (const char* ho : {"9001", "9002", "9003"}) Customer(ho, ho, "01002");
    Exec("UPDATE UserInfo SET CCI='0'");
    Exec("UPDATE UserInfo SET CCI='4' WHERE HO IN ('9001','9003')");
    Exec("UPDATE UserInfo SET CCI='5',WO='0102' WHERE HO='9002'");
    Exec("UPDATE UserInfo SET MBO='9001' WHERE HO='0002'");
    Exec("UPDATE UserInfo SET WO='010201' WHERE HO IN ('0003','0004')");
    Record("9001", "9001", "202603", 0, {}, 0, "01002");
    Record("9002", "9002", "202603", 0, {}, 0, "01002");
    Exec("UPDATE DLDF SET CCI=(SELECT CCI FROM UserInfo U WHERE U.HO=DLDF.HO),"
         "WO=(SELECT WO FROM UserInfo U WHERE U.HO=DLDF.HO)");
    Exec("UPDATE DLDF SET BJDL0=CASE HO WHEN '9001' THEN 500 WHEN '9002' THEN 300 WHEN '0002' THEN 450 "
         "WHEN '0003' THEN 200 ELSE 70 END WHERE MT='202603'");

    Entry("J1", "0301", 1, 100);
    Entry("J2", "0302", 1, 60);
    Entry("J2", "0305", -1, 10);
    Entry("J2", "0305", 1, 25);
    Settle("J4", "20260305", 0);
    CDlDfRec::SettleBook({"01002"}, "03");  // 0003 of March; the check meters stay open
    CDlDfRec::SettleBook({"01002"}, "04");  // 0003 of April
    CDlDfRec cancelled;
    cancelled.HO = "0004", cancelled.MT = "202603";
    cancelled.CancelSettlement();
    Settle("J1", "20260320", 1);
    Settle("J2", "20260401", 1);
    Entry("J2", "0401", 1, 30);
  }
  double Num(const std::string& sql) { return GetSqlDouble(&db(), sql); }
  std::string Arrears(const std::vector<std::string>& books, const char* lo = "", const char* hi = "") {
    const std::string band[2] = {lo, hi};
    std::vector<CUserInfoRec> users;
    std::vector<int> n;
    std::vector<double> owed;
    const int k = CDlDfRec::BuildArrearsQuery(true, "202612", books, false, band, users, n, owed, &db());
    std::string out;
    for (int i = 0; i < k; ++i) out += Format("%s:%s:%d:%.2f ", users[i].HO.c_str(), users[i].HA.c_str(), n[i], owed[i]);
    return out;
  }
};

TEST_F(ReportQueriesEngineTest, CollectionsAndArrearsAgreeWithTheEngineWrittenRows) {
  BuildYear();
  ASSERT_EQ(Messages().Shown().size(), 0u);
  ASSERT_EQ(PartsAstray(), "");
  // The fixture holds what it should: late fees, uses of prepayment, a
  // cancelled settlement, check meters left out of the batch.
  ASSERT_GT(Num("SELECT sum(ZN) FROM DLDF WHERE T2='20260320'"), 0.5);
  ASSERT_GT(Num("SELECT sum(ZN) FROM DLDF WHERE T2='20260401'"), 0.5);
  ASSERT_EQ(Count("SELECT COUNT(DISTINCT T) FROM YSBook WHERE F=-2"), 2);
  ASSERT_NE(Rows("DLDF", "HO,MT,T2").find("0004|202603||"), std::string::npos);
  ASSERT_EQ(Count("SELECT COUNT(*) FROM DLDF WHERE CCI>='4' AND OPNO2<>''"), 0);

  std::vector<std::string> days;
  std::vector<std::array<int, 4>> counts;
  std::vector<std::array<double, 5>> amounts;
  ASSERT_EQ(CDlDfRec::LoadDailyCollections("20260301", "20260430", "", "", 9, "", days, counts, amounts), 7);
  EXPECT_EQ(days, (std::vector<std::string>{"0301", "  02", "  05", "  20", "  31", "0401", "  30"}));
  const char* const dates[] = {"0301", "0302", "0305", "0320", "0331", "0401", "0430"};
  for (size_t i = 0; i < days.size(); ++i) {
    const std::string d = dates[i], t2 = "2026" + d;
    const auto parts = [&](const char* col) {
      return Num(Format("SELECT coalesce(sum(%s),0) FROM DLDFPer WHERE T2='%s'", col, t2.c_str()));
    };
    const auto records = [&](const char* col) {
      return Count(Format("SELECT COUNT(*) FROM DLDF WHERE T2='%s' AND %s<>0", t2.c_str(), col));
    };
    const double net = Num(Format("SELECT coalesce(sum(CASE F WHEN 1 THEN MY WHEN -1 THEN -MY END),0) FROM YSBook "
                                  "WHERE T='%s' AND F IN (1,-1)",
                                  d.c_str()));
    EXPECT_NEAR(amounts[i][0], parts("BC1"), 0.001) << d;
    EXPECT_NEAR(amounts[i][1], parts("ZN"), 0.001) << d;
    EXPECT_NEAR(amounts[i][2], parts("BC2"), 0.001) << d;
    EXPECT_NEAR(amounts[i][3], net, 0.001) << d;
    EXPECT_NEAR(amounts[i][4], parts("BC1") + parts("ZN") + parts("BC2"), 0.001) << d;
    EXPECT_EQ(counts[i][0], records("BC1")) << d;
    EXPECT_EQ(counts[i][1], records("ZN")) << d;
    EXPECT_EQ(counts[i][2], records("BC2")) << d;
    EXPECT_EQ(counts[i][3], Count(Format("SELECT COUNT(*) FROM YSBook WHERE T='%s' AND F IN (1,-1)", d.c_str())))
        << d;
  }
  // Counter and bank collection split the days' cash between them.
  std::vector<std::string> d0, d2;
  std::vector<std::array<int, 4>> c0, c2;
  std::vector<std::array<double, 5>> a0, a2;
  CDlDfRec::LoadDailyCollections("20260301", "20260430", "", "", 0, "", d0, c0, a0);
  CDlDfRec::LoadDailyCollections("20260301", "20260430", "", "", 2, "01", d2, c2, a2);
  double all = 0, split = 0;
  for (const auto& a : amounts) all += a[0];
  for (const auto* v : {&a0, &a2})
    for (const auto& a : *v) split += a[0];
  EXPECT_NEAR(split, all, 0.001);
  EXPECT_NEAR(all, Num("SELECT sum(BC1) FROM DLDF WHERE T2 BETWEEN '20260301' AND '20260430'"), 0.001);

  // Each customer's arrears are its unsettled parts, book by book when
  // several books are asked.
  for (const char* order : {"HO", "KO,HO"}) {
    std::string expect;
    CVyDbRd rd(1, 1, 1, &db());
    ASSERT_TRUE(rd.OpenSql(Format("SELECT COUNT(DISTINCT MT),sum(DF+JBDF+LLDF+DJDF+DYDL+QTDF+YE-BC1-BC2),HO FROM "
                                  "DLDFPer WHERE T2='' GROUP BY KO,HO ORDER BY %s",
                                  order)));
    for (; !rd.IsEOF(); rd.MoveNext())
      if (rd.m_dValues[0] > 0.005)
        expect += Format("%s:户%s:%d:%.2f ", rd.m_sValues[0].c_str(), rd.m_sValues[0].c_str(), rd.m_nValues[0],
                         rd.m_dValues[0]);
    const bool byBook = order[0] == 'K';
    EXPECT_EQ(expect, byBook ? "0005:户0005:1:150.00 0003:户0003:1:33.33 0004:户0004:1:55.55 "
                             : "0003:户0003:1:33.33 0004:户0004:1:55.55 0005:户0005:1:150.00 ");
    EXPECT_EQ(Arrears(byBook ? std::vector<std::string>{"01001", "01002"} : std::vector<std::string>{"01"}), expect);
  }

  // The check meters of March on the same file; 9003 has no record.
  std::vector<std::string> texts[4];
  std::vector<int> values[5];
  std::vector<double> rates;
  ASSERT_EQ(CDlDfRec::LoadLineLossRows("03", texts, values, rates), 2);
  std::string loss;
  for (size_t k = 0; k < texts[0].size(); ++k)
    loss += Format("%s %d %d %d %d %d %.1f\n", texts[0][k].c_str(), values[0][k], values[1][k], values[2][k],
                   values[3][k], values[4][k], rates[k]);
  EXPECT_EQ(loss, "9001 500 1 1 450 50 10.0\n9002 300 2 2 270 30 10.0\n");
}

TEST_F(ReportQueriesEngineTest, BandsAndCollectionModesOnTheSameFile) {
  BuildYear();
  struct {
    const char* lo;
    const char* hi;
    const char* expect;
  } bands[] = {{"100", "", "0005:户0005:1:150.00 "},
               {"", "50", "0003:户0003:1:33.33 "},
               {"100 Or 1=1", "", "0003:户0003:1:33.33 0004:户0004:1:55.55 0005:户0005:1:150.00 "}};
  for (const auto& b : bands) EXPECT_EQ(Arrears({"01"}, b.lo, b.hi), b.expect) << b.lo << "|" << b.hi;

  // Book, collection mode and bank of March; the check meters of the book
  // only with the check-meter flag.
  struct {
    const char* value;
    bool check;
    const char* expect;
  } modes[] = {{"01002.2.01", false, "0003/202603:0003=J3 "},
               {"01002.0.01", false, "0004/202603:0004=J4 "},
               {"01001.0.01", false, "0002/202603:0002=J2 "},
               {"01001.2.01", false, ""},
               {"01002", true, "9001/202603:9001=9001 9002/202603:9002=9002 "}};
  for (const auto& m : modes) {
    CDlDfRec r;
    std::vector<CUserInfoRec> users;
    std::vector<CDlDfRec> recs;
    r.BuildSearchCondition(11, m.value, "03", m.check, users, recs);
    std::string out;
    for (size_t i = 0; i < recs.size() && i < users.size(); ++i)
      out += recs[i].HO + "/" + recs[i].MT + ":" + users[i].HO + "=" + users[i].JO + " ";
    EXPECT_EQ(out, m.expect) << m.value;
  }
}

}  // namespace
