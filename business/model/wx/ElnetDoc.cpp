/*
 * Runs the supply network table as a form document. FetchRows shows a modal query for a sheet and
 * an optional node and stores the answer as m_strMonth and m_strCode; Requery then reads the rows
 * for these two strings. The view takes its note texts from the same document, and its refresh
 * command repeats Requery with the stored answer instead of asking again. InstallElnetDocument
 * registers the document and view classes for the Network entry.
 */
#include "business/model/wx/ElnetDoc.h"

#include <wx/button.h>
#include <wx/datetime.h>
#include <wx/menu.h>
#include <wx/sizer.h>
#include <wx/stattext.h>

#include "business/model/DirSheet.h"
#include "business/model/DlRecBase.h"
#include "business/model/Elnet.h"
#include "business/model/ElnetTable.h"
#include "business/model/wx/DlDataType.h"
#include "business/model/wx/ElnetDlg.h"
#include "common/AppAccess.h"
#include "platform/text/wx/WxText.h"
#include "platform/ui/Message.h"
#include "res/CommandIds.h"
#include "res/ControlIds.h"
#include "shell/wx/VyMainFrm.h"
#include "shell/wx/VyTemplateBox.h"

// --- CElnetQueryDlg --------------------------------------------------------------

CElnetQueryDlg::CElnetQueryDlg(const std::string& code, wxWindow* parent)
    : CVyDlg(IDD_ELNET_QUERY, parent, 128, vy::ToWx("查询供电网络")), m_strCode(code) {
  auto* grid = new wxFlexGridSizer(3, 6, 8);
  grid->Add(new wxStaticText(this, wxID_ANY, vy::ToWx("启用时间：")), 0, wxALIGN_CENTER_VERTICAL);
  m_sheets = new wxChoice(this, 1189, wxDefaultPosition, wxSize(160, -1));
  grid->Add(m_sheets);
  grid->AddSpacer(1);
  grid->Add(new wxStaticText(this, wxID_ANY, vy::ToWx("网络节点：")), 0, wxALIGN_CENTER_VERTICAL);
  m_codeEdit = new CVyEdit(this, 1190, wxString(), wxDefaultPosition, wxSize(160, -1));
  grid->Add(m_codeEdit);
  grid->Add(new wxButton(this, 1191, ">>", wxDefaultPosition, wxSize(36, -1)));
  auto* buttons = new wxBoxSizer(wxHORIZONTAL);
  auto* ok = new wxButton(this, wxID_OK, vy::ToWx("确定"));
  ok->SetDefault();
  buttons->Add(ok, 0, wxRIGHT, 8);
  buttons->Add(new wxButton(this, wxID_CANCEL, vy::ToWx("取消")));
  auto* top = new wxBoxSizer(wxVERTICAL);
  top->Add(grid, 0, wxALL, 12);
  top->Add(new wxStaticText(this, wxID_ANY, vy::ToWx("注：不录入时表示整个供电网络")), 0, wxLEFT | wxRIGHT, 12);
  top->Add(buttons, 0, wxALIGN_RIGHT | wxALL, 12);
  SetSizerAndFit(top);
  Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { OnPick(); }, 1191);
}

// The entries are read before the window opens, because OnInitDialog copies them into the choice
// and OnPick searches them later. Both rely on an index in m_entries being the same index in the
// choice.
int CElnetQueryDlg::ShowModal() {
  m_entries.clear();
  CDirSheetRec::FillComboBox(0, m_entries);
  if (m_entries.empty()) {
    vy::ui::MessageBox("未定义供电网络表！");
    return wxID_CANCEL;
  }
  return CVyDlg::ShowModal();
}

void CElnetQueryDlg::OnInitDialog() {
  CVyDlg::OnInitDialog();
  m_codeEdit->SetInputClass("STRING DIGIT", CElnet::Width(0) + CElnet::Width(1));
  m_sheets->Clear();
  for (const std::string& e : m_entries) m_sheets->Append(vy::ToWx(e));
  // The last entry is preselected: with 3 entries this is index 2.
  if (!m_entries.empty()) m_sheets->SetSelection(int(m_entries.size()) - 1);
  m_codeEdit->ChangeValue(vy::ToWx(m_strCode));
  m_codeEdit->SetFocus();
}

