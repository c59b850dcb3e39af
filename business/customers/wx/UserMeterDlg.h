// The meters of a customer (dialog 953: power-factor assessment,
// instrument transformers, meters and their start readings) and the reset
// of an archived customer's start readings for a month (996).
#pragma once
#include <string>

#include "business/customers/CustomerSheet.h"
#include "controls/wx/VyItemDlg.h"

class CVyEdit;
class wxCheckBox;
class wxComboBox;
class wxStaticText;

class CUserMeterDlg : public CVyItemDlg {
 public:
  // Writes rec and readings at OK only.
  CUserMeterDlg(CUserInfoRec& rec, CDlDfRec& readings, wxWindow* parent);
  bool TransferDataToWindow() override { return true; }
  bool ValidateData() override;
  void OnPowerFactorModeChanged();
  void OnMeterCountChanged();
  void OnTransformerChecked();

  bool m_bHasReadings = false;
  wxComboBox *m_mode, *m_band, *m_count[2], *m_model[2][3];
  CVyEdit *m_level, *m_ratio[2][2], *m_number[2][3], *m_start[2][3];
  wxCheckBox* m_fitted[2];
  wxStaticText *m_levelLabel, *m_levelUnit;

 protected:
  void OnInitDialog() override;

 private:
  CUserInfoRec& m_caller;
  CDlDfRec& m_callerReadings;
  CUserInfoRec m_rec;
  CDlDfRec m_readings;
};

class CResetStartReadingDlg : public CVyItemDlg {
 public:
  // The caller copies its version of the customer into m_rec.
  CResetStartReadingDlg(const std::string& ho, wxWindow* parent);
  bool TransferDataToWindow() override { return true; }
  bool ValidateData() override;
  void ShowReadings();
  void OnMonthChanged();

  std::string m_sHo;
  CUserInfoRec m_rec;
  CDlDfRec m_readings;
  bool m_bHasReadings = false;
  wxComboBox* m_month;
  wxStaticText* m_numbers[2][3];
  CVyEdit* m_start[2][3];

 protected:
  void OnInitDialog() override;
};
