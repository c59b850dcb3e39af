/*
 * Tests how the application object builds and maintains a year file together with its modules. The
 * fixture registers three modules with overlapping codes and their own tables, then opens an empty
 * year database. From there the tests create the system tables, fill in default rows, copy them to
 * another year, and check or replace a key in every module's columns. Most steps report trouble
 * through message boxes, so an empty message list is part of the expected result. The code
 * formatting tests at the end need no database.
 */
#include "common/VyDbRd.h"
#include "shell/VyCode.h"
#include "tests/shell/ShellFixture.h"

namespace {

std::vector<std::string> Column(CVyDatabase& db, const std::string& sql) {
  std::vector<std::string> out;
  // The first number is the count of integer fields and the third the count of text fields; here a
  // single text column is read.
  CVyDbRd rd(0, 0, 1, &db);
  EXPECT_TRUE(rd.OpenSql(sql)) << sql;
  for (; !rd.IsEOF(); rd.MoveNext()) out.push_back(rd.m_sValues[0]);
  return out;
}

// Registration order matters: the permission list follows it, and on a duplicate code the earlier
// module wins. Code 0102 is given to two modules, and operation 01 to all three, to test both
// rules.
class YearFile : public ShellTest {
 protected:
  void SetUp() override {
    ShellTest::SetUp();
    customers = Add(9, "业扩");
    charges = Add(10, "电量电费");
    reports = Add(3, "报表");
    customers->functions = {{"0101", "用户档案"}, {"0102", "用户变更"}};
    charges->functions = {{"0102", "重复"}, {"0201", "电费计算"}};
    customers->ops = {{"01", "审核"}};
    charges->ops = {{"01", "抄表"}, {"03", "复核"}};
    reports->ops = {{"01", "报表文件组格式设置"}};
    customers->tables = {"CREATE TABLE TXInfo(BCl INT,HO Char(8),T Char(8),CL Char(1),OPNO Char(3))"};
    charges->tables = {"CREATE TABLE DirSheet(Cl Char(1),T Char(6),OPNO Char(3))"};
    customers->keyColumns = {{"TXInfo", "OPNO"}};
    charges->keyColumns = {{"DirSheet", "OPNO"}};
    // The database is empty at this point; each test creates the tables it needs.
    OpenYearDb(db, "dld00012026");
  }
  TestModule *customers, *charges, *reports;
  CVyDatabase db;
};

TEST_F(YearFile, NewYearFileHoldsEverySystemTableAndDefaultRow) {
  app_->CreateSystemTables(&db);
  app_->InsertDefaultRows(&db, 2026);
  // The text after << is evaluated only when the expectation fails, so the first entry is not read
  // from an empty list.
  EXPECT_TRUE(vy::test::Messages().Shown().empty()) << vy::test::Messages().Texts()[0];
  for (const char* t : {"SYSTAB", "SYSCSTAB", "OPR", "PWR", "VyFormList", "VyFormFormula", "VyFormTopWord",
                        "VyFormHeadNote", "VYVAR", "VYPAGESET", "FIELDWIDTH", "VYFONT", "TXInfo", "DirSheet"})
    EXPECT_TRUE(TableExists(&db, t)) << t;

  // Two integer fields, then six text fields, in the order of the SELECT: PY and MM fill
  // m_nValues, the rest m_sValues.
  CVyDbRd sys(2, 0, 6, &db);
  ASSERT_TRUE(sys.OpenSql("SELECT PY,MM,rtrim(NA),rtrim(KJ),rtrim(AN),rtrim(JT),rtrim(T1),rtrim(T13) FROM SYSTAB"));
  ASSERT_FALSE(sys.IsEOF());
  EXPECT_EQ(sys.m_nValues[0], 2026);
  EXPECT_EQ(sys.m_nValues[1], 0);
  EXPECT_EQ(sys.m_sValues, (std::vector<std::string>{"××单位", "×××", "", "031", "×××", ""}));
  EXPECT_EQ(GetSqlInt(&db, "SELECT COUNT(*) FROM SYSTAB"), 1);

  EXPECT_EQ(Column(db, "SELECT rtrim(OPNO)+'/'+rtrim(NA)+'/'+rtrim(PSD) FROM OPR ORDER BY OPNO"),
            (std::vector<std::string>{"101/管理员/", "102/×××/"}));
  EXPECT_EQ(Column(db, "SELECT rtrim(PWR) FROM PWR WHERE OPNO='101'"), std::vector<std::string>{"0001"});
  std::vector<std::string> codes, titles;
  app_->GetPermissionList(codes, titles);
  // Operator 101 gets only the first code, 0001, and 102 every code except that one, so the first
  // is left out of the comparison.
  std::vector<std::string> rest(codes.begin() + 1, codes.end());
  std::vector<std::string> granted = Column(db, "SELECT rtrim(PWR) FROM PWR WHERE OPNO='102'");
  // The query has no ORDER BY, so both lists are sorted before they are compared.
  std::sort(rest.begin(), rest.end());
  std::sort(granted.begin(), granted.end());
  EXPECT_EQ(granted, rest);

  // The default calendar: the 1st of every month, the year ending on 31
  // December.
  EXPECT_EQ(GetSqlString(&db, "SELECT rtrim(CSVAL) FROM SYSCSTAB WHERE CS=4 AND CSN=1"), "20260101");
  EXPECT_EQ(GetSqlString(&db, "SELECT rtrim(CSNA) FROM SYSCSTAB WHERE CS=4 AND CSN=11"), "十一月起始日");
  EXPECT_EQ(GetSqlString(&db, "SELECT rtrim(CSVAL) FROM SYSCSTAB WHERE CS=4 AND CSN=12"), "20261201");
  // Rows 1 to 12 hold the first day of each month; row 13 holds the last day of the year.
  EXPECT_EQ(GetSqlString(&db, "SELECT rtrim(CSVAL) FROM SYSCSTAB WHERE CS=4 AND CSN=13"), "20261231");
  EXPECT_EQ(GetSqlInt(&db, "SELECT COUNT(*) FROM SYSCSTAB WHERE CS=4"), 13);
  // Each module is given the year to write its own default rows.
  EXPECT_EQ(customers->defaultRowsYear, 2026);
  EXPECT_EQ(reports->defaultRowsYear, 2026);
}

TEST_F(YearFile, PermissionListKeepsFirstFunctionCodeAndPrefixesOperations) {
  // Old contents must be dropped: neither x nor y may appear in the result.
  std::vector<std::string> codes = {"x"}, titles = {"y"};
  app_->GetPermissionList(codes, titles);
  // Six fixed codes come first, then the modules' function codes without repeats, then their
  // operations. An operation code is the module index in two digits plus its own code: module 9
  // with 01 gives 0901, module 10 with 03 gives 1003.
  EXPECT_EQ(codes, (std::vector<std::string>{"0001", "0006", "0003", "0004", "0005", "0007", "0101", "0102",
                                             "0201", "0901", "1001", "1003", "0301"}));
  ASSERT_EQ(titles.size(), codes.size());
  EXPECT_EQ(titles[0], "系统管理");
  EXPECT_EQ(titles[5], "SQL语言数据维护");
  EXPECT_EQ(titles[7], "用户变更");  // the first module's title of 0102 stays
  EXPECT_EQ(titles[12], "报表文件组格式设置");
}

TEST_F(YearFile, KeyChecksAndReplacementWalkEveryModuleTable) {
  app_->CreateSystemTables(&db);
  ASSERT_TRUE(db.ExecSQL("INSERT INTO DirSheet(Cl,T,OPNO) VALUES('1','202601','102')"));
  // TXInfo is empty and only DirSheet holds 102, so the check has to go on past the first module's
  // table.
  EXPECT_FALSE(app_->CheckKeyUnused(&db, "OPR", "102", nullptr));
  EXPECT_TRUE(app_->CheckKeyUnused(&db, "OPR", "103", nullptr));
  // No module names a column for the key OTHER, so there is nothing to search and the value counts
  // as unused.
  EXPECT_TRUE(app_->CheckKeyUnused(&db, "OTHER", "102", nullptr));
  // A value with a quote stays one literal.
  EXPECT_TRUE(app_->CheckKeyUnused(&db, "OPR", "1' Or '1'='1", nullptr));

  // The null pointers at the end select text keys; the integer test below passes numbers through
  // them.
  app_->ReplaceKey(&db, "OPR", "102", "105", nullptr, nullptr);
  EXPECT_EQ(GetSqlString(&db, "SELECT rtrim(OPNO) FROM DirSheet"), "105");
  EXPECT_TRUE(app_->CheckKeyUnused(&db, "OPR", "102", nullptr));
  EXPECT_TRUE(vy::test::Messages().Shown().empty());
}

// If the count fails, the key is reported as in use and the failed statement is shown once, so an
// error cannot pass for a free key.
TEST_F(YearFile, KeyCheckThatCannotCountCountsAsInUse) {
  app_->CreateSystemTables(&db);
  charges->keyColumns = {{"NoSuchTable", "OPNO"}};
  vy::test::Messages().Push(vy::ui::Answer::Ok);
  EXPECT_FALSE(app_->CheckKeyUnused(&db, "OPR", "102", nullptr));
  ASSERT_EQ(vy::test::Messages().Shown().size(), 1u);
  EXPECT_EQ(vy::test::Messages().Shown()[0].text,
            "执行下列SQL语句时出错！\nSELECT COUNT(*) from NoSuchTable where OPNO='102'");
}

TEST_F(YearFile, IntegerKeysAreWrittenAsNumbers) {
  // Made by hand and not by CreateSystemTables, because the modules' own statements declare OPNO
  // as Char(3).
  ASSERT_TRUE(db.ExecSQL("CREATE TABLE TXInfo(BCl INT,HO Char(8),T Char(8),CL Char(1),OPNO INT)"));
  ASSERT_TRUE(db.ExecSQL("CREATE TABLE DirSheet(Cl Char(1),T Char(6),OPNO INT)"));
  ASSERT_TRUE(db.ExecSQL("INSERT INTO TXInfo(OPNO) VALUES(7)"));
  int seven = 7, eight = 8;
  // With a pointer given, the number is used and the empty text key is ignored.
  EXPECT_FALSE(app_->CheckKeyUnused(&db, "OPR", "", &seven));
  app_->ReplaceKey(&db, "OPR", "", "", &seven, &eight);
  EXPECT_EQ(GetSqlInt(&db, "SELECT OPNO FROM TXInfo"), 8);
}

TEST_F(YearFile, SystemRowsAreCopiedIntoAnotherYearFile) {
  app_->CreateSystemTables(&db);
  app_->InsertDefaultRows(&db, 2026);
  // Stored as it's. The copy must keep the single quote intact on its way into the other file.
  ASSERT_TRUE(db.ExecSQL("INSERT INTO SYSCSTAB(CS,CSN,CSNA,CSVAL) VALUES(9130,1,'it''s','5')"));
  ASSERT_TRUE(db.ExecSQL("INSERT INTO VYVAR(nSoft,nNo,SVAR,SEXP,SNOTE,NTYPE) VALUES(0,1,'#a','1+1','',4)"));
  CVyDatabase next;
  OpenYearDb(next, "dld00012027");
  // Only the tables are created, with no default rows, so all rows counted below come from the
  // copy.
  app_->CreateSystemTables(&next);
  app_->CopySystemRows(&db, &next);
  EXPECT_TRUE(vy::test::Messages().Shown().empty());
  EXPECT_EQ(GetSqlInt(&next, "SELECT COUNT(*) FROM OPR"), 2);
  EXPECT_EQ(GetSqlInt(&next, "SELECT COUNT(*) FROM PWR"), GetSqlInt(&db, "SELECT COUNT(*) FROM PWR"));
  // The 13 calendar rows plus the one inserted above.
  EXPECT_EQ(GetSqlInt(&next, "SELECT COUNT(*) FROM SYSCSTAB"), 14);
  EXPECT_EQ(GetSqlString(&next, "SELECT rtrim(CSNA) FROM SYSCSTAB WHERE CS=9130"), "it's");
  EXPECT_EQ(GetSqlString(&next, "SELECT rtrim(SEXP) FROM VYVAR"), "1+1");
  EXPECT_EQ(GetSqlInt(&next, "SELECT COUNT(*) FROM SYSTAB"), 0);  // not a system row
}

TEST_F(YearFile, MonthChangeNeedsEveryModule) {
  EXPECT_TRUE(app_->CheckMonthChange(3, "20260326", "20260301"));
  // One refusal is enough, even though the other two modules still accept.
  charges->acceptMonth = false;
  EXPECT_FALSE(app_->CheckMonthChange(3, "20260326", "20260301"));
}

// FormatCode pads with zeros and keeps the last digits that fit: 12345 in width 4 gives 2345 and
// false. A negative value loses its sign and also returns false. Zero gives an empty text and
// false unless keepZero is set.
TEST(Codes, FormatAndNormalize) {
  struct Case {
    long long value;
    int width;
    bool keepZero;
    const char* text;
    bool ok;
  } cases[] = {
      {7, 4, false, "0007", true},  {12345, 4, false, "2345", false}, {-5, 3, false, "005", false},
      {0, 3, false, "", false},     {0, 3, true, "000", true},        {123, 3, false, "123", true},
  };
  for (const Case& c : cases) {
    // A starting value that must be overwritten even when the result is false.
    std::string text = "junk";
    EXPECT_EQ(FormatCode(c.value, text, c.width, c.keepZero), c.ok) << c.value;
    EXPECT_EQ(text, c.text) << c.value;
  }
  // The leading digits are read as a number and then formatted as above: 12ab becomes 12, then
  // 012, and text without digits counts as zero. The twenty nines stop at the largest 64-bit
  // value, 9223372036854775807, whose last three digits are 807.
  struct NCase {
    const char* in;
    int width;
    bool keepZero;
    const char* out;
    bool ok;
  } ncases[] = {
      {"12ab", 3, false, "012", true}, {"ab", 3, false, "", false},         {"ab", 2, true, "00", true},
      {"-5", 3, false, "005", false},  {"99999999999999999999", 3, false, "807", false},
  };
  for (const NCase& c : ncases) {
    std::string text = c.in;
    EXPECT_EQ(NormalizeCode(text, c.width, c.keepZero), c.ok) << c.in;
    EXPECT_EQ(text, c.out) << c.in;
  }
}

}  // namespace
