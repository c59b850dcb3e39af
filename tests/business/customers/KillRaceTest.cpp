// The customer operations of many steps killed with SIGKILL at moments
// spread over their run, and two workstations racing on one customer
// list: each customer ends either as it was or as the whole step leaves
// it, and no step counts twice.
#include <signal.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <map>

#include "tests/business/customers/CustomersFixture.h"
#include "tests/support/YearFileCopy.h"

namespace {

constexpr int kMoments = 10;

double Now() {
  timespec t;
  clock_gettime(CLOCK_MONOTONIC, &t);
  return t.tv_sec + t.tv_nsec / 1e9;
}

// Messages of a child process: answered, never shown.
struct Quiet : vy::ui::MessageSink {
  vy::ui::Answer Show(const vy::ui::Message& m) override {
    return m.buttons == vy::ui::Buttons::YesNo ? vy::ui::Answer::Yes : vy::ui::Answer::Ok;
  }
};

class KillRaceTest : public CustomersTest {
 protected:
  // Each customer's versions and log rows.
  std::map<std::string, std::string> PerCustomer() {
    std::map<std::string, std::string> out;
    CVyDbRd rd(1, 0, 4, &db());
    EXPECT_TRUE(rd.OpenSql("Select BCl,HO,BState,T0,T1 From UserInfo Order By HO,BCl"));
    for (; !rd.IsEOF(); rd.MoveNext())
      out[rd.m_sValues[0]] += vy::Format("%d:%s:%s:%s;", rd.m_nValues[0], rd.m_sValues[1].c_str(),
                                         rd.m_sValues[2].c_str(), rd.m_sValues[3].c_str());
    CVyDbRd log(1, 0, 2, &db());
    EXPECT_TRUE(log.OpenSql("Select BCl,HO,CL From TXInfo Order By HO,BCl,CL"));
    for (; !log.IsEOF(); log.MoveNext())
      out[log.m_sValues[0]] += vy::Format("L%d:%s;", log.m_nValues[0], log.m_sValues[1].c_str());
    return out;
  }

  // Runs op in a child process on its own connection, killed after kill
  // seconds (negative: never); its wait status.
  // A workstation of its own: a child process with its own connection.
  pid_t Workstation(const std::function<void()>& op) {
    const pid_t pid = fork();
    if (pid == 0) {
      static Quiet quiet;
      vy::ui::Install(&quiet);
      vy::test::MarkWorkstation();
      if (!db().OpenEx((std::string("DSN=") + vy::test::Dsn() + ";DATABASE=") + kYear)) _exit(100);
      op();
      db().Close();
      _exit(0);
    }
    return pid;
  }
  int Child(const std::function<void()>& op, double kill = -1) {
    const pid_t pid = Workstation(op);
    if (kill >= 0) {
      timespec t{static_cast<time_t>(kill), static_cast<long>((kill - static_cast<time_t>(kill)) * 1e9)};
      nanosleep(&t, nullptr);
      ::kill(pid, SIGKILL);
    }
    int status = 0;
    waitpid(pid, &status, 0);
    return status;
  }

  // Kills op at moments over its run; every customer must be as before or
  // as after the whole run.
  void KillAtEveryMoment(const std::function<void()>& op) {
    const auto before = PerCustomer();
    db().Close();
    vy::test::KeepYearFile(kYear, "before");
    const double start = Now();
    ASSERT_EQ(Child(op), 0);
    const double length = Now() - start;
    ASSERT_TRUE(db().OpenEx((std::string("DSN=") + vy::test::Dsn() + ";DATABASE=") + kYear));
    const auto after = PerCustomer();
    db().Close();
    ASSERT_NE(before, after);
    int untouched = 0, whole = 0;
    for (int k = 0; k < kMoments; ++k) {
      SCOPED_TRACE("killed at moment " + std::to_string(k));
      vy::test::PutBackYearFile(kYear, "before");
      // Evenly over the run and a little past it; the last not killed, so
      // that a whole run is seen however busy the machine is.
      const double at = k < kMoments - 1 ? length * 1.2 * k / (kMoments - 2) : -1;
      const int status = Child(op, at);
      ASSERT_TRUE(WIFSIGNALED(status) || (WIFEXITED(status) && WEXITSTATUS(status) == 0)) << status;
      EXPECT_EQ("ok", vy::test::CheckYearFile(kYear));
      ASSERT_TRUE(db().OpenEx((std::string("DSN=") + vy::test::Dsn() + ";DATABASE=") + kYear));
      const auto now = PerCustomer();
      db().Close();
      ASSERT_EQ(now.size(), after.size());
      int changed = 0;
      for (const auto& [ho, rows] : now) {
        const bool old = before.count(ho) && before.at(ho) == rows;
        EXPECT_TRUE(old || after.at(ho) == rows) << ho << " " << rows;
        changed += old ? 0 : 1;
      }
      untouched += changed == 0, whole += now == after;
    }
    EXPECT_GT(untouched, 0);
    EXPECT_GT(whole, 0);
    vy::test::PutBackYearFile(kYear, "before");
    ASSERT_TRUE(db().OpenEx((std::string("DSN=") + vy::test::Dsn() + ";DATABASE=") + kYear));
  }

