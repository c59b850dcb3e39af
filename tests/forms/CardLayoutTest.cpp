#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "forms/CardLayout.h"

namespace {

CVyCardItem Item(int l, int t, int r, int b, const std::string& text = "x") {
  CVyCardItem it;
  it.Set(text, {l, t, r, b}, {1, 1, 0, 0}, 1, 1, 1, CVyCardItem::kAlignCentre, 0, 2, 2, 1);
  return it;
}

TEST(CardLayout, ScreenScales) {
  struct Case {
    std::vector<VyCardRect> items;
    int titleHeight;
    double x, y;
  } cases[] = {
      {{{0, 0, 400, 100}}, 30, (790 - 20) / 400.0, (470 - 20) / 130.0},
      {{{50, 20, 250, 60}, {100, 40, 450, 220}}, 0, 770 / 400.0, 450 / 200.0},
      {{}, 30, 1, 1},                       // no item
      {{{0, 10, 400, 10}}, 0, 770 / 400.0, 1},  // one line across
      {{{40, 0, 40, 90}}, 10, 1, 450 / 100.0},  // one line down
  };
  for (const Case& c : cases) {
    CVyCardLayout layout;
    layout.m_Title.SetCaption(c.titleHeight, "t");
    for (const VyCardRect& r : c.items) layout.m_Items.push_back(Item(r.left, r.top, r.right, r.bottom));
    layout.ComputeScreenScale();
    EXPECT_DOUBLE_EQ(layout.m_dScreenScaleX, c.x) << c.items.size();
    EXPECT_DOUBLE_EQ(layout.m_dScreenScaleY, c.y) << c.items.size();
  }
}

TEST(CardLayout, PlacesItemsUnderTheTitle) {
  CVyCardLayout layout;
  layout.m_Title.SetCaption(50, "title");
  layout.m_Items = {Item(100, 200, 300, 250), Item(300, 250, 500, 450)};
  layout.ComputeScreenScale();
  EXPECT_EQ(layout.m_Box, (VyCardRect{100, 200, 500, 450}));
  const VyCardDevice d = layout.ScreenDevice();
  const VyCardRect title = layout.TitleRect(d);
  EXPECT_EQ(title.left, 10);
  EXPECT_EQ(title.top, 10);
  EXPECT_EQ(title.right, 10 + 770);
  EXPECT_EQ(title.bottom, 10 + int(50 * 450 / 300.0));
  const VyCardRect second = layout.ItemRect(layout.m_Items[1].m_Rect, d, title);
  EXPECT_EQ(second.left, 10 + int(200 * 770 / 400.0));
  EXPECT_EQ(second.top, title.bottom + int(50 * 1.5));
  EXPECT_EQ(second.bottom, title.bottom + 375);

  // Paper: scales per tenth of a millimetre, then in dots.
  layout.ComputePrintScale();
  layout.SetPrintResolution(1.0, 1.0);
  EXPECT_DOUBLE_EQ(layout.m_dPrintScaleX, (2100 - 400) / 400.0);
  EXPECT_DOUBLE_EQ(layout.m_dPrintScaleY, (2970 - 400) / 300.0);
  layout.SetPrintResolution(300 / 254.0, 300 / 254.0);
  EXPECT_DOUBLE_EQ(layout.m_dPrintScaleX, (2100 - 400) / 400.0 * 300 / 254.0);
  EXPECT_NEAR(layout.m_dPrintFontFactor, 3.0, 1e-9);  // 300 dpi: hundredths of an inch
  const VyCardDevice p = layout.PrintDevice(40, 30);
  EXPECT_EQ(layout.TitleRect(p).left, int(160 * 300 / 254.0));
  EXPECT_EQ(layout.TitleRect(p).top, int(170 * 300 / 254.0));
  // The screen keeps its factors of 1 after a print.
  EXPECT_EQ(layout.TitleRect(layout.ScreenDevice()), title);
}

TEST(CardItem, CaptionAndLines) {
  CVyCardItem it = Item(0, 0, 100, 40, "ab");
  it.SetCaption(40, "上\\下");
  EXPECT_EQ(it.m_Rect, (VyCardRect{0, 0, 0, 40}));
  EXPECT_EQ(it.m_Border, (VyCardRect{}));
  EXPECT_EQ(it.m_nOverlay, 0);
  EXPECT_EQ(it.m_nAlign, CVyCardItem::kAlignCentre);
  // Two words in an item of height 40: two strips of 20.
  const auto lines = it.TextLines({0, 0, 100, 40}, 1, 12);
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_EQ(lines[0].text, "上");
  EXPECT_EQ(lines[1].text, "下");
  EXPECT_EQ(lines[0].strip.Height(), 20);
  EXPECT_EQ(lines[1].strip.top, 20);
  EXPECT_EQ(lines[1].strip.Height(), 20);
  EXPECT_EQ(lines[0].y, 4);
  EXPECT_EQ(lines[0].x, 50);
  // 0x5C as the second byte of a character is no separator.
  it.m_sText = "\x81\x5C|\\b";
  const std::vector<std::string> parts = it.Lines();
  ASSERT_EQ(parts.size(), 2u);
  EXPECT_EQ(parts[0], "\x81\x5C|");
  EXPECT_EQ(parts[1], "b");
}

TEST(CardItem, BordersAndTextPlaces) {
  CVyCardItem it = Item(0, 0, 0, 0);
  it.m_Border = {2, 1, 1, 2};
  const std::vector<VyCardLine> lines = it.BorderLines({10, 20, 110, 60}, 2);
  const std::vector<VyCardLine> want = {{10, 20, 10, 60},  {12, 20, 12, 60},  {10, 20, 110, 20},
                                        {110, 20, 110, 62}, {10, 60, 112, 60}, {10, 62, 112, 62}};
  EXPECT_EQ(lines, want);
  // Left and top borders move the text in; alignment points.
  it.m_nAlign = CVyCardItem::kAlignLeft;
  auto t = it.TextLines({10, 20, 110, 60}, 2, 10);
  ASSERT_EQ(t.size(), 1u);
  EXPECT_EQ(t[0].x, 10 + 4 + 3);
  EXPECT_EQ(t[0].strip, (VyCardRect{10 + 4 + 2, 20 + 2 + 2, 110 - 2, 60}));
  it.m_nAlign = CVyCardItem::kAlignRight;
  EXPECT_EQ(it.TextLines({10, 20, 110, 60}, 2, 10)[0].x, 105);
}

}  // namespace

