// 电费收取明细表 (1102): the document asks its period with dialog 988; the
// view reviews and withdraws reviews of the listed records, sorts, and
// counts the records in the totals row.
#pragma once
#include "business/statistics/DfsqSheet.h"
#include "business/statistics/wx/StatView.h"

inline constexpr int ID_DFSQ_REVIEW = 44332, ID_DFSQ_CANCEL_REVIEW = 44333, ID_DFSQ_SORT_INVOICE = 44345,
                     ID_DFSQ_SORT_SETTLEMENT = 44344;

class CDfsqSheetDoc : public TStatReportDoc<CDfsqSheetReport> {
 public:
  bool FetchRows(bool fetch) override;
  wxDECLARE_DYNAMIC_CLASS(CDfsqSheetDoc);
};

class CDfsqSheetView : public CStatView {
 public:
  void AddContextCommands(wxMenu* menu) override;
  bool UpdateContextCommands(int command) override;
  void DrawTotalsRows(wxDC& dc) override;
  bool IsCommandEnabled(int command) override;
  bool RunCommand(int command) override;

  void OnReview() { Review(false); }
  void OnCancelReview() { Review(true); }
  void OnSortByInvoice();
  void OnSortBySettlement();

  CDfsqSheetReport* GetSheet() const;
  // The rows a review acts on: the selected rows when whole rows are
  // selected, else the current row.
  std::vector<int> ReviewRows() const;

 private:
  void Review(bool cancel);

  wxDECLARE_DYNAMIC_CLASS(CDfsqSheetView);
};
