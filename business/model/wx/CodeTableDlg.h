// The list dialog (955) of a code table, maintaining it (mode 0) or
// picking one row (other modes), and its add/modify dialog. One class of
// each serves all eight tables; what differs lives in DlCodeTables.h.
#pragma once
#include <string>
#include <vector>

#include "business/model/DlCodeTables.h"
#include "controls/wx/VyEdit.h"
#include "controls/wx/VyItemDlg.h"
#include "controls/wx/VyListCtrl.h"

inline constexpr int IDD_CODE_LIST = 955;
inline constexpr int IDC_CODE_LIST = 1056;

class CCodeTableList : public CVyListCtrl {
 public:
  CCodeTableList(const DlCodeTable& table, int mode, wxWindow* parent);

  // Reloads the rows; selects the item of that text when given.
  void FillList(const std::string& select = std::string());
  void PrepareContextMenu(wxMenu* menu) override;
  bool AllowCommand(int command) override;
  std::string GetListName() const override;
  void GetIcons(std::vector<wxBitmap>& icons) override;
  void OnItemAdd() override;
  void OnItemOpen() override;
  void OnItemModify() override;
  void OnItemDelete() override;

  const DlCodeTable& m_table;
  int m_nMode;
};

class CCodeTableDlg : public CVyDlg {
 public:
  CCodeTableDlg(DlCodeTableKind kind, int mode, wxWindow* parent);
  // Maintenance: 修改, staying open. Picking: the selected row into m_row.
  bool ValidateData() override;

  const DlCodeTable& m_table;
  int m_nMode;
  std::vector<std::string> m_row;  // the chosen row's fields (picking)
  CCodeTableList* m_list;

 protected:
  void OnInitDialog() override;
};

class CCodeItemDlg : public CVyItemDlg {
 public:
  // mode 1 adds, 0 modifies the row of oldCode.
  CCodeItemDlg(const DlCodeTable& table, int mode, const std::string& oldCode, wxWindow* parent);

  bool TransferDataToWindow() override;
  bool TransferDataFromWindow() override;
  bool ValidateData() override;

  const DlCodeTable& m_table;
  int m_nMode;
  std::string m_sOldCode;
  std::vector<std::string> m_row;
  std::vector<CVyEdit*> m_edits;

 protected:
  void OnInitDialog() override;
};

// Makes the 设置 commands of the eight tables open their dialogs.
void InstallCodeTableDialogs();
