/*
 * Lets the user open reports by file group and maintain the records behind this: the groups, each
 * tied to a format by number, and a tree of formats, keywords and values. The open dialog builds
 * one value list for each keyword of the chosen group's format, then expands the group's path with
 * the selected names into m_result. In the maintenance dialogs the lists do the work: a list sets
 * the fields of a modal edit dialog, that dialog stores the record in ValidateData, and the list
 * reloads from the database and selects the stored number. The three format lists share their
 * selections as state, because the selected rows above a list decide what it loads, so refilling
 * has to run from the top level down.
 */
#include "report/sheet/wx/VybbGroupDlgs.h"

#include <wx/artprov.h>
#include <wx/button.h>
#include <wx/sizer.h>
#include <wx/stattext.h>

#include <cstdlib>

#include "common/AppAccess.h"
#include "common/VyDatabase.h"
#include "controls/wx/VyFolderDlg.h"
#include "platform/text/Gbk.h"
#include "platform/text/wx/WxText.h"
#include "platform/ui/Message.h"
#include "res/CommandIds.h"
#include "res/ControlIds.h"

namespace {

wxBitmap RowIcon() { return wxArtProvider::GetBitmap(wxART_NORMAL_FILE, wxART_OTHER, wxSize(16, 16)); }

// Open, cut, copy and paste are not offered; modify takes one row.
bool EditListAllows(int command, int selected) {
  switch (command) {
    case ID_ITEM_OPEN: case ID_EDIT_CUT: case ID_EDIT_COPY: case ID_EDIT_PASTE: return false;
    // A count of 0 passes as well; the OnItemModify handlers then find no selected row and do
    // nothing.
    case ID_ITEM_MODIFY: return selected < 2;
    default: return true;
  }
}

// The caller must add the returned row to a sizer of its own, which then owns it. The standard
// wxID_OK and wxID_CANCEL ids let the dialog treat the buttons as its accept and cancel.
wxSizer* OkCancel(wxWindow* parent, const char* ok) {
  auto* row = new wxBoxSizer(wxHORIZONTAL);
  row->Add(new wxButton(parent, wxID_OK, vy::ToWx(ok)), 0, wxRIGHT, 8);
  row->Add(new wxButton(parent, wxID_CANCEL, vy::ToWx("&X.取消")));
  return row;
}

// Adds two cells, label first, so the grid must have two columns to keep each label beside its
// control.
void Labelled(wxFlexGridSizer* grid, wxWindow* parent, const char* label, wxWindow* w) {
  grid->Add(new wxStaticText(parent, wxID_ANY, vy::ToWx(label)), 0, wxALIGN_CENTER_VERTICAL);
  grid->Add(w, 1, wxEXPAND);
}

// Used after a delete, with the index of the removed row. The row that moved up gets selected, or
// the new last one: deleting row 4 of 5 leaves n = 4, so row becomes 3. An empty list is left
// without a selection.
void SelectRowOf(CVyListCtrl* list, long row) {
  const long n = list->GetItemCount();
  if (n == 0) return;
  if (row >= n) row = n - 1;
  list->SetItemState(row, wxLIST_STATE_SELECTED | wxLIST_STATE_FOCUSED, wxLIST_STATE_SELECTED | wxLIST_STATE_FOCUSED);
  list->EnsureVisible(row);
}

// An id that belongs to no child of dlg is ignored.
void Focus(wxWindow* dlg, int id) {
  if (wxWindow* w = dlg->FindWindow(id)) w->SetFocus();
}

}  // namespace

void PlaceEditDialog(wxWindow* dlg, const wxRect& remembered) {
  // An empty rectangle means that no edit dialog has been accepted yet. Only the position is
  // restored; the size stays as the sizer fitted it.
  if (!remembered.IsEmpty()) {
    dlg->SetPosition(remembered.GetPosition());
    return;
  }
  if (auto* main = static_cast<wxWindow*>(GetMainWindowHandle())) {
    const wxRect r = main->GetScreenRect();
    const wxSize s = dlg->GetSize();
    // GetRight and GetBottom give the last pixel inside the rectangle. With a main window from x =
    // 0 to 1023 and a dialog 300 wide, the dialog starts at x = 723. Without a main window the
    // position is left alone.
    dlg->SetPosition(wxPoint(r.GetRight() - s.x, r.GetBottom() - s.y));
  }
}

