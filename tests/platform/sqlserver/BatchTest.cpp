// Batches, attachments, other processes, the Access dialect and bad input.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>

#include "platform/sqlserver/Translator.h"
#include "platform/text/Gbk.h"
#include "tests/platform/sqlserver/Fixture.h"

namespace vy::sql::test {
namespace {

using BatchTest = ServerTest;

// Statements may follow each other without any separator, so a keyword alone does not decide. The
// Select after "Insert Into X(a)" belongs to the Insert, but the one after "Update t Set a=1"
// starts a second statement. A semicolon inside a literal does not split, an empty statement
// between semicolons is not counted, and GO on its own line separates.
TEST_F(BatchTest, SplitsBatchesWhereAStatementBegins) {  // case 29
  struct Case {
    const char* sql;
    size_t statements;
  } cases[] = {
      {"Update UserInfo Set TELNO='' Where KO Like '01%'\r\nDelete From UserPsd Where HO='00010009'", 2},
      {"Insert Into X(a) Select a From Y", 1},
      {"Insert Into KBook Select * From Y Where a In (Select a From Z)", 1},
      {"Update TXInfo Set HO='1'+HO Where HO In \t\t\t(Select HO From UserInfo Where KO Like '1%')", 1},
      {"Select 'a;b'", 1},
      {"Select 1; Select 2;;", 2},
      {"Select a From t Union All Select b From u", 1},
      {"Alter Table UserInfo Drop Column DJCL5", 1},
      {"CREATE VIEW v AS Select 1 AS x", 1},
      {"Select 1\nGO\nSelect 2", 2},
      {"Update t Set a=1 Select @@ROWCOUNT", 2},
  };
  for (const Case& c : cases) EXPECT_EQ(SplitBatch(Tokenize(c.sql)).size(), c.statements) << c.sql;

  auto c = Create("dld00012005");
  c->ExecuteSQL("CREATE TABLE UserInfo(HO Char(8),KO Char(12),TELNO Char(20))");
  c->ExecuteSQL("CREATE TABLE UserPsd(HO Char(8),Psd Char(10))");
  // Two Inserts with only a blank between them; both rows are needed for the Update below.
  c->ExecuteSQL("Insert Into UserInfo(HO,KO,TELNO) Values('1','01','x') Insert Into UserInfo(HO,KO,TELNO) Values('2','01','y')");
  c->ExecuteSQL("Insert Into UserPsd(HO,Psd) Values('00010009','p')");
  ASSERT_TRUE(c->BeginTrans());
  c->ExecuteSQL("Update UserInfo Set TELNO='' Where KO Like '01%'\r\nDelete From UserPsd Where HO='00010009'");
  // Reports the last statement of the batch: the Delete removed one row, while the Update before
  // it changed two.
  EXPECT_EQ(Long(*c, "Select @@ROWCOUNT AS Expr1"), 1);
  ASSERT_TRUE(c->Rollback());
  EXPECT_EQ(Long(*c, "Select Count(*) From UserPsd"), 1);
  // Zero because the rollback brought back 'x' and 'y'; it has to undo every statement of the
  // batch, not just the last.
  EXPECT_EQ(Long(*c, "Select Count(*) From UserInfo Where TELNO=''"), 0);
  // Transaction statements inside a batch.
  c->ExecuteSQL("BEGIN TRAN Delete From UserPsd ROLLBACK TRAN");
  EXPECT_EQ(Long(*c, "Select Count(*) From UserPsd"), 1);
  // A ROLLBACK TRAN written as SQL must also be reflected in the connection's own transaction
  // state.
  EXPECT_FALSE(c->InTransaction());
}

// One connection reads eleven files, 2000 to 2010, though only ten can be attached at a time.
// Outside a transaction an attachment is given up to make room; inside one that is not possible,
// and the query fails instead.
TEST_F(BatchTest, ElevenYearFilesThroughTenAttachments) {  // case 18
  auto m = Open();
  for (int y = 2000; y <= 2010; ++y) {
    std::string n = vy::Format("dld0001%d", y);
    m->ExecuteSQL("Create Database " + n);
    auto c = Open(n);
    c->ExecuteSQL("CREATE TABLE SysTab(Na Char(40))");
    c->ExecuteSQL(vy::Format("Insert Into SysTab(Na) Values('%d')", y));
  }
  // The second round asks again for files that had to make room in the first, so attaching anew is
  // covered as well.
  for (int round = 0; round < 2; ++round)
    for (int y = 2000; y <= 2010; ++y)
      EXPECT_EQ(TrimRight(Text(*m, vy::Format("Select Na From dld0001%d.dbo.SysTab", y))), std::to_string(y));
  // The rounds ended with 2010, so 2001 to 2010 are attached now and 2000 is the one left out.
  ASSERT_TRUE(m->BeginTrans());
  // The ten attached last serve; an eleventh cannot be attached inside.
  for (int y = 2001; y <= 2010; ++y) Text(*m, vy::Format("Select Na From dld0001%d.dbo.SysTab", y));
  // Stays empty if nothing is thrown, and then the search for the message below fails.
  std::string err;
  try {
    Text(*m, "Select Na From dld00012000.dbo.SysTab");
  } catch (const SqlError& e) {
    err = e.what();
  }
  EXPECT_NE(err.find("Too many databases"), std::string::npos) << err;
  EXPECT_EQ(TrimRight(Text(*m, "Select Na From dld00012001.dbo.SysTab")), "2001");  // nothing was detached
  m->Rollback();
  // With the transaction over, an attachment can be exchanged again, and the query refused a
  // moment ago works.
  EXPECT_EQ(TrimRight(Text(*m, "Select Na From dld00012000.dbo.SysTab")), "2000");
  EXPECT_NE(Error(*m, "Select Na From nosuchdb.dbo.SysTab").find("does not exist"), std::string::npos);
  EXPECT_NE(Error(*m, "Select Na From dld00012000.guest.SysTab").find("Invalid object name"), std::string::npos);
}

// Two pipes keep the processes in step: "ready" tells the parent that the child has the database
// open, "done" tells the child that it may leave. Without them the Drop could run before the child
// opens the file or after it has gone.
TEST_F(BatchTest, AnotherProcessKeepsTheDatabaseInUse) {
  auto m = Open();
  m->ExecuteSQL("Create Database dld00032004");
  int ready[2], done[2];
  ASSERT_EQ(pipe(ready), 0);
  ASSERT_EQ(pipe(done), 0);
  pid_t pid = fork();
  ASSERT_GE(pid, 0);
  if (pid == 0) {
    int rc = 1;
    // The child opens a connection of its own after the fork, because an SQLite connection must
    // not be carried into a child process.
    Connection c;
    try {
      c.OpenEx("DSN=MQIS;UID=sa;PWD=;DATABASE=dld00032004");
      c.ExecuteSQL("CREATE TABLE T(a INT)");
      rc = 0;
    } catch (...) {
    }
    // Sent even when opening failed, so that the parent does not wait for ever; the failure
    // travels in the exit code instead. Code 1 is an SQL error, 2 a failed write and 3 a failed
    // read.
    char b = 1;
    if (write(ready[1], &b, 1) != 1) rc = 2;
    if (read(done[0], &b, 1) != 1) rc = 3;
    // The connection is still in scope here, so it stays open during the read above and ends with
    // the process. _exit also keeps the child from running the rest of the test program.
    _exit(rc);
  }
  char b;
  ASSERT_EQ(read(ready[0], &b, 1), 1);
  std::string err = Error(*m, "Drop Database dld00032004");
  EXPECT_EQ(err, "Cannot drop database \"dld00032004\" because it is currently in use.");
  EXPECT_NE(Error(*m, "Alter Database dld00032004 Modify NAME=dld00042004"), "");
  EXPECT_TRUE(std::filesystem::exists(dirs_.data() + "/MQIS/dld00032004.db"));
  // Lets the child go. The waitpid below must come before the second Drop, since the database is
  // in use until the child has ended.
  ASSERT_EQ(write(done[1], &b, 1), 1);
  int status = 0;
  waitpid(pid, &status, 0);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  m->ExecuteSQL("Drop Database dld00032004");
  EXPECT_FALSE(std::filesystem::exists(dirs_.data() + "/MQIS/dld00032004.db"));
}

TEST_F(BatchTest, AWriterInAnotherProcessIsWaitedFor) {
  auto c = Create("dld00012005");
  c->ExecuteSQL("CREATE TABLE T(a INT)");
  int ready[2];
  ASSERT_EQ(pipe(ready), 0);
  pid_t pid = fork();
  ASSERT_GE(pid, 0);
  if (pid == 0) {
    int rc = 1;
    Connection w;
    try {
      w.OpenEx("DSN=MQIS;DATABASE=dld00012005");
      if (w.BeginTrans()) {
        // The ready byte follows the Insert, so the write lock is already held when the parent
        // goes on. Sent earlier, the parent's Insert might run first and wait for nothing.
        w.ExecuteSQL("Insert Into T(a) Values(1)");
        char b = 1;
        if (write(ready[1], &b, 1) == 1) rc = 0;
        usleep(300 * 1000);  // hold the write lock a while
        w.CommitTrans();
      }
    } catch (...) {
      rc = 2;
    }
    _exit(rc);
  }
  char b;
  ASSERT_EQ(read(ready[0], &b, 1), 1);
  c->ExecuteSQL("Insert Into T(a) Values(2)");  // waits for the other writer, then runs
  int status = 0;
  waitpid(pid, &status, 0);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  // Both rows must be there: the child's commit was not lost, and the parent's Insert was neither
  // dropped nor refused as busy.
  EXPECT_EQ(Long(*c, "Select Count(*) From T"), 2);
}

TEST_F(BatchTest, AccessDialectNamesComputedColumns) {  // case 32
  Open()->ExecuteSQL("Create Database local");
  Connection c;
  c.SetJetDialect(true);
  c.OpenEx("DSN=MQIS;DATABASE=local");
  c.ExecuteSQL("CREATE TABLE SYSCSTAB(CS LONG,CSN LONG,\t\t\tCSNA CHAR(200),CSVAL CHAR(200))");
  c.ExecuteSQL("CREATE Index SYSCSTAB On SysCsTab(CS)");
  c.ExecuteSQL("Insert Into SysCsTab(Cs,CsN,CsNa,CsVal) Values(1201,-1,'20','x')");
  c.ExecuteSQL("Insert Into SysCsTab(Cs,CsN,CsNa,CsVal) Values(9003,1,' 12ab','y')");
  c.ExecuteSQL("Insert Into SysCsTab(Cs,CsN,CsNa,CsVal) Values(9003,2,'','z')");
  RecordSet rs(&c);
  // The names are compared exactly here: plain columns take the spelling of the query (CsN), not
  // that of the table (CSN), and computed ones are numbered by position from 1000.
  rs.Open("Select Cs,CsN,Rtrim(CsNa),Rtrim(CsVal) From SysCsTab Where Cs=1201 And CsN=-1");
  std::string names;
  for (int i = 0; i < rs.GetColumnCount(); ++i) names += rs.GetColumnName(i) + " ";
  EXPECT_EQ(names, "Cs CsN Expr1002 Expr1003 ");
  // Opens the same RecordSet again without closing it. Sorted by Cs and CsN the texts are '20', '
  // 12ab' and '', hence 20, 12 and 0.
  rs.Open("Select Val(CsNA),RTrim(CsVal) From SysCsTab Where Cs=1201 Or Cs=9003 Order By Cs,CsN");
  std::vector<double> vals;
  for (; !rs.IsEOF(); rs.MoveNext()) vals.push_back(rs.GetDouble(0));
  EXPECT_EQ(vals, (std::vector<double>{20, 12, 0}));
}

TEST_F(BatchTest, OperatorSqlBeyondTheFixedStatements) {
  auto c = Create("dld00012005");
  c->ExecuteSQL("CREATE TABLE UserInfo(HO Char(8),KO Char(12),GDF Numeric(12,2))");
  // Row i gets HO 'i', KO '01i' and GDF i.5, for example '2', '012' and 2.5; the results below
  // follow from this.
  for (int i = 1; i <= 5; ++i) c->ExecuteSQL(vy::Format("Insert Into UserInfo(HO,KO,GDF) Values('%d','01%d',%d.5)", i, i, i));
  // Descending order with TOP 3 takes HO 5, 4 and 3, so the smallest HO in #t is 3. The sort has
  // to happen before the rows are cut off.
  c->ExecuteSQL("Select TOP 3 HO,GDF Into #t From UserInfo Order By HO DESC");
  EXPECT_EQ(Long(*c, "Select @@ROWCOUNT"), 3);
  EXPECT_EQ(Long(*c, "Select Count(*) From #t"), 3);
  EXPECT_EQ(TrimRight(Text(*c, "Select Min(HO) From #t")), "3");
  // HO was Char(8) in UserInfo and must still be so in the table made by Select Into; nine
  // characters do not fit.
  EXPECT_NE(Error(*c, "Insert Into #t(HO,GDF) Values('123456789',1)"), "");  // columns keep their types
  c->ExecuteSQL("Select HO,KO Into Copy1 From UserInfo Where HO='1'");
  // Tables made by Select Into must also appear in the system tables, here with both Char columns
  // under usertype 1.
  EXPECT_EQ(Long(*c, "Select Count(*) From syscolumns Where id In (Select id From sysobjects Where name='Copy1') And usertype=1"), 2);
  EXPECT_EQ(Text(*c, "Select Top 1 Convert(char(8),GetDate(),112)").size(), 8u);
  // The result takes its two decimals from Numeric(12,2), so 2.5 reads "2.50".
  EXPECT_EQ(Text(*c, "Select IsNull(NULL,GDF) From UserInfo Where HO='2'"), "2.50");
  // The bracket is a character range: 011, 012 and 013 match, 014 and 015 do not. HO is unique, so
  // the join adds no rows.
  EXPECT_EQ(Long(*c, "Select Count(*) From UserInfo a Join UserInfo b On a.HO=b.HO Where a.KO Like '01[1-3]'"), 3);
  EXPECT_EQ(Long(*c, "Select Count(*) From UserInfo Where Exists (Select 1 From #t Where #t.HO=UserInfo.HO)"), 3);
  // Union removes duplicates: the three HO values of #t are already among the five of UserInfo.
  EXPECT_EQ(Long(*c, "Select Count(*) From (Select HO From UserInfo Union Select HO From #t) x"), 5);
  c->ExecuteSQL("Drop Table #t");
  EXPECT_NE(Error(*c, "Select Count(*) From #t"), "");
  c->ExecuteSQL("SET NOCOUNT ON");
  c->ExecuteSQL("Truncate Table Copy1");
  EXPECT_EQ(Long(*c, "Select Count(*) From Copy1"), 0);
}

// Each statement must fail with the wording of SQL Server, where one is given; nullptr asks only
// for some error. All cases share one connection, so a failure must not spoil the statements after
// it.
TEST_F(BatchTest, BadInputGivesAClearErrorAndChangesNothing) {
  auto c = Create("dld00012005");
  c->ExecuteSQL("CREATE TABLE T(a INT,b Char(4))");
  c->ExecuteSQL("Insert Into T(a,b) Values(1,'x')");
  struct Case {
    const char* sql;
    const char* error;
  } cases[] = {
      {"Selec a From T", "Incorrect syntax near 'Selec'."},
      {"Select a From T Where", "Incorrect syntax near the end of the statement."},
      {"Select 'abc", "Unclosed quotation mark after the character string 'abc'."},
      {"Select [a From T", "Unclosed quotation mark after the character string 'a From T'."},
      {"Select a From NoSuch", "Invalid object name 'NoSuch'."},
      {"Select nosuch From T", "Invalid column name 'nosuch'."},
      {"Update T Set nosuch=1", "Invalid column name 'nosuch'."},
      {"Update T Set b='toolong'", "String or binary data would be truncated."},
      {"Update T Set a='abc'", "Conversion failed when converting the varchar value 'abc' to data type int."},
      {"Select Foo(a) From T", "'foo' is not a recognized built-in function name."},
      {"Exec sp_who", "Could not find stored procedure 'sp_who'."},
      {"Select a From T, U Where T.a *= U.a", nullptr},
      {"Select @x", "Must declare the scalar variable \"@x\"."},
      {"Create Table T(a INT)", "There is already an object named 'T' in the database."},
      {"Select ((((((((((((((((((((((((((((((((((((((((((((((((((((((((((((((((((((((((((((((((((((((((((((((("
       "((((((((((((((((((((((((((1", nullptr},
  };
  for (const Case& k : cases) {
    std::string e = Error(*c, k.sql);
    if (k.error)
      EXPECT_EQ(e, k.error) << k.sql;
    else
      EXPECT_NE(e, "") << k.sql;
  }
  // The row is as inserted, so neither of the failing Updates left a change behind.
  EXPECT_EQ(TrimRight(Text(*c, "Select Rtrim(b)+'|'+Cast(a As Char(2)) From T")), "x|1");
  // A stray GBK lead byte before a doubled quote cannot end the literal early.
  c->ExecuteSQL("CREATE TABLE W(s Char(60))");
  // 0x81 can begin a two-byte GBK character, but a quote cannot be its second byte. If the
  // tokenizer took the two as a pair, the second quote of the doubled one would end the literal
  // and the Drop would run as a statement.
  std::string value = "x\x81'; Drop Table T --";
  std::string quoted;
  for (char ch : value) quoted += ch == '\'' ? std::string("''") : std::string(1, ch);
  c->ExecuteSQL("Insert Into W(s) Values('" + quoted + "')");
  EXPECT_EQ(TrimRight(Text(*c, "Select s From W")), value);
  // T still exists with its one row, so the text after the quote was stored as data and not
  // executed.
  EXPECT_EQ(Long(*c, "Select Count(*) From T"), 1);
}

}  // namespace
}  // namespace vy::sql::test
