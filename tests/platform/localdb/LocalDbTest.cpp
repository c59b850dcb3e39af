/*
 * Drives Database and Recordset with the Access-style SQL the program sends and checks what comes
 * back. The fixture gives each test a newly created file holding one empty SYSCSTAB table with its
 * index. Statements that change data go through Execute, and queries go through a Recordset bound
 * to the same Database, whose values are fetched by column name. The last test works without the
 * fixture, because it is about when a file may be opened or created at all.
 */
#include "platform/localdb/LocalDb.h"

#include <gtest/gtest.h>
#include <sqlite3.h>
#include <sys/stat.h>

#include <fstream>
#include <string>
#include <vector>

#include "platform/paths/Paths.h"
#include "platform/text/Gbk.h"
#include "tests/support/TestSupport.h"

namespace {

using vy::localdb::Database;
using vy::localdb::DaoError;
using vy::localdb::Recordset;

// Takes a GBK path and converts it first, because stat needs the native spelling. Every stat
// failure counts as "not there".
bool Exists(const std::string& gbkPath) {
  struct stat st;
  return stat(vy::NativePath(gbkPath).c_str(), &st) == 0;
}

// A settings file created the way the program creates it.
class LocalDbTest : public testing::Test {
 protected:
  void SetUp() override {
    path_ = vy::test::TempDir() + "/设置.PST";
    db_.Create(path_);
    db_.Execute("CREATE TABLE SYSCSTAB(CS LONG,CSN LONG,\t\t\tCSNA CHAR(200),CSVAL CHAR(200))");
    db_.Execute("CREATE Index SYSCSTAB On SysCsTab(CS)");
  }
  // Reads names from the opened query without looking at a row, so it also works while the table
  // is empty. Upper-casing makes the comparison independent of which spelling comes back.
  std::vector<std::string> Names(const std::string& sql) {
    Recordset rs(&db_);
    rs.Open(sql);
    std::vector<std::string> names;
    // A table column may come back in the table's spelling; binding by
    // name ignores the case.
    for (int i = 0; i < rs.GetFieldCount(); ++i) names.push_back(vy::GbkUpper(rs.GetFieldName(i)));
    return names;
  }
  std::string path_;
  Database db_;
};

// The number is 1000 plus the zero-based position in the select list, and named columns count as
// positions too. In "CsVal As V, Rtrim(CsNa) N, Cs+1, Count(*)" the sum is at position 2, so it
// becomes Expr1002, not Expr1000.
TEST_F(LocalDbTest, ComputedColumnsWithoutAliasAreNamedExprFromPosition) {
  struct Case {
    const char* sql;
    std::vector<std::string> names;
  } cases[] = {
      {"Select Cs,CsN,Rtrim(CsNa),Rtrim(CsVal) From SysCsTab ", {"CS", "CSN", "EXPR1002", "EXPR1003"}},
      {"SELECT Rtrim(CsVal) FROM SysCsTab Where Cs=1 And CsN=2", {"EXPR1000"}},
      {"Select Val(CsNA),RTrim(CsVal) From SysCsTab Where Cs=9003 And CsN=1", {"EXPR1000", "EXPR1001"}},
      {"Select CsVal As V, Rtrim(CsNa) N, Cs+1, Count(*) From SysCsTab", {"V", "N", "EXPR1002", "EXPR1003"}},
      {"Select 1, NULL, 'x', CsNa From SysCsTab", {"EXPR1000", "EXPR1001", "EXPR1002", "CSNA"}},
  };
  for (const Case& c : cases) EXPECT_EQ(Names(c.sql), c.names) << c.sql;

  // Values are found by those names, in any case; others are not there.
  db_.Execute("Insert Into SysCsTab(Cs,CsN,CsNa,CsVal) Values(1201,-1,'','400 300 59420')");
  Recordset rs(&db_);
  rs.Open("Select Cs,CsN,Rtrim(CsNa),Rtrim(CsVal) From SysCsTab Where Cs=1201 And CsN=-1");
  ASSERT_FALSE(rs.IsEOF());
  EXPECT_EQ(rs.GetLong("cs"), 1201);
  EXPECT_EQ(rs.GetLong("CSN"), -1);
  EXPECT_EQ(rs.GetText("Expr1002"), "");
  EXPECT_EQ(rs.GetText("expr1003"), "400 300 59420");
  EXPECT_THROW(rs.GetText("Expr1004"), DaoError);
  // CsVal is a column of the table, but the query selects only Rtrim(CsVal), which is known as
  // Expr1003.
  EXPECT_THROW(rs.GetText("CsVal"), DaoError);
}

// Val skips blanks, tabs and line breaks even between digits, so "1 2 3" gives 123. It stops at
// the first other character that cannot continue the number, and gives 0 when no number was found.
TEST_F(LocalDbTest, ValReadsTheLeadingNumber) {
  struct Case {
    const char* text;
    double value;
    const char* asText;
  } cases[] = {
      {"20", 20, "20"},     {" 12ab", 12, "12"}, {"", 0, "0"},      {"ab", 0, "0"},
      {"-3", -3, "-3"},     {"1.5x", 1.5, "1.5"}, {"1 2 3", 123, "123"}, {"\t7\n", 7, "7"},
  };
  for (const Case& c : cases) {
    // Leaves the row of the current case as the only one, so the query cannot pick up an earlier
    // text.
    db_.Execute("Delete From SysCsTab");
    db_.Execute(std::string("Insert Into SysCsTab(Cs,CsN,CsNa,CsVal) Values(9003,1,'") + c.text + "','v')");
    Recordset rs(&db_);
    rs.Open("Select Val(CsNA),RTrim(CsVal) From SysCsTab Where Cs=9003 And CsN=1");
    ASSERT_FALSE(rs.IsEOF());
    EXPECT_DOUBLE_EQ(rs.GetDouble("Expr1000"), c.value) << "'" << c.text << "'";
    // As text, a whole number carries no decimal point: 20 reads "20", while 1.5 stays "1.5".
    EXPECT_EQ(rs.GetText("Expr1000"), c.asText) << "'" << c.text << "'";
  }
  Recordset rs(&db_);
  // Relies on the row left by the last pass of the loop; on an empty table the query would be at
  // its end at once. Null stays Null and does not become 0 as the empty text does.
  rs.Open("Select Val(Null) From SysCsTab");
  ASSERT_FALSE(rs.IsEOF());
  EXPECT_TRUE(rs.IsNull("Expr1000"));
}

TEST_F(LocalDbTest, GbkTextsRoundTripThroughTheFile) {
  // 表 ends in the byte '\' (0x5C) and 尡 in ']' (0x5D); quotes are doubled.
  const std::string name = "数据源名";
  // This is the SQL spelling: the doubled quote is stored as one, and the two trailing blanks
  // belong to the value.
  const std::string value = "表\\尡]it''s  ";
  db_.Execute("Insert Into SysCsTab(Cs,CsN,CsNa,CsVal) Values(1202,0,'" + name + "','" + value + "')");
  EXPECT_EQ(db_.RecordsAffected(), 1);
  // Closing first and reading through a second Database shows that the texts come from the file,
  // not from anything the first object still holds.
  db_.Close();

  Database again;
  again.Open(path_);
  Recordset rs(&again);
  rs.Open("Select Cs,CsN,Rtrim(CsNa),Rtrim(CsVal),CsVal From sYsCsTaB Where Cs=1202 And CsN=0 And CsNa='" + name + "'");
  ASSERT_FALSE(rs.IsEOF());
  EXPECT_EQ(rs.GetText("Expr1002"), name);
  EXPECT_EQ(rs.GetText("Expr1003"), "表\\尡]it's");
  EXPECT_EQ(rs.GetText("CsVal"), "表\\尡]it's  ");  // kept as given, not padded
  rs.MoveNext();
  EXPECT_TRUE(rs.IsEOF());
  // Being at the end is a normal state, but stepping beyond it is an error, so loops must test
  // IsEOF before MoveNext.
  EXPECT_THROW(rs.MoveNext(), DaoError);

  again.Execute("Update SysCsTab Set CsVal='新' Where Cs=1202 And CsN=0");
  EXPECT_EQ(again.RecordsAffected(), 1);
  again.Execute("Delete From SysCsTab Where Cs=1202");
  EXPECT_EQ(again.RecordsAffected(), 1);
}

TEST_F(LocalDbTest, ValueListsReadBackInPositionOrder) {
  // Inserted out of order, so only Order By can sort them. The numbers are padded to three places
  // because CsVal sorts as text: "  2" comes before " 10", whereas unpadded "10" would come before
  // "2".
  for (int i : {11, 2, 10, 0, 1, 9, 3, 8, 4, 7, 5, 6})
    db_.Execute(vy::Format("Insert Into SysCsTab(Cs,CsN,CsNa,CsVal) Values(%d,%d,'%d','%3d%s')", 9000, 5, 1, i, "项"));
  Recordset rs(&db_);
  rs.Open("Select Rtrim(CsVal) From SysCsTab Where Cs=9000 And CsN=5 And CsNa='1' Order By CsVal");
  std::vector<std::string> got;
  for (; !rs.IsEOF(); rs.MoveNext()) got.push_back(rs.GetText("Expr1000"));
  ASSERT_EQ(got.size(), 12u);
  for (int i = 0; i < 12; ++i) EXPECT_EQ(got[i], vy::Format("%3d项", i));
}

// SQLite keeps tables and indexes in one name space, so an index called like its table needs
// another name in the file. Statements go on using the short name, and creating, dropping and the
// duplicate check must all map it the same way.
TEST_F(LocalDbTest, IndexGetsANameOfItsOwn) {
  Recordset rs(&db_);
  rs.Open("Select name From sqlite_master Where type='index'");
  ASSERT_FALSE(rs.IsEOF());
  EXPECT_EQ(rs.GetText("name"), "SYSCSTAB$SYSCSTAB");
  // Ends the read before the index is dropped below; SQLite refuses a DROP while a SELECT is still
  // active on the connection.
  rs.Close();
  EXPECT_THROW(db_.Execute("CREATE Index SYSCSTAB On SysCsTab(CS)"), DaoError);
  db_.Execute("DROP INDEX SYSCSTAB ON SysCsTab");
  db_.Execute("CREATE Index SYSCSTAB On SysCsTab(CS)");
}

TEST_F(LocalDbTest, FailuresThrowWithTheEnginesMessage) {
  // Returns the message of the DaoError, or a text containing none of the searched phrases, so a
  // call that does not throw fails the check too.
  auto message = [&](auto&& f) {
    try {
      f();
    } catch (const DaoError& e) {
      return std::string(e.what());
    }
    return std::string("(no error)");
  };
  EXPECT_NE(message([&] { db_.Execute("Selec Cs From SysCsTab"); }).find("syntax error"), std::string::npos);
  EXPECT_NE(message([&] { db_.Execute("Delete From NoSuchTab"); }).find("no such table"), std::string::npos);
  Recordset rs(&db_);
  EXPECT_NE(message([&] { rs.Open("Select NoColumn From SysCsTab"); }).find("no such column"), std::string::npos);
  // A failed Open leaves the Recordset closed but usable; the same object runs the count at the
  // end.
  EXPECT_FALSE(rs.IsOpen());
  EXPECT_THROW(db_.Execute("Select Cs From SysCsTab"), DaoError);
  // One statement at a time: the second one must not run.
  EXPECT_THROW(db_.Execute("Delete From SysCsTab; Drop Table SysCsTab"), DaoError);
  // Succeeds only if the table still exists, which proves that the Drop behind the semicolon did
  // not run.
  rs.Open("Select Count(*) From SysCsTab");
  EXPECT_EQ(rs.GetLong("Expr1000"), 0);
}

TEST_F(LocalDbTest, TransactionsCommitOrRollBack) {
  auto count = [&] {
    Recordset rs(&db_);
    rs.Open("Select Count(*) From SysCsTab");
    return rs.GetLong("Expr1000");
  };
  db_.BeginTrans();
  EXPECT_TRUE(db_.InTransaction());
  // The refused second BeginTrans must leave the first transaction open, since the insert and
  // Rollback below depend on it.
  EXPECT_THROW(db_.BeginTrans(), DaoError);
  db_.Execute("Insert Into SysCsTab(Cs,CsN,CsNa,CsVal) Values(9006,1,'','a')");
  db_.Rollback();
  EXPECT_FALSE(db_.InTransaction());
  EXPECT_EQ(count(), 0);
  db_.BeginTrans();
  db_.Execute("Insert Into SysCsTab(Cs,CsN,CsNa,CsVal) Values(9006,1,'','a')");
  db_.CommitTrans();
  db_.Rollback();  // none open: nothing happens
  EXPECT_EQ(count(), 1);
}

// SQLite by default creates a missing file on opening, so Open has to rule that out itself.
TEST(LocalDb, OpeningNeverCreatesAFile) {
  std::string dir = vy::test::TempDir();
  Database db;
  EXPECT_THROW(db.Open(dir + "/缺少.PST"), DaoError);
  EXPECT_FALSE(Exists(dir + "/缺少.PST"));
  EXPECT_FALSE(db.IsOpen());

  std::ofstream(vy::NativePath(dir + "/text.PST")) << "this is not a database, just some text of a size";
  EXPECT_THROW(db.Open(dir + "/text.PST"), DaoError);
  // Create does not overwrite a file that is there but is no database. After each failure the
  // object stays closed and can be used again, as the lines below do.
  EXPECT_THROW(db.Create(dir + "/text.PST"), DaoError);
  EXPECT_FALSE(db.IsOpen());

  db.Create(dir + "/new.PST");
  db.Close();
  db.Open(dir + "/new.PST");  // a created file is a database at once
  EXPECT_TRUE(db.IsOpen());
}

}  // namespace