// Hands the typed code to the network picker as its starting node. Cancel there leaves both
// controls as they were. After OK, node and sheet are written into the controls, since
// ValidateData reads them from there again and would otherwise lose the pick.
void CElnetQueryDlg::OnPick() {
  m_strCode = m_codeEdit->CurrentText();
  CElnetDlg picker(DlSessionDb(), 3, m_strCode, this);
  if (picker.ShowModal() != wxID_OK) return;
  m_strCode = picker.m_strCurrent;
  m_strMonth = picker.m_sheet.T;
  // An entry belongs to the picked sheet when it begins with the sheet's T: for "202301" the first
  // six characters are compared. An empty T would match the first entry, as comparing zero
  // characters gives equality, so it is excluded. With no match the choice keeps its selection.
  for (size_t i = 0; i < m_entries.size(); ++i)
    if (m_entries[i].compare(0, m_strMonth.size(), m_strMonth) == 0 && !m_strMonth.empty()) {
      m_sheets->SetSelection(int(i));
      break;
    }
  m_codeEdit->ChangeValue(vy::ToWx(m_strCode));
}

// CheckElnetQuery returns an empty string to accept, otherwise the text to show. It also reports
// where to go back to: 0 is the sheet choice, any other number the node edit. With nothing chosen
// it is given an empty entry.
bool CElnetQueryDlg::ValidateData() {
  m_strCode = m_codeEdit->CurrentText();
  const int chosen = m_sheets->GetSelection();
  const std::string entry = chosen == wxNOT_FOUND ? std::string() : vy::FromWx(m_sheets->GetString(chosen));
  int focus = 0;
  const std::string refusal = CheckElnetQuery(DlSessionDb(), entry, m_strCode, m_strMonth, &focus);
  if (refusal.empty()) return true;
  vy::ui::MessageBox(refusal);
  if (focus == 0)
    m_sheets->SetFocus();
  else
    m_codeEdit->SetFocus();
  return false;
}

// --- CElnetDoc -------------------------------------------------------------------

wxIMPLEMENT_DYNAMIC_CLASS(CElnetDoc, CVyDoc);

void CElnetDoc::InitQueryParams() {
  // wxDynamicCast gives null for a window of another class, so the output box is hidden only under
  // a CVyMainFrm.
  if (auto* main = wxDynamicCast(static_cast<wxWindow*>(GetMainWindowHandle()), CVyMainFrm))
    if (COutBox* box = main->GetOutBox()) box->ShowBar(false);
  const wxDateTime now = wxDateTime::Now();
  // wxDateTime counts months from 0, so March comes as 2 and is passed on as 3.
  m_strPrintDate = ElnetPrintDate(now.GetYear(), int(now.GetMonth()) + 1, now.GetDay());
  std::vector<std::string>& params = QueryParams();
  // The document has exactly one parameter, the node. Any other count is replaced by one empty
  // string, which makes params[0] valid below; an empty node stands for the whole network.
  if (params.size() != 1) params.assign(1, std::string());
  m_strCode = params[0];
  m_strName.clear();
}

void CElnetDoc::DefineForm(CVyFormDef& def) { DefineElnetTableForm(def); }

void CElnetDoc::DefineColumns(CVyFormDef& def) {
  // The columns have to be in def before their visibility can be applied.
  DefineElnetTableColumns(def);
  ApplyColumnVisibility(def);
}

int CElnetDoc::GetColumnVisibility(const CVyFormDef& def, int column) {
  return ElnetTableColumnVisibility(def, column);
}

void CElnetDoc::DefineNotes(CVyFormDef& def) { DefineElnetTableNotes(def); }

// Only asks and stores; the rows are read in Requery. On Cancel it returns false before anything
// is assigned, so the previous node and month remain.
bool CElnetDoc::FetchRows(bool) {
  CElnetQueryDlg dlg(m_strCode, nullptr);
  if (dlg.ShowModal() != wxID_OK) return false;
  m_strCode = dlg.m_strCode;
  // The node is also kept as the query parameter, where InitQueryParams takes it from.
  QueryParams().assign(1, m_strCode);
  m_strMonth = dlg.m_strMonth;
  return true;
}

