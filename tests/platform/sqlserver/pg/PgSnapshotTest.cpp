// The backup's reads on the server: readers on the snapshot of the
// backup's transaction, and a table read in ranges of its row keys.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "platform/sqlserver/Connection.h"
#include "platform/sqlserver/Engine.h"
#include "tests/support/DataSourceDb.h"
#include "tests/support/PgServer.h"

namespace vy::sql::test {
namespace {

vy::test::PgServer* const kServer = vy::test::PgServer::Instance();

class PgSnapshotTest : public ::testing::Test {
 protected:
  void SetUp() override {
    kServer->AddDataSource("PG");
    vy::test::FreshOn("PG", "dldsnap");
  }
  static std::unique_ptr<Connection> Open(const std::string& db) { return vy::test::OpenOn("PG", db); }
  // The rows a reader reads range by range, as "a:s".
  static std::vector<std::string> ReadInRanges(EngineConnection& reader, const std::string& table, long long keys) {
    long long first = 0, last = 0;
    std::vector<std::string> seen;
    EXPECT_TRUE(reader.RowKeyRange(table, {"A", "S"}, &first, &last));
    for (long long from = first; from <= last; from += keys) {
      auto cur = reader.QueryRowRange(table, {"A", "S"}, from, std::min(last, from + keys - 1));
      while (cur->Next()) seen.push_back(std::to_string(cur->CellAt(0).i) + ":" + std::string(cur->CellAt(1).s));
    }
    return seen;
  }
  static std::vector<std::string> ReadInOne(EngineConnection& c, const std::string& table) {
    std::vector<std::string> seen;
    auto cur = c.Query("Select A,S From " + table);
    while (cur->Next()) seen.push_back(std::to_string(cur->CellAt(0).i) + ":" + std::string(cur->CellAt(1).s));
    return seen;
  }
};

// Readers opened in the backup's transaction see what it sees, whatever
// another workstation commits meanwhile, range by range in the order of a
// plain read (rows deleted and updated leave holes and move).
TEST_F(PgSnapshotTest, ReadersKeepWhatTheBackupSawWhileAnotherWorkstationWrites) {
  auto c = Open("dldsnap");
  c->ExecuteSQL("CREATE TABLE T(a INT, s CHAR(4))");
  ASSERT_TRUE(c->BeginTrans());
  for (int i = 1; i <= 3000; ++i) c->ExecuteSQL("Insert Into T(a,s) Values(" + std::to_string(i) + ",'r')");
  ASSERT_TRUE(c->CommitTrans());
  c->ExecuteSQL("Delete From T Where a % 7 = 0");
  c->ExecuteSQL("Update T Set s='u' Where a % 11 = 0");
  const std::vector<std::string> before = ReadInOne(*c->engine(), "T");
  ASSERT_EQ(3000u - 3000 / 7, before.size());

  c->engine()->BeginSnapshot();
  ASSERT_EQ(static_cast<long long>(before.size()),
            ValueAsLong([&] { auto q = c->engine()->Query("Select Count(*) From T"); q->Next(); return q->Get(0); }()));
  std::unique_ptr<EngineConnection> r1 = c->engine()->OpenSnapshotReader();
  auto other = Open("dldsnap");
  other->ExecuteSQL("Insert Into T(a,s) Values(-1,'new')");
  other->ExecuteSQL("Delete From T Where a < 100");
  std::unique_ptr<EngineConnection> r2 = c->engine()->OpenSnapshotReader();
  ASSERT_TRUE(r1 && r2);
  for (long long keys : {64LL, 1000LL, 100000LL}) {
    SCOPED_TRACE(keys);
    EXPECT_EQ(before, ReadInRanges(*r1, "T", keys));
    EXPECT_EQ(before, ReadInRanges(*r2, "T", keys));
  }
  EXPECT_EQ(before, ReadInOne(*c->engine(), "T"));
  c->engine()->Rollback();
  EXPECT_NE(before, ReadInOne(*c->engine(), "T"));
}

// A transaction that reads a new moment at each statement has nothing to
// share: no reader, so the backup reads on its own connection.
TEST_F(PgSnapshotTest, NoReaderInATransactionOfChangingMoments) {
  auto c = Open("dldsnap");
  c->ExecuteSQL("CREATE TABLE T(a INT, s CHAR(4))");
  ASSERT_TRUE(c->BeginTrans());
  EXPECT_EQ(nullptr, c->engine()->OpenSnapshotReader());
  ASSERT_TRUE(c->Rollback());
  long long first = 0, last = 0;
  EXPECT_FALSE(c->engine()->RowKeyRange("T", {"A", "S"}, &first, &last));  // empty
  EXPECT_EQ(nullptr, Open("master")->engine()->OpenSnapshotReader());
}

}  // namespace
}  // namespace vy::sql::test
