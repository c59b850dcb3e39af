/*
 * Runs the dialog that exports reports to a data file (mode 0) or loads them from one (mode 1).
 * The list is the working set: its rows hold reporting number, original key and name, and both
 * ExportReports and LoadReports take them from Rows(). In export mode the tree shows the year
 * file's reports and opening one adds it to the list; in load mode the tree is rebuilt from the
 * list and the unit name. Selections in list and tree follow each other through the dialog's
 * m_list and m_tree, with comparisons that stop the echo. An opened data file lives in m_temp
 * until DropExchangeDb is called.
 */
#include "report/sheet/wx/VybbExchangeDlg.h"

#include <wx/artprov.h>
#include <wx/button.h>
#include <wx/filedlg.h>
#include <wx/menu.h>
#include <wx/sizer.h>
#include <wx/stattext.h>

#include "common/AppAccess.h"
#include "common/TextUtil.h"
#include "common/VyCsTab.h"
#include "controls/wx/VyBusyWnd.h"
#include "platform/text/Gbk.h"
#include "platform/text/wx/WxText.h"
#include "platform/ui/Message.h"
#include "report/sheet/ReportTree.h"
#include "report/sheet/wx/VybbDialogs.h"
#include "res/CommandIds.h"
#include "res/ControlIds.h"
#include "shell/VyApp.h"

using vy::ui::Buttons;
using vy::ui::Icon;

namespace {

void Error(const std::string& text) { vy::ui::MessageBox(text, Buttons::Ok, Icon::Stop); }

// The csn values are 0 and 1 for the last file of each mode, since callers pass m_nMode, and 2 for
// the unit name. With no local database, or on an exception, the result is empty and callers fall
// back to another default.
std::string LocalValue(int csn) {
  vy::localdb::Database* local = GetLocalDb();
  if (!local) return std::string();
  try {
    CVyCsTab cs(local);
    return cs.GetValue(kExchangeCs, csn);
  } catch (...) {
    return std::string();
  }
}

// A failure is swallowed: the stored values only prefill a later dialog, so the export or load
// itself must not stop because of them.
void StoreLocal(int csn, const char* name, const std::string& value) {
  vy::localdb::Database* local = GetLocalDb();
  if (!local) return;
  try {
    CVyCsTab cs(local), row;
    row.SetRow(kExchangeCs, csn, name, value);
    cs.Replace(row, local);
  } catch (...) {
  }
}

// For "  12\t" the first kept position is 2 and the last is 3, so substr takes 3 - 2 + 1 = 2
// characters, "12". Text of blanks alone gives an empty string.
std::string Trimmed(const std::string& s) {
  const size_t b = s.find_first_not_of(" \t\r\n");
  if (b == std::string::npos) return std::string();
  return s.substr(b, s.find_last_not_of(" \t\r\n") - b + 1);
}

}  // namespace

// --- CVybbExchangeList --------------------------------------------------------------

CVybbExchangeList::CVybbExchangeList(CVybbExchangeDlg* dlg, wxWindow* parent, wxWindowID id)
    : CVyListCtrl(parent, id, wxDefaultPosition, wxSize(360, 260),
                  wxLC_REPORT | wxLC_SINGLE_SEL | wxLC_EDIT_LABELS | wxBORDER_SUNKEN),
      m_pDlg(dlg) {
  Bind(wxEVT_LIST_ITEM_SELECTED, &CVybbExchangeList::HandleSelected, this);
  Bind(wxEVT_LIST_BEGIN_LABEL_EDIT, &CVybbExchangeList::HandleBeginEdit, this);
  Bind(wxEVT_LIST_END_LABEL_EDIT, &CVybbExchangeList::HandleEndEdit, this);
}

