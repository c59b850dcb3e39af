// A book computation killed with SIGKILL at moments spread over its run,
// and two workstations computing one book at once: the book is always
// wholly as it was or wholly computed, and computed once.
#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <cstdlib>

#include "platform/paths/Paths.h"
#include "tests/business/billing/BillingFixture.h"
#include "tests/support/YearFileCopy.h"

namespace {

double Now() {
  timespec t;
  clock_gettime(CLOCK_MONOTONIC, &t);
  return t.tv_sec + t.tv_nsec / 1e9;
}

}  // namespace

// A workstation computing the book; skipped unless a test started it.
TEST(BillingChild, Run) {
  const char* opno = std::getenv("VY_BILL_CHILD");
  if (!opno) GTEST_SKIP() << "run by the kill and race tests only";
  setenv("VYDL_DATA_DIR", std::getenv("VY_BILL_DATA"), 1);
  CVyApp app;
  app.m_nProductNo = 14;
  app.m_sDbPrefix = "dld";
  app.m_sProgramName = "vydl";
  app.m_connect.m_sDataSource = vy::test::Dsn();
  vy::test::UseTestLogin(app.m_connect.m_sUserName);
  app.InstallAccess();
  if (!app.m_session.m_db.OpenEx((std::string("DSN=") + vy::test::Dsn() + ";DATABASE=dld00012026"))) _exit(100);
  app.m_session.SetSignIn("dld00012026", opno);
  app.m_session.m_nYear = 2026;
  SetBillingParams();
  vy::test::Messages().Push({Ans::Ok, Ans::Ok, Ans::Ok, Ans::Ok});
  bool computed;
  if (std::getenv("VY_BILL_RUN")) {
    // The run of the books as the menu starts it (its commits reach the
    // disk together at its end).
    CDlDfRec::ComputeBooks("202603", {"1100101"});
    computed = GetSqlInt(&app.m_session.m_db, std::string("Select Count(*) From CBBook Where MT='03' And "
                                                          "BKO='1100101' And JF='") +
                                                  opno + "'") == 1;
  } else {
    CDlChargeTables tables;
    CDlDfRec::LoadChargeTables("202603", tables);
    computed = CDlDfRec::ComputeBook("202603", "1100101", tables);
  }
  app.m_session.m_db.Close();
  _exit(computed ? 0 : 1);
}

namespace {

class KillRaceTest : public BillingTest {
 protected:
  void SetUp() override {
    BillingTest::SetUp();
    MakeLargeBook(120);
    CVyDbRd rd(0, 0, 0, &db());
    ASSERT_TRUE(rd.OpenSql(CDlDfRec::GetSelectSql(rd, &db())));
    for (; !rd.IsEOF(); rd.MoveNext()) {
      old_.emplace_back();
      old_.back().ReadRow(rd);
    }
    oldState_ = State();
  }

  // Puts the records back as they were before any computation.
  void Restore() {
    ASSERT_TRUE(db().BeginTrans());
    for (const char* t : {"DLDF", "DLDFPer", "CBBook"}) Exec(std::string("DELETE FROM ") + t);
    for (const CDlDfRec& r : old_) Exec(r.GetInsertSql());
    BookRow();
    ASSERT_TRUE(db().CommitTrans());
    ASSERT_EQ(State(), oldState_);
  }

  static pid_t Start(const std::string& opno, bool run = false) {
    const pid_t pid = fork();
    if (pid == 0) {
      setenv("VY_BILL_CHILD", opno.c_str(), 1);
      if (run) setenv("VY_BILL_RUN", "1", 1);
      setenv("VY_BILL_DATA", vy::DataDir().c_str(), 1);
      const int null = open("/dev/null", O_WRONLY);
      dup2(null, 1);
      dup2(null, 2);
      execl("/proc/self/exe", "bill-child", "--gtest_filter=BillingChild.Run", static_cast<char*>(nullptr));
      _exit(127);
    }
    return pid;
  }
  static int Wait(pid_t pid) {
    int status = 0;
    waitpid(pid, &status, 0);
    return status;
  }

  // Kills the computation (of the book, or of a run of books) at moments
  // spread over its length: the book is wholly old or wholly new.
  void KillAtMoments(bool run) {
    const double start = Now();
    const int status = Wait(Start("101", run));
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
    const double length = Now() - start;
    const std::string computed = State();
    ASSERT_NE(computed, oldState_);
    ASSERT_EQ(Jf(), "101");
    constexpr int kMoments = 16;
    int olds = 0, news = 0;
    for (int k = 0; k < kMoments; ++k) {
      SCOPED_TRACE("killed at moment " + std::to_string(k));
      Restore();
      const double at = length * 1.2 * k / (kMoments - 2);
      const pid_t pid = Start("101", run);
      // The last not killed: a whole run however busy the machine is.
      if (k < kMoments - 1) {
        const timespec t{static_cast<time_t>(at), static_cast<long>((at - static_cast<time_t>(at)) * 1e9)};
        nanosleep(&t, nullptr);
        kill(pid, SIGKILL);
      }
      Wait(pid);
      EXPECT_EQ("ok", vy::test::CheckYearFile(kYear));
      const std::string now = State();
      EXPECT_TRUE(now == oldState_ || now == computed);
      (now == oldState_ ? olds : news)++;
    }
    EXPECT_GT(olds, 0);
    EXPECT_GT(news, 0);
  }

  std::vector<CDlDfRec> old_;
  std::string oldState_;
};

TEST_F(KillRaceTest, KilledAtAnyMomentLeavesTheBookOldOrNew) { KillAtMoments(false); }

TEST_F(KillRaceTest, KilledDuringARunOfBooksLeavesTheBookOldOrNew) { KillAtMoments(true); }

TEST_F(KillRaceTest, TwoWorkstationsComputeTheBookOnce) {
  for (int round = 0; round < 3; ++round) {
    SCOPED_TRACE("round " + std::to_string(round));
    Restore();
    const pid_t a = Start("101"), b = Start("102");
    const int sa = Wait(a), sb = Wait(b);
    ASSERT_TRUE(WIFEXITED(sa) && WIFEXITED(sb));
    // One computed, the other met its stamp.
    EXPECT_EQ(WEXITSTATUS(sa) + WEXITSTATUS(sb), 1);
    const std::string winner = WEXITSTATUS(sa) == 0 ? "101" : "102";
    EXPECT_EQ(Jf(), winner);
    // Exactly the rows of one computation by the winner.
    std::string rows = State();
    Restore();
    app_->m_session.m_sOperatorNo = winner;
    CDlDfRec::ComputeBooks(kMonth, {kBook});
    app_->m_session.m_sOperatorNo = "101";
    EXPECT_EQ(rows, State());
  }
}

}  // namespace
