// The connection and record set as their callers use them.
#include <gtest/gtest.h>

#include <filesystem>

#include "platform/paths/Paths.h"
#include "platform/sqlserver/Engine.h"
#include "platform/text/Gbk.h"
#include "tests/platform/sqlserver/Fixture.h"

namespace vy::sql::test {
namespace {

using ConnectionTest = ServerTest;

// Covers the first steps of a fresh server: open master, create a database from it, then open that
// database by name and use it.
TEST_F(ConnectionTest, OpensMasterAndCreatesADatabase) {
  auto m = Open();
  EXPECT_EQ(m->GetDatabaseName(), "master");
  EXPECT_EQ(m->GetConnect(), "DSN=MQIS;UID=sa;PWD=;DATABASE=master");
  m->ExecuteSQL("Create Database dld00012005");
  // Create Database itself leaves a row count of 1, unlike CREATE TABLE, which leaves 0.
  EXPECT_EQ(Long(*m, "Select @@ROWCOUNT AS Expr1"), 1);
  EXPECT_TRUE(std::filesystem::exists(dirs_.data() + "/MQIS/dld00012005.db"));
  // The name is given in capitals and reported in the lower case it was created with, so database
  // names match without regard to case.
  auto c = Open("DLD00012005");
  EXPECT_EQ(c->GetDatabaseName(), "dld00012005");
  c->ExecuteSQL("CREATE TABLE SYSCSTAB(CS INT,CSN INT,\t\tCSNA CHAR(200),CSVAL CHAR(200))");
  // Table and column names are written in another case than in CREATE TABLE and must still
  // resolve.
  c->ExecuteSQL("Insert Into SysCsTab(Cs,CsN,CsNa,CsVal) Values(1,2,'a','b')");
  EXPECT_EQ(c->GetRowCount(), 1);
  EXPECT_EQ(Long(*c, "Select Count(*) From SysCsTab Where Cs=1"), 1);
}

TEST_F(ConnectionTest, OpeningAMissingDatabaseFailsAndCreatesNothing) {
  auto c = std::make_unique<Connection>();
  // SQLite's plain open creates a missing file, so the absence of the file is checked below as
  // well as the exception.
  EXPECT_THROW(c->OpenEx("DSN=MQIS;UID=sa;PWD=;DATABASE=dld99992005"), SqlError);
  EXPECT_FALSE(c->IsOpen());
  EXPECT_FALSE(std::filesystem::exists(dirs_.data() + "/MQIS/dld99992005.db"));
}

TEST_F(ConnectionTest, ConnectTextsThatAreRefused) {
  const char* bad[] = {
      "DSN=MQIS;UID=sa;PWD=x;DATABASE=master;DATABASE=dld1",  // a second key
      "DSN=MQIS;UID=sa;PWD=a=b;DATABASE=master",              // '=' in a value
      "DSN=MQIS;UID=sa;PWD=;DATABASE=master;DRIVER=x",        // unknown key
      "DSN=NOSUCH;UID=sa;PWD=;DATABASE=master",               // unknown data source
      "DSN=MQIS;UID=sa;PWD={abc;DATABASE=master",             // unclosed brace
      "DSN=MQIS;UID=sa;PWD=;DATABASE=../x",                   // a path
      "DSN=MQIS;UID=sa;PWD=;DATABASE=a'b",                    // a quote
      "DSN=../../etc;DATABASE=master",                        // a path as data source
      "UID=sa;PWD=;DATABASE=master",                          // no data source
  };
  for (const char* t : bad) {
    // Each text gets its own connection, so a refusal cannot be the after-effect of an earlier
    // one. After the throw the object must still report itself closed.
    Connection c;
    EXPECT_THROW(c.OpenEx(t), SqlError) << t;
    EXPECT_FALSE(c.IsOpen()) << t;
  }
  // A braced value may hold what would otherwise end it.
  Connection c;
  // Inside braces ';' and '=' are ordinary characters and '}}' stands for one '}', so {a;b=}}c} is
  // the value a;b=}c.
  c.OpenEx("DSN=MQIS;UID=sa;PWD={a;b=}}c};DATABASE=master");
  // GetConnect gives the text back with its braces, which is what lets ParseConnect read it again
  // on the next line.
  EXPECT_EQ(c.GetConnect(), "DSN=MQIS;UID=sa;PWD={a;b=}}c};DATABASE=master");
  EXPECT_EQ(ParseConnect(c.GetConnect()).pwd, "a;b=}c");
}

TEST_F(ConnectionTest, OpenBuildsTheTextAndMissingDatabaseIsMaster) {
  Connection c;
  // No DATABASE key is passed here, and the connection falls back to master.
  EXPECT_TRUE(c.Open("MQIS", "UID=sa;PWD="));
  EXPECT_EQ(c.GetDatabaseName(), "master");
  EXPECT_EQ(c.GetDataSource(), "MQIS");
}

TEST_F(ConnectionTest, FurtherDataSourcesComeFromTheSettingsFile) {
  std::string folder = vy::test::TempDir();
  {
    // The file is closed before DataSources reads it; text still in the stdio buffer would not be
    // seen.
    FILE* f = fopen((vy::ConfigDir() + "/datasources").c_str(), "w");
    ASSERT_NE(f, nullptr);
    fprintf(f, "# data sources\nOFFICE=%s\nbad name=/tmp\n", folder.c_str());
    fclose(f);
  }
  auto ds = DataSources();
  // MQIS is listed first although the file does not name it. The '#' line is skipped, and so is
  // "bad name", which has a blank in it, leaving two entries.
  ASSERT_EQ(ds.size(), 2u);
  EXPECT_EQ(ds[0], "MQIS");
  EXPECT_EQ(ds[1], "OFFICE");
  Connection c;
  // The data source is found in lower case too, and the new database file lands in the folder
  // given for it, not in the MQIS one.
  c.OpenEx("DSN=office;UID=sa;PWD=;DATABASE=master");
  c.ExecuteSQL("Create Database dld00012005");
  EXPECT_TRUE(std::filesystem::exists(folder + "/dld00012005.db"));
}

TEST_F(ConnectionTest, RecordSetReadsByPositionWithTheDriversConversions) {
  auto c = Create("dld00012005");
  c->ExecuteSQL("CREATE TABLE T(I INT,N Numeric(14,2),C Char(10))");
  c->ExecuteSQL("Insert Into T(I,N,C) Values(7,12.5,'0003')");
  c->ExecuteSQL("Insert Into T(I,N,C) Values(NULL,NULL,NULL)");
  c->ExecuteSQL("Insert Into T(I,N,C) Values(1,0,'12A')");
  RecordSet rs(c.get());
  rs.Open("Select I,N,C,I From T Order By I DESC");
  ASSERT_FALSE(rs.IsEOF());
  EXPECT_EQ(rs.GetColumnCount(), 4);
  EXPECT_EQ(rs.GetColumnName(1), "N");
  EXPECT_EQ(rs.GetLong(0), 7);
  EXPECT_DOUBLE_EQ(rs.GetDouble(1), 12.5);
  // The text of a Numeric(14,2) carries its two decimals, so 12.5 reads as 12.50.
  EXPECT_EQ(rs.GetText(1), "12.50");
  // A text column converts to a number on request: '0003' with its padding gives 3, while GetText
  // returns all ten characters of the Char(10).
  EXPECT_EQ(rs.GetLong(2), 3);
  EXPECT_EQ(rs.GetText(2), "0003      ");
  EXPECT_THROW(rs.GetLong(4), SqlError);
  rs.MoveNext();
  ASSERT_FALSE(rs.IsEOF());
  EXPECT_THROW(rs.GetLong(2), SqlError);  // '12A' is no number
  rs.MoveNext();
  ASSERT_FALSE(rs.IsEOF());
  EXPECT_TRUE(rs.IsNull(0));
  EXPECT_TRUE(rs.IsNull(1));
  EXPECT_TRUE(rs.IsNull(2));
  rs.MoveNext();
  EXPECT_TRUE(rs.IsEOF());
  // Once at the end there is no current row, so both a further move and a read throw instead of
  // returning a default.
  EXPECT_THROW(rs.MoveNext(), SqlError);
  EXPECT_THROW(rs.GetLong(0), SqlError);
}

// A cursor with only the required reads, as an engine without views of
// its own has them.
class TextsCursor final : public EngineCursor {
 public:
  explicit TextsCursor(std::vector<std::vector<std::string>> rows) : rows_(std::move(rows)) {}
  // row_ starts at -1, so the first call lands on row 0. Get indexes rows_ without a check and is
  // valid only after Next returned true.
  bool Next() override { return ++row_ < static_cast<int>(rows_.size()); }
  // The width is taken from the first row, so the rows passed in must all have the same number of
  // columns.
  int ColumnCount() const override { return rows_.empty() ? 0 : static_cast<int>(rows_[0].size()); }
  std::string ColumnName(int) const override { return ""; }
  Value Get(int col) const override {
    Value v;
    v.kind = Value::Text;
    v.s = rows_[row_][col];
    return v;
  }