// --- Open by group ------------------------------------------------------------------

CVybbGroupValueList::CVybbGroupValueList(wxWindow* parent, wxWindowID id, int keyword, const std::string& name)
    : CVyListCtrl(parent, id, wxDefaultPosition, wxDefaultSize, wxLC_REPORT | wxBORDER_SUNKEN | wxLC_HRULES | wxLC_VRULES),
      m_nKeyword(keyword),
      m_sName(name) {}

bool CVybbGroupValueList::AllowCommand(int command) {
  switch (command) {
    case ID_ITEM_ADD: case ID_ITEM_OPEN: case ID_ITEM_MODIFY: case ID_ITEM_DELETE: case ID_EDIT_CUT:
    case ID_EDIT_COPY: case ID_EDIT_PASTE:
      return false;
    default: return true;
  }
}

void CVybbGroupValueList::GetIcons(std::vector<wxBitmap>& icons) { icons = {RowIcon()}; }

// A null db falls back to the session database. m_band starts out empty; BuildValueLists fills it
// once a group is known.
CVybbGroupOpenDlg::CVybbGroupOpenDlg(vy::sql::Connection* db, wxWindow* parent)
    : CVyDlg(IDD, parent, 128, vy::ToWx("打开"), wxDEFAULT_DIALOG_STYLE | wxRESIZE_BORDER),
      m_pDb(db ? db : static_cast<vy::sql::Connection*>(GetSessionDb())) {
  auto* top = new wxBoxSizer(wxVERTICAL);
  auto* row = new wxBoxSizer(wxHORIZONTAL);
  row->Add(new wxStaticText(this, IDC_LABEL, vy::ToWx("报表：")), 0, wxALIGN_CENTER_VERTICAL | wxRIGHT, 4);
  m_box = new wxChoice(this, IDC_GROUPS, wxDefaultPosition, wxSize(300, -1));
  row->Add(m_box, 1, wxEXPAND);
  top->Add(row, 0, wxEXPAND | wxALL, 8);
  m_band = new wxBoxSizer(wxHORIZONTAL);
  top->Add(m_band, 1, wxEXPAND | wxLEFT | wxRIGHT, 8);
  top->Add(OkCancel(this, "&O.打开"), 0, wxALIGN_RIGHT | wxALL, 8);
  SetSizer(top);
  SetSize(wxSize(520, 330));
  m_box->Bind(wxEVT_CHOICE, [this](wxCommandEvent&) { ChooseGroup(m_box->GetSelection()); });
}

// Box entries and m_groups are filled in the same order, so a box selection is also an index into
// m_groups.
int CVybbGroupOpenDlg::LoadGroups() {
  m_groups = LoadGroupsForOpen(m_pDb);
  m_box->Clear();
  for (const VyFileGroup& g : m_groups) m_box->Append(vy::ToWx(g.name));
  return int(m_groups.size());
}

void CVybbGroupOpenDlg::OnInitDialog() {
  CVyDlg::OnInitDialog();
  // Without a group there is nothing to select, and BuildValueLists would index an empty m_groups,
  // so the dialog ends before either happens.
  if (LoadGroups() == 0) {
    vy::ui::MessageBox("未定义格式化报表组！");
    EndDialogWith(wxID_CANCEL);
    return;
  }
  m_box->SetSelection(0);
  // Set by hand, because SetSelection on a wxChoice sends no wxEVT_CHOICE and ChooseGroup is
  // therefore not called.
  m_nCurrent = 0;
  BuildValueLists();
}

void CVybbGroupOpenDlg::ChooseGroup(int index) {
  // Rejects wxNOT_FOUND (-1) from the box as well as indexes past the end.
  if (index < 0 || index >= int(m_groups.size())) return;
  // The current group again keeps the selections.
  if (m_nCurrent >= 0 && m_groups[size_t(index)].n1 == m_groups[size_t(m_nCurrent)].n1) return;
  m_nCurrent = index;
  // Needed when the call does not come from the box. It raises no event, so it does not lead back
  // here.
  m_box->SetSelection(index);
  BuildValueLists();
}

