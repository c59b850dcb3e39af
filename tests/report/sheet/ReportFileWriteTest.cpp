// Writing a report file never destroys the old one: a write that fails half
// way, a folder that refuses the file, a sheet that may not be stored.
#include <dirent.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include "tests/report/sheet/SheetSamples.h"
#include "tests/support/TestSupport.h"

namespace {

using namespace vy::test;

std::vector<std::string> FilesIn(const std::string& dir) {
  std::vector<std::string> names;
  if (DIR* d = opendir(dir.c_str())) {
    while (dirent* e = readdir(d))
      if (std::string(e->d_name) != "." && std::string(e->d_name) != "..") names.push_back(e->d_name);
    closedir(d);
  }
  std::sort(names.begin(), names.end());
  return names;
}

// A disk that runs full after 20,000 bytes.
size_t g_written = 0;
size_t FullDisk(const void* data, size_t size, size_t count, FILE* f) {
  const size_t room = g_written < 20000 ? 20000 - g_written : 0;
  const size_t n = std::min(size * count, room);
  g_written += n;
  return std::fwrite(data, 1, n, f);
}

struct WriteFunctionGuard {
  ~WriteFunctionGuard() { CVybbData::SetWriteFunction(nullptr); }
};

TEST(ReportFileWrite, AFailedWriteLeavesTheOldFile) {
  const std::string dir = TempDir();
  for (const char* name : {"R.QVT", "R.BSJ"}) {
    SCOPED_TRACE(name);
    const std::string path = dir + "/" + name;
    ASSERT_TRUE(OneCell().WriteReportFile(path));
    ::chmod(path.c_str(), 0640);
    const auto old = ReadBytes(path);

    CVybbData big = Full();
    {
      WriteFunctionGuard guard;
      g_written = 0;
      CVybbData::SetWriteFunction(FullDisk);
      Messages().Push(vy::ui::Answer::Ok);
      EXPECT_FALSE(big.WriteReportFile(path));
      EXPECT_EQ(g_written, 20000u);  // it did fail half way
    }
    EXPECT_EQ(Messages().Texts().back(), "写入" + path + "时出现意外错误。");
    EXPECT_EQ(ReadBytes(path), old);
    EXPECT_EQ(FilesIn(dir).size(), std::string(name) == "R.QVT" ? 1u : 2u);  // no temporary file

    // A complete write replaces it and keeps its permissions.
    ASSERT_TRUE(big.WriteReportFile(path));
    EXPECT_GT(ReadBytes(path).size(), 65535u);
    struct stat st;
    ASSERT_EQ(::stat(path.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0640u);
  }
  EXPECT_EQ(FilesIn(dir), (std::vector<std::string>{"R.BSJ", "R.QVT"}));
}

TEST(ReportFileWrite, RefusedWrites) {
  const std::string dir = TempDir();
  const std::string path = dir + "/R.QVT";
  ASSERT_TRUE(OneCell().WriteReportFile(path));
  const auto old = ReadBytes(path);

  // A sheet of negative size is not stored, and the old file stays.
  CVybbData bad = OneCell();
  bad.nRowNum = -1;
  Messages().Push(vy::ui::Answer::Ok);
  EXPECT_FALSE(bad.WriteReportFile(path));
  EXPECT_EQ(Messages().Texts().back(), "空文件，不予存盘");
  EXPECT_EQ(ReadBytes(path), old);

  // A folder that does not exist.
  Messages().Push(vy::ui::Answer::Ok);
  EXPECT_FALSE(OneCell().WriteReportFile(dir + "/none/R.QVT"));
  EXPECT_EQ(Messages().Texts().back(), dir + "/none/R.QVT\n保存文档失败。");

  // Through a symbolic link the file it names is replaced; the link stays.
  const std::string link = dir + "/L.QVT";
  ASSERT_EQ(::symlink(path.c_str(), link.c_str()), 0);
  ASSERT_TRUE(Full().WriteReportFile(link));
  struct stat st;
  ASSERT_EQ(::lstat(link.c_str(), &st), 0);
  EXPECT_TRUE(S_ISLNK(st.st_mode));
  EXPECT_GT(ReadBytes(path).size(), 65535u);
  EXPECT_EQ(FilesIn(dir), (std::vector<std::string>{"L.QVT", "R.QVT"}));
}

}  // namespace
