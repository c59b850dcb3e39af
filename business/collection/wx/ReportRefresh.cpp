#include "business/collection/wx/ReportRefresh.h"

#include <wx/window.h>

#include <algorithm>

#include "forms/wx/ForthView.h"
#include "forms/wx/VyDoc.h"

void RefreshReportView(CForthView& view) {
  CVyDoc* doc = view.GetDoc();
  if (!doc) return;
  doc->Requery();
  // As when the window opened: one blank row at least, formulas and
  // scaled number columns as fetched.
  if (doc->GetRowCount() == 0) doc->AddBlankRow();
  doc->CalcFormulas();
  doc->ScaleNumberColumns();
  const int last = doc->GetRowCount() - 1;
  if (view.m_anchor.area == "TEXT") view.m_anchor.row = std::min(view.m_anchor.row, last);
  // Clamps the current row, reloads its cell, resizes and repaints.
  view.OnUpdate(nullptr, nullptr);
  view.UpdateScrollSizes(true);
  if (wxWindow* w = view.GetGridWindow()) w->Refresh();
}
