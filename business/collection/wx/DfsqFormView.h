// The cashier form of the collection counter (template 977): the settlement
// number, the list of its customer-months, the amounts of the settlement
// and the boxes the cashier types into; the engine does the settling.
#pragma once
#include <wx/button.h>
#include <wx/scrolwin.h>

#include <string>

#include "controls/wx/VyEdit.h"
#include "controls/wx/VyListCtrl.h"

class CDfsqDoc;
class CDfsqFormView;

// A typed box of the form: the card reader's start code reaches the
// settlement number box from it.
class CDfsqEdit : public CVyEdit {
 public:
  CDfsqEdit(wxWindow* parent, int id, long style = 0);
};

class CDfsqButton : public wxButton {
 public:
  CDfsqButton(wxWindow* parent, int id, const std::string& label, const wxPoint& pos, const wxSize& size);
};

// The customer-months of the settlement as "MT_HO", in the set's order.
class CDfsqListCtrl : public CVyListCtrl {
 public:
  CDfsqListCtrl(CDfsqFormView* form, wxWindow* parent, int id);

  // Empties the list and the set, loads the settlement number (none when
  // empty) and recomputes with the first item selected.
  void LoadSettlementNumber(const std::string& jo);
  // Totals anew; first: select the first item, else the last.
  void Recompute(bool first);
  void OnItemDelete() override;

  void PrepareContextMenu(wxMenu* menu) override;
  bool AllowCommand(int command) override;
  void GetIcons(std::vector<wxBitmap>& icons) override;
  bool GetPrintInfo(int* printId, std::string* title) const override;
  std::string GetListName() const override;

  CDfsqFormView* m_pForm;
};

class CDfsqFormView : public wxScrolledWindow {
 public:
  CDfsqFormView(CDfsqDoc* doc, wxWindow* parent);
  ~CDfsqFormView() override;

  void OnInitialUpdate();
  void OnConfirmSettlementNumber();
  void OnConfirmPayment();
  // Enter from the box that has the focus (or the one given).
  void OnEnterKey();
  void OnEnterKeyFrom(int focused);
  void OnAmountChanged();
  void OnNumberChanged();
  void OnListItemChanged();
  void EnableInputs(bool enable);
  // The form arithmetic from the typed amounts, the boxes refreshed.
  void Recalculate();
  // Every customer-month of the written settlement overprinted, as the
  // flags say; false when a print failed.
  bool PrintAfterPayment();
  void OnDraw(wxDC& dc) override;

  // The amounts of the set shown in the boxes (typed ones too when all).
  void ShowAmounts(bool all);
  bool IsSettling() const { return m_number && !m_number->IsEditable(); }
  CDfsqDoc* GetDoc() const { return m_pDoc; }
  // The document is going.
  void Detach() { m_pDoc = nullptr; }
  wxWindow* Box(int id) const { return FindWindow(id); }
  std::string BoxText(int id) const;

  CDfsqEdit* m_number = nullptr;
  CDfsqListCtrl* m_list = nullptr;
  CDfsqButton* m_confirmNumber = nullptr;
  CDfsqButton* m_confirmPayment = nullptr;
  CDfsqEdit* m_cash = nullptr;
  CDfsqEdit* m_tendered = nullptr;
  CDfsqEdit* m_invoice = nullptr;
  CDfsqEdit* m_receipt = nullptr;
  CDfsqEdit* m_lateFee = nullptr;

 private:
  void ReadTyped();
  wxTextCtrl* AddShown(int id, const wxPoint& at);

  CDfsqDoc* m_pDoc;
};
