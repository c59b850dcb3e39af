// A report save commits whole or not at all: a save killed half way and two
// workstations saving at once leave one complete version of the report.
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>


#include "platform/text/Gbk.h"
#include "tests/report/sheet/ReportDbFixture.h"

namespace {

constexpr int kRows = 100, kCols = 60;

// Version v of the report: every cell's text names the version.
CVybbData Version(int v) {
  CVybbData s = vy::test::Blank(kCols, kRows);
  s.sNa = vy::Format("版本%d", v);
  s.sTitle = s.sNa;
  for (size_t i = 0; i < s.arCellText.size(); ++i)
    s.arCellText[i] = vy::Format("v%d.%zu\x01=A1+%d\x01", v, i, v);
  if (v % 2) s.arNumFmt.assign(s.arNumFmt.size(), {0, v});
  return s;
}

// A child process that saves the versions first, first + 2, ... until
// killed (or count saves when count > 0).
pid_t SaveInChild(int first, int count) {
  const pid_t pid = fork();
  if (pid != 0) return pid;
  CVyDatabase db;
  if (!db.OpenEx("DSN=MQIS;DATABASE=dld00012005")) _exit(2);
  for (int n = 0, v = first; count <= 0 || n < count; ++n, v += 2)
    if (!Version(v).SaveReportToDb("", 1, "", false, &db)) _exit(3);
  _exit(0);
}

class ReportSaveProcess : public ReportDbTest {
 protected:
  // The stored report is one version whole: its name, every text and
  // every format agree.
  void ExpectOneWholeVersion() {
    CVybbData r;
    ASSERT_TRUE(r.LoadReportFromDb("", 1, "", false, &db()));
    int v = -1;
    ASSERT_EQ(std::sscanf(r.sNa.c_str() + 4, "%d", &v), 1) << r.sNa;
    const CVybbData want = Version(v);
    EXPECT_EQ(r.arCellText, want.arCellText) << r.sNa;
    EXPECT_TRUE(r.IsFormatsEqual(want)) << r.sNa;
    EXPECT_EQ(Int(db(), "Select Count(*) From bbInfo Where nNo=1"), 1);
    EXPECT_EQ(Int(db(), "Select Count(*) From bbInfo3 Where nNo=1"), kRows + kCols);
  }
};

TEST_F(ReportSaveProcess, KilledSaveLeavesOneWholeVersion) {
  ASSERT_TRUE(Version(0).SaveReportToDb("", 1, "", false, &db()));
  for (int delay : {150, 400, 700}) {
    const pid_t pid = SaveInChild(1, 0);
    usleep(useconds_t(delay) * 1000);
    kill(pid, SIGKILL);
    int status = 0;
    waitpid(pid, &status, 0);
    ASSERT_TRUE(WIFSIGNALED(status)) << "the child ended on its own: " << status;
    ExpectOneWholeVersion();
  }
}

TEST_F(ReportSaveProcess, TwoWorkstationsSavingAtOnce) {
  const pid_t a = SaveInChild(10, 3), b = SaveInChild(11, 3);
  int sa = 0, sb = 0;
  waitpid(a, &sa, 0);
  waitpid(b, &sb, 0);
  EXPECT_TRUE(WIFEXITED(sa) && WEXITSTATUS(sa) == 0) << sa;
  EXPECT_TRUE(WIFEXITED(sb) && WEXITSTATUS(sb) == 0) << sb;
  ExpectOneWholeVersion();
}

}  // namespace
