// The renumbering of every customer killed at any moment, and run by two
// workstations at once: the test program runs itself as child processes
// that renumber the same year file. The year file must then be whole (the
// engine's check and every table read) and hold exactly the old or exactly
// the renumbered content; two runs at once renumber once.
#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <cstdlib>
#include <memory>

#include "business/customers/HoMaintain.h"
#include "business/model/DlParams.h"
#include "business/model/DlSchema.h"
#include "common/VyDbRd.h"
#include "platform/paths/Paths.h"
#include "platform/text/Gbk.h"
#include "shell/VyApp.h"
#include "tests/support/TestSupport.h"
#include "tests/support/YearFileCopy.h"

namespace {

using vy::Format;
using vy::test::CheckYearFile;

constexpr int kCustomers = 1500;
constexpr int kMoments = 16;
constexpr const char* kYear = "dld00012026";

double Now() {
  timespec t;
  clock_gettime(CLOCK_MONOTONIC, &t);
  return t.tv_sec + t.tv_nsec / 1e9;
}

struct Program {
  CVyApp app;
  Program() {
    app.m_nProductNo = 14;
    app.m_sDbPrefix = "dld";
    app.m_connect.m_sDataSource = vy::test::Dsn();
    vy::test::UseTestLogin(app.m_connect.m_sUserName);
    app.InstallAccess();
    app.m_session.SetSignIn(kYear, "101");
    app.m_session.m_nYear = 2026;
  }
  bool SignIn() { return app.m_session.m_db.OpenEx((std::string("DSN=") + vy::test::Dsn() + ";DATABASE=") + kYear); }
};

// Every table that names a customer, its numbers in order.
std::string Dump() {
  CVyDatabase db;
  if (!db.OpenEx((std::string("DSN=") + vy::test::Dsn() + ";DATABASE=") + kYear)) return "cannot open";
  std::string out;
  for (const char* sql :
       {"Select HO,JO,MBO From UserInfo Order By HO,BCl", "Select HO,JO From DLDF Order By HO,MT",
        "Select HO,JO From DLDFPer Order By HO,MT", "Select HO From UserPsd Order By HO", "Select HO From TXInfo Order By HO",
        "Select HO,JO From YSBook Order By HO", "Select HO From BJDL Order By HO", "Select JO From UserRest Order By JO"}) {
    int n = 1;
    for (const char* c = sql; *c && std::string(c, 5) != " From"; ++c) n += *c == ',';
    CVyDbRd rd(0, 0, n, &db);
    if (!rd.OpenSql(sql)) return "cannot read";
    for (; !rd.IsEOF(); rd.MoveNext())
      for (int i = 0; i < n; ++i) out += rd.m_sValues[i] + (i + 1 < n ? "|" : "\n");
    out += "--\n";
  }
  return out;
}

}  // namespace

// What a child process does; skipped unless the parent started it.
TEST(RenumberChild, Run) {
  const char* data = std::getenv("VY_RENUMBER_DATA");
  if (!data) GTEST_SKIP() << "run by the renumbering kill tests only";
  setenv("VYDL_DATA_DIR", data, 1);
  Program p;
  ASSERT_TRUE(p.SignIn());
  ASSERT_TRUE(RenumberCustomers("000001", &p.app.m_session.m_db));
  p.app.m_session.m_db.Close();
}

