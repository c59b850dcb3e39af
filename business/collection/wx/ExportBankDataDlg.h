// 卸出银行托收用户数据: the bank, the month and the file to write; the
// dialog closes only when the file was written.
#pragma once
#include <string>

#include "controls/wx/VyDlg.h"

class wxComboBox;
class wxFilePickerCtrl;

class CExportBankDataDlg : public CVyDlg {
 public:
  // fileName: the default name, in the current directory.
  CExportBankDataDlg(const std::string& fileName, wxWindow* parent);

  bool ValidateData() override;
  void OnMonthCloseUp();
  std::string GetPathName() const;

  wxComboBox *m_bank, *m_month;
  wxFilePickerCtrl* m_file;

 protected:
  void OnInitDialog() override;
};

// Installs the dialog as the settings command 44355.
void InstallBankExport();
