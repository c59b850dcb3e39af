/*
 * Runs CAccountSet against real databases: Begin proposes a number and a year, the test overwrites
 * those fields, and Validate checks them and then creates or renames databases. One year of an
 * account set is one database, named "dld" plus a four-digit number plus the year, so results are
 * checked by looking such names up through m_master or by opening them. The second constructor
 * argument chooses between creating (true) and renumbering (false); the third is the selection, a
 * number with or without a year. Answers to message boxes are queued before the call that asks for
 * them.
 */
#include "common/OprInfo.h"
#include "common/VyCsTab.h"
#include "platform/text/Gbk.h"
#include "shell/AccountSet.h"
#include "tests/shell/SignInFixture.h"

using AccountSetTest = YearFileTest;

TEST_F(AccountSetTest, ProposalsFollowTheServer) {
  {
    CAccountSet a(*app_, true, "");
    ASSERT_TRUE(a.Begin(app_->m_connect));
    EXPECT_EQ(a.m_sNumber, "0001");
    EXPECT_EQ(a.m_sYear, std::to_string(CurrentYear()));
  }
  CreateYear("0003", 2003);
  CreateYear("0003", 2004);
  {
    CAccountSet a(*app_, true, "");
    ASSERT_TRUE(a.Begin(app_->m_connect));
    // The proposal is the highest number in use plus one: 0003 gives 0004, and the gap at 0001 and
    // 0002 stays unfilled.
    EXPECT_EQ(a.m_sNumber, "0004");
  }
  CAccountSet a(*app_, true, "00032003");  // a selected year is replaced
  ASSERT_TRUE(a.Begin(app_->m_connect));
  // Selecting a set keeps its number and proposes the year after its last one: 2003 and 2004
  // exist, so 2005.
  EXPECT_EQ(a.m_sNumber, "0003");
  EXPECT_EQ(a.m_sYear, "2005");
}

TEST_F(AccountSetTest, FirstYearGetsTheDefaultRowsAndTheSetPasswords) {
  // Must be stored before CreateYear, which writes the operator rows. No such setting is made for
  // 102, who therefore starts with an empty password.
  ASSERT_TRUE(SetProtectedLoginSetting("InitialPassword101", "adm1"));
  CreateYear("0001", 2026);
  CVyDatabase db;
  Open(db, "dld00012026");
  EXPECT_EQ(GetSqlInt(&db, "Select PY From SYSTAB"), 2026);
  EXPECT_EQ(GetSqlString(&db, "Select Rtrim(NA) From SYSTAB"), "××单位");
  EXPECT_EQ(GetSqlInt(&db, "Select Count(*) From PWR Where OPNO='101'"), 1);
  EXPECT_TRUE(CheckOperatorPassword("101", "adm1", &db));
  EXPECT_FALSE(CheckOperatorPassword("101", "", &db));
  EXPECT_TRUE(CheckOperatorPassword("102", "", &db));
  EXPECT_TRUE(IsPasswordHash(GetSqlString(&db, "Select Rtrim(PSD) From OPR Where OPNO='101'")));
  CVyCsTab tab(&db);
  EXPECT_EQ(tab.GetValue(9133, 1), "5");
  // This item is a date that depends on the year created: 31 December 2026.
  EXPECT_EQ(tab.GetValue(4, 13), "20261231");
}