class RenumberKillTest : public testing::Test {
 protected:
  static void SetUpTestSuite() {
    dir_ = new vy::test::ScopedDataDir;
    {
      Program p;
      CVyDatabase master;
      ASSERT_TRUE(master.OpenEx((std::string("DSN=") + vy::test::Dsn())));
      ASSERT_TRUE(master.ExecSQL(std::string("Create Database ") + kYear));
      master.Close();
      ASSERT_TRUE(p.SignIn());
      CVyDatabase& db = p.app.m_session.m_db;
      p.app.CreateSystemTables(&db);
      CDlParams params;
      CreateBusinessTables(&db, params);
      db.BeginTrans();
      // Every second number free; each customer has a row in every table
      // and the next one's number as its main meter.
      for (int c = 0; c < kCustomers; ++c) {
        const std::string ho = Format("%06d", 2 * c + 2), next = Format("%06d", 2 * c + 4);
        for (const std::string& sql : {
                 Format("INSERT INTO UserInfo(BCl,HO,KO,JO,MBO,BState,T0,T1) VALUES(0,'%s','01001','%s','%s','1','202601','')",
                        ho.c_str(), ho.c_str(), next.c_str()),
                 Format("INSERT INTO DLDF(HO,KO,JO,MT) VALUES('%s','01001','%s','202603')", ho.c_str(), ho.c_str()),
                 Format("INSERT INTO DLDFPer(HO,JO,MT,DJCL) VALUES('%s','%s','202603','01')", ho.c_str(), ho.c_str()),
                 Format("INSERT INTO UserPsd(HO,Psd,T) VALUES('%s','x','20260101')", ho.c_str()),
                 Format("INSERT INTO TXInfo(BCl,HO,T,CL,OPNO) VALUES(0,'%s','20260101','1','101')", ho.c_str()),
                 Format("INSERT INTO YSBook(JO,T,FPO,HO,MT,Rn,F,MY,OPNO0,OPNO1) VALUES('%s','0301','','%s','202603',%d,-2,"
                        "1,'101','')",
                        ho.c_str(), ho.c_str(), c + 1),
                 Format("INSERT INTO BJDL(MT,HO) VALUES('202601','%s')", ho.c_str()),
                 Format("INSERT INTO UserRest(JO,DfRest) VALUES('%s',1)", ho.c_str())})
          ASSERT_TRUE(db.ExecSQL(sql)) << sql;
      }
      ASSERT_TRUE(db.CommitTrans());
      db.Close();
    }
    old_ = new std::string(Dump());
    vy::test::KeepYearFile(kYear, "old");
  }
  static void TearDownTestSuite() {
    delete old_;
    vy::test::DropServerDatabases();
    delete dir_;
  }

  // Starts a child that renumbers; kill: seconds after which it is killed
  // (negative: never). Its pid.
  static pid_t StartChild(double kill = -1) {
    pid_t pid = fork();
    if (pid == 0) {
      setenv("VY_RENUMBER_DATA", vy::DataDir().c_str(), 1);
      int null = open("/dev/null", O_WRONLY);
      dup2(null, 1);
      execl("/proc/self/exe", "renumber-child", "--gtest_filter=RenumberChild.Run", static_cast<char*>(nullptr));
      _exit(127);
    }
    if (kill >= 0) {
      timespec t{static_cast<time_t>(kill), static_cast<long>((kill - static_cast<time_t>(kill)) * 1e9)};
      nanosleep(&t, nullptr);
      ::kill(pid, SIGKILL);
    }
    return pid;
  }
  static int Wait(pid_t pid) {
    int status = 0;
    waitpid(pid, &status, 0);
    return status;
  }

  static vy::test::ScopedDataDir* dir_;
  static std::string* old_;
};

vy::test::ScopedDataDir* RenumberKillTest::dir_ = nullptr;
std::string* RenumberKillTest::old_ = nullptr;

TEST_F(RenumberKillTest, KilledAtAnyMomentLeavesTheOldOrTheRenumberedYearFile) {
  vy::test::PutBackYearFile(kYear, "old");
  const double start = Now();
  ASSERT_EQ(0, Wait(StartChild()));
  const double length = Now() - start;
  const std::string renumbered = Dump();
  ASSERT_NE(*old_, renumbered);
  int olds = 0, news = 0;
  for (int k = 0; k < kMoments; ++k) {
    SCOPED_TRACE("killed at moment " + std::to_string(k));
    vy::test::PutBackYearFile(kYear, "old");
    // The last not killed: a whole run however busy the machine is.
    const double at = k < kMoments - 1 ? length * 1.2 * k / (kMoments - 2) : -1;
    const int status = Wait(StartChild(at));
    ASSERT_TRUE(WIFSIGNALED(status) || (WIFEXITED(status) && WEXITSTATUS(status) == 0)) << status;
    EXPECT_EQ("ok", CheckYearFile(kYear));
    const std::string now = Dump();
    EXPECT_TRUE(now == *old_ || now == renumbered);
    (now == *old_ ? olds : news)++;
  }
  EXPECT_GT(olds, 0);
  EXPECT_GT(news, 0);
}

TEST_F(RenumberKillTest, TwoWorkstationsAtOnceRenumberOnce) {
  vy::test::PutBackYearFile(kYear, "old");
  ASSERT_EQ(0, Wait(StartChild()));
  const std::string once = Dump();
  vy::test::PutBackYearFile(kYear, "old");
  const pid_t a = StartChild(), b = StartChild();
  EXPECT_EQ(0, Wait(a));
  EXPECT_EQ(0, Wait(b));
  EXPECT_EQ("ok", CheckYearFile(kYear));
  EXPECT_EQ(Dump(), once);
}
