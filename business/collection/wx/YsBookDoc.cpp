/*
 * Connects the prepayment day book and the prepayment ledger to the grid framework, leaving rows,
 * columns and rules to the prepay functions. In both documents FetchRows only asks for the query
 * and stores it in the parameters, and Requery reads the rows from them. The day book view checks
 * each entry command against DayBookAllows, acts through a dialog or a prepay call, and reloads
 * with RefreshReportView when something changed. InstallPrepaymentDocuments registers the classes
 * by their run-time class information.
 */
#include "business/collection/wx/YsBookDoc.h"

#include <wx/app.h>
#include <wx/button.h>
#include <wx/menu.h>
#include <wx/sizer.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

#include <ctime>

#include "business/collection/PrepayBook.h"
#include "business/collection/wx/ReportRefresh.h"
#include "business/collection/wx/YsBookItemDlg.h"
#include "business/collection/wx/YsBookOpenDlg.h"
#include "business/model/DlRecBase.h"
#include "business/model/wx/DlDataType.h"
#include "common/StrUtil.h"
#include "common/TextUtil.h"
#include "controls/wx/VyBusyWnd.h"
#include "platform/text/Gbk.h"
#include "platform/text/wx/WxText.h"
#include "platform/ui/Message.h"
#include "res/ControlIds.h"

// The CLASSINFO entries at the end of the file need these to create the objects at run time.
wxIMPLEMENT_DYNAMIC_CLASS(CYsBookDoc, CVyDoc);
wxIMPLEMENT_DYNAMIC_CLASS(CYsBookView, CForthView);
wxIMPLEMENT_DYNAMIC_CLASS(CYsBookBookDoc, CVyDoc);

namespace {

// ID_DELETE and ID_DELETE_ENTRIES lead to the same handler and the same rule check.
constexpr int ID_NEW_ENTRY = 43004, ID_MODIFY_ENTRY = 43006, ID_DELETE = 43007, ID_DELETE_ENTRIES = 44334,
              ID_REVIEW = 44332, ID_CANCEL_REVIEW = 44333, ID_REFRESH_REPORT = 43112;

wxWindow* TopWindow() { return wxTheApp ? wxTheApp->GetTopWindow() : nullptr; }

std::string TodayMmdd() {
  const std::time_t now = std::time(nullptr);
  std::tm tm{};
  localtime_r(&now, &tm);
  // Local time, with tm_mon counted from 0: 5 March gives "0305".
  return vy::Format("%02d%02d", tm.tm_mon + 1, tm.tm_mday);
}

bool Ask(const std::string& text) { return vy::ui::AskYesNo(text); }

}  // namespace

// --- CYsBookDoc ------------------------------------------------------------------

std::string& CYsBookDoc::Param(size_t i) {
  std::vector<std::string>& p = QueryParams();
  // A list of any other length is set up anew before use. The index itself is not checked, so i
  // must stay below 6.
  if (p.size() != 6) prepay::InitDayBookParams(p, TodayMmdd(), DlOperatorNo());
  return p[i];
}

void CYsBookDoc::InitQueryParams() { prepay::InitDayBookParams(QueryParams(), TodayMmdd(), DlOperatorNo()); }

void CYsBookDoc::DefineForm(CVyFormDef& def) { prepay::DefineDayBookForm(def); }

void CYsBookDoc::DefineColumns(CVyFormDef& def) {
  prepay::DefineDayBookColumns(def);
  // Comes after the columns are defined, as it works on what def then holds.
  ApplyColumnVisibility(def);
}

int CYsBookDoc::GetColumnVisibility(const CVyFormDef& def, int column) {
  return prepay::DayBookColumnVisibility(def, column);
}

void CYsBookDoc::DefineNotes(CVyFormDef& def) { prepay::DefineDayBookNotes(def); }

bool CYsBookDoc::FetchRows(bool) {
  CYsBookOpenDlg dlg(TopWindow());
  dlg.m_nMode = 0;
  dlg.m_sFirst = First(), dlg.m_sLast = Last(), dlg.m_sOpno = OperatorFilter(), dlg.m_sReviewer = ReviewerFilter();
  // Cancelling leaves the parameters as they were.
  if (dlg.ShowModal() != wxID_OK) return false;
  // The slots do not follow the dialog's order: 0 is the first day, 5 the last, 1 the operator and
  // 2 the reviewer. Slots 3 and 4 hold the next receipt and refund numbers for OnNewEntry.
  Param(0) = dlg.m_sFirst, Param(5) = dlg.m_sLast, Param(1) = dlg.m_sOpno, Param(2) = dlg.m_sReviewer;
  return true;
}

