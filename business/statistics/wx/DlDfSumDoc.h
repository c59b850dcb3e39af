// 电量电费统计报表 (184 to 189) of entry 1011: the document over the rows
// of CDlDfSumRows, its view whose totals add each group once, and the
// query dialog 961.
#pragma once
#include <string>

#include "business/statistics/DlDfSum.h"
#include "business/statistics/wx/StatView.h"
#include "controls/wx/VyDlg.h"

class CVyEdit;
class wxButton;
class wxComboBox;

class CDlDfSumOpenDlg : public CVyDlg {
 public:
  CDlDfSumOpenDlg(int type, const DlDfSumQuery& q, wxWindow* parent);

  bool ValidateData() override;

  int m_nType;
  DlDfSumQuery m_q;
  CVyEdit* m_edits[4];  // card book, network, trade, tariff class
  wxButton* m_pick[4];
  wxComboBox *m_mode, *m_bank, *m_month;
  std::vector<std::string> m_banks;  // "code name"

 protected:
  void OnInitDialog() override;
  void Pick(int which);
  void UpdateBank();
};

class CDlDfSumDoc : public TStatReportDoc<CDlDfSumReport> {
 public:
  bool FetchRows(bool fetch) override;
  wxDECLARE_DYNAMIC_CLASS(CDlDfSumDoc);
};

class CDlDfSumView : public CStatView {
 public:
  int AccumulateRow(int row, std::vector<double>& sums) override;

  wxDECLARE_DYNAMIC_CLASS(CDlDfSumView);
};

void InstallChargeSumReports();
