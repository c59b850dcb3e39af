// The sixteen colours of the colour popup and the rules of its layout.
#pragma once
#include <cstdint>

struct VyColorCell {
  int left = 0, top = 0, right = 0, bottom = 0;
  bool Contains(int x, int y) const { return x >= left && x < right && y >= top && y < bottom; }
};

inline constexpr int kPopupColours = 16;
// Colour references 0x00BBGGRR; left column 0..7, right column 8..15.
uint32_t PopupColour(int index);
const char* PopupColourLabel(int index);
// The index of the first colour equal to the given one, -1 when none (also
// for -1, keep).
int PopupColourIndex(long colour);
// The popup's top: above the anchor when its bottom would pass the screen.
int PopupTop(int y, int anchorHeight, int clientHeight, int screenHeight);
// The sixteen cells inside the rectangle of the cell area (client
// coordinates).
void PopupCells(int left, int top, int right, int bottom, VyColorCell cells[kPopupColours]);
