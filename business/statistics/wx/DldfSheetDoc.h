// 电量电费明细表 (1013, kind 195): the document asks its search with dialog
// 975; the view's footer counts the records and sums the energies and
// charges of the rows on screen or on the page.
#pragma once
#include "business/statistics/DldfSheet.h"
#include "business/statistics/wx/StatView.h"

class CDldfSheetDoc : public TStatReportDoc<CDldfSheetReport> {
 public:
  bool FetchRows(bool fetch) override;
  wxDECLARE_DYNAMIC_CLASS(CDldfSheetDoc);
};

class CDldfSheetView : public CStatView {
 public:
  void DrawTotalsRows(wxDC& dc) override;
  void DrawFormFoot(wxDC& dc) override;

  wxDECLARE_DYNAMIC_CLASS(CDldfSheetView);
};

// Installs the document of 1013 (before the modules register).
void InstallChargeDetailReport();
