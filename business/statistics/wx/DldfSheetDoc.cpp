/*
 * Asks for the search of the charge detail report and draws its foot. The dialog starts from the
 * report's last query and replaces it only after OK. The view takes the column positions and the
 * foot texts from the report, drawing lines and texts in separate methods.
 */
#include "business/statistics/wx/DldfSheetDoc.h"

#include <wx/app.h>
#include <wx/dc.h>

#include "business/billing/wx/DlDfDlgs.h"
#include "business/model/wx/DlDataType.h"

wxIMPLEMENT_DYNAMIC_CLASS(CDldfSheetDoc, CVyDoc);
wxIMPLEMENT_DYNAMIC_CLASS(CDldfSheetView, CStatView);

bool CDldfSheetDoc::FetchRows(bool) {
  const DldfSheetQuery q = m_report.GetQuery();
  CFindUserDlg dlg(wxTheApp ? wxTheApp->GetTopWindow() : nullptr);
  dlg.m_nKind = q.kind;
  dlg.m_sValue = q.value;
  dlg.m_sMonth = q.month;
  if (dlg.ShowModal() != wxID_OK) return false;
  m_report.SetQuery({dlg.m_nKind, dlg.m_sValue, dlg.m_sMonth});
  return true;
}

namespace {

CDldfSheetReport* SheetOf(CStatView& view) { return dynamic_cast<CDldfSheetReport*>(view.GetReport()); }

}  // namespace

void CDldfSheetView::DrawTotalsRows(wxDC& dc) {
  CDldfSheetReport* s = SheetOf(*this);
  if (!s) return;
  // The colour is packed with red in the lowest byte: 0x00C86414 gives red 20, green 100 and blue
  // 200.
  const uint32_t c = m_PageSet.FormLine;
  dc.SetPen(wxPen(wxColour(c & 0xFF, (c >> 8) & 0xFF, (c >> 16) & 0xFF), GridPenWidth()));
  for (int p : s->LinePositions()) DrawFootColumnLine(p, dc);
}

void CDldfSheetView::DrawFormFoot(wxDC& dc) {
  CDldfSheetReport* s = SheetOf(*this);
  if (!s) return;
  int first = 0, last = 0;
  TotalsRowRange(&first, &last);
  const DldfSheetFoot f = s->Foot(first, last);
  // The count needs a shown name column and at least one record; the sums below are drawn
  // regardless of it.
  if (f.namePos >= 0 && f.records > 0)
    DrawAreaNoteText(0, f.namePos, dc, CDldfSheetReport::CountText(f.records), "MID", "FORMFOOT", 0);
  for (size_t i = 0; i < f.positions.size(); ++i)
    DrawAreaNoteText(0, f.positions[i], dc, f.texts[i], "RIGHT", "FORMFOOT", 0);
}

void InstallChargeDetailReport() {
  SetDlDocumentClasses(DlDocument::ChargeDetail, {CLASSINFO(CDldfSheetDoc), {}, CLASSINFO(CDldfSheetView)});
}
