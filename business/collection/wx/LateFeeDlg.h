// 输入违约金: one late fee after another for customers not settled at the
// counter; closed with the window's close button.
#pragma once
#include <string>

#include "controls/wx/VyDlg.h"

class CVyEdit;

class CLateFeeDlg : public CVyDlg {
 public:
  explicit CLateFeeDlg(wxWindow* parent);
  ~CLateFeeDlg() override;

  // The store action of "&S.确认"; the dialog stays open.
  bool ValidateData() override;
  void NormalizeMonth();
  void NormalizeNumber();
  void LookUpName();

  CVyEdit *m_month, *m_number, *m_name, *m_fee;

 protected:
  void OnInitDialog() override;
  void OnOK() override;
};

// Installs the dialog as the editor of 1111 输入违约金.
void InstallLateFeeEntry();
