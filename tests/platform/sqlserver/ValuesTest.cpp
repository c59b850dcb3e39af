// Values as SQL Server stores, converts and compares them.
#include <gtest/gtest.h>
#include <sqlite3.h>

#include "platform/sqlserver/Functions.h"
#include "platform/text/Gbk.h"
#include "tests/platform/sqlserver/Fixture.h"

namespace vy::sql::test {
namespace {

// Each test gets a newly created database. Statements go through the translating connection, while
// Raw looks at what SQLite really stored.
class ValuesTest : public ServerTest {
 protected:
  void SetUp() override { db_ = Create("dld00012005"); }
  Connection& db() { return *db_; }
  void Exec(const std::string& sql) { db_->ExecuteSQL(sql); }
  // Reads the first column of the first row over a second, plain SQLite connection to the same
  // file, bypassing the translator, so storage types and unformatted values show. Gives "<error>"
  // if the statement does not prepare, "<eof>" if no row comes and "<null>" for NULL.
  std::string Raw(const std::string& sql) {
    sqlite3* raw = nullptr;
    sqlite3_open((dirs_.data() + "/MQIS/dld00012005.db").c_str(), &raw);
    RegisterFunctions(raw);
    sqlite3_stmt* st = nullptr;
    std::string r = "<error>";
    if (sqlite3_prepare_v2(raw, sql.c_str(), -1, &st, nullptr) == SQLITE_OK) {
      r = "<eof>";
      if (sqlite3_step(st) == SQLITE_ROW) {
        // The pointer belongs to the statement and dies with sqlite3_finalize, so the text is
        // copied into r first.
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

TEST_F(ValuesTest, NumericColumnsRoundOnWriteAndStayDecimal) {  // case 19
  Exec("CREATE TABLE DLDF(HO Char(8),YE Numeric(14,2),JBDF Numeric(14,2),DLDF Numeric(14,2),LLDF Numeric(14,2),"
       "BC1 Numeric(14,2),FL Numeric(4,2))");
  Exec("Insert Into [DLDF]([DLDF]) Values(123.456789)");
  // The double nearest to 2.675 lies just below it, so rounding the bare binary value would give
  // 2.67. The decimal digits must decide, giving 2.68.
  Exec("Insert Into [DLDF]([DLDF]) Values(2.675000)");
  Exec("Insert Into DLDF(HO,YE,JBDF,DLDF,LLDF) Values('1',0.1,0.2,10,0.004)");
  EXPECT_EQ(Raw("select DLDF from DLDF where rowid=1"), "123.46");
  EXPECT_EQ(Raw("select DLDF from DLDF where rowid=2"), "2.68");
  // 10 has no decimals, yet it is stored as real. As an integer it would make a division done by
  // SQLite drop the fraction.
  EXPECT_EQ(Raw("select typeof(DLDF) from DLDF where rowid=3"), "real");
  EXPECT_NEAR(Double(db(), "Select DLDF/3 From DLDF Where HO='1'"), 3.3333333, 1e-6);
  // LLDF was already rounded from 0.004 to 0.00 on insert, so the sum is 0.1+0.2+10+0. SQLite's
  // own text for it is 10.3, while the connection shows the column's two decimals, 10.30.
  Exec("Update DLDF Set BC1=YE+JBDF+DLDF+LLDF Where HO='1'");
  EXPECT_EQ(Raw("select BC1 from DLDF where HO='1'"), "10.3");
  EXPECT_EQ(Text(db(), "Select BC1 From DLDF Where HO='1'"), "10.30");
  // Numeric(4,2) leaves two digits before the point, so 99.99 is the largest value that fits.
  EXPECT_NE(Error(db(), "Insert Into DLDF(FL) Values(123.5)").find("Arithmetic overflow"), std::string::npos);
  EXPECT_NE(Error(db(), "Insert Into DLDF(FL) Values('abc')").find("converting"), std::string::npos);
  // The three accepted inserts are there and neither refused one left a row.
  EXPECT_EQ(Long(db(), "Select Count(*) From DLDF"), 3);
}

// A number literal is rounded from its own digits: trailing zeros of its
// decimals change nothing, leading zeros of its integer part do not count.
TEST_F(ValuesTest, NumberLiteralsRoundFromTheirDigits) {
  Exec("CREATE TABLE N(FL Numeric(4,2),YE Numeric(14,2),K Numeric(7,0))");
  // The limit is checked after rounding: 99.994 becomes 99.99 and fits, 99.995 becomes 100.00 and
  // does not. The sign takes no part in the rounding, so -12.345 goes away from zero to -12.35.
  struct Case {
    const char* literal;
    const char* stored;  // "" refused as too large
  } cases[] = {
      {"99.994", "99.99"},   {"99.995", ""},         {"99.99000000", "99.99"}, {"0099.99", "99.99"},
      {"100.000000", ""},    {"12.3450000", "12.35"}, {"-12.3450000", "-12.35"}, {"0.0050", "0.01"},
      {"1.", "1.00"},        {".5", "0.50"},          {"0.000000000000", "0.00"}, {"1.000000000000000000", "1.00"},
  };
  for (const Case& c : cases) {
    // Emptied for each case, so that the Select below can read only the row just inserted.
    Exec("Delete From N");
    std::string err = Error(db(), std::string("Insert Into N(FL) Values(") + c.literal + ")");
    if (*c.stored == 0) {
      EXPECT_NE(err.find("Arithmetic overflow"), std::string::npos) << c.literal;
      continue;
    }
    EXPECT_EQ(err, "") << c.literal;
    EXPECT_EQ(Text(db(), "Select FL From N"), c.stored) << c.literal;
  }
  Exec("Delete From N");
  // Both values fill their types: twelve integer digits for Numeric(14,2) and seven for
  // Numeric(7,0). 9999999.4999 rounds down and stays within seven digits, while 9999999.5000 below
  // would become 10000000.
  Exec("Insert Into N(YE,K) Values(123456789012.345000,9999999.4999)");
  EXPECT_EQ(Text(db(), "Select YE From N"), "123456789012.35");
  EXPECT_EQ(Text(db(), "Select K From N"), "9999999");
  EXPECT_NE(Error(db(), "Insert Into N(K) Values(9999999.5000)").find("Arithmetic overflow"), std::string::npos);
}

TEST_F(ValuesTest, DecimalSumsCompareExactly) {  // cases 20 and 21
  Exec("CREATE TABLE dldf(HO Char(8),MT Char(6),DLDF Numeric(14,2),BC1 Numeric(14,2),BC2 Numeric(14,2))");
  Exec("CREATE TABLE dldfper(HO Char(8),MT Char(6),DF Numeric(14,2))");
  Exec("Insert Into dldf(HO,MT,DLDF,BC1,BC2) Values('1','200501',0.30,0,0)");
  Exec("Insert Into dldfper(HO,MT,DF) Values('1','200501',0.10)");
  Exec("Insert Into dldfper(HO,MT,DF) Values('1','200501',0.20)");
  // In binary 0.10+0.20 is 0.30000000000000004, which differs from 0.30. A count of 0 shows that
  // the two sides are compared as decimals.
  EXPECT_EQ(Long(db(), "Select Count(*) From dldf Where DLDF+BC1+BC2<>(Select case when count(*)>0 then sum(DF) else 0 "
                       "end From dldfper where HO=dldf.HO And MT=dldf.MT)"),
            0);
  Exec("CREATE TABLE YS(HO Char(8),MY Numeric(14,2))");
  // Added one after another as doubles, 0.70 and three times 0.10 come to just under 1. The Having
  // clause would then lose the group, whose count of 4 is expected below.
  for (const char* v : {"0.70", "0.10", "0.10", "0.10"}) Exec(std::string("Insert Into YS(HO,MY) Values('1',") + v + ")");
  EXPECT_EQ(Long(db(), "Select Count(*) From YS Group By HO Having sum(MY)>=1 And sum(MY)<2"), 4);
}

TEST_F(ValuesTest, WriteCoercionChecksWidthAndNumbers) {  // cases 22, 23
  Exec("CREATE TABLE bbInfo7(nNo INT,sSubNo char(15),sNa Char(60),srptNo Char(20))");
  Exec("CREATE TABLE bbInfo5(nNo INT,sFlg Char(1),nx INT,ny INT,sValue char(250))");
  // Sixteen characters for a char(15): the write is refused, not cut to fit.
  EXPECT_EQ(Error(db(), "Insert into bbInfo7(nNo,sSubNo,sNa,srptNo) Values(1,'1234567890123456','x','')"),
            "String or binary data would be truncated.");
  EXPECT_EQ(Error(db(), "Insert into bbInfo5(nNo,sFlg,nx,ny,sValue) Values(1,'1',1,1,'" + std::string(251, 'x') + "')"),
            "String or binary data would be truncated.");
  // 253 characters for a char(250), but those beyond the width are blanks, which may be dropped
  // without an error.
  Exec("Insert into bbInfo5(nNo,sFlg,nx,ny,sValue) Values(1,'1',1,1,'" + std::string(250, 'x') + "   ')");
  EXPECT_EQ(Long(db(), "Select Count(*) From bbInfo7"), 0);
  // A double-byte character is never cut in half.
  EXPECT_NE(Error(db(), "Insert into bbInfo7(nNo,sSubNo) Values(1,'12345678901234中')"), "");
  Exec("CREATE TABLE SYSTAB(PY INT,MM INT,NA Char(40))");
  Exec("Insert Into SYSTAB(PY,MM,NA) Values(2005,1,'x')");
  // The text '2006' must be stored as an integer. SQLite by itself could keep either type, so the
  // check below reads typeof as well as the value.
  Exec("Update SYSTAB Set PY='2006',MM=0");
  EXPECT_EQ(Raw("select typeof(PY)||PY||typeof(MM)||MM from SYSTAB"), "integer2006integer0");
  Exec("CREATE TABLE Dlrpt0(KO Char(7),KNO Char(7),MT Char(8),T2 Char(6),v1 INT,v10 INT,v70 Numeric(14,2))");
  Exec("Insert Into Dlrpt0(KO,KNO,MT,T2,v1,v10,v70) Values('0101','0101001','200503','200503','12','3','1234.50')");
  EXPECT_EQ(Raw("select typeof(v1)||v1||typeof(v10)||v10||typeof(v70)||v70 from Dlrpt0"), "integer12integer3real1234.5");
  EXPECT_EQ(Error(db(), "Insert Into Dlrpt0(v1) Values('12x')"),
            "Conversion failed when converting the varchar value '12x' to data type int.");
  // A text with a decimal point is refused for INT, unlike the number literal 1.9, which
  // IntLiteralsRebindAtEveryLength expects to be truncated to 1.
  EXPECT_EQ(Error(db(), "Update SYSTAB Set MM='1.5'"),
            "Conversion failed when converting the varchar value '1.5' to data type int.");
  // The refused update left the 0 written before it.
  EXPECT_EQ(Long(db(), "Select MM From SYSTAB"), 0);
  Exec("Update SYSTAB Set NA=NULL");
  EXPECT_TRUE([&] {
    RecordSet rs(&db());
    rs.Open("Select NA From SYSTAB");
    return rs.IsNull(0);
  }());
}

// Copied from a column of the same type a value stays as stored; into
// another type it is fitted as any write is.
TEST_F(ValuesTest, InsertSelectFitsWhatTheTargetTypeChanges) {
  Exec("CREATE TABLE A(c Char(4),n Numeric(6,2),i INT,v VarChar(4),f Float)");
  Exec("CREATE TABLE B(c Char(4),n Numeric(6,2),i INT,v VarChar(4),f Float,w Char(6),m Numeric(6,1),t Char(2))");
  Exec("Insert Into A(c,n,i,v,f) Values('ab',1.255,7,'x',0.5)");
  Exec("Insert Into A(c,n,i,v,f) Values(NULL,NULL,NULL,NULL,NULL)");
  // The first five columns have the same type on both sides. The others change: c is padded from
  // four to six characters, n goes from the stored 1.26 to 1.3, and Left(c,2) fits Char(2). The
  // second row shows that NULL passes through every kind of fitting.
  Exec("Insert Into B(c,n,i,v,f,w,m,t) Select c,n,i,v,f,c,n,Left(c,2) From A");
  EXPECT_EQ(Raw("select group_concat(quote(c)||quote(n)||quote(i)||quote(v)||quote(f)||quote(w)||quote(m)||quote(t),"
                "'/') from B"),
            "'ab  '1.26" "7'x'0.5'ab    '1.3'ab'/NULLNULLNULLNULLNULLNULLNULLNULL");
  // This row causes the refusal below: 'abc' has three characters that are not blanks, whereas
  // 'ab' with its padding would still fit Char(2).
  Exec("Insert Into A(c) Values('abc')");
  EXPECT_EQ(Error(db(), "Insert Into B(t) Select c From A"), "String or binary data would be truncated.");
}

TEST_F(ValuesTest, LikeFollowsSqlServer) {  // case 24
  Exec("CREATE TABLE bbInfo7(sSubNo char(15),sNa Char(20))");
  // The trail byte of 乢 in GBK is the code of an underscore, so a matcher working byte by byte
  // could take half of the character for a wildcard.
  for (const char* v : {"1\\1", "1\\2", "1\\1\\1", "2\\1", "乢x"}) Exec(std::string("Insert Into bbInfo7(sSubNo) Values('") + v + "')");
  EXPECT_EQ(Long(db(), "Select Count(*) From bbInfo7 Where sSubNo Like '1\\%' And sSubNo Not Like '1\\%\\%'"), 2);
  EXPECT_EQ(Long(db(), "Select Count(*) From bbInfo7 Where sSubNo Like '%乢%'"), 1);
  // The column pads its values to 15 characters, yet 1\1 and 2\1 match a pattern that ends at the
  // digit, because trailing blanks of the value are ignored.
  EXPECT_EQ(Long(db(), "Select Count(*) From bbInfo7 Where sSubNo Like '[12]\\1'"), 2);
  EXPECT_EQ(Long(db(), "Select Count(*) From bbInfo7 Where sSubNo Like '[^1]%'"), 2);
  // Blanks at the end count in the pattern but not in the value, so 'abc  ' matches 'abc' and
  // 'abc' does not match 'abc '. The trail byte of 丄 is the code of A, which %A% must not find.
  struct Case {
    const char* value;
    const char* pattern;
    bool match;
  } cases[] = {
      {"0a1", "0_1", true},   {"0中1", "0_1", true},  {"abc  ", "abc", true}, {"abc", "abc ", false},
      {"ABC", "a%", true},    {"b", "[a-c]", true},    {"d", "[a-c]", false}, {"x乢y", "x_y", true},
      {"丄", "%A%", false},   {"a%b", "a[%]b", true},  {"", "%", true},       {"a", "", false},
      {"]", "[]]", true},     {"a_b", "a!_b", false},
  };
  for (const Case& c : cases)
    EXPECT_EQ(LikeMatch(c.pattern, c.value), c.match) << c.value << " LIKE " << c.pattern;
  // With an escape character the underscore after it stands for itself. Without one, as in the
  // last case above, the exclamation mark is matched literally.
  EXPECT_TRUE(LikeMatch("a!_b", "a_b", '!'));
  EXPECT_FALSE(LikeMatch("a!_b", "axb", '!'));
  Exec("CREATE TABLE Subt(KNO Char(10))");
  Exec("Insert Into Subt(KNO) Values('0a1')");
  EXPECT_EQ(Long(db(), "Select Count(*) From Subt Where Rtrim(KNO) Like '0_1'"), 1);
}

TEST_F(ValuesTest, StringFunctionsCountCharacters) {  // cases 25, 26, 27
  // Positions count characters from 1, and a start of 0 uses up length: SubString('abc',0,2)
  // covers positions 0 and 1 and gives only 'a'. stuff with a start beyond the end gives NULL,
  // while a length beyond the end just removes the rest. Integer division truncates toward zero,
  // so -7/2 is -3.
  struct Case {
    const char* expr;
    const char* text;
  } cases[] = {
      {"Len('中国')", "2"},
      {"Len('ab  ')", "2"},
      {"Left('中国abc',1)", "中"},
      {"Left('中国abc',3)", "中国a"},
      {"Left('ab',5)", "ab"},
      {"Left('',2)", ""},
      {"Left('ab',0)", ""},
      {"Left(12345,2)", "12"},
      {"Right('中国abc',4)", "国abc"},
      {"SubString('中国abc',2,2)", "国a"},
      {"SubString('abc',0,2)", "a"},
      {"stuff('0102',3,0,'0')", "01002"},
      {"stuff('abc',5,1,'x')", "<null>"},
      {"stuff('abc',2,9,'x')", "ax"},
      {"charindex('张','李张三')", "2"},
      {"charindex('A','丄')", "0"},
      {"charindex('b','ABC')", "2"},
      {"charindex('','abc')", "0"},
      {"Upper('ab中')", "AB中"},
      {"Replace('aXbx','x','-')", "a-b-"},
      {"IsNull(NULL,'d')", "d"},
      {"Convert(char(4),12)", "12  "},
      {"Convert(int,' 12 ')", "12"},
      {"Cast('' As INT)", "0"},
      {"Round(2.675,2)", "2.680"},  // keeps its argument's scale, as on SQL Server
      {"Str(12.5,6,1)", "  12.5"},
      {"Space(2)+'x'", "  x"},
      {"1-sign(0)", "1"},
      {"7/2", "3"},
      {"-7/2", "-3"},
      {"7%3", "1"},
      {"Replicate('ab',2)", "abab"},
      {"Convert(varchar(8),'2005-03-04 10:11:12',112)", "20050304"},
  };
  for (const Case& c : cases) EXPECT_EQ(Text(db(), std::string("Select ") + c.expr), c.text) << c.expr;
  // Each must fail rather than give NULL or a bent value. 3000000000 is above the INT limit of
  // 2147483647.
  for (const char* bad : {"Select 1/0", "Select Left('a',-1)", "Select SubString('a',1,-1)", "Select NoSuchFn(1)",
                          "Select Cast('1.5' As INT)", "Select Cast(3000000000 As INT)"})
    EXPECT_NE(Error(db(), bad), "") << bad;
  // The message names the function in lower case, however the statement spelled it.
  EXPECT_EQ(Error(db(), "Select NoSuchFn(1)"), "'nosuchfn' is not a recognized built-in function name.");
  Exec("CREATE TABLE TXInfo(BCl INT,HO Char(8),CL Char(1))");
  // Gives 1 when no row matches and 0 when any does, since sign turns a positive count into 1. The
  // run of tabs and the spelling Cl for column CL must make no difference.
  const char* q = "Select 1-sign(Count(*)) From TXInfo Where HO='1' \t\t\tAnd BCl=0 And Cl='1'";
  EXPECT_EQ(Long(db(), q), 1);
  Exec("Insert Into TXInfo(BCl,HO,CL) Values(0,'1','1')");
  EXPECT_EQ(Long(db(), q), 0);
  RecordSet rs(&db());
  // An aggregate without Group By gives one row even when nothing matches: the count is 0 but the
  // sum is NULL.
  rs.Open("Select Count(*),sum(BCl) From TXInfo Where HO='none'");
  EXPECT_EQ(rs.GetLong(0), 0);
  EXPECT_TRUE(rs.IsNull(1));
  Exec("CREATE TABLE FMT3(N1 INT,Na Char(100))");
  // With no rows Max would be NULL, so the Case must take its Else branch.
  EXPECT_EQ(Long(db(), "Select Case When Count(*)>0 Then Max(Len(Na)) Else 6 End Expr1 From FMT3 Where N1=1"), 6);
}

TEST_F(ValuesTest, ChineseTextsRoundTripAndSortInGbkOrder) {  // case 33
  Exec("CREATE TABLE bbInfo6(nNo INT,sSubNo char(15))");
  Exec("CREATE TABLE bbInfo7(nNo INT,sSubNo char(15),sNa Char(60),srptNo Char(20))");
  Exec("Insert Into bbInfo6(nNo,sSubNo) Values(1,'1')");
  Exec("Insert Into bbInfo7(nNo,sSubNo,sNa,srptNo) Select distinct nNo,sSubNo,'月','' From bbInfo6");
  EXPECT_EQ(TrimRight(Text(db(), "Select sNa From bbInfo7")), "月");
  // D4C2 is 月 in GBK, so the file holds GBK bytes and not UTF-8. The padding of Char(60) is
  // trimmed first.
  EXPECT_EQ(Raw("select hex(rtrim(sNa)) from bbInfo7"), "D4C2");
  // In GBK order 阿 comes first and 中 last. By Unicode code point it would be the reverse, so max
  // and min tell the two orders apart.
  for (const char* n : {"阿", "北", "中"}) Exec(std::string("Insert Into bbInfo7(nNo,sNa) Values(2,'") + n + "')");
  EXPECT_EQ(TrimRight(Text(db(), "Select max(sNa) From bbInfo7 Where nNo=2")), "中");
  EXPECT_EQ(TrimRight(Text(db(), "Select min(sNa) From bbInfo7 Where nNo=2")), "阿");
  // The literal is split because a hex escape takes every hex digit after it, and b would become
  // part of \x01. Control bytes must come back unchanged.
  std::string marks = "a\x01" "b\x0F";
  Exec("Insert Into bbInfo7(nNo,sNa) Values(3,'" + marks + "')");
  EXPECT_EQ(TrimRight(Text(db(), "Select sNa From bbInfo7 Where nNo=3")), marks);
}

TEST_F(ValuesTest, CollationIgnoresCaseAndTrailingBlanks) {
  EXPECT_EQ(CompareSsci("abc", "ABC   "), 0);
  EXPECT_LT(CompareSsci("ab", "abc"), 0);
  // The underscore's code lies between the capital and the small letters, so folding to capitals
  // before comparing would put it after a.
  EXPECT_LT(CompareSsci("_", "a"), 0);
  EXPECT_NE(CompareSsci("\x81\x41", "\x81\x61"), 0);  // trail bytes are not letters
  EXPECT_LT(CompareSsci("z", "\xb0\xa1"), 0);
  // a lone lead byte at the end against a character starting with it: one order both ways
  EXPECT_LT(CompareSsci("\xea", "\xea\x01" "A"), 0);
  // The reverse of the comparison above must have the opposite sign, as sorting and index searches
  // rely on one consistent order.
  EXPECT_GT(CompareSsci("\xea\x01" "A", "\xea"), 0);
}

// The key of a text is equal exactly where the collation says equal.
TEST_F(ValuesTest, CollationKeysAgreeWithTheCollation) {
  const std::string texts[] = {"abc", "ABC   ", "aBc", "ab", "", "   ", "\x81\x41", "\x81\x61", "\x81\x41  ",
                               "A\x81\x41", "a\x81\x41", "\xea", "\xea ", "\xea\x01" "A", "\xea\x01" "a", "a b"};
  // Every ordered pair is tried, each text with itself too, so both directions are covered: equal
  // texts share a key and different ones do not.
  for (const std::string& a : texts)
    for (const std::string& b : texts)
      EXPECT_EQ(CompareSsci(a, b) == 0, SsciKey(a) == SsciKey(b)) << '"' << a << "\" \"" << b << '"';
}

// Decimal comparisons round as ss_dec does in a statement.
TEST_F(ValuesTest, DecimalForCompareRoundsAsTheStatement) {
  sqlite3* raw = nullptr;
  ASSERT_EQ(sqlite3_open(":memory:", &raw), SQLITE_OK);
  RegisterFunctions(raw);
  sqlite3_stmt* st = nullptr;
  ASSERT_EQ(sqlite3_prepare_v2(raw, "Select ss_dec(?1,2)", -1, &st, nullptr), SQLITE_OK);
  // The values include sums and halves that binary cannot hold exactly, a negative, one that
  // rounds to nothing and one far beyond the exact integers of a double.
  for (double d : {0.1 + 0.2, 0.3, 1234.565, -2.675, 1e-7, 123456789012.345, 1e20, 0.0}) {
    sqlite3_bind_double(st, 1, d);
    ASSERT_EQ(sqlite3_step(st), SQLITE_ROW);
    // Compared exactly, without a tolerance: a difference in the last bit would let a comparison
    // made in C++ disagree with one made by SQLite.
    EXPECT_EQ(DecimalForCompare(d, 2), sqlite3_column_double(st, 0)) << d;
    // SQLite refuses to bind a parameter of a statement that has been stepped and not reset.
    sqlite3_reset(st);
  }
  EXPECT_EQ(DecimalForCompare(0.1 + 0.2, 2), 0.3);
  // Finalized first, because sqlite3_close refuses to close a connection that still has
  // statements.
  sqlite3_finalize(st);
  sqlite3_close(raw);
}

// A number literal written into INT, sent over and over in one shape (so
// each run rebinds the cached statement): the stored value and type, or
// the refusal, at the lengths where a short literal is bound directly.
TEST_F(ValuesTest, IntLiteralsRebindAtEveryLength) {
  Exec("CREATE TABLE T9(K Char(2),V INT)");
  Exec("Insert Into T9(K,V) Values('a',5)");
  const char* kOverflow = "Arithmetic overflow error converting expression to data type int.";
  // Nine digits always fit INT, while ten may or may not: 2147483647 is the last value accepted.
  // Leading zeros add length but no value. The second 7 comes after refusals, so it also shows
  // that a failed run leaves no old value bound.
  struct Case {
    const char* literal;
    const char* stored;  // typeof || V, or empty where refused
  } cases[] = {
      {"0", "integer0"},           {"7", "integer7"},
      {"000000012", "integer12"},  {"999999999", "integer999999999"},
      {"0000000012", "integer12"}, {"2147483647", "integer2147483647"},
      {"2147483648", ""},          {"12345678901234567890", ""},
      {"1.9", "integer1"},         {"7", "integer7"},
  };
  for (const Case& c : cases) {
    // Only the literal changes from case to case. 1.9 is the exception in kind, having a decimal
    // point, and is cut to 1, not rounded.
    const std::string sql = std::string("Update T9 Set V=") + c.literal + " Where K='a'";
    if (*c.stored) {
      Exec(sql);
      EXPECT_EQ(Raw("select typeof(V)||V from T9"), c.stored) << c.literal;
    } else {
      // The full message is compared, so a literal too long even for 64 bits must be reported as
      // the same INT overflow as 2147483648.
      EXPECT_EQ(Error(db(), sql), kOverflow) << c.literal;
    }
  }
}

}  // namespace
}  // namespace vy::sql::test