TEST(CardLayout, AxisGivesEachSpanItsRoomKeepingOrderAndLength) {
  // A card from 0 to 100 at 4 dots a unit: 400 dots long. Edges of two rows.
  const std::vector<int> edges{0, 20, 40, 50, 60, 100};
  auto places = [&](const VyCardAxis& a) {
    std::vector<int> p;
    for (int e : edges) p.push_back(a.Pos(e));
    return p;
  };
  struct Case {
    const char* what;
    std::vector<VyCardSpan> spans;
    std::vector<int> places;
  } cases[] = {
      {"no needs: the plain scale", {}, {0, 80, 160, 200, 240, 400}},
      {"needs that fit change nothing", {{0, 20, 60}, {50, 100, 150}}, {0, 80, 160, 200, 240, 400}},
      // 0-20 needs 120: the others give up room, the card stays 400 long.
      {"one narrow item", {{0, 20, 120}}, {0, 121, 190, 225, 260, 400}},
      // Needs of 300 and 150 in a row of 400: more than the card has.
      {"more than the card has", {{0, 40, 300}, {40, 100, 150}}, {0, 80, 301, 341, 381, 541}},
  };
  for (const Case& c : cases) {
    const VyCardAxis a = FitCardAxis(4, 0, edges, c.spans, 0, 100);
    const std::vector<int> p = places(a);
    for (const VyCardSpan& s : c.spans) EXPECT_GE(a.Pos(s.to) - a.Pos(s.from), s.need) << c.what;
    for (size_t k = 1; k < p.size(); ++k) EXPECT_GE(p[k], p[k - 1]) << c.what;
    if (c.spans.size() < 2) EXPECT_LE(p.back(), 400) << c.what;
    EXPECT_EQ(p, c.places) << c.what;
  }
}

TEST(CardItem, RoomItsTextNeeds) {
  // Widths: a border left of the text, the alignment's own offsets, one
  // dot spare; heights: one font height per line.
  CVyCardItem left = Item(0, 0, 10, 10, "a");
  left.m_nAlign = CVyCardItem::kAlignLeft;
  CVyCardItem right = left, centre = left;
  right.m_nAlign = CVyCardItem::kAlignRight;
  centre.m_nAlign = CVyCardItem::kAlignCentre;
  struct Case {
    const CVyCardItem* item;
    int pen, width, height;
  } cases[] = {{&left, 1, 56, 14}, {&right, 1, 57, 14}, {&centre, 1, 54, 14},
               {&left, 3, 64, 20}, {&right, 3, 63, 20}, {&centre, 3, 66, 20}};
  for (const Case& c : cases) {
    EXPECT_EQ(c.item->NeededWidth(50, c.pen), c.width) << c.item->m_nAlign << " " << c.pen;
    EXPECT_EQ(c.item->NeededHeight(12, c.pen), c.height) << c.item->m_nAlign << " " << c.pen;
  }
  EXPECT_EQ(left.NeededWidth(0, 1), 0);
  CVyCardItem two = left;
  two.m_sText = "a\\b";
  EXPECT_EQ(two.NeededHeight(12, 1), 1 + 2 * 13);
}
