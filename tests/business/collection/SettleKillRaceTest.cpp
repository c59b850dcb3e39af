// A counter settling settlement numbers one after another, killed with
// SIGKILL at moments spread over its run, and two workstations that loaded
// the same settlement numbers writing at once: every settlement number is
// always wholly open or wholly settled, and settled once.
#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <map>
#include <set>

#include "platform/paths/Paths.h"
#include "tests/business/collection/SettleFixture.h"
#include "tests/support/YearFileCopy.h"

namespace {

constexpr int kNumbers = 200;  // settlement numbers of the kill test
constexpr int kRaced = 20;     // of the race

std::string Jo(int i) { return Format("J%04d", i); }

double Now(clockid_t clock = CLOCK_MONOTONIC) {
  timespec t;
  clock_gettime(clock, &t);
  return t.tv_sec + t.tv_nsec / 1e9;
}

CounterInput Input() {
  CounterInput in;
  in.inYear = 0.5, in.crossYear = 1;
  return in;
}

}  // namespace

// A counter workstation; skipped unless a test started it.
TEST(SettleChild, Run) {
  const char* opno = std::getenv("VY_SETTLE_CHILD");
  if (!opno) GTEST_SKIP() << "run by the kill and race tests only";
  setenv("VYDL_DATA_DIR", std::getenv("VY_SETTLE_DATA"), 1);
  CVyApp app;
  app.m_nProductNo = 14;
  app.m_sDbPrefix = "dld";
  app.m_sProgramName = "vydl";
  app.m_connect.m_sDataSource = vy::test::Dsn();
  app.InstallAccess();
  if (!app.m_session.m_db.OpenEx((std::string("DSN=") + vy::test::Dsn() + ";DATABASE=dld00012026"))) _exit(100);
  app.m_session.SetSignIn("dld00012026", opno);
  app.m_session.m_nYear = 2026;
  SetSettleParams();
  for (int i = 0; i < 200; ++i) vy::test::Messages().Push(Ans::Ok);
  const char* at = std::getenv("VY_SETTLE_AT");
  if (std::getenv("VY_SETTLE_BATCH")) {
    // The book's batch settlement, January then February, from the moment on.
    while (Now(CLOCK_REALTIME) < std::atof(at)) usleep(200);
    CDlDfRec::SettleBook({"01001"}, "01");
    CDlDfRec::SettleBook({"01001"}, "02");
    _exit(0);
  }
  if (!at) {
    for (int i = 0; i < kNumbers; ++i)
      if (!SettleAtCounter(Jo(i), Input())) _exit(2);
    _exit(0);
  }
  // The race: every set is loaded and spread first, then all are written
  // from one moment on, as two cashiers pressing 确认收款 together.
  struct Prepared {
    std::vector<CDlDfRec> recs;
    std::vector<CYSBookRec> uses;
    SettlementTotals totals;
  };
  std::vector<Prepared> sets(kRaced);
  for (int i = 0; i < kRaced; ++i) {
    Prepared& p = sets[i];
    std::vector<CUserInfoRec> users;
    CounterInput in = Input();
    if (CDlDfRec::SettleAccount(Jo(i), users, p.recs) == 0) _exit(3);
    CDlDfRec::PrepareSettlement(in.date, p.recs, p.totals, in.inYear, in.crossYear);
    p.totals.prepayBalance = CYSBookRec::GetBalance(Jo(i));
    CDlDfRec::ComputeSettlementAmounts(p.totals);
    CDlDfRec::AllocatePayments(p.recs, p.totals, opno, in.invoice);
    CDlDfRec::BuildPrepaymentUses(p.recs, p.uses);
    CDlDfRec::DistributeLateFee(p.recs, p.totals, in.receipt);
  }
  const double start = std::atof(at);
  while (Now(CLOCK_REALTIME) < start) usleep(200);
  std::ofstream out(std::string(std::getenv("VY_SETTLE_DATA")) + "/won" + opno);
  for (int i = 0; i < kRaced; ++i)
    if (CDlDfRec::VerifySettlement(Jo(i), sets[i].recs, sets[i].totals) &&
        CDlDfRec::WriteSettlement(sets[i].recs, sets[i].uses))
      out << Jo(i) << "\n";
  out.close();
  _exit(0);
}