void CVybbGroupOpenDlg::BuildValueLists() {
  // The lists are children of the dialog, and Clear() without an argument drops only the sizer
  // items, so the windows are destroyed explicitly. m_lists is emptied with them, or ValidateData
  // would read destroyed lists.
  for (CVybbGroupValueList* l : m_lists) l->Destroy();
  m_lists.clear();
  m_band->Clear();
  if (m_nCurrent < 0) return;
  // n2 of a group is the number of its format, the key under which keywords and values are loaded.
  const int format = m_groups[size_t(m_nCurrent)].n2;
  const std::vector<VyFormatEntry> keywords = LoadFormatLevel(1, format, -1, m_pDb);
  for (size_t i = 0; i < keywords.size(); ++i) {
    auto* list = new CVybbGroupValueList(this, IDC_FIRST_LIST + int(i), keywords[i].first, keywords[i].second);
    // The length of the keyword's longest value name sets the column width, with 6 assumed when
    // there are no values. A longest name of 10 gives 7 * 10 + 40 = 110, an empty keyword 7 * 6 +
    // 40 = 82.
    const int longest = GetSqlInt(m_pDb, vy::Format("Select Case When Count(*)>0 Then Max(Len(Na)) Else 6 End Expr1 "
                                                    "From FMT3 \t\t\tWhere N1=%d And N2=%d",
                                                    format, keywords[i].first));
    list->InitList();
    list->InsertColumns({7 * longest + 40}, {keywords[i].second});
    for (const VyFormatEntry& v : LoadFormatLevel(2, format, keywords[i].first, m_pDb)) {
      // m_values, m_names and the list rows grow together. ValidateData uses a row number as an
      // index into m_names, so the rows must keep this order.
      list->m_values.push_back(v.first);
      list->m_names.push_back(v.second);
      list->AppendItem({v.second}, 0);
    }
    // The lists share the band in the ratio of their longest values.
    m_band->Add(list, 7 * longest + 40, wxEXPAND | (i ? wxLEFT : 0), 12);
    m_lists.push_back(list);
  }
  Layout();
}

bool CVybbGroupOpenDlg::ValidateData() {
  if (m_nCurrent < 0) return false;
  std::vector<std::pair<int, std::vector<std::string>>> chosen;
  for (CVybbGroupValueList* l : m_lists) {
    std::vector<long> rows;
    l->GetSelectedItems(rows);
    std::vector<std::string> names;
    for (long r : rows) names.push_back(l->m_names[size_t(r)]);
    // A keyword without a selected row is passed on too, with an empty list of names.
    chosen.emplace_back(l->m_nKeyword, names);
  }
  // m_result is where the caller finds the expanded paths. It is replaced on each attempt, so a
  // refused one leaves nothing from an earlier choice.
  m_result = ExpandGroupPaths(m_groups[size_t(m_nCurrent)].path, chosen);
  if (m_result.empty()) {
    vy::ui::MessageBox("没有选择报表！");
    return false;
  }
  return true;
}

// --- File groups --------------------------------------------------------------------

CVybbGroupList::CVybbGroupList(CVybbGroupDlg* dlg, wxWindow* parent, wxWindowID id)
    : CVyListCtrl(parent, id, wxDefaultPosition, wxSize(640, 260),
                  wxLC_REPORT | wxLC_SINGLE_SEL | wxBORDER_SUNKEN | wxLC_HRULES | wxLC_VRULES),
      m_pDlg(dlg) {}

void CVybbGroupList::GetIcons(std::vector<wxBitmap>& icons) { icons = {RowIcon()}; }

bool CVybbGroupList::AllowCommand(int command) { return EditListAllows(command, GetSelectedItemCount()); }

void CVybbGroupList::FillGroups() {
  DeleteAllItems();
  // m_rows mirrors the list row by row; OnItemDelete and the edit dialog look groups up by row
  // index.
  m_rows = LoadFileGroups(m_pDlg->m_pDb);
  for (const VyFileGroup& g : m_rows) AppendItem({vy::Format("%d", g.n1), g.name, g.formatName, g.path}, 0);
  SetFocus();
}

bool CVybbGroupList::EditGroup(bool add, int row) {
  CVybbGroupEditDlg dlg(m_pDlg);
  // The fields must be set before ShowModal, since OnInitDialog reads them. The dialog keeps
  // pointers to m_rows and to the owner's m_editRect; m_rows is replaced by FillGroups only after
  // the dialog has closed.
  dlg.m_pDb = m_pDlg->m_pDb;
  dlg.m_bAdd = add;
  dlg.m_nRow = row;
  dlg.m_rows = &m_rows;
  dlg.m_remembered = &m_pDlg->m_editRect;
  if (dlg.ShowModal() != wxID_OK) return false;
  FillGroups();
  // m_nRow went in as a row index and comes back as the stored group number. Selecting by number
  // finds the group even if the reload placed it in another row.
  SelectItemByText(vy::Format("%d", dlg.m_nRow));
  return true;
}

