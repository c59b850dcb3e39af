/*
 * Exercises operator maintenance on a real year database: permission lists and grants, adding,
 * renumbering and deleting operators, and the password change. The edit objects take the database
 * and an operator, the test fills their fields, and Validate checks the entry, writes it and
 * returns true when the work is done. After a refusal, focus names the field to correct. Results
 * are read back through db_, the connection the tested code also uses. A test module adds
 * operations and a table with operator numbers, which must follow a renumbering.
 */
#include "common/OprInfo.h"
#include "shell/Operator.h"
#include "tests/shell/SignInFixture.h"

// Gives each test a new database for 0001 and 2026, with db_ open on it. The module is filled
// before CreateYear because its table is created along with the year. Its operations get the codes
// 0901 and 0902, and keyColumns names the column where it records operator numbers.
class OperatorTest : public YearFileTest {
 protected:
  void SetUp() override {
    YearFileTest::SetUp();
    module_ = new TestModule(9, "业扩");
    module_->Register();
    module_->ops = {{"01", "用户登记"}, {"02", "用户审核"}};
    module_->keyColumns = {{"LOG9", "OPNO"}};
    module_->tables = {"CREATE TABLE LOG9(OPNO CHAR(3))"};
    CreateYear("0001", 2026);
    module_->tables.clear();
    Open(db_, "dld00012026");
  }
  void TearDown() override {
    // As a member, db_ would otherwise stay open until after the base class has finished its
    // TearDown.
    db_.Close();
    YearFileTest::TearDown();
  }
  CVyDatabase db_;
  TestModule* module_ = nullptr;
};

TEST_F(OperatorTest, PermissionRowsPerTab) {
  std::vector<std::string> codes, titles;
  app_->GetPermissionList(codes, titles);
  // For 101 the list is the single checked row 0001, whichever prefix is asked for.
  for (const char* prefix : {"00", "09"}) {
    auto rows = ListPermissions("101", prefix, codes, titles, &db_);
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0].code, "0001");
    EXPECT_TRUE(rows[0].checked);
  }
  auto shared = ListPermissions("102", "00", codes, titles, &db_);
  ASSERT_EQ(shared.size(), 5u);
  EXPECT_EQ(shared[0].code, "0006");
  EXPECT_TRUE(shared[0].checked);
  auto mod = ListPermissions("102", "09", codes, titles, &db_);
  ASSERT_EQ(mod.size(), 2u);
  EXPECT_EQ(mod[1].code, "0902");
  EXPECT_EQ(mod[1].title, "用户审核");

  // The result is the state after the call, not its success: a revoked code gives false, a granted
  // one true. Revoking 0001 from 101 therefore gives true.
  EXPECT_FALSE(SetPermissionGranted("102", "0902", false, &db_));
  EXPECT_FALSE(ListPermissions("102", "09", codes, titles, &db_)[1].checked);
  EXPECT_TRUE(SetPermissionGranted("102", "0902", true, &db_));
  EXPECT_TRUE(SetPermissionGranted("101", "0001", false, &db_));  // 101 keeps it
  // A grant the server refuses shows what is stored.
  ASSERT_TRUE(db_.ExecSQL("Drop Table PWR"));
  Messages().Push({Ans::Ok, Ans::Ok});
  EXPECT_FALSE(SetPermissionGranted("102", "0006", true, &db_));
}

TEST_F(OperatorTest, AddProposesTheNextNumberAndChecksTheEntry) {
  ASSERT_TRUE(db_.ExecSQL("Insert Into OPR(OPNO,NA,PSD) Values('105','王五','')"));
  std::vector<COprInfo> list;
  LoadOperatorList(list, &db_, true);
  // The proposal is the highest code plus one, 105 + 1 = 106; the gap at 103 and 104 is not
  // filled.
  EXPECT_EQ(NextOperatorCode(list), "106");
  // Rows with a null text are really stored. Codes compare as text, so "100" is below "101" but
  // "99" is above it. 106 is first refused for its empty name and later accepted, and O'Neil
  // checks that a quote in a name survives the SQL.
  struct Case {
    const char* code;
    const char* name;
    const char* text;
    int focus;
  } cases[] = {
      {"100", "甲", "代码应不小于101，请重输！", 1042},
      {"106", "", "姓名不能为空，请重输！", 1043},
      {"105", "乙", "该代码已存在，请重输！", 1042},
      {"99", "丙", nullptr, 0},  // sorts after "101" as text
      {"106", "O'Neil", nullptr, 0},
  };
  for (const Case& c : cases) {
    COperatorEdit e(*app_, &db_, "106", "", true);
    e.m_sCode = c.code;
    e.m_sName = c.name;
    int focus = 0;
    if (c.text) Messages().Push(Ans::Ok);
    EXPECT_EQ(e.Validate(&focus), c.text == nullptr) << c.code;
    if (c.text) {
      EXPECT_EQ(Messages().Texts().back(), c.text);
      EXPECT_EQ(focus, c.focus);
    }
  }
  COprInfo info;
  ASSERT_TRUE(GetOperatorInfo("106", info, &db_));
  EXPECT_EQ(info.m_sName, "O'Neil");
  list.clear();
  LoadOperatorList(list, &db_, true);
  // The stored 99 sorts last as text but does not disturb the proposal, which is 106 + 1.
  EXPECT_EQ(NextOperatorCode(list), "107");
}

