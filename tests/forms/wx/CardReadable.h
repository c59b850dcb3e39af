// What a person sees of a card: which of its texts a device would cut, and
// whether the items kept their order. Shared by the window tests that fill
// cards with the widest values of their formats.
#pragma once
#include <wx/dc.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "controls/wx/VyPrintLayout.h"
#include "forms/CardLayout.h"
#include "platform/text/Gbk.h"
#include "platform/text/wx/WxText.h"

namespace vytest {

// Lays the card out for the screen, or for paper at 600 dots per inch, as
// Draw does; one line per text cut: the text and where it lost.
inline std::vector<std::string> CutCardTexts(CVyCardLayout& card, wxDC& dc, bool printing) {
  std::vector<std::string> cut;
  card.m_bPrinting = printing;
  int pen = 1;
  if (printing) {
    card.ComputePrintScale();
    card.SetPrintResolution(600 / 254.0, 600 / 254.0);
    pen = card.m_nPrintPen = 3;
  } else {
    card.ComputeScreenScale();
  }
  const VyCardDevice d = card.DrawDevice(dc, false);
  const VyCardRect title = card.TitleRect(d);
  auto check = [&](const CVyCardItem& it, const VyCardRect& r, const VyLogFont& f) {
    dc.SetFont(MakePrintFont(dc, std::max(1, std::abs(int(std::lround(f.height * d.fontFactor)))), f.weight,
                             f.italic, f.underline, f.faceName));
    const int fh = dc.GetCharHeight();
    for (const VyCardTextLine& t : CVyCardItem(it).TextLines(r, pen, fh)) {
      if (t.text.empty()) continue;
      const int tw = dc.GetTextExtent(vy::ToWx(t.text)).x;
      int x = t.x;
      if (it.m_nAlign == CVyCardItem::kAlignRight) x -= tw;
      if (it.m_nAlign != CVyCardItem::kAlignLeft && it.m_nAlign != CVyCardItem::kAlignRight) x -= tw / 2;
      std::string where;
      if (x < t.strip.left) where += " left";
      if (x + tw > t.strip.right) where += " right";
      if (t.y < t.strip.top || t.y + fh > t.strip.bottom) where += " height";
      if (!where.empty()) cut.push_back(vy::GbkToUtf8(t.text) + ":" + where);
    }
  };
  check(card.m_Title, title, card.m_TitleFont);
  std::vector<VyCardRect> placed;
  for (const CVyCardItem& it : card.m_Items) {
    placed.push_back(card.ItemRect(it.m_Rect, d, title));
    check(it, placed.back(), card.m_BodyFont);
  }
  // Grown, never reordered: what lay left of (above) an item still does.
  for (size_t i = 0; i < placed.size(); ++i)
    for (size_t j = 0; j < placed.size(); ++j) {
      const VyCardRect &a = card.m_Items[i].m_Rect, &b = card.m_Items[j].m_Rect;
      const std::string text = vy::GbkToUtf8(card.m_Items[i].m_sText);
      if (a.right <= b.left && placed[i].right > placed[j].left) cut.push_back("order x " + text);
      if (a.bottom <= b.top && placed[i].bottom > placed[j].top) cut.push_back("order y " + text);
    }
  if (printing) {
    // Within the margins of the paper (no unprintable border here).
    const VyCardRect box = card.DrawnBox(dc);
    const double dots = 600 / 254.0;
    if (box.right > int((card.m_nPaperWidth - card.m_nPrintRight) * dots) + 1 ||
        box.bottom > int((card.m_nPaperLength - card.m_nPrintBottom) * dots) + 1)
      cut.push_back("beyond the paper");
  }
  card.m_bPrinting = false;
  return cut;
}

}  // namespace vytest
