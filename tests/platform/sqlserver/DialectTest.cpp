// The system's statements with SQL Server's meaning, against real files.
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <filesystem>

#include "platform/sqlserver/Engine.h"
#include "platform/sqlserver/Functions.h"
#include "platform/text/Gbk.h"
#include "tests/platform/sqlserver/Fixture.h"

namespace vy::sql::test {
namespace {

// Gives each test a connection to dld00012005 and two ways to look at results: through the layer
// with Long and Text, or through Raw, which shows what is really stored in the file.
class DialectTest : public ServerTest {
 protected:
  void SetUp() override { db_ = Create("dld00012005"); }
  Connection& db() { return *db_; }
  void Exec(const std::string& sql) { db_->ExecuteSQL(sql); }
  // Call this directly after the statement being checked: later statements on the connection, DDL
  // included, replace the count.
  long RowCount() { return Long(db(), "Select @@ROWCOUNT AS Expr1"); }
  // A value read straight from the file, bypassing the layer.
  std::string Raw(const std::string& sql, const std::string& file = "dld00012005") {
    // This is a second SQLite handle on the same file, so it sees only what the layer's connection
    // has committed.
    sqlite3* raw = nullptr;
    sqlite3_open((dirs_.data() + "/MQIS/" + file + ".db").c_str(), &raw);
    // SQLite keeps collations and functions per connection. Without this, a statement that
    // compares a column declared COLLATE SSCI would fail to prepare on the raw handle.
    RegisterFunctions(raw);
    sqlite3_stmt* st = nullptr;
    // The marks tell apart a statement that does not prepare, a result without a row and a NULL,
    // none of which could be told from an empty text.
    std::string r = "<error>";
    if (sqlite3_prepare_v2(raw, sql.c_str(), -1, &st, nullptr) == SQLITE_OK) {
      r = "<eof>";
      if (sqlite3_step(st) == SQLITE_ROW) {
        // The text belongs to the statement, so it is copied into r before sqlite3_finalize frees
        // it.
        const unsigned char* t = sqlite3_column_text(st, 0);
        r = t ? reinterpret_cast<const char*>(t) : "<null>";
      }
    }
    sqlite3_finalize(st);
    sqlite3_close(raw);
    return r;
  }
  std::unique_ptr<Connection> db_;
};

TEST_F(DialectTest, IndexNamedLikeItsTableAndCatalogueColumns) {  // case 1
  Exec("CREATE TABLE TXInfo(BCl INT,HO Char(8),T Char(8),CL Char(1),OPNO Char(3))");
  // SQLite keeps tables and indexes in one name space and would refuse this name. The layer stores
  // an index under its table's name, a '$' and its own name, as the plans in later tests show.
  Exec("CREATE INDEX TXInfo ON TXInfo(HO)");
  // Character columns are stored with COLLATE SSCI, so plain comparisons and indexes in the file
  // follow the server's order; the INT column has no collation.
  EXPECT_EQ(Raw("select sql from sqlite_schema where name='TXInfo'"),
            "CREATE TABLE \"TXInfo\"(\"BCl\" INT,\"HO\" CHAR(8) COLLATE SSCI,\"T\" CHAR(8) COLLATE SSCI,\"CL\" CHAR(1) "
            "COLLATE SSCI,\"OPNO\" CHAR(3) COLLATE SSCI)");
  RecordSet rs(&db());
  rs.Open("Select usertype,name From syscolumns Where id in \t\t(Select ID From sysobjects Where name='txinfo' And xtype='U')");
  std::string got;
  for (; !rs.IsEOF(); rs.MoveNext()) got += std::to_string(rs.GetLong(0)) + TrimRight(rs.GetText(1)) + " ";
  // Each entry is the usertype followed by the name, in the order of declaration: 7 for the INT
  // column, 1 for the Char ones.
  EXPECT_EQ(got, "7BCl 1HO 1T 1CL 1OPNO ");
  // DROP INDEX names the index as table.index. Creating it again proves that the stored name was
  // freed.
  Exec("DROP INDEX TXInfo.TXInfo");
  Exec("CREATE INDEX TXInfo ON TXInfo(HO)");
}

TEST_F(DialectTest, MultiColumnAddIsAllOrNothing) {  // cases 2 and 3
  Exec("CREATE TABLE Bh1(T Char(6),RL INT)");
  Exec("CREATE VIEW Bh2 AS Select T From Bh1");
  const char* exists =
      "Select Count(*) From syscolumns Where name='%s' And id in \t\t(Select ID From sysobjects Where name='%s' And "
      "xtype='U')";
  // Fills the column name first and the table name second; the result is 1 when a user table has
  // that column and 0 otherwise, whatever the case of either name.
  auto count = [&](const char* col, const char* table) { return Long(db(), vy::Format(exists, col, table)); };
  EXPECT_EQ(count("RN", "BH1"), 0);
  Exec("Alter Table BH1 Add RN INT");
  EXPECT_EQ(count("RN", "BH1"), 1);
  EXPECT_EQ(count("rn", "bh1"), 1);
  EXPECT_EQ(count("T", "Bh2"), 0);  // a view is no user table
  // SQLite's own schema table must not show up as a user table.
  EXPECT_EQ(count("name", "sqlite_schema"), 0);
  Exec("CREATE TABLE DlDfPer(HO Char(8))");
  // SQLite adds one column per ALTER TABLE, so the list takes several steps. The seventh column
  // has an unknown type, and the six before it must be gone again, which the count of CCI checks.
  EXPECT_NE(Error(db(), "Alter Table DlDfPer Add CCI Char(1),T2 Char(8),LLDF Numeric(14,2),JBDF Numeric(14,2),"
                        "DYDL Numeric(14,2),QTDF Numeric(14,2),BAD NoSuchType,ZN Numeric(14,2)"),
            "");
  EXPECT_EQ(count("CCI", "DlDfPer"), 0);
  Exec("Alter Table DlDfPer Add CCI Char(1),T2 Char(8),LLDF Numeric(14,2),JBDF Numeric(14,2),DYDL Numeric(14,2),"
       "QTDF Numeric(14,2),BhDL INT,BhDF Numeric(14,2),SZN Numeric(14,2),ZN Numeric(14,2),YE Numeric(14,2),"
       "BC1 Numeric(14,2),BC2 Numeric(14,2)");
  // HO and the thirteen added columns make 14. The table name is written in capitals here and
  // still matches.
  EXPECT_EQ(Long(db(), "Select Count(*) From syscolumns Where id in (Select id From sysobjects Where name='DLDFPER')"), 14);
  Exec("Alter Table DlDfPer Drop Column BC2");
  EXPECT_EQ(count("BC2", "DlDfPer"), 0);
}

TEST_F(DialectTest, SysobjectsListsOnlyTheSystemsTables) {  // case 4
  Exec("CREATE TABLE SYSCSTAB(CS INT,CSN INT,CSNA CHAR(200),CSVAL CHAR(200))");
  Exec("CREATE Index SYSCSTAB On SysCsTab(CS)");
  Exec("CREATE TABLE DLDF(HO Char(8),DLDF Numeric(14,2))");
  Exec("CREATE VIEW V1 AS Select HO From DLDF");
  RecordSet rs(&db());
  rs.Open("Select name From sysobjects Where xtype='U' Order By name");
  std::string names;
  for (; !rs.IsEOF(); rs.MoveNext()) names += rs.GetText(0) + " ";
  // Neither the index, named like its table, nor the view V1 is listed.
  EXPECT_EQ(names, "DLDF SYSCSTAB ");
  EXPECT_EQ(Long(db(), "Select Count(*) From syscolumns Where usertype Not In (1,7,10)"), 0);
  // Four columns of SYSCSTAB and two of DLDF; the view's HO adds none.
  EXPECT_EQ(Long(db(), "Select Count(*) From syscolumns"), 6);
}

// Adds rows that the counts in the tests below rely on: HO '00010001' twice, with BCl 0 and 1, and
// one HO in lower-case letters, so that case folding shows.
class FilledTest : public DialectTest {
 protected:
  // The base SetUp has to run first, since it opens the connection that Exec uses.
  void SetUp() override {
    DialectTest::SetUp();
    Exec("CREATE TABLE UserInfo(BCl INT,HO Char(8),KO Char(12),WO Char(10),HA Char(20),T0 Char(6),T1 Char(6))");
    Exec("CREATE INDEX UserInfo1 ON UserInfo(HO)");
    Exec("CREATE INDEX UserInfo2 ON UserInfo(KO)");
    Exec("Insert Into UserInfo(BCl,HO,KO,WO,HA,T0,T1) Values(0,'00010001','0101001','0102','张三','200501','200502')");
    Exec("Insert Into UserInfo(BCl,HO,KO,WO,HA,T0,T1) Values(1,'00010001','0101001','0102','张三','200503','')");
    Exec("Insert Into UserInfo(BCl,HO,KO,WO,HA,T0,T1) Values(0,'abc','0201001','0102','李四','200501','')");
    Exec("CREATE TABLE DLDF(HO Char(8),MT Char(6),T0 Char(2),YE Numeric(14,2),JBDF Numeric(14,2),"
         "DLDF Numeric(14,2),BC1 Numeric(14,2),BC2 Numeric(14,2),BJDL0 INT)");
    Exec("Insert Into DLDF(HO,MT,T0,YE,JBDF,DLDF,BC1,BC2,BJDL0) Values('00010001','200502','15',1.10,2.20,3.30,0,0,5)");
  }
};

TEST_F(FilledTest, PlusConcatenatesTextsAndAddsNumbers) {  // cases 5 and 6
  // KO is Char(12), so '0101001' is stored with five blanks. The '0' in front makes 13 characters,
  // and the one cut off at the end is a blank, leaving '00101001' and four blanks.
  Exec("Update UserInfo Set KO='0'+KO Where HO Like '000100%'");
  EXPECT_EQ(RowCount(), 2);
  EXPECT_EQ(Raw("select KO from UserInfo where BCl=0 and HO='00010001'"), "00101001    ");
  EXPECT_EQ(Text(db(), "Select MT+T0 From DLDF Where HO='00010001' And MT<'200503' Order By MT DESC"), "20050215");
  Exec("CREATE TABLE SysCsTab(Cs INT,CsN INT)");
  Exec("Insert Into SysCsTab(Cs,CsN) Values(4,1)");
  Exec("Update SysCsTab Set CsN=CsN+1 Where Cs=4");
  EXPECT_EQ(Long(db(), "Select CsN From SysCsTab"), 2);
  EXPECT_EQ(Text(db(), "Select Rtrim(Max(HO))+','+Max(MT) From DLDF"), "00010001,200502");
  // A number on one side makes '+' an addition: the text is converted, giving 15, and a text that
  // is no number is an error instead of 0.
  EXPECT_EQ(Text(db(), "Select '12'+3"), "15");
  EXPECT_NE(Error(db(), "Select 'x'+3"), "");
  EXPECT_EQ(Text(db(), "Select NULL+'a'"), "<null>");
  // Texts of digits join, a NULL text makes NULL, a text and a number add;
  // a joined text compares in the collation.
  Exec("Insert Into DLDF(HO,MT,T0,BJDL0) Values('00010002',NULL,'7',8)");
  // Both sides are texts, so digits are joined to 15200502, not added to 200517.
  EXPECT_EQ(Text(db(), "Select T0+MT From DLDF Where HO='00010001'"), "15200502");
  // T0 is Char(2) and holds '7' with a blank. The blank stays inside the joined text, '7 1',
  // because only HO is trimmed.
  EXPECT_EQ(Text(db(), "Select Rtrim(HO)+(T0+'1') From DLDF Where HO='00010002'"), "000100027 1");
  EXPECT_EQ(Text(db(), "Select MT+T0 From DLDF Where HO='00010002'"), "<null>");
  // BJDL0 is an INT, so the padded '7 ' is converted and 7+8 gives 15.
  EXPECT_EQ(Long(db(), "Select T0+BJDL0 From DLDF Where HO='00010002'"), 15);
  // The joined text is 'xabc' with blanks behind it. It equals 'XABC' only if the result of '+'
  // still compares by SSCI, ignoring case and trailing blanks.
  EXPECT_EQ(Long(db(), "Select Count(*) From UserInfo Where 'x'+HO='XABC'"), 1);
  EXPECT_EQ(Long(db(), "Select Count(*) From DLDF Where HO+T0 Like '00010002%'"), 1);
}

TEST_F(FilledTest, ComputedOrderAndCasts) {  // cases 7, 8 and 9
  Exec("CREATE TABLE H(nRow INT,nColPecent INT)");
  for (int v : {5, 50, 30}) Exec(vy::Format("Insert Into H(nRow,nColPecent) Values(1,%d)", v));
  RecordSet rs(&db());
  // Adding 100 keeps the leading zero: 5, 50 and 30 become 105, 150 and 130, whose last two
  // characters sort as 05, 30, 50. Without it the texts would sort as 30, 5, 50.
  rs.Open("Select nColPecent From H Order By \t\tnRow,Right(100+nColPecent,2)");
  std::string order;
  for (; !rs.IsEOF(); rs.MoveNext()) order += rs.GetText(0) + " ";
  EXPECT_EQ(order, "5 30 50 ");
  Exec("CREATE TABLE SYSCSTAB(CS INT,CSN INT,CSNA CHAR(200),CSVAL CHAR(200))");
  Exec("Insert Into SYSCSTAB(CS,CSN,CSNA,CSVAL) Values(4,1,'','20050101')");
  // The year 2005 becomes 2006 and is joined to the last four characters, 0101. Rtrim is needed
  // because CSVAL is Char(200): without it Right would take four blanks of the padding.
  Exec("Update SYSCSTAB Set CSVAL=Cast(Cast(left(CSVAL,4) As INT)+1 As Char(4))+right(Rtrim(CSVAL),4) Where Cs=4");
  EXPECT_EQ(TrimRight(Text(db(), "Select CSVAL From SYSCSTAB")), "20060101");
  // A number too long for the target type gives '*', padded to the four characters, not a cut
  // number.
  EXPECT_EQ(Text(db(), "Select Cast(12345 As Char(4))"), "*   ");
  Exec("CREATE TABLE Dlco(KNO Char(4),NA Char(20))");
  Exec("Insert Into Dlco(KNO,NA) Values('0012','a')");
  Exec("Insert Into Dlco(KNO,NA) Values('0003','b')");
  EXPECT_EQ(Long(db(), "Select Cast(Max(KNO) As INT) From Dlco"), 12);
  // '12A' sorts after '0012' as a text, so it becomes the maximum, and casting it to INT has to
  // fail.
  Exec("Insert Into Dlco(KNO,NA) Values('12A','c')");
  EXPECT_THROW(Long(db(), "Select Count(*),Cast(Max(KNO) As INT) From Dlco"), SqlError);
  // Stuff removes two characters from the first one on, so '0003' becomes '03' and the cast gives
  // 3.
  EXPECT_EQ(Long(db(), "Select Cast(stuff(KNO,1,2,'') As INT) From Dlco Where NA='b'"), 3);
}

TEST_F(FilledTest, PaddedCaseInsensitiveKeysUseTheIndex) {  // cases 10 and 11
  EXPECT_EQ(Long(db(), "Select Count(*) From UserInfo Where HO='00010001    '"), 2);
  EXPECT_EQ(Long(db(), "Select Count(*) From UserInfo Where HO='ABC'"), 1);
  // The literal has trailing blanks. The collation ignores them on both sides, so the equality can
  // be looked up in the index with no function around the column.
  std::string plan = db().engine()->Explain("Update UserInfo Set HO='00020001' Where HO='0001    '");
  EXPECT_NE(plan.find(" INDEX UserInfo$"), std::string::npos) << plan;
  // A pattern that starts with fixed characters limits KO to a range, which is why the index can
  // serve a Like.
  plan = db().engine()->Explain("Select Count(*) From UserInfo Where KO Like '0101%'");
  EXPECT_NE(plan.find(" INDEX UserInfo$"), std::string::npos) << plan;
  EXPECT_EQ(Long(db(), "Select Count(*) From UserInfo Where KO Like '0101%'"), 2);
  EXPECT_EQ(Long(db(), "Select Count(*) From UserInfo Where KO Like 'x%'"), 0);
  // The text before the first '%' is empty here, so a range kept from the earlier pattern would
  // lose rows. All three values contain 01.
  EXPECT_EQ(Long(db(), "Select Count(*) From UserInfo Where KO Like '%01%'"), 3);  // same shape, other pattern
  // The first row drops out because its T1, '200502', is neither late enough nor empty. In the
  // other two T1 is a Char(6) full of blanks, which equals ''.
  EXPECT_EQ(Long(db(), "Select Count(*) From UserInfo Where T0<='200503' And (T1>='200503' Or T1='')"), 2);
  EXPECT_EQ(Long(db(), "Select Count(*) From UserInfo Where BCl=1 And HO<>KO"), 1);
}

// Left() and Right() of a literal length are one expression in the select
// list and in GROUP BY (written with the length, not a parameter each), and
// a statement of the same shape with another length gives its own groups.
TEST_F(DialectTest, LeftOfALiteralLengthGroupsAsOneExpression) {
  // KO is VarChar, so the short values keep their length and form groups of their own.
  Exec("CREATE TABLE DLDF(KO VarChar(12),MT Char(6))");
  for (const char* ko : {"0101001", "0102002", "0201003", "01", "0", "", "张三01"})
    Exec(vy::Format("Insert Into DLDF(KO,MT) Values('%s','202601')", ko));
  Exec("Insert Into DLDF(KO,MT) Values(NULL,'202601')");
  struct Case {
    const char* fn;
    int n;
    const char* groups;
  };
  // Lengths count characters, not bytes: Left 2 of '张三01' is '张三', four bytes in GBK. With Left 2,
  // '0101001', '0102002' and '01' fall into one group of 3. A value shorter than the length is
  // taken whole.
  const Case cases[] = {{"Left", 2, "<null>:1 :1 0:1 01:3 02:1 张三:1 "},
                        {"Left", 4, "<null>:1 :1 0:1 01:1 0101:1 0102:1 0201:1 张三01:1 "},
                        {"Right", 3, "<null>:1 :1 0:1 001:1 002:1 003:1 01:1 三01:1 "}};
  for (const Case& c : cases) {
    const std::string e = vy::Format("%s(KO,%d)", c.fn, c.n);
    const std::string sql = "Select " + e + ",Count(*) From DLDF Group By " + e + " Order By " + e;
    RecordSet rs(&db());
    rs.Open(sql);
    std::string got;
    // NULL and the empty text are separate groups, so the NULL is given a mark of its own before
    // the two are joined into one string.
    for (; !rs.IsEOF(); rs.MoveNext()) got += (rs.IsNull(0) ? "<null>" : rs.GetText(0)) + ":" + rs.GetText(1) + " ";
    EXPECT_EQ(got, c.groups) << sql;
    const std::string plan = db().engine()->Explain(sql);
    // Looks for the call as the engine's statement spells it. It must appear three times with the
    // number in it: in the select list, in GROUP BY and in ORDER BY.
    const std::string once = vy::Format("ss_%s(\"KO\",%d)", c.fn[0] == 'L' ? "left" : "right", c.n);
    size_t count = 0;
    for (size_t at = plan.find(once); at != std::string::npos; at = plan.find(once, at + 1)) ++count;
    EXPECT_EQ(count, 3u) << plan;
  }
}

// A month or year compared through Left() takes the index of its column and
// selects the same rows as the call per row would (Left(x+'',n) is the form
// that stays a call): padded, short, lower-case, Chinese and NULL values
// against texts that are and are not of the prefix's length.
TEST_F(DialectTest, LeftOfAColumnAgainstATextUsesTheIndex) {
  Exec("CREATE TABLE DLDF(MT Char(6),T2 VarChar(8))");
  Exec("CREATE INDEX DLDF6 ON DLDF(MT)");
  Exec("CREATE INDEX DLDF7 ON DLDF(T2)");
  for (const char* v : {"202512", "202601", "202606", "20260615", "202607", "2026", "202", "20", "", "2026 5",
                        "ab12", "AB1", "a", "2026张", "张三", "202６", "20251231", "2027"})
    Exec(vy::Format("Insert Into DLDF(MT,T2) Values('%s','%s')", GbkLeft(v, 6).c_str(), v));
  // No comparison is true for NULL, not even '<>', so this row must stay out of every result on
  // both paths.
  Exec("Insert Into DLDF(MT,T2) Values(NULL,NULL)");
  struct Case {
    const char* col;
    int n;
    const char* text;
  };
  // The texts are as long as the prefix, shorter or ending in a blank. A shorter one needs care:
  // Left(T2,6)='2026' must not match '202601', although that value starts with 2026.
  const Case cases[] = {{"MT", 4, "2026"}, {"T2", 6, "202606"}, {"T2", 4, "2025"}, {"T2", 2, "ab"}, {"T2", 3, "Ab1"},
                        {"MT", 5, "2026张"}, {"T2", 2, "张三"}, {"T2", 6, "2026"}, {"T2", 3, "20 "}, {"MT", 1, "2"}};
  for (const Case& c : cases)
    for (const char* op : {"=", "<>", "<", "<=", ">", ">="}) {
      const std::string cond = vy::Format("Left(%s,%d)%s'%s'", c.col, c.n, op, c.text);
      // Joining an empty text leaves the value as it is but hides the bare column, so this
      // condition gives the reference result row by row.
      const std::string call = vy::Format("Left(%s+'',%d)%s'%s'", c.col, c.n, op, c.text);
      EXPECT_EQ(Long(db(), "Select Count(*) From DLDF Where " + cond),
                Long(db(), "Select Count(*) From DLDF Where " + call))
          << cond;
      // Equal counts could come from different rows, so the largest value among the selected rows
      // is compared as well.
      EXPECT_EQ(Text(db(), "Select Max(T2) From DLDF Where " + cond), Text(db(), "Select Max(T2) From DLDF Where " + call))
          << cond;
    }
  for (const char* sql : {"Select Count(*) From DLDF Where MT<='202606' And Left(MT,4)='2026'",
                          "Select Count(*) From DLDF Where Left(MT,4)<'2026'",
                          "Select Count(*) From DLDF Where Left(T2,6)='202606'"}) {
    const std::string plan = db().engine()->Explain(sql);
    // In an SQLite plan SEARCH means that the index is entered at a bound, while SCAN walks
    // through all entries.
    EXPECT_NE(plan.find("SEARCH DLDF USING "), std::string::npos) << plan;
  }
  // Other lengths and texts run as the call per row.
  EXPECT_EQ(Long(db(), "Select Count(*) From DLDF Where Left(T2,6)='2026'"), 1);
  // The values starting with 2026 are 202601, 202606, 20260615, 202607, 2026, '2026 5' and
  // '2026张', seven in all. The one with a full-width 6 is not among them.
  EXPECT_EQ(Long(db(), "Select Count(*) From DLDF Where Left(T2,4)='2026'"), 7);
}

// A year and a month up to it (a report cell's period) on one column: each
// row is compared once from below and once from above, and the rows are
// those of the call per row, also when the same shape comes again with a
// month outside the year or a bound that ties with the prefix.
TEST_F(DialectTest, BoundsOfOneColumnBesideItsLeftKeepTheTightest) {
  Exec("CREATE TABLE DLDF(MT Char(6),T2 VarChar(8))");
  Exec("CREATE INDEX DLDF6 ON DLDF(MT)");
  Exec("CREATE INDEX DLDF7 ON DLDF(T2)");
  for (const char* v : {"202512", "202601", "202606", "20260615", "202607", "2026", "202", "", "2026 ", "2026a",
                        "2026A", "2026张", "20251231", "2027", "20270101"})
    Exec(vy::Format("Insert Into DLDF(MT,T2) Values('%s','%s')", GbkLeft(v, 6).c_str(), v));
  Exec("Insert Into DLDF(MT,T2) Values(NULL,NULL)");
  // An equality on Left bounds its column from below and from above. The cases set those bounds
  // beside others that are tighter, looser or equal, so taking the wrong one of two would change
  // the rows.
  const char* cases[] = {
      "MT<='202606' And Left(MT,4)='2026'",  // the month below the year's end
      "MT<='202506' And Left(MT,4)='2026'",  // before the year: nothing
      "MT<='202706' And Left(MT,4)='2026'",  // after it: the whole year
      "MT<='2026' And Left(MT,4)='2026'",    // ties with the prefix
      "MT<'2026' And Left(MT,4)='2026'",
      "Left(T2,6)<='202606' And Left(T2,4)='2026'",
      "Left(T2,6)<='202506' And Left(T2,4)='2026'",
      "Left(T2,4)='2026' And Left(T2,6)<'202606'",
      "Left(T2,4)='2026' And T2>'202606' And T2>='2026a'",
      "Left(T2,4)>='2025' And T2<'2026' And T2<='20251231'",
      "Left(MT,4)<'2026' And MT>='2025'",
      "Left(MT,4)>'2025' And MT>'2026' And Left(MT,6)<='202606'",
      "Left(T2,5)='2026张' And T2>='2026'",
  };
  for (const char* c : cases) {
    std::string call = c;
    // Turns Left(MT,4) into Left(MT+'',4) by inserting before the next comma, then steps over the
    // five characters of "Left(" so that the same place is not found again. Bare bounds on the
    // column stay as they are.
    for (size_t at = 0; (at = call.find("Left(", at)) != std::string::npos; at += 5)
      call.insert(call.find(',', at), "+''");
    const std::string where = std::string(" From DLDF Where ") + c;
    EXPECT_EQ(Long(db(), "Select Count(*)" + where), Long(db(), std::string("Select Count(*) From DLDF Where ") + call))
        << c;
    // (a mark after the text, so that SSCI-equal texts do not tie)
    EXPECT_EQ(Text(db(), "Select Max(T2+'|')" + where),
              Text(db(), std::string("Select Max(T2+'|') From DLDF Where ") + call))
        << c;
    const std::string sql = db().engine()->Explain("Select Count(*)" + where);
    // Only the first line of the explanation is searched, so a bound repeated in the plan below it
    // is not counted.
    const std::string text = sql.substr(0, sql.find('\n'));
    // Each search text covers the strict and the inclusive form, as "<" is also the start of "<=".
    // Two bounds on the same side of one column would therefore count as 2 and fail.
    for (const char* side : {"\"MT\" <", "\"MT\" >", "\"T2\" <", "\"T2\" >"}) {
      size_t count = 0;
      for (size_t at = text.find(side); at != std::string::npos; at = text.find(side, at + 1)) ++count;
      EXPECT_LE(count, 1u) << c << "\n" << text;
    }
  }
}

TEST_F(DialectTest, ServerCatalogueAndDatabaseStatements) {  // cases 12, 13, 28
  auto m = Open();
  // Together with dld00012005 from SetUp these make four databases besides master, one of them
  // with a name too short for the pattern below.
  for (const char* n : {"dld00032004", "dld00012006", "dldx"}) m->ExecuteSQL(std::string("Create Database ") + n);
  EXPECT_EQ(Long(*m, "Select @@ROWCOUNT AS Expr1"), 1);
  RecordSet rs(m.get());
  // Each '_' stands for exactly one character, so the pattern needs 'dld' and eight more: dldx is
  // left out and three remain. Characters 4 to 7 are 0001 or 0003, and the maximum, '0003', reads
  // as 3.
  rs.Open("Select Count(*),Max(SubString(name,4,4)) From sysdatabases Where name Like 'dld________'");
  EXPECT_EQ(rs.GetLong(0), 3);
  EXPECT_EQ(rs.GetLong(1), 3);
  EXPECT_EQ(Long(*m, "Select Count(*) From master.dbo.sysdatabases Where name='MASTER'"), 1);
  EXPECT_EQ(Long(db(), "Select Count(*) From master.dbo.sysdatabases Where name='dld00012005'"), 1);
  EXPECT_NE(Error(*m, "Create Database dld00032004").find("already exists"), std::string::npos);
  EXPECT_NE(Error(*m, "Create Database master").find("already exists"), std::string::npos);
  // Creating a database inside a transaction is refused, and the check after the rollback makes
  // sure that no file was left behind.
  ASSERT_TRUE(m->BeginTrans());
  EXPECT_NE(Error(*m, "Create Database dld00052006").find("transaction"), std::string::npos);
  m->Rollback();
  EXPECT_FALSE(std::filesystem::exists(dirs_.data() + "/MQIS/dld00052006.db"));
  // The name becomes a file name, so path parts and quotes are refused, also when brackets make
  // them a valid identifier.
  for (const char* bad : {"Create Database ../x", "Create Database [a/b]", "Create Database [a'b]", "Drop Database [..]"})
    EXPECT_NE(Error(*m, bad), "") << bad;
  // @@ROWCOUNT: an update that matches nothing, and DDL, give 0.
  Exec("CREATE TABLE T(a INT)");
  // Leaves a count of 1, so that the 0 after the next statement comes from that update and not
  // from an unset value. The second insert does the same for CREATE TABLE.
  Exec("Insert Into T(a) Values(1)");
  Exec("Update T Set a=2 Where a=5");
  EXPECT_EQ(RowCount(), 0);
  Exec("Insert Into T(a) Values(1)");
  Exec("CREATE TABLE U(a INT)");
  EXPECT_EQ(RowCount(), 0);
}

TEST_F(DialectTest, DropAndRenameNeedTheDatabaseFree) {  // cases 14 and 15
  auto m = Open();
  m->ExecuteSQL("Create Database dld00032004");
  // This open connection is what puts the database in use. Both Drop and the rename must fail
  // while it lives, and the file must survive them.
  auto other = Open("dld00032004");
  other->ExecuteSQL("CREATE TABLE T(a INT)");
  std::string file = dirs_.data() + "/MQIS/dld00032004.db";
  EXPECT_NE(Error(*m, "Drop Database dld00032004").find("currently in use"), std::string::npos);
  EXPECT_NE(Error(*m, "Alter Database dld00032004 Modify NAME=dld00042004").find("in use"), std::string::npos);
  EXPECT_TRUE(std::filesystem::exists(file));
  other.reset();
  // A three-part reference from another connection does not keep it in use.
  EXPECT_EQ(Long(db(), "Select Count(*) From dld00032004.dbo.T"), 0);
  // The database is free by now, so the refusal comes from the target name, which is already
  // taken.
  EXPECT_NE(Error(*m, "Alter Database dld00032004 Modify NAME=dld00012005").find("already exists"), std::string::npos);
  m->ExecuteSQL("Alter Database dld00032004 Modify NAME=dld00042004");
  // The connection has already read this database under its old name. After the rename the new
  // name must be found and the old one must fail.
  EXPECT_EQ(Long(db(), "Select Count(*) From dld00042004.dbo.T"), 0);
  EXPECT_NE(Error(db(), "Select Count(*) From dld00032004.dbo.T"), "");
  m->ExecuteSQL("Drop Database dld00042004");
  // SQLite keeps a log and a shared-memory file beside a database in WAL mode. They have to go
  // too, or a new database of the same name could meet an old log.
  for (const char* ext : {"", "-wal", "-shm"})
    EXPECT_FALSE(std::filesystem::exists(dirs_.data() + "/MQIS/dld00042004.db" + ext));
  EXPECT_EQ(Long(*m, "Select Count(*) From sysdatabases Where name='dld00042004'"), 0);
  m->ExecuteSQL("Create Database dld00042004");
  auto again = Open("dld00042004");
  // The same name is used again after the drop, and nothing of the old tables may show in it.
  EXPECT_EQ(Long(*again, "Select Count(*) From sysobjects"), 0);
  // The session's own connection counts as a user too, so a database cannot be dropped from within
  // itself.
  EXPECT_NE(Error(db(), "Drop Database dld00012005").find("in use"), std::string::npos);  // its own
}

TEST_F(DialectTest, CopyingRowsBetweenYearDatabases) {  // cases 16, 17
  auto m = Open();
  m->ExecuteSQL("Create Database dld00012006");
  auto next = Open("dld00012006");
  for (Connection* c : {&db(), next.get()}) {
    c->ExecuteSQL("CREATE TABLE Dlco(KNO Char(4),NA Char(20))");
    c->ExecuteSQL("CREATE TABLE KBook(KNO Char(10),NA Char(40))");
  }
  Exec("Insert Into Dlco(KNO,NA) Values('01','a')");
  Exec("Insert Into Dlco(KNO,NA) Values('02','b')");
  next->ExecuteSQL("Insert Into Dlco(KNO,NA) Values('01','a')");
  // Copies only the rows whose key the target lacks: the subquery counts matches for each source
  // row, and 0 lets it through. '01' is already there, so the first run inserts '02' alone and the
  // second inserts nothing.
  const char* copy =
      "Insert Into dld00012006.dbo.Dlco(KNO,NA) Select KNO,NA From dld00012005.dbo.Dlco T1 Where 0=(Select Count(*) "
      "From dld00012006.dbo.Dlco T2 Where T1.KNO=T2.KNO)";
  Exec(copy);
  EXPECT_EQ(RowCount(), 1);
  Exec(copy);
  EXPECT_EQ(RowCount(), 0);
  EXPECT_EQ(Long(*next, "Select Count(*) From Dlco"), 2);
  // The catalogue of the other database through a three-part name.
  EXPECT_EQ(Long(db(), "Select Count(*) From dld00012006.dbo.syscolumns Where id In (Select id From "
                       "dld00012006.dbo.sysobjects Where name='KBOOK' And xtype='U')"),
            2);
  next->ExecuteSQL("Insert Into KBook(KNO,NA) Values('0101001','x')");
  // Without a column list the values go in by position, which works because both KBook tables were
  // created with the same columns.
  Exec("Insert Into KBook Select * From dld00012006.dbo.KBook Where KNO='0101001'");
  // The copied value is stored at the full width of its Char(40): one letter and 39 blanks.
  EXPECT_EQ(Raw("select NA from KBook"), "x" + std::string(39, ' '));
  // The message names the table alone, although the statement gave database and owner as well.
  EXPECT_EQ(Error(db(), "Insert Into dld00012005.dbo.SYSCSTAB Select * From KBook"), "Invalid object name 'SYSCSTAB'.");
}

// A year file written a month at a time: the first entries of the month's
// and the settlement date's indexes hold one value. After the statistics
// are refreshed, a card book's range is still preferred to a month or a
// year of settlement dates, as the report's cells ask them.
TEST_F(DialectTest, RefreshedStatisticsOfAFileWrittenByMonthKeepTheCardBook) {
  Exec("CREATE TABLE DLDF(HO Char(8),KO Char(12),MT Char(6),T2 Char(8),CCI Char(1),DLDF Numeric(14,2))");
  for (const char* c : {"HO", "KO", "MT", "T2"}) Exec(vy::Format("CREATE INDEX DLDF%s ON DLDF(%s)", c, c));
  // One transaction covers the first month and the eleven copies, and the statistics are refreshed
  // only after its commit.
  db().BeginTrans();
  {
    // The inner block ends the BulkInsert before the copying statements and the commit run.
    BulkInsert b(db(), "DLDF", {"HO", "KO", "MT", "T2", "CCI", "DLDF"});
    for (int i = 0; i < 8000; ++i) {
      // KO is 11, then i/100 and i%100 with three digits each: i=705 gives 11007005. So '11007%'
      // matches i from 700 to 799, which is 100 rows in each month.
      b.SetText(0, vy::Format("%08d", i)), b.SetText(1, vy::Format("11%03d%03d", i / 100, i % 100));
      b.SetText(2, "202601"), b.SetText(3, "20260120"), b.SetText(4, "0"), b.SetDouble(5, 1);
      b.Insert();
    }
  }
  // Each pass copies January's 8000 rows, not those added since, so the table grows evenly to
  // 96000. Months 11 and 12 get an empty T2, the others the 20th of their month.
  for (int m = 2; m <= 12; ++m)
    Exec(vy::Format("Insert Into DLDF(HO,KO,MT,T2,CCI,DLDF) Select HO,KO,'2026%02d',%s,CCI,DLDF From DLDF Where "
                    "MT='202601'",
                    m, m <= 10 ? vy::Format("'2026%02d20'", m).c_str() : "''"));
  db().CommitTrans();
  db().RefreshStatistics();
  // Each condition leaves a single month, hence 100 rows. In the second it is the equality on T2
  // that picks June out of the months MT allows.
  const struct {
    const char* where;
    long rows;
  } cases[] = {
      {"MT='202603' And Left(T2,6)<='202603' And Left(T2,4)='2026'", 100},
      {"MT<='202606' And Left(MT,4)='2026' And Left(T2,6)='202606'", 100},
      {"MT='202605' And Left(T2,6)='202605'", 100},
  };
  for (const auto& c : cases) {
    const std::string sql = std::string("Select Count(*) From DLDF Where CCI<'4' And ") + c.where +
                            " And KO Like '11007%'";
    const std::string plan = db().engine()->Explain(sql);
    // The range of KO holds 1200 rows over the twelve months, while a single month holds 8000, so
    // the plan has to enter by this index. Its stored name is the table's, '$' and DLDFKO.
    EXPECT_NE(plan.find("INDEX DLDF$DLDFKO"), std::string::npos) << sql << "\n" << plan;
    EXPECT_EQ(Long(db(), sql), c.rows) << sql;
  }
}

}  // namespace
}  // namespace vy::sql::test
