// Entering and renumbering customers killed with SIGKILL at moments over
// their run: each customer is whole (row, log row, start readings and
// references) or not there; and two workstations entering customers with
// the numbers proposed to them at the same time never take one number.
#include <signal.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <map>

#include "tests/business/customers/SheetFixture.h"
#include "tests/platform/sqlserver/Fixture.h"

namespace {

constexpr int kMoments = 8;

double Now() {
  timespec t;
  clock_gettime(CLOCK_MONOTONIC, &t);
  return t.tv_sec + t.tv_nsec / 1e9;
}

void CopyFile(const std::string& from, const std::string& to) {
  std::ifstream in(from, std::ios::binary);
  std::ofstream out(to, std::ios::binary | std::ios::trunc);
  out << in.rdbuf();
}

struct Quiet : vy::ui::MessageSink {
  vy::ui::Answer Show(const vy::ui::Message&) override { return vy::ui::Answer::Ok; }
};

class SheetKillTest : public SheetTest {
 protected:
  std::string YearFile() { return vy::DataDir() + "/MQIS/" + kYear + ".db"; }
  bool Reopen() { return db().OpenEx(std::string("DSN=MQIS;DATABASE=") + kYear); }

  pid_t Workstation(const std::function<int()>& op) {
    const pid_t pid = fork();
    if (pid == 0) {
      static Quiet quiet;
      vy::ui::Install(&quiet);
      if (!Reopen()) _exit(100);
      const int code = op();
      db().Close();
      _exit(code);
    }
    return pid;
  }
  int Wait(pid_t pid, double kill = -1) {
    if (kill >= 0) {
      timespec t{static_cast<time_t>(kill), static_cast<long>((kill - static_cast<time_t>(kill)) * 1e9)};
      nanosleep(&t, nullptr);
      ::kill(pid, SIGKILL);
    }
    int status = 0;
    waitpid(pid, &status, 0);
    return status;
  }

  // Per customer number: its rows in the customer, log and reading
  // tables, and the numbers it settles under.
  std::map<std::string, std::string> PerNumber() {
    std::map<std::string, std::string> out;
    for (const char* sql : {"Select HO,JO From UserInfo", "Select HO,CL From TXInfo"}) {
      CVyDbRd rd(0, 0, 2, &db());
      EXPECT_TRUE(rd.OpenSql(sql));
      for (; !rd.IsEOF(); rd.MoveNext()) out[rd.m_sValues[0]] += (sql[10] == 'J' ? "U" : "L") + rd.m_sValues[1] + ";";
    }
    CVyDbRd rd(0, 1, 1, &db());
    EXPECT_TRUE(rd.OpenSql("Select DL00,HO From BJDL"));
    for (; !rd.IsEOF(); rd.MoveNext()) out[rd.m_sValues[0]] += vy::Format("B%d;", int(rd.m_dValues[0]));
    return out;
  }