// The order matters: image 0 marks a usable row and image 1 one that CanLoad refuses. FillFromFile
// and ApplyReportingNumber use these numbers.
void CVybbExchangeList::GetIcons(std::vector<wxBitmap>& icons) {
  const wxSize s(16, 16);
  icons = {wxArtProvider::GetBitmap(wxART_NORMAL_FILE, wxART_OTHER, s),
           wxArtProvider::GetBitmap(wxART_ERROR, wxART_OTHER, s)};
}

void CVybbExchangeList::PrepareContextMenu(wxMenu* menu) {
  for (int command : {ID_EDIT_CUT, ID_EDIT_COPY, ID_EDIT_PASTE, ID_EDIT_SELECT_ALL, ID_ITEM_ADD, ID_ITEM_OPEN})
    if (wxMenuItem* item = menu->FindChildItem(vyid::ToMenuId(command))) menu->Destroy(item);
  if (wxMenuItem* item = menu->FindChildItem(vyid::ToMenuId(ID_ITEM_MODIFY)))
    item->SetItemLabel(vy::ToWx("编辑上报表号(&M)\tCtrl+M"));
}

bool CVybbExchangeList::AllowCommand(int command) {
  switch (command) {
    case ID_ITEM_ADD: case ID_EDIT_COPY: case ID_EDIT_CUT: case ID_EDIT_PASTE: case ID_EDIT_SELECT_ALL: return false;
    default: return true;
  }
}

// The column order must match VyExchangeRow: reporting number, original key, name.
std::vector<VyExchangeRow> CVybbExchangeList::Rows() const {
  std::vector<VyExchangeRow> rows;
  for (long i = 0; i < GetItemCount(); ++i) rows.push_back({GetItemString(i, 0), GetItemString(i, 1), GetItemString(i, 2)});
  return rows;
}

// A report is listed once, judged by its original key in column 1 and not by the reporting number,
// which the user may edit. If MakeExportRow fails, nothing is added.
void CVybbExchangeList::AddReport(int nNo, const std::string& subNo) {
  const std::string key = MakeReportKey(nNo, subNo);
  for (long i = 0; i < GetItemCount(); ++i)
    if (GetItemString(i, 1) == key) return;
  VyExchangeRow row;
  if (!MakeExportRow(nNo, subNo, m_pDlg->m_pYear, &row)) return;
  const long item = AppendItem({row.rptNo, row.key, row.name}, 0);
  SetItemState(item, wxLIST_STATE_SELECTED | wxLIST_STATE_FOCUSED, wxLIST_STATE_SELECTED | wxLIST_STATE_FOCUSED);
  EnsureVisible(item);
}

// Rows that cannot be loaded stay in the list with the error image, so that their reporting number
// can still be edited.
void CVybbExchangeList::FillFromFile(const std::vector<VyExchangeRow>& rows) {
  DeleteAllItems();
  for (const VyExchangeRow& r : rows)
    AppendItem({r.rptNo, r.key, r.name}, CanLoad(r.key, r.rptNo, m_pDlg->m_pYear) ? 0 : 1);
}

// Returns false only for illegal characters. In load mode the reporting number decides where a
// report goes, so a change there also renews the row's image and the tree.
bool CVybbExchangeList::ApplyReportingNumber(long row, const std::string& typed) {
  const std::string text = Trimmed(typed);
  if (!IsNumberChain(text, -1, '\\')) {
    Error("上报表号中有非法字符！");
    return false;
  }
  // An unchanged number ends here, which spares load mode a rebuild of the tree.
  if (text == GetItemString(row, 0)) return true;
  SetItem(row, 0, vy::ToWx(text));
  if (m_pDlg->m_nMode == 1) {
    const bool can = CanLoad(GetItemString(row, 1), text, m_pDlg->m_pYear);
    SetItemImage(row, can ? 0 : 1);
    // The rebuild discards the tree's items and with them its selection, so the position is set
    // again below, and only when the row can be loaded.
    m_pDlg->m_tree->FillForMode();
    if (can) m_pDlg->m_tree->m_path.clear(), SelectKey(text);
    if (can) {
      int no = 0;
      std::string sub;
      SplitFirstNumber(text, &no, &sub);
      SplitReportKey(m_pDlg->m_tree->m_path, no, sub);
      m_pDlg->m_tree->SelectByPath(true);
    }
  }
  return true;
}

