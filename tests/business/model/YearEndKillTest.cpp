// The carry-forward and the customer-number applier in a real child
// process killed with SIGKILL at moments spread over its run, and two
// children racing the same step. The year file must then be whole (the
// engine's check and every table read) and hold exactly the old or exactly
// the new rows; a
// carry-forward run again after a kill gives the rows of one whole run, and
// two racing children leave the rows of one.
#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <cstdlib>
#include <functional>

#include "business/model/DlApply.h"
#include "business/model/DlCarry.h"
#include "business/model/DlParams.h"
#include "tests/business/model/BusinessFixture.h"
#include "tests/platform/sqlserver/Fixture.h"
#include "tests/support/YearFileCopy.h"

namespace {

constexpr int kCustomers = 3000;
constexpr int kMoments = 16;

double Now() {
  timespec t;
  clock_gettime(CLOCK_MONOTONIC, &t);
  return t.tv_sec + t.tv_nsec / 1e9;
}

class YearEndKill : public BusinessTest {
 protected:
  void SetUp() override {
    BusinessTest::SetUp();
    CVyDatabase& s = MakePreviousYear();
    ASSERT_TRUE(s.BeginTrans());
    for (int b = 0; b < kCustomers / 100; ++b)
      ASSERT_TRUE(s.ExecSQL(vy::Format("INSERT INTO KBook(KNO,NA) VALUES('%05d','本%d')", b + 100, b)));
    for (int i = 0; i < kCustomers; ++i) {
      const std::string ho = vy::Format("%08d", i + 1), ko = vy::Format("%05d%03d", i / 100 + 100, i % 100);
      AddCustomer(ho, ko, 0, i % 7 == 0 ? 2 : 1, "202501", i % 7 == 0 ? "202512" : "", "", "", &s);
      for (const char* mt : {"202511", "202512"}) {
        AddCharge(ho, ko, mt, 100 + i % 50, 0, &s);
        ASSERT_TRUE(s.ExecSQL(vy::Format("INSERT INTO DLDFPer(HO,KO,JO,MT,DJCL,DL) VALUES('%s','%s','%s','%s','01',5)",
                                         ho.c_str(), ko.c_str(), ho.c_str(), mt)));
      }
      ASSERT_TRUE(s.ExecSQL(vy::Format("INSERT INTO YSBook(JO,T,FPO,HO,MT,Rn,F,MY,OPNO0,OPNO1) VALUES('%s','1201','',"
                                       "'','202512',%d,1,%d,'101','101')",
                                       ho.c_str(), i + 1, 10 + i % 9)));
      ASSERT_TRUE(s.ExecSQL(vy::Format("INSERT INTO UserRest(JO,DfRest) VALUES('%s',%d)", ho.c_str(), i % 5)));
      ASSERT_TRUE(s.ExecSQL(vy::Format("INSERT INTO UserPsd(HO,Psd,T) VALUES('%s','x','20250101')", ho.c_str())));
      ASSERT_TRUE(s.ExecSQL(vy::Format("INSERT INTO BJDL(HO,MT) VALUES('%s','202512')", ho.c_str())));
    }
    ASSERT_TRUE(s.ExecSQL("UPDATE DLDF SET OPNO1='101',CCI='0',OPNO2='',T2='',JBDF=1,DLDF=2,LLDF=0,DJDF=0,DYDL=0,"
                          "QTDF=0,BC1=0,BC2=0"));
    ASSERT_TRUE(s.ExecSQL("UPDATE DLDF SET OPNO2='101',T2='20251120',BC1=1 WHERE MT='202511'"));
    ASSERT_TRUE(s.ExecSQL("INSERT INTO DirSheet(Cl,T,OPNO) VALUES('2','202501','101')"));
    ASSERT_TRUE(s.ExecSQL("INSERT INTO ElPrice(T,KNO,CL,PRI) VALUES('202501','01','0','0.5')"));
    ASSERT_TRUE(s.CommitTrans());
    // The signed-in year file holds customers of its own for the applier.
    ASSERT_TRUE(db().BeginTrans());
    for (int i = 0; i < kCustomers; ++i) {
      const std::string ho = vy::Format("%08d", i + 1), ko = vy::Format("%05d%03d", i / 100 + 100, i % 100);
      AddCustomer(ho, ko, 0, 1, "202601");
      AddCharge(ho, ko, "202601", 10);
      Exec(vy::Format("INSERT INTO YSBook(JO,T,FPO,HO,MT,Rn,F,MY,OPNO0,OPNO1) VALUES('%s','0105','','%s','202601',%d,1,"
                      "5,'101','101')",
                      ho.c_str(), ho.c_str(), i + 1));
    }
    for (int b = 0; b < kCustomers / 100; ++b) Exec(vy::Format("INSERT INTO KBook(KNO,NA) VALUES('%05d','本')", b + 100));
    ASSERT_TRUE(StoreSystemParam(&db(), 0, 6, "8"));
    ASSERT_TRUE(db().CommitTrans());
    db().Close();
    vy::test::KeepYearFile(kYear, "old");
  }