void CYsBookDoc::Requery() {
  // Shown until the function returns, so it covers the loading.
  CVyBusyWnd busy;
  prepay::LoadDayBookRows(*this, First(), Last(), OperatorFilter(), ReviewerFilter());
}

void CYsBookDoc::DefineTopWords(CVyFormDef& def) { prepay::DefineDayBookTopWords(*this, def); }

// --- CYsBookView -----------------------------------------------------------------

CYsBookDoc* CYsBookView::GetBookDoc() const { return dynamic_cast<CYsBookDoc*>(GetDoc()); }

void CYsBookView::GetNoteValue(CVyFormHeadNote& note) {
  CYsBookDoc* doc = GetBookDoc();
  // Without a document, each note falls through to the base class.
  if (doc && note.sNote == "报表时间")
    note.sWords = prepay::DayBookPeriodText(DlSessionYear(), doc->First(), doc->Last());
  else if (doc && note.sNote == "复核员")
    note.sWords = doc->ReviewerFilter();
  else if (doc && note.sNote == "录入员")
    note.sWords = doc->OperatorFilter();
  else
    CForthView::GetNoteValue(note);
}

void CYsBookView::AddContextCommands(wxMenu* menu) {
  // Counts separators as well as commands, so the whole block lands in order above the entries the
  // menu already has.
  size_t at = 0;
  auto add = [&](int id, const char* text) { menu->Insert(at++, vyid::ToMenuId(id), vy::ToWx(text)); };
  add(ID_NEW_ENTRY, "新增 ...");
  add(ID_MODIFY_ENTRY, "修改 ...");
  add(ID_DELETE_ENTRIES, "删除");
  menu->InsertSeparator(at++);
  add(ID_REVIEW, "复核");
  add(ID_CANCEL_REVIEW, "取消复核");
  menu->InsertSeparator(at++);
  add(ID_REFRESH_REPORT, "刷新");
  menu->InsertSeparator(at++);
}

bool CYsBookView::UpdateContextCommands(int command) {
  CYsBookDoc* doc = GetBookDoc();
  if (!doc) return false;
  prepay::DayBookState s;
  s.first = doc->First(), s.last = doc->Last(), s.filter = doc->OperatorFilter(), s.operatorNo = DlOperatorNo();
  // Outside the "TEXT" area there is no entry under the cursor, which the rules get as row -1.
  s.row = m_cur.area == "TEXT" ? m_cur.row : -1;
  return prepay::DayBookAllows(command, s, *doc);
}

bool CYsBookView::IsCommandEnabled(int command) {
  switch (command) {
    case ID_NEW_ENTRY:
    case ID_MODIFY_ENTRY:
    case ID_DELETE:
    case ID_DELETE_ENTRIES:
    case ID_REVIEW:
    // The rules are given the command itself, so each can have its own condition.
    case ID_CANCEL_REVIEW: return UpdateContextCommands(command);
    case ID_REFRESH_REPORT: return true;
    default: return CForthView::IsCommandEnabled(command);
  }
}

bool CYsBookView::RunCommand(int command) {
  // Every handler asks the rules again: a menu state may be stale.
  switch (command) {
    case ID_NEW_ENTRY: OnNewEntry(); return true;
    case ID_MODIFY_ENTRY: OnModifyEntry(); return true;
    case ID_DELETE:
    case ID_DELETE_ENTRIES: OnDeleteEntries(); return true;
    case ID_REVIEW: OnReviewEntries(); return true;
    case ID_CANCEL_REVIEW: OnCancelReview(); return true;
    case ID_REFRESH_REPORT: RefreshReportView(*this); return true;
    default: return CForthView::RunCommand(command);
  }
}

bool CYsBookView::ReadRowEntry(int row, CYSBookRec& e) {
  CYsBookDoc* doc = GetBookDoc();
  // The first day of the period is passed along with the row to complete the entry.
  return doc && prepay::ReadDayBookRow(*doc, row, doc->First(), e);
}