TEST_F(AccountSetTest, FurtherYearsCopyTheNeighbourAndMoveTheCalendar) {
  CreateYear("0003", 2003);
  CreateYear("0003", 2004);
  // These changes mark the 2004 database, so that values copied from it can be told from the
  // default rows.
  Exec("dld00032004", "Update SYSTAB Set NA='城南所',MM=7");
  Exec("dld00032004", "Update SysCsTab Set CsVal='20040226' Where Cs=4 And CsN=3");
  // The rows with Cs 9000 and Cs 6 are planted because a copy must leave them out.
  Exec("dld00032004", "Insert Into SysCsTab(Cs,CsN,CsNa,CsVal) Values(9000,1,'q','x')");
  Exec("dld00032004", "Insert Into SysCsTab(Cs,CsN,CsNa,CsVal) Values(6,1,'o','x')");
  Exec("dld00032004", "Insert Into OPR(OPNO,NA,PSD) Values('103','王五','')");
  CreateYear("0003", 2005);
  CVyDatabase db;
  Open(db, "dld00032005");
  EXPECT_EQ(GetSqlInt(&db, "Select PY From SYSTAB"), 2005);
  // The name is taken over but MM is not: 7 in the source year becomes 0 in the new one.
  EXPECT_EQ(GetSqlInt(&db, "Select MM From SYSTAB"), 0);
  EXPECT_EQ(GetSqlString(&db, "Select Rtrim(NA) From SYSTAB"), "城南所");
  CVyCsTab tab(&db);
  // Only the year part of a copied date moves: 20040226 becomes 20050226.
  EXPECT_EQ(tab.GetValue(4, 3), "20050226");
  EXPECT_EQ(tab.GetValue(4, 13), "20051231");
  EXPECT_EQ(GetSqlInt(&db, "Select Count(*) From SysCsTab Where Cs=9000 Or Cs=6"), 0);
  // 101 and 102 from the default rows, plus the added 103.
  EXPECT_EQ(GetSqlInt(&db, "Select Count(*) From OPR"), 3);

  CreateYear("0003", 2002);  // the neighbour is the oldest later year
  CVyDatabase old;
  Open(old, "dld00032002");
  CVyCsTab oldTab(&old);
  // No year before 2002 exists, so 2003 is the source and its dates move back by one year.
  EXPECT_EQ(oldTab.GetValue(4, 1), "20020101");
  EXPECT_EQ(GetSqlInt(&old, "Select PY From SYSTAB"), 2002);
}

TEST_F(AccountSetTest, RefusalsAndTheirFocus) {
  CreateYear("0001", 2026);
  // A null text means that Validate succeeds without a message. Number "1" collides with the
  // existing 0001 of 2026, so entries are padded to four digits before the lookup. "20a6" shows
  // that a year with a letter in it is refused like one out of range.
  struct Case {
    bool newMode;
    const char* number;
    const char* year;
    const char* text;
    int focus;
  } cases[] = {
      {true, "0", "2027", "账套序号超界！", 1074},
      {true, "", "2027", "账套序号超界！", 1074},
      {true, "10000", "2027", "账套序号超界！", 1074},
      {true, "1", "2026", "该账套已存在！", 1074},
      {true, "2", "1899", "年度超界！", 1075},
      {true, "2", "20a6", "年度超界！", 1075},
      {false, "1", "", nullptr, 0},  // renumbering to itself changes nothing
  };
  for (const Case& c : cases) {
    // A fresh object for each case keeps the entries of one case out of the next.
    CAccountSet a(*app_, c.newMode, "0001");
    ASSERT_TRUE(a.Begin(app_->m_connect));
    a.m_sNumber = c.number;
    a.m_sYear = c.year;
    int focus = 0;
    if (c.text) Messages().Push(Ans::Ok);
    EXPECT_EQ(a.Validate(&focus), c.text == nullptr) << c.number << " " << c.year;
    if (c.text) {
      EXPECT_EQ(Messages().Texts().back(), c.text);
      EXPECT_EQ(focus, c.focus);
    }
  }
  // Declining the question creates nothing.
  CAccountSet a(*app_, true, "");
  ASSERT_TRUE(a.Begin(app_->m_connect));
  Messages().Push(Ans::No);
  int focus = 0;
  EXPECT_FALSE(a.Validate(&focus));
  EXPECT_EQ(Messages().Texts().back(), "真的要建立账套“dld00022026”吗？");
  EXPECT_EQ(DatabaseExists(&a.m_master, "dld00022026"), 0);
}

