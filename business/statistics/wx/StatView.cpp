/*
 * Supplies what the statistics reports share: the refresh, the period dialog and a view with one
 * totals row. A refresh command runs through RunCommand to RefreshStatView, which rebuilds the
 * document first and then updates the view. Other commands, and notes the report does not answer,
 * fall through to CForthView.
 */
#include "business/statistics/wx/StatView.h"

#include <wx/app.h>
#include <wx/dc.h>
#include <wx/menu.h>

#include <algorithm>

#include "business/collection/wx/YsBookOpenDlg.h"
#include "controls/wx/VyBusyWnd.h"
#include "platform/text/wx/WxText.h"
#include "res/ControlIds.h"

wxIMPLEMENT_DYNAMIC_CLASS(CStatView, CForthView);

void RefreshStatView(CForthView& view) {
  CVyDoc* doc = view.GetDoc();
  if (!doc) return;
  doc->Requery();
  // The blank row is added before the formulas and number scaling run, so an empty result goes
  // through the same steps as a filled one.
  if (doc->GetRowCount() == 0) doc->AddBlankRow();
  doc->CalcFormulas();
  doc->ScaleNumberColumns();
  view.OnUpdate(nullptr, nullptr);
  view.UpdateScrollSizes(true);
  if (wxWindow* w = view.GetGridWindow()) w->Refresh();
}

CStatReport* GetStatReport(wxDocument* doc) {
  // The cast gives null for a null document as well as for one that hosts no report.
  auto* host = dynamic_cast<CStatReportHost*>(doc);
  return host ? &host->GetStatReport() : nullptr;
}

bool AskStatPeriod(int mode, StatPeriodQuery& q) {
  CYsBookOpenDlg dlg(wxTheApp ? wxTheApp->GetTopWindow() : nullptr);
  dlg.m_nMode = mode;
  dlg.m_sFirst = q.first, dlg.m_sLast = q.last;
  dlg.m_sOpno = q.collector, dlg.m_sReviewer = q.reviewer;
  dlg.m_nModeIndex = q.modeIndex;
  dlg.m_sBank = q.bank;
  // q is written only after OK, so a caller can keep using its old values on cancel.
  if (dlg.ShowModal() != wxID_OK) return false;
  q.first = dlg.m_sFirst, q.last = dlg.m_sLast;
  q.collector = dlg.m_sOpno, q.reviewer = dlg.m_sReviewer;
  q.modeIndex = dlg.m_nModeIndex;
  q.bank = dlg.m_sBank;
  return true;
}

void CStatView::InitLayout() {
  // Set before the base call so that the base layout already finds the foot row.
  m_nFormFootRows = 1;
  CForthView::InitLayout();
}

void CStatView::GetNoteValue(CVyFormHeadNote& note) {
  CStatReport* r = GetReport();
  if (!r || !r->GetNoteValue(note)) CForthView::GetNoteValue(note);
}

bool CStatView::IsCommandEnabled(int command) {
  return command == ID_STAT_REFRESH || CForthView::IsCommandEnabled(command);
}

bool CStatView::RunCommand(int command) {
  if (command != ID_STAT_REFRESH) return CForthView::RunCommand(command);
  OnRefresh();
  return true;
}

void CStatView::TotalsRowRange(int* first, int* last) {
  CVyDoc* doc = GetDoc();
  *first = 0, *last = doc ? doc->GetRowCount() : 0;
  if (!m_bPrinting || !doc) return;
  // With 50 rows, an offset of 40 and 20 rows per page, last is min(50, 60) = 50. First is 40 when
  // the form totals by page, otherwise 0, which gives a running total.
  const int start = GetScrollOffsetY();
  *last = std::min(*last, start + GetRowsPerPage(true));
  *first = doc->m_Entry.m_bPageSum ? start : 0;
}

void CStatView::DrawFootText(wxDC& dc, int position, const std::string& text, const std::string& align) {
  if (position < 0) return;
  DrawAreaNoteText(0, position, dc, text, align, "FORMFOOT", 0);
  const uint32_t c = m_PageSet.FormLine;
  dc.SetPen(wxPen(wxColour(c & 0xFF, (c >> 8) & 0xFF, (c >> 16) & 0xFF), GridPenWidth()));
  DrawFootColumnLine(position, dc);
}

void CStatView::InsertContextItem(wxMenu* menu, int command, const char* text, bool check) {
  if (check)
    menu->InsertCheckItem(0, vyid::ToMenuId(command), vy::ToWx(text));
  else
    menu->Insert(0, vyid::ToMenuId(command), vy::ToWx(text));
}

void CStatView::InsertContextSeparator(wxMenu* menu) { menu->InsertSeparator(0); }
