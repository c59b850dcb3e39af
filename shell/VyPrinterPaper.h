// The choice of a printer's paper for a print job of a given size, on the
// paper list the printer reports (sizes in tenths of a millimetre).
#pragma once
#include <string>
#include <vector>

// The paper number of the printer's user-defined size.
inline constexpr int kUserDefinedPaper = 256;

struct VyPaper {
  int number = 0;
  int width = 0;   // tenths of a millimetre
  int height = 0;
};

struct VyPaperChoice {
  bool chosen = false;  // false: keep the paper the settings hold
  int number = 0;
  int width = 0;
  int height = 0;
};

// Three passes, each taking the first paper that fits: a paper within 1 of
// w x h or the user-defined paper (numbered as listed, sized w x h); else
// one at least w wide and h high; else one at least w wide or h high.
VyPaperChoice ChoosePrinterPaper(const std::vector<VyPaper>& papers, int w, int h);

// Half of what the paper leaves beside the printable area, with the
// printable extent in whole millimetres: (paper - 10 * printableMm) / 2.
int PrinterMargin(int paperTenths, int printableMm);

// Printer settings as the application holds them.
struct VyPrinterBlock {
  std::string printer;
  bool paperSet = false;  // the paper fields below are to be used
  int paperNumber = 0;
  int paperWidth = 0;     // tenths of a millimetre, portrait
  int paperHeight = 0;
  bool orientationSet = false;
  bool landscape = false;
};

// What a device context of a printer reports.
struct VyPrinterCaps {
  int dpiX = 0, dpiY = 0;
  int printableWidthMm = 0, printableHeightMm = 0;
};
