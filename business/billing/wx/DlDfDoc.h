// 电量电费单 (entry 1010, document kind 192): the customer-month records of
// a search listed on the left, the one selected shown as a bill in one of
// four formats or as a late-fee receipt, and the commands on single
// records: adjustment, computation, invoices, collection, a new record.
#pragma once
#include <wx/listctrl.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "business/billing/DlDfWindow.h"
#include "business/billing/wx/DlDfViews.h"
#include "business/model/DlCodes.h"
#include "business/model/DlDfRec.h"
#include "business/model/UserInfoRec.h"
#include "forms/wx/CardDoc.h"
#include "forms/wx/FormChildFrm.h"

class CDldfView;
class CDlDfListView;
class wxMenu;
class wxPanel;
class wxSplitterWindow;

class CDlDfDoc : public CVyCardDoc, public CDlReceiptCardSource {
 public:
  CDlDfDoc();
  ~CDlDfDoc() override;

  void InitQueryParams() override;
  bool FetchRows(bool fetch) override;
  void BuildForm() override;
  void Requery() override;
  bool IsReadOnly() override { return true; }
  bool SaveData(bool) override { return true; }
  void FillContextMenu(wxWindow* window, int x, int y) override;
  void GetCardTitle(std::string& title, int cardNo) override;
  int GetCardParam(int) override { return 100; }

  DlDfWindowState GetState() const;
  bool IsCommandEnabled(int command) const;
  // Runs the command when it is open now (accelerators fire greyed ones).
  bool RunCommand(int command);

  // The list's selection changed: the one entry selected, or -1.
  void OnSelectionChanged(int entry);
  // Both cards drawn again.
  void RedrawCards();

  void OnBillLayout(int layout);
  void OnShowLateFeeReceipt();
  void OnAddRecord();
  // The label of the new last item was edited into text.
  void OnNewRecordTyped(const std::string& text);
  void OnAdjust(bool calculator);
  void OnComputeCharges();
  void OnOverprintInvoices();
  void OnConfirmCollection();
  void OnCancelSettlement();
  void OnCheckConsistency();
  void OnSelectAll(bool invert);

  CDlDfListView* FindListView() const;
  CDldfView* FindBillView() const;
  CDlDfZNView* FindReceiptView() const;
  wxMenu* GetPopup() const { return m_pPopup.get(); }
  // Whether the bill pane (not the receipt) is shown.
  bool IsBillShown() const { return m_bBillShown; }

  int m_nKind = 0;
  std::string m_sValue, m_sMonth;
  std::vector<std::string> m_Entries;
  std::vector<int> m_Images;
  int m_nCurrent = -1;
  CUserInfoRec m_User;
  CDlDfRec m_Rec;
  std::vector<CDlDfPerRec> m_Parts;
  std::string m_sLastDate;
  std::vector<CDnbRec> m_Models;
  int m_nLayout = 0;
  int m_nLayoutCount = 4;
  std::string m_sCollectDate;
  bool m_bOverprint = false;
  std::unique_ptr<wxMenu> m_pPopup;

 private:
  // The record's key of an entry (MT, HO).
  void EntryKey(int entry, std::string& mt, std::string& ho) const;
  void StoreQuery();
  bool m_bBillShown = true;

  wxDECLARE_DYNAMIC_CLASS(CDlDfDoc);
};

// The bill card: its card number is the document's bill layout.
class CDldfView : public CVyCardView {
 public:
  void OnInitialUpdate() override;
  bool OnPreparePrinting(CVyPrintInfo& info) override;
  // An invoice of several forms prints each with its own values.
  std::unique_ptr<CVyPrintLayout> MakePrintLayout() override;
  void Redraw();
  // The forms the shown record's bill takes.
  int GetFormCount() const;
  // Overprints the shown record's invoice (tests print into files).
  bool PrintInvoice();
  std::function<bool(CDldfView& view)> m_printer;

  CDlDfDoc* GetDlDfDoc() const;

  wxDECLARE_DYNAMIC_CLASS(CDldfView);
};

// The list pane: one item per entry found (an entry equal to the one
// before it is left out); an item's data is its entry's index.
class CDlDfListView : public wxView {
 public:
  ~CDlDfListView() override;
  bool OnCreate(wxDocument* doc, long flags) override;
  void OnUpdate(wxView* sender, wxObject* hint = nullptr) override;
  void OnDraw(wxDC*) override {}

  void FillList();
  // The selection changed (by the operator or by Select).
  void OnItemChanged();
  // Selects or deselects one item without telling the document; Sync
  // tells it once.
  void SetSelected(long item, bool on);
  void Sync() { OnItemChanged(); }
  std::vector<long> SelectedItems() const;
  long FindItemOfEntry(const std::string& text) const;

  CDlDfDoc* GetDlDfDoc() const { return wxDynamicCast(GetDocument(), CDlDfDoc); }
  wxListCtrl* GetList() const { return m_pList; }
  void ListGone() { m_pList = nullptr; }

 private:
  wxListCtrl* m_pList = nullptr;
  bool m_bQuiet = false;
  wxDECLARE_DYNAMIC_CLASS(CDlDfListView);
};

class CDlDfFrm : public CFormChildFrm {
 public:
  explicit CDlDfFrm(wxMDIParentFrame* parent);
  ~CDlDfFrm() override;
  bool CreateBars(wxDocument* doc, wxView* view) override;
  bool OnCreateClient(wxDocument* doc);
  // Shows the bill pane (true) or the receipt pane.
  void ShowPane(bool bill);

  wxSplitterWindow* GetSplitter() const { return m_pSplitter; }
  CDldfView* GetBillView() const { return m_pBillView; }
  CDlDfZNView* GetReceiptView() const { return m_pReceiptView; }
  CDlDfListView* GetListView() const { return m_pListView; }

 private:
  wxSplitterWindow* m_pSplitter = nullptr;
  wxPanel* m_pCards = nullptr;
  CDldfView* m_pBillView = nullptr;
  CDlDfZNView* m_pReceiptView = nullptr;
  CDlDfListView* m_pListView = nullptr;
};

// 1010 电量电费单 opens this window (document kind 192).
void InstallChargeSheetDocument();