void CVybbGroupList::OnItemAdd() {
  const int last = GetItemCount() - 1;
  // Reopens the dialog after each stored group until the user cancels.
  while (EditGroup(true, last)) {
  }
}

void CVybbGroupList::OnItemModify() {
  const long row = GetFirstSelected();
  if (row >= 0) EditGroup(false, int(row));
}

void CVybbGroupList::OnItemDelete() {
  const long row = GetFirstSelected();
  if (row < 0) return;
  // The number is read from m_rows before FillGroups replaces it. The row index stays usable
  // afterwards because SelectRowOf limits it to the new count.
  DeleteFileGroup(m_rows[size_t(row)].n1, m_pDlg->m_pDb);
  FillGroups();
  SelectRowOf(this, row);
}

CVybbGroupDlg::CVybbGroupDlg(vy::sql::Connection* db, wxWindow* parent)
    : CVyDlg(IDD, parent, 128, vy::ToWx("报表组"), wxDEFAULT_DIALOG_STYLE | wxRESIZE_BORDER),
      m_pDb(db ? db : static_cast<vy::sql::Connection*>(GetSessionDb())) {
  auto* top = new wxBoxSizer(wxVERTICAL);
  m_list = new CVybbGroupList(this, this, IDC_LIST);
  top->Add(m_list, 1, wxEXPAND | wxALL, 8);
  SetSizerAndFit(top);
}

void CVybbGroupDlg::OnInitDialog() {
  CVyDlg::OnInitDialog();
  m_list->InitList();
  m_list->InsertColumns({50, 200, 80, 300}, {"序号", "表名", "组格式", "路径格式"});
  m_list->FillGroups();
}

CVybbGroupEditDlg::CVybbGroupEditDlg(wxWindow* parent) : CVyDlg(IDD, parent, 128) {
  auto* top = new wxBoxSizer(wxVERTICAL);
  auto* grid = new wxFlexGridSizer(2, 6, 8);
  grid->AddGrowableCol(1);
  m_number = new CVyEdit(this, IDC_NUMBER, wxString(), wxDefaultPosition, wxSize(80, -1));
  m_format = new wxChoice(this, IDC_FORMAT);
  m_name = new CVyEdit(this, IDC_NAME, wxString(), wxDefaultPosition, wxSize(320, -1));
  m_path = new CVyEdit(this, IDC_PATH, wxString(), wxDefaultPosition, wxSize(320, -1));
  Labelled(grid, this, "报表序号：", m_number);
  Labelled(grid, this, "格 式 组：", m_format);
  Labelled(grid, this, "报表名称：", m_name);
  Labelled(grid, this, "路径格式：", m_path);
  top->Add(grid, 1, wxEXPAND | wxALL, 8);
  auto* buttons = new wxBoxSizer(wxHORIZONTAL);
  buttons->Add(new wxButton(this, IDC_BROWSE, vy::ToWx("浏览路径...")), 0, wxRIGHT, 24);
  buttons->Add(OkCancel(this, "&S.确认"));
  top->Add(buttons, 0, wxALIGN_RIGHT | wxALL, 8);
  SetSizerAndFit(top);
  Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { OnBrowse(); }, IDC_BROWSE);
}

