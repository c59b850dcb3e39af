// Sixteen workstations on one year file at once (VY_OFFICE_SECONDS, 10 by
// default): counters settling their customers, reading desks entering
// readings and computing books, statistics desks reading the day's
// collections. Afterwards every payment is there exactly once, the money
// adds up in the records, their parts, the prepayment ledger and the
// report, and no clerk saw a box.
#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <map>
#include <set>
#include <sstream>

#include "platform/paths/Paths.h"
#include "tests/business/collection/OfficeLoad.h"
#include "tests/business/collection/SettleFixture.h"

namespace {

// A small office's year: 60 numbers for each counter.
office::Plan TestPlan() {
  office::Plan p;
  p.numbers = 60;
  return p;
}

double Seconds() {
  const char* s = std::getenv("VY_OFFICE_SECONDS");
  return s && *s ? std::atof(s) : 10;
}

}  // namespace

// A workstation; skipped unless the load test started it.
TEST(OfficeChild, Run) {
  const char* s = std::getenv("VY_OFFICE_STATION");
  if (!s) GTEST_SKIP() << "run by the load test only";
  setenv("VYDL_DATA_DIR", std::getenv("VY_OFFICE_DATA"), 1);
  _exit(office::RunStation(vy::test::Dsn(), TestPlan(), std::atoi(s), Seconds(), std::getenv("VY_OFFICE_DATA")));
}

namespace {

class OfficeLoadTest : public SettleTest {
 protected:
  void SetUp() override {
    SettleTest::SetUp();
    office::SetParams();
    office::Fill(db(), plan_);
    // What one counter alone leaves for each number, then all open again.
    open_ = States(true);
    for (int s = 0; s < plan_.Counters(); ++s)
      for (int i = 0; i < plan_.numbers; ++i) ASSERT_TRUE(office::SettleOne(office::Plan::Number(s, i)));
    settled_ = States(false, false);
    Restore();
    ASSERT_EQ(States(true), open_);
  }
  pid_t Start(int s) {
    const pid_t pid = fork();
    if (pid == 0) {
      setenv("VY_OFFICE_STATION", std::to_string(s).c_str(), 1);
      setenv("VY_OFFICE_DATA", vy::DataDir().c_str(), 1);
      const int null = open("/dev/null", O_WRONLY);
      dup2(null, 1);
      dup2(null, 2);
      execl("/proc/self/exe", "office-child", "--gtest_filter=OfficeChild.Run", static_cast<char*>(nullptr));
      _exit(127);
    }
    return pid;
  }
  office::Plan plan_ = TestPlan();
  std::map<std::string, std::string> open_, settled_;
};

TEST_F(OfficeLoadTest, EveryPaymentOnceAndTheMoneyAddsUp) {
  std::vector<pid_t> pids;
  for (int s = 0; s < plan_.stations; ++s) pids.push_back(Start(s));
  for (size_t s = 0; s < pids.size(); ++s) {
    int status = 0;
    waitpid(pids[s], &status, 0);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "station " << s << ": " << status;
  }
  std::map<std::string, std::string> settledBy;  // number -> operator
  std::map<int, std::set<std::string>> books;    // desk -> its computed books
  int reads = 0;
  for (int s = 0; s < plan_.stations; ++s) {
    std::ifstream in(vy::DataDir() + "/station" + std::to_string(s));
    for (std::string line; std::getline(in, line);) {
      std::istringstream w(line);
      std::string what, arg;
      w >> what >> arg;
      if (what == "settled") {
        EXPECT_FALSE(settledBy.count(arg)) << arg << " settled twice";
        settledBy[arg] = office::Plan::Operator(s);
      } else if (what == "book") {
        books[s].insert(arg);
      } else if (what == "read") {
        ++reads;
      } else if (what == "elapsed") {
      } else {
        ADD_FAILURE() << "station " << s << ": " << line;
      }
    }
  }
  // Each kind of work got done while the others ran.
  EXPECT_GT(settledBy.size(), 0u);
  EXPECT_GT(books.size(), 0u);
  EXPECT_GT(reads, 0);

  // Each number wholly open, or settled by the counter that says so with
  // exactly the cash, late fee, parts and advance used of one settlement.
  const auto now = States(false, false);
  for (int s = 0; s < plan_.Counters(); ++s)
    for (int i = 0; i < plan_.numbers; ++i) {
      const std::string jo = office::Plan::Number(s, i);
      if (!settledBy.count(jo)) {
        EXPECT_EQ(now.at(jo), open_.at(jo)) << jo;
        continue;
      }
      EXPECT_EQ(now.at(jo), settled_.at(jo)) << jo;
      EXPECT_EQ(Count(Format("SELECT Count(*) FROM DLDF WHERE JO='%s' AND OPNO2='%s'", jo.c_str(),
                             settledBy[jo].c_str())),
                2)
          << jo;
    }
  EXPECT_EQ(PartsAstray(), "");
  // The day's ledger serials run on from the advances without a gap.
  EXPECT_EQ(Count("SELECT Count(DISTINCT Rn) FROM YSBook WHERE T='0320'"), Count("SELECT Count(*) FROM YSBook WHERE T='0320'"));
  EXPECT_EQ(Count("SELECT IsNull(Max(Rn),0)-IsNull(Min(Rn),1)+1 FROM YSBook WHERE T='0320'"),
            Count("SELECT Count(*) FROM YSBook WHERE T='0320'"));
  // Each advance used once at most, exactly as the records say.
  EXPECT_EQ(Count("SELECT Count(*) FROM (SELECT JO,sum(MY) AS M FROM YSBook WHERE F=-2 GROUP BY JO) U "
                  "WHERE M>60.501"),
            0);
  EXPECT_NEAR(Num("SELECT IsNull(sum(MY),0) FROM YSBook WHERE F=-2"),
              Num("SELECT IsNull(sum(BC2),0) FROM DLDF WHERE OPNO2<>''"), 0.001);
  EXPECT_EQ(Count("SELECT Count(*) FROM YSBook WHERE F=-2 AND JO NOT IN (SELECT JO FROM DLDF WHERE OPNO2<>'')"), 0);
  // The day's report as the statistics desk reads it now.
  std::vector<std::string> days;
  std::vector<std::array<int, 4>> counts;
  std::vector<std::array<double, 5>> amounts;
  ASSERT_EQ(CDlDfRec::LoadDailyCollections("20260320", "20260320", "", "", 9, "", days, counts, amounts), 1);
  EXPECT_NEAR(amounts[0][0], Num("SELECT sum(BC1) FROM DLDF WHERE OPNO2<>''"), 0.001);
  EXPECT_NEAR(amounts[0][1], Num("SELECT sum(ZN) FROM DLDF WHERE OPNO2<>''"), 0.001);
  EXPECT_NEAR(amounts[0][2], Num("SELECT sum(BC2) FROM DLDF WHERE OPNO2<>''"), 0.001);

  // Each desk's computed books are stamped with its operator and every
  // customer of them has both tariff parts; the others are untouched.
  for (int s = plan_.Counters(); s < plan_.Counters() + plan_.Desks(); ++s)
    for (int b = 0; b < plan_.books; ++b) {
      const std::string book = office::Plan::Book(s, b);
      const bool done = books[s].count(book) > 0;
      EXPECT_EQ(Str("SELECT JF FROM CBBook WHERE BKO='" + book + "'"), done ? office::Plan::Operator(s) : "") << book;
      EXPECT_EQ(Count("SELECT Count(*) FROM DLDFPer WHERE KO LIKE '" + book + "%'"), done ? 2 * office::kPerBook : 0)
          << book;
    }
}

}  // namespace
