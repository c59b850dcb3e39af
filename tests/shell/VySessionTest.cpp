/*
 * Checks how a session opens a year database, which operator it settles on, and how the last
 * connection is kept in the local settings. Where a database must exist, the test builds it with
 * CreateYear and adjusts its rows by SQL before Open reads them. Answers to expected message boxes
 * are queued before the call that raises them, and the texts shown are read back afterwards.
 */
#include "common/VyCsTab.h"
#include "shell/VySession.h"
#include "tests/shell/SignInFixture.h"

using SessionTest = YearFileTest;

TEST_F(SessionTest, NameOfAnotherLengthFailsBeforeConnecting) {
  // A well-formed name has 11 characters, as in dld00012026; these two have 10 and 12.
  for (const char* name : {"dld0001202", "dld000120266"}) {
    CVySession s;
    CVyConnectInfo info;
    Messages().Push(Ans::Ok);
    EXPECT_FALSE(s.Open(info, name, "101", true));
    EXPECT_FALSE(s.m_db.IsOpen());
    // The caller's record keeps its database, so a refused name does not linger in it.
    EXPECT_EQ(info.m_sDatabase, "master");
    EXPECT_EQ(Messages().Texts().back(), "数据库名长度不合适！");
  }
  CVySession quiet;
  CVyConnectInfo info;
  // Eleven characters pass the length check, so this failure comes from the missing database.
  EXPECT_FALSE(quiet.Open(info, "dld00019999", "101", false));  // no such file, nothing shown
}

TEST_F(SessionTest, OpenReadsSysTabAndTheOperatorOrAFallback) {
  CreateYear("0001", 2026);
  Exec("dld00012026", "Update SYSTAB Set NA='城南所',MM=3,KJ='张三',AN='X1',T1='李四'");
  CVyConnectInfo info;
  {
    CVySession s;
    ASSERT_TRUE(s.Open(info, "dld00012026", "102", true));
    EXPECT_EQ(info.m_sDatabase, "dld00012026");
    EXPECT_EQ(s.GetYear(), 2026);
    EXPECT_EQ(s.GetMonth(), 3);
    EXPECT_EQ(s.GetUnitName(), "城南所");
    EXPECT_EQ(s.GetSupervisor(), "张三");
    EXPECT_EQ(s.GetIdentCode(), "X1");
    EXPECT_EQ(s.GetRepresentative(), "李四");
    EXPECT_EQ(s.GetOperatorName(), "×××");
    EXPECT_TRUE(s.LoadPermissions());
    EXPECT_TRUE(s.HasPermission("0006"));
    EXPECT_FALSE(s.HasPermission("0001"));
    // The table changes while the session is open: a plain call still gives the value read
    // earlier, and true makes it read again.
    Exec("dld00012026", "Update SYSTAB Set NA='城北所'");
    EXPECT_EQ(s.GetUnitName(), "城南所");
    EXPECT_EQ(s.GetUnitName(true), "城北所");
  }
  Exec("dld00012026", "Insert Into OPR(OPNO,NA,PSD) Values('105','王五','')");
  // Neither 109 nor the empty number has a row in OPR. Both end at 102 although 101 and 105 are
  // there too, but the empty number raises no message.
  struct Case {
    const char* op;
    bool message;
    const char* taken;
  } cases[] = {{"109", true, "102"}, {"", false, "102"}};
  for (const Case& c : cases) {
    CVySession s;
    if (c.message) Messages().Push(Ans::Ok);
    ASSERT_TRUE(s.Open(info, "dld00012026", c.op, true));
    EXPECT_EQ(s.GetOperatorNo(), c.taken);
    if (c.message) {
      EXPECT_EQ(Messages().Texts().back(), "无此操作员！");
    }
  }
  // 101 alone is the fallback; an operator without PWR rows has none.
  Exec("dld00012026", "Delete From OPR Where OPNO<>'101'");
  CVySession s;
  ASSERT_TRUE(s.Open(info, "dld00012026", "", true));
  EXPECT_EQ(s.GetOperatorNo(), "101");
  // Set directly, because Open would replace 105, whose row was just deleted, with 101.
  s.m_sOperatorNo = "105";
  EXPECT_FALSE(s.LoadPermissions());
  EXPECT_EQ(s.GetPermissions(), "");
}

TEST_F(SessionTest, YearOfTheNameMustBeTheYearOfSysTab) {
  CreateYear("0001", 2026);
  Exec("dld00012026", "Update SYSTAB Set PY=2025");
  CVySession s;
  CVyConnectInfo info;
  Messages().Push(Ans::Ok);
  EXPECT_FALSE(s.Open(info, "dld00012026", "101", true));
  EXPECT_TRUE(s.m_db.IsOpen());  // the caller closes it
  EXPECT_EQ(Messages().Texts().back(), "数据库名中的年度与系统参数表中的年度不符！\n");
}

TEST_F(SessionTest, AdjacentYearOnlyWhenTheServerHasIt) {
  CreateYear("0001", 2025);
  CreateYear("0001", 2026);
  CVySession s;
  CVyConnectInfo info;
  ASSERT_TRUE(s.Open(info, "dld00012026", "101", true));
  // true asks for the year before, 2025; false asks for the year after, and 2027 was not created.
  EXPECT_EQ(s.GetAdjacentYearDb(true), "dld00012025");
  EXPECT_EQ(s.GetAdjacentYearDb(false), "");
}

TEST_F(SessionTest, LastConnectionKeepsThePasswordOnlyProtected) {
  ASSERT_TRUE(app_->OpenLocalSettings());
  vy::localdb::Database* local = &app_->m_localDb;
  CVyConnectInfo info;
  info.m_sDatabase = "dld00012026";
  info.m_sPassword = "dbsecret";
  WriteLastConnection(info, "102", local);
  // The second write must replace the first: group 1202 then holds five rows, not ten.
  WriteLastConnection(info, "102", local);
  CVyCsTab tab(local);
  std::vector<CVyCsTab> rows;
  EXPECT_EQ(tab.SelectGroup(1202, rows), 5);
  const std::string stored = tab.GetValue(1202, 2);
  EXPECT_TRUE(IsProtectedValue(stored));
  EXPECT_EQ(stored.find("dbsecret"), std::string::npos);

  CVyConnectInfo back;
  // Starts from another number, so that 102 below must have come from the settings.
  std::string op = "101";
  ReadLastConnection(back, op, local);
  EXPECT_EQ(back.m_sPassword, "dbsecret");
  EXPECT_EQ(back.m_sDatabase, "dld00012026");
  EXPECT_EQ(op, "102");

  // The same settings file read by another user gives no password.
  {
    // Switches the configuration folder and with it the user key, while local still points to the
    // settings database opened above.
    vy::test::ScopedDataDir otherUser;
    CVyConnectInfo copy;
    ReadLastConnection(copy, op, local);
    EXPECT_EQ(copy.m_sPassword, "");
    EXPECT_EQ(copy.m_sDatabase, "dld00012026");
  }
  // An older clear value is used as it stands.
  tab.UpdateValue(1202, 2, "old");
  ReadLastConnection(back, op, local);
  EXPECT_EQ(back.m_sPassword, "old");
}
