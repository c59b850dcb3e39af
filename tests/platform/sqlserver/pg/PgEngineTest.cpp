// The PostgreSQL engine behind the same connection and record set, on a
// throwaway server of this test program.
#include <gtest/gtest.h>
#include <libpq-fe.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/sqlserver/Connection.h"
#include "platform/sqlserver/Server.h"
#include "platform/sqlserver/Tokenizer.h"
#include "platform/text/Gbk.h"
#include "tests/support/DataSourceDb.h"
#include "tests/support/PgServer.h"
#include "tests/support/SqlInventory.h"
#include "tests/support/TestSupport.h"

namespace vy::sql::test {
namespace {

// Runs statements in SQL Server's dialect through Connection and RecordSet and compares the
// values, messages and error numbers that come back, mostly on a PostgreSQL server and in two
// tests on the embedded engine as well. The one server is shared by all the tests, while each test
// registers the data source again and works on databases it creates anew. Statements go through
// the fixture's helpers, which turn a first value or a refusal into a plain string. Where the
// layer itself is in question, a bare libpq connection looks at the same database from outside it.
vy::test::PgServer* const kServer = vy::test::PgServer::Instance();

class PgTest : public ::testing::Test {
 protected:
  // The test framework builds a new fixture for each test, so the source is registered each time.
  // dirs_ is a member and therefore already constructed when this runs.
  void SetUp() override { kServer->AddDataSource("PG"); }

  // With no arguments this connects to master, where databases are created, renamed and dropped.
  std::unique_ptr<Connection> Open(const std::string& db = "master", const std::string& dsn = "PG") {
    return vy::test::OpenOn(dsn, db);
  }
  // A new empty year database (an earlier test's is dropped first); MQIS
  // is the embedded engine's.
  std::unique_ptr<Connection> Fresh(const std::string& db, const std::string& dsn = "PG") {
    return vy::test::FreshOn(dsn, db);
  }
  // Only the first column of the first row is read, so a query that can return several rows needs
  // a Top, an aggregate or an order to give a fixed answer. An empty result and a null get marker
  // texts of their own, which keeps them apart from an empty string. A refused query throws
  // SqlError to the caller.
  static std::string Text(Connection& c, const std::string& sql) {
    RecordSet rs(&c);
    rs.Open(sql);
    return rs.IsEOF() ? std::string("<eof>") : rs.IsNull(0) ? std::string("<null>") : rs.GetText(0);
  }
  // An empty string means the statement ran. The error number is written only on a refusal, so a
  // caller that checks it sets it to 0 first. Exceptions other than SqlError pass through and fail
  // the test.
  static std::string Error(Connection& c, const std::string& sql, int* native = nullptr) {
    try {
      c.ExecuteSQL(sql);
    } catch (const SqlError& e) {
      if (native) *native = e.native();
      return e.what();
    }
    return "";
  }
  // A connection of another PostgreSQL client, past the layer.
  static PGconn* Raw(const std::string& db, const char* encoding) {
    std::string conninfo = kServer->Uri();
    // dbname stands twice on purpose. The final argument 1 of the connect call lets libpq expand
    // the first one as a whole connection string, here the server's URI; the keys after it then
    // override what the URI says, so the second dbname picks the database. Swapping the two would
    // let the URI decide.
    const char* keys[] = {"dbname", "dbname", "user", "client_encoding", nullptr};
    const char* vals[] = {conninfo.c_str(), db.c_str(), "postgres", encoding, nullptr};
    PGconn* pc = PQconnectdbParams(keys, vals, 1);
    // An ASSERT cannot be used in a function that returns a value, so a failed connection is
    // reported and still returned. The caller owns the connection and ends it with PQfinish.
    EXPECT_EQ(PQstatus(pc), CONNECTION_OK) << PQerrorMessage(pc);
    return pc;
  }
  // A small year file: charges, a report tree, a setting.
  static void Fill(Connection& c) {
    // The expected values of several tests are worked out from these rows. In DLDF, 0.10 and 0.20
    // add up to 0.30 once '0001' is left out. In KBook, 'a1' and 'A1 ' are one key, and 'Abc' and
    // 'abc  ' one name, if case and trailing blanks do not count: three rows, two groups, and
    // 1+2=3.00 for the larger sum. A row added here can change those results.
    for (const char* s : {
             "Create Table DLDF(HO Char(8),MT Char(6),T0 Char(2),BJDL0 Numeric(14,2))",
             "Create Index DLDF On DLDF(HO)",
             "Insert Into DLDF(HO,MT,T0,BJDL0) Values('0001','200502','15',10)",
             "Insert Into DLDF(HO,MT,T0,BJDL0) Values('0002','200503','01',0.10)",
             "Insert Into DLDF(HO,MT,T0,BJDL0) Values('abc','200503','02',0.20)",
             "Create Table bbInfo7(nNo INT,sSubNo Char(16),sNa Char(4),srptNo VarChar(8))",
             "Insert Into bbInfo7(nNo,sSubNo,sNa,srptNo) Values(1,'1','阿','')",
             "Insert Into bbInfo7(nNo,sSubNo,sNa,srptNo) Values(2,'1%2','北','x')",
             "Insert Into bbInfo7(nNo,sSubNo,sNa,srptNo) Values(3,'1\\%','中国','y')",
             "Create Table SysCsTab(Cs INT,CsN INT,CsVal Char(8))",
             "Insert Into SysCsTab(Cs,CsN,CsVal) Values(4,1,'20050101')",
             "Create Table KBook(KNO Char(8),NA VarChar(10),JE Numeric(10,2))",
             "Insert Into KBook(KNO,NA,JE) Values('a1','Abc',1)",
             "Insert Into KBook(KNO,NA,JE) Values('A1 ','abc  ',2)",
             "Insert Into KBook(KNO,NA,JE) Values('b2','x]-^',3)",
         })
      c.ExecuteSQL(s);
  }