namespace {

class SettleKillRaceTest : public SettleTest {
 protected:
  void SetUp() override {
    SettleTest::SetUp();
    ASSERT_TRUE(db().BeginTrans());
    for (int i = 0; i < kNumbers; ++i) {
      // Two customers under each number, one with two months, parts by two
      // classes; every second number with a reviewed advance.
      const std::string jo = Jo(i), a = Format("%04dA", i), b = Format("%04dB", i);
      Customer(a, jo);
      Customer(b, jo);
      Record(a, jo, "202601", 60.37 + i % 7, {40.37 + i % 7, 20}, 5.5);
      Record(a, jo, "202602", 33.10, {33.10});
      Record(b, jo, "202602", 12.01 + i % 3, {6, 6.01 + i % 3});
      if (i % 2 == 0) Prepay(jo, "0310", i + 1, 1, 25.55);
      if (i % 5 == 0) Exec(Format("INSERT INTO UserRest(JO,DfRest) VALUES('%s',%d.25)", jo.c_str(), i % 4));
    }
    ASSERT_TRUE(db().CommitTrans());
    open_ = States(true);
    // The state of every number once the run has settled it.
    for (int i = 0; i < kNumbers; ++i) ASSERT_TRUE(SettleAtCounter(Jo(i), Input()));
    settled_ = States(true);
    masked_ = States(false);
    unnumbered_ = States(false, false);
    Restore();
    ASSERT_EQ(States(true), open_);
  }

  static pid_t Start(const std::string& opno, const std::string& at = "", bool batch = false) {
    const pid_t pid = fork();
    if (pid == 0) {
      setenv("VY_SETTLE_CHILD", opno.c_str(), 1);
      if (batch) setenv("VY_SETTLE_BATCH", "1", 1);
      setenv("VY_SETTLE_DATA", vy::DataDir().c_str(), 1);
      if (!at.empty()) setenv("VY_SETTLE_AT", at.c_str(), 1);
      const int null = open("/dev/null", O_WRONLY);
      dup2(null, 1);
      dup2(null, 2);
      execl("/proc/self/exe", "settle-child", "--gtest_filter=SettleChild.Run", static_cast<char*>(nullptr));
      _exit(127);
    }
    return pid;
  }
  static int Wait(pid_t pid) {
    int status = 0;
    waitpid(pid, &status, 0);
    return status;
  }

