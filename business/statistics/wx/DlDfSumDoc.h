// 电量电费统计报表 (184 to 189) of entry 1011: the document over the rows
// of CDlDfSumRows, its view whose totals add each group once, and the
// query dialog 961.
#pragma once
#include <string>

#include "business/statistics/DlDfSumRows.h"
#include "controls/wx/VyDlg.h"
#include "forms/wx/ForthView.h"
#include "forms/wx/VyDoc.h"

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

class CDlDfSumDoc : public CVyDoc {
 public:
  CDlDfSumDoc() : m_sum(*this) {}

  void InitQueryParams() override;
  bool FetchRows(bool fetch) override;
  void DefineForm(CVyFormDef& def) override;
  void DefineColumns(CVyFormDef& def) override;
  int GetColumnVisibility(const CVyFormDef& def, int column) override;
  void DefineNotes(CVyFormDef& def) override;
  void Requery() override;
  virtual void QueryCustomerCounts(const DlDfSumKeys& keys, const std::vector<DlDfSumColumn>& cols);
  virtual void QuerySums(const std::string& pair, const DlDfSumKeys& keys, const std::vector<DlDfSumColumn>& cols);

  CDlDfSumRows m_sum;

  wxDECLARE_DYNAMIC_CLASS(CDlDfSumDoc);
};

class CDlDfSumView : public CForthView {
 public:
  void InitLayout() override;
  void GetNoteValue(CVyFormHeadNote& note) override;
  int AccumulateRow(int row, std::vector<double>& sums) override;

  wxDECLARE_DYNAMIC_CLASS(CDlDfSumView);
};

void InstallChargeSumReports();
