/*
 * Converts the page setup between tenths of a millimetre in the record, millimetres in an array
 * indexed by VyPageField, and the texts of the fields. On opening, ShowPagePortrait has to run
 * before PageValuesOf, or a landscape sheet shows its width and length exchanged. CheckPageSetup
 * then reads the texts into the array, and ApplyPageValues stores that array and exchanges the
 * sides again for landscape. The remaining functions turn fonts and colours into list texts and
 * font dialog values.
 */
#include "forms/PageSetupRules.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <utility>

#include "platform/text/Gbk.h"

using namespace pagesetupid;

// A minus sign is refused like a letter, so a valid result is never negative and -1 can only mean
// a bad character.
double ReadPageNumber(std::string_view text, bool* valid) {
  bool ok = !text.empty();
  for (char c : text)
    if (!(c == '.' || (c >= '0' && c <= '9'))) {
      if (valid) *valid = false;
      return -1;
    }
  double v = 0;
  if (ok) {
    // sscanf needs a terminated string, which a string_view does not promise.
    const std::string s(text);
    // A text of dots alone holds no number.
    ok = std::sscanf(s.c_str(), "%lf", &v) == 1;
    if (!ok) v = 0;
  }
  if (valid) *valid = ok;
  return v;
}

std::string PageNumberText(double mm) { return vy::Format("%.1lf", mm); }

// Judges the values as they stand before the step. Sides shrink only while the margins still fit
// in them, and margins grow only while room is left: length 297 with spacing 5, top 20 and bottom
// 15 leaves 257, so the top may grow.
bool PageSpinRefused(const double v[kPageFieldCount], int field, bool up) {
  const double w = v[kPageWidth], l = v[kPageLength], s = v[kPageSpacing], t = v[kPageTop], b = v[kPageBottom],
               left = v[kPageLeft], right = v[kPageRight];
  const bool zero = std::abs(v[field]) < 0.00001;
  switch (field) {
    case kPageWidth: return up ? w - 9999 > 0 : w - left - right < 0;
    case kPageLength: return up ? l - 9999 > 0 : l - t - b - s < 0;
    case kPageSpacing:
    case kPageTop:
    case kPageBottom: return up ? l - s - t - b < 0 : zero;
    case kPageLeft:
    case kPageRight: return up ? w - left - right < 0 : zero;
  }
  return true;
}

bool SpinPageField(double v[kPageFieldCount], int field, bool up) {
  // The range test must come first, because PageSpinRefused reads v[field] at once.
  if (field < 0 || field >= kPageFieldCount || PageSpinRefused(v, field, up)) return false;
  v[field] += up ? 0.1 : -0.1;
  // The field shows one decimal and is read again on the next click.
  v[field] = std::round(v[field] * 10) / 10;
  return true;
}

// All seven values are filled in even when a check fails. The order matters: later checks compare
// against a width and length already known to lie in 10 to 999.
VyPageCheck CheckPageSetup(const std::string texts[kPageFieldCount], double v[kPageFieldCount]) {
  bool ok[kPageFieldCount];
  for (int i = 0; i < kPageFieldCount; ++i) v[i] = ReadPageNumber(texts[i], &ok[i]);
  const double w = v[kPageWidth], l = v[kPageLength], s = v[kPageSpacing], t = v[kPageTop], b = v[kPageBottom],
               left = v[kPageLeft], right = v[kPageRight];
  if (!(ok[kPageWidth] && w >= 10 && w <= 999)) return {"无效的页面宽度，\r\r输入另一个数。", IDC_WIDTH};
  if (!(ok[kPageLength] && l >= 10 && l <= 999)) return {"无效的页面长度，\r\r输入另一个数。", IDC_LENGTH};
  if (!(ok[kPageSpacing] && std::abs(s) >= 0.0001 && s <= 999))
    return {"打印行间距无效，\r\r输入另一个数。", IDC_SPACING};
  if (!(ok[kPageTop] && t < l)) return {"无效的页头长度，\r\r输入另一个数。", IDC_TOP};
  // At least 10 mm must remain between header and footer: length 40 with top 20 and bottom 15
  // leaves 5 and is refused.
  if (!(ok[kPageBottom] && l - (b + t) >= 10))
    return {"所给页面除去页头和页脚长度已没有打印区域，\r\r请重新调整页长、页头和页脚之间的长度。", IDC_BOTTOM};
  if (!(ok[kPageLeft] && left <= w)) return {"无效的页左边距，\r\r输入另一个数。", IDC_LEFT};
  if (!(ok[kPageRight] && right <= w)) return {"无效的页右边距，\r\r输入另一个数。", IDC_RIGHT};
  // Left and right may each pass alone yet be too much together: width 210 with 80 and 85 leaves
  // 45, under the required 50.
  if (!(w - 50 >= left + right))
    return {"所给页面除去左右边距外，已没有打印区域，\r\r请重新调整页宽、页左边距和页右边距之间的长度。", IDC_WIDTH};
  return {};
}

// PageCopies is 0 for landscape and stays so here; a second call would therefore undo the
// exchange.
void ShowPagePortrait(CVyPageSet& set) {
  if (set.PageCopies == 0) std::swap(set.PageWidth, set.PageLength);
}