  std::map<std::string, std::string> open_, settled_, masked_, unnumbered_;
};

TEST_F(SettleKillRaceTest, KilledAtAnyMomentEachNumberIsOpenOrWhollySettled) {
  const double start = Now();
  const int status = Wait(Start("101"));
  ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
  const double length = Now() - start;
  ASSERT_EQ(States(true), settled_);
  EXPECT_EQ(PartsAstray(), "");
  constexpr int kMoments = 16;
  int partly = 0;
  for (int k = 0; k < kMoments; ++k) {
    SCOPED_TRACE("killed at moment " + std::to_string(k));
    Restore();
    ASSERT_EQ(States(true), open_);
    const double at = length * 1.1 * (k + 0.5) / kMoments;
    const pid_t pid = Start("101");
    const timespec t{static_cast<time_t>(at), static_cast<long>((at - static_cast<time_t>(at)) * 1e9)};
    nanosleep(&t, nullptr);
    kill(pid, SIGKILL);
    Wait(pid);
    // Once the killed workstation's session has ended on the server: what
    // it had sent until then is committed or undone for good.
    EXPECT_EQ("ok", vy::test::CheckYearFile(kYear));
    const auto now = States(true);
    int settled = 0;
    for (int i = 0; i < kNumbers; ++i) {
      const std::string jo = Jo(i);
      const bool isOpen = now.at(jo) == open_.at(jo), isSettled = now.at(jo) == settled_.at(jo);
      EXPECT_TRUE(isOpen || isSettled) << jo << "\n" << now.at(jo);
      settled += isSettled;
      // The run settles in order: a settled number follows only settled ones.
      if (isSettled) {
        EXPECT_EQ(settled, i + 1) << jo;
      }
    }
    EXPECT_EQ(PartsAstray(), "");
    partly += settled > 0 && settled < kNumbers;
  }
  // The moments fell inside the run, not all before or after it.
  EXPECT_GT(partly, 0);
}

TEST_F(SettleKillRaceTest, TwoCountersWritingOneSettlementNumberSettleItOnce) {
  const std::string at = Format("%.3f", Now(CLOCK_REALTIME) + 1.5);
  const pid_t a = Start("101", at), b = Start("102", at);
  const int sa = Wait(a), sb = Wait(b);
  ASSERT_TRUE(WIFEXITED(sa) && WEXITSTATUS(sa) == 0 && WIFEXITED(sb) && WEXITSTATUS(sb) == 0) << sa << " " << sb;
  std::map<std::string, std::string> winner;
  for (const char* op : {"101", "102"}) {
    std::ifstream in(vy::DataDir() + "/won" + op);
    for (std::string jo; std::getline(in, jo);) {
      EXPECT_FALSE(winner.count(jo)) << jo << " committed twice";
      winner[jo] = op;
    }
  }
  EXPECT_EQ(winner.size(), size_t(kRaced));
  const auto now = States(false);
  for (int i = 0; i < kRaced; ++i) {
    const std::string jo = Jo(i);
    // Cash, late fee, parts and uses exactly as one settlement leaves them.
    EXPECT_EQ(now.at(jo), masked_.at(jo)) << jo;
    EXPECT_EQ(Count(Format("SELECT COUNT(*) FROM DLDF WHERE JO='%s' AND OPNO2<>'%s'", jo.c_str(),
                           winner[jo].c_str())),
              0)
        << jo;
    EXPECT_EQ(Count(Format("SELECT COUNT(*) FROM YSBook WHERE JO='%s' AND F=-2 AND OPNO0<>'%s'", jo.c_str(),
                           winner[jo].c_str())),
              0)
        << jo;
  }
  EXPECT_EQ(PartsAstray(), "");
}

TEST_F(SettleKillRaceTest, ACounterAndTheBatchSettlementOfItsBookSettleEachRecordOnce) {
  const std::string at = Format("%.3f", Now(CLOCK_REALTIME) + 1.5);
  const pid_t counter = Start("101", at), batch = Start("102", at, true);
  const int sc = Wait(counter), sb = Wait(batch);
  ASSERT_TRUE(WIFEXITED(sc) && WEXITSTATUS(sc) == 0 && WIFEXITED(sb) && WEXITSTATUS(sb) == 0) << sc << " " << sb;
  std::set<std::string> won;
  std::ifstream in(vy::DataDir() + "/won101");
  for (std::string jo; std::getline(in, jo);) won.insert(jo);
  // The day's serials of the counter's ledger entries follow the numbers it
  // won: one the batch took before it leaves out that number's entries.
  const auto now = States(false, false);
  for (int i = 0; i < kNumbers; ++i) {
    const std::string jo = Jo(i);
    if (won.count(jo)) {
      // Wholly the counter's, exactly as one settlement leaves it.
      EXPECT_EQ(now.at(jo), unnumbered_.at(jo)) << jo;
      EXPECT_EQ(Count(Format("SELECT COUNT(*) FROM DLDF WHERE JO='%s' AND OPNO2<>'101'", jo.c_str())), 0) << jo;
    } else {
      // Every record the batch's, paid in full in cash, no advance used.
      EXPECT_EQ(Count(Format("SELECT COUNT(*) FROM DLDF WHERE JO='%s' AND (OPNO2<>'102' OR "
                             "abs(BC1-JBDF-DLDF-LLDF-DJDF-DYDL-QTDF)>0.001 OR BC2<>0)",
                             jo.c_str())),
                0)
          << jo << "\n" << now.at(jo);
      EXPECT_EQ(Count(Format("SELECT COUNT(*) FROM YSBook WHERE JO='%s' AND F=-2", jo.c_str())), 0) << jo;
    }
  }
  EXPECT_EQ(PartsAstray(), "");
}

}  // namespace