  // n customers in use since 2025, each with a settled charge record.
  void AddCustomers(int n, int state = 1) {
    ASSERT_TRUE(db().BeginTrans());
    for (int i = 1; i <= n; ++i) {
      const std::string ho = vy::Format("%06d", i);
      AddCustomer(ho, vy::Format("11001%02d", i % 100), 0, state, state ? "202503" : "");
      if (state) AddLogRow(ho, 0, 1);
    }
    ASSERT_TRUE(db().CommitTrans());
    Exec("Insert Into CBBook(MT,BKO) Values('04','11001')");
  }
};

TEST_F(KillRaceTest, KilledSplitLeavesAllOrNothing) {
  AddCustomers(3000);
  KillAtEveryMoment([] { CUserInfoRec::SplitAllAtMonth("202605"); });
}

TEST_F(KillRaceTest, KilledStepsLeaveEachCustomerWhole) {
  AddCustomers(200);
  std::vector<std::string> list;
  for (int i = 1; i <= 200; ++i) list.push_back(vy::Format("%06d", i));
  {
    SCOPED_TRACE("close");
    KillAtEveryMoment([&] { CUserInfoRec::Close(list); });
  }
  {
    SCOPED_TRACE("change");
    KillAtEveryMoment([&] { CUserInfoRec::StartChange(list); });
  }
  // Broken chains: an unaudited version in the middle with its log row.
  ASSERT_TRUE(db().BeginTrans());
  for (const auto& ho : list) {
    Exec("Update UserInfo Set BCl=2 Where HO='" + ho + "'");
    AddCustomer(ho, "1100101", 0, 1, "202501");
    AddCustomer(ho, "1100101", 1, 0, "");
    AddLogRow(ho, 1, 6);
  }
  ASSERT_TRUE(db().CommitTrans());
  {
    SCOPED_TRACE("repair");
    KillAtEveryMoment([&] {
      for (const auto& ho : list) CUserInfoRec::Repair(ho);
    });
  }
}

TEST_F(KillRaceTest, TwoWorkstationsNeverCountTwice) {
  AddCustomers(150, 0);
  std::vector<std::string> list;
  for (int i = 1; i <= 150; ++i) list.push_back(vy::Format("%06d", i));
  db().Close();
  auto race = [&](const std::function<void()>& op) {
    pid_t pids[2];
    for (pid_t& pid : pids) pid = Workstation(op);
    for (pid_t pid : pids) {
      int status = 0;
      ASSERT_EQ(waitpid(pid, &status, 0), pid);
      ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
    }
  };
  race([&] { CUserInfoRec::Archive("5", list); });
  race([&] { CUserInfoRec::StartChange(list); });
  race([&] {
    for (int i = 0; i < 40; ++i) {
      CDlTrans trans(&db());
      CUserInfoRec u;
      u.Reset();
      u.HO = CUserInfoRec::GetNextCustomerNumber(&db());
      u.KO = CUserInfoRec::GetNextCardNumber("11002", &db());
      if (!ExecSqlOn(&db(), u.GetInsertSql()) || !trans.Commit()) _exit(3);
    }
  });
  ASSERT_TRUE(db().OpenEx((std::string("DSN=") + vy::test::Dsn() + ";DATABASE=") + kYear));
  EXPECT_EQ(Count("Select Count(*) From TXInfo Where CL='1'"), 150);
  EXPECT_EQ(Count("Select Count(*) From TXInfo Where CL='6'"), 150);
  EXPECT_EQ(Count("Select Count(*) From UserInfo Where BState='0' And HO<='000150'"), 150);
  EXPECT_EQ(Count("Select Count(*) From UserInfo Where HO>'000150'"), 80);
  EXPECT_EQ(Count("Select Count(Distinct HO) From UserInfo Where HO>'000150'"), 80);
  EXPECT_EQ(Count("Select Count(Distinct KO) From UserInfo Where KO Like '11002%'"), 80);
  EXPECT_EQ(Str("Select Max(KO) From UserInfo Where KO Like '11002%'"), "1100280");
  EXPECT_EQ(Chain("000099"), "0:1:202605:;1:0::;");
}

}  // namespace
