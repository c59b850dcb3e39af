// The program's own pictures for lists, trees and tool bars: small SVG
// drawings (res/icons) compiled into the program and rendered by the
// toolkit at the size asked for.
#pragma once
#include <wx/bmpbndl.h>

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace vy::icons {

struct IconSource {
  const char* name;
  const char* svg;
};
extern const IconSource kSources[];
extern const std::size_t kSourceCount;

}  // namespace vy::icons

// The picture of that name drawn in a square of `size` pixels; a bundle
// follows the window's scale on screens with more than one pixel per point.
// An unknown name gives an empty bundle and an invalid bitmap.
wxBitmapBundle VyIconBundle(std::string_view name, int size = 16);
wxBitmap VyIcon(std::string_view name, int size = 16);
// Every picture's name, in name order.
std::vector<std::string> VyIconNames();
