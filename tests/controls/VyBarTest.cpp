/*
 * Checks the geometry of dockable bars as plain calculations, without creating a window. A dock
 * bar id selects the side, and from it follow the extent while dragging, the size to store, and
 * the rectangles of buttons, gripper and edge. Floating bars get no caption buttons and empty
 * gripper and edge rectangles.
 */
#include "controls/VyBar.h"

#include <gtest/gtest.h>

// The outer two of the four consecutive ids are horizontal docks, the inner two vertical ones. Id
// 0 counts as floating.
TEST(VyBar, DockingStateOfDockBarIds) {
  EXPECT_TRUE(BarIsHorzDocked(59419));
  EXPECT_TRUE(BarIsHorzDocked(59422));
  EXPECT_TRUE(BarIsVertDocked(59420));
  EXPECT_TRUE(BarIsVertDocked(59421));
  EXPECT_TRUE(BarIsFloating(kBarFloatingId));
  EXPECT_TRUE(BarIsFloating(0));
}

// Left and right bars change the first number of vert, top and bottom bars the second of horz. A
// right bar grows as the mouse moves left: 150 - (50 - 10) = 110. The upper limit is the current
// extent plus the client's: 150 + 800 = 950.
TEST(VyBar, TrackedExtentStaysBetweenMinimumAndClientExtent) {
  VyBarSizes s;
  s.horz = {200, 100};
  s.vert = {150, 200};
  const VyBarSize client{800, 600};
  struct Case {
    int dock, start, end, want;
  } cases[] = {
      {AFX_IDW_DOCKBAR_LEFT, 150, 190, 190},    // left grows to the right
      {AFX_IDW_DOCKBAR_RIGHT, 10, 50, 110},     // right grows to the left
      {AFX_IDW_DOCKBAR_TOP, 100, 80, 80},
      {AFX_IDW_DOCKBAR_BOTTOM, 5, 0, 105},
      {AFX_IDW_DOCKBAR_LEFT, 150, 0, 32},       // never below 32
      {AFX_IDW_DOCKBAR_TOP, 0, 5000, 700},      // current + client height
      {AFX_IDW_DOCKBAR_LEFT, 0, 5000, 950},     // current + client width
  };
  for (const Case& c : cases) EXPECT_EQ(BarTrackedExtent(c.dock, s, c.start, c.end, client), c.want) << c.dock;
}

TEST(VyBar, StoredSizeIsFloatingSizeOrDockedExtents) {
  VyBarSizes s;
  s.horz = {1, 120};
  s.vert = {260, 2};
  s.floating = {300, 400};
  EXPECT_EQ(s.StoredSize(kBarFloatingId), (VyBarSize{300, 400}));
  // A docked size combines both layouts: the width from vert and the height from horz.
  EXPECT_EQ(s.StoredSize(AFX_IDW_DOCKBAR_LEFT), (VyBarSize{260, 120}));
}

TEST(VyBar, CaptionButtonsAndGripperFollowTheSide) {
  VyBarRect hide, mini;
  int icon = 0;
  ASSERT_TRUE(BarCaptionButtons(AFX_IDW_DOCKBAR_LEFT, 200, &hide, &mini, &icon));
  // Both buttons are 12 x 12 with a gap of 2. They sit side by side at the right end of a left
  // bar, but one below the other on a bottom bar.
  EXPECT_EQ(hide, (VyBarRect{183, 3, 195, 15}));
  EXPECT_EQ(mini, (VyBarRect{169, 3, 181, 15}));
  EXPECT_EQ(icon, 1);
  ASSERT_TRUE(BarCaptionButtons(AFX_IDW_DOCKBAR_BOTTOM, 200, &hide, &mini, &icon));
  EXPECT_EQ(hide, (VyBarRect{2, 3, 14, 15}));
  EXPECT_EQ(mini, (VyBarRect{2, 17, 14, 29}));
  EXPECT_EQ(icon, 2);
  EXPECT_FALSE(BarCaptionButtons(kBarFloatingId, 200, &hide, &mini, &icon));

  // With the flag true the gripper gives way to the buttons: it starts at 33 instead of 4 here,
  // and ends at 266 instead of 294 on a right bar.
  EXPECT_EQ(BarGripperRect(AFX_IDW_DOCKBAR_TOP, 300, 100, true), (VyBarRect{4, 33, 7, 96}));
  EXPECT_EQ(BarGripperRect(AFX_IDW_DOCKBAR_TOP, 300, 100, false), (VyBarRect{4, 4, 7, 96}));
  EXPECT_EQ(BarGripperRect(AFX_IDW_DOCKBAR_RIGHT, 300, 100, true), (VyBarRect{4, 6, 266, 9}));
  EXPECT_EQ(BarGripperRect(AFX_IDW_DOCKBAR_RIGHT, 300, 100, false), (VyBarRect{4, 6, 294, 9}));
  EXPECT_EQ(BarGripperRect(kBarFloatingId, 300, 100, true), VyBarRect{});
}

TEST(VyBar, EdgeFacesTheClientArea) {
  // The edge is 5 thick and lies 1 inside the border, on the side away from the dock: 94 to 99 for
  // a left bar 100 wide.
  EXPECT_EQ(BarEdgeRect(AFX_IDW_DOCKBAR_LEFT, 100, 50), (VyBarRect{94, 1, 99, 49}));
  EXPECT_EQ(BarEdgeRect(AFX_IDW_DOCKBAR_RIGHT, 100, 50), (VyBarRect{1, 1, 6, 49}));
  EXPECT_EQ(BarEdgeRect(AFX_IDW_DOCKBAR_TOP, 100, 50), (VyBarRect{1, 44, 99, 49}));
  EXPECT_EQ(BarEdgeRect(AFX_IDW_DOCKBAR_BOTTOM, 100, 50), (VyBarRect{1, 1, 99, 6}));
  EXPECT_EQ(BarEdgeRect(kBarFloatingId, 100, 50), VyBarRect{});
  EXPECT_EQ(BarClientInsets(AFX_IDW_DOCKBAR_LEFT), (VyBarRect{2, 2, 7, 6}));
}