  // Runs op to its end once, then killed at moments over that run; every
  // customer must pass whole(number, rows).
  void KillAtMoments(const std::function<int()>& op,
                     const std::function<bool(const std::string&, const std::string&)>& whole) {
    const auto before = PerNumber();
    db().Close();
    const std::string copy = vy::DataDir() + "/before.db";
    CopyFile(YearFile(), copy);
    const double start = Now();
    ASSERT_EQ(Wait(Workstation(op)), 0);
    const double length = Now() - start;
    ASSERT_TRUE(Reopen());
    const auto after = PerNumber();
    db().Close();
    int partial = 0;
    for (int k = 0; k < kMoments; ++k) {
      SCOPED_TRACE("moment " + std::to_string(k));
      std::remove((YearFile() + "-wal").c_str());
      std::remove((YearFile() + "-shm").c_str());
      CopyFile(copy, YearFile());
      const int status = Wait(Workstation(op), k < kMoments - 1 ? length * 1.1 * k / (kMoments - 2) : length * 3);
      ASSERT_TRUE(WIFSIGNALED(status) || (WIFEXITED(status) && WEXITSTATUS(status) == 0)) << status;
      EXPECT_EQ("ok", vy::sql::test::IntegrityCheck(YearFile()));
      ASSERT_TRUE(Reopen());
      const auto rows = PerNumber();
      db().Close();
      for (const auto& [ho, r] : rows) EXPECT_TRUE(whole(ho, r)) << ho << " " << r;
      partial += rows != before && rows != after ? 1 : 0;
    }
    EXPECT_GE(partial, 2);  // kills fell inside the run
    ASSERT_TRUE(Reopen());
  }
};

TEST_F(SheetKillTest, KilledEntryLeavesWholeCustomersOnly) {
  KillAtMoments(
      [this] {
        for (int i = 1; i <= 150; ++i) {
          CUserSheet s = Valid(vy::Format("%06d", i), vy::Format("01001%02d", i % 100));
          if (i >= 100) s.m_rec.KO = vy::Format("01002%02d", i - 100);
          s.m_bHasReadings = true;
          s.m_readings.DL[0][0][0] = i;
          SheetRefusal r;
          if (!s.InsertNewCustomer(r)) return 1;
        }
        return 0;
      },
      [](const std::string& ho, const std::string& rows) {
        return rows == "U" + ho + ";L0;B" + std::to_string(std::stoi(ho)) + ";";
      });
}

TEST_F(SheetKillTest, KilledRenumberingMovesEachCustomerWhole) {
  for (int i = 1; i <= 60; ++i) {
    CUserSheet s = Valid(vy::Format("%06d", i), vy::Format("01001%02d", i));
    s.m_bHasReadings = true;
    s.m_readings.DL[0][0][0] = i;
    ASSERT_EQ(Enter(s), "ok");
  }
  KillAtMoments(
      [] {
        for (int i = 1; i <= 60; ++i) {
          CUserSheet s;
          s.LoadSelection(1, vy::Format("%06d", i));
          s.m_rec.HO = s.m_rec.JO = vy::Format("%06d", 500 + i);
          SheetRefusal r;
          if (!s.ModifyCustomer(vy::Format("%06d", i), r)) return 1;
        }
        return 0;
      },
      [](const std::string& ho, const std::string& rows) {
        const int n = std::stoi(ho);
        return rows == "U" + ho + ";L0;B" + std::to_string(n > 500 ? n - 500 : n) + ";";
      });
}

TEST_F(SheetKillTest, TwoWorkstationsNeverTakeOneNumber) {
  db().Close();
  // Each enters 30 customers under the numbers proposed to it, as the form
  // proposes them (read before the write); a number taken meanwhile by the
  // other is refused and proposed anew.
  auto enter = [this] {
    int entered = 0;
    for (int attempt = 0; attempt < 300 && entered < 30; ++attempt) {
      CUserSheet s = Valid(CUserInfoRec::GetNextCustomerNumber(), CUserInfoRec::GetNextCardNumber("01001"));
      s.m_rec.JO = s.m_rec.HO;
      SheetRefusal r;
      if (s.InsertNewCustomer(r)) ++entered;
    }
    return entered == 30 ? 0 : 1;
  };
  const pid_t a = Workstation(enter), b = Workstation(enter);
  const int sa = Wait(a), sb = Wait(b);
  EXPECT_TRUE(WIFEXITED(sa) && WEXITSTATUS(sa) == 0) << sa;
  EXPECT_TRUE(WIFEXITED(sb) && WEXITSTATUS(sb) == 0) << sb;
  ASSERT_TRUE(Reopen());
  EXPECT_EQ(Str("Select Count(*) From UserInfo"), "60");
  EXPECT_EQ(Str("Select Count(Distinct HO) From UserInfo"), "60");
  EXPECT_EQ(Str("Select Count(Distinct KO) From UserInfo"), "60");
  EXPECT_EQ(Str("Select Count(*) From TXInfo"), "60");
  EXPECT_EQ(Str("Select Count(Distinct HO) From TXInfo"), "60");
}

}  // namespace