 private:
  std::vector<std::vector<std::string>> rows_;
  int row_ = -1;
};

TEST_F(ConnectionTest, CellsTakenOneByOneStayUntilTheNextRow) {
  TextsCursor cur({{"first column of row one", "second column of row one"}, {"a", "b"}});
  ASSERT_TRUE(cur.Next());
  // Both cells are held at once and taken last column first. CellAt is inherited, and Get returns
  // a temporary Value, so the base class has to keep the text of each cell until Next; one shared
  // buffer would make b show the text of a.
  EngineCursor::Cell b = cur.CellAt(1), a = cur.CellAt(0);
  EXPECT_EQ(a.s, "first column of row one");
  EXPECT_EQ(b.s, "second column of row one");
  ASSERT_TRUE(cur.Next());
  EXPECT_EQ(cur.CellAt(0).s, "a");

  // Through the record set, in any order and again.
  auto c = Create("dld00012005");
  c->ExecuteSQL("CREATE TABLE T(A Char(30),N Numeric(14,2),B Char(30))");
  c->ExecuteSQL("Insert Into T(A,N,B) Values('first of one',1.5,'second of one')");
  c->ExecuteSQL("Insert Into T(A,N,B) Values('first of two',NULL,'second of two')");
  RecordSet rs(c.get());
  rs.Open("Select A,N,B From T Order By A");
  // The two words end the texts of the rows, and 'first of one' sorts before 'first of two', so
  // the loop meets the rows in this order.
  for (const char* row : {"one", "two"}) {
    ASSERT_FALSE(rs.IsEOF());
    EXPECT_EQ(vy::TrimRight(rs.GetText(2)), std::string("second of ") + row);
    EXPECT_EQ(vy::TrimRight(rs.GetText(0)), std::string("first of ") + row);
    // Only the row "one" has a number; in the other N is NULL, which GetText returns as an empty
    // text.
    EXPECT_EQ(rs.GetText(1), *row == 'o' ? "1.50" : "");
    EXPECT_EQ(vy::TrimRight(rs.GetText(2)), std::string("second of ") + row);
    rs.MoveNext();
  }
  EXPECT_TRUE(rs.IsEOF());
}

TEST_F(ConnectionTest, NoRowMeansEofAtOnce) {
  auto c = Create("dld00012005");
  c->ExecuteSQL("CREATE TABLE T(I INT)");
  RecordSet rs(c.get());
  // Open already stands on the first row when there is one, so an empty result is open and at its
  // end without any MoveNext.
  rs.Open("Select I From T");
  EXPECT_TRUE(rs.IsOpen());
  EXPECT_TRUE(rs.IsEOF());
}

TEST_F(ConnectionTest, DoFieldExchangeRunsOnEveryRow) {
  struct Reader : RecordSet {
    using RecordSet::RecordSet;
    std::vector<long> seen;
    // GetLong throws when there is no row, so this override also shows that the exchange is not
    // run at the end of the set.
    void DoFieldExchange() override { seen.push_back(GetLong(0)); }
  };
  auto c = Create("dld00012005");
  c->ExecuteSQL("CREATE TABLE T(I INT)");
  // Two statements in one text with nothing between them: the second starts where the keyword
  // Insert comes again.
  c->ExecuteSQL("Insert Into T(I) Values(1) Insert Into T(I) Values(2)");
  Reader r(c.get());
  // Open runs the exchange for the first row and each MoveNext for the row it reaches, which gives
  // 1 and 2 once each.
  r.Open("Select I From T Order By I");
  while (!r.IsEOF()) r.MoveNext();
  EXPECT_EQ(r.seen, (std::vector<long>{1, 2}));
}

TEST_F(ConnectionTest, TransactionsCommitAndRollBack) {
  auto c = Create("dld00012005");
  c->ExecuteSQL("CREATE TABLE SheetTab(N1 INT,N2 INT,Na Char(250),pth Char(250))");
  ASSERT_TRUE(c->BeginTrans());
  EXPECT_TRUE(c->InTransaction());
  // Transactions do not nest: a second BeginTrans returns false and leaves the first one open.
  EXPECT_FALSE(c->BeginTrans());
  c->ExecuteSQL("Insert Into SheetTab(N1,N2,Na,Pth) Values(1,2,'a','b')");
  EXPECT_EQ(Long(*c, "Select Count(*) From SheetTab Where N1=1"), 1);
  // 'x' does not convert to the INT column N1, so this statement fails by itself.
  EXPECT_THROW(c->ExecuteSQL("Insert Into SheetTab(N1,N2,Na,Pth) Values('x',2,'a','b')"), SqlError);
  EXPECT_TRUE(c->InTransaction());  // a failing statement keeps the earlier ones
  EXPECT_EQ(Long(*c, "Select Count(*) From SheetTab"), 1);
  ASSERT_TRUE(c->Rollback());
  EXPECT_EQ(Long(*c, "Select Count(*) From SheetTab"), 0);
  ASSERT_TRUE(c->BeginTrans());
  c->ExecuteSQL("Insert Into SheetTab(N1,N2,Na,Pth) Values(1,2,'a','b')");
  ASSERT_TRUE(c->CommitTrans());
  EXPECT_EQ(Long(*c, "Select Count(*) From SheetTab"), 1);
  // With no transaction open, CommitTrans reports false and does not throw.
  EXPECT_FALSE(c->CommitTrans());
}

TEST_F(ConnectionTest, ReadOnlyStatements) {
  EXPECT_TRUE(IsReadOnlyStatement("Select Count(*) From DLDF Where HO='1'"));
  // A text of several statements counts as read-only when each of them is. Select Into below
  // writes a table, and a Delete is noticed even without a semicolon before it.
  EXPECT_TRUE(IsReadOnlyStatement("select a from t; select b from u"));
  EXPECT_FALSE(IsReadOnlyStatement("Select a Into x From t"));
  EXPECT_FALSE(IsReadOnlyStatement("Select 1 Delete From t"));
  EXPECT_FALSE(IsReadOnlyStatement("Update t Set a=1"));
  // A text that cannot be split into statements, or that holds none, is not taken as read-only.
  EXPECT_FALSE(IsReadOnlyStatement("Select 'unclosed"));
  EXPECT_FALSE(IsReadOnlyStatement(""));
}

}  // namespace
}  // namespace vy::sql::test