void CElnetDoc::Requery() { ReadElnetTableRows(*this, m_pDb, m_strMonth, m_strCode, m_strName); }

void CElnetDoc::DefineTopWords(CVyFormDef& def) { DefineElnetTableTopWords(*this, def); }

// --- CElnetView ------------------------------------------------------------------

wxIMPLEMENT_DYNAMIC_CLASS(CElnetView, CForthView);

// Gives null when there is no document or it is of another class; callers have to test for it.
CElnetDoc* CElnetView::GetElnetDoc() const { return dynamic_cast<CElnetDoc*>(GetDoc()); }

void CElnetView::InitLayout() {
  m_nFormFootRows = 0;  // no totals row
  CForthView::InitLayout();
}

// The names compared here must equal the note names character for character, otherwise the note
// falls through to the base class. The print date was fixed in InitQueryParams, while the start
// text is worked out from the month at each call.
void CElnetView::GetNoteValue(CVyFormHeadNote& note) {
  CElnetDoc* doc = GetElnetDoc();
  if (!doc) return CForthView::GetNoteValue(note);
  if (note.sNote == "网络节点")
    note.sWords = doc->m_strCode;
  else if (note.sNote == "节点名")
    note.sWords = doc->m_strName;
  else if (note.sNote == "打印日期")
    note.sWords = doc->m_strPrintDate;
  else if (note.sNote == "起用时间")
    note.sWords = ElnetStartText(doc->m_strMonth);
  else
    CForthView::GetNoteValue(note);
}

void CElnetView::AddContextCommands(wxMenu* menu) {
  auto position = [menu](int command) -> int {
    const wxMenuItemList& items = menu->GetMenuItems();
    for (size_t i = 0; i < items.GetCount(); ++i)
      if (items[i]->GetId() == vyid::ToMenuId(command)) return int(i);
    return -1;
  };
  if (int p = position(ID_EDIT_CUT); p >= 0) menu->InsertSeparator(size_t(p));
  // Looked up after the separator went in, because that insertion moves the later items down by
  // one: "select all" at index 3 is then at 4. Refresh goes just above it, or to the end of the
  // menu when it is absent.
  const int all = position(ID_EDIT_SELECT_ALL);
  if (all >= 0)
    menu->Insert(size_t(all), vyid::ToMenuId(ID_REFRESH), vy::ToWx("刷新"));
  else
    menu->Append(vyid::ToMenuId(ID_REFRESH), vy::ToWx("刷新"));
}

bool CElnetView::IsCommandEnabled(int command) {
  return command == ID_REFRESH || CForthView::IsCommandEnabled(command);
}

bool CElnetView::RunCommand(int command) {
  if (command != ID_REFRESH) return CForthView::RunCommand(command);
  RefreshRows();
  return true;
}

void CElnetView::RefreshRows() {
  CElnetDoc* doc = GetElnetDoc();
  if (!doc) return;
  doc->Requery();
  // An empty result still gets one blank row, so that the cursor has a row to stand on.
  if (doc->GetRowCount() == 0) doc->AddBlankRow();
  const int last = doc->GetRowCount() - 1;
  // A refresh can return fewer rows than before. With the cursor on row 9 and 4 rows left it moves
  // to row 3; a cursor outside the TEXT area is left alone. This must come before LoadCurrentCell,
  // which works on the current cell.
  if (m_cur.area == "TEXT" && m_cur.row > last) m_cur.row = last;
  m_nTextRows = std::max(1, doc->GetRowCount());
  LoadCurrentCell();
  UpdateScrollSizes(false);
  if (wxWindow* w = GetGridWindow()) w->Refresh();
}

void InstallElnetDocument() {
  SetDlDocumentClasses(DlDocument::Network, {CLASSINFO(CElnetDoc), {}, CLASSINFO(CElnetView)});
}