std::vector<CYSBookRec> CYsBookView::RowsActedOn() {
  std::vector<CYSBookRec> rows;
  CYsBookDoc* doc = GetBookDoc();
  if (!doc) return rows;
  vygrid::CellRange r;
  // Without a usable selection, only the current row is acted on.
  int top = m_cur.row, bottom = m_cur.row;
  // A selection counts only when it spans every shown column: with 8 columns it must run from 0 to
  // at least 7. A smaller block of cells is ignored, so marking a few cells does not act on their
  // rows.
  if (GetSelectedRange(r) && r.left == 0 && r.right >= doc->m_nShowCount - 1) top = r.top, bottom = r.bottom;
  for (int i = top; i <= bottom; ++i) {
    CYSBookRec e;
    // Rows that give no entry are left out, so the result may be empty.
    if (ReadRowEntry(i, e)) rows.push_back(e);
  }
  return rows;
}

void CYsBookView::OnNewEntry() {
  CYsBookDoc* doc = GetBookDoc();
  // The dialog comes back after each saved entry until it is cancelled, and the rules are asked
  // anew each time.
  while (doc && UpdateContextCommands(ID_NEW_ENTRY)) {
    CYsBookItemDlg dlg(TopWindow(), true);
    dlg.m_entry.T = doc->First();
    dlg.m_entry.OPNO0 = DlOperatorNo();
    // The running numbers are lent to the dialog and taken back only after OK, so a cancelled
    // entry does not use one up.
    dlg.m_sNextReceipt = doc->Param(3);
    dlg.m_sNextRefund = doc->Param(4);
    if (dlg.ShowModal() != wxID_OK) break;
    doc->Param(3) = dlg.m_sNextReceipt;
    doc->Param(4) = dlg.m_sNextRefund;
    RefreshReportView(*this);
    // The new entry has the day's highest serial: the last row.
    m_cur.row = m_anchor.row = std::max(0, doc->GetRowCount() - 1);
    // The anchor follows the cursor, so no old cell range stays selected from the earlier
    // position.
    m_anchor.col = m_cur.col;
    LoadCurrentCell();
    EnsureCellVisible();
    UpdateScrollSizes(true);
  }
}

void CYsBookView::OnModifyEntry() {
  CYSBookRec e;
  // Both checks are needed: the command may be allowed while the current row still cannot be read
  // as an entry.
  if (!UpdateContextCommands(ID_MODIFY_ENTRY) || !ReadRowEntry(m_cur.row, e)) return;
  CYsBookItemDlg dlg(TopWindow(), false);
  dlg.m_entry = e;
  // An entry confirmed without a change needs no reload.
  if (dlg.ShowModal() == wxID_OK && !dlg.m_entry.IsEqual(e)) RefreshReportView(*this);
}

void CYsBookView::OnDeleteEntries() {
  // The rules come before the question, so nobody is asked about something that is not allowed.
  if (!UpdateContextCommands(ID_DELETE_ENTRIES)) return;
  if (!Ask(std::string("    删除记录时，若用户进行了行选择，则删除用户选择的行记录，\n") + "否则，删除当前行记录。\n" +
           "    在执行删除时，系统只能删除当前操作员录入的未复核记录。\n" + "    您真的要删除吗？"))
    return;
  // The operator number goes along with the rows, as the question promises to delete only the
  // operator's own unreviewed entries. When none was deleted, the view is left as it is.
  if (prepay::DeleteEntries(RowsActedOn(), DlOperatorNo()) > 0) RefreshReportView(*this);
}

void CYsBookView::OnReviewEntries() {
  if (!UpdateContextCommands(ID_REVIEW)) return;
  if (!Ask(std::string("    复核记录时，若用户进行了行选择，则复核用户选择的行记录，\n") + "否则，复核当前行记录。\n" +
           "    在执行复核时，系统以当前操作员的身份复核未复核记录。\n" + "    您真的要复核吗？"))
    return;
  // The current operator is passed as the reviewer. Rows are gathered after the question is
  // answered.
  if (prepay::ReviewEntries(RowsActedOn(), DlOperatorNo()) > 0) RefreshReportView(*this);
}

void CYsBookView::OnCancelReview() {
  if (!UpdateContextCommands(ID_CANCEL_REVIEW)) return;
  if (!Ask(std::string("    取消记录复核时，若用户进行了行选择，则取消用户选择的行记录的复核，\n") +
           "否则，取消当前行记录的复核。\n" + "    在执行取消记录复核时，系统只能取消当前操作员复核的记录。\n" +
           "    您真的要取消记录复核吗？"))
    return;
  // Reloads only when at least one review was cancelled.
  if (prepay::CancelReviews(RowsActedOn(), DlOperatorNo()) > 0) RefreshReportView(*this);
}

// --- CYsBookBookDoc --------------------------------------------------------------

