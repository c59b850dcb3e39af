// Report files: the byte layout, the checks of the reader and damaged files.
#include <gtest/gtest.h>

#include <cstdio>
#include <vector>

#include "report/sheet/VyArchive.h"
#include "report/sheet/VybbData.h"
#include "tests/report/sheet/SheetSamples.h"
#include "tests/support/TestSupport.h"

namespace {

using vy::test::ReadBytes;

// Checks report files at byte level: a small sheet is written, then its bytes are measured or it
// is read back into a fresh sheet. Damaged files come from copying the bytes of a good file,
// patching or cutting them and writing them out again; the reader has to return false for them.
// Where a message box is expected, its answer is queued before the read.
void WriteBytes(const std::string& path, const std::vector<uint8_t>& b) {
  FILE* f = std::fopen(path.c_str(), "wb");
  // The assertion returns from this helper only; the calling test goes on.
  ASSERT_TRUE(f);
  std::fwrite(b.data(), 1, b.size(), f);
  std::fclose(f);
}

// Sets just the counts and the text, unlike the function of the same name in SheetSamples.h, which
// also fills the cell and node arrays.
CVybbData OneCell() {
  CVybbData s;
  s.nRowNum = s.nColNum = 1;
  s.arCellText = {"x"};
  return s;
}

TEST(ReportFile, NewSheetDefaults) {
  CVybbData s;
  EXPECT_EQ(s.nRowNum, 0);
  // Even a sheet of 0 x 0 cells has (0 + 1) * (0 + 1) = 1 node.
  ASSERT_EQ(s.arNodeLine.size(), 1u);
  EXPECT_EQ(s.arNodeLine[0], VyIntPair(1, 1));
  EXPECT_EQ(s.arNodeColor[0], VyIntPair(0xC0C0C0, 0xC0C0C0));
  EXPECT_EQ(s.rectBound, (VyRect4{200, 250, 200, 200}));
  EXPECT_EQ(s.rectStatic, (VyRect4{1, 2, 1, 1}));
  EXPECT_EQ(s.sizePaper, VyIntPair(2100, 2970));
  EXPECT_EQ(s.sCopyRight, "Vybb-> 1.0");
  EXPECT_EQ(s.nScrFact, 100);
}

TEST(ReportFile, OneCellLayoutAndRoundTrip) {
  const std::string path = vy::test::TempDir() + "/a.qvt";  // lower case is a report file too
  CVybbData s = OneCell();
  s.arAlign = {{6, 4}};
  s.arSpanFrom = s.arSpanTo = {{0, 0}};
  s.arBkColor = {0xFFFFFF};
  s.arNumFmt = {{2, 2}};
  s.arNodeLine.assign(4, {1, 1});
  s.arNodeColor.assign(4, {0, 0});
  s.arColWidth = {300};
  s.arRowHeight = {80};
  ASSERT_TRUE(s.WriteReportFile(path));
  // 3 texts (11 + 1 + 1), 2 ints, a text of 2, 3 pairs, a colour, a pair,
  // 4 + 4 node pairs, width, height, 2 ints, a pair, 5 ints, 2 pairs, a
  // count, 2 rectangles, the paper, 2 counts, the flags, the variable count.
  const size_t expected = 13 + 8 + 2 + 24 + 4 + 8 + 64 + 8 + 8 + 8 + 20 + 16 + 4 + 32 + 8 + 8 + 4 + 4;
  EXPECT_EQ(ReadBytes(path).size(), expected);
  CVybbData r;
  ASSERT_TRUE(r.ReadReportFile(path, false));
  EXPECT_EQ(r.arCellText, s.arCellText);
  EXPECT_EQ(r.arAlign, s.arAlign);
  EXPECT_EQ(r.arColWidth, s.arColWidth);
  EXPECT_EQ(r.rectBound, s.rectBound);
}

TEST(ReportFile, TextLengthsPaperAndVariables) {
  CVyArchiveWriter w;
  w.Text(std::string(254, 'a'));
  w.Text(std::string(255, 'b'));
  // Up to 254 bytes the length fits in one byte. A text of 255 gets three: the marker 0xFF, then
  // the length in two bytes, low byte first. The first text fills offsets 0 to 254, so the marker
  // is at 255 and the low byte at 256.
  ASSERT_EQ(w.Bytes().size(), 1 + 254 + 3 + 255u);
  EXPECT_EQ(w.Bytes()[0], 254);
  EXPECT_EQ(w.Bytes()[255], 0xFF);
  EXPECT_EQ(w.Bytes()[256], 255);
  CVyArchiveReader rd(w.Bytes());
  std::string a, b;
  ASSERT_TRUE(rd.Text(&a) && rd.Text(&b));
  EXPECT_EQ(b.size(), 255u);

  const std::string path = vy::test::TempDir() + "/L.QVT";
  CVybbData s = OneCell();
  s.bIsRowFirst = 2;
  s.sizePaper = {2970, 2100};
  s.arColBreak = {3};
  s.varTable.Add(CVyVarItem("#a", "1", 4, "n"));
  ASSERT_TRUE(s.WriteReportFile(path));
  const auto bytes = ReadBytes(path);
  CVybbData r;
  r.arRowBreak = {7};  // a count of 0 keeps the list
  ASSERT_TRUE(r.ReadReportFile(path, false));
  EXPECT_EQ(r.sizePaper, VyIntPair(2970, 2100));
  EXPECT_EQ(r.arColBreak, std::vector<int>{3});
  EXPECT_EQ(r.arRowBreak, std::vector<int>{7});
  ASSERT_EQ(r.varTable.GetSize(), 1);
  EXPECT_EQ(r.varTable.GetAt(0).m_strNote, "n");
  // The file holds the paper unturned.
  CVyArchiveReader raw(bytes);
  CVybbData probe;
  ASSERT_TRUE(probe.Load(raw));
  EXPECT_EQ(probe.sizePaper, VyIntPair(2970, 2100));
}

TEST(ReportFile, RefusedAndDamagedFiles) {
  const std::string dir = vy::test::TempDir();
  CVybbData s = OneCell();
  ASSERT_TRUE(s.WriteReportFile(dir + "/ok.QVT"));
  auto good = ReadBytes(dir + "/ok.QVT");

  auto foreign = good;
  foreign[1] = 'X';
  WriteBytes(dir + "/foreign.QVT", foreign);
  vy::test::Messages().Push(vy::ui::Answer::Ok);
  CVybbData r = OneCell();
  r.sWritePsd = "keep";
  EXPECT_FALSE(r.ReadReportFile(dir + "/foreign.QVT", false));
  EXPECT_EQ(vy::test::Messages().Texts().back(), "非岱湖帆报表软件！");
  // A refused header must leave the target sheet's own fields alone.
  EXPECT_EQ(r.sWritePsd, "keep");

  // The header texts, the counts and the cell text end at byte 23, so the cut falls in the data
  // behind them.
  WriteBytes(dir + "/short.QVT", std::vector<uint8_t>(good.begin(), good.begin() + 40));
  vy::test::Messages().Push(vy::ui::Answer::Ok);
  EXPECT_FALSE(CVybbData().ReadReportFile(dir + "/short.QVT", false));

  // Sizes that the file cannot hold are refused before anything is made.
  auto huge = good;
  const size_t nc = 13;  // after the three header texts
  // Low byte first, both counts become 0x7FFFFFFF, and their product would overflow an int.
  huge[nc] = huge[nc + 1] = huge[nc + 2] = 0xFF, huge[nc + 3] = 0x7F;
  huge[nc + 4] = huge[nc + 5] = huge[nc + 6] = 0xFF, huge[nc + 7] = 0x7F;
  WriteBytes(dir + "/huge.QVT", huge);
  vy::test::Messages().Push(vy::ui::Answer::Ok);
  EXPECT_FALSE(CVybbData().ReadReportFile(dir + "/huge.QVT", false));

  auto empty = good;
  // The first count was 1, so clearing its low byte makes it 0.
  empty[nc] = 0;
  WriteBytes(dir + "/empty.QVT", empty);
  vy::test::Messages().Push(vy::ui::Answer::Ok);
  EXPECT_FALSE(CVybbData().ReadReportFile(dir + "/empty.QVT", false));
  EXPECT_EQ(vy::test::Messages().Texts().back(), "空文件！");

  WriteBytes(dir + "/zero.QVT", {});
  EXPECT_FALSE(CVybbData().ReadReportFile(dir + "/zero.QVT", false));  // no message
  EXPECT_FALSE(CVybbData().ReadReportFile(dir + "/ok.TXT", false));
  vy::test::Messages().Push(vy::ui::Answer::Ok);
  EXPECT_FALSE(CVybbData().ReadReportFile(dir + "/missing.QVT", false));

  CVybbData header;
  EXPECT_TRUE(header.ReadReportFile(dir + "/ok.QVT", true));
  // With true the read stops after the header: the file has one row, yet the count stays 0.
  EXPECT_EQ(header.nRowNum, 0);
}

}  // namespace
