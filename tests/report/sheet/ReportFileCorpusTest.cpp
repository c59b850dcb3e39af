// Every file of the report-file fuzz corpus, through the whole-file, the
// cells-only and the header-only reads: each returns, and whatever loads,
// written and read again, gives the same bytes on the second write. A case
// the fuzzer once found stays fixed here.
#include <dirent.h>
#include <gtest/gtest.h>

#include <algorithm>

#include "report/sheet/VyArchive.h"
#include "tests/report/sheet/SheetSamples.h"
#include "tests/support/TestSupport.h"

namespace {

using namespace vy::test;

// Answers every message without showing or recording it.
class SilentMessages : public vy::ui::MessageSink {
 public:
  vy::ui::Answer Show(const vy::ui::Message& m) override { return vy::ui::SafeAnswer(m.buttons); }
};

enum class Read { Whole, Cells, Header };

bool LoadAs(Read how, CVybbData& s, const std::vector<uint8_t>& bytes) {
  CVyArchiveReader ar(bytes);
  switch (how) {
    case Read::Whole:
      return s.Load(ar);
    case Read::Cells:
      return s.LoadCells(ar);
    case Read::Header:
      return s.LoadHeader(ar);
  }
  return false;
}

std::vector<uint8_t> StoreAs(Read how, const CVybbData& s) {
  CVyArchiveWriter ar;
  if (how == Read::Whole)
    s.Store(ar);
  else if (how == Read::Cells)
    s.StoreCells(ar);
  else
    s.StoreHeader(ar);
  return ar.Bytes();
}

TEST(ReportFileCorpus, EveryCaseReadsAndRewritesStably) {
  const std::string dir = std::string(VY_SOURCE_DIR) + "/fuzz/corpus/reportfile";
  std::vector<std::string> names;
  if (DIR* d = opendir(dir.c_str())) {
    while (dirent* e = readdir(d))
      if (e->d_name[0] != '.') names.push_back(e->d_name);
    closedir(d);
  }
  std::sort(names.begin(), names.end());
  ASSERT_GE(names.size(), 10u);

  SilentMessages silent;
  vy::ui::MessageSink* before = vy::ui::Install(&silent);
  int loaded[3] = {0, 0, 0};
  for (const std::string& name : names) {
    const auto bytes = ReadBytes(dir + "/" + name);
    for (Read how : {Read::Whole, Read::Cells, Read::Header}) {
      SCOPED_TRACE(name + " read " + std::to_string(static_cast<int>(how)));
      CVybbData s;
      if (!LoadAs(how, s, bytes)) continue;
      ++loaded[static_cast<int>(how)];
      const auto first = StoreAs(how, s);
      CVybbData again;
      ASSERT_TRUE(LoadAs(how, again, first));
      EXPECT_EQ(StoreAs(how, again), first);
    }
  }
  vy::ui::Install(before);
  // The seeds written by the program load: report files whole and by their
  // header, the sub-table file by its cells.
  EXPECT_GE(loaded[0], 4);
  EXPECT_GE(loaded[1], 1);
  EXPECT_GE(loaded[2], 5);
}

// The files themselves, through the file reads that pick by extension.
TEST(ReportFileCorpus, ProgramSeedsReadAsFiles) {
  const std::string dir = std::string(VY_SOURCE_DIR) + "/fuzz/corpus/reportfile/";
  for (const char* name : {"one-cell.QVT", "sheet.QVT", "landscape.QVT", "subtable.BSJ"}) {
    CVybbData s;
    EXPECT_TRUE(s.ReadReportFile(dir + name, false)) << name;
  }
  EXPECT_TRUE(CVybbData().ReadReportFile(dir + "header-only", true));
  CVybbData landscape;
  ASSERT_TRUE(landscape.ReadReportFile(dir + "landscape.QVT", false));
  EXPECT_EQ(landscape.sizePaper, VyIntPair(2970, 2100));
  EXPECT_EQ(landscape.arRowBreak, std::vector<int>{0});
}

// Counts and lengths that the rest of the file cannot hold end the read as
// a damaged file.
TEST(ReportFileCorpus, DamagedSeedsAreRefusedAsDamaged) {
  const std::string dir = TempDir();
  for (const char* name : {"cut-25", "cut-300", "cut-699", "cells-beyond-file", "rect-count-huge", "variable-count-huge"}) {
    SCOPED_TRACE(name);
    const std::string path = dir + "/" + name + ".QVT";
    const auto bytes = ReadBytes(std::string(VY_SOURCE_DIR) + "/fuzz/corpus/reportfile/" + name);
    FILE* f = std::fopen(path.c_str(), "wb");
    ASSERT_TRUE(f);
    std::fwrite(bytes.data(), 1, bytes.size(), f);
    std::fclose(f);
    Messages().Push(vy::ui::Answer::Ok);
    EXPECT_FALSE(CVybbData().ReadReportFile(path, false));
    EXPECT_EQ(Messages().Texts().back(), "读取" + path + "时出现意外错误。");
  }
}

}  // namespace
