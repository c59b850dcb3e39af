/*
 * Exercises statement execution, single-value queries, catalogue lookups and row copying against
 * the two year databases that the fixture opens. A refused statement is reported twice: by the
 * return value and by a message quoting the SQL. A test that provokes a refusal therefore calls
 * ExpectFailure() first to queue the answer, then compares the message with Failed(). Tests that
 * need tables create them themselves, and db2 is the target year in the copy tests.
 */
#include "common/VyDatabase.h"
#include "common/VyDbRd.h"

#include <sqlite3.h>

#include "platform/paths/Paths.h"
#include "platform/ui/Message.h"
#include "tests/common/VyDatabaseFixture.h"

namespace {

using Db = YearDbTest;

// Works on the database file through its own SQLite handle, bypassing CVyDatabase, while db still
// has the same database open. It returns void because gtest's fatal assertions require that; a
// failed open leaves only this helper, not the calling test.
void RawSql(const std::string& database, const char* sql) {
  sqlite3* h = nullptr;
  ASSERT_EQ(sqlite3_open((vy::DataDir() + "/MQIS/" + database + ".db").c_str(), &h), SQLITE_OK);
  EXPECT_EQ(sqlite3_exec(h, sql, nullptr, nullptr, nullptr), SQLITE_OK) << sqlite3_errmsg(h);
  sqlite3_close(h);
}

// SQLite creates a missing file on open by default, so the last check matters: the failed OpenEx
// must not leave a dld99992005 behind. A failed connection is silent, unlike a refused statement,
// so no answer is queued here.
TEST_F(Db, OpenExFailsQuietlyAndCreatesNothing) {
  CVyDatabase other;
  EXPECT_FALSE(other.OpenEx("DSN=MQIS;DATABASE=dld99992005"));
  EXPECT_FALSE(other.Open("NOSUCHDSN"));
  EXPECT_TRUE(vy::test::Messages().Shown().empty());
  EXPECT_EQ(DatabaseExists(&db, "dld99992005"), 0);
}

TEST_F(Db, RefusedStatementIsShownAndTheConnectionStaysUsable) {
  ExpectFailure();
  EXPECT_FALSE(db.ExecSQL("Update NoSuchTable Set A=1"));
  // Fatal, because the next line indexes the first message and would read out of range in an empty
  // list.
  ASSERT_EQ(vy::test::Messages().Shown().size(), 1u);
  const auto& m = vy::test::Messages().Shown()[0];
  EXPECT_EQ(m.text, Failed("Update NoSuchTable Set A=1"));
  EXPECT_EQ(m.buttons, vy::ui::Buttons::Ok);
  EXPECT_EQ(m.icon, vy::ui::Icon::None);
  EXPECT_TRUE(db.ExecSQL("Create Table T(A INT)"));
}

TEST_F(Db, ExecSQLCountCountsAffectedRows) {
  Exec(db, {"Create Table T(A INT,B Char(4))", "Insert Into T(A,B) Values(1,'a')", "Insert Into T(A,B) Values(2,'a')"});
  // Starts at -1, so the 0 expected below must have been written by the call. An update that
  // matches no row is a success with count 0, not a failure.
  int count = -1;
  EXPECT_TRUE(db.ExecSQLCount("Update T Set A=3 Where B='zz'", count));
  EXPECT_EQ(count, 0);
  EXPECT_TRUE(db.ExecSQLCount("Update T Set A=3 Where B='a'", count));
  EXPECT_EQ(count, 2);
  // count still holds 2 from the previous update; the refused statement has to reset it to 0.
  ExpectFailure();
  EXPECT_FALSE(db.ExecSQLCount("Update T Set C=1", count));
  EXPECT_EQ(count, 0);
}

TEST_F(Db, SingleValues) {
  Exec(db, {"Create Table T(N INT,X Numeric(14,2),S Char(10))", "Insert Into T(N,X,S) Values(7,2.5,'  ab')"});
  EXPECT_EQ(GetSqlInt(&db, "Select N From T"), 7);
  EXPECT_DOUBLE_EQ(GetSqlDouble(&db, "Select X From T"), 2.5);
  EXPECT_EQ(GetSqlString(&db, "Select S From T"), "  ab");  // padded CHAR(10): trailing blanks gone
  // A missing row yields 0 or an empty string without a message. The refused statement below
  // yields the same 0, so the value alone cannot tell a stored zero, a missing row and an error
  // apart; only the error shows a message.
  EXPECT_EQ(GetSqlInt(&db, "Select N From T Where N=8"), 0);
  EXPECT_EQ(GetSqlString(&db, "Select S From T Where N=8"), "");
  ExpectFailure();
  EXPECT_EQ(GetSqlInt(&db, "Select Nope From T"), 0);
  EXPECT_EQ(LastMessage(), Failed("Select Nope From T"));
}

// The caller passes the statement without its Select: the function puts "Select Count(*)," in
// front, as the message at the end shows. When the count is 0 the result is 0 or an empty string,
// so the NULL of the aggregate never reaches the caller.
TEST_F(Db, CountedAggregatesNeverReadTheEmptyAggregate) {
  Exec(db, {"Create Table bbInfo6(nNo INT,nx INT,v Numeric(14,2),s Char(8))",
            "Insert Into bbInfo6(nNo,nx,v,s) Values(1,4,1.25,'b  ')",
            "Insert Into bbInfo6(nNo,nx,v,s) Values(1,9,2.5,'a')"});
  EXPECT_EQ(GetCountedInt(&db, "max(nx) From bbInfo6 Where nNo=2"), 0);
  // The plain query does return the null marker: max over no rows gives one row holding NULL, not
  // an empty result.
  EXPECT_EQ(GetSqlInt(&db, "Select max(nx) From bbInfo6 Where nNo=2"), kVyNullInt);
  EXPECT_EQ(GetCountedInt(&db, "max(nx) From bbInfo6 Where nNo=1"), 9);
  EXPECT_DOUBLE_EQ(GetCountedDouble(&db, "sum(v) From bbInfo6 Where nNo=1"), 3.75);
  EXPECT_DOUBLE_EQ(GetCountedDouble(&db, "sum(v) From bbInfo6 Where nNo=5"), 0);
  EXPECT_EQ(GetCountedString(&db, "max(s) From bbInfo6 Where nNo=1"), "b");
  EXPECT_EQ(GetCountedString(&db, "max(s) From bbInfo6 Where nNo=5"), "");
  ExpectFailure();
  EXPECT_EQ(GetCountedInt(&db, "max(zz) From bbInfo6"), 0);
  EXPECT_EQ(LastMessage(), Failed("Select Count(*),max(zz) From bbInfo6"));
}

TEST_F(Db, CatalogueCountsUserTablesOnly) {
  Exec(db, {"Create Table Bh1(A INT,RN INT)"});
  // The system never creates views; one made behind the server's back must
  // still not count as a table.
  RawSql("dld00012005", "Create View V1 As Select A From Bh1");
  EXPECT_NE(TableExists(&db, "Bh1"), 0);
  EXPECT_NE(TableExists(&db, "BH1"), 0);
  EXPECT_EQ(TableExists(&db, "V1"), 0);
  EXPECT_EQ(TableExists(&db, "sqlite_schema"), 0);
  EXPECT_EQ(TableExists(&db, "x' Or name<>'"), 0);  // quoted, not a condition
  EXPECT_NE(ColumnExists(&db, "BH1", "RN"), 0);
  EXPECT_EQ(ColumnExists(&db, "BH1", "ZZ"), 0);
  EXPECT_EQ(ColumnExists(&db, "V1", "A"), 0);
  EXPECT_NE(DatabaseExists(&db, "dld00012006"), 0);
  EXPECT_EQ(DatabaseExists(&db, "dld00012007"), 0);
  std::vector<std::string> names;
  // The return value is the size of the list after the call, not the number of names added: the
  // second call finds no table, adds nothing and still returns 2.
  EXPECT_EQ(GetColumnNames(&db, "Bh1", names), 2);
  EXPECT_EQ(names, (std::vector<std::string>{"A", "RN"}));
  EXPECT_EQ(GetColumnNames(&db, "Nothing", names), 2);  // appends nothing
}

TEST_F(Db, CopyTableRowsCopiesEveryRowIntoTheOtherYear) {
  Exec(db, {"Create Table OPR(OPNO Char(3),NA Char(8))", "Insert Into OPR(OPNO,NA) Values('101','a')",
            "Insert Into OPR(OPNO,NA) Values('102','b')"});
  Exec(db2, {"Create Table OPR(OPNO Char(3),NA Char(8))"});
  // One connection serves both years: db is open on dld00012005 and reaches dld00012006 by its
  // database name. The count is then read through db2, the target's own connection.
  EXPECT_TRUE(CopyTableRows(&db, "dld00012005", "dld00012006", "OPR", "dbo"));
  EXPECT_EQ(GetSqlInt(&db2, "Select Count(*) From OPR"), 2);
  // A table this database lacks: false, and no statement is sent.
  EXPECT_FALSE(CopyTableRows(&db, "dld00012005", "dld00012006", "PWR", "dbo"));
  EXPECT_TRUE(vy::test::Messages().Shown().empty());
}

TEST_F(Db, CopyMissingRowsInsertsOnlyWhatTheTargetLacks) {
  Exec(db, {"Create Table bbInfo6(nNo INT,nx INT,s Char(4))", "Insert Into bbInfo6(nNo,nx,s) Values(1,1,'a')",
            "Insert Into bbInfo6(nNo,nx,s) Values(1,2,'b')", "Insert Into bbInfo6(nNo,nx,s) Values(2,1,'c')"});
  Exec(db2, {"Create Table bbInfo6(nNo INT,nx INT,s Char(4))", "Insert Into bbInfo6(nNo,nx,s) Values(1,2,'old')"});
  // The condition selects (1,1) and (1,2) from the source. The target already has the key (1,2),
  // so only (1,1) is inserted, giving 2 rows, and the existing row keeps its text "old".
  EXPECT_TRUE(CopyMissingRows(&db, &db2, "bbInfo6", "Where nNo=1", {"nNo", "nx"}));
  EXPECT_EQ(GetSqlInt(&db2, "Select Count(*) From bbInfo6"), 2);
  EXPECT_EQ(GetSqlString(&db2, "Select s From bbInfo6 Where nx=2"), "old");
  // Without a condition (2,1) is the only key still missing, so the count goes from 2 to 3.
  // Repeating the call inserts nothing and still succeeds.
  EXPECT_TRUE(CopyMissingRows(&db, &db2, "bbInfo6", "", {"nNo", "nx"}));
  EXPECT_EQ(GetSqlInt(&db2, "Select Count(*) From bbInfo6"), 3);
  EXPECT_TRUE(CopyMissingRows(&db, &db2, "bbInfo6", "", {"nNo", "nx"}));
  EXPECT_EQ(GetSqlInt(&db2, "Select Count(*) From bbInfo6"), 3);
  EXPECT_FALSE(CopyMissingRows(&db, &db2, "NoTable", "", {"nNo"}));
}

// Uses the failure message to see the generated SQL: a refused statement is shown in full, so the
// exact text can be compared.
TEST_F(Db, CopyMissingRowsBuildsTheStatementAsSent) {
  Exec(db, {"Create Table K(a INT,b INT)"});
  Exec(db2, {"Create Table K(a INT,b INT)"});
  // The column list comes from the table itself, and both tables are written with database and
  // owner, since one statement spans two databases.
  const std::string head = "Insert Into dld00012006.dbo.K(a,b) Select a,b From dld00012005.dbo.K T1";
  struct Case {
    std::string cond;
    std::vector<std::string> keys;
    std::string tail;
  } cases[] = {
      {"", {"a", "zz"}, " Where 0=(Select Count(*) From dld00012006.dbo.K T2 Where T1.a=T2.a And T1.zz=T2.zz)"},
      {"Where zz=3", {"a"}, " Where zz=3 And 0=(Select Count(*) From dld00012006.dbo.K T2 Where T1.a=T2.a)"},
      {"Where zz=3", {}, " Where zz=3"},
  };
  // The key test is joined with Where when there is no condition and with And when there is one.
  // Without keys it is left out, so the statement would copy every row the condition selects.
  for (const Case& c : cases) {
    ExpectFailure();  // zz is no column: the statement is refused and shown
    EXPECT_FALSE(CopyMissingRows(&db, &db2, "K", c.cond, c.keys));
    EXPECT_EQ(LastMessage(), Failed(head + c.tail));
  }
}

}  // namespace
