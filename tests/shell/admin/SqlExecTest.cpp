/*
 * Checks how an SQL batch ends, how script files are stored and who may run SQL, on the fixture's
 * database and session. A batch runs in a transaction, and a callback given a row count chooses
 * commit or rollback. Answers to message boxes are queued before the call that shows them.
 */
#include "shell/admin/SqlExec.h"

#include "tests/shell/admin/AdminFixture.h"

using SqlExecTest = AdminTest;

TEST_F(SqlExecTest, BatchIsCommittedOrRolledBackOnTheOperatorsWord) {
  // Two statements with no separator between them, each adding one row.
  const std::string batch = "Insert Into KindTab(N,S) Values(1,'甲') Insert Into KindTab(N,S) Values(2,'乙')";
  int asked = -1;
  EXPECT_EQ(VySqlResult::RolledBack, ExecuteSqlBatch(Db(), batch, [&](int n) {
              asked = n;
              return false;
            }));
  EXPECT_EQ(1, asked);  // the count of the last statement
  EXPECT_FALSE(Db()->InTransaction());
  EXPECT_EQ(0, GetSqlInt(Db(), "Select Count(*) From KindTab"));

  vy::test::Messages().Push(vy::ui::Answer::Yes);
  EXPECT_EQ(VySqlResult::Committed, ExecuteSqlBatch(Db(), batch, AskCommit));
  EXPECT_EQ("共处理了 1 条记录！提交吗？", vy::test::Messages().Texts().back());
  EXPECT_EQ(2, GetSqlInt(Db(), "Select Count(*) From KindTab"));

  vy::test::Messages().Push(vy::ui::Answer::No);
  EXPECT_EQ(VySqlResult::RolledBack, ExecuteSqlBatch(Db(), "Update KindTab Set N=N+10", AskCommit));
  EXPECT_EQ("共处理了 2 条记录！提交吗？", vy::test::Messages().Texts().back());
  // The sum stays 1+2=3; a kept update would give 11+12=23.
  EXPECT_EQ(3, GetSqlInt(Db(), "Select Sum(N) From KindTab"));
}

TEST_F(SqlExecTest, RefusedStatementRollsBackTheWholeBatch) {
  const std::string batch = "Insert Into KindTab(N) Values(1)\nInsert Into NoSuchTable(N) Values(2)";
  vy::test::Messages().Push(vy::ui::Answer::Ok);
  // The callback would agree to commit, so the refused second insert alone undoes the valid first
  // one.
  EXPECT_EQ(VySqlResult::Failed, ExecuteSqlBatch(Db(), batch, [](int) { return true; }));
  EXPECT_EQ("执行下列SQL语句时出错！\n" + batch, vy::test::Messages().Texts().back());
  EXPECT_FALSE(Db()->InTransaction());
  EXPECT_EQ(0, GetSqlInt(Db(), "Select Count(*) From KindTab"));
}

TEST_F(SqlExecTest, ScriptFilesKeepTheirBytes) {
  const std::string path = vy::test::TempDir() + "/城南.sql";
  // CR LF and Chinese text would reveal any newline translation or re-encoding.
  const std::string text = "Update KindTab Set S='城南'\r\nSelect 1";
  ASSERT_TRUE(WriteSqlFile(path, text));
  std::string read;
  ASSERT_TRUE(ReadSqlFile(path, read));
  EXPECT_EQ(text, read);
  EXPECT_FALSE(ReadSqlFile(path + ".missing", read));
  EXPECT_FALSE(WriteSqlFile(vy::test::TempDir() + "/no/such.sql", text));
}

TEST_F(SqlExecTest, OnlyTheAdministratorOrCode0007) {
  EXPECT_TRUE(MaySqlMaintain());
  // For this operator the permission list decides, and only the second list holds 0007.
  app_->m_session.m_sOperatorNo = "102";
  app_->m_session.m_sPermissions = "0001 0006 ";
  EXPECT_FALSE(MaySqlMaintain());
  app_->m_session.m_sPermissions = "0006 0007 ";
  EXPECT_TRUE(MaySqlMaintain());
}
