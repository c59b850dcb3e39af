// A save that reshapes the sub tables commits whole or not at all: killed
// half way, or two workstations saving at once, the report and every sub
// table keep one shape.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include "common/VyDbRd.h"
#include "tests/report/sheet/ReportDbFixture.h"
#include "tests/report/window/DocTestSupport.h"

namespace {

constexpr int kCols = 20, kRows = 40, kSubs = 8;

// Answers every message with its safest button (a child has no script).
struct SafeAnswers : vy::ui::MessageSink {
  vy::ui::Answer Show(const vy::ui::Message& m) override { return vy::ui::SafeAnswer(m.buttons); }
};

// A child process that opens report 1, inserts a column before column 0
// and saves (exit 0 when saved).
pid_t SaveInChild() {
  const pid_t pid = fork();
  if (pid != 0) return pid;
  static SafeAnswers answers;
  vy::ui::Install(&answers);
  CVyDatabase db;
  if (!db.OpenEx("DSN=MQIS;DATABASE=dld00012005")) _exit(2);
  CVybbDoc doc;
  doc.SetDb(&db);
  doc.m_bInDb = true;
  doc.m_nNo = 1;
  if (!doc.OpenReportData("")) _exit(3);
  vy::test::RecordRowsCols(doc, 0, 0, 1, 0);
  _exit(doc.SaveWithSubTables() ? 0 : 4);
}

class DocSaveProcess : public ReportDbTest {
 protected:
  void SetUp() override {
    ReportDbTest::SetUp();
    CVybbData r = vy::test::Blank(kCols, kRows);
    r.sNa = "大表";
    ASSERT_TRUE(r.SaveReportToDb("", 1, "", false, &db()));
    for (int k = 1; k <= kSubs; ++k) {
      CVybbData s = vy::test::Blank(kCols, kRows);
      s.sTitle = vy::Format("子表%d", k);
      for (int y = 0; y < kRows; ++y)
        for (int x = 0; x < kCols; ++x) s.arCellText[size_t(x + y * kCols)] = vy::Format("%d:%d:%d", k, x, y);
      ASSERT_TRUE(s.SaveSubTableToDb("", 1, std::to_string(k), true, &db()));
    }
  }
  // The report and every sub table have gone through the same number of
  // saves; returns that number.
  int ExpectOneShape() {
    const int cols = Int(db(), "Select nColNum From bbInfo Where nNo=1");
    const int shift = cols - kCols;
    EXPECT_GE(shift, 0);
    EXPECT_EQ(Int(db(), "Select Count(*) From bbInfo3 Where nNo=1"), cols + kRows);
    CVyDbRd rd(2, 0, 2, &db());
    EXPECT_TRUE(rd.OpenSql("Select nx,ny,rtrim(sSubNo),rtrim(sValue) From bbInfo6 Where nNo=1"));
    int n = 0, wrong = 0;
    for (; !rd.IsEOF(); rd.MoveNext(), ++n) {
      int k = 0, x = 0, y = 0;
      std::sscanf(rd.m_sValues[1].c_str(), "%d:%d:%d", &k, &x, &y);
      if (rd.m_nValues[0] != x + shift + 1 || rd.m_nValues[1] != y + 1 || rd.m_sValues[0] != std::to_string(k)) ++wrong;
    }
    EXPECT_EQ(n, kSubs * kCols * kRows);
    EXPECT_EQ(wrong, 0) << "shift " << shift;
    return shift;
  }
};

TEST_F(DocSaveProcess, AKilledSaveLeavesOneShape) {
  int saves = 0, runs = 0;
  for (int delay : {20, 80, 200, -1}) {
    ++runs;
    const pid_t pid = SaveInChild();
    if (delay >= 0) {
      usleep(useconds_t(delay) * 1000);
      kill(pid, SIGKILL);
    }
    int status = 0;
    waitpid(pid, &status, 0);
    if (WIFEXITED(status)) {
      EXPECT_EQ(WEXITSTATUS(status), 0);
      ++saves;
    }
    // A child killed after its commit has saved too.
    const int shape = ExpectOneShape();
    EXPECT_GE(shape, saves) << "delay " << delay;
    EXPECT_LE(shape, runs) << "delay " << delay;
  }
  EXPECT_GE(saves, 1);
}

TEST_F(DocSaveProcess, TwoSavesAtOnceLeaveOneShape) {
  const pid_t a = SaveInChild(), b = SaveInChild();
  int saves = 0;
  for (pid_t p : {a, b}) {
    int status = 0;
    waitpid(p, &status, 0);
    ASSERT_TRUE(WIFEXITED(status));
    if (WEXITSTATUS(status) == 0) ++saves;
  }
  EXPECT_GE(saves, 1);
  EXPECT_EQ(ExpectOneShape(), saves);
}

}  // namespace
