// Sample sheets and checks shared by the report-sheet tests.
#pragma once
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "report/sheet/VybbData.h"

namespace vy::test {

// Builds sheets with known contents and compares two sheets field by field, so that tests can
// write, read or copy one and check the outcome. Blank sizes the arrays, and the one-cell and full
// samples start from it and overwrite entries, while the sub-table sample sets only counts and
// texts. Cell arrays run row by row with cols * rows entries; node arrays hold the grid corners,
// one more in both directions. The raw byte reader returns an empty vector for a file it cannot
// open, just as for an empty one.
inline std::vector<uint8_t> ReadBytes(const std::string& path) {
  std::vector<uint8_t> b;
  FILE* f = std::fopen(path.c_str(), "rb");
  if (!f) return b;
  // Must be an int: fgetc returns EOF outside the byte range, and a narrower type could confuse it
  // with the byte 0xFF.
  int c;
  while ((c = std::fgetc(f)) != EOF) b.push_back(static_cast<uint8_t>(c));
  std::fclose(f);
  return b;
}

// n counts copies, not bytes; zero or less gives an empty string.
inline std::string Repeat(const std::string& s, int n) {
  std::string r;
  for (int i = 0; i < n; ++i) r += s;
  return r;
}

// A sheet of cols x rows with the formats a new cell gets.
inline CVybbData Blank(int cols, int rows) {
  CVybbData s;
  s.nColNum = cols;
  s.nRowNum = rows;
  // A 3 x 3 sheet has 9 cells but 4 * 4 = 16 nodes.
  const size_t cells = static_cast<size_t>(cols * rows), nodes = static_cast<size_t>((cols + 1) * (rows + 1));
  s.arCellText.assign(cells, "");
  s.arAlign.assign(cells, {0, 0});
  s.arSpanFrom.assign(cells, {0, 0});
  s.arSpanTo.assign(cells, {0, 0});
  s.arBkColor.assign(cells, 0xFFFFFF);
  s.arNumFmt.assign(cells, {2, 2});
  s.arNodeLine.assign(nodes, {1, 1});
  s.arNodeColor.assign(nodes, {0, 0});
  s.arColWidth.assign(static_cast<size_t>(cols), 300);
  s.arRowHeight.assign(static_cast<size_t>(rows), 80);
  return s;
}

inline CVybbData OneCell() {
  CVybbData s = Blank(1, 1);
  s.arCellText = {"x"};
  return s;
}

inline CVybbData Full() {
  CVybbData s = Blank(3, 3);
  s.sWritePsd = "abc123";
  // The long texts sit at length limits: at two bytes a character, 127 copies make 254 bytes, one
  // more letter makes 255, and 32767 copies plus a digit make 65535.
  s.arCellText = {Repeat("报", 127),           Repeat("报", 127) + "A", Repeat("表", 32767) + "1",
                  "收入\x01=a1+1\x01" "a1>0", "\x1bG粗\x1bH体",       "合并",
                  "\x1bP180\x1c大\x1bQ255\x1c红", "",                  "\x01\x01"};
  for (int y = 0; y < 3; ++y)
    for (int x : {1, 2}) {
      // Merges columns 1 and 2 over all three rows. Every covered cell (1, 2, 4, 5, 7 and 8)
      // carries the same corners, column first: from (1, 0) to (2, 2).
      const size_t i = static_cast<size_t>(y * 3 + x);
      s.arAlign[i] = {6, 4};
      s.arSpanFrom[i] = {1, 0};
      s.arSpanTo[i] = {2, 2};
    }
  s.arAlign[3] = {1, 2};
  s.arBkColor[4] = 0x0099CCFF;
  s.arNumFmt[3] = {-1, 0};
  s.arNumFmt[6] = {0, 6};
  // Nodes run four to a row, so 0, 5, 10 and 15 are the diagonal of the grid.
  s.arNodeLine[0] = {2, 2};
  s.arNodeLine[5] = {3, 0};
  s.arNodeLine[10] = {0, 3};
  s.arNodeLine[15] = {0, 0};
  s.arNodeColor[0] = {0xC0C0C0, 0xC0C0C0};
  s.arNodeColor[5] = {0x0000FF, 0xFF0000};
  s.arNodeColor[6] = {0x00FF00, 0};
  s.arColWidth = {300, 250, 400};
  s.arRowHeight = {80, 100, 60};
  s.nLpFact = 90;
  s.nScrFact = 150;
  s.nCurCol = 2, s.nCurRow = 1;
  s.nFirstChar = 1, s.nCaret = 3, s.nSelMode = 2, s.nCharAnchor = 0, s.nCharEnd = 2;
  s.rectSel = {0, 0, 2, 1};
  s.arSelRect = {{0, 0, 1, 1}, {2, 2, 2, 2}};
  s.rectBound = {150, 200, 150, 180};
  s.rectStatic = {1, 1, 0, 0};
  s.bIsRowFirst = 3;
  s.sizePaper = {2970, 2100};  // landscape: held turned
  s.arColBreak = {1};
  s.arRowBreak = {0, 2};
  s.varTable.Add(CVyVarItem("#a", "1+2", 4, "数"));
  s.varTable.Add(CVyVarItem("#名", "\"表\"", 5, ""));
  return s;
}

inline CVybbData SubTable() {
  CVybbData s;
  s.nColNum = 2;
  s.nRowNum = 1;
  s.arCellText = {"12.5", "中文"};
  return s;
}

// Everything a report file carries.
inline void ExpectSameReport(const CVybbData& a, const CVybbData& b) {
  // The checks do not stop at a failure, so one run reports all the fields that differ. sTitle,
  // srptNo, sFmtText and sNa are not compared; a test that cares about them must check them
  // itself.
  EXPECT_EQ(a.sCopyRight, b.sCopyRight);
  EXPECT_EQ(a.sWritePsd, b.sWritePsd);
  EXPECT_EQ(a.sReadPsd, b.sReadPsd);
  EXPECT_EQ(a.nColNum, b.nColNum);
  EXPECT_EQ(a.nRowNum, b.nRowNum);
  EXPECT_EQ(a.arCellText, b.arCellText);
  EXPECT_EQ(a.arAlign, b.arAlign);
  EXPECT_EQ(a.arSpanFrom, b.arSpanFrom);
  EXPECT_EQ(a.arSpanTo, b.arSpanTo);
  EXPECT_EQ(a.arBkColor, b.arBkColor);
  EXPECT_EQ(a.arNumFmt, b.arNumFmt);
  EXPECT_EQ(a.arNodeLine, b.arNodeLine);
  EXPECT_EQ(a.arNodeColor, b.arNodeColor);
  EXPECT_EQ(a.arColWidth, b.arColWidth);
  EXPECT_EQ(a.arRowHeight, b.arRowHeight);
  EXPECT_EQ(a.nLpFact, b.nLpFact);
  EXPECT_EQ(a.nScrFact, b.nScrFact);
  // Packed in one fixed order on both sides, so a failure prints the seven values together.
  EXPECT_EQ(std::vector<int>({a.nCurCol, a.nCurRow, a.nFirstChar, a.nCaret, a.nSelMode, a.nCharAnchor, a.nCharEnd}),
            std::vector<int>({b.nCurCol, b.nCurRow, b.nFirstChar, b.nCaret, b.nSelMode, b.nCharAnchor, b.nCharEnd}));
  EXPECT_EQ(a.rectSel, b.rectSel);
  EXPECT_EQ(a.arSelRect, b.arSelRect);
  EXPECT_EQ(a.rectBound, b.rectBound);
  EXPECT_EQ(a.rectStatic, b.rectStatic);
  EXPECT_EQ(a.sizePaper, b.sizePaper);
  EXPECT_EQ(a.arColBreak, b.arColBreak);
  EXPECT_EQ(a.arRowBreak, b.arRowBreak);
  EXPECT_EQ(a.bIsRowFirst, b.bIsRowFirst);
  EXPECT_TRUE(a.varTable.IsEqual(b.varTable));
}

}  // namespace vy::test
