// The system parameter table (dialog 948) with its list, and the dialog
// that changes one parameter (949). What a typed value means is decided
// in business/model/DlParams.h.
#pragma once
#include <string>

#include "controls/wx/VyEdit.h"
#include "controls/wx/VyItemDlg.h"
#include "controls/wx/VyListCtrl.h"

inline constexpr int IDD_SYSPARAM = 948;
inline constexpr int IDD_SYSPARAM_EDIT = 949;
inline constexpr int IDC_SYSPARAM_LIST = 1000;
inline constexpr int IDC_SYSPARAM_VALUE = 1001;
inline constexpr int IDC_SYSPARAM_NAME = 1002;

class CSysParamList : public CVyListCtrl {
 public:
  CSysParamList(wxWindow* parent, wxWindowID id);

  // Reloads the parameters and lists them all.
  void FillList();
  bool AllowCommand(int command) override;
  void OnItemOpen() override { OnItemModify(); }
  void OnItemModify() override;

  int m_nIntCount = 0;
  int m_nRealCount = 0;
};

class CSysParamDlg : public CVyDlg {
 public:
  explicit CSysParamDlg(wxWindow* parent);
  // 修改: the selected row's edit dialog; the table stays open.
  bool ValidateData() override;

  CSysParamList* m_list;

 protected:
  void OnInitDialog() override;
};

class CSysParamEditDlg : public CVyItemDlg {
 public:
  // kind: 0 integer, 1 real, 2 text; pos: the place within the kind.
  CSysParamEditDlg(int kind, int pos, const std::string& value, const std::string& name, wxWindow* parent);

  bool TransferDataToWindow() override;
  bool TransferDataFromWindow() override;
  bool ValidateData() override;

  int m_nKind, m_nPos;
  std::string m_sValue, m_sName;
  CVyEdit* m_value;
  wxTextCtrl* m_name;

 protected:
  void OnInitDialog() override;
};
