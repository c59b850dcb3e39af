// The rules of the docking bars that need no window: the docking state of
// a dock bar id, the sizes a bar keeps per state, the size after a drag of
// its sizing edge, and where its caption buttons and gripper go.
#pragma once

#include "res/CommandIds.h"

// The id a floating bar reports (no dock bar of the frame has it).
inline constexpr int kBarFloatingId = 59423;
inline constexpr int kBarEdgeWidth = 5;

struct VyBarSize {
  int cx = 0, cy = 0;
  bool operator==(const VyBarSize&) const = default;
};
struct VyBarRect {
  int left = 0, top = 0, right = 0, bottom = 0;
  int Width() const { return right - left; }
  int Height() const { return bottom - top; }
  bool operator==(const VyBarRect&) const = default;
};

bool BarIsHorzDocked(int dockBarId);  // top or bottom
bool BarIsVertDocked(int dockBarId);  // left or right
inline bool BarIsFloating(int dockBarId) { return !BarIsHorzDocked(dockBarId) && !BarIsVertDocked(dockBarId); }

// The sizes a bar keeps for each docking state.
struct VyBarSizes {
  VyBarSize minimum{32, 32};
  VyBarSize horz{200, 200};      // only the height is used (top, bottom)
  VyBarSize vert{200, 200};      // only the width is used (left, right)
  VyBarSize floating{200, 200};
  void SetAll(VyBarSize s) { horz = vert = floating = s; }
  // The size the bar has in that state: the docked extent along the axis
  // that faces the client area, the whole floating size.
  int DockedExtent(int dockBarId) const;
  // What the main frame stores at close: the floating size when floating,
  // else the docked-vertically width and the docked-horizontally height.
  VyBarSize StoredSize(int dockBarId) const;
};

// The new docked extent after the sizing edge was dragged from start to end
// (the tracker centre), along y for top and bottom, along x for left and
// right; the offset counts toward the client area. Kept between the minimum
// and the current extent plus the frame's client extent along that axis.
int BarTrackedExtent(int dockBarId, const VyBarSizes& sizes, int start, int end, VyBarSize frameClient);

// The sizing edge strip inside a window of size w x h (origin top-left):
// the e pixels on the side facing the client area, inside a 1-pixel
// border; empty when floating.
VyBarRect BarEdgeRect(int dockBarId, int w, int h, int edge = kBarEdgeWidth);

// Caption buttons in client coordinates for a client area of width w;
// minIcon is the image index of the minimize icon (2 top/bottom, 1
// left/right). False when floating (both buttons are hidden).
bool BarCaptionButtons(int dockBarId, int w, VyBarRect* hide, VyBarRect* minimize, int* minIcon);

// The gripper rectangle (drawn twice, 4 pixels apart) of a docked bar with
// a client area of w x h; empty when floating.
VyBarRect BarGripperRect(int dockBarId, int w, int h, bool hasButtons);
// Offset of the second gripper line: (4, 0) top/bottom, (0, 4) left/right.
VyBarSize BarGripperStep(int dockBarId);

// Insets (left, top, right, bottom) of the bar's own area inside its window:
// the edge side loses e + 2, the others 2 (left/right docking 6 at the
// bottom); none when floating.
VyBarRect BarClientInsets(int dockBarId, int edge = kBarEdgeWidth);