  // Connections are locals of the test bodies, so they are closed before this member is destroyed
  // with the fixture.
  vy::test::ScopedDataDir dirs_;
};

// Each case is one query over the rows of Fill, compared as text so that padding and decimals
// count too. For example, CsVal '20050101' gives 2005+1 as '2006', joined with its last four
// characters '0101' to '20060101'. Ordering by Right(100+nNo,2) compares '01', '02' and '03', so
// the descending first row is 3. Str(2.5) rounds to 3 and fills ten places, nine of them blanks.
TEST_F(PgTest, QueriesReadAsOnSqlServer) {
  struct Case {
    const char* what;
    const char* sql;
    const char* want;
    const char* embedded = nullptr;  // where the embedded engine still reads it otherwise
  } cases[] = {
      {"+ joins texts", "Select MT+T0 From DLDF Where HO='0001'", "20050215"},
      {"+ adds numbers", "Select CsN+1 From SysCsTab Where Cs=4", "2"},
      {"CHAR(n) is padded", "Select HO+'|' From DLDF Where HO='0001'", "0001    |"},
      {"trailing blanks do not count", "Select Count(*) From DLDF Where HO='0001   '", "1"},
      {"case does not count", "Select MT From DLDF Where HO='ABC'", "200503"},
      {"Numeric keeps its scale", "Select BJDL0 From DLDF Where HO='0001'", "10.00"},
      {"Sum keeps the scale", "Select Sum(BJDL0) From DLDF Where HO<>'0001'", "0.30"},
      {"IsNull of an empty Sum too", "Select IsNull(Sum(BJDL0),0) From DLDF Where HO='none'", "0.00", "0"},
      {"Max in GBK (pinyin) order", "Select Max(sNa) From bbInfo7", "中国"},
      {"Order By in GBK order", "Select Top 1 sNa From bbInfo7 Order By sNa", "阿  "},
      {"Top with Desc", "Select Top 1 HO From DLDF Order By HO DESC", "abc     "},
      {"Len counts characters", "Select Len(sNa) From bbInfo7 Where nNo=3", "2"},
      {"Left takes characters", "Select Left(sNa,1) From bbInfo7 Where nNo=3", "中"},
      {"charindex", "Select charindex('国',sNa) From bbInfo7 Where nNo=3", "2"},
      {"LIKE takes a backslash as it is", "Select Count(*) From bbInfo7 Where sSubNo Like '1\\%'", "1"},
      {"LIKE _ is one character", "Select Count(*) From bbInfo7 Where sNa Like '中_'", "1"},
      {"LIKE ignores trailing blanks", "Select Count(*) From DLDF Where HO Like '0001'", "1"},
      {"Cast and +", "Select Cast(Cast(left(CsVal,4) As INT)+1 As Char(4))+right(Rtrim(CsVal),4) From SysCsTab Where Cs=4",
       "20060101"},
      {"Case over an empty Count", "Select Case When Count(*)>0 Then Max(Len(sNa)) Else 6 End Expr1 From bbInfo7 Where nNo=9",
       "6"},
      {"sign", "Select 1-sign(Count(*)) From DLDF Where HO='0001'", "0"},
      {"Order By Right of a number", "Select Top 1 nNo From bbInfo7 Order By Right(100+nNo,2) DESC", "3"},
      {"tables joined by a comma", "Select Count(*) From DLDF d,SysCsTab s Where s.Cs=4 And d.MT>Left(s.CsVal,6)", "3"},
      {"In a subquery of texts", "Select Count(*) From DLDF Where HO In (Select HO From DLDF Where MT='200503  ')", "2"},
      {"Group By ignores case", "Select Top 1 Count(*) From KBook Group By KNO Order By Count(*) DESC", "2"},
      {"Group By ignores trailing blanks", "Select Top 1 Sum(JE) From KBook Group By NA Order By Sum(JE) DESC", "3.00"},
      {"a grouped text is shown", "Select Top 1 Upper(KNO)+'|' From KBook Group By KNO Order By KNO", "A1      |"},
      {"Group By an expression, Having", "Select Count(*) From KBook Group By Left(KNO,1) Having Left(KNO,1)='A'", "2", "1"},
      {"Distinct ignores case", "Select Count(*) From (Select Distinct NA From KBook) t", "2"},
      {"Distinct ordered by a text", "Select Distinct Top 1 KNO From KBook Order By KNO DESC", "b2      "},
      {"Count(Distinct) of texts", "Select Count(Distinct KNO) From KBook", "2"},
      {"Distinct of two items", "Select Count(*) From (Select Distinct KNO,JE From KBook) t", "3"},
      {"LIKE [set]", "Select Count(*) From DLDF Where HO Like '[0a]%'", "3"},
      {"LIKE [range] ignores case", "Select Count(*) From DLDF Where HO Like '[A-C]bc'", "1"},
      {"LIKE [^set]", "Select Count(*) From DLDF Where HO Like '000[^1]'", "1"},
      {"LIKE [set] of Chinese", "Select Count(*) From bbInfo7 Where sNa Like '[北中]%'", "2"},
      {"NOT LIKE [set]", "Select Count(*) From bbInfo7 Where sNa Not Like '[阿]'", "2"},
      {"LIKE [set] of characters ending in [ \\ ]", "Select Count(*) From SysCsTab Where '乗乚' Like '乗[乚乕]%'", "1"},
      {"LIKE [set] of characters ending in [ ]", "Select Count(*) From SysCsTab Where '乕' Like '[乗乚]'", "0"},
      {"LIKE ] - ^ in a set", "Select Count(*) From KBook Where NA Like 'x[]][-][\\^]'", "1"},
      {"LIKE a lone [", "Select Count(*) From KBook Where NA Like '[abc'", "0"},
      {"LIKE ESCAPE", "Select Count(*) From bbInfo7 Where sSubNo Like '1!%%' Escape '!'", "1"},
      {"Convert to Int", "Select Convert(Int,'12')+1", "13"},
      {"Convert to Numeric rounds", "Select Convert(Numeric(10,2),2.675)", "2.68"},
      {"Convert with style 112", "Select Convert(Char(8),'2005-03-07 10:11:12',112)", "20050307"},
      {"Convert with style 102", "Select Convert(VarChar(10),'2005-3-7',102)", "2005.03.07"},
      {"Convert with style 108", "Select Convert(Char(8),'2005-03-07 10:11:12',108)", "10:11:12"},
      {"Convert with style 120", "Select Convert(Char(19),'2005-03-07 10:11:12.345',120)", "2005-03-07 10:11:12"},
      {"Convert keeps what is no date", "Select Convert(Char(8),CsVal,111) From SysCsTab", "20050101"},
      {"Year of a text", "Select Year('2005-03-07')", "2005"},
      {"Month of yyyymmdd", "Select Month(CsVal) From SysCsTab", "1"},
      {"Day", "Select Day('20050307')", "7"},
      {"a date of GetDate", "Select Len(Convert(Char(10),GetDate(),23))+Year(GetDate())/10000", "10"},
      {"Str", "Select Str(BJDL0,8,1)+'|' From DLDF Where HO='0001'", "    10.0|"},
      {"Str rounds half away", "Select Str(2.5)", "         3"},
      {"Str too long", "Select Str(123456,3)", "***"},
      {"Round keeps the decimals", "Select Round(BJDL0,-1) From DLDF Where HO='0001'", "10.00"},
      {"Round half away", "Select Round(2.675,2)", "2.680"},
      {"Round of a whole number", "Select Round(1250,-2)", "1300"},
      {"Round of a negative number", "Select Round(-2.5,0)", "-3.0"},
      {"Floor", "Select Floor(2.5)", "2"},
      {"Ceiling", "Select Ceiling(2.1)", "3"},
      {"Power", "Select Power(2,10)", "1024"},
      {"LIKE ESCAPE before ]", "Select Count(*) From KBook Where NA Like '_!]%' Escape '!'", "1"},
      {"LIKE ESCAPE, a backslash as it is", "Select Count(*) From bbInfo7 Where sSubNo Like '1\\%' Escape '|'", "1"},
  };
  // Both engines read them alike.
  for (const char* dsn : {"MQIS", "PG"}) {
    SCOPED_TRACE(dsn);
    // The database is made anew for each engine, so both start from the same rows and neither sees
    // the other's.
    auto c = Fresh("dld00012005", dsn);
    Fill(*c);
    for (const Case& k : cases) {
      SCOPED_TRACE(k.what);
      // The exception is caught for each case, so one refused query is reported under its own name
      // and the remaining ones still run.
      try {
        // The comparison goes through std::string because comparing two const char pointers would
        // compare addresses. A case without an embedded value expects the same text from both
        // engines.
        EXPECT_EQ(Text(*c, k.sql), k.embedded && dsn == std::string("MQIS") ? k.embedded : k.want);
      } catch (const SqlError& e) {
        ADD_FAILURE() << e.what();
      }
    }
  }
}

TEST_F(PgTest, WritesAreCoercedAndRefusedAsOnSqlServer) {
  auto c = Fresh("dld00012005");
  Fill(*c);
  c->ExecuteSQL("Update DLDF Set T0='16' Where MT='200503'");
  // Rows '0002' and 'abc' have MT '200503', hence 2. The update after this one finds no row and
  // must report 0, not a count left over from before.
  EXPECT_EQ(Text(*c, "Select @@ROWCOUNT AS Expr1"), "2");
  c->ExecuteSQL("Update DLDF Set T0='16' Where HO='none'");
  EXPECT_EQ(Text(*c, "Select @@ROWCOUNT AS Expr1"), "0");
  // '0'+HO stays within CHAR(8): padded again, not refused.
  c->ExecuteSQL("Update DLDF Set HO='0'+HO Where HO='0001'");
  // '0' in front of the eight characters of '0001    ' makes nine, and the ninth is a blank.
  // Losing a trailing blank is no truncation, so the write passes, unlike the 17 digits refused
  // below.
  EXPECT_EQ(Text(*c, "Select HO+'|' From DLDF Where HO='00001'"), "00001   |");
  c->ExecuteSQL("Insert Into DLDF(HO,MT,T0,BJDL0) Values('r','200504','01',2.675)");
  // The double nearest to 2.675 lies slightly below it, so rounding in binary would give 2.67. The
  // expected 2.68 needs the decimal value rounded half away from zero.
  EXPECT_EQ(Text(*c, "Select BJDL0 From DLDF Where HO='r'"), "2.68");

  // Both the message and the number are compared. Widths are counted in GBK bytes: '中国a' takes
  // 2+2+1=5 and does not fit CHAR(4), although it is only three characters.
  struct Refused {
    const char* what;
    const char* sql;
    const char* message;
    int native;
  } refused[] = {
      {"longer than CHAR(16)", "Insert Into bbInfo7(nNo,sSubNo,sNa,srptNo) Values(4,'12345678901234567','x','')",
       "String or binary data would be truncated.", 8152},
      {"5 GBK bytes into CHAR(4)", "Insert Into bbInfo7(nNo,sSubNo,sNa,srptNo) Values(4,'1','中国a','')",
       "String or binary data would be truncated.", 8152},
      {"Year of no date", "Update DLDF Set T0='1' Where Year(MT+'x')=2005", "Conversion failed when converting date and/or time from character string.",
       241},
      {"unknown table", "Select * From NoSuch", "Invalid object name 'NoSuch'.", 208},
      {"unknown column", "Update DLDF Set Nope=1", "Invalid column name 'Nope'.", 207},
  };
  for (const Refused& k : refused) {
    SCOPED_TRACE(k.what);
    // Reset for each case, so a statement that wrongly succeeds cannot pass with the number of the
    // one before.
    int native = 0;
    EXPECT_EQ(Error(*c, k.sql, &native), k.message);
    EXPECT_EQ(native, k.native);
  }
  // Fill put three rows into bbInfo7, so neither of the refused inserts left one behind.
  EXPECT_EQ(Text(*c, "Select Count(*) From bbInfo7"), "3");

  // Fill leaves a single row with Cs=4, so the index can be built and the next insert of Cs=4
  // breaks it. Only the number is fixed here; the message just has to be there.
  c->ExecuteSQL("Create Unique Index K On SysCsTab(Cs)");
  int native = 0;
  EXPECT_NE(Error(*c, "Insert Into SysCsTab(Cs,CsN,CsVal) Values(4,2,'x')", &native), "");
  EXPECT_EQ(native, 2601);
}

TEST_F(PgTest, SelectIntoMakesATableOfTheSelectedColumns) {
  for (const char* dsn : {"MQIS", "PG"}) {
    SCOPED_TRACE(dsn);
    auto c = Fresh("dld00012005", dsn);
    Fill(*c);
    // The condition keeps '0002' and 'abc'. The list mixes plain columns, whose types must carry
    // over, with two expressions, which need a type worked out for the new table.
    c->ExecuteSQL("Select HO,BJDL0,MT+T0 AS MT2,Len(HO) AS L Into DLDF2 From DLDF Where HO<>'0001'");
    EXPECT_EQ(Text(*c, "Select @@ROWCOUNT AS Expr1"), "2");
    struct Case {
      const char* what;
      const char* sql;
      const char* want;
    } cases[] = {
        {"CHAR(n) is kept, and its key", "Select HO+'|' From DLDF2 Where HO='ABC'", "abc     |"},
        {"Numeric keeps its scale", "Select BJDL0 From DLDF2 Where HO='0002'", "0.10"},
        {"a text of an expression", "Select MT2 From DLDF2 Where HO='abc'", "20050302"},
        {"a number of an expression", "Select L+1 From DLDF2 Where HO='abc'", "4"},
    };
    // Len leaves out the padding of 'abc     ', so L is 3 and L+1 is 4. Finding the row by 'ABC'
    // shows that the copied column still compares without regard to case.
    for (const Case& k : cases) {
      SCOPED_TRACE(k.what);
      try {
        EXPECT_EQ(Text(*c, k.sql), k.want);
      } catch (const SqlError& e) {
        ADD_FAILURE() << e.what();
      }
    }
    int native = 0;
    // Nine digits are one too many for HO, which shows that the new table took over the width of
    // CHAR(8) and not just the values.
    EXPECT_EQ(Error(*c, "Insert Into DLDF2(HO,BJDL0,MT2,L) Values('123456789',1,'',1)", &native),
              "String or binary data would be truncated.");
    EXPECT_EQ(native, 8152);
    // The server keeps the name in lower case.
    EXPECT_TRUE(EqualsNoCase(Error(*c, "Select * Into DLDF2 From DLDF", &native),
                             "There is already an object named 'DLDF2' in the database."));
    // Neither the refused insert nor the refused second Select Into changed the table.
    EXPECT_EQ(Text(*c, "Select Count(*) From DLDF2"), "2");
  }
}

// PostgreSQL by itself refuses everything after an error until the transaction is rolled back. The
// callers expect SQL Server's way, where a refused statement is undone alone and the work goes on,
// so the layer has to keep the transaction usable.
TEST_F(PgTest, TransactionsKeepWhatRanUntilRollback) {
  auto c = Fresh("dld00012005");
  Fill(*c);
  ASSERT_TRUE(c->BeginTrans());
  c->ExecuteSQL("Insert Into SysCsTab(Cs,CsN,CsVal) Values(5,1,'a')");
  // A refused statement inside the transaction leaves the earlier ones.
  EXPECT_NE(Error(*c, "Insert Into SysCsTab(Cs,CsN,CsVal) Values(6,1,'123456789')"), "");
  // This read does two checks at once: it would fail in an aborted transaction, and it shows that
  // the row written before the refusal is still there.
  EXPECT_EQ(Text(*c, "Select Count(*) From SysCsTab Where Cs=5"), "1");
  ASSERT_TRUE(c->Rollback());
  // The rows of Fill stop at Cs=4, so this covers both the insert that ran and the one that was
  // refused.
  EXPECT_EQ(Text(*c, "Select Count(*) From SysCsTab Where Cs>4"), "0");

  // A transaction can also be driven by statement text, which has to work like the methods used
  // above.
  c->ExecuteSQL("Begin Tran");
  c->ExecuteSQL("Insert Into SysCsTab(Cs,CsN,CsVal) Values(7,1,'b')");
  c->ExecuteSQL("Commit Tran");
  EXPECT_EQ(Text(*c, "Select Count(*) From SysCsTab Where Cs=7"), "1");
}

TEST_F(PgTest, YearDatabasesAreTheServersDatabases) {
  auto m = Open();
  // The result is dropped deliberately: the database may or may not be left from an earlier run,
  // and either is fine. The same goes for the target name before the rename below.
  Error(*m, "Drop Database dld00032006");
  m->ExecuteSQL("Create Database dld00032006");
  EXPECT_EQ(Text(*m, "Select @@ROWCOUNT AS Expr1"), "1");
  EXPECT_EQ(Error(*m, "Create Database dld00032006"),
            "Database 'dld00032006' already exists. Choose a different database name.");
  // The name is asked for in upper case and found all the same, as names compare without regard to
  // case.
  EXPECT_EQ(Text(*m, "Select Count(*) From sysdatabases Where name='DLD00032006'"), "1");
  // Each underscore stands for one character, so the pattern matches the database just made, and
  // master makes it 2. Another database beginning with dld0003 on this server would break the
  // count.
  EXPECT_EQ(Text(*m, "Select Count(*) From sysdatabases Where name Like 'dld0003____' Or name='master'"), "2");
  // What the sign-in and the account sets ask of master.
  EXPECT_EQ(Text(*m, "Select Max(SubString(name,8,4)) From sysdatabases Where name Like 'dld0003____'"), "2006");
  EXPECT_EQ(Text(*m, "Select name From master.dbo.sysdatabases Where name Like 'dld0003____' Order By name"),
            "dld00032006");
  // The account-set tree reads each year file from master; it keeps none in use.
  Open("dld00032006")->ExecuteSQL("Create Table SysTab(NA CHAR(40),PY INT)\nInsert Into SysTab(NA,PY) Values('供电所',2006)");
  // The three characters take six GBK bytes of the CHAR(40), which leaves 34 blanks. The name
  // qualified by its database is read over the connection to master.
  EXPECT_EQ(Text(*m, "Select Na From dld00032006.dbo.SysTab"), "供电所" + std::string(34, ' '));
  EXPECT_EQ(Text(*m, "Select @@ROWCOUNT AS Expr1"), "1");
  {
    // The block keeps a second connection open just long enough for the drop and the rename to be
    // refused. It has to close before the rename below, which would otherwise be refused too.
    auto other = Open("dld00032006");  // another workstation
    EXPECT_EQ(Error(*m, "Drop Database dld00032006"),
              "Cannot drop database \"dld00032006\" because it is currently in use.");
    EXPECT_EQ(Error(*m, "Alter Database dld00032006 Modify NAME=dld00042006"),
              "Cannot rename database \"dld00032006\" because it is currently in use.");
  }
  Error(*m, "Drop Database dld00042006");
  EXPECT_EQ(Error(*m, "Alter Database dld00032006 Modify NAME=dld00042006"), "");
  // The single underscore matches the old and the new name alike, so a count of 1 shows that the
  // database was renamed and not copied.
  EXPECT_EQ(Text(*m, "Select Count(*) From sysdatabases Where name Like 'dld000_2006'"), "1");
  EXPECT_EQ(Error(*m, "Alter Database dld00042006 Modify NAME=dld00032006"), "");
  EXPECT_EQ(Error(*m, "Drop Database dld00032006"), "");
  EXPECT_EQ(Text(*m, "Select Count(*) From sysdatabases Where name='dld00032006'"), "0");
  Connection c;
  // Opening a database that has been dropped must fail, not quietly create an empty one.
  EXPECT_THROW(c.OpenEx("DSN=PG;UID=postgres;PWD=;DATABASE=dld00032006"), SqlError);
}

TEST_F(PgTest, ChineseTextsAreUtf8OnTheServer) {
  auto c = Fresh("dld00012005");
  Fill(*c);
  // Another PostgreSQL tool reads the names in its own encoding.
  PGconn* pc = Raw("dld00012005", "UTF8");
  PGresult* r = PQexec(pc, "SELECT sna FROM bbinfo7 WHERE nno = 3");
  ASSERT_EQ(PQresultStatus(r), PGRES_TUPLES_OK);
  // The two characters fill the four GBK bytes of sNa exactly, so no padding follows them in the
  // value.
  EXPECT_EQ(std::string(PQgetvalue(r, 0, 0)), "\xe4\xb8\xad\xe5\x9b\xbd");  // 中国 in UTF-8
  PQclear(r);
  PQfinish(pc);
}

TEST_F(PgTest, TheYearFileSchemaBuildsAndKeysFindTheirRows) {
  std::vector<std::string> schema = vy::test::YearFileSchema();
  // Without this check a missing or emptied inventory would leave the loop below nothing to run,
  // and the test would pass without building a schema.
  ASSERT_GT(schema.size(), 80u) << "no statement inventory at " << VY_SQL_STATEMENTS_FILE;
  auto c = Fresh("dld00022005");
  for (const std::string& s : schema) {
    SCOPED_TRACE(s);
    EXPECT_EQ(Error(*c, s), "");
  }
  // The catalogue the upgrades and the backup read.
  struct Case {
    const char* sql;
    const char* want;
  } catalogue[] = {
      {"Select Count(*) From syscolumns Where name='RN' And id in \t\t(Select ID From sysobjects Where name='BH1' And xtype='U')", "1"},
      {"Select Count(*) From syscolumns Where name='RX' And id in \t\t(Select ID From sysobjects Where name='BH1' And xtype='U')", "0"},
      {"Select Count(*) From sysobjects Where name='UserInfo' And xtype='U'", "1"},
      {"Select usertype From syscolumns Where name='HO' And id in (Select ID From sysobjects Where name='UserInfo')", "1"},
      {"Select length From syscolumns Where name='HO' And id in (Select ID From sysobjects Where name='UserInfo')", "8"},
      {"Select usertype From syscolumns Where name='BCl' And id in (Select ID From sysobjects Where name='UserInfo')", "7"},
      {"Select usertype From syscolumns Where name='DF' And id in (Select ID From sysobjects Where name='DLDFPer')", "10"},
      {"Select Count(*) From syscolumns Where usertype Not In (1,7,10)", "0"},
  };
  // The names are asked for in the mixed case of the schema, and the queries read the system
  // tables by SQL Server's names. The last one demands that no column reports a usertype outside
  // the three listed.
  for (const Case& k : catalogue) {
    SCOPED_TRACE(k.sql);
    EXPECT_EQ(Text(*c, k.sql), k.want);
  }
  c->ExecuteSQL("Insert Into UserInfo(BCl,HO,KO,HA) Values(1,'00010001','0101001','张三')");
  EXPECT_EQ(Text(*c, "Select Rtrim(HA) From UserInfo Where HO='00010001' And KO Like '0101%'"), "张三");
  // Text keys are indexed as they are compared: the translated statement
  // can take the index (the planner would scan a table this small).
  std::string sql = c->engine()->Explain("Select HA From UserInfo Where HO='00010001'");
  // Only the first line of Explain's text is the statement to be planned. The text must contain a
  // newline: if none were found, resize would get npos and throw.
  sql.resize(sql.find('\n'));
  PGconn* pc = Raw("dld00022005", "GBK");
  // The setting belongs to the session, so the EXPLAIN has to run on this same connection.
  PQclear(PQexec(pc, "SET enable_seqscan = off"));
  PGresult* r = PQexec(pc, ("EXPLAIN " + sql).c_str());
  ASSERT_EQ(PQresultStatus(r), PGRES_TUPLES_OK) << PQerrorMessage(pc);
  std::string plan;
  // EXPLAIN returns its plan as one row for each line, so the rows are joined before the search.
  for (int i = 0; i < PQntuples(r); ++i) plan += std::string(PQgetvalue(r, i, 0)) + "\n";
  // The index can serve the query only if the translated condition compares the same expression
  // that was indexed. If the two drift apart, the name disappears from the plan even with table
  // scans discouraged.
  EXPECT_NE(plan.find("userinfo$userinfo1"), std::string::npos) << plan;
  PQclear(r);
  PQfinish(pc);
}

// A process started by fork() (a second workstation in the kill and race
// tests) works on a session of its own: what it does or how it dies leaves
// its parent's session, with its transaction, as it was.
TEST_F(PgTest, AForkedChildLeavesItsParentsSessionAlone) {
  auto c = Fresh("dld00012009");
  c->ExecuteSQL("Create Table T(I INT)");
  c->ExecuteSQL("Create Table #p(I INT)");  // lives in the parent's session only
  // The child runs `work` on the connection it inherited; its exit code.
  auto child = [&](const std::function<int()>& work, bool kill) {
    const pid_t pid = fork();
    if (pid == 0) {
      // This code stays in place when the work throws, and differs from both 0 and the 10 used
      // below, so an exception in the child shows up in the parent's comparison.
      int rc = 12;
      try {
        rc = work();
      } catch (...) {
      }
      // The signal comes before the reset, so a killed child never gets to close its connection,
      // as when a workstation dies.
      if (kill) raise(SIGKILL);
      // _exit runs no destructors, so the inherited connection has to be destroyed by hand to test
      // an orderly end. _exit is used so that the child does not go on into the test program's own
      // exit handlers.
      c.reset();
      _exit(rc);
    }
    int status = 0;
    EXPECT_EQ(waitpid(pid, &status, 0), pid);
    // A normal end gives the exit code and a death by signal gives 100 plus its number, so
    // SIGKILL, which is 9, reads as 109 and cannot be mistaken for the codes used here.
    return WIFEXITED(status) ? WEXITSTATUS(status) : WIFSIGNALED(status) ? 100 + WTERMSIG(status) : -1;
  };
  // The parent's transaction is not the child's to go on with.
  ASSERT_TRUE(c->BeginTrans());
  c->ExecuteSQL("Insert Into #p(I) Values(1)");
  // The child returns 0 only if its commit is refused and it sees no transaction open; either one
  // being true gives 10.
  EXPECT_EQ(child([&] { return c->CommitTrans() || c->InTransaction() ? 10 : 0; }, false), 0);
  EXPECT_TRUE(c->InTransaction());
  // The row was written inside the still open transaction into a table private to the session, so
  // reading it proves that both survived the child.
  EXPECT_EQ(Text(*c, "Select Count(*) From #p"), "1");
  EXPECT_TRUE(c->CommitTrans());
  // A child's writes are its own, whether it ends or is killed.
  auto insert = [&] {
    c->ExecuteSQL("Insert Into T(I) Values(2)");
    return 0;
  };
  // Each child inserts a 2, so the sum of 4 below needs both rows. That sum also catches an insert
  // that failed in the killed child, whose status would be 109 either way.
  EXPECT_EQ(child(insert, false), 0);
  EXPECT_EQ(child(insert, true), 100 + SIGKILL);
  EXPECT_EQ(Text(*c, "Select Count(*) From #p"), "1");
  EXPECT_EQ(Text(*c, "Select Sum(I) From T"), "4");
}

// A line is a name, the first '=', and a value that is either a server or a folder. In
// 'K=host=/run/postgresql port=5433' the later '=' signs belong to the value. An absolute path is
// a folder and loses its trailing slash. A relative path still yields an entry, but with neither
// folder nor server set.
TEST_F(PgTest, DataSourceLinesNameServersOrFolders) {
  struct Line {
    const char* text;
    const char* folder;
    const char* server;
  } lines[] = {
      {"OFFICE=postgresql://host:5432", "", "postgresql://host:5432"},
      {"PG=postgresql:///?host=/tmp/sockdir&port=5433", "", "postgresql:///?host=/tmp/sockdir&port=5433"},
      {"K=host=/run/postgresql port=5433", "", "host=/run/postgresql port=5433"},
      {"F=/srv/mqis/", "/srv/mqis", ""},
      {"R=relative/folder", "", ""},
  };
  for (const Line& l : lines) {
    SCOPED_TRACE(l.text);
    auto e = ParseDataSources(l.text);
    // The entry is indexed right after this, so a wrong count has to stop the test here.
    ASSERT_EQ(e.size(), 1u);
    EXPECT_EQ(e[0].folder, l.folder);
    EXPECT_EQ(e[0].server, l.server);
  }
  ServerInfo pg, mqis;
  // The lookup must give back the very URI registered in SetUp. MQIS is not registered by this
  // fixture and must still be found, as the embedded engine.
  ASSERT_TRUE(FindDataSource("PG", &pg));
  EXPECT_EQ(pg.engine, "postgresql");
  EXPECT_EQ(pg.server, kServer->Uri());
  ASSERT_TRUE(FindDataSource("MQIS", &mqis));
  EXPECT_EQ(mqis.engine, "sqlite");
}

}  // namespace
}  // namespace vy::sql::test

