// dl(...) of report formulas against a small year file of 2026, another
// year file and a pre-summed "dlh" database.
#include <gtest/gtest.h>

#include "business/model/DlFetch.h"
#include "shell/formulas/CaculateChild.h"
#include "tests/business/model/BusinessFixture.h"

namespace {

// The rows are chosen to tell the conditions apart. Customer 00000003 ended in 202512 and so drops
// out of the counts of 2026, while the T2 values split the charges into two dated in 2026 and one
// whose T2 is empty.
class FetchTest : public BusinessTest {
 protected:
  void SetUp() override {
    BusinessTest::SetUp();
    AddCustomer("00000001", "00101", 0, 0, "202601");
    AddCustomer("00000002", "00201", 1, 0, "202603");
    AddCustomer("00000003", "00102", 0, 0, "202502", "202512");
    AddCustomer("00000004", "00103", 1, 0, "202602");
    AddCharge("00000001", "00101", "202603", 100);
    AddCharge("00000002", "00201", "202603", 100);
    AddCharge("00000001", "00101", "202602", 100);
    // The queries keep rows with CCI<'4', a test that a NULL would fail, so CCI is set on the
    // customers here and on the charges below.
    Exec("UPDATE UserInfo SET CCI='0'");
    // The six fee columns of this charge add up to 10+100.5+1+2+0+0 = 113.5, the value expected of
    // item 77.
    Exec("UPDATE DLDF SET CCI='0',JBDF=10,DLDF=100.5,LLDF=1,DJDF=2,DYDL=0,QTDF=0,JFDL=50,T2='20260310' "
         "WHERE HO='00000001' AND MT='202603'");
    // The empty T2 puts this charge under the lower-case second letters: "Mm" of item 72 finds its
    // 12345.5 and "Yy" of item 51 its 70.
    Exec("UPDATE DLDF SET CCI='0',JBDF=0,DLDF=12345.5,LLDF=0,DJDF=0,DYDL=0,QTDF=0,JFDL=70,T2='' "
         "WHERE HO='00000002'");
    Exec("UPDATE DLDF SET CCI='0',DLDF=7,JFDL=5,T2='20260215' WHERE MT='202602'");
    // The two DJCL rows, 30 and 20, add up to the JFDL of 50 in the charge they belong to, so a
    // sum over 01;02 equals the undivided one.
    Exec("INSERT INTO DLDFPer(HO,KO,JO,MT,DJCL,DL,CCI,T2) VALUES('00000001','00101','00000001','202603','01',30,"
         "'0','20260310')");
    Exec("INSERT INTO DLDFPer(HO,KO,JO,MT,DJCL,DL,CCI,T2) VALUES('00000001','00101','00000001','202603','02',20,"
         "'0','20260310')");
    e_.m_pDB = &db();
  }
  struct Result {
    int rc;
    std::string value;
  };
  // Clears the error code first, so that what a test reads afterwards comes from this call. The
  // type is checked here for the successful calls, and the value means something only when rc is
  // 1.
  Result Dl(const std::string& args) {
    std::string v;
    int t = 0;
    e_.m_nErrorCode = 0;
    int rc = DlCallFunction(&e_, "dl", args, &v, &t);
    if (rc == 1) {
      EXPECT_EQ(t, 4) << args;
    }
    return {rc, v};
  }
  CCaculateChild e_;
};

// Arguments go by position: period letters, item, card-book prefix, with the DJCL codes sixth, the
// month seventh and the database eighth. In a two-letter period the first letter selects by MT and
// the second by T2. So "YY" of item 51 takes February and March, 5+50 = 55, while "MY" takes March
// alone, 50.
TEST_F(FetchTest, CasesOnTheYearFile) {
  struct Case {
    const char* args;
    int rc;
    const char* value;
  } cases[] = {
      {"\"MM\",77,001,,,,3,\"dld00012026\"", 1, "113.5"},
      {"\"MM\",77,,,,,3,\"dld00012026\"", 1, "113.5"},
      {"\"Mm\",72,,,,,3,\"dld00012026\"", 1, "12345.5"},
      {"\"My\",72,,,,,3,\"dld00012026\"", 1, "12345.5"},
      {"\"YY\",51,,,,,3,\"dld00012026\"", 1, "55"},
      {"\"Yy\",51,,,,,3,\"dld00012026\"", 1, "70"},
      {"\"MY\",51,,,,,3,\"dld00012026\"", 1, "50"},
      {"\"MM\",51,,,,01,3,\"dld00012026\"", 1, "30"},
      {"\"MM\",51,,,,01;02,3,\"dld00012026\"", 1, "50"},
      {"\"LM\",51,,,,,3,\"dld00012026\"", 1, "0"},
      {"\"M\",1,,,,,3,\"dld00012026\"", 1, "3"},
      {"\"M\",1,002,,,,3,\"dld00012026\"", 1, "1"},
      {"\"Y\",10,,,,,3,\"dld00012026\"", 1, "1"},
      {"\"M\",10,,,,,3,\"dld00012026\"", 1, "0"},
      {"\"M\",11,,,,,3,\"dld00012026\"", 1, "1"},
      // Over the year: the change of February counts as well.
      {"\"Y\",11,,,,,3,\"dld00012026\"", 1, "2"},
      {"\"MM\",20,,,,,4,\"dld00012026\"", 1, "0"},
      {"\"M\",12,,,,,3,\"dld00012026\"", -1, ""},
      {"\"M\",77,,,,,3,\"dld00012026\"", -1, ""},
      {"\"MM\",30,,,,01,3,\"dld00012026\"", -1, ""},
      {",77", -1, ""},
      {"\"MM\",", -1, ""},
      {"\"MM\",77,,,,,x3,\"dld00012026\"", -1, ""},
      {"\"MM\",77,,,,,\"3a\",\"dld00012026\"", -1, ""},
      {"\"MM\",77,,,,,3,\"dld00019999\"", -1, ""},
      {"\"MM\",77,,,,,3,\"master\"", -1, ""},
      {"\"MM\",77,,,,,3,\"dlhnone\"", -1, ""},
      {"\"MM\",77,,,,,3,\"dld00012026\",9", -1, ""},
  };
  for (const Case& c : cases) {
    // The refused rows cover an item that does not fit its period or table, an empty period or
    // item, a month that is no number, a database that cannot be used and a ninth argument.
    Result r = Dl(c.args);
    EXPECT_EQ(r.rc, c.rc) << c.args;
    if (c.rc == 1) {
      EXPECT_EQ(r.value, c.value) << c.args;
    }
  }
  EXPECT_EQ(Dl("\"MM\"").rc, -1);
  EXPECT_EQ(e_.m_nErrorCode, -11);
  std::string v;
  int t = 0;
  // The function name is matched by case: DL is answered with 0, not a call for this function,
  // whereas a faulty dl call gets -1.
  EXPECT_EQ(DlCallFunction(&e_, "DL", "\"MM\",77", &v, &t), 0);
}

// The month argument 3 stands for 202603 even in dld00012025: the rows put there carry that MT and
// are found. The name picks the database, not the year of the month. The last check shows that
// reading the other file does not carry over to the next call.
TEST_F(FetchTest, ReadsTheNamedYearFile) {
  CVyDatabase& prev = MakePreviousYear();
  AddCustomer("00000009", "00101", 0, 0, "202601", "", "", "", &prev);
  AddCharge("00000009", "00101", "202603", 100, 0, &prev);
  ASSERT_TRUE(prev.ExecSQL("UPDATE DLDF SET CCI='0',JFDL=900,T2='20260301'"));
  ASSERT_TRUE(prev.ExecSQL("UPDATE UserInfo SET CCI='0'"));
  EXPECT_EQ(Dl("\"MM\",51,,,,,3,\"dld00012025\"").value, "900");
  EXPECT_EQ(Dl("\"M\",1,,,,,3,\"dld00012025\"").value, "1");
  EXPECT_EQ(Dl("\"MM\",51,,,,,3,\"dld00012026\"").value, "50");
}

// A number column another tool left NULL sums as 0: the row still counts
// with the others it holds.
TEST_F(FetchTest, ANullNumberSumsAsZero) {
  CVyDatabase& prev = MakePreviousYear();
  AddCustomer("00000009", "00101", 0, 0, "202601", "", "", "", &prev);
  AddCharge("00000009", "00101", "202603", 100, 0, &prev);
  // In SQL NULL+10 is NULL, so each column needs its own IsNull: item 77 then gives 10 and item 90
  // gives 0+4.5.
  ASSERT_TRUE(prev.ExecSQL("UPDATE DLDF SET CCI='0',T2='20260301',DLDF=10,JBDF=NULL,BC1=NULL,BC2=4.5,JFDL=NULL"));
  EXPECT_EQ(Dl("\"MM\",77,,,,,3,\"dld00012025\"").value, "10");
  EXPECT_EQ(Dl("\"MM\",90,,,,,3,\"dld00012025\"").value, "4.5");
  EXPECT_EQ(Dl("\"MM\",51,,,,,3,\"dld00012025\"").value, "0");
}

// A name that begins with dlh, in either case, turns the call to the Dlrpt tables. With 05 as
// fourth argument the rows of that KNO in Dlrpt1 are read, without it those of Dlrpt0.
TEST_F(FetchTest, SummaryModeReadsDlrpt) {
  CVyDatabase master;
  ASSERT_TRUE(master.OpenEx((std::string("DSN=") + vy::test::Dsn())));
  ASSERT_TRUE(master.ExecSQL("Create Database dlh00012026"));
  CVyDatabase h;
  ASSERT_TRUE(h.OpenEx((std::string("DSN=") + vy::test::Dsn() + ";DATABASE=dlh00012026")));
  CreateSummaryTables(&h);
  ASSERT_TRUE(h.ExecSQL("INSERT INTO Dlrpt1(KNO,MT,T2,v72,v1) VALUES('05','202603','202602',10.25,4)"));
  ASSERT_TRUE(h.ExecSQL("INSERT INTO Dlrpt1(KNO,MT,T2,v72,v1) VALUES('05','202603','202512',100,4)"));
  ASSERT_TRUE(h.ExecSQL("INSERT INTO Dlrpt1(KNO,MT,T2,v72,v1) VALUES('06','202603','202603',1000,4)"));
  ASSERT_TRUE(h.ExecSQL("INSERT INTO Dlrpt0(KNO,MT,T2,v72,v1) VALUES('05','202601','202601',1,7)"));
  // One of the three Dlrpt1 rows is left: T2 202512 lies outside the year and KNO 06 does not
  // match. Item 1 has no T2 condition, so both rows of 05 count for it below, 4+4 = 8.
  EXPECT_EQ(Dl("\"MY\",72,,05,,,3,\"dlh00012026\"").value, "10.25");
  EXPECT_EQ(Dl("\"MY\",72,,,,,3,\"DLH00012026\"").value, "0");
  EXPECT_EQ(Dl("\"M\",1,,05,,,3,\"dlh00012026\"").value, "8");
  EXPECT_EQ(Dl("\"Y\",1,,,,,3,\"dlh00012026\"").value, "7");
  EXPECT_EQ(Dl("\"MM\",30,,,,,3,\"dlh00012026\"").rc, -1);
  EXPECT_EQ(Dl("\"MY\",72,,,,,3,\"dlh0001;x\"").rc, -1);
}

// The texts are compared whole, without a database. An upper-case second letter bounds T2 to the
// month or to the year so far, and the y of "Ly" takes a later or empty T2. As first letter, L
// means earlier years and X sets no limit on MT.
TEST(FetchQueries, BuildersConditions) {
  std::string t;
  ASSERT_TRUE(DlBuildCountQuery(1, "Y", "200503", &t));
  EXPECT_EQ(t, "Count(*) From UserInfo Where CCI<'4' And Left(T0,4)<='2005' And (Left(T1,4)>='2005' Or T1='')");
  ASSERT_TRUE(DlBuildCountQuery(11, "YM", "200503", &t));
  EXPECT_EQ(t, "Count(*) From UserInfo Where CCI<'4' And T0<='200503' And Left(T0,4)='2005' And BCl>0");
  EXPECT_FALSE(DlBuildCountQuery(12, "M", "200503", &t));
  ASSERT_TRUE(DlBuildSumQuery(77, "MM", "200503", false, &t));
  EXPECT_EQ(t,
            "sum(IsNull(JBDF,0)+IsNull(DLDF,0)+IsNull(LLDF,0)+IsNull(DJDF,0)+IsNull(DYDL,0)+IsNull(QTDF,0)) From DlDf "
            "Where CCI<'4' And MT='200503' And Left(T2,6)='200503'");
  ASSERT_TRUE(DlBuildSumQuery(51, "Ly", "200503", true, &t));
  EXPECT_EQ(t,
            "sum(IsNull(DL,0)) From DlDfPer Where CCI<'4' And Left(MT,4)<'2005' And (Left(T2,6)>'200503' Or T2='')");
  ASSERT_TRUE(DlBuildSumQuery(90, "XY", "200503", false, &t));
  EXPECT_EQ(t, "sum(IsNull(BC1,0)+IsNull(BC2,0)) From DlDf Where CCI<'4' And Left(T2,6)<='200503' And Left(T2,4)='2005'");
  EXPECT_FALSE(DlBuildSumQuery(77, "M", "200503", false, &t));
  EXPECT_FALSE(DlBuildSumQuery(10, "MM", "200503", false, &t));
  ASSERT_TRUE(DlBuildSummaryCountQuery(1, "Y", "200503", 2, &t));
  EXPECT_EQ(t, "Sum(v1) From dlrpt2 Where MT<='200503'");
  EXPECT_FALSE(DlBuildSummaryCountQuery(20, "M", "200503", 2, &t));
  ASSERT_TRUE(DlBuildSummarySumQuery(72, "MY", "200503", 1, false, &t));
  EXPECT_EQ(t, "Sum(v72) From dlrpt1 Where MT='200503' And T2<='200503' And Left(T2,4)='2005'");
  ASSERT_TRUE(DlBuildSummarySumQuery(72, "Xm", "200503", 1, false, &t));
  EXPECT_EQ(t, "Sum(v72) From dlrpt1 Where T2<>'200503'");
  EXPECT_FALSE(DlBuildSummarySumQuery(30, "MM", "200503", 0, false, &t));
}

}  // namespace