  // The old year file again.
  void Restore() { vy::test::PutBackYearFile(kYear, "old"); }

  std::string Dump() {
    CVyDatabase y;
    if (!y.OpenEx((std::string("DSN=") + vy::test::Dsn() + ";DATABASE=") + kYear)) return "cannot open";
    std::string out;
    auto rows = [&](const std::string& table, const std::string& cols) {
      int n = 2;
      for (char c : cols) n += c == ',';
      CVyDbRd rd(0, 0, n, &y);
      rd.OpenSql("SELECT " + cols + ",Count(*) FROM " + table + " GROUP BY " + cols + " ORDER BY " + cols);
      out += table + ":\n";
      for (; !rd.IsEOF(); rd.MoveNext()) {
        for (int i = 0; i < n; ++i) out += TrimCharSet(rd.m_sValues[i], " ") + "|";
        out += "\n";
      }
    };
    // Counts per key: a row written twice shows as a 2.
    rows("UserInfo", "HO,BCl,KO");
    rows("DLDF", "HO,MT");
    rows("DLDFPer", "HO,MT,DJCL");
    rows("BJDL", "HO,MT");
    rows("UserRest", "JO,DfRest");
    rows("YSBook", "JO,HO,T,F,MY");
    rows("UserPsd", "HO");
    rows("KBook", "KNO");
    rows("DirSheet", "Cl,T");
    rows("SysCsTab", "Cs,CsN,CsVal");
    return out;
  }

  // Starts this program as a child doing mode; kill: seconds after which
  // it is killed (negative: never). The pid is waited for by Wait.
  pid_t Start(const std::string& mode) {
    pid_t pid = fork();
    if (pid == 0) {
      setenv("VY_YEAREND_CHILD", mode.c_str(), 1);
      setenv("VY_YEAREND_DATA", dir_->data().c_str(), 1);
      int null = open("/dev/null", O_WRONLY);
      dup2(null, 1);
      execl("/proc/self/exe", "yearend-child", "--gtest_filter=YearEndChild.Run", static_cast<char*>(nullptr));
      _exit(127);
    }
    return pid;
  }
  static int Wait(pid_t pid, double kill = -1) {
    if (kill >= 0) {
      timespec t{static_cast<time_t>(kill), static_cast<long>((kill - static_cast<time_t>(kill)) * 1e9)};
      nanosleep(&t, nullptr);
      ::kill(pid, SIGKILL);
    }
    int status = 0;
    waitpid(pid, &status, 0);
    return status;
  }
  static bool Ok(int status) { return WIFEXITED(status) && WEXITSTATUS(status) == 0; }

