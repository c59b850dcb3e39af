// The year-end carry-forward of the business data from the 2025 year file
// into the signed-in 2026 one.
#include <gtest/gtest.h>

#include "business/model/DlCarry.h"
#include "common/TextUtil.h"
#include "common/VyDbRd.h"
#include "tests/business/model/BusinessFixture.h"
#include "tests/support/YearFileTrigger.h"

namespace {

// Carries a small hand-written 2025 file into 2026 and compares the resulting tables as text.
// SetUp puts rows that should be carried next to rows that should not, Run() carries from prev()
// into db(), and Rows() or Dump() reads the outcome. Tests alter prev() before the run when they
// need another case, so the expected strings follow from the rows written in SetUp.
class CarryTest : public BusinessTest {
 protected:
  void SetUp() override {
    BusinessTest::SetUp();
    // This opens prev_, which prev() dereferences without a test, so it has to come before any
    // other use of the old year.
    CVyDatabase& s = MakePreviousYear();
    auto on = [&](const std::string& sql) { ASSERT_TRUE(s.ExecSQL(sql)) << sql; };
    on("INSERT INTO KBook(KNO,NA) VALUES('00101','一本')");
    on("INSERT INTO Dlco(KNO,NA) VALUES('0','公司')");
    AddCustomer("00000001", "00101", 0, 1, "202501", "", "", "", &s);
    // Number 00000002 ended in 202506 and 00000004 has state 2 without an end month; neither is
    // expected in the new year. Number 00000003 ended as version 0 in 202510 and goes on as
    // version 1, and both versions are expected, with its charge of 202509 still open.
    AddCustomer("00000002", "00101", 0, 2, "202501", "202506", "", "", &s);
    AddCustomer("00000003", "00101", 0, 2, "202501", "202510", "", "", &s);
    AddCustomer("00000003", "00101", 1, 0, "202511", "", "", "", &s);
    AddCustomer("00000004", "00101", 0, 2, "202501", "", "", "", &s);
    // One entry for each version of the same number: the one of version 1 is expected in the new
    // year, the January one of version 0 is not.
    on("INSERT INTO TXInfo(BCl,HO,T,CL,OPNO) VALUES(1,'00000003','20251101','1','101')");
    on("INSERT INTO TXInfo(BCl,HO,T,CL,OPNO) VALUES(0,'00000003','20250101','0','101')");
    AddCharge("00000001", "00101", "202512", 100, 0, &s);
    AddCharge("00000001", "00101", "202511", 100, 0, &s);
    AddCharge("00000003", "00101", "202509", 100, 0, &s);
    // Puts the three charges into one state first: computed (OPNO1 set), not settled (OPNO2 and T2
    // empty), amounts 0. The next statement then settles November alone; with the two swapped, no
    // settled charge would be left.
    on("UPDATE DLDF SET OPNO1='101',OPNO2='',CCI='0',T2='',JBDF=0,DLDF=0,LLDF=0,DJDF=0,DYDL=0,QTDF=0,BC1=0,BC2=0");
    on("UPDATE DLDF SET OPNO2='101',T2='20251120',DLDF=40,BC1=30 WHERE MT='202511'");
    on("INSERT INTO DLDFPer(HO,KO,JO,MT,DJCL,DL) VALUES('00000001','00101','00000001','202512','01',1)");
    on("INSERT INTO DLDFPer(HO,KO,JO,MT,DJCL,DL) VALUES('00000001','00101','00000001','202512','02',2)");
    on("INSERT INTO BJDL(HO,MT) VALUES('00000001','202512')");
    // F is the sign of the amount: 00000001 has 100 - 30 = 70 left, 00000002 has 50 - 50 = 0. Each
    // number's movements are expected as one opening row, with F 1 for the 70 and F 0 where
    // nothing is left.
    const char* ys = "INSERT INTO YSBook(JO,T,FPO,HO,MT,Rn,F,MY,OPNO0,OPNO1) VALUES('%s','1201','','','202512',%d,%d,%s,"
                     "'101','101')";
    on(vy::Format(ys, "00000001", 1, 1, "100"));
    on(vy::Format(ys, "00000001", 2, -1, "30"));
    on(vy::Format(ys, "00000002", 3, 1, "50"));
    on(vy::Format(ys, "00000002", 4, -1, "50"));
    on("INSERT INTO UserRest(JO,DfRest) VALUES('00000001',5)");
    on("INSERT INTO UserRest(JO,DfRest) VALUES('00000002',-3)");
    on("INSERT INTO UserPsd(HO,Psd,T) VALUES('00000001','x','20250101')");
    // The months lie on both sides of the open charge of 202509, so a carry that starts from the
    // wrong sheet shows: 202501 would be one too many, 202511 alone one too few.
    for (const char* t : {"202501", "202507", "202511"}) {
      on(vy::Format("INSERT INTO DirSheet(Cl,T,OPNO) VALUES('2','%s','101')", t));
      on(vy::Format("INSERT INTO ElPrice(T,KNO,CL,PRI) VALUES('%s','01','0','0.5')", t));
    }
  }
  // Twelve tables of the new year as one text. Rows() sorts by the columns it reads, so two dumps
  // are equal when those columns hold the same rows, in whatever order they were stored. A column
  // not named here, such as Dlco.NA, can differ unnoticed.
  std::string Dump() {
    return Rows("KBook", "KNO,NA") + Rows("Dlco", "KNO") + Rows("UserInfo", "HO,BCl,BState") +
           Rows("TXInfo", "HO,BCl,T") + Rows("DLDF", "HO,MT") + Rows("DLDFPer", "HO,MT,DJCL") +
           Rows("BJDL", "HO,MT") + Rows("UserRest", "JO,DfRest") + Rows("UserPsd", "HO") +
           Rows("YSBook", "JO,T,F,MY,OPNO0,OPNO1") + Rows("DirSheet", "Cl,T") + Rows("ElPrice", "T,KNO");
  }
  bool Run() { return DlCarryForward(0, "1", &prev(), &db(), {}); }
  // 1,200 more customers in use with two unsettled months each (written
  // December first) and, for every third, a start reading: numbers 100 to
  // 799 under book 00102, 800 to 1299 under 00101, which comes first; 105
  // moved from 00102 into 00101. The carried customers in order.
  std::vector<std::string> AddManyCustomers() {
    CVyDatabase& s = prev();
    EXPECT_TRUE(s.ExecSQL("INSERT INTO KBook(KNO,NA) VALUES('00102','二本')"));
    s.BeginTrans();
    vy::sql::BulkInsert u(s, "UserInfo", {"BCl", "HO", "KO", "JO", "BState", "T0", "T1"});
    vy::sql::BulkInsert d(s, "DLDF", {"HO", "KO", "JO", "MT", "OPNO1", "OPNO2", "CCI", "T2"});
    vy::sql::BulkInsert b(s, "BJDL", {"HO", "MT"});
    // Counting down stores the old rows against the number order, so a copy that takes them as
    // they lie fails the order checks.
    for (int i = 1299; i >= 100; --i) {
      // The last three digits of the number follow the book: 800 gives 00101800 and 1299 gives
      // 00101299.
      const std::string ho = vy::Format("%08d", i), ko = (i < 800 ? "00102" : "00101") + ho.substr(5);
      auto version = [&](int bcl, const std::string& k, const char* state, const char* t1) {
        // Column 0 is the integer BCl, so the texts start at column 1 and must keep the order of
        // the names given to the inserter.
        int c = 1;
        u.SetInt(0, bcl);
        for (const std::string& v : {ho, k, ho, std::string(state), std::string("202501"), std::string(t1)})
          u.SetText(c++, v);
        u.Add();
      };
      // Number 105 gets version 0, closed in 202506 under 00102105, and version 1, in use under
      // 00101105. Its charges below keep the code of the old book.
      version(0, ko, i == 105 ? "2" : "1", i == 105 ? "202506" : "");
      if (i == 105) version(1, "00101" + ho.substr(5), "1", "");
      for (const char* mt : {"202512", "202511"}) {
        int c = 0;
        for (const std::string& v : {ho, ko, ho, std::string(mt), std::string("101"), std::string(""),
                                     std::string("0"), std::string("")})
          d.SetText(c++, v);
        d.Add();
      }
      if (i % 3 == 0) b.SetText(0, ho), b.SetText(1, "202512"), b.Add();
    }
    // Flushed before the commit, so that rows still held by the inserters belong to this
    // transaction.
    u.Flush(), d.Flush(), b.Flush();
    EXPECT_TRUE(s.CommitTrans());
    std::vector<std::string> order = {"00000001", "00000003", "00000105"};
    // Within a book the order is by customer number and not by the whole KO: 1000 has 00101000 and
    // 800 has 00101800, yet 800 is expected first.
    for (int i = 800; i <= 1299; ++i) order.push_back(vy::Format("%08d", i));
    for (int i = 100; i < 800; ++i)
      if (i != 105) order.push_back(vy::Format("%08d", i));
    return order;
  }
  // The customers of a table's rows as stored (every column read, so no
  // index gives its order), each once.
  std::vector<std::string> StoredCustomers(const std::string& table) {
    // The position of HO is looked up by name because the rows are read with SELECT *. Without
    // such a column the result is empty.
    std::vector<std::string> names;
    GetColumnNames(&db(), table, names);
    size_t at = 0;
    while (at < names.size() && names[at] != "HO") ++at;
    CVyDbRd rd(0, 0, int(names.size()), &db());
    std::vector<std::string> out;
    EXPECT_TRUE(rd.OpenSql("SELECT * FROM " + table));
    for (; !rd.IsEOF() && at < names.size(); rd.MoveNext()) {
      const std::string ho = TrimCharSet(rd.m_sValues[at], " ");
      // Only neighbouring repeats are dropped: a customer whose rows are stored apart appears
      // twice, and the comparison with the expected order fails.
      if (out.empty() || out.back() != ho) out.push_back(ho);
    }
    return out;
  }
  CVyDatabase& prev() { return *prev_; }
};

TEST_F(CarryTest, CopiesWhatTheNewYearNeedsAndRepeatsToTheSameRows) {
  EXPECT_TRUE(Run());
  EXPECT_EQ(Messages().Shown().size(), 0u);
  const std::string first = Dump();
  EXPECT_EQ(Rows("UserInfo", "HO,BCl,BState"), "00000001|0|1|\n00000003|0|2|\n00000003|1|0|\n");
  EXPECT_EQ(Rows("TXInfo", "HO,BCl,T"), "00000003|1|20251101|\n");
  EXPECT_EQ(Rows("DLDF", "HO,MT"), "00000001|202512|\n00000003|202509|\n");
  EXPECT_EQ(Rows("DLDFPer", "HO,MT,DJCL"), "00000001|202512|01|\n00000001|202512|02|\n");
  EXPECT_EQ(Rows("BJDL", "HO,MT"), "00000001|202512|\n");
  // 5 brought in plus 40 charged less 30 paid; the negative balance stays.
  EXPECT_EQ(Rows("UserRest", "JO,DfRest"), "00000001|15.00|\n");
  EXPECT_EQ(Rows("YSBook", "JO,T,F,MY,OPNO0,OPNO1"),
            "00000001|0101|1|70.00|101|101|\n00000002|0101|0|0.00|101|101|\n");
  // The earliest carried month is September: the July sheet onwards.
  EXPECT_EQ(Rows("DirSheet", "Cl,T"), "2|202507|\n2|202511|\n");
  EXPECT_EQ(Rows("ElPrice", "T,KNO"), "202507|01|\n202511|01|\n");
  EXPECT_EQ(Rows("KBook", "KNO,NA"), "00101|一本|\n");
  // The second run meets a new year that is already filled and must neither double a row nor add
  // to a balance.
  EXPECT_TRUE(Run());
  EXPECT_EQ(Dump(), first);
}

TEST_F(CarryTest, RefusesUncomputedChargesAndUnreviewedPrepayments) {
  // September is an open charge, so taking away its OPNO1 makes it uncomputed; the refusal names
  // its customer and month.
  ASSERT_TRUE(prev().ExecSQL("UPDATE DLDF SET OPNO1='' WHERE MT='202509'"));
  const std::string before = Dump();
  Messages().Push(Ans::Ok);
  EXPECT_FALSE(Run());
  ASSERT_EQ(Messages().Shown().size(), 1u);
  EXPECT_EQ(Messages().Shown().back().text, "用户00000003,202509月的电量电费单尚未计费，不能结转！");
  EXPECT_EQ(Dump(), before);
  // OPNO1 is set again so that the charge check passes and the check of the prepayments is
  // reached.
  ASSERT_TRUE(prev().ExecSQL("UPDATE DLDF SET OPNO1='101'"));
  ASSERT_TRUE(prev().ExecSQL("UPDATE YSBook SET OPNO1='' WHERE F=-1"));
  Messages().Push(Ans::Ok);
  EXPECT_FALSE(Run());
  EXPECT_EQ(Messages().Shown().back().text, "202512日的预收款业务尚有未复核，不能结转！");
  EXPECT_EQ(Dump(), before);
  // With "2" in place of "1" the carry returns false without a message: the count stays at the two
  // refusals shown before.
  EXPECT_FALSE(DlCarryForward(0, "2", &prev(), &db(), {}));
  EXPECT_EQ(Messages().Shown().size(), 2u);
}

// Each table's rows are copied whole before the next table's (the new
// year's charge records all exist when the first customer is written),
// customer by customer in the order of the card books.
TEST_F(CarryTest, ManyCustomersTableByTableInTheOrderOfTheBooks) {
  const std::vector<std::string> order = AddManyCustomers();
  Exec("CREATE TABLE CarryLog(N INT)");
  // Logs how many charge records exist when a customer row is inserted. A carry that went customer
  // by customer would log rising counts.
  vy::test::AddYearFileTrigger(kYear, "charged", "AFTER INSERT", "UserInfo", "",
                               "INSERT INTO CarryLog SELECT count(*) FROM DLDF");
  EXPECT_TRUE(Run());
  EXPECT_EQ(Messages().Shown().size(), 0u);
  vy::test::DropYearFileTrigger(kYear, "charged", "UserInfo");
  // 1,200 customers with two months give 2,400, plus the open charges of 00000001 and 00000003.
  EXPECT_EQ(Str("SELECT Count(*) FROM DLDF"), "2402");
  std::string logged;
  // There are 1,202 numbers in the expected order but 1,203 customer rows, as 00000003 has two
  // versions.
  for (int i = 0; i < 1203; ++i) logged += "2402|\n";
  EXPECT_EQ(Rows("CarryLog", "N"), logged);
  // The moved customer's version under the later book is closed: only the
  // one in use is carried.
  EXPECT_EQ(Str("SELECT Count(*) FROM UserInfo WHERE HO='00000105'"), "1");
  EXPECT_EQ(StoredCustomers("UserInfo"), order);
  EXPECT_EQ(StoredCustomers("DLDF"), order);
  std::vector<std::string> read;
  // The lower bound keeps out 00000003, which is divisible by 3 but has no start reading.
  for (const std::string& ho : order)
    if (ho == "00000001" || (ho >= "00000100" && std::stoi(ho) % 3 == 0)) read.push_back(ho);
  EXPECT_EQ(StoredCustomers("BJDL"), read);
}

// A statement refused half way leaves the new year as it was; once the
// cause is gone the next run carries everything.
TEST_F(CarryTest, RefusedHalfWayWritesNothingAndTheNextRunCarriesAll) {
  vy::test::AddYearFileTrigger(kYear, "refuse", "BEFORE INSERT", "TXInfo");
  Messages().Push(Ans::Ok), Messages().Push(Ans::Ok);
  EXPECT_FALSE(Run());
  EXPECT_FALSE(Messages().Shown().empty());
  // The joined text is empty only if all four tables are.
  EXPECT_EQ(Rows("KBook", "KNO,NA") + Rows("UserInfo", "HO,BCl") + Rows("DLDF", "HO,MT") + Rows("BJDL", "HO,MT"), "");
  vy::test::DropYearFileTrigger(kYear, "refuse", "TXInfo");
  Messages().Clear();
  EXPECT_TRUE(Run());
  EXPECT_EQ(Messages().Shown().size(), 0u);
  EXPECT_EQ(Rows("UserInfo", "HO,BCl,BState"), "00000001|0|1|\n00000003|0|2|\n00000003|1|0|\n");
  EXPECT_EQ(Rows("TXInfo", "HO,BCl,T"), "00000003|1|20251101|\n");
  EXPECT_EQ(Rows("DLDF", "HO,MT"), "00000001|202512|\n00000003|202509|\n");
}

TEST_F(CarryTest, WithoutChargesEachSheetClassFromItsLatestSheet) {
  // With the last open charges settled there is no earliest month to start from, so the July sheet
  // is no longer expected.
  ASSERT_TRUE(prev().ExecSQL("UPDATE DLDF SET OPNO2='101',T2='20251220'"));
  EXPECT_TRUE(Run());
  EXPECT_EQ(Rows("DirSheet", "Cl,T"), "2|202511|\n");
  EXPECT_EQ(Rows("ElPrice", "T,KNO"), "202511|01|\n");
}

// A number's balance sums its settled charges' remainders: numbers whose
// remainders cancel, or that have none, add nothing; a missing amount
// counts as 0.
TEST_F(CarryTest, BalancesOfSettledChargesThatLeaveARemainder) {
  CVyDatabase& s = prev();
  for (const char* mt : {"202508", "202510"}) AddCharge("00000003", "00101", mt, 100, 0, &s);
  AddCharge("00000004", "00101", "202510", 100, 0, &s);
  AddCharge("00000002", "00101", "202510", 100, 0, &s);
  // The other amounts are set to 0, which leaves DLDF less BC1 as the remainder. For 00000003, 10
  // - 0 and 20 - 30 cancel; 00000004 keeps 7.5, its BC1 being NULL; 00000002 has 12 - 12 = 0. The
  // charge of 202509 is outside the named months and stays open.
  for (const char* sql :
       {"UPDATE DLDF SET OPNO1='101',OPNO2='101',CCI='0',T2=MT+'20',JBDF=0,LLDF=0,DJDF=0,DYDL=0,QTDF=0,BC2=0 "
        "WHERE MT IN ('202508','202510')",
        "UPDATE DLDF SET DLDF=10,BC1=0 WHERE HO='00000003' AND MT='202508'",
        "UPDATE DLDF SET DLDF=20,BC1=30 WHERE HO='00000003' AND MT='202510'",
        "UPDATE DLDF SET DLDF=7.5,BC1=NULL WHERE HO='00000004'",
        "UPDATE DLDF SET DLDF=12,BC1=12 WHERE HO='00000002'"})
    ASSERT_TRUE(s.ExecSQL(sql)) << sql;
  EXPECT_TRUE(Run());
  // 00000002 brings -3 and has paid all: nothing.
  EXPECT_EQ(Rows("UserRest", "JO,DfRest"), "00000001|15.00|\n00000004|7.50|\n");
}

// The parts of the open charges are carried, those of settled ones not,
// whether the new year has no charge records yet or has some already.
TEST_F(CarryTest, PartsOfOpenChargesIntoAnEmptyOrAFilledYear) {
  // The first part belongs to a settled charge, the second to an open one, and the third to a
  // month without a charge record; only the second may join the two parts from SetUp.
  for (const char* sql : {"INSERT INTO DLDFPer(HO,KO,JO,MT,DJCL,DL) VALUES('00000001','00101','00000001','202511','01',3)",
                          "INSERT INTO DLDFPer(HO,KO,JO,MT,DJCL,DL) VALUES('00000003','00101','00000003','202509','01',4)",
                          "INSERT INTO DLDFPer(HO,KO,JO,MT,DJCL,DL) VALUES('00000004','00101','00000004','202509','01',5)"})
    ASSERT_TRUE(prev().ExecSQL(sql)) << sql;
  for (bool filled : {false, true}) {
    SCOPED_TRACE(filled ? "filled" : "empty");
    // Clears what the pass before carried, so that both passes start alike except for the charge
    // added next.
    for (const char* t : {"DLDF", "DLDFPer", "UserInfo", "TXInfo", "BJDL", "UserRest", "YSBook", "UserPsd"})
      Exec(std::string("DELETE FROM ") + t);
    // This charge has no parts, so the expected list is the same for both passes.
    if (filled) AddCharge("00000009", "00101", "202601", 100);
    EXPECT_TRUE(Run());
    EXPECT_EQ(Rows("DLDFPer", "HO,MT,DJCL"),
              "00000001|202512|01|\n00000001|202512|02|\n00000003|202509|01|\n");
  }
}

}  // namespace
