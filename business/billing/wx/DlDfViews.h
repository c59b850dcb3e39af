// The card panes of the windows that show one customer-month: the bill card
// and the late-fee receipt card. The receipt pane draws the receipt layout
// of its document, which every such document keeps the same way: by
// deriving from CDlReceiptCardSource.
#pragma once
#include "forms/CardLayout.h"
#include "forms/wx/CardView.h"

class CVyCardDoc;

// What a document of one customer-month gives the receipt pane.
class CDlReceiptCardSource {
 public:
  virtual ~CDlReceiptCardSource() = default;
  // The receipt card's size and margins (682 by 470; 10, 30, 10, 30).
  void InitReceiptCardLayout();

  CVyCardLayout m_ZNLayout;
};

// Card number 1, the late-fee receipt.
class CDlDfZNView : public CVyCardView {
 public:
  CDlDfZNView();
  // The receipt layout of a CDlReceiptCardSource document; the document's
  // own layout for any other document.
  CVyCardLayout* GetCardLayout(CVyCardDoc* doc) override;

  wxDECLARE_DYNAMIC_CLASS(CDlDfZNView);
};
