// The print settings of a report sheet as the page-setup dialog edits them,
// with the dialog's checks, and the page order of printing. The cutting of
// the body into pages is the document's (CVybbDoc::CountPages and
// GetPageRange, in VybbPages.cpp).
#pragma once
#include <string>
#include <vector>

#include "report/sheet/VybbData.h"

// Controls of the page-setup dialog that its checks name.
namespace pageid {
inline constexpr int IDC_PAPER_WIDTH = 1005, IDC_PAPER_LENGTH = 1007;
inline constexpr int IDC_MARGIN_TOP = 1008, IDC_MARGIN_BOTTOM = 1009, IDC_MARGIN_LEFT = 1010, IDC_MARGIN_RIGHT = 1011;
inline constexpr int IDC_FIXED_TOP = 1017, IDC_FIXED_BOTTOM = 1018, IDC_FIXED_LEFT = 1019, IDC_FIXED_RIGHT = 1020;
inline constexpr int IDC_ROW_BREAKS = 1032, IDC_COL_BREAKS = 1033;
}  // namespace pageid

// Print settings with the paper upright (width the short side as the
// printer is given it); sizes in 0.1 mm.
struct VyPageSetup {
  int paperWidth = 0, paperLength = 0;
  VyRect4 margins;  // left, top, right, bottom
  VyRect4 fixed;    // columns left, rows top, columns right, rows bottom
  std::vector<int> rowBreaks, colBreaks;
  int scale = 100;
  bool acrossFirst = false;  // "先栏后行"
  bool landscape = false;
  bool operator==(const VyPageSetup&) const = default;
};

// The sheet's settings, the paper turned upright when the sheet lies
// landscape.
VyPageSetup PageSetupOf(const CVybbData& sheet);
// Stores them, the paper turned again when the new orientation is
// landscape.
void StorePageSetup(const VyPageSetup& set, CVybbData& sheet);

// True when one of the dialog's checks fails for a sheet of rows x cols,
// with the first failing check's message and the control that gets the
// focus; false when all pass.
bool CheckPageSetup(const VyPageSetup& set, int rows, int cols, std::string* message, int* focus);

// The print scale list: 10 to 400 % in steps of 5, shown "%3d％".
inline constexpr int kScaleFirst = 10, kScaleLast = 400, kScaleStep = 5;
int ScaleListIndex(int scale);
