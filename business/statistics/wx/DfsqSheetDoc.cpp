/*
 * Shows the charge collection list for a chosen period and lets its view sort the records and
 * review them or withdraw reviews. Menu commands arrive in RunCommand, which passes them to
 * handlers that work through the report and, when something changed, reload by way of
 * CDfsqSumView::OnRefresh. The review right is tested when the commands are enabled and once more
 * before any record is touched.
 */
#include "business/statistics/wx/DfsqSheetDoc.h"

#include <wx/menu.h>

#include "business/model/DlRecBase.h"
#include "business/statistics/wx/DfsqSumDoc.h"
#include "platform/ui/Message.h"
#include "res/ControlIds.h"
#include "shell/VyApp.h"

wxIMPLEMENT_DYNAMIC_CLASS(CDfsqSheetDoc, CVyDoc);
wxIMPLEMENT_DYNAMIC_CLASS(CDfsqSheetView, CStatView);

namespace {

// Review is operation 03 of the collection module (1103).
bool MayReview() { return HasModulePermission(11, "03"); }

}  // namespace

bool CDfsqSheetDoc::FetchRows(bool) {
  // The dialog works on a copy, so declining it leaves the report's period unchanged.
  StatPeriodQuery q = m_report.GetQuery();
  if (!AskStatPeriod(1, q)) return false;
  m_report.SetQuery(q, DlSessionYear());
  return true;
}

// Null when the view has no report or one of another type, so callers test the result before using
// it.
CDfsqSheetReport* CDfsqSheetView::GetSheet() const { return dynamic_cast<CDfsqSheetReport*>(GetReport()); }

void CDfsqSheetView::AddContextCommands(wxMenu* menu) {
  CDfsqSheetReport* s = GetSheet();
  const bool byInvoice = s && s->IsByInvoice();
  InsertContextSeparator(menu);
  InsertContextItem(menu, ID_DFSQ_SORT_SETTLEMENT, "按结算号排序", true);
  InsertContextItem(menu, ID_DFSQ_SORT_INVOICE, "按发票号排序", true);
  // The two sort items act as a pair with exactly one ticked; without a report it is the
  // settlement order. Both must be in the menu before Check can find them, under the id that
  // ToMenuId gives.
  menu->Check(vyid::ToMenuId(ID_DFSQ_SORT_SETTLEMENT), !byInvoice);
  menu->Check(vyid::ToMenuId(ID_DFSQ_SORT_INVOICE), byInvoice);
  InsertContextSeparator(menu);
  InsertContextItem(menu, ID_STAT_REFRESH, "刷新");
  InsertContextSeparator(menu);
  InsertContextItem(menu, ID_DFSQ_CANCEL_REVIEW, "取消复核");
  InsertContextItem(menu, ID_DFSQ_REVIEW, "复核");
}

bool CDfsqSheetView::UpdateContextCommands(int command) {
  if (command == ID_DFSQ_REVIEW || command == ID_DFSQ_CANCEL_REVIEW) return MayReview();
  return CStatView::UpdateContextCommands(command);
}

bool CDfsqSheetView::IsCommandEnabled(int command) {
  switch (command) {
    case ID_DFSQ_REVIEW:
    case ID_DFSQ_CANCEL_REVIEW: return MayReview();
    case ID_DFSQ_SORT_INVOICE:
    case ID_DFSQ_SORT_SETTLEMENT: return true;
    default: return CStatView::IsCommandEnabled(command);
  }
}

bool CDfsqSheetView::RunCommand(int command) {
  switch (command) {
    // True means the command was recognised, not that anything changed: it is also returned when
    // the user answers no to the question.
    case ID_DFSQ_REVIEW: OnReview(); return true;
    case ID_DFSQ_CANCEL_REVIEW: OnCancelReview(); return true;
    case ID_DFSQ_SORT_INVOICE: OnSortByInvoice(); return true;
    case ID_DFSQ_SORT_SETTLEMENT: OnSortBySettlement(); return true;
    case ID_STAT_REFRESH: CDfsqSumView::OnRefresh(*this); return true;
    default: return CStatView::RunCommand(command);
  }
}

std::vector<int> CDfsqSheetView::ReviewRows() const {
  std::vector<int> rows;
  vygrid::CellRange range;
  CVyDoc* doc = GetDoc();
  // A selection counts as whole rows when it is as wide as the shown columns: with 8 shown, left 0
  // and right 7 give 8. A narrower one is ignored in favour of the current row, and that counts
  // only inside the "TEXT" area; otherwise the result is empty.
  if (doc && GetSelectedRange(range) && range.right - range.left + 1 == doc->m_nShowCount) {
    for (int r = range.top; r <= range.bottom; ++r) rows.push_back(r);
  } else if (m_cur.area == "TEXT") {
    rows.push_back(m_cur.row);
  }
  return rows;
}

void CDfsqSheetView::Review(bool cancel) {
  CDfsqSheetReport* s = GetSheet();
  // The menu may be stale: the right is asked again here.
  if (!s || !MayReview()) return;
  // Without both columns the command ends silently, before the question is asked.
  if (s->Doc().FindColumn(dfsq_sheet::kHo) < 0 || s->Doc().FindColumn(dfsq_sheet::kMt) < 0) return;
  const std::string ask =
      cancel ? std::string("    取消收费复核时，若用户进行了行选择，则取消用户选择的行记录的复核，\n"
                           "否则，取消当前行记录的复核。\n"
                           "    在执行取消记录复核时，系统只能取消当前操作员复核的记录。\n"
                           "    您真的要取消记录复核吗？")
             : std::string("    复核收费时，若用户进行了行选择，则复核用户选择的行记录，\n"
                           "否则，复核当前行记录。\n"
                           "    在执行复核时，系统以当前操作员的身份复核未复核记录。\n"
                           "    您真的要复核吗？");
  if (!vy::ui::AskYesNo(ask)) return;
  // The rows are turned into keys before the refresh, which may put other records at the same row
  // numbers. A result of zero or less skips the reload.
  if (ReviewSheetRecords(s->RowKeys(ReviewRows()), DlOperatorNo(), cancel) > 0) CDfsqSumView::OnRefresh(*this);
}

void CDfsqSheetView::OnSortByInvoice() {
  // The list is reloaded only when the report answers true to the sort request.
  if (CDfsqSheetReport* s = GetSheet(); s && s->SortByInvoice()) CDfsqSumView::OnRefresh(*this);
}

void CDfsqSheetView::OnSortBySettlement() {
  if (CDfsqSheetReport* s = GetSheet(); s && s->SortBySettlement()) CDfsqSumView::OnRefresh(*this);
}

void CDfsqSheetView::DrawTotalsRows(wxDC& dc) {
  // The base class draws its totals first, so the record count is added on top of them in the
  // invoice column. It is left out when either the kJo or the invoice column is absent, or the
  // count text is empty.
  CStatView::DrawTotalsRows(dc);
  CDfsqSheetReport* s = GetSheet();
  if (!s || s->Doc().FindColumn(dfsq_sheet::kJo) < 0) return;
  const int at = s->Doc().FindColumn(dfsq_sheet::kInvoice);
  if (at < 0) return;
  const std::string count = s->RecordCountText();
  if (count.empty()) return;
  DrawFootText(dc, at, count, "MID");
}
