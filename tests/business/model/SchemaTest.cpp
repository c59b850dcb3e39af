/*
 * Runs CreateBusinessTables against a real year database and reads the engine's own catalogue back
 * to see what it did. One group of tests starts from an empty year file, checks the full layout
 * and signs in a second time. The other starts from MakeOlderYear, which builds an earlier layout,
 * and checks that the upgrade runs once, or is undone as a whole when a record fails or the
 * process dies. Message answers have to be queued before the call that shows the message. The
 * callback given to SetUpgradeParts outlives the call that set it, so the fixture clears it after
 * each test.
 */
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <set>

#include "business/model/DlParams.h"
#include "business/model/DlSchema.h"
#include "common/VyDbRd.h"
#include "tests/forms/FormsFixture.h"

namespace {

class SchemaTest : public FormsTest {
 protected:
  // The callbacks set by the tests capture local variables by reference. Left installed, one would
  // reach into a finished test's stack at the next upgrade, so it is cleared before the base class
  // tears down.
  void TearDown() override {
    SetUpgradeParts(nullptr);
    FormsTest::TearDown();
  }
  // Keeps the order in which GetColumnNames delivers the names; several tests below check columns
  // by position.
  std::vector<std::string> Columns(const std::string& table) {
    std::vector<std::string> names;
    GetColumnNames(&db(), table, names);
    return names;
  }
  std::string JoinColumns(const std::string& table) {
    std::string s;
    // The comma goes in front of every name but the first, so a table without columns gives an
    // empty string.
    for (const auto& c : Columns(table)) s += (s.empty() ? "" : ",") + c;
    return s;
  }
  // The indexes of the year database as the engine holds them.
  std::set<std::string> Indexes() {
    std::set<std::string> names;
    CVyDbRd rd(0, 0, 1, &db());
    // SQLite stores no sql text for indexes it creates itself for key and unique constraints, so
    // the filter leaves just those made by a CREATE INDEX. The check is an EXPECT because ASSERT
    // cannot be used in a function that returns a value; the loop's IsOpen test covers a failed
    // open.
    EXPECT_TRUE(rd.OpenSql("Select name From sqlite_master Where type='index' And sql Is Not Null"));
    for (; rd.IsOpen() && !rd.IsEOF(); rd.MoveNext()) names.insert(rd.m_sValues[0]);
    return names;
  }
  // A year file of an earlier layout: no BJDL, UserPsd, UserRest, Dlco nor
  // summary tables, no BH1.RN, DlDfPer.BhDL nor Dnb.XL, and the tables of
  // an earlier report storage.
  void MakeOlderYear() {
    CDlParams p;
    for (const std::string& sql : BusinessTableStatements(5)) {
      // The blank before the name and the "(" or " ON" after it match both the CREATE TABLE and
      // the index statements of these tables, but not a table whose name merely begins the same.
      // The goto leaves both loops' work for this statement; a continue would only move on to the
      // next name.
      for (const char* t : {"BJDL", "UserPsd", "UserRest"})
        if (sql.find(std::string(" ") + t + "(") != std::string::npos ||
            sql.find(std::string(" ") + t + " ON") != std::string::npos)
          goto skip;
      if (sql.rfind("CREATE TABLE Bh1", 0) == 0) {
        // RN is left out here and XL in Dnb below; the rows inserted at the end later show what
        // value the upgrade gives existing rows.
        ASSERT_TRUE(db().ExecSQL("CREATE TABLE Bh1(T Char(6),RL INT,FeDl0 INT,FeDl1 INT,CuDl0 Numeric(7,4),"
                                 "CuDl1 Numeric(7,4))"));
      } else if (sql.rfind("CREATE TABLE Dnb(", 0) == 0) {
        ASSERT_TRUE(db().ExecSQL("CREATE TABLE Dnb(KNO Char(4),NA Char(10),ZL INT,L0 INT,L1 INT)"));
      } else if (sql.rfind("CREATE TABLE DLDF(", 0) == 0) {
        // Cuts the statement before BhDF, the last column, and closes the parenthesis again. If
        // BhDF were no longer in the text, the extra parenthesis would make the statement fail and
        // the ASSERT would report it.
        const std::string old = sql.substr(0, sql.find(",BhDF")) + ")";
        ASSERT_TRUE(db().ExecSQL(old));
      } else if (sql.rfind("CREATE TABLE DLDFPer(", 0) == 0) {
        // Eleven columns, so the first one added by the upgrade lands at index 11.
        ASSERT_TRUE(db().ExecSQL("CREATE TABLE DLDFPer(HO Char(8),KO Char(12),JO Char(8),WO Char(10),UO Char(4),"
                                 "MT Char(6),DJCL Char(2),DL INT,DF Numeric(14,2),DJDL INT,DJDF Numeric(14,2))"));
      } else {
        ASSERT_TRUE(db().ExecSQL(sql)) << sql;
      }
    skip:;
    }
    // The rows have a purpose each: the 9130 row must reach m_nParams[0] as 3, the 9132 row must
    // be gone after the upgrade, and two DLDF records in different months make the upgrade
    // callback run twice.
    for (const char* sql : {"CREATE TABLE VyReportSQL(a INT)", "CREATE TABLE VyReport(a INT)",
                            "CREATE TABLE VyReport0(a INT)", "CREATE TABLE VyReport1(a INT)",
                            "CREATE TABLE DlMonth(a INT)", "INSERT INTO Bh1(T,RL) VALUES('200301',50)",
                            "INSERT INTO Dnb(KNO,NA) VALUES('01','DD862')",
                            "INSERT INTO SysCsTab(Cs,CsN,CsNa,CsVal) VALUES(9132,1,'','x')",
                            "INSERT INTO SysCsTab(Cs,CsN,CsNa,CsVal) VALUES(9130,0,'','3')",
                            "INSERT INTO DLDF(HO,MT) VALUES('000001','200301')",
                            "INSERT INTO DLDF(HO,MT) VALUES('000002','200302')"})
      ASSERT_TRUE(db().ExecSQL(sql)) << sql;
  }
};

TEST_F(SchemaTest, NewYearFileGetsEveryTableAndIndex) {
  CDlParams p;
  // The fixture's file may already hold indexes, so they are counted first and subtracted below.
  const size_t framework = Indexes().size();
  CreateBusinessTables(&db(), p);
  EXPECT_TRUE(Messages().Shown().empty());
  for (const char* t : {"Elnet", "Depart", "UserClass", "KBook", "glBank", "DirSheet", "ElPriceCl", "ElPrice",
                        "LLiDir", "LLiPercent", "Byq", "Bh1", "Bh2", "Dnb", "DnbDl", "UserInfo", "TXInfo", "DLDF",
                        "DLDFPer", "CBBook", "YSBook", "BJDL", "UserPsd", "UserRest", "Dlrpt0", "Dlrpt1", "Dlrpt2",
                        "Dlrpt3", "Dlco"})
    EXPECT_TRUE(TableExists(&db(), t)) << t;
  const std::set<std::string> idx = Indexes();
  // The engine keeps an index under its table's name and its own.
  for (const char* i : {"Elnet$Elnet", "DirSheet$DirSheet", "UserInfo$UserInfo1", "UserInfo$UserInfo5",
                        "TXInfo$TXInfo", "DLDF$DLDF1", "DLDF$DLDF7", "DLDFPer$DLDFPer1", "DLDFPer$DLDFPer5",
                        "CBBook$CBBook", "YSBook$YSBook1", "YSBook$YSBook3", "YSBook$YSBook4", "BJDL$BJDL", "UserPsd$UserPsd",
                        "UserRest$UserRest", "Dlrpt0$Dlrpt0", "Dlrpt3$Dlrpt3"})
    EXPECT_EQ(idx.count(i), 1u) << i;
  EXPECT_EQ(idx.size() - framework, 32u);
  EXPECT_EQ(JoinColumns("Dnb"), "KNO,NA,ZL,XL,L0,L1");
  EXPECT_EQ(JoinColumns("UserRest"), "JO,DfRest");
  const auto dldf = Columns("DLDF");
  // The checked positions fit 15 + 6a + 2b + c for column DLabc, the last digit running fastest:
  // DL121 sits at 15 + 6 + 4 + 1 = 26.
  ASSERT_EQ(dldf.size(), 57u);
  EXPECT_EQ(dldf[15], "DL000");
  EXPECT_EQ(dldf[16], "DL001");
  EXPECT_EQ(dldf[17], "DL010");
  EXPECT_EQ(dldf[21], "DL100");
  EXPECT_EQ(dldf[26], "DL121");
  EXPECT_EQ(dldf.back(), "BhDF");
  const auto user = Columns("UserInfo");
  // 32 leading columns, then three for each of five tariff shares (indexes 32 to 46), then 13
  // more.
  EXPECT_EQ(user.size(), 32u + 15u + 13u);
  EXPECT_EQ(user[32], "DJCL0");
  EXPECT_EQ(user[46], "DJJPer4");
  EXPECT_EQ(user.back(), "T1");
  EXPECT_EQ(JoinColumns("Dlrpt0"), "KO,KNO,MT,T2,v1,v10,v11,v12,v20,v50,v51,v52,v70,v71,v72,v73,v74,v75,v76,v77,"
                                   "v90,v91,v92,v93,v94");
  EXPECT_EQ(JoinColumns("Dlrpt3"), "KO,KNO,MT,T2,v20,v50,v51,v52,v70,v71,v72,v73,v74,v75,v76,v77,v90,v91,v92,v93,"
                                   "v94");
  // Item columns below 70 hold whole numbers (cut), the others amounts.
  ASSERT_TRUE(db().ExecSQL("INSERT INTO Dlrpt1(KNO,v52,v70) VALUES('0102030405',12.7,3.456)"));
  // The leading zero survives only if KNO is held as text.
  EXPECT_EQ(GetSqlString(&db(), "Select KNO From Dlrpt1"), "0102030405");
  // 12.7 is cut to 12, not rounded to 13, while 3.456 in v70 is rounded to two places.
  EXPECT_EQ(GetSqlInt(&db(), "Select v52 From Dlrpt1"), 12);
  EXPECT_DOUBLE_EQ(GetSqlDouble(&db(), "Select v70 From Dlrpt1"), 3.46);
}

TEST_F(SchemaTest, TariffSharesFollowTheParameterHeld) {
  CDlParams p;
  // Three shares take 3 x 3 = 9 columns, so they end at index 40 and LLQH follows at 41.
  p.m_nParams[0] = 3;
  CreateBusinessTables(&db(), p);
  const auto user = Columns("UserInfo");
  EXPECT_EQ(user[32], "DJCL0");
  EXPECT_EQ(user[40], "DJJPer2");
  EXPECT_EQ(user[41], "LLQH");
  EXPECT_EQ(p.m_nParams[0], 3);  // not loaded in this path
}

TEST_F(SchemaTest, SecondSignInChangesNothing) {
  CDlParams p;
  CreateBusinessTables(&db(), p);
  // CsN is the index into m_nParams and CsVal the value. The row is added between the two
  // sign-ins, so the 8 can only come from a load in the second one.
  ASSERT_TRUE(db().ExecSQL("INSERT INTO SysCsTab(Cs,CsN,CsNa,CsVal) VALUES(9130,6,'','8')"));
  const auto before = Indexes();
  p.m_nParams[1] = 7;  // from a year file signed into before
  CreateBusinessTables(&db(), p);
  EXPECT_TRUE(Messages().Shown().empty());
  EXPECT_EQ(Indexes(), before);
  EXPECT_EQ(p.m_nParams[6], 8);
  // No row for number 1 was written here, and the 7 is still replaced: values held from another
  // year file must not leak into this one.
  EXPECT_EQ(p.m_nParams[1], 2);
}

TEST_F(SchemaTest, OlderYearFileIsUpgradedOnce) {
  MakeOlderYear();
  CDlParams p;
  Messages().Push(Ans::Ok);
  CreateBusinessTables(&db(), p);
  EXPECT_EQ(Messages().Texts(), (std::vector<std::string>{"请使用数据备份法升级数据！"}));
  EXPECT_EQ(Messages().Shown()[0].icon, vy::ui::Icon::Information);
  EXPECT_EQ(p.m_nParams[0], 3);
  EXPECT_EQ(Count("Select Count(*) From SysCsTab Where Cs=9132"), 0);
  // The Bh1 and Dnb rows were inserted before RN and XL existed; the upgrade must fill the new
  // columns with 0, not leave them null.
  EXPECT_EQ(Count("Select Count(*) From Bh1 Where RN=0"), 1);
  EXPECT_EQ(Count("Select Count(*) From Dnb Where XL=0"), 1);
  for (const char* t : {"BJDL", "UserPsd", "UserRest", "Dlco", "Dlrpt0", "Dlrpt3"})
    EXPECT_TRUE(TableExists(&db(), t)) << t;
  for (const char* t : {"VyReportSQL", "VyReport", "VyReport0", "VyReport1", "DlMonth"})
    EXPECT_FALSE(TableExists(&db(), t)) << t;
  EXPECT_EQ(Indexes().count("BJDL$BJDL"), 1u);
  // The charge tables come with the charge record's own step.
  EXPECT_TRUE(ColumnExists(&db(), "DlDfPer", "BhDL"));
  EXPECT_TRUE(ColumnExists(&db(), "DlDf", "BhDF"));
  // No upgrade callback is set in this test, and both records still get 0 in BhDF.
  EXPECT_EQ(Count("Select Count(*) From DlDf Where BhDF=0"), 2);

  Messages().Clear();
  const auto idx = Indexes();
  CreateBusinessTables(&db(), p);
  EXPECT_TRUE(Messages().Shown().empty());
  EXPECT_EQ(Indexes(), idx);
}

TEST_F(SchemaTest, ChargeTablesUpgradedWholeOrNotAtAll) {
  MakeOlderYear();
  // Adding XL beforehand keeps the upgrade notice of the previous test from being shown, so no
  // answer is queued here.
  ASSERT_TRUE(db().ExecSQL("Alter Table Dnb Add XL INT"));
  std::vector<std::string> seen;
  bool failSecond = true;
  SetUpgradeParts([&](vy::sql::Connection* c, const std::string& mt, const std::string& ho) {
    // Recording before the failure check makes size() count the current call. The second record
    // fails when the first has already been updated, so there is real work to undo.
    seen.push_back(mt + ho);
    if (failSecond && seen.size() == 2) return false;
    return ExecSqlOn(c, "Update DLDFPer Set BhDL=1 Where HO='" + ho + "'");
  });
  int wrapped = 0;
  // Stands in for a caller's busy display: it must run the step and hand its result back. The
  // counter shows how often the upgrade was wrapped.
  auto busy = [&](const std::function<bool()>& step) {
    ++wrapped;
    return step();
  };
  CDlParams p;
  CreateBusinessTables(&db(), p, busy);
  EXPECT_EQ(wrapped, 1);
  EXPECT_EQ(seen, (std::vector<std::string>{"200301000001", "200302000002"}));
  // SQLite rolls back added columns together with row changes, so a failed record takes the new
  // columns with it.
  EXPECT_FALSE(ColumnExists(&db(), "DlDfPer", "BhDL"));
  EXPECT_FALSE(ColumnExists(&db(), "DlDf", "BhDF"));
  EXPECT_FALSE(db().InTransaction());

  // The next sign-in tries again.
  failSecond = false;
  seen.clear();
  CreateBusinessTables(&db(), p, busy);
  EXPECT_EQ(seen.size(), 2u);
  EXPECT_TRUE(ColumnExists(&db(), "DlDf", "BhDF"));
  const auto per = Columns("DlDfPer");
  // The 11 old columns plus 13 added ones, from CCI at index 11 to BC2 at the end.
  ASSERT_EQ(per.size(), 24u);
  EXPECT_EQ(per[11], "CCI");
  EXPECT_EQ(per.back(), "BC2");
  seen.clear();
  CreateBusinessTables(&db(), p, busy);
  EXPECT_TRUE(seen.empty());
  // Still 2 after three sign-ins: with the columns in place the step is not even started.
  EXPECT_EQ(wrapped, 2);
}

TEST_F(SchemaTest, KilledChargeUpgradeLeavesTheOldLayout) {
  MakeOlderYear();
  ASSERT_TRUE(db().ExecSQL("Alter Table Dnb Add XL INT"));
  const pid_t pid = fork();
  ASSERT_GE(pid, 0);
  if (pid == 0) {
    // A workstation that dies half way through the records.
    CVyDatabase own;
    // The child opens its own connection to the same year file. Exit code 2 means it could not, 3
    // below that the kill never came; _exit also keeps the child from running the parent's test
    // teardown.
    if (!own.OpenEx((std::string("DSN=") + vy::test::Dsn() + ";DATABASE=") + kYear)) _exit(2);
    int n = 0;
    SetUpgradeParts([&n](vy::sql::Connection* c, const std::string&, const std::string& ho) {
      // Dies on the second record, after the first one's update and before any commit.
      if (++n == 2) raise(SIGKILL);
      return ExecSqlOn(c, "Update DLDFPer Set BhDL=1 Where HO='" + ho + "'");
    });
    UpgradeChargeTables(&own);
    _exit(3);
  }
  int status = 0;
  ASSERT_EQ(waitpid(pid, &status, 0), pid);
  // Without this check a child that ended early with code 2 or 3 would leave the old layout too,
  // and the test would pass for the wrong reason.
  ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) << status;
  EXPECT_FALSE(ColumnExists(&db(), "DlDfPer", "BhDL"));
  EXPECT_FALSE(ColumnExists(&db(), "DlDf", "BhDF"));
  int n = 0;
  // Always succeeds and just counts. Two calls show that both records are processed again, with
  // nothing kept from the killed run.
  SetUpgradeParts([&n](vy::sql::Connection*, const std::string&, const std::string&) { return ++n > 0; });
  CDlParams p;
  CreateBusinessTables(&db(), p);
  EXPECT_EQ(n, 2);
  EXPECT_TRUE(ColumnExists(&db(), "DlDfPer", "BhDL"));
  EXPECT_TRUE(Messages().Shown().empty());
}

}  // namespace
