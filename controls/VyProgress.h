// The rules of the progress popup that need no window.
#pragma once
#include <string>

// "%d％" with position * 100 / range.
std::string ProgressText(int position, int range);
// Where the filled part of a bar of that left edge and width ends.
int ProgressSplit(int left, int width, int position, int range);
// The next position: one more, but not past the range.
inline int ProgressNext(int position, int range) { return position < range ? position + 1 : range; }
// The popup's top-left corner: centred horizontally on the main window, its
// top two popup heights above the main window's bottom.
void ProgressPlace(int mainLeft, int mainWidth, int mainBottom, int width, int height, int* x, int* y);
