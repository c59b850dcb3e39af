/*
 * Prints one card as several pages by refilling it through a callback just before each page is
 * drawn.
 */
#include "business/billing/wx/DlBillPrint.h"

bool CDlBillPrintJob::OnPreparePrinting(CVyPrintInfo& info) {
  if (!CVyCardPrintJob::OnPreparePrinting(info)) return false;
  info.minPage = 1;
  info.maxPage = m_nPages;
  return DoPreparePrinting(info);
}

void CDlBillPrintJob::OnPrint(wxDC& dc, CVyPrintInfo& info) {
  // Print pages count from 1, the callback's from 0.
  if (m_fill) m_fill(info.currentPage - 1);
  CVyCardPrintJob::OnPrint(dc, info);
}

// The screen shows the first page again.
void CDlBillPrintJob::OnEndPrinting(wxDC& dc, CVyPrintInfo& info) {
  if (m_fill) m_fill(0);
  CVyCardPrintJob::OnEndPrinting(dc, info);
}
