// The window side of the statistics report frame: the base view of every
// report (one totals row, the report's notes, the refresh command), the
// refresh itself, which the prepayment report view may call as well, and
// the period dialog of the collection reports.
#pragma once
#include <string>

#include "business/statistics/StatReport.h"
#include "controls/wx/VyBusyWnd.h"
#include "forms/wx/ForthView.h"
#include "forms/wx/VyDoc.h"

class wxMenu;

inline constexpr int ID_STAT_REFRESH = 43112;

// Rebuilds the document's rows for its parameters (one blank row when none),
// evaluates the column formulas, reformats the numbers and shows the rows
// with the current row kept inside them.
void RefreshStatView(CForthView& view);

// The report of a view's document; null when it runs none.
CStatReport* GetStatReport(wxDocument* doc);

// Dialog 988 in mode 1 (collection detail) or 2 (collection statistics):
// false when cancelled, else q holds the dialog's values.
bool AskStatPeriod(int mode, StatPeriodQuery& q);

// A report's document: the busy window stands over every query.
template <class Report>
class TStatReportDoc : public TStatDoc<CVyDoc, Report> {
 public:
  void Requery() override;
};

class CStatView : public CForthView {
 public:
  // One totals row below the rows.
  void InitLayout() override;
  // The report's own notes; the others as the framework leaves them.
  void GetNoteValue(CVyFormHeadNote& note) override;
  bool IsCommandEnabled(int command) override;
  bool RunCommand(int command) override;

  void OnRefresh() { RefreshStatView(*this); }

  // Totals-row helpers of the reports that write their own counts: the
  // rows [*first, *last) they run over (screen: all; paper: up to the end
  // of the page, from the page's first row when the form totals each page),
  // and a text written into the totals row under a shown position with the
  // line of that column drawn.
  void TotalsRowRange(int* first, int* last);
  void DrawFootText(wxDC& dc, int position, const std::string& text, const std::string& align);
  CStatReport* GetReport() const { return GetStatReport(GetDocument()); }

  // Context items go to the top of the menu, so the last inserted shows first.
  static void InsertContextItem(wxMenu* menu, int command, const char* text, bool check = false);
  static void InsertContextSeparator(wxMenu* menu);

  wxDECLARE_DYNAMIC_CLASS(CStatView);
};

template <class Report>
void TStatReportDoc<Report>::Requery() {
  CVyBusyWnd busy;
  TStatDoc<CVyDoc, Report>::Requery();
}
