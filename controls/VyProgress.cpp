/*
 * Computes the progress popup's percentage text, bar split and place from plain numbers.
 */
#include "controls/VyProgress.h"

#include "platform/text/Gbk.h"

std::string ProgressText(int position, int range) {
  // The percentage is rounded down, so 1 of 3 shows 33.
  return vy::Format("%d％", range > 0 ? position * 100 / range : 0);
}

int ProgressSplit(int left, int width, int position, int range) {
  if (range <= 0) return left;
  // Dividing as double keeps the fraction: left 10, width 200 and 1 of 4 give 60.
  return left + int(double(position) / double(range) * double(width));
}

void ProgressPlace(int mainLeft, int mainWidth, int mainBottom, int width, int height, int* x, int* y) {
  *x = mainLeft + (mainWidth - width) / 2;
  *y = mainBottom - 2 * height;
}
