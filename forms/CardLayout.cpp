/*
 * Places a card, a title above a block of items, on a screen or a printed page: it splits text
 * into lines, finds border and text positions and converts card units to device dots. The scale
 * methods measure the items' box and derive scales from margins and page size; ScreenDevice or
 * PrintDevice packs them for TitleRect and then ItemRect, which needs the title's rectangle. Fit
 * may come between, replacing the uniform scales with axes that widen where text needs room. After
 * items or settings change, the scales have to be computed again before a device is taken.
 */
#include "forms/CardLayout.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "common/AppAccess.h"
#include "forms/CardPrintSettings.h"

void CVyCardItem::Set(const std::string& text, const VyCardRect& rect, const VyCardRect& borders, int overlay, int f1,
                      int f2, int align, int f3, int f4, int f5, int f6) {
  m_sText = text;
  m_Rect = rect;
  m_Border = borders;
  m_nOverlay = overlay;
  m_nFurther[0] = f1;
  m_nFurther[1] = f2;
  m_nAlign = align;
  m_nFurther[2] = f3;
  m_nFurther[3] = f4;
  m_nFurther[4] = f5;
  m_nFurther[5] = f6;
}

void CVyCardItem::SetCaption(int height, const std::string& text) {
  std::string caption = text;  // may be this item's own text
  Clear();
  m_sText = std::move(caption);
  m_Rect.bottom = m_Rect.top + height;
  m_Border = VyCardRect{};
  m_nOverlay = 0;
}

// Splits the text at backslashes and returns at least one line, even for empty text. "A\B" gives
// "A" and "B", and a closing backslash adds an empty last line, which still takes its share of the
// height in TextLines. A lead byte at the very end has no partner and is kept as a single byte.
std::vector<std::string> CVyCardItem::Lines() const {
  // A trail byte of a double-byte character may be 0x5C: step over pairs.
  std::vector<std::string> lines(1);
  const std::string& s = m_sText;
  for (size_t i = 0; i < s.size(); ++i) {
    const unsigned char c = static_cast<unsigned char>(s[i]);
    if (c >= 0x81 && c != 0xFF && i + 1 < s.size()) {
      lines.back() += s.substr(i, 2);
      ++i;
    } else if (c == '\\') {
      lines.emplace_back();
    } else {
      lines.back() += char(c);
    }
  }
  return lines;
}

// A border value of 1 gives one line and 2 gives a second line one pen width p away: inwards at
// the left and top, outwards at the right and bottom. The right and bottom lines run p further so
// that they meet at the corner: with right 100, bottom 50 and p 2, they end at (100, 52) and (102,
// 50).
std::vector<VyCardLine> CVyCardItem::BorderLines(const VyCardRect& r, int p) const {
  std::vector<VyCardLine> out;
  if (m_Border.left >= 1) out.push_back({r.left, r.top, r.left, r.bottom});
  if (m_Border.left == 2) out.push_back({r.left + p, r.top, r.left + p, r.bottom});
  if (m_Border.top >= 1) out.push_back({r.left, r.top, r.right, r.top});
  if (m_Border.top == 2) out.push_back({r.left, r.top + p, r.right, r.top + p});
  if (m_Border.right >= 1) out.push_back({r.right, r.top, r.right, r.bottom + p});
  if (m_Border.right == 2) out.push_back({r.right + p, r.top, r.right + p, r.bottom + p});
  if (m_Border.bottom >= 1) out.push_back({r.left, r.bottom, r.right + p, r.bottom});
  if (m_Border.bottom == 2) out.push_back({r.left, r.bottom + p, r.right + p, r.bottom + p});
  return out;
}

