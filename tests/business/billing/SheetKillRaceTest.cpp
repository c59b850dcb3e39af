// Saving a sheet killed with SIGKILL at moments spread over its run, and a
// second workstation auditing the book while the sheet is saved: every
// customer keeps exactly one record of the month, old or new, and an
// audited book has its auditor on every record.
#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <cstdlib>

#include "common/StrUtil.h"

#include "tests/business/billing/SheetFixture.h"
#include "tests/support/YearFileCopy.h"

namespace {

constexpr int kCustomers = 120;

double Now() {
  timespec t;
  clock_gettime(CLOCK_MONOTONIC, &t);
  return t.tv_sec + t.tv_nsec / 1e9;
}

std::string Ho(int i) { return vy::Format("110%05d", i); }

}  // namespace

// A workstation saving the sheet ("save") or auditing the book ("audit");
// skipped unless a test started it.
TEST(SheetChild, Run) {
  const char* what = std::getenv("VY_SHEET_CHILD");
  if (!what) GTEST_SKIP() << "run by the kill and race tests only";
  const std::string mode = what;
  setenv("VYDL_DATA_DIR", std::getenv("VY_SHEET_DATA"), 1);
  CVyApp app;
  app.m_nProductNo = 14;
  app.m_sDbPrefix = "dld";
  app.m_sProgramName = "vydl";
  app.m_connect.m_sDataSource = vy::test::Dsn();
  vy::test::UseTestLogin(app.m_connect.m_sUserName);
  app.InstallAccess();
  if (!app.m_session.m_db.OpenEx((std::string("DSN=") + vy::test::Dsn() + ";DATABASE=dld00012026"))) _exit(100);
  app.m_session.SetSignIn("dld00012026", mode == "audit" ? "103" : "101");
  app.m_session.m_nYear = 2026;
  app.m_session.LoadPermissions();
  SetBillingParams();
  for (int i = 0; i < 50; ++i) vy::test::Messages().Push(Ans::Ok);
  if (mode == "audit") _exit(AuditBooks(3, {"1100101"}) == 1 ? 0 : 1);
  auto doc = OpenSheet(&app.m_session.m_db, {"1100101"});
  if (!doc) _exit(101);
  for (int r = 0; r < doc->GetRowCount(); ++r) {
    auto& row = doc->m_Rows[size_t(r)];
    row[size_t(doc->FindColumn(cbd::EndCode(0)))] = vy::Format("%d", 1000 + r);
  }
  doc->SaveData(false);
  app.m_session.m_db.Close();
  _exit(0);
}

