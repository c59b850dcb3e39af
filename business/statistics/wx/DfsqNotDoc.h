// 欠费用户明细表 (204) and 月份欠费用户明细表 (206) of entry 1109: the
// document, its view with the customer count in the totals row, and the
// card-book dialog 993 with the month and the amount band.
#pragma once
#include <string>
#include <vector>

#include "business/model/wx/KBookDlg.h"
#include "business/statistics/DfsqNot.h"
#include "business/statistics/wx/StatView.h"

class CVyEdit;
class wxComboBox;
class wxRadioButton;
class wxStaticText;

class CDfsqNotOpenDlg : public CKBookDlg {
 public:
  explicit CDfsqNotOpenDlg(wxWindow* parent);

  bool ValidateData() override;
  bool CheckConditions();

  std::vector<std::string> m_books;
  int m_nAll = 0;
  std::string m_sLower, m_sUpper;
  std::string m_sMonth;  // six digits
  std::string m_sLabel;

  wxStaticText* m_label;
  wxComboBox* m_month;
  wxRadioButton *m_all, *m_range;
  CVyEdit *m_lower, *m_upper;

 protected:
  void OnInitDialog() override;
  void OnAmountMode();
};

class CDfsqNotDoc : public TStatReportDoc<CDfsqNotReport> {
 public:
  bool FetchRows(bool fetch) override;
  wxDECLARE_DYNAMIC_CLASS(CDfsqNotDoc);
};

class CDfsqNotView : public CStatView {
 public:
  // No sums: the customers counted and the amount.
  void DrawTotalsRows(wxDC& dc) override;
  void DrawFormFoot(wxDC& dc) override;

  wxDECLARE_DYNAMIC_CLASS(CDfsqNotView);
};

void InstallArrearsReports();
