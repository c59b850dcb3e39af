/*
 * Exercises the two record sets: CVyDbRd, which reads a year database by column position, and
 * VY_Dbset, which reads the local settings file by column name. Opening either one already loads
 * the first row into the value arrays, so a loop tests IsEOF, uses the values and then calls
 * MoveNext. They differ on failure: the server side shows a message, while GetDaoString on the
 * local side throws.
 */
#include "common/VyDbRd.h"

#include "platform/localdb/LocalDb.h"
#include "platform/text/Gbk.h"
#include "tests/common/VyDatabaseFixture.h"

namespace {

using DbRd = YearDbTest;

TEST_F(DbRd, ReadsRowsByPositionIntegersFirst) {
  Exec(db, {"Create Table T(S Char(6),N INT,X Numeric(14,2))", "Insert Into T(S,N,X) Values('b',2,0.5)",
            "Insert Into T(S,N,X) Values('a',1,1.5)"});
  // The counts are integers, doubles and texts, in that order, and the Select must list its
  // columns in the same order. Here N, X, S are selected although the table declares S first.
  CVyDbRd rd(1, 1, 1, &db);
  ASSERT_TRUE(rd.OpenSql("Select N,X,S From T Order By N"));
  std::vector<std::string> seen;
  while (!rd.IsEOF()) {
    seen.push_back(vy::Format("%d %.1f %s", rd.m_nValues[0], rd.m_dValues[0], rd.m_sValues[0].c_str()));
    rd.MoveNext();
  }
  EXPECT_EQ(seen, (std::vector<std::string>{"1 1.5 a", "2 0.5 b"}));
}

TEST_F(DbRd, NoRowAndFailureBothClearTheValues) {
  Exec(db, {"Create Table T(N INT,S Char(4))", "Insert Into T(N,S) Values(5,'x')"});
  CVyDbRd rd(1, 1, 1, &db);
  // Loads real values first, so that the zeros and the empty text below prove the arrays were
  // cleared. No matching row still counts as a successful open, with IsEOF true at once; a refused
  // statement returns false.
  ASSERT_TRUE(rd.OpenSql("Select N,1.5,S From T"));
  EXPECT_EQ(rd.m_nValues[0], 5);
  EXPECT_TRUE(rd.OpenSql("Select N,1.5,S From T Where N=9"));
  EXPECT_TRUE(rd.IsEOF());
  EXPECT_EQ(rd.m_nValues[0], 0);
  EXPECT_EQ(rd.m_dValues[0], 0);
  EXPECT_EQ(rd.m_sValues[0], "");

  ASSERT_TRUE(rd.OpenSql("Select N,1.5,S From T"));
  ExpectFailure();
  EXPECT_FALSE(rd.OpenSql("Select N,1.5,S From Nowhere"));
  EXPECT_EQ(LastMessage(), Failed("Select N,1.5,S From Nowhere"));
  EXPECT_EQ(rd.m_nValues[0], 0);
  EXPECT_EQ(rd.m_dValues[0], 0);
  EXPECT_EQ(rd.m_sValues[0], "");
}

// A NULL number reads as a marker value, which keeps it apart from the 0 left when there is no
// row. A NULL text reads as empty and cannot be told from an empty one.
TEST_F(DbRd, NullsReadAsTheirMarkers) {
  Exec(db, {"Create Table T(N INT,X Numeric(14,2),S Char(4))", "Insert Into T(N,X,S) Values(NULL,NULL,NULL)"});
  CVyDbRd rd(1, 1, 1, &db);
  ASSERT_TRUE(rd.OpenSql("Select N,X,S From T"));
  EXPECT_EQ(rd.m_nValues[0], 1246576928);
  EXPECT_EQ(rd.m_dValues[0], -9.123e19);
  EXPECT_EQ(rd.m_sValues[0], "");
}

TEST_F(DbRd, TextsAreCutAt255BytesOnACharacterAndTrimmedOnTheRight) {
  Exec(db, {"Create Table T(N INT,S Char(300))"});
  const std::string whole = "  " + std::string(253, 'x');         // 255 bytes, leading blanks kept
  // 254 + 4 = 258 bytes in GBK, two for each character. A cut at 255 would keep half of the first
  // character, so the whole character is dropped and 254 bytes remain.
  const std::string cut = std::string(254, 'y') + "电费";          // 中 would straddle byte 255
  ASSERT_TRUE(db.ExecSQL("Insert Into T(N,S) Values(1,'" + whole + "')"));
  ASSERT_TRUE(db.ExecSQL("Insert Into T(N,S) Values(2,'" + cut + "')"));
  CVyDbRd rd(0, 0, 1, &db);
  ASSERT_TRUE(rd.OpenSql("Select S From T Order By N"));
  EXPECT_EQ(rd.m_sValues[0], whole);
  rd.MoveNext();
  EXPECT_EQ(rd.m_sValues[0], std::string(254, 'y'));
}

TEST_F(DbRd, UnreadableRowEndsTheLoopWithAMessage) {
  Exec(db, {"Create Table T(N INT,S Char(4))", "Insert Into T(N,S) Values(1,'12')", "Insert Into T(N,S) Values(2,'x')"});
  CVyDbRd rd(1, 0, 0, &db);
  // A text column is bound to an integer on purpose: '12' converts, while 'x' in the second row
  // does not.
  ASSERT_TRUE(rd.OpenSql("Select S From T Order By N"));
  EXPECT_EQ(rd.m_nValues[0], 12);
  ExpectFailure();
  // The row that cannot be converted must set IsEOF as well as show the message; otherwise a loop
  // that only tests IsEOF would not end here.
  rd.MoveNext();
  EXPECT_TRUE(rd.IsEOF());
  EXPECT_EQ(LastMessage(), Failed("Select S From T Order By N"));
}

TEST_F(DbRd, SetFieldCountsReusesAClosedRecordSet) {
  Exec(db, {"Create Table T(N INT,S Char(4))", "Insert Into T(N,S) Values(1,'a')"});
  CVyDbRd rd(1, 0, 0, &db);
  ASSERT_TRUE(rd.OpenSql("Select N From T"));
  rd.Close();
  // Called after Close and before the next OpenSql: it resizes the arrays at once and switches the
  // connection. Table U exists only in db2, so the open below succeeds only if the switch took
  // effect.
  rd.SetFieldCounts(0, 0, 2, &db2);
  EXPECT_EQ(rd.m_nValues.size(), 0u);
  ASSERT_EQ(rd.m_sValues.size(), 2u);
  Exec(db2, {"Create Table U(A Char(2),B Char(2))", "Insert Into U(A,B) Values('p','q')"});
  ASSERT_TRUE(rd.OpenSql("Select A,B From U"));
  EXPECT_EQ(rd.m_sValues[1], "q");
}

TEST_F(DbRd, DaoTwinBindsByNameWithTheEnginesNames) {
  local.Execute("Insert Into SysCsTab(Cs,CsN,CsNa,CsVal) Values(1201,-1,'','10 20 3')");
  local.Execute("Insert Into SysCsTab(Cs,CsN,CsNa,CsVal) Values(1202,0,'数据源名','MQIS')");
  VY_Dbset rs(2, 0, 2, &local);
  rs.m_nNames = {"Cs", "CsN"};
  // The engine names an unnamed expression after its zero-based column position: the two Rtrim
  // columns stand at 2 and 3, hence Expr1002 and Expr1003. Moving a column in the Select would
  // change these names.
  rs.m_sNames = {"Expr1002", "Expr1003"};
  rs.Open("Select Cs,CsN,Rtrim(CsNa),Rtrim(CsVal) From SysCsTab Where Cs=1201 And CsN=-1");
  ASSERT_FALSE(rs.IsEOF());
  EXPECT_EQ(rs.m_nValues[1], -1);
  EXPECT_EQ(rs.m_sValues[0], "");
  EXPECT_EQ(rs.m_sValues[1], "10 20 3");

  EXPECT_EQ(GetDaoString(&local, "SELECT Rtrim(CsVal) FROM SysCsTab Where Cs=1202 And CsN=0"), "MQIS");
  // No row and a null database both give an empty string without an error; only a statement that
  // cannot run throws.
  EXPECT_EQ(GetDaoString(&local, "SELECT Rtrim(CsVal) FROM SysCsTab Where Cs=1202 And CsN=5"), "");
  EXPECT_EQ(GetDaoString(nullptr, "SELECT Rtrim(CsVal) FROM SysCsTab"), "");
  EXPECT_THROW(GetDaoString(&local, "SELECT Rtrim(Nope) FROM Nowhere"), vy::localdb::DaoError);
  EXPECT_TRUE(vy::test::Messages().Shown().empty());
}

}  // namespace
