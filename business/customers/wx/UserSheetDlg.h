// The customer record form (dialogs 952 and 990) with its customer list,
// the new-customers dialog 用户信息初始化 and the direct modification.
// What the fields mean, their checks and writes live in CustomerSheet.h.
#pragma once
#include <functional>
#include <string>
#include <vector>

#include "business/customers/CustomerSheet.h"
#include "controls/wx/VyDlg.h"
#include "controls/wx/VyListCtrl.h"

class CVyEdit;
class wxCheckBox;
class wxComboBox;
class wxStaticText;
class wxButton;

inline constexpr int IDD_USER_INIT = 952;
inline constexpr int IDD_USER_MODIFY = 990;
inline constexpr int ID_CHANGE_BOOK = 44310;
inline constexpr int ID_MODIFY_TARIFFS = 44371;

// The pickers of a card book and of a network node; their windows belong
// to the master data and the supply network, which install them. Without
// one, a plain list of the year file's books or nodes is offered.
using UserBookPicker = std::function<bool(wxWindow* parent, std::string& book)>;
using UserNodePicker = std::function<bool(wxWindow* parent, std::string& node)>;
void SetUserBookPicker(UserBookPicker picker);
void SetUserNodePicker(UserNodePicker picker);

class CUserSheetDlg;

class CUserSheetListCtrl : public CVyListCtrl {
 public:
  CUserSheetListCtrl(CUserSheetDlg* parent, wxWindowID id, const wxSize& size, long style);
  void PrepareContextMenu(wxMenu* menu) override;
  bool AllowCommand(int command) override;
  void OnItemAdd() override;
  void OnItemModify() override;
  void OnItemDelete() override;

 private:
  CUserSheetDlg* m_dlg;
};

class CUserSheetDlg : public CVyDlg {
 public:
  CUserSheetDlg(int dialogId, wxWindow* parent);

  virtual void ShowRecord();
  virtual void ReadControls();
  virtual void LoadList() {}
  virtual void PrepareListMenu(wxMenu* menu) { (void)menu; }
  virtual bool IsListCommandEnabled(int command) { (void)command; return true; }
  virtual bool OnListCommand(int command) { (void)command; return true; }
  virtual void OnListAdd() {}
  virtual void OnListModify() {}
  virtual void OnListDelete() {}
  void UpdateControlStates();
  void OnListSelChanged();
  // Shows a refusal with the error icon and moves the focus.
  void Refused(const SheetRefusal& r);
  int SelectedCount() const;

  bool TransferDataToWindow() override { return true; }
  bool TransferDataFromWindow() override;

  CUserSheet m_sheet;
  CUserSheetListCtrl* m_list = nullptr;
  CVyEdit *m_ho, *m_ha, *m_adr, *m_mman, *m_telno, *m_jo, *m_ko, *m_wo, *m_mbo, *m_dya, *m_dlron, *m_zb, *m_gdf,
      *m_gdfNote, *m_bankAccount, *m_entryDate;
  wxComboBox *m_trade, *m_dnfs, *m_cci, *m_dfjs, *m_bank;
  wxStaticText* m_entryOpno;
  wxCheckBox* m_boxes[usersheet::kFlagCount + 1] = {};

 protected:
  void OnInitDialog() override;
  void OnChooseNetworkNode();
  void OnMeters();
  void OnSplit();
  // Data exchange of the edits and check boxes.
  void ExchangeOut();
  void ExchangeIn();

 private:
  void Build();
  bool m_bInSelection = false;
  bool m_bSelPending = false;
  std::string m_sLastSelection;
  std::string SelectionKey() const;
};

class CUserInitDlg : public CUserSheetDlg {
 public:
  CUserInitDlg(int dialogId, wxWindow* parent);

  void LoadList() override;
  bool IsListCommandEnabled(int command) override;
  bool OnListCommand(int command) override;
  void OnListAdd() override;
  void OnListDelete() override;
  void PrepareListMenu(wxMenu* menu) override;
  bool ValidateData() override;
  void ChangeBook();
  void ModifyTariffSplits();
  // The selected customer numbers without the row "新增".
  std::vector<std::string> SelectedNumbers() const;
  void SelectLastRow();

  std::string m_sBook;

 protected:
  void OnInitDialog() override;

 private:
  bool PickBook();
  void DisableWithoutOne();
  void OnNumberFocus();
  void OnCardFocus();
};

class CUserModifyDlg : public CUserSheetDlg {
 public:
  CUserModifyDlg(int dialogId, wxWindow* parent);
  bool ValidateData() override;
  void ShowRecord() override;

 protected:
  void OnInitDialog() override;

 private:
  CUserInfoRec m_caller;
};

// Opens 0901 from the 业扩 tab. Called once at start-up.
void InstallCustomerEntryDialogs();
