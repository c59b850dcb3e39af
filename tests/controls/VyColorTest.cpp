/*
 * Checks the colour table and placement of the colour popup, and the arithmetic of the progress
 * display. These are plain calculations that need no window.
 */
#include "controls/VyColor.h"

#include <gtest/gtest.h>

#include "controls/VyProgress.h"

TEST(VyColor, ColoursIndicesAndPlacement) {
  EXPECT_EQ(PopupColour(5), 0x0000FFu);
  EXPECT_STREQ(PopupColourLabel(5), "红色");
  EXPECT_EQ(PopupColourIndex(0xFF0000), 13);
  EXPECT_EQ(PopupColourIndex(0x123456), -1);
  EXPECT_EQ(PopupColourIndex(-1), -1);
  EXPECT_EQ(PopupTop(100, 20, 200, 768), 100);
  // 700 + 200 would pass the screen height of 768, so the popup opens above instead.
  EXPECT_EQ(PopupTop(700, 20, 200, 768), 700 - 25 - 200);  // opens above the anchor

  VyColorCell cells[kPopupColours];
  PopupCells(0, 0, 164, 168, cells);  // w = 40, h = 20
  EXPECT_EQ(cells[0].left, 7);
  EXPECT_EQ(cells[0].right, 44);
  EXPECT_EQ(cells[0].top, 7);
  // Cells run down in columns of eight, so cell 8 starts the second column.
  EXPECT_EQ(cells[8].left, 86);
  EXPECT_EQ(cells[7].top, 4 + 2 + 7 * 20 + 1);
  EXPECT_TRUE(cells[9].Contains(90, 30));
}

TEST(VyProgress, TextSplitAndStep) {
  EXPECT_EQ(ProgressText(1, 100), "1％");
  EXPECT_EQ(ProgressText(2, 3), "66％");
  // 10 + 100 * 1 / 3 = 43 in whole numbers; percentages are cut off in the same way, not rounded.
  EXPECT_EQ(ProgressSplit(10, 100, 1, 3), 43);
  EXPECT_EQ(ProgressNext(3, 3), 3);
  int x, y;
  ProgressPlace(0, 1000, 800, 200, 50, &x, &y);
  EXPECT_EQ(x, 400);
  EXPECT_EQ(y, 700);
}