// The key means the original number in export mode and the reporting number in load mode, because
// that is what the tree shows in each. With equal keys the first row wins.
void CVybbExchangeList::SelectKey(const std::string& key) {
  const int column = m_pDlg->m_nMode == 0 ? 1 : 0;
  for (long i = 0; i < GetItemCount(); ++i)
    if (GetItemString(i, column) == key) {
      // Selecting a row makes HandleSelected move the tree, which calls back here; skipping a row
      // already selected ends that circle.
      if (GetFirstSelected() != i) {
        SetItemState(i, wxLIST_STATE_SELECTED | wxLIST_STATE_FOCUSED, wxLIST_STATE_SELECTED | wxLIST_STATE_FOCUSED);
        EnsureVisible(i);
      }
      return;
    }
}

// Label editing works on the first column, the reporting number; the result arrives in
// HandleEndEdit.
void CVybbExchangeList::OnItemModify() {
  const long row = GetFirstSelected();
  if (row >= 0) EditLabel(row);
}

void CVybbExchangeList::OnItemDelete() {
  const long row = GetFirstSelected();
  if (row < 0) return;
  DeleteItem(row);
  // Only the load tree is built from the rows; the export tree does not depend on them.
  if (m_pDlg->m_nMode == 1) m_pDlg->m_tree->FillForMode();
  const long n = GetItemCount();
  if (n == 0) return;
  // n is the count after the deletion. Of four rows, deleting row 1 selects the new row 1, while
  // deleting row 3 leaves n = 3 and selects row 2.
  const long next = row < n ? row : n - 1;
  SetItemState(next, wxLIST_STATE_SELECTED | wxLIST_STATE_FOCUSED, wxLIST_STATE_SELECTED | wxLIST_STATE_FOCUSED);
  EnsureVisible(next);
}

// Moves the tree to the selected row's report. If the tree already stands on that key it is left
// alone, which stops the two selections from driving each other. An empty key or one that is not a
// number chain is passed over.
void CVybbExchangeList::HandleSelected(wxListEvent& e) {
  const long row = e.GetIndex();
  const std::string key = GetItemString(row, m_pDlg->m_nMode == 0 ? 1 : 0);
  std::vector<std::string> path;
  int no = 0;
  std::string sub, selected;
  if (m_pDlg->m_tree->GetItemPath(path) > 0) {
    JoinReportKey(path, &no, &sub);
    selected = MakeReportKey(no, sub);
  }
  if (key != selected && IsNumberChain(key, -1, '\\') && !key.empty()) {
    SplitFirstNumber(key, &no, &sub);
    SplitReportKey(m_pDlg->m_tree->m_path, no, sub);
    m_pDlg->m_tree->SelectByPath(true);
  }
  e.Skip();
}

void CVybbExchangeList::HandleBeginEdit(wxListEvent& e) {
  if (!IsCommandEnabled(ID_ITEM_MODIFY)) e.Veto();
}

void CVybbExchangeList::HandleEndEdit(wxListEvent& e) {
  if (e.IsEditCancelled()) return;
  // The list takes the text itself (trimmed), or keeps the old one.
  e.Veto();
  ApplyReportingNumber(e.GetIndex(), vy::FromWx(e.GetLabel()));
}

// --- CBbExChangeTree ----------------------------------------------------------------

CBbExChangeTree::CBbExChangeTree(CVybbExchangeDlg* dlg, wxWindow* parent, wxWindowID id)
    : CVybbTree(parent, dlg->m_pYear, nullptr, id), m_pDlg(dlg) {
  Bind(wxEVT_TREE_SEL_CHANGED, &CBbExChangeTree::HandleSelChanged, this);
  // It has to be called in this constructor: while the CVybbTree constructor runs, virtual calls
  // do not yet reach this class's overrides.
  InitTree();  // with this tree's menu
}