void CYsBookBookDoc::InitQueryParams() { prepay::InitLedgerParams(QueryParams()); }

void CYsBookBookDoc::DefineForm(CVyFormDef& def) { prepay::DefineLedgerForm(def); }

void CYsBookBookDoc::DefineColumns(CVyFormDef& def) {
  prepay::DefineLedgerColumns(def);
  ApplyColumnVisibility(def);
}

int CYsBookBookDoc::GetColumnVisibility(const CVyFormDef& def, int column) {
  return prepay::LedgerColumnVisibility(def, column);
}

void CYsBookBookDoc::DefineNotes(CVyFormDef& def) { prepay::DefineLedgerNotes(def); }

bool CYsBookBookDoc::FetchRows(bool) {
  // Run before slot 0 is read, so that the slot exists.
  prepay::InitLedgerParams(QueryParams());
  CYsBookBookOpenDlg dlg(TopWindow());
  dlg.m_user.JO = QueryParams()[0];
  if (dlg.ShowModal() != wxID_OK) return false;
  QueryParams()[0] = dlg.m_user.JO;
  // The name is kept in the document, not in the parameters, and Requery passes it on with the
  // number.
  m_sName = dlg.m_user.HA;
  return true;
}

void CYsBookBookDoc::Requery() {
  CVyBusyWnd busy;
  // This must leave a number already set alone, or the one chosen in FetchRows would be lost
  // before the rows are loaded.
  prepay::InitLedgerParams(QueryParams());
  prepay::LoadLedgerRows(*this, QueryParams()[0], m_sName);
}

void CYsBookBookDoc::DefineTopWords(CVyFormDef& def) { prepay::DefineLedgerTopWords(*this, def); }

// --- CYsBookBookOpenDlg ----------------------------------------------------------

CYsBookBookOpenDlg::CYsBookBookOpenDlg(wxWindow* parent) : CVyDlg(989, parent, 128, vy::ToWx("打开预收款明细账")) {
  m_jo = new wxTextCtrl(this, 1196, wxString(), wxDefaultPosition, wxSize(140, -1));
  auto* row = new wxBoxSizer(wxHORIZONTAL);
  row->Add(new wxStaticText(this, wxID_ANY, vy::ToWx("&J.结算号：")), 0, wxALIGN_CENTER_VERTICAL | wxRIGHT, 6);
  row->Add(m_jo);
  auto* buttons = new wxBoxSizer(wxHORIZONTAL);
  buttons->Add(new wxButton(this, wxID_OK, vy::ToWx("&O.打开")), 0, wxRIGHT, 8);
  buttons->Add(new wxButton(this, wxID_CANCEL, vy::ToWx("&X.取消")));
  auto* top = new wxBoxSizer(wxVERTICAL);
  top->Add(row, 0, wxALL, 12);
  top->Add(buttons, 0, wxALIGN_RIGHT | wxLEFT | wxRIGHT | wxBOTTOM, 12);
  SetSizerAndFit(top);
}

void CYsBookBookOpenDlg::OnInitDialog() {
  CVyDlg::OnInitDialog();
  // The number is saved across Reset, so the dialog opens with the last one while the other fields
  // of m_user start empty.
  const std::string jo = m_user.JO;
  m_jo->ChangeValue(vy::ToWx(jo));
  m_user.Reset();
  m_user.JO = jo;
  m_jo->SetFocus();
}

bool CYsBookBookOpenDlg::ValidateData() {
  // Blanks around the number are dropped first, so a pasted number with spaces is still found.
  const std::string jo = TrimCharSet(vy::FromWx(m_jo->GetValue()), " ");
  CUserInfoRec found;
  if (!prepay::FindSettlementCustomer(jo, found)) {
    vy::ui::Stop("此结算号不存在！");
    m_jo->SetFocus();
    return false;
  }
  // m_user is replaced only after a hit; a failed search leaves it untouched and the dialog open.
  m_user = found;
  // The number as typed takes the place of the one in the found record, so the ledger is opened by
  // exactly what was searched for.
  m_user.JO = jo;
  return true;
}

void InstallPrepaymentDocuments() {
  SetDlDocumentClasses(DlDocument::Prepayment, {CLASSINFO(CYsBookDoc), {}, CLASSINFO(CYsBookView)});
  // The ledger uses the plain CForthView, so it has none of the day book's entry and review
  // commands.
  SetDlDocumentClasses(DlDocument::PrepaymentLedger, {CLASSINFO(CYsBookBookDoc), {}, CLASSINFO(CForthView)});
}
