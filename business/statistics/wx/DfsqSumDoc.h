// 电费收取统计表 (1110): the document asks its period with dialog 988; the
// view's refresh (43112) is the one every collection report uses.
#pragma once
#include "business/statistics/DfsqSum.h"
#include "business/statistics/wx/StatView.h"

class CDfsqSumDoc : public TStatReportDoc<CDfsqSumReport> {
 public:
  bool FetchRows(bool fetch) override;
  wxDECLARE_DYNAMIC_CLASS(CDfsqSumDoc);
};

class CDfsqSumView : public CStatView {
 public:
  void AddContextCommands(wxMenu* menu) override;
  // The refresh of a report view (the detail sheet's and the prepayment
  // report's too).
  static void OnRefresh(CForthView& view) { RefreshStatView(view); }

  wxDECLARE_DYNAMIC_CLASS(CDfsqSumView);
};

// Installs the documents of 1102 and 1110 (before the modules register).
void InstallCollectionReports();