void CVybbGroupEditDlg::OnInitDialog() {
  CVyDlg::OnInitDialog();
  SetTitle(vy::ToWx(m_bAdd ? "增加格式组报表" : "修改格式组报表"));
  // "/" separates folders here, so a path format may hold it.
  m_path->SetInputClass("STRING NOT *?\"'|", 250, -1);
  m_number->SetInputClass("STRING DIGIT", 3, -1);
  m_name->SetInputClass("MDBSTRING", 250, -1);
  m_formats = LoadFormatLevel(0, -1, -1, m_pDb);
  // Filled in the order of m_formats, so ValidateData can turn the selection back into a format
  // number.
  for (const VyFormatEntry& f : m_formats) m_format->Append(vy::ToWx(f.second));
  if (m_formats.empty()) {
    vy::ui::MessageBox("未定义报表格式组！");
    EndDialogWith(wxID_CANCEL);
    return;
  }
  PlaceEditDialog(this, m_remembered ? *m_remembered : wxRect());
  // When adding, this row is the template for name, path and format; when modifying, it is the
  // record itself. It is null for an empty list, and then the fields stay blank and the first
  // format is chosen.
  const VyFileGroup* row = m_rows && m_nRow >= 0 && m_nRow < int(m_rows->size()) ? &(*m_rows)[size_t(m_nRow)] : nullptr;
  if (!row) {
    m_format->SetSelection(0);
    return;
  }
  m_path->ChangeValue(vy::ToWx(row->path));
  m_name->ChangeValue(vy::ToWx(row->name));
  // A new group is offered the number after that of the last row: with 1, 2 and 5 in the list, 6.
  // back() is valid here because a non-null row means that m_rows has entries.
  const int number = m_bAdd ? m_rows->back().n1 + 1 : row->n1;
  m_number->ChangeValue(vy::ToWx(vy::Format("%d", number)));
  for (size_t i = 0; i < m_formats.size(); ++i)
    if (m_formats[i].first == row->n2) m_format->SetSelection(int(i));
}

void CVybbGroupEditDlg::OnBrowse() {
  CVyFolderDlg dlg("", this);
  if (dlg.ShowModal() != wxID_OK) return;
  // The chosen folder replaces the whole path format, including any keywords typed before;
  // cancelling keeps the text.
  m_path->ChangeValue(vy::ToWx(dlg.GetFolder()));
  m_path->SetFocus();
}

bool CVybbGroupEditDlg::ValidateData() {
  const int sel = m_format->GetSelection();
  if (sel < 0 || sel >= int(m_formats.size())) return false;
  VyFileGroup g;
  // atoi turns an empty field into 0, so SaveFileGroup receives 0 in that case.
  g.n1 = std::atoi(m_number->CurrentText().c_str());
  g.n2 = m_formats[size_t(sel)].first;
  g.name = m_name->CurrentText();
  g.path = m_path->CurrentText();
  const VyFileGroup* row = m_rows && m_nRow >= 0 && m_nRow < int(m_rows->size()) ? &(*m_rows)[size_t(m_nRow)] : nullptr;
  int focus = 0;
  // The row's old number goes along with the new record, because the number itself can be edited.
  // On refusal, focus may name the control to return to; 0 means none.
  if (!SaveFileGroup(m_bAdd, row ? row->n1 : -1, g, m_pDb, &focus)) {
    if (focus) Focus(this, focus);
    return false;
  }
  // Overwritten only after a successful save. A refused attempt still needs the row index in
  // m_nRow for the next try.
  m_nRow = g.n1;
  if (m_remembered) *m_remembered = GetScreenRect();
  return true;
}

// --- Group formats ------------------------------------------------------------------

CVybbGroupFmtList::CVybbGroupFmtList(CVybbGroupFmtDlg* dlg, int level, wxWindow* parent, wxWindowID id)
    : CVyListCtrl(parent, id, wxDefaultPosition, wxSize(level == 2 ? 360 : 210, 180),
                  wxLC_REPORT | wxLC_SINGLE_SEL | wxBORDER_SUNKEN | wxLC_HRULES | wxLC_VRULES),
      m_nLevel(level),
      m_pDlg(dlg) {
  // Selecting and deselecting both refresh the levels below. After a deselection this level's key
  // is -1, so the lower lists are reloaded for no parent.
  Bind(wxEVT_LIST_ITEM_SELECTED, [this](wxListEvent& e) {
    e.Skip();
    m_pDlg->OnLevelChanged(m_nLevel);
  });
  Bind(wxEVT_LIST_ITEM_DESELECTED, [this](wxListEvent& e) {
    e.Skip();
    m_pDlg->OnLevelChanged(m_nLevel);
  });
}

void CVybbGroupFmtList::GetIcons(std::vector<wxBitmap>& icons) { icons = {RowIcon()}; }
bool CVybbGroupFmtList::AllowCommand(int command) { return EditListAllows(command, GetSelectedItemCount()); }

void CVybbGroupFmtList::FillLevel() {
  // Clearing comes first, which also drops this list's own selection. The keys read next then
  // describe the levels above, whose selections must already be in place.
  DeleteAllItems();
  int keys[3];
  m_pDlg->GetSelectedKeys(keys);
  m_rows = LoadFormatLevel(m_nLevel, keys[0], keys[1], m_pDlg->m_pDb);
  for (const VyFormatEntry& e : m_rows) AppendItem({vy::Format("%d", e.first), e.second}, 0);
}

