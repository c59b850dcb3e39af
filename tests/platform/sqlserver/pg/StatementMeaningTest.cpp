// What statements mean, on each data source: the embedded server folder and
// the throwaway PostgreSQL server of this test program read them alike.
#include <gtest/gtest.h>
#include <unistd.h>

#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "platform/sqlserver/Connection.h"
#include "platform/text/Gbk.h"
#include "tests/support/DataSourceDb.h"
#include "tests/support/PgServer.h"
#include "tests/support/SqlInventory.h"
#include "tests/support/TestSupport.h"

namespace vy::sql::test {
namespace {

// Runs SQL through Connection, RecordSet and BulkInsert and checks the rows, counts and error
// texts against fixed values. Each fixture test runs once for "MQIS" and once for "PG"; SetUp
// opens a fresh year database on that source as db_, and the test builds its own tables there. The
// small helpers turn a result into a text or number that one expectation can compare.
// FilledMeaningTest adds sample rows to the same fixture, while the inventory test stands apart:
// it opens both sources side by side and compares one with the other.
vy::test::PgServer* const kServer = vy::test::PgServer::Instance();

// The test parameter is the data source's name, which Fresh and Open pass on, so a test body never
// names its source. Whatever a test expects must therefore hold on both.
class StatementMeaningTest : public ::testing::TestWithParam<const char*> {
 protected:
  void SetUp() override {
    // Registered before Fresh, which opens the "PG" source when that is the parameter.
    kServer->AddDataSource("PG");
    db_ = Fresh("dld00012005");
  }
  // A new empty year database; an earlier test's is dropped first.
  std::unique_ptr<Connection> Fresh(const std::string& db) { return vy::test::FreshOn(GetParam(), db); }
  // A further connection to a database that already exists, as a second workstation would have.
  // Use this and not Fresh for that purpose, since Fresh would drop the tables made so far.
  std::unique_ptr<Connection> Open(const std::string& db) { return vy::test::OpenOn(GetParam(), db); }
  void Exec(const std::string& sql) { db_->ExecuteSQL(sql); }
  // The first column of the first row. No row and a NULL give different marks, so neither passes
  // for an empty text. The padding of a Char column stays in the value, hence the TrimRight or
  // Rtrim() in many callers.
  std::string Text(const std::string& sql) {
    RecordSet rs(db_.get());
    rs.Open(sql);
    return rs.IsEOF() ? std::string("<eof>") : rs.IsNull(0) ? std::string("<null>") : rs.GetText(0);
  }
  long Long(const std::string& sql) { return Long(*db_, sql); }
  // No row gives -999, a number none of the tests expects, so a missing row is not taken for a
  // count of 0. It is static and takes the connection so that tests with several connections can
  // use it on each.
  static long Long(Connection& c, const std::string& sql) {
    RecordSet rs(&c);
    rs.Open(sql);
    return rs.IsEOF() ? -999 : rs.GetLong(0);
  }
  // Ask directly after the statement in question: @@ROWCOUNT tells of the last statement only, and
  // a query in between would replace the number.
  long RowCount() { return Long("Select @@ROWCOUNT AS Expr1"); }
  // The first column of every row, each followed by a blank.
  std::string Column(const std::string& sql) {
    RecordSet rs(db_.get());
    rs.Open(sql);
    std::string out;
    // Values are not trimmed here, so a query on a padded Char column wraps it in Rtrim().
    for (; !rs.IsEOF(); rs.MoveNext()) out += rs.GetText(0) + " ";
    return out;
  }
  // The error text of a statement that must fail ("" when it ran).
  std::string Error(const std::string& sql) {
    // Only SqlError is turned into a text; another exception leaves the helper and fails the test.
    try {
      db_->ExecuteSQL(sql);
    } catch (const SqlError& e) {
      return e.what();
    }
    return "";
  }

