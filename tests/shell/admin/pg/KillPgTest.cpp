// A restore onto the server killed at any moment: the test program runs
// itself as a child process that restores into a year database holding
// other data, and kills it with SIGKILL at moments spread over the whole
// run. The year database must then hold exactly the old or exactly the new
// content, and the next start must leave no temporary database behind.
#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <cstdlib>
#include <sstream>

#include "shell/admin/VyMDBBak.h"
#include "tests/shell/admin/pg/PgAdminFixture.h"

namespace {

using pgadmin::kServer;

constexpr int kCustomers = 3000;
constexpr int kMoments = 24;
constexpr const char* kYear = "dld00012026";
// The old content, kept as a template to start each run from; no year file
// to the program.
constexpr const char* kOld = "kill~old";

class CustomerModule : public CVyDataType {
 public:
  CustomerModule() { m_nModuleIndex = 3; }
  void CreateTables(CVyDatabase* db) override {
    if (!TableExists(db, "UserInfo"))
      db->ExecSQL("CREATE TABLE UserInfo(HO CHAR(8),HA CHAR(20),ADR CHAR(30),DLY INT,GDF NUMERIC(12,2))");
    if (!TableExists(db, "DLDF")) db->ExecSQL("CREATE TABLE DLDF(HO CHAR(8),MT CHAR(6),DL NUMERIC(14,3),JE NUMERIC(14,2))");
  }
};

struct Program {
  CVyApp app;
  Program() {
    app.m_nProductNo = 14;
    app.m_sDbPrefix = "dld";
    app.m_connect.m_sDataSource = "PG";
    app.m_connect.m_sDatabase = kYear;
    app.AddModule(new CustomerModule, nullptr);
    CVySession& s = app.m_session;
    s.m_sDatabase = kYear;
    s.m_nYear = 2026;
    s.m_nMonth = 3;
    s.m_sUnitName = "城南供电所";
    s.m_sOperatorNo = "101";
    s.m_sOperatorName = "管理员";
  }
  bool SignIn() { return app.m_session.m_db.OpenEx(pgadmin::Connect("PG", kYear)); }
};

double Now() {
  timespec t;
  clock_gettime(CLOCK_MONOTONIC, &t);
  return t.tv_sec + t.tv_nsec / 1e9;
}

// A statement past the layer, on the server's own database.
std::string Raw(const std::string& sql) {
  const std::string uri = kServer->Uri();
  const char* keys[] = {"dbname", "dbname", "user", nullptr};
  const char* vals[] = {uri.c_str(), "postgres", "postgres", nullptr};
  PGconn* c = PQconnectdbParams(keys, vals, 1);
  PQsetNoticeProcessor(c, [](void*, const char*) {}, nullptr);
  PGresult* r = PQexec(c, sql.c_str());
  std::string out = PQresultStatus(r) == PGRES_TUPLES_OK && PQntuples(r) > 0 ? PQgetvalue(r, 0, 0)
                    : PQresultStatus(r) == PGRES_COMMAND_OK                 ? ""
                                                                            : PQerrorMessage(c);
  PQclear(r);
  PQfinish(c);
  return out;
}

// The year databases and the temporary ones, without the kept old content.
std::vector<std::string> Databases() {
  std::vector<std::string> r = pgadmin::ServerDatabases();
  r.erase(std::remove(r.begin(), r.end(), kOld), r.end());
  return r;
}

}  // namespace

// What the child process does; skipped unless the parent started it.
TEST(KillPgChild, Run) {
  const char* mode = std::getenv("VY_KILL_CHILD");
  if (!mode) GTEST_SKIP() << "run by the kill tests only";
  setenv("VYDL_DATA_DIR", std::getenv("VY_KILL_DATA"), 1);
  kServer->AddDataSource("PG");
  Program p;
  ASSERT_TRUE(p.SignIn());
  if (std::string(mode) == "restore") {
    CVyMDBBak bak(p.app.m_session.GetDb());
    ASSERT_TRUE(bak.Restore(vy::DataDir() + "/copy.bak", 2));
  }
  // "start": signing in is all; the first use of the server clears leftovers.
  p.app.m_session.m_db.Close();
}

