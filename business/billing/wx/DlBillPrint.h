// The print job of a bill card whose customer-month takes more than one
// page (an invoice of many price parts): before each page the card is
// filled with that page's values.
#pragma once
#include <functional>

#include "forms/wx/CardPrint.h"

class CDlBillPrintJob : public CVyCardPrintJob {
 public:
  // fill(page) writes the values of page 0, 1, ... into the card.
  CDlBillPrintJob(CVyCardLayout& layout, bool overlay, int pages, std::function<void(int)> fill)
      : CVyCardPrintJob(layout, overlay), m_nPages(pages < 1 ? 1 : pages), m_fill(std::move(fill)) {}

  bool OnPreparePrinting(CVyPrintInfo& info) override;
  void OnPrint(wxDC& dc, CVyPrintInfo& info) override;
  void OnEndPrinting(wxDC& dc, CVyPrintInfo& info) override;

 private:
  int m_nPages;
  std::function<void(int)> m_fill;
};
