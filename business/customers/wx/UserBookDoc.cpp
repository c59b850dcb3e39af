/*
 * Builds the customer book of one month: a search dialog sets the criteria, and Requery turns each
 * matching customer version into one grid row. FetchRows only asks and stores the answers; the
 * rows are read later by Requery from the same members. The view takes the month and the count
 * text from the document for the head notes, so the count is right only after Requery.
 */
#include "business/customers/wx/UserBookDoc.h"

#include <wx/app.h>

#include "business/customers/UserBook.h"
#include "business/customers/wx/FindUserInfoDlg.h"
#include "business/model/DlRecBase.h"
#include "business/model/wx/DlDataType.h"
#include "common/StrUtil.h"
#include "controls/wx/VyBusyWnd.h"
#include "platform/text/Gbk.h"

wxIMPLEMENT_DYNAMIC_CLASS(CUserBookDoc, CVyDoc);
wxIMPLEMENT_DYNAMIC_CLASS(CUserBookView, CForthView);

void CUserBookDoc::InitQueryParams() {
  const UserBookQuery q = ReadUserBookQuery(QueryParams(), DlSessionYear());
  m_nKind = q.kind, m_sText = q.text, m_nState = q.state, m_sMonth = q.month, m_sCondition = q.condition;
  m_sCount.clear();
}

void CUserBookDoc::DefineForm(CVyFormDef& def) { DefineUserBookForm(def); }

void CUserBookDoc::DefineColumns(CVyFormDef& def) {
  DefineUserBookColumns(def);
  ApplyColumnVisibility(def);
}

int CUserBookDoc::GetColumnVisibility(const CVyFormDef& def, int column) {
  return UserBookColumnVisibility(def, column);
}

void CUserBookDoc::DefineNotes(CVyFormDef& def) { DefineUserBookNotes(def); }

bool CUserBookDoc::FetchRows(bool) {
  CFindUserInfoDlg dlg(wxTheApp ? wxTheApp->GetTopWindow() : nullptr);
  dlg.m_bMonthMode = true;
  dlg.m_nKind = m_nKind, dlg.m_sValue = m_sText, dlg.m_nState = m_nState, dlg.m_sCondition = m_sCondition;
  // The dialog counts months from 0: "202403" gives "03", so 3 - 1 = 2. A text shorter than two
  // characters selects the first month.
  dlg.m_nMonth = m_sMonth.size() >= 2 ? StrToInt(m_sMonth.substr(m_sMonth.size() - 2)) - 1 : 0;
  if (dlg.ShowModal() != wxID_OK) return false;
  m_nKind = dlg.m_nKind, m_sText = dlg.m_sValue, m_nState = dlg.m_nState, m_sCondition = dlg.m_sCondition;
  // The year is the session's: 2024 and month index 2 give 202400 + 2 + 1 = "202403".
  m_sMonth = vy::Format("%d", DlSessionYear() * 100 + dlg.m_nMonth + 1);
  StoreUserBookQuery({m_nKind, m_sText, m_nState, m_sMonth, m_sCondition}, QueryParams());
  // Kind 13 searches by the condition. The swap comes after storing, so the stored query keeps
  // text and condition apart.
  if (m_nKind == 13) m_sText = m_sCondition;
  return true;
}

void CUserBookDoc::Requery() {
  CVyBusyWnd busy;
  m_Rows.clear();
  m_RowMarks.clear();
  int at[kUserBookColumns];
  // Columns are looked up by their 1-based number. A negative position marks one that the form
  // does not have, and its text is skipped below.
  for (int c = 0; c < kUserBookColumns; ++c) at[c] = FindColumn(c + 1);
  UserBookLists lists;
  lists.Load(m_sMonth);
  std::vector<CUserInfoRec> versions;
  m_sCount = UserBookCountText(FindUserBookVersions(m_sMonth, m_nKind, m_sText, m_nState, versions));
  for (const CUserInfoRec& r : versions) {
    std::vector<std::string> row;
    std::string mark;
    InitBlankRow(row, mark);
    const std::vector<std::string> texts = UserBookRowTexts(r, lists);
    for (int c = 0; c < kUserBookColumns; ++c)
      if (at[c] >= 0 && size_t(at[c]) < row.size()) row[size_t(at[c])] = texts[size_t(c)];
    m_Rows.push_back(std::move(row));
    m_RowMarks.push_back(std::move(mark));
  }
}

void CUserBookView::GetNoteValue(CVyFormHeadNote& note) {
  auto* doc = dynamic_cast<CUserBookDoc*>(GetDoc());
  if (doc && note.sNote == "报表时间")
    note.sWords = UserBookMonthText(doc->m_sMonth);
  else if (doc && note.sNote == "户数")
    note.sWords = doc->m_sCount;
  else
    CForthView::GetNoteValue(note);
}

void InstallCustomerBook() {
  SetDlDocumentClasses(DlDocument::CustomerBook, {CLASSINFO(CUserBookDoc), {}, CLASSINFO(CUserBookView)});
}