  // Declared before db_ because members are destroyed in reverse order: the connection closes
  // first, and the data directory's scope ends after it.
  vy::test::ScopedDataDir dirs_;
  std::unique_ptr<Connection> db_;
};

// An empty result is still an open one. The loops that run until IsEOF() rely on EOF being set by
// Open itself, before any MoveNext.
TEST_P(StatementMeaningTest, NoRowMeansEofAtOnce) {
  Exec("CREATE TABLE T(I INT)");
  RecordSet rs(db_.get());
  rs.Open("Select I From T");
  EXPECT_TRUE(rs.IsOpen());
  EXPECT_TRUE(rs.IsEOF());
}

TEST_P(StatementMeaningTest, DoFieldExchangeRunsOnEveryRow) {
  struct Reader : RecordSet {
    using RecordSet::RecordSet;
    std::vector<long> seen;
    // Open calls this for the first row and MoveNext for each later one. The expected {1, 2} also
    // shows that it is not called again once the rows have ended.
    void DoFieldExchange() override { seen.push_back(GetLong(0)); }
  };
  Exec("CREATE TABLE T(I INT)");
  // Two statements in one text with no separator between them; both must run.
  Exec("Insert Into T(I) Values(1) Insert Into T(I) Values(2)");
  Reader r(db_.get());
  r.Open("Select I From T Order By I");
  while (!r.IsEOF()) r.MoveNext();
  EXPECT_EQ(r.seen, (std::vector<long>{1, 2}));
}

// The column is created as pth and written as Pth throughout, so the test also needs column names
// to be found whatever their case.
TEST_P(StatementMeaningTest, TransactionsCommitAndRollBack) {
  Connection& c = *db_;
  Exec("CREATE TABLE SheetTab(N1 INT,N2 INT,Na Char(250),pth Char(250))");
  ASSERT_TRUE(c.BeginTrans());
  EXPECT_TRUE(c.InTransaction());
  Exec("Insert Into SheetTab(N1,N2,Na,Pth) Values(1,2,'a','b')");
  EXPECT_EQ(Long("Select Count(*) From SheetTab Where N1=1"), 1);
  // 'x' is no INT, so this statement fails inside the open transaction. PostgreSQL by itself
  // refuses everything after an error until a rollback, so the count two lines down proves that
  // the connection confines the failure to the one statement.
  EXPECT_THROW(Exec("Insert Into SheetTab(N1,N2,Na,Pth) Values('x',2,'a','b')"), SqlError);
  EXPECT_TRUE(c.InTransaction());  // a failing statement keeps the earlier ones
  EXPECT_EQ(Long("Select Count(*) From SheetTab"), 1);
  ASSERT_TRUE(c.Rollback());
  EXPECT_EQ(Long("Select Count(*) From SheetTab"), 0);
  // A new transaction can start on the same connection after a rollback, and this time its row
  // stays.
  ASSERT_TRUE(c.BeginTrans());
  Exec("Insert Into SheetTab(N1,N2,Na,Pth) Values(1,2,'a','b')");
  ASSERT_TRUE(c.CommitTrans());
  EXPECT_EQ(Long("Select Count(*) From SheetTab"), 1);
}

// What a transaction reads stays true until it commits: a second
// workstation's transaction on the same year file starts once the first
// has ended, so both take the next serial and neither takes it twice; a
// read outside any transaction, and a write into a temporary table, go on
// meanwhile.
TEST_P(StatementMeaningTest, ATransactionHoldsItsYearFileUntilItEnds) {
  Exec("CREATE TABLE YS(T Char(4),Rn INT)");
  auto other = Open("dld00012005");
  auto reader = Open("dld00012005");
  // The next serial as a workstation takes it: the greatest one so far plus 1, or 1 when the table
  // has no row for '0320', because Max() is then NULL and IsNull makes it 0.
  auto next = [](Connection& c) { return Long(c, "Select IsNull(Max(Rn),0)+1 From YS Where T='0320'"); };
  ASSERT_TRUE(db_->BeginTrans());
  // The read that must stay true until the commit. It comes before the second thread starts, so
  // the first transaction already has the year file.
  const long mine = next(*db_);
  // Were this transaction let in early, it would read an empty table, also take serial 1, and the
  // last check would see "1 1 ".
  std::thread second([&] {
    ASSERT_TRUE(other->BeginTrans());
    other->ExecuteSQL("Insert Into YS(T,Rn) Values('0320'," + std::to_string(next(*other)) + ")");
    ASSERT_TRUE(other->CommitTrans());
  });
  // Time for the second to read, were it let in.
  usleep(300000);
  // The reader has no transaction open and so gets its answer now. It is 0 because nothing has
  // been inserted yet: the first transaction writes only further down.
  EXPECT_EQ(Long(*reader, "Select Count(*) From YS"), 0);
  // Nor does a workstation's work on its own temporary tables wait.
  reader->ExecuteSQL("Select T,Rn Into #Mine From YS");
  // #Mine was copied from a table without rows, so this insert is its only row.
  reader->ExecuteSQL("Insert Into #Mine(T,Rn) Values('0321',1)");
  EXPECT_EQ(Long(*reader, "Select Count(*) From #Mine"), 1);
  // The serial read at the start is written only now, after the second workstation had its chance
  // to read the same one.
  Exec("Insert Into YS(T,Rn) Values('0320'," + std::to_string(mine) + ")");
  ASSERT_TRUE(db_->CommitTrans());
  // The second commit must be done before the rows are read below.
  second.join();
  EXPECT_EQ(Column("Select Rn From YS Order By Rn"), "1 2 ");
}

// A column set twice in one UPDATE takes the last value.
TEST_P(StatementMeaningTest, AColumnSetTwiceTakesItsLastValue) {
  Exec("CREATE TABLE U(HO Char(8),DNFS Char(1),N INT)");
  Exec("Insert Into U(HO,DNFS,N) Values('1','0',0)");
  // PostgreSQL refuses an UPDATE that names a column twice, so the repeated DNFS has to be
  // resolved before the server sees it. The last value '4' wins, and N between the two is still
  // set.
  Exec("UPDATE U SET DNFS='0',N=1,DNFS='4' WHERE HO='1'");
  // Convert makes N a text, so + joins '4' and '1' to "41" and does not add them to 5.
  EXPECT_EQ(Text("Select DNFS+Convert(char(1),N) From U"), "41");
}

TEST_P(StatementMeaningTest, DecimalSumsCompareExactly) {
  Exec("CREATE TABLE dldf(HO Char(8),MT Char(6),DLDF Numeric(14,2),BC1 Numeric(14,2),BC2 Numeric(14,2))");
  Exec("CREATE TABLE dldfper(HO Char(8),MT Char(6),DF Numeric(14,2))");
  Exec("Insert Into dldf(HO,MT,DLDF,BC1,BC2) Values('1','200501',0.30,0,0)");
  Exec("Insert Into dldfper(HO,MT,DF) Values('1','200501',0.10)");
  Exec("Insert Into dldfper(HO,MT,DF) Values('1','200501',0.20)");
  // The two charges 0.10 and 0.20 must equal the stored 0.30 exactly. In binary floating point
  // their sum is 0.30000000000000004, and the row would be counted as a difference.
  EXPECT_EQ(Long("Select Count(*) From dldf Where DLDF+BC1+BC2<>(Select case when count(*)>0 then sum(DF) else 0 "
                 "end From dldfper where HO=dldf.HO And MT=dldf.MT)"),
            0);
  Exec("CREATE TABLE YS(HO Char(8),MY Numeric(14,2))");
  for (const char* v : {"0.70", "0.10", "0.10", "0.10"}) Exec(std::string("Insert Into YS(HO,MY) Values('1',") + v + ")");
  // 0.70 and three times 0.10 make exactly 1.00, so the group passes sum(MY)>=1 and its count is
  // 4. Added up as doubles they come to 0.9999999999999999 and the group would vanish.
  EXPECT_EQ(Long("Select Count(*) From YS Group By HO Having sum(MY)>=1 And sum(MY)<2"), 4);
}

TEST_P(StatementMeaningTest, NumericColumnsRoundOnWrite) {
  Exec("CREATE TABLE DLDF(HO Char(8),YE Numeric(14,2),JBDF Numeric(14,2),DLDF Numeric(14,2),LLDF Numeric(14,2),"
       "BC1 Numeric(14,2),FL Numeric(4,2))");
  Exec("Insert Into [DLDF]([HO],[DLDF]) Values('a',123.456789)");
  // A half rounds away from zero on the decimal digits as written: 2.675 becomes 2.68. The nearest
  // double lies just below 2.675, so rounding that would give 2.67.
  Exec("Insert Into [DLDF]([HO],[DLDF]) Values('b',2.675000)");
  // LLDF is stored with two decimals, so 0.004 goes in as 0.00; the sum below is
  // 0.10+0.20+10.00+0.00 = 10.30.
  Exec("Insert Into DLDF(HO,YE,JBDF,DLDF,LLDF) Values('1',0.1,0.2,10,0.004)");
  EXPECT_EQ(Text("Select DLDF From DLDF Where HO='a'"), "123.46");
  EXPECT_EQ(Text("Select DLDF From DLDF Where HO='b'"), "2.68");
  Exec("Update DLDF Set BC1=YE+JBDF+DLDF+LLDF Where HO='1'");
  EXPECT_EQ(Text("Select BC1 From DLDF Where HO='1'"), "10.30");
  // Numeric(4,2) leaves two digits before the point, so 99.99 is its greatest value. Too many
  // digits there are an error, whereas extra decimals are only rounded.
  EXPECT_NE(Error("Insert Into DLDF(FL) Values(123.5)").find("Arithmetic overflow"), std::string::npos);
  RecordSet third(db_.get());
  third.Open("Select DLDF/3 From DLDF Where HO='1'");
  // The two decimals belong to the column, not to arithmetic on it: 10/3 keeps its further digits.
  EXPECT_NEAR(third.GetDouble(0), 3.3333333, 1e-6);
  // Rows 'a', 'b' and '1': the insert that overflowed left nothing behind.
  EXPECT_EQ(Long("Select Count(*) From DLDF"), 3);
}

// Widths count GBK bytes, not characters: fourteen digits and 中 are fifteen characters but sixteen
// bytes, one too many for char(15). Text that is too long is an error, except for trailing blanks,
// which are cut without one.
TEST_P(StatementMeaningTest, WriteCoercionChecksWidthAndNumbers) {
  Exec("CREATE TABLE bbInfo7(nNo INT,sSubNo char(15),sNa Char(60),srptNo Char(20))");
  Exec("CREATE TABLE bbInfo5(nNo INT,sFlg Char(1),nx INT,ny INT,sValue char(250))");
  EXPECT_EQ(Error("Insert into bbInfo7(nNo,sSubNo,sNa,srptNo) Values(1,'1234567890123456','x','')"),
            "String or binary data would be truncated.");
  EXPECT_EQ(Error("Insert into bbInfo5(nNo,sFlg,nx,ny,sValue) Values(1,'1',1,1,'" + std::string(251, 'x') + "')"),
            "String or binary data would be truncated.");
  // 253 characters for char(250), but the last three are blanks, so the row goes in.
  Exec("Insert into bbInfo5(nNo,sFlg,nx,ny,sValue) Values(1,'1',1,1,'" + std::string(250, 'x') + "   ')");
  EXPECT_EQ(Long("Select Count(*) From bbInfo5"), 1);
  EXPECT_EQ(Long("Select Count(*) From bbInfo7"), 0);
  // A double-byte character is never cut in half.
  EXPECT_NE(Error("Insert into bbInfo7(nNo,sSubNo) Values(1,'12345678901234中')"), "");
  Exec("CREATE TABLE SYSTAB(PY INT,MM INT,NA Char(40))");
  Exec("Insert Into SYSTAB(PY,MM,NA) Values(2005,1,'x')");
  // A text of digits is converted when written to an INT column, so PY+MM below is the number
  // 2006+0.
  Exec("Update SYSTAB Set PY='2006',MM=0");
  EXPECT_EQ(Long("Select PY+MM From SYSTAB"), 2006);
  Exec("Update SYSTAB Set NA=NULL");
  EXPECT_EQ(Text("Select NA From SYSTAB"), "<null>");
  Exec("Update SYSTAB Set NA='a',MM=2,NA='b'");  // the last value of a column set twice
  // Str(MM,2) sets the number right in two places, so 2 becomes " 2" and the result is "b 2".
  EXPECT_EQ(Text("Select Rtrim(NA)+Str(MM,2) From SYSTAB"), "b 2");
  Exec("Insert Into SYSTAB(NA,PY,NA) Values('c',2007,'d')");  // and the first of a column named twice
  Exec("Insert Into SYSTAB(PY,NA,PY) Select 2008,'e',1");
  // The row changed above holds 2006 and is left out. Values 'd' and 1, given for the repeated
  // columns, must not show here.
  EXPECT_EQ(Column("Select Rtrim(NA)+Str(PY,5) From SYSTAB Where PY>2006 Order By PY"), "c 2007 e 2008 ");
}

// A backslash in a SQL Server pattern is an ordinary character, while PostgreSQL takes it as the
// escape character unless told otherwise. The GBK form of 乢 is 81 5F, whose second byte is the
// underscore, so matching by bytes would take half a character for a wildcard.
TEST_P(StatementMeaningTest, LikeFollowsSqlServer) {
  Exec("CREATE TABLE bbInfo7(sSubNo char(15),sNa Char(20))");
  for (const char* v : {"1\\1", "1\\2", "1\\1\\1", "2\\1", "乢x"})
    Exec(std::string("Insert Into bbInfo7(sSubNo) Values('") + v + "')");
  struct Case {
    const char* where;
    long count;
  } cases[] = {
      {"sSubNo Like '1\\%' And sSubNo Not Like '1\\%\\%'", 2},
      {"sSubNo Like '%乢%'", 1},
      {"sSubNo Like '[12]\\1'", 2},
      {"sSubNo Like '[^1]%'", 2},
      {"Rtrim(sSubNo) Like '1_1'", 1},
  };
  // With the five rows above, '1\%' finds 1\1, 1\2 and 1\1\1, and Not Like drops the last, leaving
  // 2. '[12]\1' finds 1\1 and 2\1 although the Char(15) values carry trailing blanks.
  for (const Case& k : cases) EXPECT_EQ(Long(std::string("Select Count(*) From bbInfo7 Where ") + k.where), k.count) << k.where;
}

TEST_P(StatementMeaningTest, StringFunctionsCountCharacters) {
  // Some of the less obvious values: SubString from 0 for 2 covers places 0 and 1 and so gives one
  // character; stuff with length 0 only inserts; -7/2 is cut towards zero. 丄 is GBK 81 41, yet
  // charindex must not find an 'A' in it.
  struct Case {
    const char* expr;
    const char* text;
  } cases[] = {
      {"Len('中国')", "2"},
      {"Len('ab  ')", "2"},
      {"Left('中国abc',1)", "中"},
      {"Right('中国abc',4)", "国abc"},
      {"SubString('中国abc',2,2)", "国a"},
      {"SubString('abc',0,2)", "a"},
      {"stuff('0102',3,0,'0')", "01002"},
      {"stuff('abc',2,9,'x')", "ax"},
      {"charindex('张','李张三')", "2"},
      {"charindex('A','丄')", "0"},
      {"Upper('ab中')", "AB中"},
      {"IsNull(NULL,'d')", "d"},
      {"Convert(char(4),12)", "12  "},
      {"Convert(int,' 12 ')", "12"},
      {"Round(2.675,2)", "2.680"},
      {"Str(12.5,6,1)", "  12.5"},
      {"Space(2)+'x'", "  x"},
      {"1-sign(0)", "1"},
      {"7/2", "3"},
      {"-7/2", "-3"},
      {"7%3", "1"},
      {"Replicate('ab',2)", "abab"},
      {"Convert(varchar(8),'2005-03-04 10:11:12',112)", "20050304"},
  };
  // An error is caught for each expression, so one that fails is reported by name and the rest are
  // still tried.
  for (const Case& c : cases) {
    try {
      EXPECT_EQ(Text(std::string("Select ") + c.expr), c.text) << c.expr;
    } catch (const SqlError& e) {
      ADD_FAILURE() << c.expr << ": " << e.what();
    }
  }
  // These must fail and not give a substitute value: 3000000000, for one, is above the INT limit
  // of 2147483647.
  for (const char* bad : {"Select 1/0", "Select SubString('a',1,-1)", "Select NoSuchFn(1)", "Select Cast(3000000000 As INT)"})
    EXPECT_NE(Error(bad), "") << bad;
  Exec("CREATE TABLE TXInfo(BCl INT,HO Char(8),CL Char(1))");
  // Gives 1 when no row exists and 0 when at least one does, since sign() makes any count above
  // zero 1. The tabs and the column written as Cl are part of the test. The same text runs before
  // and after the insert and must not repeat its first answer.
  const char* q = "Select 1-sign(Count(*)) From TXInfo Where HO='1' \t\t\tAnd BCl=0 And Cl='1'";
  EXPECT_EQ(Long(q), 1);
  Exec("Insert Into TXInfo(BCl,HO,CL) Values(0,'1','1')");
  EXPECT_EQ(Long(q), 0);
  RecordSet rs(db_.get());
  // An aggregate over no row still gives one row: Count is 0 and sum is NULL, not 0.
  rs.Open("Select Count(*),sum(BCl) From TXInfo Where HO='none'");
  EXPECT_EQ(rs.GetLong(0), 0);
  EXPECT_TRUE(rs.IsNull(1));
  Exec("CREATE TABLE FMT3(N1 INT,Na Char(100))");
  // The table is empty, so the Else branch gives 6; Max() alone would be NULL. Expr1 names the
  // column without AS.
  EXPECT_EQ(Long("Select Case When Count(*)>0 Then Max(Len(Na)) Else 6 End Expr1 From FMT3 Where N1=1"), 6);
}

TEST_P(StatementMeaningTest, ChineseTextsRoundTripAndSortInGbkOrder) {
  Exec("CREATE TABLE bbInfo6(nNo INT,sSubNo char(15))");
  Exec("CREATE TABLE bbInfo7(nNo INT,sSubNo char(15),sNa Char(60),srptNo Char(20))");
  Exec("Insert Into bbInfo6(nNo,sSubNo) Values(1,'1')");
  Exec("Insert Into bbInfo7(nNo,sSubNo,sNa,srptNo) Select distinct nNo,sSubNo,'月','' From bbInfo6");
  EXPECT_EQ(vy::TrimRight(Text("Select sNa From bbInfo7")), "月");
  for (const char* n : {"阿", "北", "中"}) Exec(std::string("Insert Into bbInfo7(nNo,sNa) Values(2,'") + n + "')");
  // In GBK the order is 阿, 北, 中, while their Unicode code points run the other way round (963F,
  // 5317, 4E2D). A comparison by code point would exchange the results of max and min.
  EXPECT_EQ(vy::TrimRight(Text("Select max(sNa) From bbInfo7 Where nNo=2")), "中");
  EXPECT_EQ(vy::TrimRight(Text("Select min(sNa) From bbInfo7 Where nNo=2")), "阿");
  // The literal is split because a hex escape takes every hex digit that follows: in one piece,
  // "\x01b" would be read as a single escape. Control characters must come back from the table
  // unchanged.
  std::string marks = "a\x01" "b\x0F";
  Exec("Insert Into bbInfo7(nNo,sNa) Values(3,'" + marks + "')");
  EXPECT_EQ(vy::TrimRight(Text("Select sNa From bbInfo7 Where nNo=3")), marks);
}

TEST_P(StatementMeaningTest, MultiColumnAddIsAllOrNothing) {
  Exec("CREATE TABLE Bh1(T Char(6),RL INT)");
  const char* exists =
      "Select Count(*) From syscolumns Where name='%s' And id in \t\t(Select ID From sysobjects Where name='%s' And "
      "xtype='U')";
  // Gives 1 when the table has the column and 0 when not. Both names are compared without regard
  // to case, which the calls with 'BH1' and 'bh1' depend on.
  auto count = [&](const char* col, const char* table) { return Long(vy::Format(exists, col, table)); };
  EXPECT_EQ(count("RN", "BH1"), 0);
  Exec("Alter Table BH1 Add RN INT");
  EXPECT_EQ(count("RN", "BH1"), 1);
  EXPECT_EQ(count("rn", "bh1"), 1);
  Exec("CREATE TABLE DlDfPer(HO Char(8))");
  // The type of BAD does not exist. The columns before it in the list are valid, so adding them
  // one by one without undoing them would leave CCI and others behind.
  EXPECT_NE(Error("Alter Table DlDfPer Add CCI Char(1),T2 Char(8),LLDF Numeric(14,2),JBDF Numeric(14,2),"
                  "DYDL Numeric(14,2),QTDF Numeric(14,2),BAD NoSuchType,ZN Numeric(14,2)"),
            "");
  EXPECT_EQ(count("CCI", "DlDfPer"), 0);
  // CCI and its neighbours are named again, which works only because the failed statement added
  // none of them.
  Exec("Alter Table DlDfPer Add CCI Char(1),T2 Char(8),LLDF Numeric(14,2),JBDF Numeric(14,2),DYDL Numeric(14,2),"
       "QTDF Numeric(14,2),BhDL INT,BhDF Numeric(14,2),SZN Numeric(14,2),ZN Numeric(14,2),YE Numeric(14,2),"
       "BC1 Numeric(14,2),BC2 Numeric(14,2)");
  // HO from the CREATE TABLE and the thirteen columns just added.
  EXPECT_EQ(Long("Select Count(*) From syscolumns Where id in (Select id From sysobjects Where name='DLDFPER')"), 14);
  Exec("Alter Table DlDfPer Drop Column BC2");
  EXPECT_EQ(count("BC2", "DlDfPer"), 0);
}

TEST_P(StatementMeaningTest, SysobjectsListsOnlyTheSystemsTables) {
  Exec("CREATE TABLE SYSCSTAB(CS INT,CSN INT,CSNA CHAR(200),CSVAL CHAR(200))");
  // The index has the table's own name. SQL Server allows that, as index names belong to their
  // table; in PostgreSQL tables and indexes of a schema share one set of names, so the two must be
  // kept apart there.
  Exec("CREATE Index SYSCSTAB On SysCsTab(CS)");
  Exec("CREATE TABLE DLDF(HO Char(8),DLDF Numeric(14,2))");
  EXPECT_EQ(Long("Select Count(*) From sysobjects Where xtype='U'"), 2);  // the index is no table
  EXPECT_EQ(Long("Select Count(*) From syscolumns Where usertype Not In (1,7,10)"), 0);
  // Four columns of SYSCSTAB and two of DLDF; columns of the server's own tables must not appear.
  EXPECT_EQ(Long("Select Count(*) From syscolumns"), 6);
  // Names as created, in mixed case, sort as any text does: case aside.
  Exec("CREATE TABLE VyPageSet(PageRow INT,nFlag INT,OutBox INT,sFieldMode Char(1))");
  // In byte order the capitals would come first and nFlag would follow PageRow; without regard to
  // case n comes before o and p.
  EXPECT_EQ(Column("Select name From syscolumns Where id In (Select id From sysobjects Where name='VYPAGESET') "
                   "Order By name"),
            "nFlag OutBox PageRow sFieldMode ");
  EXPECT_EQ(Column("Select name From sysobjects Where xtype='U' Order By name"), "DLDF SYSCSTAB VyPageSet ");
}

TEST_P(StatementMeaningTest, BatchesRunStatementByStatement) {
  Exec("CREATE TABLE UserInfo(HO Char(8),KO Char(12),TELNO Char(20))");
  Exec("CREATE TABLE UserPsd(HO Char(8),Psd Char(10))");
  Exec("Insert Into UserInfo(HO,KO,TELNO) Values('1','01','x') Insert Into UserInfo(HO,KO,TELNO) Values('2','01','y')");
  Exec("Insert Into UserPsd(HO,Psd) Values('00010009','p')");
  ASSERT_TRUE(db_->BeginTrans());
  // The update changes two rows and the delete one. The row count afterwards is 1, that of the
  // batch's last statement, not a total of 3.
  Exec("Update UserInfo Set TELNO='' Where KO Like '01%'\r\nDelete From UserPsd Where HO='00010009'");
  EXPECT_EQ(RowCount(), 1);
  // Both statements of the batch belong to the transaction and are undone together.
  ASSERT_TRUE(db_->Rollback());
  EXPECT_EQ(Long("Select Count(*) From UserPsd"), 1);
  EXPECT_EQ(Long("Select Count(*) From UserInfo Where TELNO=''"), 0);
  // Transaction statements inside a batch.
  Exec("BEGIN TRAN Delete From UserPsd ROLLBACK TRAN");
  EXPECT_EQ(Long("Select Count(*) From UserPsd"), 1);
  EXPECT_FALSE(db_->InTransaction());
}

TEST_P(StatementMeaningTest, OperatorSqlBeyondTheFixedStatements) {
  Exec("CREATE TABLE UserInfo(HO Char(8),KO Char(12),GDF Numeric(12,2))");
  // Gives HO '1' to '5', KO '011' to '015' and GDF 1.5 to 5.5.
  for (int i = 1; i <= 5; ++i) Exec(vy::Format("Insert Into UserInfo(HO,KO,GDF) Values('%d','01%d',%d.5)", i, i, i));
  // The order applies before TOP: the copy gets customers 5, 4 and 3, so the smallest HO in it is
  // 3. Rows copied by Select Into count for @@ROWCOUNT.
  Exec("Select TOP 3 HO,GDF Into #t From UserInfo Order By HO DESC");
  EXPECT_EQ(Long("Select @@ROWCOUNT"), 3);
  EXPECT_EQ(Long("Select Count(*) From #t"), 3);
  EXPECT_EQ(vy::TrimRight(Text("Select Min(HO) From #t")), "3");
  EXPECT_NE(Error("Insert Into #t(HO,GDF) Values('123456789',1)"), "");  // columns keep their types
  Exec("Select HO,KO Into Copy1 From UserInfo Where HO='1'");
  // Copy1 has taken over HO and KO as the Char columns they are in UserInfo.
  EXPECT_EQ(Long("Select Count(*) From syscolumns Where id In (Select id From sysobjects Where name='Copy1') And usertype=1"), 2);
  EXPECT_EQ(Text("Select Top 1 Convert(char(8),GetDate(),112)").size(), 8u);
  EXPECT_EQ(Text("Select IsNull(NULL,GDF) From UserInfo Where HO='2'"), "2.50");
  EXPECT_EQ(Long("Select Count(*) From UserInfo a Join UserInfo b On a.HO=b.HO Where a.KO Like '01[1-3]'"), 3);
  EXPECT_EQ(Long("Select Count(*) From UserInfo Where Exists (Select 1 From #t Where #t.HO=UserInfo.HO)"), 3);
  // Union drops duplicates, so the three customers that #t repeats add nothing to the five.
  EXPECT_EQ(Long("Select Count(*) From (Select HO From UserInfo Union Select HO From #t) x"), 5);
  Exec("Drop Table #t");
  // The name must be unknown again after the drop, not lead to rows kept from before.
  EXPECT_NE(Error("Select Count(*) From #t"), "");
  Exec("SET NOCOUNT ON");
  Exec("Truncate Table Copy1");
  EXPECT_EQ(Long("Select Count(*) From Copy1"), 0);
}

TEST_P(StatementMeaningTest, BadInputGivesAClearErrorAndChangesNothing) {
  Exec("CREATE TABLE T(a INT,b Char(4))");
  Exec("Insert Into T(a,b) Values(1,'x')");
  // An error of nullptr asks only that the statement fails, with any text. It is used for the old
  // *= join and for the parentheses that are never closed.
  struct Case {
    const char* sql;
    const char* error;
  } cases[] = {
      {"Select a From T Where", "Incorrect syntax near the end of the statement."},
      {"Select 'abc", "Unclosed quotation mark after the character string 'abc'."},
      {"Select [a From T", "Unclosed quotation mark after the character string 'a From T'."},
      {"Select a From NoSuch", "Invalid object name 'NoSuch'."},
      {"Select nosuch From T", "Invalid column name 'nosuch'."},
      {"Update T Set nosuch=1", "Invalid column name 'nosuch'."},
      {"Update T Set b='toolong'", "String or binary data would be truncated."},
      {"Select Foo(a) From T", "'foo' is not a recognized built-in function name."},
      {"Select a From T, U Where T.a *= U.a", nullptr},
      {"Select ((((((((((((((((((((((((((((((((((((((((((((((((((((((((((((((((((((((((((((((((((((((((((((((("
       "((((((((((((((((((((((((((1", nullptr},
  };
  for (const Case& k : cases) {
    std::string e = Error(k.sql);
    if (k.error)
      EXPECT_EQ(e, k.error) << k.sql;
    else
      EXPECT_NE(e, "") << k.sql;
  }
  // Still the row as inserted: the failing updates changed neither column.
  EXPECT_EQ(vy::TrimRight(Text("Select Rtrim(b)+'|'+Cast(a As Char(2)) From T")), "x|1");
  EXPECT_EQ(Long("Select Count(*) From T"), 1);
}

// Each value goes in as the same literal in an INSERT statement would.
TEST_P(StatementMeaningTest, BulkInsertConvertsAndChecksAsAnInsertStatement) {
  // NUMERIC(12,2) leaves ten digits before the point, and CHAR(6) holds six GBK bytes. The cases
  // below go up to these limits and beyond them.
  Exec("CREATE TABLE K(i INT, d NUMERIC(12,2), s CHAR(6), v VARCHAR(6), f FLOAT)");
  struct Case {
    const char* what;
    // Sets the values on a BulkInsert that is already prepared. A column it does not set must go
    // in as NULL, as the literals beside it show.
    std::function<void(BulkInsert&)> set;
    const char* literals;  // the same row as an INSERT's values
    const char* error;     // "" when it goes in
  };
  // At the limits: 城南路 is three characters but six bytes and just fits s, 'abcdefg' is one too
  // many, and 1e10 needs eleven digits before the point. -2.675 rounds away from zero to -2.68,
  // and the text " 12 " goes into the INT column as 12.
  const Case cases[] = {
      {"plain", [](BulkInsert& b) { b.SetInt(0, 7); b.SetDouble(1, 12.345); b.SetText(2, "ab"); b.SetText(3, "ab"); b.SetDouble(4, 0.1); },
       "7,12.345,'ab','ab',0.1", ""},
      {"half away from zero", [](BulkInsert& b) { b.SetDouble(1, -2.675); b.SetText(0, " 12 "); }, "' 12 ',-2.675,NULL,NULL,NULL", ""},
      {"nulls", [](BulkInsert& b) { b.SetNull(0); b.SetNull(2); }, "NULL,NULL,NULL,NULL,NULL", ""},
      {"trailing blanks cut", [](BulkInsert& b) { b.SetText(2, "abcdef   "); }, "NULL,NULL,'abcdef   ',NULL,NULL", ""},
      {"Chinese kept whole", [](BulkInsert& b) { b.SetText(2, "城南路"); }, "NULL,NULL,'城南路',NULL,NULL", ""},
      {"truncation", [](BulkInsert& b) { b.SetText(2, "abcdefg"); }, "NULL,NULL,'abcdefg',NULL,NULL",
       "String or binary data would be truncated."},
      {"numeric precision", [](BulkInsert& b) { b.SetDouble(1, 1e10); }, "NULL,10000000000,NULL,NULL,NULL",
       "Arithmetic overflow error converting numeric to data type numeric."},
  };
  // The names differ in case from the table's, as does "k" below; BulkInsert must find both all
  // the same.
  const std::vector<std::string> cols{"I", "d", "s", "v", "f"};
  // Str(d,14,3) prints one decimal more than the column keeps, so a value that went in without
  // rounding would show: 12.345 must appear as 12.350.
  const std::string shown = "Select Str(i)+'|'+Str(d,14,3)+'|'+s+'|'+v+'|'+Str(f,10,4) From K";
  for (const Case& k : cases) {
    SCOPED_TRACE(k.what);
    Exec("Delete From K");
    std::string viaStatement = Error(std::string("Insert Into K(i,d,s,v,f) Values(") + k.literals + ")");
    // Read before the second delete, while the INSERT's row is still there; a refused row gives
    // "".
    std::string stated = Text("Select Count(*) From K") == "1" ? Text(shown) : "";
    Exec("Delete From K");
    std::string viaBulk;
    try {
      BulkInsert b(*db_, "k", cols);
      k.set(b);
      b.Insert();
    } catch (const SqlError& e) {
      viaBulk = e.what();
    }
    // The two ways in must agree in the error text as well, not only in refusing the row.
    EXPECT_EQ(k.error, viaBulk);
    EXPECT_EQ(viaStatement, viaBulk);
    if (!*k.error) {
      EXPECT_EQ(stated, Text(shown));
      // A text shorter than the column is padded to its full six bytes by a bulk insert too;
      // otherwise the same value would be stored in two forms.
      EXPECT_EQ(Long("Select Count(*) From K Where datalength(s)=6 Or s Is Null"), 1);
    }
  }
  // An unknown table or column is reported by the constructor, before any value is set.
  EXPECT_THROW(BulkInsert(*db_, "NoSuch", cols), SqlError);
  try {
    BulkInsert b(*db_, "K", {"i", "nosuch"});
    ADD_FAILURE();
  } catch (const SqlError& e) {
    EXPECT_EQ("Invalid column name 'nosuch'.", std::string(e.what()));
  }
}


// A pattern read from the rows may hold [ ] sets; a range of Chinese
// characters follows GBK order.
TEST_P(StatementMeaningTest, LikeSetsFromRowsAndChineseRanges) {
  // PAT is Varchar so that the patterns carry no padding, while HO and NA are Char and do. This
  // matters for the patterns ending in a single-character match.
  Exec("CREATE TABLE P(HO Char(8),NA Char(10),PAT Varchar(12))");
  for (const char* v : {"'a1','北','[ab]%'", "'C1','阿','[^ab]_'", "'b%','中','b[%]'", "'x','张','[阿-北]'"})
    Exec(std::string("Insert Into P(HO,NA,PAT) Values(") + v + ")");
  struct Case {
    const char* where;
    long count;
  } cases[] = {
      {"HO Like PAT", 3},
      {"HO Not Like PAT", 1},
      {"NA Like '[阿-北]'", 2},
      {"NA Like '[北-中]%'", 3},
      {"NA Not Like '[北-中]'", 1},
      {"NA Like '[^阿-北]'", 2},
      {"NA Like '[A-北]'", 2},
      {"NA Like Rtrim(PAT)", 1},  // 阿 and a blank of the padding
      {"'北' Like PAT", 1},
      {"HO Like Rtrim(HO)+'%'", 4},
  };
  // HO Like PAT gives 3: 'a1' fits [ab]%, 'C1' fits [^ab]_ and 'b%' fits b[%], where the brackets
  // make % an ordinary character; 'x' lies outside [阿-北]. By code point that range would run
  // backwards (963F to 5317) and contain nothing.
  for (const Case& k : cases) {
    try {
      EXPECT_EQ(Long(std::string("Select Count(*) From P Where ") + k.where), k.count) << k.where;
    } catch (const SqlError& e) {
      ADD_FAILURE() << k.where << ": " << e.what();
    }
  }
}

// Conversions and text functions give the embedded engine's values, or its
// error texts.
TEST_P(StatementMeaningTest, ConversionsAndTextFunctionsAgree) {
  // An integer too wide for its text gives '*', where a number with decimals is an error: 12345
  // and -1234 both need five places. In Replace the dot is a plain character and '\&' no reference
  // to the match. A charindex start of 0 counts as 1, and its result counts from the start of the
  // text.
  struct Case {
    const char* expr;
    const char* text;  // the value, or "ERR " and the error's text
  } cases[] = {
      {"Cast('' As INT)", "0"},
      {"Cast(' ' As INT)", "0"},
      {"Convert(int,'')", "0"},
      {"Cast(' -12 ' As INT)", "-12"},
      {"Cast(7.9 As INT)", "7"},
      {"Cast('1.5' As INT)", "ERR Conversion failed when converting the varchar value '1.5' to data type int."},
      {"Cast('x' As INT)", "ERR Conversion failed when converting the varchar value 'x' to data type int."},
      {"'x'+3", "ERR Conversion failed when converting the varchar value 'x' to data type int."},
      {"Cast(12345 As Char(4))", "*   "},
      {"Cast(-1234 As Char(4))", "*   "},
      {"Cast(1.5 As Char(2))", "ERR Arithmetic overflow error converting numeric to data type varchar."},
      {"Cast(12345 As Char(5))", "12345"},
      {"Cast(12345 As Varchar(4))", "*"},
      {"Cast('abcdef' As Char(4))", "abcd"},
      {"stuff('abc',3,1,'x')", "abx"},
      {"stuff('abc',4,1,'x')", "<null>"},
      {"stuff('abc',0,1,'x')", "<null>"},
      {"stuff('abc',2,-1,'x')", "<null>"},
      {"charindex('B','abc')", "2"},
      {"charindex('','abc')", "0"},
      {"charindex('b','abcb',3)", "4"},
      {"charindex('b','abcb',0)", "2"},
      {"charindex('国','中国中国',3)", "4"},
      {"Replace('aBcb','b','x')", "axcx"},
      {"Replace('a.b','.','\\&')", "a\\&b"},
      {"Replace('abc','','x')", "abc"},
      {"@@IDENTITY", "ERR Must declare the scalar variable \"@@identity\"."},
  };
  for (const Case& c : cases) {
    std::string got;
    try {
      got = Text(std::string("Select ") + c.expr);
    } catch (const SqlError& e) {
      // The prefix keeps an error apart from a value, so a conversion expected to fail cannot pass
      // by returning some text.
      got = std::string("ERR ") + e.what();
    }
    EXPECT_EQ(got, c.text) << c.expr;
  }
}

// One transaction at a time through the connection; BEGIN TRAN in a batch
// nests as on SQL Server.
TEST_P(StatementMeaningTest, TransactionsOpenOneAtATime) {
  Connection& c = *db_;
  Exec("CREATE TABLE T(I INT)");
  // Without an open transaction these two return false and do not throw; callers have to look at
  // the result.
  EXPECT_FALSE(c.CommitTrans());
  EXPECT_FALSE(c.Rollback());
  ASSERT_TRUE(c.BeginTrans());
  // A refused second BeginTrans leaves the first transaction open, as the next check shows.
  EXPECT_FALSE(c.BeginTrans());
  EXPECT_TRUE(c.InTransaction());
  Exec("Insert Into T(I) Values(1)");
  Exec("BEGIN TRAN Insert Into T(I) Values(2) COMMIT TRAN");
  EXPECT_TRUE(c.InTransaction());  // the inner COMMIT only closes the inner one
  // Undoes row 2 as well, although the inner COMMIT TRAN had already run.
  ASSERT_TRUE(c.Rollback());
  EXPECT_FALSE(c.InTransaction());
  EXPECT_EQ(Long("Select Count(*) From T"), 0);
  // Sent as a statement, the same mistake throws, unlike CommitTrans() above.
  EXPECT_EQ(Error("COMMIT TRAN"), "The COMMIT TRANSACTION request has no corresponding BEGIN TRANSACTION.");
}

// NULL is the least value; a union is ordered over its result columns in
// the collation's order; a view reads as its query.
TEST_P(StatementMeaningTest, OrdersOfUnionsNullsAndViews) {
  Exec("CREATE TABLE P(HO Char(8),NA Char(10),N Numeric(8,2))");
  Exec("CREATE TABLE Q(HO Char(8),NA Char(10))");
  // PostgreSQL by itself puts NULL last in ascending order. With an index on N the order may come
  // from the index, and NULL must come first there too.
  Exec("CREATE INDEX P1 ON P(N)");
  for (const char* v : {"'b','北',1.5", "'A','阿',NULL", "'c','中',2"}) Exec(std::string("Insert Into P(HO,NA,N) Values(") + v + ")");
  for (const char* v : {"'a1','x'", "'C1','Y'"}) Exec(std::string("Insert Into Q(HO,NA) Values(") + v + ")");
  struct Case {
    const char* sql;
    const char* rows;
  } cases[] = {
      {"Select N From P Order By N", "<null> 1.50 2.00 "},
      {"Select N From P Order By N DESC", "2.00 1.50 <null> "},
      {"Select Top 1 N From P Order By N", "<null> "},
      {"Select HO From P Union Select HO From Q Order By HO", "A a1 b c C1 "},
      {"Select HO From P Union Select HO From Q Order By 1 DESC", "C1 c b a1 A "},
      {"Select NA X From P Union All Select NA From Q Order By X", "x Y 阿 北 中 "},
      {"Select HO From V1 Order By HO", "A b c "},
  };
  // Created before the loop because the last case reads it.
  Exec("CREATE VIEW V1 AS Select HO,N From P");
  for (const Case& k : cases) {
    std::string got;
    try {
      RecordSet rs(db_.get());
      rs.Open(k.sql);
      // NULL gets a mark of its own, so that its place in the order shows.
      for (; !rs.IsEOF(); rs.MoveNext()) got += (rs.IsNull(0) ? std::string("<null>") : vy::TrimRight(rs.GetText(0))) + " ";
    } catch (const SqlError& e) {
      got = std::string("ERR ") + e.what();
    }
    EXPECT_EQ(got, k.rows) << k.sql;
  }
  Exec("DROP VIEW V1");
  // The name must be unknown after the drop.
  EXPECT_NE(Error("Select Count(*) From V1"), "");
}

// Result columns are named as on the embedded engine: a column by its
// name as created, an expression without a name by none.
TEST_P(StatementMeaningTest, ResultColumnNames) {
  Exec("CREATE TABLE P(I INT,HO Char(8))");
  Exec("Insert Into P(I,HO) Values(1,'a')");
  RecordSet rs(db_.get());
  rs.Open("Select Top 1 *,Rtrim(HO),HO As X,p.HO From P");
  std::string names;
  // The brackets make an empty name visible as [].
  for (int c = 0; c < rs.GetColumnCount(); ++c) names += "[" + rs.GetColumnName(c) + "]";
  EXPECT_EQ(names, "[I][HO][][X][HO]");
  // The catalogue has the names as created.
  Exec("Alter Table P Add nSubNo INT");
  EXPECT_EQ(Text("Select name From sysobjects Where name='p'"), "P");
  EXPECT_EQ(Column("Select name From syscolumns Where id In (Select id From sysobjects Where name='P') Order By colid"),
            "I HO nSubNo ");
  // Only x is unknown: nsubno is found as nSubNo, the column just added, despite its case.
  EXPECT_EQ(Error("Select nsubno+x From P"), "Invalid column name 'x'.");
}

// The statements of the year-end carry-forward, the move of a card book and
// the copies between year files name the other file's tables by three-part
// names; each one writes one file, in that connection's transaction.
TEST_P(StatementMeaningTest, StatementsAcrossYearFiles) {
  auto next = Fresh("dld00012006");
  Connection& old = *db_;
  // Both files get the same tables, so a name left unqualified by mistake would still run, and
  // only the counts would tell.
  for (Connection* c : {&old, next.get()}) {
    c->ExecuteSQL("CREATE TABLE Dlco(KNO Char(4),NA Char(20))");
    c->ExecuteSQL("CREATE TABLE UserInfo(HO Char(8),KO Char(12),BState Char(1))");
    c->ExecuteSQL("CREATE TABLE TxInfo(HO Char(8),T Char(8))");
    c->ExecuteSQL("CREATE TABLE SysTab(NA Char(40),PY INT)");
  }
  Exec("Insert Into SysTab(NA,PY) Values('城南',2005)");
  for (const char* v : {"'0001','甲'", "'0002','乙'", "'0101','丙'"}) Exec(std::string("Insert Into Dlco(KNO,NA) Values(") + v + ")");
  for (const char* v : {"'1','0101001','1'", "'2','0101002','0'", "'3','0201001','1'"})
    Exec(std::string("Insert Into UserInfo(HO,KO,BState) Values(") + v + ")");
  for (const char* v : {"'1','20050101'", "'2','20050102'", "'3','20050103'", "'1','20050104'"})
    Exec(std::string("Insert Into TxInfo(HO,T) Values(") + v + ")");
  // The new file already has one card book and one customer, which the copies below must not
  // insert again.
  next->ExecuteSQL("Insert Into Dlco(KNO,NA) Values('0002','乙')");
  next->ExecuteSQL("Insert Into UserInfo(HO,KO,BState) Values('1','0101001','1')");
  // The cases run in order and build on one another: the first leaves card books 0001 and 0002 in
  // the new file, the second adds 0101.
  struct Case {
    Connection* on;
    const char* sql;
    const char* check;  // run on the new year file afterwards
    long count;
  } cases[] = {
      // the carry-forward: the missing rows of the old file that pass its conditions
      {next.get(),
       "Insert Into Dlco(KNO,NA) Select KNO,NA From dld00012005.dbo.Dlco S Where S.KNO Like '00%' And 0<(Select "
       "Count(*) From dld00012005.dbo.Dlco V Where V.KNO=S.KNO) And 0=(Select Count(*) From Dlco N Where S.KNO=N.KNO)",
       "Select Count(*) From Dlco", 2},
      // the copy of missing rows, sent on the old file's connection
      {&old,
       "Insert Into dld00012006.dbo.Dlco(KNO,NA) Select KNO,NA From dld00012005.dbo.Dlco T1 Where 0=(Select Count(*) "
       "From dld00012006.dbo.Dlco T2 Where T1.KNO=T2.KNO)",
       "Select Count(*) From Dlco Where NA='丙'", 1},
      {&old, "Insert Into dld00012006.dbo.SysTab(NA,PY) Select NA,PY From dld00012005.dbo.SysTab",
       "Select Count(*) From SysTab Where NA='城南' And PY=2005", 1},
      // the rows of a moved card book's customers, chosen here
      {next.get(),
       "Insert Into TxInfo(HO,T) Select HO,T From dld00012005.dbo.TxInfo Where HO In (Select HO From UserInfo Where "
       "KO Like '0101%')",
       "Select Count(*) From TxInfo", 2},
      {next.get(), "Select Count(*) From UserInfo a,dld00012005.dbo.UserInfo b Where a.HO=b.HO And b.BState='1'",
       "Select Count(*) From UserInfo", 1},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.sql);
    try {
      k.on->ExecuteSQL(k.sql);
    } catch (const SqlError& e) {
      ADD_FAILURE() << e.what();
    }
    // The check always runs on the new file, also when the old file's connection sent the
    // statement. In the fourth case the unqualified UserInfo must be the new file's: its one
    // customer has 2 entries, while the old file's two customers under '0101' would give 3.
    EXPECT_EQ(Long(*next, k.check), k.count);
  }
  // Reading the other file alone, and a join with it.
  EXPECT_EQ(Long(*next, "Select Count(*) From UserInfo a,dld00012005.dbo.UserInfo b Where a.HO=b.HO And b.BState='1'"), 1);
  // Both customers under '0101' have entries in TxInfo, so none is left.
  EXPECT_EQ(Long(*next, "Select Count(*) From dld00012005.dbo.UserInfo Where KO Like '0101%' And HO Not In (Select HO "
                        "From dld00012005.dbo.TxInfo)"),
            0);
  // The move of a card book: the copy here and the removal there in one
  // transaction of the new file's connection.
  next->ExecuteSQL("Delete From Dlco Where KNO='0101'");
  // The rollback has to come first: it restores both files, and the second pass finds the same
  // rows to move.
  for (bool commit : {false, true}) {
    SCOPED_TRACE(commit);
    ASSERT_TRUE(next->BeginTrans());
    next->ExecuteSQL("Insert Into Dlco(KNO,NA) Select KNO,NA From dld00012005.dbo.Dlco Where KNO='0101'");
    // The new number lets the checks tell the moved card book from one that was merely copied.
    next->ExecuteSQL("Update Dlco Set KNO='0909' Where KNO='0101'");
    next->ExecuteSQL("Delete From dld00012005.dbo.Dlco Where KNO In (Select KNO From dld00012005.dbo.Dlco Where KNO='0101')");
    EXPECT_EQ(Long(*next, "Select Count(*) From dld00012005.dbo.Dlco Where KNO='0101'"), 0);  // its own removal
    // A failing statement in the middle must undo neither the copy nor the removal; the commit
    // below still has to carry both.
    EXPECT_THROW(next->ExecuteSQL("Insert Into Dlco(KNO,NA) Select KNO,NoSuch From dld00012005.dbo.Dlco"), SqlError);
    ASSERT_TRUE(commit ? next->CommitTrans() : next->Rollback());
    // After the rollback the card book is only in the old file, after the commit only in the new
    // one. A row in both or in neither would mean that the two files were not settled together.
    EXPECT_EQ(Long(*next, "Select Count(*) From Dlco Where KNO='0909'"), commit ? 1 : 0);
    EXPECT_EQ(Long("Select Count(*) From Dlco Where KNO='0101'"), commit ? 0 : 1);
  }
  // None of it keeps the old file in use.
  db_.reset();
  // A database in use cannot be dropped. The connection next is still open and has read and
  // written the old file, so this succeeds only if it kept no hold on it.
  EXPECT_NO_THROW(Open("master")->ExecuteSQL("Drop Database dld00012005"));
}

// Every statement of the system's inventory, filled with sample values, on
// the year file's tables with a few rows: the server gives what the
// embedded engine gives (its rows or its error), each statement undone.
TEST(StatementInventoryTest, EveryStatementGivesWhatTheEmbeddedEngineGives) {
  vy::test::ScopedDataDir dirs;
  kServer->AddDataSource("PG");
  std::vector<std::string> schema = vy::test::YearFileSchema(), all = vy::test::SystemStatements();
  // With a missing or short inventory the loop below would compare little or nothing and still
  // pass.
  ASSERT_GT(schema.size(), 80u) << "no statement inventory at " << VY_SQL_STATEMENTS_FILE;
  ASSERT_GT(all.size(), 600u);
  std::unique_ptr<Connection> db[2];
  const char* sources[2] = {"MQIS", "PG"};
  for (int i = 0; i < 2; ++i) {
    Connection m;
    // The year database is dropped and made through a connection to master, as none can be opened
    // to it before it exists.
    m.OpenEx(std::string("DSN=") + sources[i] + ";UID=postgres;PWD=;DATABASE=master");
    // The drop fails when no earlier run left a database behind, which is no error here.
    try {
      m.ExecuteSQL("Drop Database dld00092005");
    } catch (const SqlError&) {
    }
    m.ExecuteSQL("Create Database dld00092005");
    db[i] = std::make_unique<Connection>();
    db[i]->OpenEx(std::string("DSN=") + sources[i] + ";UID=postgres;PWD=;DATABASE=dld00092005");
    // Both sources get the same schema and the same two customers; a difference found later
    // therefore comes from the statement itself.
    for (const std::string& s : schema) db[i]->ExecuteSQL(s);
    db[i]->ExecuteSQL("Insert Into UserInfo(BCl,HO,KO,JO,HA) Values(1,'x','x1','x','张三')");
    db[i]->ExecuteSQL("Insert Into UserInfo(BCl,HO,KO,JO,HA) Values(0,'1','11','1','李四')");
  }
  // The rows or the error; every value as text, a row to a line.
  auto outcome = [](Connection& c, const std::string& sql) {
    std::string out;
    // The statement runs in a transaction so that it can be undone, and each one meets the same
    // two databases, whatever those before it did.
    if (!c.BeginTrans()) return std::string("no transaction");
    try {
      RecordSet rs(&c);
      rs.Open(sql);
      // Twenty rows are enough to compare. IsOpen() is asked first because many statements give no
      // rows at all.
      for (int n = 0; rs.IsOpen() && !rs.IsEOF() && n < 20; rs.MoveNext(), ++n) {
        for (int k = 0; k < rs.GetColumnCount(); ++k) out += (rs.IsNull(k) ? std::string("<null>") : rs.GetText(k)) + "|";
        out += "\n";
      }
    } catch (const SqlError& e) {
      // Replaces any rows already collected, so an error is compared by its text alone.
      out = std::string("ERR ") + e.what();
    }
    // Asked first because the statement may have ended the transaction itself.
    if (c.InTransaction()) c.Rollback();
    return out;
  };
  int differ = 0;
  for (const std::string& raw : all) {
    std::string sql = vy::test::FillSample(raw);
    std::string want = outcome(*db[0], sql), got = outcome(*db[1], sql);
    // All differences are counted, but only the first 200 are written out.
    if (want != got && ++differ <= 200)
      ADD_FAILURE() << vy::GbkToUtf8(sql) << "\n embedded: " << vy::GbkToUtf8(want) << "\n server:   " << vy::GbkToUtf8(got);
  }
  EXPECT_EQ(differ, 0);
}

// A customer register and a month of charges.
class FilledMeaningTest : public StatementMeaningTest {
 protected:
  // The base must run first: it opens the database in which the tables are made.
  void SetUp() override {
    StatementMeaningTest::SetUp();
    Exec("CREATE TABLE UserInfo(BCl INT,HO Char(8),KO Char(12),WO Char(10),HA Char(20),T0 Char(6),T1 Char(6))");
    Exec("CREATE INDEX UserInfo1 ON UserInfo(HO)");
    Exec("CREATE INDEX UserInfo2 ON UserInfo(KO)");
    // Customer 00010001 has two rows, told apart by BCl, so a condition on HO alone meets both. T1
    // is '' in the later one.
    Exec("Insert Into UserInfo(BCl,HO,KO,WO,HA,T0,T1) Values(0,'00010001','0101001','0102','张三','200501','200502')");
    Exec("Insert Into UserInfo(BCl,HO,KO,WO,HA,T0,T1) Values(1,'00010001','0101001','0102','张三','200503','')");
    Exec("Insert Into UserInfo(BCl,HO,KO,WO,HA,T0,T1) Values(0,'abc','0201001','0102','李四','200501','')");
    Exec("CREATE TABLE DLDF(HO Char(8),MT Char(6),T0 Char(2),YE Numeric(14,2),JBDF Numeric(14,2),"
         "DLDF Numeric(14,2),BC1 Numeric(14,2),BC2 Numeric(14,2),BJDL0 INT)");
    Exec("Insert Into DLDF(HO,MT,T0,YE,JBDF,DLDF,BC1,BC2,BJDL0) Values('00010001','200502','15',1.10,2.20,3.30,0,0,5)");
  }
};

TEST_P(FilledMeaningTest, PlusConcatenatesTextsAndAddsNumbers) {
  // KO is padded to twelve characters, so '0'+KO has thirteen. The one too many is a blank and is
  // cut without an error; the result is 00101001 and four blanks.
  Exec("Update UserInfo Set KO='0'+KO Where HO Like '000100%'");
  EXPECT_EQ(RowCount(), 2);
  EXPECT_EQ(Text("Select KO+'|' From UserInfo Where BCl=0 And HO='00010001'"), "00101001    |");
  // Both columns hold only digits but are Char, so + joins '200502' and '15' and does not add
  // them.
  EXPECT_EQ(Text("Select MT+T0 From DLDF Where HO='00010001' And MT<'200503' Order By MT DESC"), "20050215");
  Exec("CREATE TABLE SysCsTab(Cs INT,CsN INT)");
  Exec("Insert Into SysCsTab(Cs,CsN) Values(4,1)");
  Exec("Update SysCsTab Set CsN=CsN+1 Where Cs=4");
  EXPECT_EQ(Long("Select CsN From SysCsTab"), 2);
  EXPECT_EQ(Text("Select Rtrim(Max(HO))+','+Max(MT) From DLDF"), "00010001,200502");
  // Next to a number the text is converted and added. A text that is no number therefore fails, as
  // the next line expects.
  EXPECT_EQ(Text("Select '12'+3"), "15");
  EXPECT_NE(Error("Select 'x'+3"), "");
  EXPECT_EQ(Text("Select NULL+'a'"), "<null>");
}

TEST_P(FilledMeaningTest, ComputedOrderAndCasts) {
  Exec("CREATE TABLE H(nRow INT,nColPecent INT)");
  for (int v : {5, 50, 30}) Exec(vy::Format("Insert Into H(nRow,nColPecent) Values(1,%d)", v));
  // Right(100+n,2) puts a leading zero before small numbers: 105, 150 and 130 give '05', '50' and
  // '30', so the order is 5, 30, 50.
  EXPECT_EQ(Column("Select nColPecent From H Order By \t\tnRow,Right(100+nColPecent,2)"), "5 30 50 ");
  Exec("CREATE TABLE SYSCSTAB(CS INT,CSN INT,CSNA CHAR(200),CSVAL CHAR(200))");
  Exec("Insert Into SYSCSTAB(CS,CSN,CSNA,CSVAL) Values(4,1,'','20050101')");
  // The year goes up by one and the rest stays: 2005+1 as text, then '0101'. Without Rtrim the
  // last four characters of the CHAR(200) value would be blanks.
  Exec("Update SYSCSTAB Set CSVAL=Cast(Cast(left(CSVAL,4) As INT)+1 As Char(4))+right(Rtrim(CSVAL),4) Where Cs=4");
  EXPECT_EQ(vy::TrimRight(Text("Select CSVAL From SYSCSTAB")), "20060101");
  Exec("CREATE TABLE Dlco(KNO Char(4),NA Char(20))");
  Exec("Insert Into Dlco(KNO,NA) Values('0012','a')");
  Exec("Insert Into Dlco(KNO,NA) Values('0003','b')");
  EXPECT_EQ(Long("Select Cast(Max(KNO) As INT) From Dlco"), 12);
  Exec("Insert Into Dlco(KNO,NA) Values('12A','c')");
  // '12A' is greater than '0012' as a text, so Max(KNO) now picks it and the conversion fails.
  // Count(*) beside it must not hide the error.
  EXPECT_THROW(Long("Select Count(*),Cast(Max(KNO) As INT) From Dlco"), SqlError);
  // stuff takes two characters off '0003', and '03' converts to 3.
  EXPECT_EQ(Long("Select Cast(stuff(KNO,1,2,'') As INT) From Dlco Where NA='b'"), 3);
}

TEST_P(FilledMeaningTest, PaddedCaseInsensitiveKeys) {
  struct Case {
    const char* where;
    long count;
  } cases[] = {
      {"HO='00010001    '", 2},
      {"HO='ABC'", 1},
      {"KO Like '0101%'", 2},
      {"KO Like 'x%'", 0},
      {"KO Like '%01%'", 3},
      {"T0<='200503' And (T1>='200503' Or T1='')", 2},
      {"BCl=1 And HO<>KO", 1},
  };
  // T0<='200503' holds for all three rows; the first is then left out because its T1 is '200502',
  // neither late enough nor empty, which leaves 2.
  for (const Case& k : cases) EXPECT_EQ(Long(std::string("Select Count(*) From UserInfo Where ") + k.where), k.count) << k.where;
  // The literal is longer than the column, but only by blanks, so both rows of the customer are
  // found.
  Exec("Update UserInfo Set HO='00020001' Where HO='00010001    '");
  EXPECT_EQ(RowCount(), 2);
}

INSTANTIATE_TEST_SUITE_P(DataSources, StatementMeaningTest, ::testing::Values("MQIS", "PG"),
                         [](const ::testing::TestParamInfo<const char*>& i) { return std::string(i.param); });
// A derived fixture needs an instantiation of its own. It runs only the tests written for
// FilledMeaningTest; those of StatementMeaningTest are not repeated on the filled tables.
INSTANTIATE_TEST_SUITE_P(DataSources, FilledMeaningTest, ::testing::Values("MQIS", "PG"),
                         [](const ::testing::TestParamInfo<const char*>& i) { return std::string(i.param); });

}  // namespace
}  // namespace vy::sql::test