void CBbExChangeTree::PrepareContextMenu(wxMenu* popup) {
  size_t pos = 0;
  // The refresh entry takes the position of Cut, so it must be inserted before the loop below
  // removes Cut.
  if (popup->FindChildItem(vyid::ToMenuId(ID_EDIT_CUT), &pos))
    popup->Insert(pos, vyid::ToMenuId(vybbcmd::ID_REFRESH), vy::ToWx("刷新"));
  for (int command : {ID_ITEM_ADD, ID_ITEM_MODIFY, ID_ITEM_DELETE, ID_EDIT_CUT, ID_EDIT_COPY, ID_EDIT_PASTE})
    if (wxMenuItem* item = popup->FindChildItem(vyid::ToMenuId(command))) popup->Destroy(item);
  // Opening an item means exporting it, so the entry is relabelled in export mode and dropped in
  // load mode.
  if (m_pDlg && m_pDlg->m_nMode == 0) {
    if (wxMenuItem* item = popup->FindChildItem(vyid::ToMenuId(ID_ITEM_OPEN)))
      item->SetItemLabel(vy::ToWx("此表导出(&o)\tCtrl+O"));
  } else if (wxMenuItem* item = popup->FindChildItem(vyid::ToMenuId(ID_ITEM_OPEN))) {
    popup->Destroy(item);
  }
  // No separator heads the menu, and none stands twice.
  bool lastSep = true;
  // The index advances only past a kept item, because after a Destroy the next item slides into
  // the same position. Separator, A, separator, separator, B becomes A, separator, B.
  for (size_t i = 0; i < popup->GetMenuItemCount();) {
    wxMenuItem* item = popup->FindItemByPosition(i);
    if (item->IsSeparator() && lastSep) {
      popup->Destroy(item);
      continue;
    }
    lastSep = item->IsSeparator();
    ++i;
  }
}

// The first three commands are granted before the operator is looked at; operator "101" gets
// nothing beyond them. Open and modify also need export mode and a selected report.
bool CBbExChangeTree::AllowCommand(int command) {
  switch (command) {
    case ID_CALCULATOR: case vybbcmd::ID_REFRESH: case ID_HELP: return true;
    default: break;
  }
  CVyApp* app = GetApp();
  if (app && app->m_session.GetOperatorNo() == "101") return false;
  switch (command) {
    case ID_ITEM_ADD: case ID_ITEM_DELETE: case ID_EDIT_COPY: case ID_EDIT_CUT: case ID_EDIT_PASTE: return false;
    case ID_ITEM_OPEN: case ID_ITEM_MODIFY: {
      std::vector<std::string> path;
      return m_pDlg && m_pDlg->m_nMode == 0 && GetItemPath(path) > 0;
    }
    default: return true;
  }
}

void CBbExChangeTree::OnItemOpen() {
  if (!IsCommandEnabled(ID_ITEM_OPEN) || !IsCommandEnabled(ID_ITEM_MODIFY)) return;
  std::vector<std::string> path;
  GetItemPath(path);
  int no = 0;
  std::string sub;
  JoinReportKey(path, &no, &sub);
  m_pDlg->m_list->AddReport(no, sub);
}

