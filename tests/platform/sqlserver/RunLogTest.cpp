// A run of commits with the sync deferred: its log is copied into the year
// file beside the run, and the file holds whole transactions however the
// run ends.
#include <signal.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <filesystem>
#include <map>

#include "platform/text/Gbk.h"
#include "tests/platform/sqlserver/Fixture.h"

namespace vy::sql::test {
namespace {

constexpr const char* kDb = "dld00012030";
constexpr int kRows = 400;  // a transaction's rows

double Now() {
  timespec t;
  clock_gettime(CLOCK_MONOTONIC, &t);
  return t.tv_sec + t.tv_nsec / 1e9;
}

class RunLogTest : public ServerTest {
 protected:
  void SetUp() override {
    auto c = Create(kDb);
    c->ExecuteSQL("CREATE TABLE T(b INT,v Char(300))");
    c->ExecuteSQL("CREATE INDEX T1 ON T(v)");
  }
  std::string File() const { return dirs_.data() + "/MQIS/" + kDb + ".db"; }
  static uintmax_t Size(const std::string& path) {
    std::error_code e;
    const uintmax_t n = std::filesystem::file_size(path, e);
    return e ? 0 : n;
  }
  // Transaction b of a run: kRows rows of batch b, about 70 pages with
  // their index.
  static void Commit(Connection& c, int b) {
    ASSERT_TRUE(c.BeginTrans());
    for (int r = 0; r < kRows; ++r) c.ExecuteSQL(vy::Format("Insert Into T(b,v) Values(%d,'%d-%d-%0280d')", b, b, r, r));
    ASSERT_TRUE(c.CommitTrans());
  }
  // The rows of each batch, read by a new connection.
  std::map<long, long> Batches() {
    auto c = Open(kDb);
    RecordSet rs(c.get());
    rs.Open("Select b,Count(*) From T Group By b");
    std::map<long, long> out;
    for (; !rs.IsEOF(); rs.MoveNext()) out[rs.GetLong(0)] = rs.GetLong(1);
    return out;
  }
};

TEST_F(RunLogTest, TheLogReachesTheFileWhileTheRunGoesOn) {
  auto c = Open(kDb);
  c->DeferSync(true);
  const uintmax_t before = Size(File());
  for (int b = 0; b < 40; ++b) Commit(*c, b);
  // Only a checkpoint writes the file itself; the run's connection makes
  // none while its sync is deferred.
  for (const double until = Now() + 30; Size(File()) <= before && Now() < until;) usleep(10000);
  EXPECT_GT(Size(File()), before);
  c->DeferSync(false);
  EXPECT_EQ(Size(File() + "-wal"), 0u);  // all of it copied and the log emptied
  const std::map<long, long> batches = Batches();
  EXPECT_EQ(batches.size(), 40u);
  for (const auto& [b, n] : batches) EXPECT_EQ(n, kRows) << b;
  EXPECT_EQ(IntegrityCheck(File()), "ok");
}

TEST_F(RunLogTest, AConnectionClosedDuringTheRunKeepsWhatItCommitted) {
  {
    auto c = Open(kDb);
    c->DeferSync(true);
    for (int b = 0; b < 30; ++b) Commit(*c, b);
  }
  EXPECT_EQ(Batches().size(), 30u);
  EXPECT_EQ(IntegrityCheck(File()), "ok");
}

// Killed at moments spread over the run, while its log is being copied or
// not: the file is sound and holds the first transactions of the run, each
// whole, and nothing of the others.
TEST_F(RunLogTest, KilledDuringTheRunTheFileHoldsWholeTransactions) {
  constexpr int kBatches = 60;
  const auto run = [] {
    const pid_t pid = fork();
    if (pid == 0) {
      Connection c;
      c.OpenEx(std::string("DSN=MQIS;UID=sa;PWD=;DATABASE=") + kDb);
      c.DeferSync(true);
      for (int b = 0; b < kBatches; ++b) Commit(c, b);
      c.DeferSync(false);
      _exit(::testing::Test::HasFailure() ? 1 : 0);
    }
    return pid;
  };
  const auto wait = [](pid_t pid) {
    int status = 0;
    waitpid(pid, &status, 0);
    return status;
  };
  const double start = Now();
  const int status = wait(run());
  ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
  const double length = Now() - start;
  ASSERT_EQ(Batches().size(), static_cast<size_t>(kBatches));
  constexpr int kMoments = 16;
  int partial = 0;
  for (int k = 0; k < kMoments; ++k) {
    SCOPED_TRACE("killed at moment " + std::to_string(k));
    Open(kDb)->ExecuteSQL("Delete From T");
    const pid_t pid = run();
    const double at = length * k / (kMoments - 1);
    const timespec t{static_cast<time_t>(at), static_cast<long>((at - static_cast<time_t>(at)) * 1e9)};
    nanosleep(&t, nullptr);
    kill(pid, SIGKILL);
    wait(pid);
    EXPECT_EQ(IntegrityCheck(File()), "ok");
    const std::map<long, long> batches = Batches();
    long next = 0;
    for (const auto& [b, n] : batches) {
      EXPECT_EQ(b, next++);
      EXPECT_EQ(n, kRows) << b;
    }
    if (!batches.empty() && batches.size() < static_cast<size_t>(kBatches)) ++partial;
  }
  EXPECT_GT(partial, 0);  // some kills landed inside the run
}

}  // namespace
}  // namespace vy::sql::test
