// 线损考核统计表 (197) of entry 1015: the document, its view with the rate
// of the totals row recomputed from its sums, and the month dialog 997.
#pragma once
#include <string>

#include "business/statistics/DlDfCost.h"
#include "business/statistics/wx/StatView.h"
#include "controls/wx/VyDlg.h"
#include "controls/wx/VyListCtrl.h"

class CDlDfCostOpenDlg;

class CDlDfCostMonthList : public CVyListCtrl {
 public:
  CDlDfCostMonthList(CDlDfCostOpenDlg* dlg, wxWindow* parent);

  void FillMonths();
  void PrepareContextMenu(wxMenu* menu) override;
  bool AllowCommand(int command) override;
  void GetIcons(std::vector<wxBitmap>& icons) override;
  void OnItemOpen() override;

  CDlDfCostOpenDlg* m_dlg;
};

class CDlDfCostOpenDlg : public CVyDlg {
 public:
  CDlDfCostOpenDlg(const std::string& month, wxWindow* parent);

  bool ValidateData() override;
  // What opening an item does: the OK of the dialog.
  void Open() { OnOK(); }

  std::string m_sMonth;  // two digits
  CDlDfCostMonthList* m_list;

 protected:
  void OnInitDialog() override;
};

class CDlDfCostDoc : public TStatReportDoc<CDlDfCostReport> {
 public:
  bool FetchRows(bool fetch) override;
  int ScaleNumberColumns() override { return m_report.ScaleNumberColumns(); }
  wxDECLARE_DYNAMIC_CLASS(CDlDfCostDoc);
};

class CDlDfCostView : public CStatView {
 public:
  // The rate of the sums, not the sum of the rates.
  void DrawFormFoot(wxDC& dc) override;

  wxDECLARE_DYNAMIC_CLASS(CDlDfCostView);
};

void InstallLineLossReport();
