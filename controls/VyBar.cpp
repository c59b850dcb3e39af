/*
 * Computes the sizes and rectangles of a docking bar from its dock bar id and plain numbers. Each
 * function sorts the id into top or bottom, left or right, or floating, and chooses the axis and
 * side from that. The only state is the VyBarSizes passed in by the caller, and nothing here
 * changes it.
 */
#include "controls/VyBar.h"

#include <algorithm>

bool BarIsHorzDocked(int id) { return id == AFX_IDW_DOCKBAR_TOP || id == AFX_IDW_DOCKBAR_BOTTOM; }
bool BarIsVertDocked(int id) { return id == AFX_IDW_DOCKBAR_LEFT || id == AFX_IDW_DOCKBAR_RIGHT; }

int VyBarSizes::DockedExtent(int id) const {
  if (BarIsHorzDocked(id)) return horz.cy;
  if (BarIsVertDocked(id)) return vert.cx;
  return 0;
}

VyBarSize VyBarSizes::StoredSize(int id) const {
  if (BarIsFloating(id)) return floating;
  return {vert.cx, horz.cy};
}

int BarTrackedExtent(int id, const VyBarSizes& s, int start, int end, VyBarSize client) {
  if (BarIsFloating(id)) return 0;
  const bool horzDock = BarIsHorzDocked(id);
  const int current = s.DockedExtent(id);
  int offset = end - start;
  // At the bottom and right, moving towards the client area lowers the coordinate: a drag from 500
  // to 450 enlarges the bar by 50.
  if (id == AFX_IDW_DOCKBAR_BOTTOM || id == AFX_IDW_DOCKBAR_RIGHT) offset = -offset;
  const int most = current + (horzDock ? client.cy : client.cx);
  const int least = horzDock ? s.minimum.cy : s.minimum.cx;
  // The minimum is applied last, so it wins if the upper limit is smaller.
  return std::max(std::min(current + offset, most), least);
}

VyBarRect BarEdgeRect(int id, int w, int h, int e) {
  VyBarRect r{1, 1, w - 1, h - 1};
  switch (id) {
    // For h = 200 and e = 5 the strip runs from 194 to 199.
    case AFX_IDW_DOCKBAR_TOP: r.top = r.bottom - e; break;
    case AFX_IDW_DOCKBAR_BOTTOM: r.bottom = r.top + e; break;
    case AFX_IDW_DOCKBAR_LEFT: r.left = r.right - e; break;
    case AFX_IDW_DOCKBAR_RIGHT: r.right = r.left + e; break;
    default: return {};
  }
  return r;
}

bool BarCaptionButtons(int id, int w, VyBarRect* hide, VyBarRect* minimize, int* minIcon) {
  if (BarIsHorzDocked(id)) {
    *hide = {2, 3, 14, 15};
    *minimize = {2, 17, 14, 29};
    *minIcon = 2;
    return true;
  }
  if (BarIsVertDocked(id)) {
    *hide = {w - 17, 3, w - 5, 15};
    *minimize = {w - 31, 3, w - 19, 15};
    *minIcon = 1;
    return true;
  }
  // The output arguments are left unset for a floating bar.
  return false;
}

VyBarRect BarGripperRect(int id, int w, int h, bool hasButtons) {
  // The gripper begins at 33, clear of the minimize button that ends at 29; in the other direction
  // it stops at w - 34, before that button's left edge at w - 31.
  if (BarIsHorzDocked(id)) return {4, hasButtons ? 33 : 4, 7, h - 4};
  if (BarIsVertDocked(id)) return {4, 6, hasButtons ? w - 34 : w - 6, 9};
  return {};
}

VyBarSize BarGripperStep(int id) { return BarIsHorzDocked(id) ? VyBarSize{4, 0} : VyBarSize{0, 4}; }

VyBarRect BarClientInsets(int id, int e) {
  switch (id) {
    // The four values are distances from each side, not corners, so Width() and Height() mean
    // nothing for them.
    case AFX_IDW_DOCKBAR_TOP: return {2, 2, 2, e + 2};
    case AFX_IDW_DOCKBAR_BOTTOM: return {2, e + 2, 2, 2};
    case AFX_IDW_DOCKBAR_LEFT: return {2, 2, e + 2, 6};
    case AFX_IDW_DOCKBAR_RIGHT: return {e + 2, 2, 2, 6};
    default: return {};
  }
}