TEST_F(AccountSetTest, FailedSetUpDropsTheNewDatabaseSoARetrySucceeds) {
  auto* broken = new TestModule(9, "业扩");
  broken->Register();
  // The module's statements run while a year is being created, so this one makes that step fail.
  broken->tables = {"DROP TABLE VYVAR"};  // a module that spoils the set-up
  CAccountSet a(*app_, true, "");
  ASSERT_TRUE(a.Begin(app_->m_connect));
  a.m_sYear = "2026";
  int focus = 0;
  // Yes answers the question whether to create, Ok closes the box with the result.
  Messages().Push({Ans::Yes, Ans::Ok});
  EXPECT_FALSE(a.Validate(&focus));
  const std::vector<std::string> texts = Messages().Texts();
  EXPECT_EQ(texts.back(), "账套建立失败，下列步骤未能完成：\n\t建立系统表");
  // Searches all the texts, since a success message shown before the failure would not be the last
  // one.
  EXPECT_EQ(std::count(texts.begin(), texts.end(), " 账套建立成功！"), 0);
  EXPECT_EQ(DatabaseExists(&a.m_master, "dld00012026"), 0);
  broken->tables.clear();
  // The same object tries the same number and year again. A half-built database left behind would
  // now be refused as existing.
  Messages().Push({Ans::Yes, Ans::Ok});
  EXPECT_TRUE(a.Validate(&focus));
  EXPECT_EQ(Messages().Texts().back(), " 账套建立成功！");
  EXPECT_EQ(a.m_info.m_sDatabase, "dld00012026");
}

TEST_F(AccountSetTest, RenumberingIsAllOrNothing) {
  CreateYear("0002", 2025);
  CreateYear("0002", 2026);
  CreateYear("0007", 2026);
  {
    // One year only.
    CAccountSet a(*app_, false, "00022025");
    ASSERT_TRUE(a.Begin(app_->m_connect));
    // The selection 00022025 includes a year, so only that database is renamed and 2026 stays
    // under 0002. Validate pads "5" and writes "0005" back into the field.
    a.m_sNumber = "5";
    int focus = 0;
    ASSERT_TRUE(a.Validate(&focus));
    EXPECT_EQ(a.m_sNumber, "0005");
    EXPECT_EQ(DatabaseExists(&a.m_master, "dld00052025"), 1);
    EXPECT_EQ(DatabaseExists(&a.m_master, "dld00022026"), 1);
  }
  {
    // Onto a number that has databases.
    CAccountSet a(*app_, false, "0002");
    ASSERT_TRUE(a.Begin(app_->m_connect));
    a.m_sNumber = "0007";
    int focus = 0;
    Messages().Push(Ans::Ok);
    EXPECT_FALSE(a.Validate(&focus));
    EXPECT_EQ(Messages().Texts().back(), "该账套已存在！");
  }
  // 2025 has moved to 0005, so this gives 0002 two years again, 2026 and 2027, and the renumbering
  // two steps.
  CreateYear("0002", 2027);
  {
    // The second rename fails (the file is in use): the first is undone.
    CVyDatabase busy;
    // The open connection blocks the rename of 2027. By then 2026 has already become dld00082026
    // and has to be renamed back.
    Open(busy, "dld00022027");
    CAccountSet a(*app_, false, "0002");
    ASSERT_TRUE(a.Begin(app_->m_connect));
    a.m_sNumber = "0008";
    int focus = 0;
    Messages().Push({Ans::Ok, Ans::Ok});
    EXPECT_FALSE(a.Validate(&focus));
    EXPECT_EQ(Messages().Texts().back(), "修改数据库 0002 失败！");
    EXPECT_EQ(DatabaseExists(&a.m_master, "dld00022026"), 1);
    EXPECT_EQ(DatabaseExists(&a.m_master, "dld00082026"), 0);
    Messages().Clear();
  }
  // busy is out of scope here, so the same renumbering now moves both years.
  CAccountSet a(*app_, false, "0002");
  ASSERT_TRUE(a.Begin(app_->m_connect));
  a.m_sNumber = "0008";
  int focus = 0;
  ASSERT_TRUE(a.Validate(&focus));
  EXPECT_EQ(DatabaseExists(&a.m_master, "dld00082026"), 1);
  EXPECT_EQ(DatabaseExists(&a.m_master, "dld00082027"), 1);
  EXPECT_EQ(GetSqlInt(&a.m_master, "Select Count(*) From sysdatabases Where name Like 'dld0002%'"), 0);
}
