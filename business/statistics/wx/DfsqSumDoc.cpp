/*
 * Asks for the collection period and hands it, with the session year, to the summary report, and
 * ties the document and view classes to the collection kinds.
 */
#include "business/statistics/wx/DfsqSumDoc.h"

#include "business/model/DlRecBase.h"
#include "business/model/wx/DlDataType.h"
#include "business/statistics/wx/DfsqSheetDoc.h"

wxIMPLEMENT_DYNAMIC_CLASS(CDfsqSumDoc, CVyDoc);
wxIMPLEMENT_DYNAMIC_CLASS(CDfsqSumView, CStatView);

bool CDfsqSumDoc::FetchRows(bool) {
  StatPeriodQuery q = m_report.GetQuery();
  if (!AskStatPeriod(2, q)) return false;
  m_report.SetQuery(q, DlSessionYear());
  return true;
}

void CDfsqSumView::AddContextCommands(wxMenu* menu) {
  // Inserts go to position 0, so the separator comes first to end up below the refresh item.
  InsertContextSeparator(menu);
  InsertContextItem(menu, ID_STAT_REFRESH, "刷新");
}

void InstallCollectionReports() {
  SetDlDocumentClasses(DlDocument::CollectionDetail, {CLASSINFO(CDfsqSheetDoc), {}, CLASSINFO(CDfsqSheetView)});
  SetDlDocumentClasses(DlDocument::CollectionSum, {CLASSINFO(CDfsqSumDoc), {}, CLASSINFO(CDfsqSumView)});
}
