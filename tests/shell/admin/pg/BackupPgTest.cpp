// The backup and restore of a year file on the server, and moving an
// office's year file from the embedded engine to the server and back.
#include <memory>
#include <string>
#include <vector>

#include "platform/sqlserver/Connection.h"
#include "platform/sqlserver/Server.h"
#include "shell/admin/VyMDBBak.h"
#include "tests/shell/admin/pg/PgAdminFixture.h"

namespace {

using pgadmin::Office;
using pgadmin::ServerDatabases;

constexpr int kBigRows = 6000;

class BackupPgTest : public testing::Test {
 protected:
  void SetUp() override { pgadmin::kServer->AddDataSource("PG"); }

  // Values of every kind at their edges, and a table large enough to be
  // read in parts.
  static void Fill(CVyDatabase* db) {
    AdminTest::Exec(db, {
        "Insert Into KindTab(N,D,S,N2,S2,D2) Values(1,12.5,'城南''供电',-7,'" + std::string(100, 'x') + "',0.000001)",
        "Insert Into KindTab(N,D,S,N2,S2,D2) Values(2147483647,-9999999999.99,'abc',-2147483647,"
        "'用电营业管理数据汇总文件用电营业管理数据汇总文件',123456.789012)",
        "Insert Into KindTab(N,D,S,N2,S2,D2) Values(NULL,NULL,NULL,0,'',NULL)",
        "Insert Into KindTab(N,D,S,N2,S2,D2) Values(3,0,'  lead',4,'尾部空格  ',-1.5)",
        "Insert Into KindTab(N,D,S,N2,S2,D2) Values(5,-0.01,'ABC',6,'abc',99.999999)",
        "Insert Into SysCsTab(Cs,CsN,CsNa,CsVal) Values(9130,200,'单位''名称','城南')",
    });
    ASSERT_TRUE(db->BeginTrans());
    vy::sql::BulkInsert big(*db, "Big", {"A", "B", "C"});
    for (int i = 0; i < kBigRows; ++i) {
      big.SetInt(0, (i * 7919) % kBigRows);
      big.SetText(1, vy::Format("行%d", i % 97));
      big.SetDouble(2, i + 0.25);
      big.Insert();
    }
    ASSERT_TRUE(db->CommitTrans());
  }
  // Other rows, for a restore to replace.
  static void Scramble(CVyDatabase* db) {
    AdminTest::Exec(db, {"Insert Into KindTab(N) Values(99)", "Insert Into EmptyTab(A,B) Values(1,'x')",
                         "Insert Into Big(A,B,C) Values(-1,'old',1)"});
  }
  static std::string Bak(const std::string& name) { return vy::DataDir() + "/" + name + ".bak"; }

