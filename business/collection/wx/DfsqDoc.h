// 电费收取, the collection counter: the bill card of the customer-month
// chosen in the cashier's list, the late-fee receipt card (shown in place
// of the bill when asked for) and the cashier form below them. The
// document holds the settlement in progress, the settlement date, the bill
// layout and the counter's query parameters.
#pragma once
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "business/billing/wx/DlDfViews.h"
#include "business/collection/Counter.h"
#include "business/model/DlCodes.h"
#include "forms/wx/CardDoc.h"
#include "forms/wx/CardView.h"
#include "forms/wx/FormChildFrm.h"

class CDfsqFormView;
class CDfsqView;
class CZNsqView;
class wxSplitterWindow;
class wxPanel;
class wxMenu;

// Commands of the card menu.
inline constexpr int ID_SHOW_BILL_FIRST = 44359;  // to 44367: bill layouts 0, 2, 3, ... 9
inline constexpr int ID_SHOW_BILL_LAST = 44367;
inline constexpr int ID_SHOW_LATE_FEE_RECEIPT = 44328;
inline constexpr int ID_TOGGLE_INVOICE_OVERPRINT = 44329;
inline constexpr int ID_TOGGLE_RECEIPT_OVERPRINT = 44330;

// The receipt card is kept as every document of one customer-month keeps
// it, for the receipt pane they share.
class CDfsqDoc : public CVyCardDoc, public CDlReceiptCardSource {
 public:
  void InitQueryParams() override;
  void BuildForm() override;
  // Asks for the substitute day outside the data year; false on No.
  bool FetchRows(bool fetch) override;
  // Fills both cards with the current record (a blank one without).
  void Requery() override;
  void FillContextMenu(wxWindow* window, int x, int y) override;
  // The card menu as a right click shows it.
  void BuildCardMenu(wxMenu& menu);
  void GetCardTitle(std::string& title, int cardNo) override;
  int GetCardParam(int cardNo) override { (void)cardNo; return 100; }

  CDfsqFormView* GetFormView() const { return m_pForm; }
  CDfsqView* GetBillView() const { return m_pBillView; }
  CZNsqView* GetReceiptView() const { return m_pReceiptView; }

  // The card menu's commands; false for any other.
  bool RunCardCommand(int command);
  // Bill layout of a format command (44359 -> 0, 44360 -> 2, ...).
  static int LayoutOfCommand(int command);
  void SelectBillLayout(int layout);
  void ShowBillPane();
  void OnShowLateFeeReceipt();
  void OnToggleInvoiceOverprint();
  void OnToggleReceiptOverprint();
  bool IsReceiptPaneShown() const { return m_bReceiptShown; }

  // The cards again from the current record, both panes repainted.
  void RefreshCards();
  // The bill's values of one printed page (an invoice of many parts).
  void FillBillPage(int page);
  int GetBillPageCount() const;
  // Overprints one card (bill true) of the current record; false when
  // it did not print (the printing showed why).
  bool OverprintCard(bool bill);

  std::string Param(int i) { return QueryParams().size() > size_t(i) ? QueryParams()[size_t(i)] : std::string(); }

  CCounterSettlement m_Settle;
  std::vector<CDnbRec> m_Models;
  int m_nCurrent = -1;
  int m_nBillLayout = 0;
  int m_nLayoutCount = 4;
  bool m_bPrintDirect = false;
  // How a card is overprinted (tests print into files); empty: the card
  // view's overlay print.
  std::function<bool(CVyCardView& view, bool bill)> m_printer;

  // Set by the frame as it makes the panes.
  CDfsqFormView* m_pForm = nullptr;
  CDfsqView* m_pBillView = nullptr;
  CZNsqView* m_pReceiptView = nullptr;
  wxSplitterWindow* m_pSplitter = nullptr;
  wxWindow* m_pBillCanvas = nullptr;
  wxWindow* m_pReceiptCanvas = nullptr;

 private:
  std::vector<CDlDfPerRec> m_Parts;
  CDlDfRec m_Shown;
  CUserInfoRec m_ShownUser;
  std::string m_sLastDate;
  bool m_bReceiptShown = false;

  wxDECLARE_DYNAMIC_CLASS(CDfsqDoc);
};

// The bill card; it makes the other panes through its frame and owns the
// receipt view, which the document does not list.
class CDfsqView : public CVyCardView {
 public:
  ~CDfsqView() override;
  bool OnCreate(wxDocument* doc, long flags) override;
  void OnInitialUpdate() override;
  void OnUpdate(wxView* sender, wxObject* hint = nullptr) override;
  // Printing after a payment goes without the print dialog.
  bool RunCommand(int command) override;
  // Invoices of many parts print page by page.
  std::unique_ptr<CVyPrintLayout> MakePrintLayout() override;
  CDfsqDoc* GetDfsqDoc() const;

  std::unique_ptr<CZNsqView> m_pReceipt;

  wxDECLARE_DYNAMIC_CLASS(CDfsqView);
};

// The late-fee receipt card (card number 1), drawn as the energy-and-charge
// window's receipt pane draws it.
class CZNsqView : public CDlDfZNView {
 public:
  ~CZNsqView() override;
  // Joins the document without being listed in it.
  bool Attach(CDfsqDoc* doc, wxFrame* frame);
  bool RunCommand(int command) override;
};

// Three panes top to bottom: the bill card, the receipt card (height 0
// until asked for) and the cashier form.
class CDfsqFrm : public CFormChildFrm {
 public:
  explicit CDfsqFrm(wxMDIParentFrame* parent) : CFormChildFrm(parent) {}
  // Once the bill view has its window; false when a pane cannot be made.
  bool OnCreateClient(CDfsqView* view);
  void OnUpdateFrameTitle();
};

// The card reader's start code (integer parameter 16) typed anywhere in
// the counter window puts the focus into the settlement number box and
// empties it unless a settlement is in progress. True when it was the code.
bool HandleCardReaderKey(int key, wxWindow* window);

// Installs the document of 1101 电费收取 (before the business modules register).
void InstallCollectionCounter();