std::vector<VyCardTextLine> CVyCardItem::TextLines(const VyCardRect& r, int p, int fontHeight) const {
  const std::vector<std::string> lines = Lines();
  const int n = int(lines.size());
  // Each border line drawn moves the text one pen width inwards.
  const int left = r.left + p * std::clamp(m_Border.left, 0, 2);
  const int top = r.top + p * std::clamp(m_Border.top, 0, 2);
  const int height = r.bottom - top;
  // The gap that keeps text clear of the pen grows with it: 0 dots for a pen of 1, 8 for a pen of
  // 5.
  const int inset = 2 * p - 2;
  int x = (r.left + r.right) / 2;
  // A wide pen must not push the text under the borders' clip.
  if (m_nAlign == kAlignLeft) x = std::max(r.left + 2 * p + 3, left + inset);
  if (m_nAlign == kAlignRight) x = std::min(r.right - 5, r.right - inset);
  std::vector<VyCardTextLine> out;
  for (int i = 0; i < n; ++i) {
    VyCardTextLine t;
    t.text = lines[size_t(i)];
    // Multiplying before dividing spreads the rounding, so the strips leave no gap and the last
    // one ends at the bottom: a height of 10 in three lines breaks at 0, 3, 6 and 10.
    const int stripTop = top + height * i / n, stripBottom = top + height * (i + 1) / n;
    t.strip = {left + inset, stripTop + inset, r.right - inset, stripBottom};
    t.x = x;
    t.y = t.strip.top + (t.strip.Height() - fontHeight) / 2;
    out.push_back(std::move(t));
  }
  return out;
}

// Must mirror the x positions in TextLines; if one changes without the other, Fit reserves the
// wrong room. Left-aligned text 40 dots wide with a pen of 1 and a single left border needs 5 + 40
// + 0 + 1 = 46. Empty text needs nothing and so puts no demand on the axis.
int CVyCardItem::NeededWidth(int textWidth, int p) const {
  if (textWidth <= 0) return 0;
  // The room TextLines leaves on either side of the text, one dot spare.
  const int inset = 2 * p - 2;
  const int before = p * std::clamp(m_Border.left, 0, 2) + inset;
  if (m_nAlign == kAlignLeft) return std::max(2 * p + 3, before) + textWidth + inset + 1;
  if (m_nAlign == kAlignRight) return std::max(5, inset) + textWidth + before + 1;
  // Centred text sits on the middle of the rectangle, so the larger of the two side gaps has to be
  // free on both sides.
  return textWidth + 2 * std::max(before, inset) + 2;
}

// Each line needs the font height, the inset and one dot for the rounding of its strip. Two lines
// of a 12-dot font with a pen of 2 and a single top border need 2 + 2 * 15 = 32.
int CVyCardItem::NeededHeight(int fontHeight, int p) const {
  if (fontHeight <= 0) return 0;
  const int n = int(Lines().size());
  return p * std::clamp(m_Border.top, 0, 2) + n * (fontHeight + 2 * p - 2 + 1);
}

// Builds a map from card units to device dots that is stretched where a span needs more than its
// scaled size. With scale 2, origin 0, edges 0, 10 and 20, and a span 10 to 20 needing 30, the
// edges land at 0, 20 and 51, not at 40. A span is ignored when it needs nothing, runs backwards
// or ends at a value that is not an edge.
VyCardAxis::VyCardAxis(double scale, int origin, std::vector<int> edges, const std::vector<VyCardSpan>& spans)
    : m_dScale(scale), m_nOrigin(origin), m_Edges(std::move(edges)) {
  std::sort(m_Edges.begin(), m_Edges.end());
  m_Edges.erase(std::unique(m_Edges.begin(), m_Edges.end()), m_Edges.end());
  const size_t n = m_Edges.size();
  m_At.assign(n, 0.0);
  auto index = [this](int u) {
    return size_t(std::lower_bound(m_Edges.begin(), m_Edges.end(), u) - m_Edges.begin());
  };
  // The spans by the edge they end at.
  std::vector<std::vector<const VyCardSpan*>> ending(n);
  for (const VyCardSpan& sp : spans) {
    const size_t r = index(sp.to);
    // The start must lie before the end in the edge list, because the pass below reads the start's
    // position while it places the end.
    if (sp.need > 0 && sp.to > sp.from && r < n && m_Edges[r] == sp.to && index(sp.from) < r) ending[r].push_back(&sp);
  }
  // Left to right: an edge lies its scaled distance after the one before,
  // or further where a span ending at it needs more (one dot spare for the
  // rounding of both ends).
  for (size_t k = 0; k < n; ++k) {
    m_At[k] = k == 0 ? (m_Edges[0] - origin) * scale : m_At[k - 1] + (m_Edges[k] - m_Edges[k - 1]) * scale;
    for (const VyCardSpan* sp : ending[k]) m_At[k] = std::max(m_At[k], m_At[index(sp->from)] + sp->need + 1);
  }
}