// In export mode this is the ordinary year file tree. In load mode it is built from the list's
// rows, so the list must be up to date before the call.
void CBbExChangeTree::FillForMode() {
  if (m_pDlg->m_nMode == 0) {
    FillTree();
    return;
  }
  if (GetFirstImageList()) SetImageList(GetFirstImageList());
  UnselectAll();
  DeleteAllItems();
  const wxTreeItemId root = AddRoot(vy::ToWx(kReportTreeRoot), 0, 0);
  std::vector<CBbInfoRec> S, T, R;
  // Only R is drawn below; S and T are just taken from the call.
  CollectLoadItems(m_pDlg->m_list->Rows(), m_pDlg->m_sUnit, m_pDlg->m_pYear, &S, &T, &R);
  // Adds the direct children of p and then recurses into each. It is a std::function because a
  // lambda held in auto could not call itself by name. A sub-table appears only if R also holds
  // the entry directly above it.
  std::function<void(wxTreeItemId, const CBbInfoRec&)> add = [&](wxTreeItemId parent, const CBbInfoRec& p) {
    for (const CBbInfoRec& e : R) {
      if (e.nNo != p.nNo || e.sSubNo.empty()) continue;
      std::string rest;
      // Under "3", the entry "3\1" leaves the rest "1" and is a direct child. "3\1\2" leaves
      // "1\2", which still has a separator, and waits for the recursion into "3\1". "31\1" fails
      // the comparison because the separator is part of the prefix.
      if (p.sSubNo.empty())
        rest = e.sSubNo;
      else if (e.sSubNo.compare(0, p.sSubNo.size() + 1, p.sSubNo + "\\") == 0)
        rest = e.sSubNo.substr(p.sSubNo.size() + 1);
      else
        continue;
      if (rest.find('\\') != std::string::npos) continue;
      const wxTreeItemId item = AppendItem(parent, vy::ToWx(SubItemText(rest, e.sNa)), 3, 3);
      add(item, e);
    }
    if (ItemHasChildren(parent)) Expand(parent);
  };
  // Entries without a sub-table number are the reports themselves and start the recursion.
  for (const CBbInfoRec& e : R) {
    if (!e.sSubNo.empty()) continue;
    add(AppendItem(root, vy::ToWx(ReportItemText(e.nNo, e.sNa)), 1, 1), e);
  }
  Expand(root);
}

// The event is skipped first so that other handlers still see it. An item without a report path,
// or a tree without a list, changes nothing.
void CBbExChangeTree::HandleSelChanged(wxTreeEvent& e) {
  e.Skip();
  if (!m_pDlg || !m_pDlg->m_list) return;
  std::vector<std::string> path;
  if (GetItemPath(path, e.GetItem()) <= 0) return;
  int no = 0;
  std::string sub;
  JoinReportKey(path, &no, &sub);
  m_pDlg->m_list->SelectKey(MakeReportKey(no, sub));
}

// --- CVybbExchangeDlg ---------------------------------------------------------------

CVybbExchangeDlg::CVybbExchangeDlg(int mode, vy::sql::Connection* db, wxWindow* parent)
    : CVyDlg(IDD, parent, 128, vy::ToWx(mode == 0 ? "导出报表" : "载入报表"),
             wxDEFAULT_DIALOG_STYLE | wxRESIZE_BORDER),
      m_nMode(mode),
      m_pYear(db ? db : static_cast<vy::sql::Connection*>(GetSessionDb())) {
  auto* top = new wxBoxSizer(wxVERTICAL);
  auto* fileRow = new wxBoxSizer(wxHORIZONTAL);
  fileRow->Add(new wxStaticText(this, wxID_ANY, vy::ToWx("&K.备份件：")), 0, wxALIGN_CENTER_VERTICAL | wxRIGHT, 4);
  m_file = new CVyEdit(this, IDC_FILE, wxString(), wxDefaultPosition, wxSize(380, -1), wxTE_READONLY);
  fileRow->Add(m_file, 1, wxEXPAND);
  fileRow->Add(new wxButton(this, IDC_BROWSE, "&B", wxDefaultPosition, wxSize(44, -1)), 0, wxLEFT, 4);
  top->Add(fileRow, 0, wxEXPAND | wxALL, 8);
  auto* body = new wxBoxSizer(wxHORIZONTAL);
  // The list comes before the tree, whose handlers and load mode filling reach into it through the
  // dialog.
  m_list = new CVybbExchangeList(this, this, IDC_LIST);
  m_tree = new CBbExChangeTree(this, this, IDC_TREE);
  m_tree->SetMinSize(wxSize(200, 260));
  body->Add(m_tree, 0, wxEXPAND | wxRIGHT, 6);
  body->Add(m_list, 1, wxEXPAND);
  top->Add(body, 1, wxEXPAND | wxLEFT | wxRIGHT, 8);
  auto* bottom = new wxBoxSizer(wxHORIZONTAL);
  bottom->Add(new wxStaticText(this, wxID_ANY, vy::ToWx("&R.上报单位：")), 0, wxALIGN_CENTER_VERTICAL | wxRIGHT, 4);
  m_unit = new CVyEdit(this, IDC_UNIT, wxString(), wxDefaultPosition, wxSize(220, -1));
  bottom->Add(m_unit, 1, wxEXPAND | wxRIGHT, 12);
  bottom->Add(new wxButton(this, wxID_OK, vy::ToWx(mode == 0 ? "&S.导出" : "&S.载入")), 0, wxRIGHT, 6);
  bottom->Add(new wxButton(this, wxID_CANCEL, vy::ToWx("&X.关闭")));
  top->Add(bottom, 0, wxEXPAND | wxALL, 8);
  SetSizerAndFit(top);
  Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { OnBrowse(); }, IDC_BROWSE);
  m_unit->Bind(wxEVT_TEXT, [this](wxCommandEvent& e) {
    e.Skip();
    OnUnitChanged();
  });
}

