// 用户信息表: the customer register window. The list of the customers found
// on the left, the card of the version shown on the right; the context menu
// of either pane starts the customer operations.
#pragma once
#include <wx/listctrl.h>

#include <memory>
#include <string>
#include <vector>

#include "business/customers/CustomerRegister.h"
#include "business/model/UserInfoRec.h"
#include "forms/wx/CardDoc.h"
#include "forms/wx/FormChildFrm.h"

class CUserInfoListView;
class CVyCardView;
class wxMenu;
class wxSplitterWindow;

class CUserInfoDoc : public CVyCardDoc {
 public:
  CUserInfoDoc();
  ~CUserInfoDoc() override;

  void InitQueryParams() override;
  void BuildForm() override;
  bool FetchRows(bool fetch) override;
  void Requery() override;
  void FillContextMenu(wxWindow* window, int x, int y) override;
  int GetCardParam(int cardNo) override {
    (void)cardNo;
    return 160;
  }

  void FillCard();
  // The found customer numbers (one per customer) for the list pane.
  std::vector<std::string> ListedCustomers() const;
  // The selection of the list changed: the one customer selected, or none.
  void OnSelectionChanged(const std::string& ho, int selectedCount);
  void ShowCurrentVersion();
  RegisterSelection GetSelection() const;
  bool IsCommandEnabled(int command) const;
  // Runs the command when its rule allows it now.
  bool RunCommand(int command);
  int GetSelectedCustomers(std::vector<std::string>& list) const;
  CUserInfoListView* FindListView() const;
  void InvalidateCard();
  // The menu as last filled (tests look at it).
  wxMenu* GetPopup() const { return m_pPopup.get(); }

  void OnPreviousCard();
  void OnNextCard();
  void OnRefresh();
  void OnOperationLog();
  void OnShowPassword();
  void OnArchive();
  void OnCancelArchive();
  void OnDirectModify();
  void OnSqlEdit();
  void OnChangeStartMonth();
  void OnResetStartReadings();
  void OnRepair();
  void OnStartChange();
  void OnCancelChange();
  void OnCloseCustomers();
  void OnCancelClose();
  void OnCutPower();
  void OnRestorePower();
  void OnSelectAll();
  void OnInvertSelection();

  CUserInfoRec m_rec;
  std::unique_ptr<wxMenu> m_pPopup;
  int m_nKind = 0;
  std::string m_sText, m_sCondition;
  int m_nState = 0;
  std::vector<std::string> m_hos;
  std::vector<int> m_bcls;
  std::vector<int> m_versions;
  int m_nIndex = 0;
  std::string m_sStartMonth = "01";

 protected:
  bool TryBefore(wxEvent& event) override;

 private:
  using SelectionStep = void (*)(const std::vector<std::string>& list, vy::sql::Connection* db);
  void Search();
  void StoreStartMonth();
  // After the question (Yes only): the step on the selected customers, then
  // refresh.
  void RunOnSelection(const char* question, SelectionStep step, bool busy);

  wxDECLARE_DYNAMIC_CLASS(CUserInfoDoc);
};

// The list of the list pane: virtual, its items the listed customer numbers.
class CUserInfoListCtrl : public wxListCtrl {
 public:
  CUserInfoListCtrl(wxWindow* parent, const wxSize& size);
  wxString OnGetItemText(long item, long column) const override;
  int OnGetItemImage(long item) const override;
  std::vector<wxString> m_items;
};

// The list pane: one item per customer found.
class CUserInfoListView : public wxView {
 public:
  CUserInfoListView() = default;
  ~CUserInfoListView() override;
  bool OnCreate(wxDocument* doc, long flags) override;
  void OnUpdate(wxView* sender, wxObject* hint = nullptr) override;
  void OnDraw(wxDC*) override {}
  void OnItemChanged(long item);
  // Every item selected and focused, or every selection inverted.
  void SetAllSelected(bool invert);
  CUserInfoDoc* GetUserDoc() const { return wxDynamicCast(GetDocument(), CUserInfoDoc); }
  CUserInfoListCtrl* GetList() const { return m_pList; }
  // The list is going with its frame.
  void ListGone() { m_pList = nullptr; }

 private:
  CUserInfoListCtrl* m_pList = nullptr;
  bool m_bFilling = false;
  wxDECLARE_DYNAMIC_CLASS(CUserInfoListView);
};

class CUserInfoFrm : public CFormChildFrm {
 public:
  explicit CUserInfoFrm(wxMDIParentFrame* parent);
  ~CUserInfoFrm() override;
  // Splits the client area into the list pane and the card pane.
  bool CreateBars(wxDocument* doc, wxView* view) override;
  bool OnCreateClient(wxDocument* doc, wxView* listView);

  wxSplitterWindow* GetSplitter() const { return m_pSplitter; }
  CVyCardView* GetCardView() const { return m_pCardView; }
  CUserInfoListView* GetListView() const { return m_pListView; }

 private:
  wxSplitterWindow* m_pSplitter = nullptr;
  CVyCardView* m_pCardView = nullptr;
  CUserInfoListView* m_pListView = nullptr;
};

// The list pane's items: one per customer number of the found list (which
// is ordered), nothing selected.
void FillCustomerList(CUserInfoListCtrl* list, const std::vector<std::string>& hos);
// Every item selected and focused, or (invert) every selection inverted.
void SelectAllCustomers(wxListCtrl* list, bool invert);

// 0906 用户信息表 opens this window (document kind 181).
void InstallCustomerRegister();
