/*
 * Looks up a picture's SVG text by name in a compiled-in table and lets the toolkit render it; the
 * bitmap form goes through the bundle form, so both treat an unknown name alike.
 */
#include "controls/wx/VyIcons.h"

namespace {

// Names compare by content, and the first match wins.
const vy::icons::IconSource* Find(std::string_view name) {
  for (std::size_t i = 0; i < vy::icons::kSourceCount; ++i)
    if (name == vy::icons::kSources[i].name) return &vy::icons::kSources[i];
  return nullptr;
}

}  // namespace

wxBitmapBundle VyIconBundle(std::string_view name, int size) {
  const vy::icons::IconSource* s = Find(name);
  return s ? wxBitmapBundle::FromSVG(s->svg, wxSize(size, size)) : wxBitmapBundle();
}

wxBitmap VyIcon(std::string_view name, int size) {
  const wxBitmapBundle b = VyIconBundle(name, size);
  return b.IsOk() ? b.GetBitmap(wxSize(size, size)) : wxBitmap();
}

std::vector<std::string> VyIconNames() {
  std::vector<std::string> names;
  for (std::size_t i = 0; i < vy::icons::kSourceCount; ++i) names.emplace_back(vy::icons::kSources[i].name);
  return names;
}
