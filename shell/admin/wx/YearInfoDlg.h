// Dialog 816 "年度文件信息": the signed-in year file, its year and the unit's
// details kept in SYSTAB.
#pragma once
#include "controls/wx/VyDlg.h"
#include "shell/admin/YearFile.h"

class CVyEdit;
class CVySession;
class wxButton;

class CYearInfoDlg : public CVyDlg {
 public:
  enum { IDC_NA = 1105, IDC_T1 = 1152, IDC_KJ = 1150, IDC_AN = 1151, IDC_FILE = 1147, IDC_YEAR = 1148 };
  CYearInfoDlg(CVySession* session, wxWindow* parent);

  void LoadValues();
  void OnChange();
  bool ValidateData() override;
  VyUnitInfo Values() const;

  CVySession* m_pSession;
  CVyEdit* m_unit = nullptr;
  CVyEdit* m_representative = nullptr;
  CVyEdit* m_supervisor = nullptr;
  CVyEdit* m_ident = nullptr;
  wxButton* m_ok = nullptr;

 protected:
  void OnInitDialog() override;
};