  Office office_;
};

// A backup made on one engine restores onto the other with every value as
// the restore on its own engine gives it back: the office's year file
// moves to the server, and back.
TEST_F(BackupPgTest, YearFileMovesBetweenTheEmbeddedEngineAndTheServer) {
  const struct {
    const char* from;
    const char* to;
  } moves[] = {{"MQIS", "PG"}, {"PG", "MQIS"}};
  for (const auto& move : moves) {
    SCOPED_TRACE(std::string(move.from) + " to " + move.to);
    office_.CreateAndSignIn(move.from);
    Fill(office_.Db());
    const AdminTest::Dump original = AdminTest::DumpAll(office_.Db());
    const std::string path = Bak(move.from);
    {
      CVyMDBBak bak(office_.Db());
      bak.m_nBlockKeys = 512;  // the large table read in parts where the engine can
      ASSERT_TRUE(bak.Backup(path));
    }
    {
      CVyMDBBak bak(office_.Db());
      ASSERT_TRUE(bak.Restore(path, 2));
    }
    const pgadmin::RawDump onItsOwn = pgadmin::DumpRaw(office_.Db());

    office_.CreateAndSignIn(move.to);
    Scramble(office_.Db());
    CVyMDBBak bak(office_.Db());
    ASSERT_TRUE(bak.Restore(path, 2));
    ASSERT_TRUE(office_.Db()->IsOpen());
    EXPECT_EQ(Office::kDb, office_.Db()->GetDatabaseName());
    EXPECT_EQ(onItsOwn, pgadmin::DumpRaw(office_.Db()));
    EXPECT_EQ(AdminTest::AsRestored(original), AdminTest::DumpAll(office_.Db()));
    EXPECT_EQ(kBigRows, GetSqlInt(office_.Db(), "Select Count(*) From Big"));
    EXPECT_EQ("城南'供电", GetSqlString(office_.Db(), "Select S From KindTab Where N=1"));
  }
  EXPECT_EQ(std::vector<std::string>{Office::kDb}, ServerDatabases());
}

// The server's own definitions of a year file's indexes.
std::vector<std::string> IndexesOf(const std::string& db) {
  const std::string uri = pgadmin::kServer->Uri();
  const char* keys[] = {"dbname", "dbname", "user", nullptr};
  const char* vals[] = {uri.c_str(), db.c_str(), "postgres", nullptr};
  PGconn* c = PQconnectdbParams(keys, vals, 1);
  PGresult* r = PQexec(c, "SELECT indexdef FROM pg_indexes WHERE schemaname = 'public' ORDER BY indexname");
  std::vector<std::string> out;
  for (int i = 0; i < PQntuples(r); ++i) out.push_back(PQgetvalue(r, i, 0));
  PQclear(r);
  PQfinish(c);
  return out;
}

// The restore fills the new year database before it builds the indexes
// that refuse no row: the year file has every index of its tables.
TEST_F(BackupPgTest, RestoreOnTheServerKeepsEveryIndex) {
  office_.CreateAndSignIn("PG");
  Fill(office_.Db());
  const std::vector<std::string> before = IndexesOf(Office::kDb);
  ASSERT_GE(before.size(), 3u);
  {
    CVyMDBBak bak(office_.Db());
    ASSERT_TRUE(bak.Backup(Bak("indexes")));
  }
  Scramble(office_.Db());
  {
    CVyMDBBak bak(office_.Db());
    ASSERT_TRUE(bak.Restore(Bak("indexes"), 2));
  }
  EXPECT_EQ(before, IndexesOf(Office::kDb));
  EXPECT_EQ(kBigRows, GetSqlInt(office_.Db(), "Select Count(*) From Big"));
}

// Another workstation writes while the backup runs: the file holds the
// year file as it was when the backup began, every table alike, although
// the large table is read on several connections at once.
TEST_F(BackupPgTest, BackupOnTheServerHoldsOneMomentWhileAnotherWorkstationWrites) {
  office_.CreateAndSignIn("PG");
  Fill(office_.Db());
  const AdminTest::Dump before = AdminTest::DumpAll(office_.Db());
  CVyDatabase other;
  ASSERT_TRUE(other.OpenEx(pgadmin::Connect("PG", Office::kDb)));
  int clients = 0;
  bool wrote = false;
  CVyMDBBak bak(office_.Db());
  bak.m_nBlockKeys = 512;
  bak.m_nReaders = 3;
  bak.m_progress = [&](const std::string& table, int64_t rows) {
    if (vy::GbkUpper(table) == "BIG") {
      if (rows < kBigRows) clients = std::max(clients, pgadmin::ClientsOf(Office::kDb));
      return;
    }
    if (wrote) return;
    wrote = true;
    // One write over a table already in the file and one still to come.
    other.BeginTrans();
    AdminTest::Exec(&other, {"Update SysTab Set NA='新单位'", "Delete From Big Where A<1000",
                             "Insert Into Big(A,B,C) Values(-5,'new',5)", "Update KindTab Set N2=N2+1"});
    ASSERT_TRUE(other.CommitTrans());
  };
  ASSERT_TRUE(bak.Backup(Bak("moment")));
  ASSERT_TRUE(wrote);
  // The backup's connection, the other workstation's and the readers'.
  EXPECT_GE(clients, 5);
  other.Close();

  office_.CreateAndSignIn("MQIS");
  CVyMDBBak restore(office_.Db());
  ASSERT_TRUE(restore.Restore(Bak("moment"), 2));
  EXPECT_EQ(AdminTest::AsRestored(before), AdminTest::DumpAll(office_.Db()));
}

// Another workstation keeps the year file open: the restore is refused as
// the drop of the year file is, nothing is left on the server, and once it
// has gone the restore goes through.
TEST_F(BackupPgTest, RestoreOnTheServerIsRefusedWhileAnotherWorkstationUsesTheYearFile) {
  office_.CreateAndSignIn("PG");
  Fill(office_.Db());
  {
    CVyMDBBak bak(office_.Db());
    ASSERT_TRUE(bak.Backup(Bak("inuse")));
  }
  AdminTest::Exec(office_.Db(), {"Delete From Big"});
  const AdminTest::Dump before = AdminTest::DumpAll(office_.Db());
  auto other = std::make_unique<CVyDatabase>();
  ASSERT_TRUE(other->OpenEx(pgadmin::Connect("PG", Office::kDb)));
  vy::test::Messages().Push(vy::ui::Answer::Ok);
  CVyMDBBak bak(office_.Db());
  EXPECT_FALSE(bak.Restore(Bak("inuse"), 2));
  EXPECT_EQ(std::vector<std::string>{std::string("执行下列SQL语句时出错！\nDrop Database ") + Office::kDb},
            vy::test::Messages().Texts());
  ASSERT_TRUE(office_.Db()->IsOpen());
  EXPECT_EQ(before, AdminTest::DumpAll(office_.Db()));
  EXPECT_EQ(std::vector<std::string>{Office::kDb}, ServerDatabases());
  other.reset();
  EXPECT_TRUE(bak.Restore(Bak("inuse"), 2));
  EXPECT_EQ(kBigRows, GetSqlInt(office_.Db(), "Select Count(*) From Big"));
  EXPECT_EQ(std::vector<std::string>{Office::kDb}, ServerDatabases());
}

// A temporary database that a killed restore left is no year file to the
// program, and the next replacement drops it; one that a replacement under
// way is filling stays until that one ends.
TEST_F(BackupPgTest, TemporaryDatabasesAreHiddenAndOnlyAbandonedOnesDropped) {
  office_.CreateAndSignIn("PG");
  const std::string left = std::string(Office::kDb) + "~new~999999~1";
  {
    CVyDatabase master;
    ASSERT_TRUE(master.OpenEx(pgadmin::Connect("PG")));
    PGconn* raw = nullptr;
    const std::string uri = pgadmin::kServer->Uri();
    const char* keys[] = {"dbname", "dbname", "user", nullptr};
    const char* vals[] = {uri.c_str(), "postgres", "postgres", nullptr};
    raw = PQconnectdbParams(keys, vals, 1);
    PQclear(PQexec(raw, ("CREATE DATABASE \"" + left + "\"").c_str()));
    PQfinish(raw);
    ASSERT_EQ((std::vector<std::string>{Office::kDb, left}), ServerDatabases());
    EXPECT_EQ(0, GetSqlInt(&master, "Select Count(*) From sysdatabases Where name Like '%new%'"));
  }
  office_.Db()->Close();
  const std::string connect = pgadmin::Connect("PG", Office::kDb);
  std::unique_ptr<vy::sql::DatabaseReplacement> first = vy::sql::Connection::BeginReplaceDatabase(connect);
  std::vector<std::string> now = ServerDatabases();
  EXPECT_EQ(2u, now.size());
  EXPECT_EQ(now.end(), std::find(now.begin(), now.end(), left));
  EXPECT_NE(now.end(), std::find(now.begin(), now.end(), first->temporaryName()));
  // Another year file replaced meanwhile leaves the first one's alone.
  {
    CVyDatabase master;
    ASSERT_TRUE(master.OpenEx(pgadmin::Connect("PG")));
    ASSERT_TRUE(master.ExecSQL("Create Database dld00012025"));
  }
  {
    std::unique_ptr<vy::sql::DatabaseReplacement> second =
        vy::sql::Connection::BeginReplaceDatabase(pgadmin::Connect("PG", "dld00012025"));
    now = ServerDatabases();
    EXPECT_NE(now.end(), std::find(now.begin(), now.end(), first->temporaryName()));
  }
  vy::sql::Connection filled;
  filled.OpenReplacement(connect, *first);
  filled.ExecuteSQL("CREATE TABLE Marker(A INT)");
  filled.Close();
  first->Commit();
  first.reset();
  EXPECT_EQ((std::vector<std::string>{"dld00012025", Office::kDb}), ServerDatabases());
  office_.SignIn("PG");
  EXPECT_EQ(0, GetSqlInt(office_.Db(), "Select Count(*) From Marker"));
  office_.Db()->Close();
  CVyDatabase master;
  ASSERT_TRUE(master.OpenEx(pgadmin::Connect("PG")));
  ASSERT_TRUE(master.ExecSQL("Drop Database dld00012025"));
}

}  // namespace
