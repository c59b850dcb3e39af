/*
 * Tests the two calculations behind printing a page, the choice from a printer's paper list and
 * the margin left over, on plain numbers in tenths of a millimetre (A4 is 2100 by 2970).
 */
#include "shell/VyPrinterPaper.h"

#include <gtest/gtest.h>

namespace {

const VyPaper kA4{9, 2100, 2970};
const VyPaper kA3{8, 2970, 4200};
const VyPaper kLetter{1, 2159, 2794};
const VyPaper kUser{kUserDefinedPaper, 0, 0};
const VyPaper kWide{39, 3778, 2794};

// The first pass takes a paper within 1 on both sides or the user size, whichever is listed
// earlier, and returns the size asked for. The later passes return the paper's own size: 2400 by
// 2800 gets A3's 2970 by 4200.
TEST(PrinterPaper, ThreePassesTakeTheFirstPaperThatFits) {
  struct Case {
    const char* what;
    std::vector<VyPaper> papers;
    int w, h;
    VyPaperChoice want;
  } cases[] = {
      {"exact A4 before the user size", {kLetter, kA4, kUser}, 2100, 2970, {true, 9, 2100, 2970}},
      {"within 1", {kA4}, 2101, 2969, {true, 9, 2101, 2969}},
      {"user size listed", {kA4, kA3, kUser}, 2400, 2800, {true, 256, 2400, 2800}},
      {"user size before an exact match", {kUser, kA4}, 2100, 2970, {true, 256, 2100, 2970}},
      {"both at least", {kLetter, kA4, kA3}, 2400, 2800, {true, 8, 2970, 4200}},
      {"either at least", {kLetter, kA4, kWide}, 3000, 3000, {true, 39, 3778, 2794}},
      {"either: first that fits one side", {kA4, kWide}, 2000, 3000, {true, 9, 2100, 2970}},
      {"nothing fits", {kLetter, kA4}, 5000, 5000, {false, 0, 0, 0}},
      {"no papers", {}, 2100, 2970, {false, 0, 0, 0}},
  };
  for (const Case& c : cases) {
    VyPaperChoice got = ChoosePrinterPaper(c.papers, c.w, c.h);
    EXPECT_EQ(got.chosen, c.want.chosen) << c.what;
    EXPECT_EQ(got.number, c.want.number) << c.what;
    EXPECT_EQ(got.width, c.want.width) << c.what;
    EXPECT_EQ(got.height, c.want.height) << c.what;
  }
}

// The second argument is in whole millimetres: (2100 - 203 * 10) / 2 = 35. A negative result means
// the printed part is larger than the paper.
TEST(PrinterPaper, MarginIsHalfOfWhatThePaperLeaves) {
  EXPECT_EQ(PrinterMargin(2100, 203), 35);
  EXPECT_EQ(PrinterMargin(2970, 287), 50);
  EXPECT_EQ(PrinterMargin(2101, 210), 0);  // truncated toward zero
  EXPECT_EQ(PrinterMargin(2100, 211), -5);
}

}  // namespace