// Beyond the outer edges the plain scale goes on; between two edges the position is interpolated,
// so a unit inside a stretched part moves in proportion.
double VyCardAxis::At(int unit) const {
  if (m_Edges.empty()) return (unit - m_nOrigin) * m_dScale;
  if (unit <= m_Edges.front()) return m_At.front() + (unit - m_Edges.front()) * m_dScale;
  if (unit >= m_Edges.back()) return m_At.back() + (unit - m_Edges.back()) * m_dScale;
  // Units at or outside the outer edges have returned already, so k has an edge on both sides; the
  // edges are distinct, so the division below cannot be by zero.
  const size_t k = size_t(std::upper_bound(m_Edges.begin(), m_Edges.end(), unit) - m_Edges.begin());
  const double a = m_Edges[k - 1], b = m_Edges[k];
  return m_At[k - 1] + (m_At[k] - m_At[k - 1]) * (unit - a) / (b - a);
}

int VyCardAxis::Pos(int unit) const { return int(At(unit) - At(m_nOrigin)); }

// Lays out the axis so that start to end keeps its plain scaled length where possible. With scale
// 1, edges 0, 10 and 100, and the first span needing 50, the plain layout is 141 long against a
// limit of 100; the search lowers the scale to about 0.55, which shrinks the second part and
// leaves the first at 51.
VyCardAxis FitCardAxis(double scale, int origin, const std::vector<int>& edges, const std::vector<VyCardSpan>& spans,
                       int start, int end) {
  auto length = [&](const VyCardAxis& a) { return a.Pos(end) - a.Pos(start); };
  VyCardAxis fitted(scale, origin, edges, spans);
  const int limit = int((end - start) * scale);
  if (length(fitted) <= limit) return fitted;
  // The other items give up room: the largest scale at which the whole
  // keeps its length. When even the needs alone are longer, the whole
  // grows and the others keep their scale.
  double lo = 0, hi = scale;
  // At scale 0 only the needs take up room, so this is the shortest layout there can be and shows
  // whether a search can succeed.
  VyCardAxis best(lo, origin, edges, spans);
  if (length(best) > limit) return fitted;
  // best holds a layout that fits throughout, so stopping at any round is valid. Halving reaches
  // the tolerance after about 17 rounds; the count of 40 is an upper bound.
  for (int i = 0; i < 40 && hi - lo > scale * 1e-5; ++i) {
    const double mid = (lo + hi) / 2;
    VyCardAxis a(mid, origin, edges, spans);
    if (length(a) <= limit) {
      best = std::move(a);
      lo = mid;
    } else {
      hi = mid;
    }
  }
  return best;
}

CVyCardLayout::CVyCardLayout() {
  const CVyCardPrintSettings defaults;
  m_TitleFont = defaults.m_TitleFont;
  m_BodyFont = defaults.m_BodyFont;
}

void CVyCardLayout::GetBoundingBox() {
  m_Box = VyCardRect{};
  if (m_Items.empty()) return;
  // Starts from a real item: starting from the zero rectangle would pull the box to the origin for
  // a card whose items all lie further in.
  m_Box = m_Items.front().m_Rect;
  for (const CVyCardItem& it : m_Items) {
    m_Box.left = std::min(m_Box.left, it.m_Rect.left);
    m_Box.top = std::min(m_Box.top, it.m_Rect.top);
    m_Box.right = std::max(m_Box.right, it.m_Rect.right);
    m_Box.bottom = std::max(m_Box.bottom, it.m_Rect.bottom);
  }
}

namespace {
// A card without extent on a side is drawn at scale 1 there.
double Scale(double length, int extent, bool empty) { return empty || extent <= 0 ? 1.0 : length / extent; }
}  // namespace

void CVyCardLayout::ComputeScreenScale() {
  GetBoundingBox();
  const bool empty = m_Items.empty();
  m_dScreenScaleX = Scale(m_nScreenWidth - m_nScreenLeft - m_nScreenRight, m_Box.Width(), empty);
  // The title is stacked above the box, so its height shares the vertical room with the items.
  m_dScreenScaleY = Scale(m_nScreenHeight - m_nScreenTop - m_nScreenBottom, TitleHeight() + m_Box.Height(), empty);
}

