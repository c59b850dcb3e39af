#include "shell/admin/BackupFiles.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>

#include "common/VyDbRd.h"
#include "platform/localdb/LocalDb.h"
#include "platform/paths/Paths.h"
#include "tests/support/TestSupport.h"
#include <gtest/gtest.h>

TEST(BackupFilesTest, CopyNameCannotLeaveTheFolder) {
  const std::pair<const char*, const char*> cases[] = {
      {"城南供电所", "城南供电所20261220_2026_dld.bak"},
      {"../../etc/x", "______etc_x20261220_2026_dld.bak"},
      {"a\\b", "a_b20261220_2026_dld.bak"},
      {"a.b", "a.b20261220_2026_dld.bak"},
      {"乗", "乗20261220_2026_dld.bak"},  // its trail byte is '\'
  };
  for (const auto& [unit, name] : cases) EXPECT_EQ(name, MakeBackupFileName(unit, 2026, 12, 20, 2026, "dld")) << unit;
  EXPECT_EQ("x20260305_2025_dld.bak", MakeBackupFileName("x", 2026, 3, 5, 2025, "dld"));
}

TEST(BackupFilesTest, FindsBackupFilesBelowTheFolder) {
  const std::string root = vy::test::TempDir();
  ASSERT_TRUE(vy::MakeDirs(root + "/子目录/深"));
  for (const char* f : {"/a_2026_dld.bak", "/子目录/b_2026_DLD.BAK", "/子目录/深/c_dld.Bak", "/dld00012026.bak",
                        "/dld.bak", "/x_dld.txt", "/ld.bak"})
    std::ofstream(vy::NativePath(root + f)) << "x";
  std::vector<std::string> files;
  FindBackupFiles(root + "/", "dld", files);
  std::sort(files.begin(), files.end());
  std::vector<std::string> expected = {root + "/a_2026_dld.bak", root + "/dld.bak", root + "/子目录/b_2026_DLD.BAK",
                                       root + "/子目录/深/c_dld.Bak"};
  std::sort(expected.begin(), expected.end());
  EXPECT_EQ(expected, files);
}

TEST(BackupFilesTest, RemembersTheFolder) {
  vy::test::ScopedDataDir dir;
  vy::localdb::Database local;
  local.Create(dir.data() + "/vydl.PST");
  local.Execute("CREATE TABLE SYSCSTAB(CS LONG,CSN LONG,CSNA CHAR(200),CSVAL CHAR(200))");
  // Without a remembered folder the user's home folder is offered.
  const char* oldHome = std::getenv("HOME");
  const std::string saved = oldHome ? oldHome : "";
  setenv("HOME", vy::NativePath(dir.data() + "/家").c_str(), 1);
  EXPECT_EQ(dir.data() + "/家/", LoadBackupFolder(&local));
  if (oldHome)
    setenv("HOME", saved.c_str(), 1);
  else
    unsetenv("HOME");
  SaveBackupFolder(&local, "/媒体/备份/");
  SaveBackupFolder(&local, "/媒体/备份");
  EXPECT_EQ("/媒体/备份/", LoadBackupFolder(&local));
  VY_Dbset rs(1, 0, 0, &local);
  rs.m_nNames[0] = "Expr1000";
  rs.Open("Select Count(*) From SysCsTab Where Cs=9006 And CsN=1");
  EXPECT_EQ(1, rs.m_nValues[0]);
}

// Links back into the tree (two to ".", one to "..", one to a sub-folder,
// one to a backup), a link out of it, a FIFO and a folder named like a
// backup: every backup below the folder is listed once, under its own path,
// and nothing else, and the search ends.
TEST(BackupFilesTest, SearchVisitsEachFolderOnceAndListsOnlyRegularFiles) {
  const std::string top = vy::test::TempDir();
  const std::string root = top + "/备份";
  const std::string outside = top + "/别处";
  ASSERT_TRUE(vy::MakeDirs(root + "/子/深"));
  ASSERT_TRUE(vy::MakeDirs(outside));
  ASSERT_TRUE(vy::MakeDirs(root + "/d_dld.bak"));
  for (const char* f : {"/a_dld.bak", "/子/b_dld.bak", "/子/深/c_dld.bak"}) std::ofstream(vy::NativePath(root + f)) << "x";
  std::ofstream(vy::NativePath(outside + "/e_dld.bak")) << "x";
  const std::pair<const char*, const char*> links[] = {
      {".", "/l1"}, {".", "/l2"}, {"..", "/子/上"}, {"../../子", "/子/深/回"}, {"../别处", "/外"},
      {"../../a_dld.bak", "/子/深/z_dld.bak"}};
  for (const auto& [target, name] : links)
    ASSERT_EQ(0, symlink(vy::NativePath(target).c_str(), vy::NativePath(root + name).c_str())) << name;
  ASSERT_EQ(0, mkfifo(vy::NativePath(root + "/f_dld.bak").c_str(), 0600));

  std::vector<std::string> files;
  EXPECT_TRUE(FindBackupFiles(root, "dld", files));
  std::sort(files.begin(), files.end());
  std::vector<std::string> expected = {root + "/a_dld.bak", root + "/子/b_dld.bak", root + "/子/深/c_dld.bak"};
  std::sort(expected.begin(), expected.end());
  EXPECT_EQ(expected, files);

  // The same tree reached through a link to it: the same files.
  ASSERT_EQ(0, symlink(vy::NativePath(root).c_str(), vy::NativePath(top + "/链").c_str()));
  files.clear();
  EXPECT_TRUE(FindBackupFiles(top + "/链/", "dld", files));
  EXPECT_EQ(3u, files.size());

  // Asked before each entry: a stop ends the search with what was found.
  int asked = 0;
  files.clear();
  EXPECT_FALSE(FindBackupFiles(root, "dld", files, [&] { return ++asked > 2; }));
  EXPECT_EQ(3, asked);
  EXPECT_LE(files.size(), 2u);
}