class KillPgTest : public testing::Test {
 protected:
  static void SetUpTestSuite() {
    dir_ = new vy::test::ScopedDataDir;
    kServer->AddDataSource("PG");
    program_ = new Program;
    CVyApp& app = program_->app;
    Raw(std::string("DROP DATABASE IF EXISTS ") + kYear + " WITH (FORCE)");
    {
      CVyDatabase master;
      ASSERT_TRUE(master.OpenEx(pgadmin::Connect("PG")));
      ASSERT_TRUE(master.ExecSQL(std::string("Create Database ") + kYear));
    }
    ASSERT_TRUE(program_->SignIn());
    CVyDatabase* db = app.m_session.GetDb();
    app.CreateSystemTables(db);
    app.InsertDefaultRows(db, 2026);
    db->BeginTrans();
    {
      vy::sql::BulkInsert u(*db, "UserInfo", {"HO", "HA", "ADR", "DLY", "GDF"});
      vy::sql::BulkInsert d(*db, "DLDF", {"HO", "MT", "DL", "JE"});
      for (int c = 0; c < kCustomers; ++c) {
        const std::string ho = vy::Format("%08d", c + 1);
        u.SetText(0, ho);
        u.SetText(1, vy::Format("用户%d", c));
        u.SetText(2, vy::Format("城南路%d号", c % 999));
        u.SetInt(3, c % 5000);
        u.SetDouble(4, (c % 10000) / 100.0);
        u.Add();
        for (int m = 1; m <= 3; ++m) {
          d.SetText(0, ho);
          d.SetText(1, vy::Format("2026%02d", m));
          d.SetDouble(2, (c % 1000) + m / 8.0);
          d.SetDouble(3, (c % 300) + 0.37);
          d.Add();
        }
      }
      u.Flush();
      d.Flush();
    }
    ASSERT_TRUE(db->CommitTrans());
    {
      CVyMDBBak bak(db);
      ASSERT_TRUE(bak.Backup(vy::DataDir() + "/copy.bak"));
    }
    for (const char* sql : {"Delete From UserInfo", "Delete From DLDF Where MT<>'202602'",
                            "Insert Into UserInfo(HO,HA,DLY) Values('99999999','其他',1)",
                            "Update SysTab Set NA='旧单位'"})
      ASSERT_TRUE(db->ExecSQL(sql));
    old_ = new std::string(Dump());
    db->Close();
    WaitForNoOtherClients();
    ASSERT_EQ("", Raw(std::string("CREATE DATABASE \"") + kOld + "\" TEMPLATE " + kYear));
  }
  static void TearDownTestSuite() {
    Raw(std::string("DROP DATABASE IF EXISTS \"") + kOld + "\"");
    Raw(std::string("DROP DATABASE IF EXISTS ") + kYear + " WITH (FORCE)");
    delete program_;
    delete old_;
    delete dir_;
  }

  static std::string Dump() {
    CVyDatabase db;
    if (!db.OpenEx(pgadmin::Connect("PG", kYear))) return "cannot open";
    std::ostringstream out;
    for (auto& [name, t] : AdminTest::DumpAll(&db)) {
      out << name << ":";
      for (int k : t.kinds) out << k << ",";
      out << "\n";
      for (auto& r : t.rows) out << r << "\n";
    }
    return out.str();
  }

  // A killed process's server sessions end once they see it gone (one may
  // first finish its statement); the next start comes after that.
  static void WaitForNoOtherClients() {
    for (int i = 0; i < 500; ++i) {
      if (Raw("SELECT count(*) FROM pg_stat_activity WHERE backend_type = 'client backend' "
              "AND pid <> pg_backend_pid()") == "0")
        return;
      usleep(20000);
    }
    ADD_FAILURE() << "the server sessions of a killed process did not end";
  }

  static void PutOldBack() {
    WaitForNoOtherClients();
    ASSERT_EQ("", Raw(std::string("DROP DATABASE IF EXISTS ") + kYear + " WITH (FORCE)"));
    ASSERT_EQ("", Raw(std::string("CREATE DATABASE ") + kYear + " TEMPLATE \"" + kOld + "\""));
  }

  static int RunChild(const std::string& mode, double kill = -1) {
    pid_t pid = fork();
    if (pid == 0) {
      setenv("VY_KILL_CHILD", mode.c_str(), 1);
      setenv("VY_KILL_DATA", vy::DataDir().c_str(), 1);
      int null = open("/dev/null", O_WRONLY);
      dup2(null, 1);
      execl("/proc/self/exe", "kill-child", "--gtest_filter=KillPgChild.Run", static_cast<char*>(nullptr));
      _exit(127);
    }
    if (kill >= 0) {
      timespec t{static_cast<time_t>(kill), static_cast<long>((kill - static_cast<time_t>(kill)) * 1e9)};
      nanosleep(&t, nullptr);
      ::kill(pid, SIGKILL);
    }
    int status = 0;
    waitpid(pid, &status, 0);
    return status;
  }

  static vy::test::ScopedDataDir* dir_;
  static Program* program_;
  static std::string* old_;
};

vy::test::ScopedDataDir* KillPgTest::dir_ = nullptr;
Program* KillPgTest::program_ = nullptr;
std::string* KillPgTest::old_ = nullptr;

TEST_F(KillPgTest, RestoreKilledAtAnyMomentLeavesTheOldOrTheNewYearDatabase) {
  PutOldBack();
  const double start = Now();
  ASSERT_EQ(0, RunChild("restore"));
  const double length = Now() - start;
  const std::string restored = Dump();
  ASSERT_NE(*old_, restored);
  int olds = 0, news = 0;
  for (int k = 0; k < kMoments; ++k) {
    SCOPED_TRACE("killed at moment " + std::to_string(k));
    PutOldBack();
    // Evenly over the run and a little past it; the last two well after
    // its end, for a run slowed by a busy machine.
    const double at = k < kMoments - 2 ? length * 1.3 * k / (kMoments - 3) : length * (k == kMoments - 2 ? 2 : 4);
    const int status = RunChild("restore", at);
    ASSERT_TRUE(WIFSIGNALED(status) || (WIFEXITED(status) && WEXITSTATUS(status) == 0)) << status;
    WaitForNoOtherClients();
    ASSERT_EQ(0, RunChild("start"));
    const std::string now = Dump();
    EXPECT_TRUE(now == *old_ || now == restored);
    (now == *old_ ? olds : news)++;
    EXPECT_EQ(std::vector<std::string>{kYear}, Databases());
  }
  EXPECT_GT(olds, 0);
  EXPECT_GT(news, 0);
}