void CVyCardLayout::ComputePrintScale() {
  GetBoundingBox();
  const bool empty = m_Items.empty();
  m_dPaperScaleX = Scale(m_nPaperWidth - m_nPrintLeft - m_nPrintRight, m_Box.Width(), empty);
  m_dPaperScaleY = Scale(m_nPaperLength - m_nPrintTop - m_nPrintBottom, TitleHeight() + m_Box.Height(), empty);
  // Cleared on each run, because PrintPen and SetPrintResolution take any value above zero to mean
  // that proportions are kept.
  m_dTenthsPerPixel = 0;
  if (m_bKeepProportions && !empty) {
    ComputeScreenScale();
    // The smaller ratio is used for both directions so that the card fits the paper both ways:
    // paper scales of 4 and 6 against screen scales of 2 and 2 give k = 2 and paper scales of 4
    // and 4. A zero screen scale makes the ratio infinite or undefined, and the plain paper scales
    // then stay.
    const double k = std::min(m_dPaperScaleX / m_dScreenScaleX, m_dPaperScaleY / m_dScreenScaleY);
    if (std::isfinite(k) && k > 0) {
      m_dTenthsPerPixel = k;
      m_dPaperScaleX = k * m_dScreenScaleX;
      m_dPaperScaleY = k * m_dScreenScaleY;
    }
  }
  // The print scales derive from the paper scales just changed, so they are worked out again with
  // the resolution already held.
  SetPrintResolution(m_dMarginFactorX, m_dMarginFactorY);
}

// When proportions are kept, the pen is one screen pixel in printer dots, so 2 tenths per pixel at
// 1.2 dots per tenth gives 2.4, rounded to 2. The result is at least 1, so a line does not vanish.
int CVyCardLayout::PrintPen(int devicePen) const {
  if (m_dTenthsPerPixel <= 0) return std::max(1, devicePen);
  return std::max(1, int(std::lround(m_dTenthsPerPixel * m_dMarginFactorX)));
}

// Takes device dots per tenth of a millimetre. It multiplies the paper scales and not the previous
// print scales, so it can be called again for another resolution without the factors piling up. At
// 300 dots per inch there are about 1.181 dots per tenth, which times 2.54 makes 3 dots per unit
// of font height.
void CVyCardLayout::SetPrintResolution(double dotsX, double dotsY) {
  m_dMarginFactorX = dotsX;
  m_dMarginFactorY = dotsY;
  m_dPrintScaleX = m_dPaperScaleX * dotsX;
  m_dPrintScaleY = m_dPaperScaleY * dotsY;
  // Font heights are hundredths of an inch on paper (2.54 tenths each), or
  // screen pixels of a card that keeps its proportions.
  m_dPrintFontFactor = (m_nLandscape ? dotsX : dotsY) * (m_dTenthsPerPixel > 0 ? m_dTenthsPerPixel : 2.54);
}

VyCardDevice CVyCardLayout::ScreenDevice() const {
  // The screen keeps factors of 1 also after a print.
  VyCardDevice d;
  d.scaleX = m_dScreenScaleX;
  d.scaleY = m_dScreenScaleY;
  d.marginLeft = m_nScreenLeft;
  d.marginTop = m_nScreenTop;
  return d;
}

VyCardDevice CVyCardLayout::PrintDevice(int minMarginX, int minMarginY) const {
  VyCardDevice d;
  d.scaleX = m_dPrintScaleX;
  d.scaleY = m_dPrintScaleY;
  d.factorX = m_dMarginFactorX;
  d.factorY = m_dMarginFactorY;
  d.fontFactor = m_dPrintFontFactor;
  // Margins stay in tenths here and are turned into dots by TitleRect; with a left margin of 100
  // and a minimum of 30, the card starts 70 tenths from the device origin.
  d.marginLeft = m_nPrintLeft - minMarginX;
  d.marginTop = m_nPrintTop - minMarginY;
  return d;
}

VyCardRect CVyCardLayout::TitleRect(const VyCardDevice& d) const {
  VyCardRect r;
  r.left = int(d.marginLeft * d.factorX);
  r.top = int(d.marginTop * d.factorY);
  if (d.fitted) {
    r.right = r.left + d.axisX.Pos(m_Box.right) - d.axisX.Pos(m_Box.left);
    // The title occupies the units just above the box on the vertical axis, so its height is the
    // distance between those two positions, including any stretch that Fit gave it.
    r.bottom = r.top + d.axisY.Pos(m_Box.top) - d.axisY.Pos(m_Box.top - TitleHeight());
    return r;
  }
  r.right = r.left + int(m_Box.Width() * d.scaleX);
  r.bottom = r.top + int(TitleHeight() * d.scaleY);
  return r;
}

