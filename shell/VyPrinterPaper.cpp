/*
 * Matches a print job's size against the printer's paper list and works out the margin on one side
 * of a sheet.
 */
#include "shell/VyPrinterPaper.h"

#include <cstdlib>

VyPaperChoice ChoosePrinterPaper(const std::vector<VyPaper>& papers, int w, int h) {
  VyPaperChoice c;
  for (const VyPaper& p : papers)
    if ((std::abs(p.width - w) <= 1 && std::abs(p.height - h) <= 1) || p.number == kUserDefinedPaper)
      return {true, p.number, w, h};
  for (const VyPaper& p : papers)
    if (p.width >= w && p.height >= h) return {true, p.number, p.width, p.height};
  for (const VyPaper& p : papers)
    if (p.width >= w || p.height >= h) return {true, p.number, p.width, p.height};
  return c;
}

// 2100 tenths with 190 mm printable gives (2100 - 1900) / 2 = 100.
int PrinterMargin(int paperTenths, int printableMm) { return (paperTenths - 10 * printableMm) / 2; }
