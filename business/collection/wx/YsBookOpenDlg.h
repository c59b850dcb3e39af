// 预收款收支业务明细表: the period and filters of a collection report
// (mode 0 the prepayment book, 1 the collection detail, 2 the collection
// statistics). The caller sets the values, shows it and reads them back.
#pragma once
#include <string>

#include "controls/wx/VyDlg.h"

class CVyEdit;
class wxComboBox;

class CYsBookOpenDlg : public CVyDlg {
 public:
  explicit CYsBookOpenDlg(wxWindow* parent);

  bool TransferDataToWindow() override;
  bool TransferDataFromWindow() override;
  bool ValidateData() override;

  std::string m_sFirst, m_sLast;     // MMDD
  std::string m_sOpno, m_sReviewer;  // empty: every operator
  int m_nModeIndex = -1;             // 0 all, k+1 settlement mode k
  std::string m_sBank;
  int m_nMode = 0;

  wxComboBox *m_firstMonth, *m_firstDay, *m_lastMonth, *m_lastDay;
  wxComboBox *m_modes, *m_opno, *m_reviewer;
  CVyEdit* m_bank;

 protected:
  void OnInitDialog() override;

 private:
  void FillDays(wxComboBox* month, wxComboBox* day, const std::string& dayText);
  void UpdateBank();
  bool Pick(wxComboBox* month, wxComboBox* day, const char* word, std::string& dayText);
};