void CVybbGroupFmtList::SelectRow(long row) { SelectRowOf(this, row); }

bool CVybbGroupFmtList::EditEntry(bool add, int row) {
  CVybbGroupFmtEditDlg dlg(m_pDlg);
  dlg.m_pDb = m_pDlg->m_pDb;
  dlg.m_bAdd = add;
  dlg.m_nRow = row;
  // The edit dialog reads the level, the rows and the remembered position from this list, and the
  // parent keys from the owner's selections.
  dlg.m_list = this;
  dlg.m_owner = m_pDlg;
  if (dlg.ShowModal() != wxID_OK) return false;
  FillLevel();
  SelectItemByText(vy::Format("%d", dlg.m_nRow));
  return true;
}

void CVybbGroupFmtList::OnItemAdd() {
  const int last = GetItemCount() - 1;
  while (EditEntry(true, last)) {
  }
}

void CVybbGroupFmtList::OnItemModify() {
  const long row = GetFirstSelected();
  if (row >= 0) EditEntry(false, int(row));
}

void CVybbGroupFmtList::OnItemDelete() {
  const long row = GetFirstSelected();
  if (row < 0) return;
  int keys[3];
  // The keys must be read before FillLevel, which clears the selection. A refused delete leaves
  // the list and its selection as they are.
  m_pDlg->GetSelectedKeys(keys);
  if (!DeleteFormatEntry(m_nLevel, keys[0], keys[1], keys[2], m_pDlg->m_pDb)) return;
  FillLevel();
  SelectRow(row);
}

CVybbGroupFmtDlg::CVybbGroupFmtDlg(vy::sql::Connection* db, wxWindow* parent)
    : CVyDlg(IDD, parent, 128, vy::ToWx("报表组格式"), wxDEFAULT_DIALOG_STYLE | wxRESIZE_BORDER),
      m_pDb(db ? db : static_cast<vy::sql::Connection*>(GetSessionDb())) {
  const int ids[3] = {IDC_FORMATS, IDC_KEYWORDS, IDC_VALUES};
  // The index in m_lists is the level: 0 formats, 1 keywords, 2 values. GetSelectedKeys and
  // OnLevelChanged rely on this order.
  for (int i = 0; i < 3; ++i) m_lists[i] = new CVybbGroupFmtList(this, i, this, ids[i]);
  auto* top = new wxBoxSizer(wxVERTICAL);
  auto* upper = new wxBoxSizer(wxHORIZONTAL);
  const char* titles[2] = {"报表组格式表：", "组格式的关键字表："};
  for (int i = 0; i < 2; ++i) {
    auto* col = new wxBoxSizer(wxVERTICAL);
    col->Add(new wxStaticText(this, wxID_ANY, vy::ToWx(titles[i])), 0, wxBOTTOM, 4);
    col->Add(m_lists[i], 1, wxEXPAND);
    upper->Add(col, 1, wxEXPAND | (i ? wxLEFT : 0), 8);
  }
  top->Add(upper, 1, wxEXPAND | wxALL, 8);
  auto* lower = new wxBoxSizer(wxHORIZONTAL);
  lower->Add(new wxStaticText(this, wxID_ANY, vy::ToWx("关\n键\n字\n的\n值")), 0, wxRIGHT, 6);
  lower->Add(m_lists[2], 1, wxEXPAND);
  top->Add(lower, 1, wxEXPAND | wxLEFT | wxRIGHT | wxBOTTOM, 8);
  SetSizerAndFit(top);
}

void CVybbGroupFmtDlg::OnInitDialog() {
  CVyDlg::OnInitDialog();
  for (int i = 0; i < 3; ++i) {
    CVybbGroupFmtList* l = m_lists[i];
    l->InitList();
    l->InsertColumns({50, i == 2 ? 280 : 140}, {"序号", "名称"});
  }
  // Selecting row 0 of a list fills the next one.
  m_lists[0]->FillLevel();
  m_lists[0]->SelectRow(0);
  // An empty list raises no selection event, so the refill of the lower levels is started by hand.
  if (m_lists[0]->GetItemCount() == 0) OnLevelChanged(0);
  m_lists[0]->SetFocus();
}