namespace {

class SheetKillRaceTest : public SheetTest {
 protected:
  void SetUp() override {
    SheetTest::SetUp();
    Exec("INSERT INTO PWR(OPNO,PWR) VALUES('103','1008')");
    // Every second customer has a record of March already.
    for (int i = 0; i < kCustomers; ++i) {
      Meters(Ho(i), 1);
      if (i % 2 == 0) Readings(Ho(i), 100, 200 + i);
    }
    BookRow(kBook, "", "");
    // The form is stored once here, so the children only read it.
    ASSERT_TRUE(OpenSheet(&db(), {kBook}));
    old_ = Rows("DLDF", "HO,MT,DL000,DL001,OPNO3");
  }
  void Restore() {
    ASSERT_TRUE(db().BeginTrans());
    Exec("DELETE FROM DLDF");
    for (int i = 0; i < kCustomers; i += 2) Readings(Ho(i), 100, 200 + i);
    Exec("UPDATE CBBook SET SH='',SDT=''");
    ASSERT_TRUE(db().CommitTrans());
    ASSERT_EQ(Rows("DLDF", "HO,MT,DL000,DL001,OPNO3"), old_);
  }
  // Each customer has at most one record of March: the old one (or none)
  // or the new one, with the auditor given; the number of new ones.
  int CheckRecords(const std::string& auditor) {
    int fresh = 0;
    CVyDbRd rd(0, 0, 4, &db());
    EXPECT_TRUE(rd.OpenSql("Select HO,DL001,OPNO3,Count(*) From DLDF Where MT='202603' Group By HO,DL001,OPNO3"));
    std::vector<int> seen(kCustomers, 0);
    for (; !rd.IsEOF(); rd.MoveNext()) {
      const std::string ho = TrimCharSet(rd.m_sValues[0], " ");
      const int i = StrToInt(ho.substr(3)), end = int(StrToDouble(rd.m_sValues[1]));
      seen[size_t(i)] += StrToInt(rd.m_sValues[3]);
      EXPECT_TRUE(end == 1000 + i || (i % 2 == 0 && end == 200 + i)) << ho << " " << end;
      EXPECT_EQ(TrimCharSet(rd.m_sValues[2], " "), auditor) << ho;
      fresh += end == 1000 + i;
    }
    for (int i = 0; i < kCustomers; ++i) EXPECT_EQ(seen[size_t(i)], i % 2 == 0 ? 1 : seen[size_t(i)] ? 1 : 0) << i;
    return fresh;
  }
  static pid_t Start(const std::string& mode) {
    const pid_t pid = fork();
    if (pid == 0) {
      setenv("VY_SHEET_CHILD", mode.c_str(), 1);
      setenv("VY_SHEET_DATA", vy::DataDir().c_str(), 1);
      const int null = open("/dev/null", O_WRONLY);
      dup2(null, 1);
      dup2(null, 2);
      execl("/proc/self/exe", "sheet-child", "--gtest_filter=SheetChild.Run", static_cast<char*>(nullptr));
      _exit(127);
    }
    return pid;
  }
  static int Wait(pid_t pid) {
    int status = 0;
    waitpid(pid, &status, 0);
    return status;
  }
  std::string old_;
};

TEST_F(SheetKillRaceTest, KilledSaveLeavesEveryRecordOldOrNew) {
  const double start = Now();
  const int status = Wait(Start("save"));
  ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
  const double length = Now() - start;
  ASSERT_EQ(CheckRecords(""), kCustomers);
  constexpr int kMoments = 12;
  int partial = 0;
  for (int k = 0; k < kMoments; ++k) {
    SCOPED_TRACE("killed at moment " + std::to_string(k));
    Restore();
    const double at = length * 1.1 * k / (kMoments - 1);
    const pid_t pid = Start("save");
    const timespec t{static_cast<time_t>(at), static_cast<long>((at - static_cast<time_t>(at)) * 1e9)};
    nanosleep(&t, nullptr);
    kill(pid, SIGKILL);
    Wait(pid);
    EXPECT_EQ("ok", vy::test::CheckYearFile(kYear));
    const int fresh = CheckRecords("");
    partial += fresh > 0 && fresh < kCustomers;
  }
  // Some kills landed inside the save.
  EXPECT_GT(partial, 0);
}

TEST_F(SheetKillRaceTest, AuditWhileTheSheetIsSaved) {
  for (int round = 0; round < 3; ++round) {
    SCOPED_TRACE("round " + std::to_string(round));
    Restore();
    const pid_t saver = Start("save");
    // The audit lands at different moments of the save.
    const timespec t{0, 30000000L * round};
    nanosleep(&t, nullptr);
    const pid_t auditor = Start("audit");
    const int ss = Wait(saver), sa = Wait(auditor);
    ASSERT_TRUE(WIFEXITED(ss) && WEXITSTATUS(ss) == 0);
    ASSERT_TRUE(WIFEXITED(sa) && WEXITSTATUS(sa) == 0);
    EXPECT_EQ(Str("Select SH From CBBook"), "103");
    // Whatever the save wrote before the audit carries the auditor; after
    // it the save wrote nothing (a record it inserted then would not).
    CheckRecords("103");
  }
}

}  // namespace
