// 线损考核统计表 (197) of entry 1015: the document, its view with the rate
// of the totals row recomputed from its sums, and the month dialog 997.
#pragma once
#include <string>

#include "business/statistics/DlDfCostRows.h"
#include "controls/wx/VyDlg.h"
#include "controls/wx/VyListCtrl.h"
#include "forms/wx/ForthView.h"
#include "forms/wx/VyDoc.h"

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

class CDlDfCostDoc : public CVyDoc {
 public:
  void InitQueryParams() override;
  bool FetchRows(bool fetch) override;
  void DefineForm(CVyFormDef& def) override;
  void DefineColumns(CVyFormDef& def) override;
  int GetColumnVisibility(const CVyFormDef& def, int column) override;
  void DefineNotes(CVyFormDef& def) override;
  void Requery() override;
  int ScaleNumberColumns() override;

  std::string m_sMonth;
  DlDfCostRows m_rows;

  wxDECLARE_DYNAMIC_CLASS(CDlDfCostDoc);
};

class CDlDfCostView : public CForthView {
 public:
  void InitLayout() override;
  void GetNoteValue(CVyFormHeadNote& note) override;
  void DrawFormFoot(wxDC& dc) override;

  wxDECLARE_DYNAMIC_CLASS(CDlDfCostView);
};

void InstallLineLossReport();