void CVybbGroupFmtDlg::GetSelectedKeys(int keys[3]) const {
  for (int i = 0; i < 3; ++i) {
    const long row = m_lists[i] ? m_lists[i]->GetFirstSelected() : -1;
    // The bound check covers moments when the list and m_rows differ in length, as FillLevel
    // clears the one before it reloads the other.
    keys[i] = row >= 0 && row < long(m_lists[i]->m_rows.size()) ? m_lists[i]->m_rows[size_t(row)].first : -1;
  }
}

// Refills the next level and selects its first row, whose selection event calls this again one
// level down. Selecting a format thus loads its keywords, then the values of the first keyword.
// When the next list is empty no event comes, so the call is made directly and the list below is
// reloaded without a parent. Level 2 has nothing below it and ends the chain.
void CVybbGroupFmtDlg::OnLevelChanged(int level) {
  if (level >= 2) return;
  CVybbGroupFmtList* next = m_lists[level + 1];
  next->FillLevel();
  if (next->GetItemCount() > 0)
    next->SelectRow(0);
  else
    OnLevelChanged(level + 1);
  // The inner calls set the focus to their own lists first; this outer call runs last and returns
  // it to the list where the change began.
  m_lists[level]->SetFocus();
}

CVybbGroupFmtEditDlg::CVybbGroupFmtEditDlg(wxWindow* parent) : CVyDlg(IDD, parent, 128) {
  auto* top = new wxBoxSizer(wxVERTICAL);
  auto* grid = new wxFlexGridSizer(2, 6, 8);
  grid->AddGrowableCol(1);
  m_number = new CVyEdit(this, IDC_NUMBER, wxString(), wxDefaultPosition, wxSize(80, -1));
  m_name = new CVyEdit(this, IDC_NAME, wxString(), wxDefaultPosition, wxSize(240, -1));
  Labelled(grid, this, "序号：", m_number);
  Labelled(grid, this, "名称：", m_name);
  top->Add(grid, 1, wxEXPAND | wxALL, 8);
  top->Add(OkCancel(this, "&S.确认"), 0, wxALIGN_RIGHT | wxALL, 8);
  SetSizerAndFit(top);
}

void CVybbGroupFmtEditDlg::OnInitDialog() {
  CVyDlg::OnInitDialog();
  SetTitle(vy::ToWx(m_bAdd ? "增加" : "修改"));
  m_number->SetInputClass("STRING DIGIT", 3, -1);
  m_name->SetInputClass("MDBSTRING", 100, -1);
  PlaceEditDialog(this, m_list ? m_list->m_editRect : wxRect());
  // With no row to copy from, as when adding to an empty list, number and name stay blank.
  if (!m_list || m_nRow < 0 || m_nRow >= int(m_list->m_rows.size())) return;
  m_name->ChangeValue(vy::ToWx(m_list->m_rows[size_t(m_nRow)].second));
  // Adding offers the last entry's number plus one: 3 after a last entry of 2. The name is
  // prefilled from row m_nRow in both modes.
  const int number = m_bAdd ? m_list->m_rows.back().first + 1 : m_list->m_rows[size_t(m_nRow)].first;
  m_number->ChangeValue(vy::ToWx(vy::Format("%d", number)));
}

bool CVybbGroupFmtEditDlg::ValidateData() {

  const int number = std::atoi(m_number->CurrentText().c_str());
  const int level = m_list ? m_list->m_nLevel : 0;
  int keys[3] = {-1, -1, -1};
  // The lists keep their selections while this dialog is open. The keys above level name the
  // parents, and keys[level] is the entry selected in the list being edited.
  if (m_owner) m_owner->GetSelectedKeys(keys);
  // A level without its parent stores nothing.
  if ((level >= 1 && keys[0] < 0) || (level == 2 && keys[1] < 0)) {
    m_nRow = number;
    return true;
  }
  int focus = 0;
  // number is the value typed, while keys still holds the selected one, so a changed number
  // arrives together with the old.
  if (!SaveFormatEntry(level, m_bAdd, keys[0], keys[1], keys[2], number, m_name->CurrentText(), m_pDb, &focus)) {
    if (focus) Focus(this, focus);
    return false;
  }
  m_nRow = number;
  // Kept in the list, so each level remembers its own dialog position for as long as the format
  // dialog exists.
  if (m_list) m_list->m_editRect = GetScreenRect();
  return true;
}
