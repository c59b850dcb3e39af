#include "controls/wx/VyIcons.h"

#include <gtest/gtest.h>
#include <wx/image.h>

#include <set>

namespace {

// Counts of fully transparent and of clearly drawn pixels.
std::pair<int, int> Coverage(const wxBitmap& b) {
  const wxImage img = b.ConvertToImage();
  int clear = 0, drawn = 0;
  for (int y = 0; y < img.GetHeight(); ++y)
    for (int x = 0; x < img.GetWidth(); ++x) {
      const int a = img.HasAlpha() ? img.GetAlpha(x, y) : 255;
      if (a == 0) ++clear;
      if (a > 128) ++drawn;
    }
  return {clear, drawn};
}

}  // namespace

// A drawing that the toolkit's renderer cannot read comes out empty, not as
// an error: every picture must show something at every size it is used at,
// and leave its background clear.
TEST(VyIcons, EveryPictureRendersAtEachSizeWithAClearBackground) {
  const std::vector<std::string> names = VyIconNames();
  ASSERT_GE(names.size(), 60u);
  for (const std::string& name : names) {
    for (int size : {16, 32}) {
      SCOPED_TRACE(name + " at " + std::to_string(size));
      const wxBitmap b = VyIcon(name, size);
      ASSERT_TRUE(b.IsOk());
      EXPECT_EQ(b.GetSize(), wxSize(size, size));
      const auto [clear, drawn] = Coverage(b);
      EXPECT_GT(drawn, size * size / 10);
      if (name != "app") EXPECT_GT(clear, 0);
    }
  }
  // Twice the size on a screen of two pixels per point.
  EXPECT_EQ(VyIconBundle("save").GetBitmap(wxSize(32, 32)).GetSize(), wxSize(32, 32));
  EXPECT_EQ(VyIconBundle("save").GetDefaultSize(), wxSize(16, 16));
}

TEST(VyIcons, PicturesAreDistinctAndUnknownNamesGiveNone) {
  std::set<std::string> seen;
  for (const std::string& name : VyIconNames()) {
    const wxImage img = VyIcon(name).ConvertToImage();
    std::string pixels(reinterpret_cast<const char*>(img.GetData()), size_t(16 * 16 * 3));
    if (img.HasAlpha()) pixels.append(reinterpret_cast<const char*>(img.GetAlpha()), size_t(16 * 16));
    EXPECT_TRUE(seen.insert(pixels).second) << name << " looks like another picture";
  }
  EXPECT_FALSE(VyIconBundle("no-such-picture").IsOk());
  EXPECT_FALSE(VyIcon("no-such-picture").IsOk());
}