// After a cancel this is the second call of DropExchangeDb, so that function must accept a file
// already dropped.
CVybbExchangeDlg::~CVybbExchangeDlg() { DropExchangeDb(m_temp, &m_sTempName); }

// Export mode proposes the unit name stored last time, or else the session's. Load mode leaves the
// unit alone, as it comes with the data file. The columns must exist before rows are added.
void CVybbExchangeDlg::OnInitDialog() {
  CVyDlg::OnInitDialog();
  m_unit->SetInputClass("MDBSTRING", 40, -1);
  if (m_nMode == 0) {
    m_sUnit = LocalValue(2);
    if (m_sUnit.empty())
      if (CVyApp* app = GetApp()) m_sUnit = app->m_session.GetUnitName();
  }
  m_list->InitList();
  m_list->SetWindowStyleFlag(m_list->GetWindowStyleFlag() | wxLC_HRULES | wxLC_VRULES);
  m_list->InsertColumns({100, 100, 160}, {"上报表号", "原表号", "原表名"});
  if (m_list->GetImageList(wxIMAGE_LIST_SMALL) == nullptr) m_list->LoadImages();
  m_tree->FillForMode();
  TransferDataToWindow();
  CentreOnParent();
}

// ChangeValue raises no text event, so writing the unit here does not set off OnUnitChanged.
bool CVybbExchangeDlg::TransferDataToWindow() {
  m_file->ChangeValue(vy::ToWx(m_sPath));
  m_unit->ChangeValue(vy::ToWx(m_sUnit));
  return true;
}

bool CVybbExchangeDlg::TransferDataFromWindow() {
  m_sUnit = m_unit->CurrentText();
  return true;
}

void CVybbExchangeDlg::OnBrowse() {
  // The unit is taken from the edit first because the proposed path is built from it.
  TransferDataFromWindow();
  std::string proposed = m_sPath.empty() ? ExchangeProposedPath(LocalValue(m_nMode), m_sUnit) : m_sPath;
  const std::string folder = StrLeftOfLast(proposed, '/');
  // For "a/b/c.x" the folder is "a/b" with length 3, so the name starts at 4, after the slash.
  // With an empty folder the whole text is the name.
  const std::string name = proposed.substr(folder.empty() ? 0 : folder.size() + 1);
  const wxString filter = vy::ToWx(vy::Format("报表数据文件(*.%s)|*.%s", kExchangeExtension, kExchangeExtension));
  wxFileDialog dlg(this, wxString(), vy::ToWx(folder), vy::ToWx(name), filter,
                   m_nMode == 0 ? (wxFD_SAVE | wxFD_OVERWRITE_PROMPT) : (wxFD_OPEN | wxFD_FILE_MUST_EXIST));
  if (dlg.ShowModal() != wxID_OK) return;
  ChooseFile(vy::FromWx(dlg.GetPath()));
}