  // Kills the child at `moments` moments over its whole run: the old or the
  // new rows each time, both seen; after returns what is checked after each
  // kill.
  void KillAtEveryMoment(const std::string& mode, const std::function<void(const std::string&)>& after,
                         int moments = kMoments) {
    Restore();
    const std::string old = Dump();
    const double start = Now();
    ASSERT_TRUE(Ok(Wait(Start(mode))));
    const double length = Now() - start;
    const std::string whole = Dump();
    ASSERT_NE(old, whole);
    int olds = 0, news = 0;
    for (int k = 0; k < moments; ++k) {
      SCOPED_TRACE(mode + " killed at moment " + std::to_string(k));
      Restore();
      // The last not killed: a whole run however busy the machine is.
      const double at = k < moments - 1 ? length * 1.2 * k / (moments - 2) : -1;
      const int status = Wait(Start(mode), at);
      ASSERT_TRUE(WIFSIGNALED(status) || Ok(status)) << status;
      EXPECT_EQ("ok", vy::test::CheckYearFile(kYear));
      const std::string now = Dump();
      EXPECT_TRUE(now == old || now == whole);
      (now == old ? olds : news)++;
      after(whole);
    }
    EXPECT_GT(olds, 0);
    EXPECT_GT(news, 0);
  }
};

}  // namespace

// What a child does; skipped unless a test started it.
TEST(YearEndChild, Run) {
  const char* mode = std::getenv("VY_YEAREND_CHILD");
  if (!mode) GTEST_SKIP() << "run by the year-end kill tests only";
  setenv("VYDL_DATA_DIR", std::getenv("VY_YEAREND_DATA"), 1);
  CVyApp app;
  app.m_nProductNo = 14;
  app.m_sDbPrefix = "dld";
  app.m_connect.m_sDataSource = vy::test::Dsn();
  vy::test::UseTestLogin(app.m_connect.m_sUserName);
  app.InstallAccess();
  ASSERT_TRUE(app.m_session.m_db.OpenEx((std::string("DSN=") + vy::test::Dsn() + ";DATABASE=") + "dld00012026"));
  app.m_session.SetSignIn("dld00012026", "101");
  app.m_session.m_nYear = 2026;
  DlRecParams().SetDefaultParams();
  const std::string m = mode;
  bool done = false;
  if (m == "carry") {
    CVyDatabase prev;
    ASSERT_TRUE(prev.OpenEx((std::string("DSN=") + vy::test::Dsn() + ";DATABASE=dld00012025")));
    done = DlCarryForward(0, "1", &prev, &app.m_session.m_db, {});
  } else if (m == "apply") {
    Messages().Push(Ans::Yes);
    Messages().SetFailureHandler([](const std::string&) {});
    done = ApplyCustomerNumberLength(8, 7);
  }
  app.m_session.m_db.Close();
  // 3: the step refused (a racing child did it first).
  if (!done) std::_Exit(3);
}

TEST_F(YearEndKill, CarryForwardKilledAtAnyMomentThenRunAgainGivesOneWholeRun) {
  // On the server a run takes seconds and each kill is followed by a whole
  // run: fewer moments there keep the test within a minute.
  KillAtEveryMoment(
      "carry",
      [&](const std::string& whole) {
        ASSERT_TRUE(Ok(Wait(Start("carry"))));
        EXPECT_EQ(Dump(), whole);
      },
      vy::test::OnServer() ? 6 : kMoments);
}

TEST_F(YearEndKill, CustomerNumberKilledAtAnyMomentIsAllOrNothing) {
  KillAtEveryMoment("apply", [](const std::string&) {});
}

TEST_F(YearEndKill, TwoRacingChildrenDoEachStepOnce) {
  Restore();
  ASSERT_TRUE(Ok(Wait(Start("carry"))));
  const std::string carried = Dump();
  Restore();
  pid_t a = Start("carry"), b = Start("carry");
  EXPECT_TRUE(Ok(Wait(a)));
  EXPECT_TRUE(Ok(Wait(b)));
  EXPECT_EQ("ok", vy::test::CheckYearFile(kYear));
  EXPECT_EQ(Dump(), carried);

  Restore();
  ASSERT_TRUE(Ok(Wait(Start("apply"))));
  const std::string applied = Dump();
  EXPECT_NE(applied.find("0000001"), std::string::npos);
  Restore();
  a = Start("apply"), b = Start("apply");
  const int sa = Wait(a), sb = Wait(b);
  // One applies, the other finds the parameter changed and refuses.
  EXPECT_EQ(Ok(sa) + Ok(sb), 1) << sa << " " << sb;
  EXPECT_EQ("ok", vy::test::CheckYearFile(kYear));
  EXPECT_EQ(Dump(), applied);
}
