/*
 * Checks the operator functions against a test database: looking up and listing operators, their
 * permissions, and how a password goes from clear text, or none at all, to a stored hash. Each
 * test starts from the rows that SetUp inserts and then changes them step by step, so the checks
 * within a test depend on the calls before them.
 */
#include "common/OprInfo.h"

#include "common/VyDatabase.h"
#include "tests/common/VyDatabaseFixture.h"

namespace {

// An older year file: PSD is ten bytes and may hold clear text.
class Opr : public YearDbTest {
 protected:
  void SetUp() override {
    YearDbTest::SetUp();
    // The rows cover the states a password can be in: empty text for 101, NULL for 103, and clear
    // text for 102 and 12, the latter with a space inside.
    Exec(db, {"CREATE TABLE OPR(OPNO CHAR(3),NA CHAR(8),PSD CHAR(10))", "CREATE TABLE PWR(OPNO CHAR(3),PWR CHAR(4))",
              "Insert Into OPR(OPNO,NA,PSD) Values('101','管理员','')",
              "Insert Into OPR(OPNO,NA,PSD) Values('103','王五',NULL)",
              "Insert Into OPR(OPNO,NA,PSD) Values('102','张三','abc')",
              "Insert Into OPR(OPNO,NA,PSD) Values('12','李四','x y')",
              "Insert Into PWR(OPNO,PWR) Values('102','0006')"});
  }
  std::string Psd(const char* opno) {
    return GetSqlString(&db, std::string("Select PSD From OPR Where OPNO='") + opno + "'");
  }
};

TEST_F(Opr, LooksUpOperatorsWithoutTheirPasswords) {
  COprInfo info;
  info.m_sName = "keep";
  EXPECT_TRUE(GetOperatorInfo("102", info, &db));
  EXPECT_EQ(info.m_sOpno, "102");
  EXPECT_EQ(info.m_sName, "张三");
  EXPECT_TRUE(GetOperatorInfo("12", info, &db));  // stored padded to "12 "
  EXPECT_EQ(info.m_sName, "李四");
  info.m_sName = "keep";
  EXPECT_FALSE(GetOperatorInfo("1'2", info, &db));  // quoted: no statement failure
  // A failed lookup still fills in the number asked for, but leaves the name as it was.
  EXPECT_EQ(info.m_sOpno, "1'2");
  EXPECT_EQ(info.m_sName, "keep");

  std::vector<COprInfo> list;
  EXPECT_EQ(LoadOperatorList(list, &db, false), 3);
  EXPECT_EQ(list[0].m_sOpno, "102");
  EXPECT_EQ(list[2].m_sOpno, "12");  // order of number as texts
  // The list isn't cleared first: the 3 entries stay and 4 more follow, 7 in all, so index 3 is
  // the first of the second load.
  EXPECT_EQ(LoadOperatorList(list, &db, true), 7);
  EXPECT_EQ(list[3].m_sOpno, "101");
  EXPECT_EQ(FindOperator("102", list), 0);
  EXPECT_EQ(FindOperator("103", list), 1);
  // 0 is the answer for a missing number too, the same as for a match at the first entry.
  EXPECT_EQ(FindOperator("999", list), 0);

  EXPECT_EQ(OperatorHasPermission("102", "0006", &db), 1);
  EXPECT_EQ(OperatorHasPermission("102", "0007", &db), 0);
  EXPECT_EQ(OperatorHasPermission("10'2", "0006", &db), 0);
}

TEST_F(Opr, ListWithoutTheAdministratorCanBeEmpty) {
  Exec(db, {"Delete From OPR Where OPNO<>'101'"});
  std::vector<COprInfo> list;
  EXPECT_EQ(LoadOperatorList(list, &db, false), 0);
}

TEST_F(Opr, ClearTextIsReplacedByItsHashAtTheFirstGoodSignIn) {
  EXPECT_FALSE(CheckOperatorPassword("102", "abd", &db));
  EXPECT_EQ(Psd("102"), "abc");  // a wrong password changes nothing
  EXPECT_TRUE(CheckOperatorPassword("102", "abc", &db));
  const std::string stored = Psd("102");
  EXPECT_TRUE(IsPasswordHash(stored));
  EXPECT_EQ(stored.find("abc"), std::string::npos);
  // A hash doesn't fit the old CHAR(10), so the sign-in also has to widen the column before
  // storing it.
  EXPECT_EQ(GetSqlInt(&db, "Select length From syscolumns Where name='PSD' And id in "
                           "(Select ID From sysobjects Where name='OPR' And xtype='U')"),
            kOprPsdWidth);
  EXPECT_EQ(GetSqlInt(&db, "Select Count(*) From OPR"), 4);  // the widened table kept its rows
  // Only the operator who signed in is converted; 12 keeps its clear text.
  EXPECT_EQ(Psd("12"), "x y");
  EXPECT_TRUE(CheckOperatorPassword("102", "abc", &db));
  EXPECT_FALSE(CheckOperatorPassword("102", "ABC", &db));
  EXPECT_EQ(Psd("102"), stored);

  EXPECT_FALSE(ConvertClearPassword("12", "x", &db));
  EXPECT_TRUE(ConvertClearPassword("12", "x y", &db));
  EXPECT_TRUE(IsPasswordHash(Psd("12")));
  EXPECT_FALSE(ConvertClearPassword("12", "x y", &db));  // already a hash
}

TEST_F(Opr, EmptyOrNullMeansNoPassword) {
  EXPECT_TRUE(CheckOperatorPassword("101", "", &db));
  EXPECT_FALSE(CheckOperatorPassword("101", "x", &db));
  EXPECT_TRUE(CheckOperatorPassword("103", "", &db));
  EXPECT_FALSE(OperatorHasPassword("103", &db));
  EXPECT_FALSE(CheckOperatorPassword("999", "", &db));  // no such operator

  EXPECT_TRUE(SetOperatorPassword("103", "新口令 1", &db));
  EXPECT_TRUE(OperatorHasPassword("103", &db));
  EXPECT_FALSE(CheckOperatorPassword("103", "", &db));
  EXPECT_TRUE(CheckOperatorPassword("103", "新口令 1", &db));
  EXPECT_TRUE(SetOperatorPassword("103", "", &db));
  // Setting an empty password stores NULL, not a hash of the empty text.
  EXPECT_EQ(GetSqlInt(&db, "Select Count(*) From OPR Where OPNO='103' And PSD Is NULL"), 1);
  EXPECT_TRUE(CheckOperatorPassword("103", "", &db));
}

TEST_F(Opr, NewTablesAreWideEnoughAndHashesAreSalted) {
  Exec(db2, {kCreateOprTable, "Insert Into OPR(OPNO,NA,PSD) Values('101','a','')"});
  EXPECT_TRUE(WidenOperatorPasswordColumn(&db2));
  EXPECT_TRUE(SetOperatorPassword("101", "pw", &db2));
  EXPECT_TRUE(CheckOperatorPassword("101", "pw", &db2));
  // The salt makes two hashes of one password differ, so a password can't be checked by hashing it
  // again and comparing the texts.
  EXPECT_NE(HashOperatorPassword("pw"), HashOperatorPassword("pw"));
  EXPECT_EQ(HashOperatorPassword(""), "");
  EXPECT_LT(HashOperatorPassword(std::string(200, 'p')).size(), static_cast<size_t>(kOprPsdWidth));
  EXPECT_FALSE(IsPasswordHash("$argon2id$"));  // fits the old column: clear text
}

}  // namespace
