// Entering and renumbering customers killed with SIGKILL at moments over
// their run: each customer is whole (row, log row, start readings and
// references) or not there; and two workstations entering customers with
// the numbers proposed to them at the same time never take one number.
#include <signal.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <map>

#include "tests/business/customers/SheetFixture.h"
#include "tests/support/YearFileCopy.h"

namespace {

constexpr int kMoments = 8;

// A child tells its progress (one byte per customer done) through a pipe,
// so that the kills fall over the run however loaded the machine is.
int g_tickFd = -1;
void Tick() {
  const char c = 1;
  if (g_tickFd >= 0) (void)!write(g_tickFd, &c, 1);
}

struct Quiet : vy::ui::MessageSink {
  vy::ui::Answer Show(const vy::ui::Message&) override { return vy::ui::Answer::Ok; }
};

class SheetKillTest : public SheetTest {
 protected:
  bool Reopen() { return db().OpenEx((std::string("DSN=") + vy::test::Dsn() + ";DATABASE=") + kYear); }

  pid_t Workstation(const std::function<int()>& op) {
    int fds[2] = {-1, -1};
    if (pipe(fds) != 0) return -1;
    const pid_t pid = fork();
    if (pid == 0) {
      close(fds[0]);
      g_tickFd = fds[1];
      static Quiet quiet;
      vy::ui::Install(&quiet);
      vy::test::MarkWorkstation();
      if (!Reopen()) _exit(100);
      const int code = op();
      db().Close();
      _exit(code);
    }
    close(fds[1]);
    ticks_[pid] = fds[0];
    return pid;
  }
  // Kills the child once it has told `after` customers done, a moment
  // (delay, microseconds) later; -1: lets it end.
  int Wait(pid_t pid, int after = -1, long delay = 0) {
    const int fd = ticks_[pid];
    char c;
    if (after < 0)
      while (read(fd, &c, 1) == 1) {
      }
    if (after >= 0) {
      for (int seen = 0; seen < after && read(fd, &c, 1) == 1;) ++seen;
      timespec t{0, delay * 1000};
      nanosleep(&t, nullptr);
      ::kill(pid, SIGKILL);
    }
    close(fd);
    ticks_.erase(pid);
    int status = 0;
    waitpid(pid, &status, 0);
    return status;
  }

  // Per customer number: its rows in the customer, log and reading
  // tables, and the numbers it settles under.
  std::map<std::string, std::string> PerNumber(bool charges = false) {
    std::map<std::string, std::string> out;
    if (charges) {
      // The settlement number of the row and of each charge record must agree.
      CVyDbRd rd(0, 0, 2, &db());
      EXPECT_TRUE(rd.OpenSql("Select HO,JO From DLDF Order By HO,MT"));
      for (; !rd.IsEOF(); rd.MoveNext()) out[rd.m_sValues[0]] += "";
      CVyDbRd u(0, 0, 2, &db());
      EXPECT_TRUE(u.OpenSql("Select U.HO,U.JO From UserInfo U,DLDF D Where U.HO=D.HO And U.JO<>D.JO"));
      for (; !u.IsEOF(); u.MoveNext()) out[u.m_sValues[0]] += "mismatch;";
    }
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
  void KillAtMoments(int steps, const std::function<int()>& op,
                     const std::function<bool(const std::string&, const std::string&)>& whole,
                     bool charges = false) {
    const auto before = PerNumber(charges);
    db().Close();
    vy::test::KeepYearFile(kYear, "before");
    ASSERT_EQ(Wait(Workstation(op)), 0);
    ASSERT_TRUE(Reopen());
    const auto after = PerNumber(charges);
    db().Close();
    int partial = 0;
    for (int k = 0; k < kMoments; ++k) {
      SCOPED_TRACE("moment " + std::to_string(k));
      vy::test::PutBackYearFile(kYear, "before");
      const int status = Wait(Workstation(op), k < kMoments - 1 ? steps * k / (kMoments - 1) : -1, (k * 370) % 2000);
      ASSERT_TRUE(WIFSIGNALED(status) || (WIFEXITED(status) && WEXITSTATUS(status) == 0)) << status;
      EXPECT_EQ("ok", vy::test::CheckYearFile(kYear));
      ASSERT_TRUE(Reopen());
      const auto rows = PerNumber(charges);
      db().Close();
      for (const auto& [ho, r] : rows) EXPECT_TRUE(whole(ho, r)) << ho << " " << r;
      partial += rows != before && rows != after ? 1 : 0;
    }
    EXPECT_GE(partial, 2);  // kills fell inside the run
    ASSERT_TRUE(Reopen());
  }

  std::map<pid_t, int> ticks_;
};

TEST_F(SheetKillTest, KilledEntryLeavesWholeCustomersOnly) {
  KillAtMoments(
      150,
      [this] {
        for (int i = 1; i <= 150; ++i) {
          CUserSheet s = Valid(vy::Format("%06d", i), vy::Format("01001%02d", i % 100));
          if (i >= 100) s.m_rec.KO = vy::Format("01002%02d", i - 100);
          s.m_bHasReadings = true;
          s.m_readings.DL[0][0][0] = i;
          SheetRefusal r;
          if (!s.InsertNewCustomer(r)) return 1;
          Tick();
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
      60,
      [] {
        for (int i = 1; i <= 60; ++i) {
          CUserSheet s;
          s.LoadSelection(1, vy::Format("%06d", i));
          s.m_rec.HO = s.m_rec.JO = vy::Format("%06d", 500 + i);
          SheetRefusal r;
          if (!s.ModifyCustomer(vy::Format("%06d", i), r)) return 1;
          Tick();
        }
        return 0;
      },
      [](const std::string& ho, const std::string& rows) {
        const int n = std::stoi(ho);
        return rows == "U" + ho + ";L0;B" + std::to_string(n > 500 ? n - 500 : n) + ";";
      });
}

TEST_F(SheetKillTest, KilledDirectModificationCorrectsChargesWithTheRow) {
  for (int i = 1; i <= 60; ++i) {
    const std::string ho = vy::Format("%06d", i);
    ASSERT_EQ(Enter(Valid(ho, vy::Format("01001%02d", i))), "ok");
    Exec("Update UserInfo Set BState='1',T0='202602' Where HO='" + ho + "'");
    AddCharge(ho, vy::Format("01001%02d", i), "202603", 10);
    AddCharge(ho, vy::Format("01001%02d", i), "202604", 10);
  }
  Exec("Delete From BJDL");
  AddCustomer("000099", "0100199", 0, 1, "202601");
  KillAtMoments(
      60,
      [] {
        for (int i = 1; i <= 60; ++i) {
          CUserSheet s;
          s.m_nSelected = 0;
          if (!s.m_rec.LoadLatest(vy::Format("%06d", i))) return 1;
          s.m_rec.JO = "000099";
          SheetRefusal r;
          if (!s.SaveModification(r)) return 1;
          Tick();
        }
        return 0;
      },
      [](const std::string& ho, const std::string& rows) {
        return ho == "000099" || rows == "U" + ho + ";L0;" || rows == "U000099;L0;";
      },
      true);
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