void PageValuesOf(const CVyPageSet& set, double v[kPageFieldCount]) {
  v[kPageWidth] = set.PageWidth * 0.1;
  v[kPageLength] = set.PageLength * 0.1;
  v[kPageSpacing] = set.PageRow * 0.1;
  v[kPageTop] = set.PageTop * 0.1;
  v[kPageBottom] = set.PageBottom * 0.1;
  v[kPageLeft] = set.PageLeft * 0.1;
  v[kPageRight] = set.PageRight * 0.1;
}

namespace {
// Whole tenths toward zero; the guard keeps 29.7 (held as 29.6999...) at 297.
int Tenths(double mm) { return int(mm * 10 + (mm >= 0 ? 1e-7 : -1e-7)); }
}  // namespace

void ApplyPageValues(CVyPageSet& set, const double v[kPageFieldCount], bool portrait) {
  set.PageWidth = Tenths(v[kPageWidth]);
  set.PageLength = Tenths(v[kPageLength]);
  set.PageRow = Tenths(v[kPageSpacing]);
  set.PageTop = Tenths(v[kPageTop]);
  set.PageBottom = Tenths(v[kPageBottom]);
  set.PageLeft = Tenths(v[kPageLeft]);
  set.PageRight = Tenths(v[kPageRight]);
  // Set before the test below, which must see the new orientation: landscape 210 x 297 is stored
  // as 2970 x 2100.
  set.PageCopies = portrait ? 1 : 0;
  if (set.PageCopies == 0) std::swap(set.PageWidth, set.PageLength);
}

const char* PageAreaName(int area) {
  static const char* const names[4] = {"标题", "页头", "正文", "页脚"};
  return area >= 0 && area < 4 ? names[area] : "";
}

// Returns a reference into the record, so assigning to it changes the colour there. Every area
// outside 0 to 2 ends at TailColor.
uint32_t& PageAreaColour(CVyPageSet& set, int area) {
  switch (area) {
    case 0: return set.TopicColor;
    case 1: return set.HeadColor;
    case 2: return set.TextColor;
    default: return set.TailColor;
  }
}

// The cast only reuses the switch above; the colour is returned by value and the record is not
// written.
uint32_t PageAreaColour(const CVyPageSet& set, int area) { return PageAreaColour(const_cast<CVyPageSet&>(set), area); }

std::string FontStyleText(const VyLogFont& f) {
  if (f.italic) return f.weight == 400 ? "斜体" : "粗斜";
  return f.weight == 400 ? "常规" : "粗体";
}

std::string ColourName(uint32_t c) {
  // Red sits in the lowest byte, so pure red is 0x0000FF and pure blue 0xFF0000.
  auto rgb = [](unsigned r, unsigned g, unsigned b) { return uint32_t(r | g << 8 | b << 16); };
  static const std::pair<uint32_t, const char*> names[] = {
      {rgb(0, 0, 0), "黑色"},         {rgb(128, 0, 0), "深红色"},   {rgb(255, 0, 0), "红色"},
      {rgb(0, 128, 0), "绿色"},       {rgb(128, 128, 0), "橄榄色"}, {rgb(0, 255, 0), "浅绿色"},
      {rgb(255, 255, 0), "黄色"},     {rgb(0, 0, 128), "藏青色"},   {rgb(128, 0, 128), "紫色"},
      {rgb(0, 128, 128), "深青色"},   {rgb(128, 128, 128), "灰色"}, {rgb(192, 192, 192), "银色"},
      {rgb(0, 0, 255), "蓝色"},       {rgb(255, 0, 255), "紫红色"}, {rgb(0, 255, 255), "浅青色"},
      {rgb(255, 255, 255), "白色"}};
  for (const auto& [value, name] : names)
    if (value == c) return name;
  return "自定义色";
}

// The area must be a valid index of m_Fonts, as it is used unchecked. The height is shown in
// pixels without its sign.
std::vector<std::string> FontRowTexts(const CVyPageSet& set, int area) {
  const VyLogFont& f = set.m_Fonts[area];
  return {PageAreaName(area),
          f.faceName,
          FontStyleText(f),
          vy::Format("%d", std::abs(f.height)),
          f.strikeOut ? "√" : "×",
          f.underline ? "√" : "×",
          ColourName(PageAreaColour(set, area))};
}

VyFontChoice FontChoiceOf(const VyLogFont& f) {
  VyFontChoice c;
  c.face = f.faceName;
  // 16 pixels become 12 points, and a height of 0 becomes 1. Whole points cannot hold every pixel
  // height: 14 gives 10.5, shown as 11, which TakeFontChoice turns into 15.
  c.height = std::max(1, int(std::lround(std::abs(f.height) * 72.0 / 96.0)));
  c.weight = f.weight;
  c.italic = f.italic;
  c.underline = f.underline;
  c.strikeOut = f.strikeOut;
  return c;
}

void TakeFontChoice(VyLogFont& f, const VyFontChoice& c) {
  const int pixels = int(std::lround(c.height * 96.0 / 72.0));
  // The old sign has to be read before the height is overwritten; -16 with a choice of 18 points
  // becomes -24.
  f.height = f.height < 0 ? -pixels : pixels;
  f.faceName = vy::GbkLeft(c.face, 31);
  f.weight = c.weight;
  f.italic = c.italic;
  f.underline = c.underline;
  f.strikeOut = c.strikeOut;
}
