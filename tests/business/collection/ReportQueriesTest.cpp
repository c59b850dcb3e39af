// The queries of the statistics reports on a small year file of 2026:
// charge records with their customers, arrears, daily collections and the
// line loss of check meters.
#include <gtest/gtest.h>

#include "business/model/UserInfoRec.h"
#include "tests/business/model/BusinessFixture.h"

using vy::Format;

namespace {

// Fills a year file with a handful of customers and charge records, runs a report query of
// CDlDfRec on it and compares the result with rows worked out by hand. The queries return parallel
// vectors, where one index stands for one report row, so the tests flatten them into a single
// string: a wrong pairing, order, count or amount then shows up in one comparison. Rows are
// inserted through the base fixture first and adjusted with plain UPDATE statements afterwards, so
// a customer or record must exist before its columns are set.
class ReportQueriesTest : public BusinessTest {
 protected:
  // Both set and more go into the statement as they are, so callers quote their own text values.
  // Without more the update reaches all rows of the customer, that is all its versions in UserInfo
  // or all its months in DLDF.
  void Set(const std::string& table, const std::string& ho, const std::string& set, const std::string& more = "") {
    Exec("UPDATE " + table + " SET " + set + " WHERE HO='" + ho + "'" + more);
  }
  // A charge record of the month with the amounts and step columns given.
  void Charge(const std::string& ho, const std::string& ko, const std::string& mt, const std::string& set) {
    // The row has to be there before Set can change it. The month is added to the condition
    // because a customer may have several charge records, and an empty set is skipped since it
    // would leave an UPDATE without assignments.
    AddCharge(ho, ko, mt, 100);
    if (!set.empty()) Set("DLDF", ho, set, " AND MT='" + mt + "'");
  }
  // Writes a pair as record/month:customer=name@start, for example 0001/202605:0001=张三新@202604, so
  // the version chosen for a record can be read off its start month. The size check does not stop
  // the test, hence the loop is bounded by both vectors.
  std::string Numbers(const std::vector<CDlDfRec>& recs, const std::vector<CUserInfoRec>& users) {
    std::string out;
    EXPECT_EQ(recs.size(), users.size());
    for (size_t i = 0; i < recs.size() && i < users.size(); ++i)
      out += recs[i].HO + "/" + recs[i].MT + ":" + users[i].HO + "=" + users[i].HA + "@" + users[i].T0 + " ";
    return out;
  }
  // Checks the returned count against the vector as well, because callers may rely on either.
  std::string Search(int kind, const std::string& value, const std::string& month, bool check = false) {
    CDlDfRec r;
    std::vector<CUserInfoRec> users;
    std::vector<CDlDfRec> recs;
    const int n = r.BuildSearchCondition(kind, value, month, check, users, recs);
    EXPECT_EQ(n, int(recs.size()));
    return Numbers(recs, users);
  }
};

TEST_F(ReportQueriesTest, SearchPairsEachRecordWithItsOwnVersion) {
  // 0001 changed in April: the record of March belongs to the closed version.
  AddCustomer("0001", "01001", 0, 6, "202601", "202603");
  // The second version starts the month after the first one ends, so exactly one is valid in any
  // month from January on. The two names differ to show which version a record was given, and the
  // BCl condition keeps the second update from renaming both.
  AddCustomer("0001", "01001", 1, 1, "202604");
  Set("UserInfo", "0001", "HA='张三',TELNO='8123456'", " AND BCl=0");
  Set("UserInfo", "0001", "HA='张三新',TELNO='8123456'", " AND BCl=1");
  AddCustomer("0002", "01001", 0, 1, "202601");
  // The telephone number 6812 contains 81 but does not begin with it, and the name 李张 has 张 at its
  // end. These values tell a match from the start apart from a match anywhere.
  Set("UserInfo", "0002", "HA='李张',TELNO='6812',DFJS='2',TSBank='01',BH111='M-77'");
  AddCustomer("0003", "01002", 0, 1, "202601");
  Set("UserInfo", "0003", "HA='王五',DFJS='0',TSBank='01'");
  AddCustomer("9001", "01001", 0, 1, "202601");
  Set("UserInfo", "9001", "HA='考核',CCI='4'");
  // March is the last month of the closed version and May lies in the new one, so the months fall
  // on both sides of the change.
  for (const char* mt : {"202601", "202603", "202605"}) AddCharge("0001", "01001", mt, 10);
  AddCharge("0002", "01001", "202603", 10);
  AddCharge("0003", "01002", "202603", 10);
  AddCharge("9001", "01001", "202603", 10);
  // The charge record has a CCI column of its own, which is set to agree with the customer's.
  Set("DLDF", "9001", "CCI='4'");
  // A record whose customer has no version valid in its month.
  AddCharge("0004", "01001", "202603", 10);

  // Kind 5 finds 张 anywhere in the name, while kind 7 finds 81 only at the start of the number and
  // so leaves out 0002. Kind 11 takes book, DFJS and TSBank joined by dots, ignores white space
  // within them and also works with the bank left off. For book 01001, check decides between the
  // ordinary customers and the check meter 9001. Record 0004 stays in the list with a blank
  // customer, so the vectors keep the same length.
  struct Case {
    int kind;
    const char* value;
    const char* month;
    bool check;
    const char* expect;
  } cases[] = {
      {0, "0001", "", false,
       "0001/202601:0001=张三@202601 0001/202603:0001=张三@202601 0001/202605:0001=张三新@202604 "},
      {5, "张", "03", false, "0001/202603:0001=张三@202601 0002/202603:0002=李张@202601 "},
      {7, "81", "03", false, "0001/202603:0001=张三@202601 "},
      {10, "M-77", "03", false, "0002/202603:0002=李张@202601 "},
      {11, "01001.2.01", "03", false, "0002/202603:0002=李张@202601 "},
      {11, " 01\t001 .\r\n2 ", "03", false, "0002/202603:0002=李张@202601 "},
      {11, "01002.0.01", "03", false, "0003/202603:0003=王五@202601 "},
      {2, "01001", "03", false,
       "0001/202603:0001=张三@202601 0002/202603:0002=李张@202601 0004/202603:0004=@ "},
      {2, "01001", "03", true, "9001/202603:9001=考核@202601 "},
      {11, "...", "03", false, ""},
      {12, "x", "03", false, ""},
  };
  // Kind and value are printed on failure, since all cases share this one line.
  for (const Case& c : cases) EXPECT_EQ(Search(c.kind, c.value, c.month, c.check), c.expect) << c.kind << c.value;
}

TEST_F(ReportQueriesTest, CustomersSharingTheSearchedValueKeepTheirOwnVersions) {
  // One settlement number for two customers, stored in opposite orders.
  AddCustomer("0008", "01001", 0, 1, "202601");
  // Customers go in as 0008, 0007 and their charges as 0007, 0008. Pairing by row position instead
  // of by customer number would swap the two.
  AddCustomer("0007", "01001", 0, 1, "202601");
  Exec("UPDATE UserInfo SET JO='J1'");
  AddCharge("0007", "01001", "202602", 10);
  AddCharge("0008", "01001", "202602", 10);
  Exec("UPDATE DLDF SET JO='J1'");
  EXPECT_EQ(Search(1, "J1", "02"), "0007/202602:0007=户0007@202601 0008/202602:0008=户0008@202601 ");
}

// The amount owed is the sum of the charge columns and YE less what was paid. For 0003 that is 50
// - 20 = 30.
TEST_F(ReportQueriesTest, ArrearsByBandCountOnlyWhatIsOwed) {
  AddCustomer("0001", "01001", 0, 1, "202601");
  AddCustomer("0002", "01001", 0, 1, "202601");
  AddCustomer("0003", "01001", 0, 1, "202601");
  AddCustomer("0004", "01001", 0, 1, "202601");
  AddCustomer("0005", "01001", 0, 1, "202601");
  Charge("0001", "01001", "202603", "DLDF=100.10,LLDF=20,JBDF=29.90");  // 150
  Charge("0001", "01001", "202602", "DLDF=40");                         // earlier month
  Charge("0002", "01001", "202603", "DLDF=33.33,LLDF=33.33,DJDF=13.34");  // 80
  Charge("0003", "01001", "202603", "DLDF=50,YE=-20");                  // 30
  // In binary floating point 0.10 + 0.20 - 0.30 is not exactly zero but about 5.6e-17, so a plain
  // comparison with zero would list this customer as owing 0.00.
  Charge("0004", "01001", "202603", "DLDF=0.10,LLDF=0.20,BC1=0.30");    // nets to zero
  Charge("0005", "01001", "202603", "DLDF=500,OPNO2='001',T2='20260320'");  // settled
  // A record of a customer with no version valid in March.
  Charge("0006", "01001", "202603", "DLDF=60");

  // Runs the query for March 2026 and writes a row as customer:name:records:amount. With upTo the
  // earlier months of the year count too, and noBand switches off the limits lo and hi.
  auto run = [&](bool upTo, bool noBand, const char* lo, const char* hi,
                 const std::vector<std::string>& books = {"01001"}) {
    const std::string band[2] = {lo, hi};
    std::vector<CUserInfoRec> users;
    std::vector<int> counts;
    std::vector<double> amounts;
    const int n = CDlDfRec::BuildArrearsQuery(upTo, "202603", books, noBand, band, users, counts, amounts, &db());
    std::string out;
    for (int i = 0; i < n; ++i) out += Format("%s:%s:%d:%.2f ", users[i].HO.c_str(), users[i].HA.c_str(), counts[i], amounts[i]);
    return out;
  };
  const std::string all = "0001:户0001:1:150.00 0002:户0002:1:80.00 0003:户0003:1:30.00 0006::1:60.00 ";
  EXPECT_EQ(run(false, false, "", ""), all);
  // The limits are the wrong way round and would let nothing through if noBand did not disregard
  // them.
  EXPECT_EQ(run(false, true, "100", "50"), all);
  EXPECT_EQ(run(false, false, "100", ""), "0001:户0001:1:150.00 ");
  EXPECT_EQ(run(false, false, "", "50"), "0003:户0003:1:30.00 ");
  // The lower limit belongs to the band and the upper one does not: 30 is listed, 80 is not.
  EXPECT_EQ(run(false, false, "30", "80"), "0003:户0003:1:30.00 0006::1:60.00 ");
  // A limit that is not wholly a number is dropped, not read up to its first odd character. Taken
  // as 100 it would leave only 0001, and pasted into the statement it would change the condition.
  EXPECT_EQ(run(false, false, "100 Or 1=1", ""), all);
  EXPECT_EQ(run(false, false, "", "1) Or (1=1"), all);
  // The band is applied to the customer's sum: 150 + 40 = 190 reaches 180, though neither record
  // does alone.
  EXPECT_EQ(run(true, false, "180", ""), "0001:户0001:2:190.00 ");

  // Several books come book by book, in the order asked, each customer
  // with what it owes in that book; its version only from a book asked.
  AddCustomer("0010", "02001", 0, 1, "202601");
  // A book asked for is matched by its beginning, so 02 covers 02001.
  Charge("0010", "02001", "202603", "DLDF=70");
  Charge("0001", "02001", "202601", "DLDF=45");  // 0001 moved books
  EXPECT_EQ(run(false, false, "", "", {"02", "01001"}), "0010:户0010:1:70.00 " + all);
  // 0001 appears twice, with 45 in book 02001 and 190 in 01001, because sums are kept per book.
  EXPECT_EQ(run(true, false, "", "", {"02", "01001"}),
            "0001:户0001:1:45.00 0010:户0010:1:70.00 0001:户0001:2:190.00 0002:户0002:1:80.00 "
            "0003:户0003:1:30.00 0006::1:60.00 ");
  // The band looks at these separate sums too, and both 45 and 190 fall outside 50 to 100.
  EXPECT_EQ(run(true, false, "50", "100", {"02", "01001"}), "0010:户0010:1:70.00 0002:户0002:1:80.00 0006::1:60.00 ");
  EXPECT_EQ(run(true, false, "50", "100", {"02"}), "0010:户0010:1:70.00 ");
  EXPECT_EQ(run(true, false, "", "", {"03"}), "");

  // The same when most customers lie in books not asked, and for books
  // sharing no prefix.
  for (const char* ho : {"1101", "1102", "1103", "1104", "1105", "1106", "1107", "1108"}) {
    AddCustomer(ho, "11001", 0, 1, "202601");
    Charge(ho, "11001", "202603", "DLDF=5");
  }
  EXPECT_EQ(run(false, false, "", "", {"02", "01001"}), "0010:户0010:1:70.00 " + all);
  EXPECT_EQ(run(true, false, "50", "100", {"02", "01001"}), "0010:户0010:1:70.00 0002:户0002:1:80.00 0006::1:60.00 ");
  // Book 11001 comes first because it was asked first, although it sorts after 01001.
  EXPECT_EQ(run(false, false, "", "50", {"11001", "01001"}),
            "1101:户1101:1:5.00 1102:户1102:1:5.00 1103:户1103:1:5.00 1104:户1104:1:5.00 1105:户1105:1:5.00 "
            "1106:户1106:1:5.00 1107:户1107:1:5.00 1108:户1108:1:5.00 0003:户0003:1:30.00 ");
  EXPECT_EQ(run(false, false, "", "50", {"", "02"}),
            "0003:户0003:1:30.00 1101:户1101:1:5.00 1102:户1102:1:5.00 1103:户1103:1:5.00 1104:户1104:1:5.00 "
            "1105:户1105:1:5.00 1106:户1106:1:5.00 1107:户1107:1:5.00 1108:户1108:1:5.00 ");
}

// Charge records carry the full date in T2 and ledger entries only month and day in T, yet both
// must end up in the same row of a day.
TEST_F(ReportQueriesTest, DailyCollectionsMatchTheRecordsAndThePrepaymentLedger) {
  AddCustomer("0001", "01001", 0, 1, "202601");
  AddCustomer("0002", "01001", 0, 1, "202601");
  Set("UserInfo", "0002", "DFJS='2',TSBank='01'");
  Charge("0001", "01001", "202602", "BC1=10.5,ZN=1.25,OPNO2='001',T2='20260301'");
  Charge("0002", "01001", "202602", "BC1=20,BC2=5,OPNO2='002',T2='20260301'");
  Charge("0001", "01001", "202603", "BC2=7,OPNO2='001',T2='20260302'");
  Charge("0002", "01001", "202603", "BC1=30,OPNO2='001',T2='20260401'");
  auto entry = [&](const char* t, int rn, int f, double my, const char* mt = "") {
    Exec(Format("INSERT INTO YSBook(JO,T,FPO,HO,MT,Rn,F,MY,OPNO0,OPNO1) VALUES('0001','%s','','','%s',%d,%d,%.2f,'001','')",
                t, mt, rn, f, my));
  };
  // On 0305 a receipt of 50 and a refund of 20 make two entries with a net of 30.
  entry("0302", 1, 1, 100);
  entry("0305", 1, 1, 50);
  entry("0305", 2, -1, 20);
  entry("0302", 2, -2, 7, "202603");  // a use at settlement is no receipt

  std::vector<std::string> days;
  std::vector<std::array<int, 4>> counts;
  std::vector<std::array<double, 5>> amounts;
  // A row holds the numbers of cash, late fee, prepayment use and ledger entries, then their
  // amounts and a total. On 0301 the total is 30.50 + 1.25 + 5.00 = 36.75.
  auto dump = [&]() {
    std::string out;
    for (size_t i = 0; i < days.size(); ++i)
      out += Format("[%s] %d %d %d %d %.2f %.2f %.2f %.2f %.2f\n", days[i].c_str(), counts[i][0], counts[i][1],
                    counts[i][2], counts[i][3], amounts[i][0], amounts[i][1], amounts[i][2], amounts[i][3], amounts[i][4]);
    return out;
  };
  EXPECT_EQ(CDlDfRec::LoadDailyCollections("20260301", "20260430", "", "", 9, "", days, counts, amounts), 4);
  // The ledger's 100 on the second day is not in the total of 7. The month is printed only when it
  // changes, so the later days of March show blanks in its place.
  EXPECT_EQ(dump(),
            "[0301] 2 1 1 0 30.50 1.25 5.00 0.00 36.75\n"
            "[  02] 0 0 1 1 0.00 0.00 7.00 100.00 7.00\n"
            "[  05] 0 0 0 2 0.00 0.00 0.00 30.00 0.00\n"
            "[0401] 1 0 0 0 30.00 0.00 0.00 0.00 30.00\n");
  // The sums agree with plain statements over the same rows.
  EXPECT_DOUBLE_EQ(amounts[0][0] + amounts[3][0], GetSqlDouble(&db(), "SELECT sum(BC1) FROM DLDF WHERE T2<>''"));

  // Both ends of the range count, so one day may be asked for. Operator 001 leaves only the 10.50
  // and 1.25 of the first record.
  EXPECT_EQ(CDlDfRec::LoadDailyCollections("20260301", "20260301", "001", "", 9, "", days, counts, amounts), 1);
  EXPECT_EQ(dump(), "[0301] 1 1 0 0 10.50 1.25 0.00 0.00 11.75\n");
  // Settlement mode and bank narrow the charge records only. The ledger days 0302 and 0305 remain,
  // which is why four rows come back here and two for a bank without matching charges.
  EXPECT_EQ(CDlDfRec::LoadDailyCollections("20260301", "20260430", "", "", 2, "01", days, counts, amounts), 4);
  EXPECT_EQ(days[0] + "|" + days[3], "0301|0401");
  EXPECT_DOUBLE_EQ(amounts[0][0] + amounts[3][0], 50);
  EXPECT_EQ(CDlDfRec::LoadDailyCollections("20260301", "20260430", "", "", 2, "02", days, counts, amounts), 2);
}

// A row sets the check meter's own reading against the sum of its customers: reading, customers,
// customers with a record, their sum, loss and loss in percent of the reading.
TEST_F(ReportQueriesTest, LineLossOfGeneralAndNodeCheckMeters) {
  AddCustomer("9001", "01001", 0, 1, "202601");
  Set("UserInfo", "9001", "CCI='4',WO='0101'");
  AddCustomer("9002", "01001", 0, 1, "202601");
  Set("UserInfo", "9002", "CCI='5',WO='0102'");
  AddCustomer("9003", "01001", 0, 1, "202601");  // no record in March
  Set("UserInfo", "9003", "CCI='4'");
  AddCustomer("9004", "01001", 0, 1, "202601");  // its customers read nothing
  Set("UserInfo", "9004", "CCI='5',WO='0109'");
  AddCustomer("0001", "01001", 0, 1, "202601");
  Set("UserInfo", "0001", "CCI='0',MBO='9001',WO='0101'");
  AddCustomer("0002", "01001", 0, 1, "202601");
  // This customer names two meters in MBO, and its 300 does not enter the sum of 9001. Its WO
  // begins with 0102, which puts it under 9002.
  Set("UserInfo", "0002", "CCI='0',MBO='9001+9005',WO='010201'");
  AddCustomer("0003", "01001", 0, 1, "202601");
  Set("UserInfo", "0003", "CCI='2',WO='0102'");
  AddCustomer("0004", "01001", 0, 1, "202601");
  Set("UserInfo", "0004", "CCI='0',WO='01090'");
  for (const char* ho : {"9001", "9002", "9004", "0001", "0002", "0003"}) AddCharge(ho, "01001", "202603", 10);
  // Copies the customers' columns into the charge records so that both tables agree. The
  // subqueries need a single version per customer, as is the case here.
  Exec("UPDATE DLDF SET CCI=(SELECT CCI FROM UserInfo WHERE UserInfo.HO=DLDF.HO),"
       "WO=(SELECT WO FROM UserInfo WHERE UserInfo.HO=DLDF.HO)");
  Set("DLDF", "9001", "BJDL0=1000");
  Set("DLDF", "9002", "BJDL0=500");
  Set("DLDF", "9004", "BJDL0=80");
  Set("DLDF", "0001", "BJDL0=900");
  Set("DLDF", "0002", "BJDL0=300");
  Set("DLDF", "0003", "BJDL0=450");

  std::vector<std::string> texts[4];
  std::vector<int> values[5];
  std::vector<double> rates;
  // The fourth check meter, 9003, has no March record and gives no row.
  ASSERT_EQ(CDlDfRec::LoadLineLossRows("03", texts, values, rates), 3);
  std::string out;
  for (size_t k = 0; k < texts[0].size(); ++k)
    out += Format("%s %s %d %d %d %d %d %.1f\n", texts[0][k].c_str(), texts[3][k].c_str(), values[0][k], values[1][k],
                  values[2][k], values[3][k], values[4][k], rates[k]);
  // For 9002 the customers read 300 + 450 = 750 against 500, so the loss is -250 or -50 percent
  // and is kept negative. For 9004 one customer is counted but none has a record, so the whole 80
  // is loss.
  EXPECT_EQ(out,
            "9001 0101 1000 1 1 900 100 10.0\n"
            "9002 0102 500 2 2 750 -250 -50.0\n"
            "9004 0109 80 1 0 0 80 100.0\n");
}

}  // namespace
