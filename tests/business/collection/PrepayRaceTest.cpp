// Two workstations entering prepayment receipts on one day, or changing
// the same entries at once, and a workstation killed with SIGKILL while it
// modifies and enters: every serial is taken once and no entry is ever
// there twice or half.
#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <map>
#include <set>

#include "business/collection/PrepayBook.h"
#include "platform/paths/Paths.h"
#include "tests/business/collection/SettleFixture.h"
#include "tests/support/YearFileCopy.h"

namespace {

constexpr int kEntries = 20;  // unreviewed receipts of 100.00 on 0310, Rn 1..20
constexpr int kNew = 40;      // new receipts each workstation enters

double Now(clockid_t clock = CLOCK_MONOTONIC) {
  timespec t;
  clock_gettime(clock, &t);
  return t.tv_sec + t.tv_nsec / 1e9;
}

std::vector<CYSBookRec> ReadEntries() {
  std::vector<CYSBookRec> out;
  CVyDbRd rd(0, 0, 0, DlSessionDb());
  if (!rd.OpenSql(CYSBookRec::GetSelectSql(rd) + "Where T='0310' Order By Rn")) return out;
  for (; !rd.IsEOF(); rd.MoveNext()) {
    out.emplace_back();
    out.back().ReadRow(rd);
  }
  return out;
}

// One workstation's part: "new", "modify" (to 200 + Rn, or 300 + Rn as
// operator 103), "review", "delete" or "run" (modify and enter in turns,
// the run that is killed). Writes the serials it changed to won<op><role>.
void RunWorkstation(const std::string& op, const std::string& role, const char* at) {
  const std::vector<CYSBookRec> read = ReadEntries();
  std::string receipt = "0000001", refund = "0000001";
  auto store = [&](bool isNew, const CYSBookRec& old, double my) {
    CYSBookRec e = old;
    if (isNew) e.T = "0310", e.OPNO0 = op, e.JO = "000101", e.FPO = "0000001";
    return prepay::StoreEntry(isNew, old, e, Format("%.2f", my), "", receipt, refund).changed ? e.Rn : 0;
  };
  if (at)
    while (Now(CLOCK_REALTIME) < std::atof(at)) usleep(200);
  std::ofstream out(std::string(std::getenv("VY_PREPAY_DATA")) + "/won" + op + role);
  for (int i = 0; i < (role == "new" ? kNew : role == "run" ? 2 * kEntries : kEntries); ++i) {
    // The first modifier goes up the serials, the other workstation down:
    // they meet on the entries in the middle.
    const bool down = role != "run" && role != "new" && (role != "modify" || op == "103");
    const CYSBookRec& old = read[size_t(role == "run" ? i / 2 : down ? kEntries - 1 - i : i)];
    int rn = 0;
    if (role == "new" || (role == "run" && i % 2))
      rn = store(true, CYSBookRec(), 50);
    else if (role == "modify" || role == "run")
      rn = store(false, old, (op == "103" ? 300 : 200) + old.Rn);
    else if (role == "review")
      rn = prepay::ReviewEntries({old}, op) ? old.Rn : 0;
    else if (role == "delete")
      rn = prepay::DeleteEntries({old}, op) ? old.Rn : 0;
    if (rn) out << rn << "\n" << std::flush;
    // As a cashier's pace: the other workstation gets the file between two.
    if (at) usleep(3000);
  }
}

}  // namespace

// A workstation; skipped unless a test started it.
TEST(PrepayChild, Run) {
  const char* op = std::getenv("VY_PREPAY_CHILD");
  if (!op) GTEST_SKIP() << "run by the race and kill tests only";
  setenv("VYDL_DATA_DIR", std::getenv("VY_PREPAY_DATA"), 1);
  CVyApp app;
  app.m_nProductNo = 14;
  app.m_sDbPrefix = "dld";
  app.m_sProgramName = "vydl";
  app.m_connect.m_sDataSource = vy::test::Dsn();
  app.InstallAccess();
  if (!app.m_session.m_db.OpenEx((std::string("DSN=") + vy::test::Dsn() + ";DATABASE=dld00012026"))) _exit(100);
  app.m_session.SetSignIn("dld00012026", op);
  app.m_session.m_nYear = 2026;
  SetSettleParams();
  for (int i = 0; i < 200; ++i) vy::test::Messages().Push(Ans::Ok);
  RunWorkstation(op, std::getenv("VY_PREPAY_ROLE"), std::getenv("VY_PREPAY_AT"));
  _exit(0);
}

