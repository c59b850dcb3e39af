// 户号维护: shows the range and the gaps of the customer numbers and
// renumbers every customer consecutively from a first number.
#pragma once
#include "common/VyDatabase.h"
#include "controls/wx/VyDlg.h"

class CVyEdit;
class wxTextCtrl;

class CHoMaintainDlg : public CVyDlg {
 public:
  CHoMaintainDlg(CVyDatabase* db, wxWindow* parent);

  void ShowNumberInfo();
  void OnRenumber();

  CVyDatabase* m_pDb;
  wxTextCtrl* m_info = nullptr;  // 1242
  CVyEdit* m_first = nullptr;    // 1243

 protected:
  void OnInitDialog() override;
};

// Makes the 设置 command 44368 open the dialog on the session's year file.
void InstallCustomerNumberMaintenance();
