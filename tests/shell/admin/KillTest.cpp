// A restore and an import killed at any moment: the test program runs
// itself as a child process that restores (or imports) into a year file
// holding other data, and kills it with SIGKILL at moments spread over the
// whole run. The year file must then open, pass SQLite's integrity check and
// hold exactly the old or exactly the new content, and the next start must
// leave no temporary database behind.
#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <set>
#include <sstream>

#include "shell/admin/InterfaceFile.h"
#include "shell/admin/VyMDBBak.h"
#include "tests/platform/sqlserver/Fixture.h"
#include "tests/shell/admin/AdminFixture.h"

namespace {

using vy::sql::test::IntegrityCheck;

constexpr int kCustomers = 20000;
constexpr int kMoments = 30;
constexpr const char* kYear = "dld00012026";

// The customer register: written to and read from its own exchange file.
class CustomerModule : public CVyDataType {
 public:
  CustomerModule() { m_nModuleIndex = 3; }
  void CreateTables(CVyDatabase* db) override {
    if (!TableExists(db, "UserInfo"))
      db->ExecSQL("CREATE TABLE UserInfo(HO CHAR(8),HA CHAR(20),ADR CHAR(30),DLY INT,GDF NUMERIC(12,2))");
    if (!TableExists(db, "DLDF")) db->ExecSQL("CREATE TABLE DLDF(HO CHAR(8),MT CHAR(6),DL NUMERIC(14,3),JE NUMERIC(14,2))");
  }
  void ExportInterfaceData() override {
    std::ofstream out("users.txt");
    vy::sql::RecordSet rs(GetApp()->m_session.GetDb());
    rs.Open("Select HO,HA,ADR,DLY,GDF From UserInfo");
    for (; !rs.IsEOF(); rs.MoveNext())
      out << rs.GetText(0) << '\t' << rs.GetText(1) << '\t' << rs.GetText(2) << '\t' << rs.GetLong(3) << '\t'
          << rs.GetText(4) << '\n';
  }
  void ImportInterfaceData(const std::string&) override {
    CVyDatabase* db = GetApp()->m_session.GetDb();
    std::ifstream in("users.txt");
    db->BeginTrans();
    vy::sql::BulkInsert ins(*db, "UserInfo", {"HO", "HA", "ADR", "DLY", "GDF"});
    for (std::string line; std::getline(in, line);) {
      std::istringstream f(line);
      for (int c = 0; c < 5; ++c) {
        std::string v;
        std::getline(f, v, '\t');
        ins.SetText(c, v);
      }
      ins.Insert();
    }
    db->CommitTrans();
  }
};

std::string ServerFolderPath() { return vy::DataDir() + "/MQIS"; }
std::string YearFile() { return ServerFolderPath() + "/" + kYear + ".db"; }


void CopyFile(const std::string& from, const std::string& to) {
  std::ifstream in(from, std::ios::binary);
  std::ofstream out(to, std::ios::binary | std::ios::trunc);
  out << in.rdbuf();
}

double Now() {
  timespec t;
  clock_gettime(CLOCK_MONOTONIC, &t);
  return t.tv_sec + t.tv_nsec / 1e9;
}

// The application of a child or of the test: the module and the signed-in
// year file.
struct Program {
  CVyApp app;
  Program() {
    app.m_nProductNo = 14;
    app.m_sDbPrefix = "dld";
    app.m_connect.m_sDataSource = "MQIS";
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
  bool SignIn() { return app.m_session.m_db.OpenEx(std::string("DSN=MQIS;DATABASE=") + kYear); }
};

}  // namespace

// What the child process does; skipped unless the parent started it.
TEST(KillChild, Run) {
  const char* mode = std::getenv("VY_KILL_CHILD");
  if (!mode) GTEST_SKIP() << "run by the kill tests only";
  setenv("VYDL_DATA_DIR", std::getenv("VY_KILL_DATA"), 1);
  Program p;
  ASSERT_TRUE(p.SignIn());
  const std::string m = mode;
  if (m == "restore") {
    CVyMDBBak bak(p.app.m_session.GetDb());
    bak.m_nPartRows = 8192;  // both tables filled in parts on other connections too
    ASSERT_TRUE(bak.Restore(vy::DataDir() + "/copy.bak", 2));
  } else if (m == "import") {
    vy::test::Messages().Push(vy::ui::Answer::Yes);
    ASSERT_EQ(VyImportResult::Imported, ImportInterfaceFile(p.app, vy::DataDir() + "/exchange"));
  }
  // "start": signing in is all; the first use of the folder clears leftovers.
  p.app.m_session.m_db.Close();
}

class KillTest : public testing::Test {
 protected:
  static void SetUpTestSuite() {
    dir_ = new vy::test::ScopedDataDir;
    program_ = new Program;
    CVyApp& app = program_->app;
    {
      CVyDatabase master;
      ASSERT_TRUE(master.OpenEx("DSN=MQIS"));
      ASSERT_TRUE(master.ExecSQL(std::string("Create Database ") + kYear));
    }
    ASSERT_TRUE(program_->SignIn());
    CVyDatabase* db = app.m_session.GetDb();
    app.CreateSystemTables(db);
    app.InsertDefaultRows(db, 2026);
    // The content of the backup copy and of the exchange folder.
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
        u.Insert();
        for (int m = 1; m <= 3; ++m) {
          d.SetText(0, ho);
          d.SetText(1, vy::Format("2026%02d", m));
          d.SetDouble(2, (c % 1000) + m / 8.0);
          d.SetDouble(3, (c % 300) + 0.37);
          d.Insert();
        }
      }
    }
    ASSERT_TRUE(db->CommitTrans());
    {
      CVyMDBBak bak(db);
      ASSERT_TRUE(bak.Backup(vy::DataDir() + "/copy.bak"));
    }
    ASSERT_TRUE(vy::MakeDirs(vy::DataDir() + "/exchange"));
    ASSERT_TRUE(ExportInterface(app, vy::DataDir() + "/exchange"));
    // The other data the year file holds when the restore starts.
    for (const char* sql : {"Delete From UserInfo", "Delete From DLDF Where MT<>'202602'",
                            "Insert Into UserInfo(HO,HA,DLY) Values('99999999','其他',1)",
                            "Update SysTab Set NA='旧单位'"})
      ASSERT_TRUE(db->ExecSQL(sql));
    old_ = new std::string(Dump());
    db->Close();  // the file alone holds the old content now
    CopyFile(YearFile(), vy::DataDir() + "/old.db");
  }
  static void TearDownTestSuite() {
    delete program_;
    delete old_;
    delete dir_;
  }

  // The content of the year file, table by table.
  static std::string Dump() {
    CVyDatabase db;
    if (!db.OpenEx(std::string("DSN=MQIS;DATABASE=") + kYear)) return "cannot open";
    std::ostringstream out;
    for (auto& [name, t] : AdminTest::DumpAll(&db)) {
      out << name << ":";
      for (int k : t.kinds) out << k << ",";
      out << "\n";
      for (auto& r : t.rows) out << r << "\n";
    }
    return out.str();
  }

  // Starts the test program as a child doing mode; kill: seconds after
  // which it is killed (negative: never). Its exit status.
  static int RunChild(const std::string& mode, double kill = -1) {
    pid_t pid = fork();
    if (pid == 0) {
      setenv("VY_KILL_CHILD", mode.c_str(), 1);
      setenv("VY_KILL_DATA", vy::DataDir().c_str(), 1);
      int null = open("/dev/null", O_WRONLY);
      dup2(null, 1);
      execl("/proc/self/exe", "kill-child", "--gtest_filter=KillChild.Run", static_cast<char*>(nullptr));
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

  // Kills the child at moments spread over its whole run, from before the
  // fill to after the swap, and checks the year file after each.
  void KillAtEveryMoment(const std::string& mode) {
    // One whole run gives the new content and the length of a run.
    CopyFile(vy::DataDir() + "/old.db", YearFile());
    const double start = Now();
    ASSERT_EQ(0, RunChild(mode));
    const double length = Now() - start;
    const std::string restored = Dump();
    ASSERT_NE(*old_, restored);
    int olds = 0, news = 0;
    for (int k = 0; k < kMoments; ++k) {
      SCOPED_TRACE(mode + " killed at moment " + std::to_string(k));
      CopyFile(vy::DataDir() + "/old.db", YearFile());
      // Evenly over the run and a little past it; the last two well after
      // its end, for a run slowed by a busy machine.
      const double at = k < kMoments - 2 ? length * 1.3 * k / (kMoments - 3) : length * (k == kMoments - 2 ? 2 : 4);
      const int status = RunChild(mode, at);
      ASSERT_TRUE(WIFSIGNALED(status) || (WIFEXITED(status) && WEXITSTATUS(status) == 0)) << status;
      ASSERT_EQ(0, RunChild("start"));
      EXPECT_EQ("ok", IntegrityCheck(YearFile()));
      const std::string now = Dump();
      EXPECT_TRUE(now == *old_ || now == restored);
      (now == *old_ ? olds : news)++;
      EXPECT_EQ(std::vector<std::string>{std::string(kYear) + ".db"}, AdminTest::DatabaseFiles());
    }
    // The moments covered both sides of the swap.
    EXPECT_GT(olds, 0);
    EXPECT_GT(news, 0);
  }

  static vy::test::ScopedDataDir* dir_;
  static Program* program_;
  static std::string* old_;
};

vy::test::ScopedDataDir* KillTest::dir_ = nullptr;
Program* KillTest::program_ = nullptr;
std::string* KillTest::old_ = nullptr;

TEST_F(KillTest, RestoreKilledAtAnyMomentLeavesTheOldOrTheNewYearFile) { KillAtEveryMoment("restore"); }

TEST_F(KillTest, ImportKilledAtAnyMomentLeavesTheOldOrTheNewYearFile) { KillAtEveryMoment("import"); }
