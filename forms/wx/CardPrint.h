// The print job of a card: the card's layout on the paper of its print
// settings, through the job of CVyPrintLayout (print dialog, direct print,
// preview, PDF file, a picture of the page).
#pragma once
#include "controls/wx/VyPrintLayout.h"
#include "forms/CardLayout.h"

class CVyCardPrintJob : public CVyPrintLayout {
 public:
  // overlay: 套打, onto pre-printed stationery (no borders, no captions).
  CVyCardPrintJob(CVyCardLayout& layout, bool overlay) : m_layout(layout), m_bOverlay(overlay) {}

  bool OnPreparePrinting(CVyPrintInfo& info) override;
  void OnBeginPrinting(wxDC& dc, CVyPrintInfo& info) override;
  void OnPrint(wxDC& dc, CVyPrintInfo& info) override;

 private:
  CVyCardLayout& m_layout;
  bool m_bOverlay;
};
