/*
 * Looks up the popup's colours and labels by index and works out where the popup and its cells go.
 * The two tables run in parallel, and PopupCells numbers its cells by the same index.
 */
#include "controls/VyColor.h"

namespace {
const uint32_t kColours[kPopupColours] = {0x000000, 0xFFFFFF, 0x808080, 0xC0C0C0, 0x000080, 0x0000FF,
                                          0x008080, 0x00FFFF, 0x008000, 0x00FF00, 0x808000, 0xFFFF00,
                                          0x800000, 0xFF0000, 0x800080, 0xFF00FF};
const char* const kLabels[kPopupColours] = {"黑色", "白色", "深灰", "灰色", "紫色", "红色", "深黄", "黄色",
                                            "绿色", "鲜绿", "青色", "蓝绿", "深蓝", "蓝色", "深红", "粉红"};
}  // namespace

uint32_t PopupColour(int i) { return i >= 0 && i < kPopupColours ? kColours[i] : 0; }
const char* PopupColourLabel(int i) { return i >= 0 && i < kPopupColours ? kLabels[i] : ""; }

int PopupColourIndex(long colour) {
  for (int i = 0; i < kPopupColours; ++i)
    if (long(kColours[i]) == colour) return i;
  return -1;
}

int PopupTop(int y, int anchorHeight, int clientHeight, int screenHeight) {
  // Leaves room for the anchor and a quarter more: y 700, anchor 20, client 200 on a screen of 768
  // gives 700 - 25 - 200 = 475.
  if (y + clientHeight > screenHeight) return y - anchorHeight * 5 / 4 - clientHeight;
  return y;
}

void PopupCells(int left, int top, int right, int bottom, VyColorCell cells[kPopupColours]) {
  left += 2, right -= 2, top += 4, bottom -= 4;
  const int w = (right - left) / 4, h = (bottom - top) / 8;
  for (int i = 0; i < 8; ++i) {
    const int y = top + 2 + i * h;
    // For the area 0, 0, 104, 168 the cells have w = 25 and h = 20, so cell 0 is 7, 7, 29, 25 and
    // cell 8 spans 56 to 77 across.
    cells[i] = {left + 4 + 1, y + 1, left + w + 3 - 1, y + h - 1};
    cells[i + 8] = {left + 2 * w + 3 + 1, y + 1, left + 3 * w + 1 - 1, y + h - 1};
  }
}
