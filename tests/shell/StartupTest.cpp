/*
 * Tests what happens between the program's start and its first window. Paths are derived from the
 * program's own path, the local settings file is created or opened there, and the stored frame
 * state is read back from text. The parsing tests need no application object, while the
 * LocalSettings tests use the shared fixture with its fresh data folder. Stored values that make
 * no sense must give defaults and not errors.
 */
#include <sys/stat.h>

#include "common/AppAccess.h"
#include "common/VyCsTab.h"
#include "platform/paths/Paths.h"
#include "tests/shell/ShellFixture.h"

namespace {

// True for a folder as well as for a file.
bool FileExists(const std::string& path) {
  struct stat st;
  return stat(vy::NativePath(path).c_str(), &st) == 0;
}

// Only the last point counts, so a.b.exe keeps a.b. A path without a point gives an empty result,
// which callers must treat as failure.
TEST(Paths, SettingsFileAndPictureAreCutAtTheLastPoint) {
  EXPECT_EQ(LocalSettingsPath("/opt/x/a.b.exe"), "/opt/x/a.b.PST");
  EXPECT_EQ(LocalSettingsPath("/opt/x/vydl"), "");
  EXPECT_EQ(MainFramePicturePath("/opt/x/vydl.exe"), "/opt/x/vydl_MainFrm.bmp");
  EXPECT_EQ(MainFramePicturePath("a.ex"), "");
}

using LocalSettings = ShellTest;

TEST_F(LocalSettings, FirstStartCreatesTheFileWithItsTable) {
  const std::string path = LocalSettingsPath(GetExePath());
  ASSERT_FALSE(path.empty());
  EXPECT_FALSE(FileExists(path));
  ASSERT_TRUE(app_->OpenLocalSettings());
  EXPECT_TRUE(FileExists(path));
  EXPECT_TRUE(app_->m_layout.m_ids.empty());
  // The table and its index are there.
  app_->m_localDb.Execute("INSERT INTO SYSCSTAB(CS,CSN,CSNA,CSVAL) VALUES(9001,800,'','10 20 30 40')");
  // A second index under a new name works, which shows that the table and column exist. Repeating
  // the name SYSCSTAB throws because the first start already made that index.
  app_->m_localDb.Execute("CREATE Index SYSCSTAB2 On SysCsTab(CSN)");
  EXPECT_THROW(app_->m_localDb.Execute("CREATE Index SYSCSTAB On SysCsTab(CS)"), vy::localdb::DaoError);

  // The next start opens it and loads the remembered positions.
  app_ = std::make_unique<CVyApp>();
  // Row 800 of group 9001, written above, comes back as layout id 800.
  ASSERT_TRUE(app_->OpenLocalSettings());
  EXPECT_EQ(app_->m_layout.m_ids, std::vector<int>{800});
}

TEST_F(LocalSettings, ProgramPathWithoutPointFails) {
  VyAppAccess a;
  a.exePath = [] { return vy::DataDir() + "/vydl"; };
  SetAppAccess(a);
  EXPECT_FALSE(app_->OpenLocalSettings());
  // Puts a usable program path back before the fixture is torn down.
  a.exePath = [] { return vy::ExePath(); };
  SetAppAccess(a);
}

TEST_F(LocalSettings, FrameStateIsStoredInItsTwoRows) {
  TestModule* m = Add(9, "业扩");
  ASSERT_TRUE(app_->OpenLocalSettings());
  // Width, height, dock bar, selected tab and number of tabs. The first three share row -1 as text
  // and the tab goes to row -2.
  app_->SaveMainFrameState(300, 400, 59421, 7, 4);
  EXPECT_EQ(m->pageStateSaves, 1);
  CVyCsTab tab(&app_->m_localDb);
  EXPECT_EQ(tab.GetValue(1201, -1), "300 400 59421");
  EXPECT_EQ(tab.GetValue(1201, -2), "0");  // 7 is no tab of four
  EXPECT_EQ(tab.SelectByName(1201, -2, "初始模块标签索引"), "0");
  app_->SaveMainFrameState(250, 150, 59420, 2, 4);
  EXPECT_EQ(tab.GetValue(1201, -2), "2");
  std::vector<CVyCsTab> rows;
  // Still two rows after two saves: the second save replaced the values and added nothing.
  EXPECT_EQ(tab.SelectGroup(1201, rows), 2);
}

// For 1000 by 700 the accepted widths run from 1000 / 6 = 166 up to but not including 833, and
// heights from 116 to below 583. If either is outside, both fall back to 250 by 150, while the
// dock bar is judged separately.
TEST(Startup, TemplateBoxStateFallsBackOutsideTheMiddleTwoThirds) {
  struct Case {
    const char* text;
    int w, h, dock;
  } cases[] = {
      {"900 400 59420", 250, 150, 59420},  // 900 is not below 833
      {"300 400 59421", 300, 400, 59421},
      {"300 400", 300, 400, 59420},        // two numbers keep the default side
      {"300 400 59423", 300, 400, 59423},  // floating: no dock bar has it
      {"166 116 59422", 166, 116, 59422},  // left and top inclusive
      {"165 116 59422", 250, 150, 59422},
      {"300 583 59419", 250, 150, 59419},  // bottom exclusive
      {"", 250, 150, 59420},
      {"300 400 65535", 300, 400, 59423},
  };
  for (const Case& c : cases) {
    VyTemplateBoxState s = ParseTemplateBoxState(c.text, 1000, 700);
    EXPECT_EQ(s.width, c.w) << c.text;
    EXPECT_EQ(s.height, c.h) << c.text;
    EXPECT_EQ(s.dockBar, c.dock) << c.text;
  }
}

// With four tabs the valid indexes are 0 to 3, so 4 is already out of range. Text that is no
// number also gives 0.
TEST(Startup, StoredTabOutOfRangeSelectsTheFirst) {
  EXPECT_EQ(ParseModuleTab("2", 4), 2);
  EXPECT_EQ(ParseModuleTab("7", 4), 0);
  EXPECT_EQ(ParseModuleTab("4", 4), 0);
  EXPECT_EQ(ParseModuleTab("-1", 4), 0);
  EXPECT_EQ(ParseModuleTab("x", 4), 0);
}

// Printing, automation and DDE switches stop the start; a switch without such a meaning, like
// /nologo, does not.
TEST(Startup, OnlyAPlainStartOrAFileNameGoOn) {
  using V = std::vector<std::string>;
  EXPECT_TRUE(IsPlainStartCommandLine(V{}));
  EXPECT_TRUE(IsPlainStartCommandLine(V{"report.qvt"}));
  EXPECT_TRUE(IsPlainStartCommandLine(V{"/nologo"}));
  EXPECT_FALSE(IsPlainStartCommandLine(V{"/p", "report.qvt"}));
  EXPECT_FALSE(IsPlainStartCommandLine(V{"/pt", "a", "printer"}));
  EXPECT_FALSE(IsPlainStartCommandLine(V{"-Embedding"}));
  EXPECT_FALSE(IsPlainStartCommandLine(V{"/dde"}));
}

TEST_F(LocalSettings, StartUpWithoutWindowsEnds) {
  EXPECT_FALSE(app_->InitInstance());
}

}  // namespace