TEST_F(OperatorTest, RenumberMovesPermissionsAndRecordedUses) {
  ASSERT_TRUE(db_.ExecSQL("Insert Into LOG9(OPNO) Values('102')"));
  COperatorEdit e(*app_, &db_, "102", "×××", false);
  e.m_sCode = "103";
  e.m_sName = "赵六";
  int focus = 0;
  ASSERT_TRUE(e.Validate(&focus));
  // Permissions left under 102 would pass to the next operator given that number.
  EXPECT_EQ(GetSqlInt(&db_, "Select Count(*) From PWR Where OPNO='102'"), 0);
  EXPECT_GT(GetSqlInt(&db_, "Select Count(*) From PWR Where OPNO='103'"), 0);
  EXPECT_EQ(GetSqlInt(&db_, "Select Count(*) From LOG9 Where OPNO='103'"), 1);
  COprInfo info;
  ASSERT_TRUE(GetOperatorInfo("103", info, &db_));
  EXPECT_EQ(info.m_sName, "赵六");

  // A rename that the server refuses half way changes nothing.
  ASSERT_TRUE(db_.ExecSQL("Drop Table OPR"));
  COperatorEdit bad(*app_, &db_, "103", "赵六", false);
  bad.m_sCode = "104";
  Messages().Push({Ans::Ok, Ans::Ok});
  EXPECT_FALSE(bad.Validate(&focus));
  EXPECT_EQ(GetSqlInt(&db_, "Select Count(*) From LOG9 Where OPNO='103'"), 1);
  EXPECT_GT(GetSqlInt(&db_, "Select Count(*) From PWR Where OPNO='103'"), 0);
}

TEST_F(OperatorTest, DeleteOnlyWithoutRecordedUses) {
  ASSERT_TRUE(db_.ExecSQL("Insert Into LOG9(OPNO) Values('102')"));
  Messages().Push(Ans::Ok);
  EXPECT_FALSE(DeleteOperator(*app_, &db_, "102"));
  EXPECT_EQ(Messages().Texts().back(), "该操作员已有操作记录，不能删除！");
  EXPECT_EQ(GetSqlInt(&db_, "Select Count(*) From OPR Where OPNO='102'"), 1);
  // 101 has no row in LOG9, so this refusal comes from the number itself.
  EXPECT_FALSE(DeleteOperator(*app_, &db_, "101"));
  ASSERT_TRUE(db_.ExecSQL("Delete From LOG9"));
  EXPECT_TRUE(DeleteOperator(*app_, &db_, "102"));
  EXPECT_EQ(GetSqlInt(&db_, "Select Count(*) From PWR Where OPNO='102'"), 0);
}

TEST_F(OperatorTest, PasswordChangeStoresOnlyAHash) {
  // The change takes two calls of Validate: step 0 reads the old password from m_sFirst, step 1
  // the new one from both fields. A passed step 0 also returns false because the change is not
  // finished, so m_nStep has to tell it from a refusal.
  CPasswordChange p(&db_, "102");
  int focus = 0;
  p.m_sFirst = "x";
  Messages().Push(Ans::Ok);
  EXPECT_FALSE(p.Validate(&focus));
  EXPECT_EQ(Messages().Texts().back(), "老口令校验不能通过！");
  // 102 has had no password so far, so the empty entry is the right one.
  p.m_sFirst = "";
  EXPECT_FALSE(p.Validate(&focus));  // step 0 passed
  EXPECT_EQ(p.m_nStep, 1);
  p.m_sFirst = "new1";
  p.m_sSecond = "new2";
  Messages().Push(Ans::Ok);
  EXPECT_FALSE(p.Validate(&focus));
  EXPECT_EQ(Messages().Texts().back(), "两次输入不一致！请重新确认。");
  EXPECT_EQ(focus, 1006);
  p.m_sSecond = "new1";
  Messages().Push(Ans::Ok);
  EXPECT_TRUE(p.Validate(&focus));
  EXPECT_EQ(Messages().Shown().back().text, "您的口令设置成功，请牢记之！");
  EXPECT_EQ(Messages().Shown().back().caption, "岱湖帆软件");
  const std::string stored = GetSqlString(&db_, "Select Rtrim(PSD) From OPR Where OPNO='102'");
  EXPECT_TRUE(IsPasswordHash(stored));
  // The plain password must not appear anywhere in the stored text either.
  EXPECT_EQ(stored.find("new1"), std::string::npos);

  // The same password again closes without writing.
  CPasswordChange same(&db_, "102");
  same.m_sFirst = "new1";
  EXPECT_FALSE(same.Validate(&focus));
  same.m_sFirst = same.m_sSecond = "new1";
  EXPECT_TRUE(same.Validate(&focus));
  EXPECT_EQ(GetSqlString(&db_, "Select Rtrim(PSD) From OPR Where OPNO='102'"), stored);

  // An empty password is none: NULL, and an empty sign-in passes.
  CPasswordChange clear(&db_, "102");
  clear.m_sFirst = "new1";
  EXPECT_FALSE(clear.Validate(&focus));
  Messages().Push(Ans::Ok);
  // Neither field is set again after step 0, so Validate must have emptied m_sFirst itself.
  // Otherwise "new1" would meet an empty second entry and be refused.
  EXPECT_TRUE(clear.Validate(&focus));
  EXPECT_EQ(Messages().Texts().back(), "您的口令已被取消!");
  EXPECT_EQ(GetSqlInt(&db_, "Select Count(*) From OPR Where OPNO='102' And PSD Is Null"), 1);
  db_.Close();
  SignInAs("dld00012026", "102", "");
  EXPECT_EQ(app_->m_session.GetOperatorNo(), "102");
}
