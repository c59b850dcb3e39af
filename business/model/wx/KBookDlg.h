// The card-book dialog: the books of one business office chosen above the
// list, maintained (mode 0) or picked (1 one, 2 several), and the list that
// moves whole card books cut in another account set's list into the office
// chosen here. Other windows derive their pickers on templates 992 and 993.
#pragma once
#include <wx/combobox.h>
#include <wx/stattext.h>

#include <string>

#include "business/model/DlCodes.h"
#include "controls/wx/VyEdit.h"
#include "controls/wx/VyItemDlg.h"
#include "controls/wx/VyListCtrl.h"

inline constexpr int IDD_KBOOK = 963;
inline constexpr int IDD_KBOOK_ITEM = 960;
inline constexpr int IDC_KBOOK_DEPART = 1067;
inline constexpr int IDC_KBOOK_LIST = 1097;
inline constexpr int kKBookClipboardFormat = 0x21F;

class CKBookDlg;

class CKBookListCtrl : public CVyListCtrl {
 public:
  CKBookListCtrl(CKBookDlg* dlg, wxWindow* parent, long style);

  std::string GetDepartCode() const;
  void FillList();
  void PrepareContextMenu(wxMenu* menu) override;
  bool AllowCommand(int command) override;
  std::string GetListName() const override;
  void GetIcons(std::vector<wxBitmap>& icons) override;
  int GetClipboardFormat() const override { return kKBookClipboardFormat; }
  void OnItemAdd() override;
  void OnItemOpen() override;
  void OnItemModify() override;
  void OnItemDelete() override;
  void OnEditPaste() override;

  CKBookDlg* m_dlg;
};

class CKBookDlg : public CVyDlg {
 public:
  // templateId 963 (or 992, 993 for the derived pickers); mode 0 maintains,
  // 1 picks one, 2 one or more.
  CKBookDlg(int templateId, int mode, wxWindow* parent);

  bool ValidateData() override;

  int m_nMode;
  CKBookRec m_rec;  // preset by the caller; the chosen book after OK
  wxComboBox* m_combo;
  CKBookListCtrl* m_list;

 protected:
  void OnInitDialog() override;
};

class CKBookItemDlg : public CVyItemDlg {
 public:
  // mode 1 adds a book under the office, 0 modifies the book oldNumber.
  CKBookItemDlg(int mode, const std::string& office, const std::string& oldNumber, wxWindow* parent);

  bool TransferDataToWindow() override;
  bool TransferDataFromWindow() override;
  bool ValidateData() override;

  int m_nMode;
  std::string m_sOffice, m_sOldNumber;
  std::string m_sLedger;
  CKBookRec m_rec;
  CVyEdit* m_ledger;
  CVyEdit* m_name;

 protected:
  void OnInitDialog() override;
};

// Makes the 设置 command 卡本 open the card-book dialog.
void InstallKBookDialog();
