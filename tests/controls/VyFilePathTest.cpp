/*
 * Checks how a path is split into parts and rated by a status number, and how the folder dialog
 * validates what was typed. CVyFilePath judges the text alone until CheckExists looks at the disk.
 * ValidateFolderPath asks before creating missing folders, so each test step queues the answers
 * its messages will use up.
 */
#include "controls/VyFilePath.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <fstream>

#include "tests/support/TestSupport.h"

using vy::test::Messages;

TEST(VyFilePath, PartsAndStatus) {
  struct Case {
    const char* path;
    // Here 0 is an empty path, -1 an invalid one, 1 a usable name, 5 a server without a share, and
    // 4 a path with a share or a drive letter. Both kinds of slash separate the parts.
    int status;
    const char* name;
    const char* ext;
  } cases[] = {
      {"", 0, "", ""},
      {"report.txt", 1, "report", "txt"},
      {"a/b", 1, "b", ""},
      {".x", -1, "", ""},
      {"a?b", -1, "", ""},
      {"\\\\server", 5, "", ""},
      {"\\\\server\\share\\dir", 4, "dir", ""},
      {"D:\\data\\report.txt", 4, "report", "txt"},  // no drive letters here
      {"..\\up", 1, "up", ""},
  };
  for (const Case& c : cases) {
    CVyFilePath p(c.path);
    EXPECT_EQ(p.GetStatus(), c.status) << c.path;
    EXPECT_EQ(p.m_strName, c.name) << c.path;
    EXPECT_EQ(p.m_strExt, c.ext) << c.path;
  }
  CVyFilePath net("\\\\server\\share\\dir");
  EXPECT_EQ(net.m_strServer, "server");
  EXPECT_EQ(net.m_strDrive, "share");
  std::string text;
  EXPECT_EQ(CVyFilePath("").GetStatusText(text), 0);
  EXPECT_EQ(text, "文件名为空！");
}

TEST(VyFilePath, ExistingFileIsStatus2FolderStays1) {
  const std::string dir = vy::test::TempDir();
  std::ofstream(dir + "/f.txt") << "x";
  CVyFilePath file(dir + "/f.txt");
  // Before this call the status rests on the text alone; only an existing file raises it from 1 to
  // 2.
  file.CheckExists();
  EXPECT_EQ(file.GetStatus(), 2);
  CVyFilePath folder(dir);
  folder.CheckExists();
  EXPECT_EQ(folder.GetStatus(), 1);
}

TEST(VyFilePath, FolderDialogCheckOffersToCreateMissingFolders) {
  const std::string dir = vy::test::TempDir();
  Messages().Push(vy::ui::Answer::Ok);
  EXPECT_FALSE(ValidateFolderPath(""));
  Messages().Push(vy::ui::Answer::Ok);
  EXPECT_FALSE(ValidateFolderPath(dir + "/a|b"));

  Messages().Push(vy::ui::Answer::Yes);
  // Neither x nor y exists yet, so one Yes creates both levels.
  EXPECT_TRUE(ValidateFolderPath(dir + "/x/y"));
  EXPECT_TRUE(IsFolder(dir + "/x/y"));

  Messages().Push(vy::ui::Answer::No);  // closes with the path as typed, creates nothing
  EXPECT_TRUE(ValidateFolderPath(dir + "/z"));
  EXPECT_FALSE(PathExists(dir + "/z"));

  // A relative name is created under the current folder.
  char old[4096];
  // The current folder belongs to the whole process, so it is saved here and restored at the end.
  // The checks after the change are EXPECTs, which let the test run on to that line.
  ASSERT_TRUE(getcwd(old, sizeof old));
  ASSERT_EQ(chdir(dir.c_str()), 0);
  Messages().Push(vy::ui::Answer::Yes);
  EXPECT_TRUE(ValidateFolderPath("rel\\sub"));
  EXPECT_TRUE(IsFolder(dir + "/rel/sub"));

  // A folder that cannot be created.
  std::ofstream(dir + "/file") << "x";
  // Yes agrees to create the folder, and Ok closes the message about the failure. It fails because
  // file is a regular file and cannot contain sub.
  Messages().Push({vy::ui::Answer::Yes, vy::ui::Answer::Ok});
  EXPECT_FALSE(ValidateFolderPath("file/sub"));
  EXPECT_EQ(Messages().Texts().back(), "创建文件夹失败！");
  ASSERT_EQ(chdir(old), 0);
}
