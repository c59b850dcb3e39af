/*
 * Sizes the receipt card and lets the receipt pane, card 1, draw with its document's own receipt
 * layout.
 */
#include "business/billing/wx/DlDfViews.h"

#include "forms/wx/CardDoc.h"

void CDlReceiptCardSource::InitReceiptCardLayout() {
  m_ZNLayout.m_nScreenWidth = 682, m_ZNLayout.m_nScreenHeight = 470;
  m_ZNLayout.m_nScreenLeft = 10, m_ZNLayout.m_nScreenTop = 30;
  m_ZNLayout.m_nScreenRight = 10, m_ZNLayout.m_nScreenBottom = 30;
}

wxIMPLEMENT_DYNAMIC_CLASS(CDlDfZNView, CVyCardView);

CDlDfZNView::CDlDfZNView() { m_nCardNo = 1; }

CVyCardLayout* CDlDfZNView::GetCardLayout(CVyCardDoc* doc) {
  // The document and the source are unrelated bases, so a run-time cast must cross between them.
  if (auto* source = dynamic_cast<CDlReceiptCardSource*>(doc)) return &source->m_ZNLayout;
  return CVyCardView::GetCardLayout(doc);
}
