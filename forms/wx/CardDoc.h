// Card documents: a form document that shows one record as a printable card
// (a bill, a receipt, a customer card) instead of a grid. It has no form
// definition and no grid rows of its own; its layout is filled by the
// business document.
#pragma once
#include <string>

#include "forms/CardLayout.h"
#include "forms/wx/VyDoc.h"

class CVyCardView;
class wxWindow;

class CVyCardDoc : public CVyDoc {
 public:
  CVyCardDoc();

  // A card document has no form definition and no grid rows unless it fills
  // them itself.
  void BuildForm() override {}
  void NewRow() override {}
  void CalcFormulas() override {}
  int ScaleNumberColumns() override { return 0; }
  void AddBlankRow() override {}
  bool IsGridDocument() override { return false; }

  // The card view passes its context menu here (window, screen position).
  virtual void FillContextMenu(wxWindow* window, int x, int y) { (void)window, (void)x, (void)y; }
  // Base: the form entry's name.
  virtual void GetCardTitle(std::string& title, int cardNo);
  // The height of the card's title in layout units.
  virtual int GetCardParam(int cardNo) {
    (void)cardNo;
    return 30;
  }
  // The document's card view of that card number, or null.
  CVyCardView* FindCardView(int cardNo);

  CVyCardLayout m_Layout;

 protected:
  bool TryBefore(wxEvent& event) override;

  wxDECLARE_DYNAMIC_CLASS(CVyCardDoc);
};