// Each edge is converted on its own from the box's corner, not as a position plus a width, so
// items that share an edge in card units share it in dots too: at scale 1.5, items from 0 to 5 and
// from 5 to 10 both meet at 7.
VyCardRect CVyCardLayout::ItemRect(const VyCardRect& it, const VyCardDevice& d, const VyCardRect& title) const {
  if (d.fitted) {
    auto x = [&](int v) { return title.left + d.axisX.Pos(v) - d.axisX.Pos(m_Box.left); };
    auto y = [&](int v) { return title.bottom + d.axisY.Pos(v) - d.axisY.Pos(m_Box.top); };
    return {x(it.left), y(it.top), x(it.right), y(it.bottom)};
  }
  auto x = [&](int v) { return title.left + int((v - m_Box.left) * d.scaleX); };
  auto y = [&](int v) { return title.bottom + int((v - m_Box.top) * d.scaleY); };
  return {x(it.left), y(it.top), x(it.right), y(it.bottom)};
}

// Needs the box and the device's scales to be current, and takes the needs in that device's dots.
// The title counts as one more row above the box, so a title that needs more height takes it from
// the item rows. Items beyond the end of the needs list still add their edges but ask for no extra
// room.
void CVyCardLayout::Fit(VyCardDevice& d, const VyCardNeed& title, const std::vector<VyCardNeed>& items) const {
  const int titleTop = m_Box.top - TitleHeight();
  std::vector<int> xs{m_Box.left, m_Box.right}, ys{titleTop, m_Box.top, m_Box.bottom};
  std::vector<VyCardSpan> wide, tall;
  wide.push_back({m_Box.left, m_Box.right, title.width});
  tall.push_back({titleTop, m_Box.top, title.height});
  for (size_t i = 0; i < m_Items.size(); ++i) {
    const VyCardRect& r = m_Items[i].m_Rect;
    xs.push_back(r.left), xs.push_back(r.right);
    ys.push_back(r.top), ys.push_back(r.bottom);
    if (i < items.size()) {
      wide.push_back({r.left, r.right, items[i].width});
      tall.push_back({r.top, r.bottom, items[i].height});
    }
  }
  d.axisX = FitCardAxis(d.scaleX, m_Box.left, xs, wide, m_Box.left, m_Box.right);
  d.axisY = FitCardAxis(d.scaleY, m_Box.top, ys, tall, titleTop, m_Box.bottom);
  d.fitted = true;
}

// An empty title leaves the present one in place, and unless screenAlways is set, so does a screen
// size with a zero in it. The scales are not touched, so they are out of date until they are
// computed again.
void CVyCardLayout::TakeSettings(const CVyCardPrintSettings& s, bool screenAlways) {
  if (!s.m_sTitle.empty()) m_Title.m_sText = s.m_sTitle;
  m_nPrintLeft = s.m_nLeft;
  m_nPrintTop = s.m_nTop;
  m_nPrintRight = s.m_nRight;
  m_nPrintBottom = s.m_nBottom;
  if (screenAlways || (s.m_nScreenWidth != 0 && s.m_nScreenHeight != 0)) {
    m_nScreenWidth = s.m_nScreenWidth;
    m_nScreenHeight = s.m_nScreenHeight;
  }
  m_nPaperWidth = s.m_nPaperWidth;
  m_nPaperLength = s.m_nPaperLength;
  m_nTitleColor = s.m_nTitleColor;
  m_nBodyColor = s.m_nBodyColor;
  m_TitleFont = s.m_TitleFont;
  m_BodyFont = s.m_BodyFont;
  m_nLandscape = s.m_nLandscape;
}

void CVyCardLayout::LoadPrintSettings(int key, int titleHeight, const std::string& defaultTitle,
                                      vy::localdb::Database* local) {
  m_nCardKey = key;
  CVyCardPrintSettings s;
  s.m_nCardKey = key;
  s.Load(local ? local : GetLocalDb());
  // The default title has to go in before TakeSettings, which replaces the text only when the
  // settings have a title of their own.
  m_Title.SetCaption(titleHeight, s.m_sTitle.empty() ? defaultTitle : s.m_sTitle);
  TakeSettings(s, false);
}
