// What the page setup dialog of a form decides without its window: how a
// length field is read, when a spin click is refused, the checks of OK, the
// orientation swap of the record and the texts of the font list.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "common/VyPageSet.h"
#include "common/VyUtil.h"
#include "controls/VyFont.h"

// The seven length fields, in millimetres.
enum VyPageField { kPageWidth = 0, kPageLength, kPageSpacing, kPageTop, kPageBottom, kPageLeft, kPageRight };
inline constexpr int kPageFieldCount = 7;

// Controls of the dialog (850).
namespace pagesetupid {
inline constexpr int IDD_PAGE_SETUP = 850;
inline constexpr int IDC_WIDTH = 1017, IDC_LENGTH = 1018, IDC_SPACING = 1038, IDC_TOP = 1019, IDC_BOTTOM = 1020,
                     IDC_LEFT = 1021, IDC_RIGHT = 1022;
inline constexpr int IDC_SPIN_WIDTH = 1026, IDC_SPIN_LENGTH = 1027, IDC_SPIN_SPACING = 1040, IDC_SPIN_TOP = 1028,
                     IDC_SPIN_BOTTOM = 1000, IDC_SPIN_LEFT = 1030, IDC_SPIN_RIGHT = 1031;
inline constexpr int IDC_PORTRAIT = 1008, IDC_LANDSCAPE = 1009;
inline constexpr int IDC_FONT_LIST = 1005;
inline constexpr int IDC_FORM_LINE = 1010, IDC_OUT_BOX = 1011;
inline constexpr int IDC_FORM_LINE_SWATCH = 1001, IDC_OUT_BOX_SWATCH = 1130;
inline constexpr int IDC_DEFAULTS = 1041, IDC_COPY = 1179;
// The field controls and their spin buttons, in VyPageField order.
inline constexpr int kFieldIds[kPageFieldCount] = {IDC_WIDTH, IDC_LENGTH, IDC_SPACING, IDC_TOP,
                                                   IDC_BOTTOM, IDC_LEFT, IDC_RIGHT};
inline constexpr int kSpinIds[kPageFieldCount] = {IDC_SPIN_WIDTH,  IDC_SPIN_LENGTH, IDC_SPIN_SPACING, IDC_SPIN_TOP,
                                                  IDC_SPIN_BOTTOM, IDC_SPIN_LEFT,   IDC_SPIN_RIGHT};
}  // namespace pagesetupid

// A field's text: empty gives 0 and is invalid; digits and "." only are read
// as a number and are valid; any other character gives -1, invalid.
double ReadPageNumber(std::string_view text, bool* valid = nullptr);
// "%.1lf".
std::string PageNumberText(double mm);

// Whether a spin click on the field is refused (at its limit).
bool PageSpinRefused(const double values[kPageFieldCount], int field, bool up);
// The click: false (refused, values unchanged) at the limit, else the field
// moves by 0.1 mm.
bool SpinPageField(double values[kPageFieldCount], int field, bool up);

// The first OK check that fails: its message and the control that gets the
// focus; message null when all hold. values receives what the texts read.
struct VyPageCheck {
  const char* message = nullptr;
  int focusId = 0;
  explicit operator bool() const { return message != nullptr; }
};
VyPageCheck CheckPageSetup(const std::string texts[kPageFieldCount], double values[kPageFieldCount]);
inline constexpr const char* kPageSetupCaption = "岱湖帆软件-页面设置";

// Opening: a landscape record holds the sheet as printed; the dialog shows
// the paper upright.
void ShowPagePortrait(CVyPageSet& set);
// The values in millimetres of the record (as the dialog shows them).
void PageValuesOf(const CVyPageSet& set, double values[kPageFieldCount]);
// OK: the values in whole tenths of a millimetre, the orientation, and the
// sheet as printed again for landscape.
void ApplyPageValues(CVyPageSet& set, const double values[kPageFieldCount], bool portrait);

// The font list: one row per area (标题, 页头, 正文, 页脚), seven columns.
const char* PageAreaName(int area);
uint32_t& PageAreaColour(CVyPageSet& set, int area);
uint32_t PageAreaColour(const CVyPageSet& set, int area);
std::string FontStyleText(const VyLogFont& font);
// The name of an exact colour (0x00BBGGRR), "自定义色" for any other.
std::string ColourName(uint32_t colour);
std::vector<std::string> FontRowTexts(const CVyPageSet& set, int area);

// Between a logical font (heights in pixels of a 96-dpi screen) and what the
// font dialog shows (points).
VyFontChoice FontChoiceOf(const VyLogFont& font);
// Takes the dialog's choice; a negative height stays negative.
void TakeFontChoice(VyLogFont& font, const VyFontChoice& choice);