namespace {

class PrepayRaceTest : public SettleTest {
 protected:
  void SetUp() override {
    SettleTest::SetUp();
    Customer("000101", "000101");
    ASSERT_TRUE(db().BeginTrans());
    for (int i = 1; i <= kEntries; ++i)
      Exec(Format("INSERT INTO YSBook(JO,T,FPO,HO,MT,Rn,F,MY,OPNO0,OPNO1) VALUES('000101','0310','0000001','','',%d,"
                  "1,100,'102','')",
                  i));
    ASSERT_TRUE(db().CommitTrans());
  }

  static pid_t Start(const std::string& op, const std::string& role, const std::string& at = "") {
    const pid_t pid = fork();
    if (pid == 0) {
      setenv("VY_PREPAY_CHILD", op.c_str(), 1);
      setenv("VY_PREPAY_ROLE", role.c_str(), 1);
      setenv("VY_PREPAY_DATA", vy::DataDir().c_str(), 1);
      if (!at.empty()) setenv("VY_PREPAY_AT", at.c_str(), 1);
      const int null = open("/dev/null", O_WRONLY);
      dup2(null, 1);
      dup2(null, 2);
      execl("/proc/self/exe", "prepay-child", "--gtest_filter=PrepayChild.Run", static_cast<char*>(nullptr));
      _exit(127);
    }
    return pid;
  }
  static bool Exited(pid_t pid) {
    int status = 0;
    waitpid(pid, &status, 0);
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
  }
  std::set<int> Won(const std::string& op, const std::string& role) {
    std::set<int> out;
    std::ifstream in(vy::DataDir() + "/won" + op + role);
    for (int rn; in >> rn;) out.insert(rn);
    return out;
  }
  // Rn -> "MY|OPNO0|OPNO1", and the count of rows of the day.
  std::map<int, std::string> Day(int* rows = nullptr) {
    std::map<int, std::string> out;
    CVyDbRd rd(1, 1, 2, &db());
    EXPECT_TRUE(rd.OpenSql("SELECT Rn,MY,OPNO0,OPNO1 FROM YSBook WHERE T='0310' ORDER BY Rn"));
    int n = 0;
    for (; !rd.IsEOF(); rd.MoveNext(), ++n)
      out[rd.m_nValues[0]] = Format("%.2f|", rd.m_dValues[0]) + TrimCharSet(rd.m_sValues[0], " ") + "|" +
                             TrimCharSet(rd.m_sValues[1], " ");
    if (rows) *rows = n;
    return out;
  }
};

TEST_F(PrepayRaceTest, TwoWorkstationsEnteringOnOneDayNeverShareASerial) {
  const std::string at = Format("%.3f", Now(CLOCK_REALTIME) + 1.0);
  const pid_t a = Start("102", "new", at), b = Start("103", "new", at);
  ASSERT_TRUE(Exited(a) && Exited(b));
  const std::set<int> wa = Won("102", "new"), wb = Won("103", "new");
  EXPECT_EQ(wa.size(), size_t(kNew));
  EXPECT_EQ(wb.size(), size_t(kNew));
  int rows = 0;
  const auto day = Day(&rows);
  EXPECT_EQ(rows, kEntries + 2 * kNew);
  // Serials run on without a gap, and each is the entry of the one that
  // reported it.
  EXPECT_EQ(day.rbegin()->first, kEntries + 2 * kNew);
  for (int rn : wa) EXPECT_EQ(day.at(rn), "50.00|102|") << rn;
  for (int rn : wb) EXPECT_EQ(day.at(rn), "50.00|103|") << rn;
  EXPECT_DOUBLE_EQ(GetSqlDouble(&db(), "SELECT SUM(MY) FROM YSBook"), kEntries * 100.0 + 2 * kNew * 50.0);
}

TEST_F(PrepayRaceTest, AModifyRacingAnotherChangeOfTheEntryNeverLeavesItTwice) {
  struct Race {
    const char* other;  // what the second workstation does meanwhile
    const char* op;
  };
  const Race races[] = {{"modify", "103"}, {"review", "103"}, {"delete", "102"}};
  for (const Race& r : races) {
    SCOPED_TRACE(r.other);
    Exec("DELETE FROM YSBook");
    for (int i = 1; i <= kEntries; ++i)
      Exec(Format("INSERT INTO YSBook(JO,T,FPO,HO,MT,Rn,F,MY,OPNO0,OPNO1) VALUES('000101','0310','0000001','','',%d,"
                  "1,100,'102','')",
                  i));
    const std::string at = Format("%.3f", Now(CLOCK_REALTIME) + 1.0);
    // Operator 102 modifies on one workstation, the other acts on another.
    const pid_t a = Start("102", "modify", at);
    const pid_t b = Start(r.op, r.other, at);
    ASSERT_TRUE(Exited(a) && Exited(b));
    const std::set<int> mod = Won("102", "modify"), other = Won(r.op, r.other);
    int rows = 0;
    const auto day = Day(&rows);
    EXPECT_EQ(rows, int(day.size()));  // one row per serial
    for (int rn = 1; rn <= kEntries; ++rn) {
      SCOPED_TRACE(rn);
      const std::string mine = Format("%d.00|102|", 200 + rn);
      const bool won = mod.count(rn) > 0;
      const std::string now = day.count(rn) ? day.at(rn) : "gone";
      if (std::string(r.other) == "modify") {
        // Exactly one of the two modifies is stored.
        EXPECT_NE(won, other.count(rn) > 0);
        EXPECT_EQ(now, won ? mine : Format("%d.00|102|", 300 + rn));
      } else if (std::string(r.other) == "review") {
        // Stored before the review (which then leaves the changed entry
        // alone), or refused because of it.
        EXPECT_EQ(now, won ? mine : "100.00|102|103");
      } else {
        // Deleted as shown, or modified first and then left alone.
        EXPECT_EQ(now, won ? mine : "gone");
      }
    }
  }
}

TEST_F(PrepayRaceTest, KilledAtAnyMomentEachEntryIsThereOnceWholeAndSerialsRunOn) {
  const double start = Now();
  ASSERT_TRUE(Exited(Start("102", "run")));
  const double length = Now() - start;
  ASSERT_EQ(Won("102", "run").size(), size_t(2 * kEntries));
  constexpr int kMoments = 8;
  int partly = 0;
  // On a busy machine the moments may all miss the run's writes (most of
  // its length is the start of the process): a few more rounds, each
  // between the moments of the last, until one lands in the middle.
  for (int k = 0; k < kMoments * 4 && (k < kMoments || partly == 0); ++k) {
    SCOPED_TRACE("killed at moment " + std::to_string(k));
    Exec("DELETE FROM YSBook WHERE Rn>20");
    Exec("UPDATE YSBook SET MY=100");
    static constexpr double kOffset[] = {0.5, 0.25, 0.75, 0.125};
    const double at = length * (k % kMoments + kOffset[k / kMoments]) / kMoments;
    const pid_t pid = Start("102", "run");
    const timespec t{static_cast<time_t>(at), static_cast<long>((at - static_cast<time_t>(at)) * 1e9)};
    nanosleep(&t, nullptr);
    kill(pid, SIGKILL);
    waitpid(pid, nullptr, 0);
    // Once the killed workstation's session has ended on the server: what
    // it had sent until then is committed or undone for good.
    EXPECT_EQ("ok", vy::test::CheckYearFile(kYear));
    int rows = 0;
    const auto day = Day(&rows);
    EXPECT_EQ(rows, int(day.size()));
    int modified = 0;
    for (int rn = 1; rn <= kEntries; ++rn) {
      ASSERT_TRUE(day.count(rn)) << rn << " lost";
      const std::string now = day.at(rn);
      EXPECT_TRUE(now == "100.00|102|" || now == Format("%d.00|102|", 200 + rn)) << rn << " " << now;
      modified += now != "100.00|102|";
    }
    // New entries follow without a gap, each whole.
    const int added = rows - kEntries;
    for (int rn = kEntries + 1; rn <= kEntries + added; ++rn) EXPECT_EQ(day.count(rn) ? day.at(rn) : "", "50.00|102|");
    // The run alternates: modified entries and new ones keep step.
    EXPECT_LE(std::abs(modified - added), 1);
    partly += modified > 0 && modified < kEntries;
  }
  EXPECT_GT(partly, 0);
}

}  // namespace