// In load mode the file is opened before the edits are refreshed, since it may bring its own unit
// name.
void CVybbExchangeDlg::ChooseFile(const std::string& path) {
  m_sPath = path;
  if (m_nMode == 1) OpenDataFile();
  StoreLocal(m_nMode, "报表数据文件", m_sPath);
  TransferDataToWindow();
}

void CVybbExchangeDlg::OpenDataFile() {
  CVyBusyWnd busy;
  std::vector<VyExchangeRow> rows;
  // A copy goes to OpenExchangeFile, so a failed opening leaves m_sUnit as it was while list and
  // tree are emptied.
  std::string unit = m_sUnit;
  if (!OpenExchangeFile(m_sPath, m_temp, &m_sTempName, &rows, &unit, m_pYear)) {
    m_list->DeleteAllItems();
    m_tree->FillForMode();
    return;
  }
  m_sUnit = unit;
  // The list is filled and the unit set before FillForMode, which reads both.
  m_list->FillFromFile(rows);
  TransferDataToWindow();
  m_tree->FillForMode();
  // The busy window would otherwise stay up until the end of the method, behind or over the
  // message.
  busy.Hide();
  vy::ui::MessageBox(vy::Format("已成功打开报表数据文件：\n\t%s，\n请选择要载入的报表！", m_sPath.c_str()), Buttons::Ok,
                     Icon::Information);
}

// The unit takes part in deciding what the load tree shows, so typing in it rebuilds the tree, but
// only when the text really differs.
void CVybbExchangeDlg::OnUnitChanged() {
  if (m_nMode != 1 || !m_list) return;
  const std::string before = m_sUnit;
  TransferDataFromWindow();
  if (m_sUnit != before) m_tree->FillForMode();
}

// Does the export or load itself and returns false on every path, so the confirm button never
// closes the dialog and the user can go on with another file; closing is left to the cancel
// button.
bool CVybbExchangeDlg::ValidateData() {
  if (m_sPath.empty()) {
    Error("未指定备份件！");
    return false;
  }
  if (m_nMode == 0) {
    {
      // The inner block ends the busy window before the tree is filled again.
      CVyBusyWnd busy;
      ExportReports(m_pYear, m_list->Rows(), m_sUnit, m_sPath);
    }
    StoreLocal(2, "上报表单位名称", m_sUnit);
    m_tree->FillForMode();
    return false;
  }
  if (!m_temp.IsOpen()) {
    Error("未未打开指定备份件！");
    return false;
  }
  std::vector<std::string> failed;
  bool loaded = false;
  {
    CVyBusyWnd busy;
    // Passed to LoadReports for asking a report's password; the answer is true only when
    // CVybbPsdDlg accepted the entry.
    auto ask = [this](const std::string& name, const std::string& stored) {
      CVybbPsdDlg dlg(name, stored, this);
      return dlg.ShowModal() == wxID_OK;
    };
    loaded = LoadReports(&m_temp, m_pYear, m_list->Rows(), m_sUnit, ask, &failed);
  }
  // If nothing was loaded and nothing failed, no closing message appears. Any failure turns the
  // icon into a warning, even when other reports were loaded.
  if (loaded || !failed.empty())
    vy::ui::MessageBox(LoadClosingText(failed), Buttons::Ok, failed.empty() ? Icon::Information : Icon::Warning);
  return false;
}

void CVybbExchangeDlg::OnCancel() {
  DropExchangeDb(m_temp, &m_sTempName);
  CVyDlg::OnCancel();
}
