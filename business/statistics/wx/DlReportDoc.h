// The statistics by business office over the pre-summed tables (kinds 240
// to 245): its document with the opening dialog 994, shown in the view of
// the energy and charge statistics. No entry offers it; it is opened on a
// database holding the Dlrpt tables.
#pragma once
#include <string>

#include "business/statistics/DlReport.h"
#include "business/statistics/wx/StatView.h"
#include "controls/wx/VyDlg.h"

class CVyEdit;
class wxComboBox;

class CDlReportOpenDlg : public CVyDlg {
 public:
  enum { IDC_MONTH = 1225, IDC_OFFICE = 1226, IDC_PICK = 1229 };
  CDlReportOpenDlg(const std::string& month, const std::string& office, wxWindow* parent);
  bool ValidateData() override;
  void OnPick();

  std::string m_sMonth;  // two digits
  std::string m_sOffice;
  wxComboBox* m_month;
  CVyEdit* m_office;

 protected:
  void OnInitDialog() override;
};

class CDlReportDoc : public TStatReportDoc<CDlReportReport> {
 public:
  bool FetchRows(bool fetch) override;
  wxDECLARE_DYNAMIC_CLASS(CDlReportDoc);
};
