/*
 * Maintains the operators, their permissions and the password of the signed-in operator. In the
 * main dialog, selecting an operator row calls OperatorChanged, which refills the permission list
 * for that operator; the tabs choose which group of permissions it shows. Ticking a permission is
 * stored at once, so there is nothing to confirm on closing. The edit and password dialogs pass
 * their text to logic objects that validate it. Operator code 101 has special treatment
 * throughout: it cannot be deleted or given another code.
 */
#include "shell/wx/OperatorDlg.h"

#include <wx/artprov.h>
#include <wx/button.h>
#include <wx/menu.h>
#include <wx/notebook.h>
#include <wx/panel.h>
#include <wx/sizer.h>
#include <wx/stattext.h>

#include "common/AppAccess.h"
#include "platform/text/wx/WxText.h"
#include "res/CommandIds.h"
#include "res/ControlIds.h"
#include "shell/VyApp.h"
#include "shell/VyCode.h"

namespace {
constexpr const char* kPasswordClass = "STRING 0123456789abcdefghijklmnopqrstuvwxyz";

// Destroy both detaches and deletes the item. A command that the menu lacks is skipped.
void RemoveMenuItem(wxMenu* menu, int command) {
  if (wxMenuItem* item = menu->FindChildItem(vyid::ToMenuId(command))) menu->Destroy(item);
}
}  // namespace

// --- COperatorList ------------------------------------------------------------

COperatorList::COperatorList(COperatorDlg* owner, wxWindow* parent, wxWindowID id)
    : CVyListCtrl(parent, id, wxDefaultPosition, wxSize(180, 260), wxLC_REPORT | wxLC_HRULES | wxLC_VRULES),
      m_owner(owner) {
  Bind(wxEVT_LIST_ITEM_SELECTED, [this](wxListEvent& e) {
    // SelectRow raises this event too, so selecting a row from code also brings the permissions up
    // to date.
    m_owner->OperatorChanged(e.GetIndex());
    e.Skip();
  });
}

void COperatorList::PrepareContextMenu(wxMenu* menu) {
  for (int c : {ID_EDIT_CUT, ID_EDIT_COPY, ID_EDIT_PASTE}) RemoveMenuItem(menu, c);
}

bool COperatorList::AllowCommand(int command) {
  std::vector<long> sel;
  const int n = GetSelectedItems(sel);
  if (command == ID_ITEM_OPEN || command == ID_ITEM_MODIFY) return n == 1;
  // The count is tested first, so sel[0] is read only when it exists.
  if (command == ID_ITEM_DELETE) return n == 1 && size_t(sel[0]) < m_list.size() && m_list[size_t(sel[0])].m_sOpno != "101";
  return true;
}

std::string COperatorList::GetListName() const { return m_pDb ? m_pDb->GetDatabaseName() : std::string(); }

void COperatorList::GetIcons(std::vector<wxBitmap>& icons) {
  icons = {wxArtProvider::GetBitmap(wxART_EXECUTABLE_FILE, wxART_OTHER, wxSize(16, 16))};
}

// Rows and m_list are built from the same sequence, so a row number indexes m_list directly. The
// selection is lost, and callers select a row again themselves.
void COperatorList::Reload() {
  m_list.clear();
  DeleteAllItems();
  LoadOperatorList(m_list, m_pDb, true);
  for (const COprInfo& o : m_list) AppendItem({o.m_sOpno, o.m_sName}, 0);
}

// Clears the old selection first, since the list can hold several selected rows. A row outside the
// list changes nothing, which covers the -1 that results from an empty list.
void COperatorList::SelectRow(long row) {
  if (row < 0 || row >= GetItemCount()) return;
  for (long i = GetFirstSelected(); i != -1; i = GetNextItem(i, wxLIST_NEXT_ALL, wxLIST_STATE_SELECTED))
    SetItemState(i, 0, wxLIST_STATE_SELECTED);
  EnsureVisible(row);
  SetItemState(row, wxLIST_STATE_SELECTED | wxLIST_STATE_FOCUSED, wxLIST_STATE_SELECTED | wxLIST_STATE_FOCUSED);
}

// Adds operators in a row until the dialog is cancelled. The starting name comes from the selected
// operator, or else from the last one in the list.
void COperatorList::OnItemAdd() {
  const long sel = GetFirstSelected();
  if (sel >= 0 && size_t(sel) < m_list.size())
    m_work = m_list[size_t(sel)];
  else if (!m_list.empty())
    m_work = m_list.back();
  else
    m_work = COprInfo();
  COperatorEditDlg dlg(m_owner->m_app, m_pDb, m_work.m_sOpno, m_work.m_sName, true, m_owner);
  for (;;) {
    // The proposed code is worked out from m_list, so the Reload after a save is what makes the
    // next round offer a fresh one. Restart must precede ShowModal, which shows the values it
    // sets.
    dlg.Restart(NextOperatorCode(m_list), dlg.Logic().m_sName);
    if (dlg.ShowModal() != wxID_OK) break;
    const std::string code = dlg.Logic().m_sCode;
    Reload();
    for (size_t i = 0; i < m_list.size(); ++i)
      if (m_list[i].m_sOpno == code) {
        SelectRow(long(i));
        dlg.Logic().m_sName = m_list[i].m_sName;
      }
  }
}

void COperatorList::OnItemModify() {
  // Tested here as well because ValidateData calls this method directly, without passing through a
  // command.
  if (!AllowCommand(ID_ITEM_MODIFY)) return;
  const long sel = GetFirstSelected();
  if (sel < 0 || size_t(sel) >= m_list.size()) return;
  m_work = m_list[size_t(sel)];
  COperatorEditDlg dlg(m_owner->m_app, m_pDb, m_work.m_sOpno, m_work.m_sName, false, m_owner);
  if (dlg.ShowModal() != wxID_OK) return;
  const COperatorEdit& e = dlg.Logic();
  if (e.m_sCode == m_work.m_sOpno && e.m_sName == m_work.m_sName) return;
  // The session holds an operator name of its own, which would keep the old text after 101 is
  // renamed.
  if (m_work.m_sOpno == "101") m_owner->m_app.m_session.SetOperatorName(e.m_sName);
  Reload();
  // The code may have been edited and the order may differ after the reload, so the row is found
  // by the new code, not by its old index.
  for (size_t i = 0; i < m_list.size(); ++i)
    if (m_list[i].m_sOpno == e.m_sCode) SelectRow(long(i));
}

void COperatorList::OnItemDelete() {
  const long sel = GetFirstSelected();
  // Tests the list again instead of relying on AllowCommand. Besides code 101, the first row is
  // refused whatever its code.
  if (sel <= 0 || size_t(sel) >= m_list.size() || m_list[size_t(sel)].m_sOpno == "101") return;
  if (!DeleteOperator(m_owner->m_app, m_pDb, m_list[size_t(sel)].m_sOpno)) return;
  Reload();
  // The next operator has moved into the freed row; after deleting row 4 of five, min(4, 3)
  // selects the new last row.
  SelectRow(std::min<long>(sel, GetItemCount() - 1));
}

// --- CPermissionList ------------------------------------------------------------

CPermissionList::CPermissionList(wxWindow* parent, wxWindowID id)
    : CVyListCtrl(parent, id, wxDefaultPosition, wxSize(260, 260),
                  wxLC_REPORT | wxLC_HRULES | wxLC_VRULES | wxBORDER_SUNKEN) {
  EnableCheckBoxes(true);
  Bind(wxEVT_LIST_ITEM_CHECKED, &CPermissionList::HandleChecked, this);
  Bind(wxEVT_LIST_ITEM_UNCHECKED, &CPermissionList::HandleChecked, this);
  for (int id2 : {ID_TOGGLE_GRANT, vyid::ToMenuId(ID_TOGGLE_GRANT)})
    Bind(
        wxEVT_MENU,
        [this](wxCommandEvent&) {
          if (AllowCommand(ID_TOGGLE_GRANT)) OnToggleGrant();
        },
        id2);
}

// The toggle entry takes the place of cut, so it is inserted while cut still marks the position.
// Without a cut entry it goes to the top once the removals are done.
void CPermissionList::PrepareContextMenu(wxMenu* menu) {
  size_t cutPos = 0;
  const bool hasCut = menu->FindChildItem(vyid::ToMenuId(ID_EDIT_CUT), &cutPos) != nullptr;
  if (hasCut) menu->Insert(cutPos, vyid::ToMenuId(ID_TOGGLE_GRANT), vy::ToWx("收授操作权"));
  for (int c : {ID_ITEM_ADD, ID_ITEM_OPEN, ID_ITEM_MODIFY, ID_ITEM_DELETE, ID_EDIT_CUT, ID_EDIT_COPY, ID_EDIT_PASTE})
    RemoveMenuItem(menu, c);
  for (wxMenuItem* item : menu->GetMenuItems())
    if (item->IsSeparator()) {
      menu->Destroy(item);
      // Stops after the first separator; destroying an item changes the list that this loop walks,
      // so going on would use an invalid iterator.
      break;
    }
  if (!hasCut) menu->Prepend(vyid::ToMenuId(ID_TOGGLE_GRANT), vy::ToWx("收授操作权"));
}

bool CPermissionList::AllowCommand(int command) {
  if (command == ID_TOGGLE_GRANT) return GetSelectedItemCount() > 0;
  return true;
}

std::string CPermissionList::GetListName() const { return m_pDb ? m_pDb->GetDatabaseName() : std::string(); }

void CPermissionList::GetIcons(std::vector<wxBitmap>& icons) {
  icons = {wxArtProvider::GetBitmap(wxART_TICK_MARK, wxART_OTHER, wxSize(16, 16))};
}

// Setting a check box raises the same events as a click. m_bFilling makes HandleChecked ignore
// them; otherwise filling the list would write the permissions back to the database. m_shown keeps
// the permission code of each row.
void CPermissionList::Fill() {
  m_bFilling = true;
  DeleteAllItems();
  m_shown.clear();
  // The tab number indexes the prefixes. A number beyond them falls back to "00", the prefix of
  // the shared permissions on tab 0.
  const std::string prefix = size_t(m_nTab) < m_prefixes.size() ? m_prefixes[size_t(m_nTab)] : std::string("00");
  for (const VyPermissionRow& r : ListPermissions(m_sOperator, prefix, m_codes, m_titles, m_pDb)) {
    const long item = AppendItem({r.title}, -1);
    m_shown.push_back(r.code);
    SetItemCheck(item, r.checked);
  }
  m_bFilling = false;
}

void CPermissionList::ChangeGrant(long row, bool checked) {
  if (row < 0 || size_t(row) >= m_shown.size()) return;
  const bool stored = SetPermissionGranted(m_sOperator, m_shown[size_t(row)], checked, m_pDb);
  // The box shows what PWR holds, also when the change was refused.
  if (GetItemCheck(row) != stored) {
    // The correction is made under the guard, or it would come back through HandleChecked as
    // another change.
    m_bFilling = true;
    SetItemCheck(row, stored);
    m_bFilling = false;
  }
}

void CPermissionList::HandleChecked(wxListEvent& e) {
  if (m_bFilling) return;
  ChangeGrant(e.GetIndex(), e.GetEventType() == wxEVT_LIST_ITEM_CHECKED);
}

// Flips each selected row by itself: with one ticked and one unticked row selected, the two swap
// states. The guard keeps the event quiet, so ChangeGrant runs once per row and not a second time
// through HandleChecked.
void CPermissionList::OnToggleGrant() {
  std::vector<long> rows;
  GetSelectedItems(rows);
  for (long row : rows) {
    const bool want = !GetItemCheck(row);
    m_bFilling = true;
    SetItemCheck(row, want);
    m_bFilling = false;
    ChangeGrant(row, want);
  }
}

// --- COperatorDlg ------------------------------------------------------------

COperatorDlg::COperatorDlg(CVyApp& app, CVyDatabase* db, wxWindow* parent)
    : CVyDlg(IDD_OPERATORS, parent, 128, vy::ToWx("操作员及其操作权限表")), m_app(app), m_pDb(db) {
  m_operators = new COperatorList(this, this, IDC_OPERATOR_LIST);
  m_tabs = new wxNotebook(this, IDC_OPERATOR_TABS, wxDefaultPosition, wxSize(280, -1));
  m_heading = new wxStaticText(this, IDC_PERMISSION_HEADING, wxString());
  m_permissions = new CPermissionList(this, IDC_PERMISSION_LIST);
  auto* right = new wxBoxSizer(wxVERTICAL);
  right->Add(m_tabs, 0, wxEXPAND);
  right->Add(m_heading, 0, wxTOP | wxBOTTOM, 4);
  right->Add(m_permissions, 1, wxEXPAND);
  auto* row = new wxBoxSizer(wxHORIZONTAL);
  row->Add(m_operators, 0, wxEXPAND | wxRIGHT, 10);
  row->Add(right, 1, wxEXPAND);
  auto* top = new wxBoxSizer(wxVERTICAL);
  top->Add(row, 1, wxALL | wxEXPAND, 10);
  top->Add(new wxButton(this, IDC_OPERATORS_CLOSE, vy::ToWx("&X.关闭")), 0, wxALIGN_RIGHT | wxRIGHT | wxBOTTOM, 10);
  SetSizer(top);
  Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { EndDialogWith(wxID_CANCEL); }, IDC_OPERATORS_CLOSE);
  m_tabs->Bind(wxEVT_NOTEBOOK_PAGE_CHANGED, [this](wxBookCtrlEvent& e) {
    if (e.GetEventObject() != m_tabs) return;
    m_permissions->m_nTab = e.GetSelection();
    m_permissions->Fill();
  });
}

void COperatorDlg::OnInitDialog() {
  CVyDlg::OnInitDialog();
  m_permissions->m_prefixes = {"00"};
  // The pages are empty one-pixel panels, because the tabs only choose what the single list below
  // them shows.
  m_tabs->AddPage(new wxPanel(m_tabs, wxID_ANY, wxDefaultPosition, wxSize(1, 1)), vy::ToWx("共享权限"));
  for (const auto& m : m_app.m_modules) {
    std::string prefix;
    FormatCode(m->m_nModuleIndex, prefix, 2, true);
    // A prefix and its page are added together, which keeps the tab number equal to the index in
    // m_prefixes. A page added without its prefix would show the permissions of another tab.
    m_permissions->m_prefixes.push_back(prefix);
    m_tabs->AddPage(new wxPanel(m_tabs, wxID_ANY, wxDefaultPosition, wxSize(1, 1)), vy::ToWx(m->m_sTabLabel));
  }
  m_operators->m_pDb = m_pDb;
  m_operators->InitList();
  m_operators->InsertColumns({60, 100}, {"代码", "姓  名"});
  m_permissions->m_pDb = m_pDb;
  m_permissions->InitList();
  m_permissions->InsertColumns({240}, {"操作权限"});
  m_permissions->m_nTab = 0;
  // Starting with 101 lets Fill work before a row is selected. If row 0 is 101, OperatorChanged
  // sees no change and returns early, so the heading has to be set separately below.
  m_permissions->m_sOperator = "101";
  m_app.GetPermissionList(m_permissions->m_codes, m_permissions->m_titles);
  m_operators->Reload();
  m_permissions->Fill();
  m_operators->SelectRow(0);
  if (!m_operators->Operators().empty()) {
    const COprInfo& first = m_operators->Operators().front();
    m_heading->SetLabel(vy::ToWx(first.m_sOpno + " " + first.m_sName + "的操作权限："));
  }
  // The size is worked out here and not in the constructor, since the tabs and columns exist only
  // now.
  GetSizer()->SetSizeHints(this);
  CentreOnParent();
}

void COperatorDlg::OperatorChanged(long row) {
  const auto& ops = m_operators->Operators();
  // Selecting the operator already shown does nothing, which avoids a needless query when a reload
  // selects the same one again.
  if (row < 0 || size_t(row) >= ops.size() || ops[size_t(row)].m_sOpno == m_permissions->m_sOperator) return;
  m_permissions->m_sOperator = ops[size_t(row)].m_sOpno;
  m_permissions->Fill();
  m_heading->SetLabel(vy::ToWx("“" + ops[size_t(row)].m_sOpno + ops[size_t(row)].m_sName + "”的操作权限："));
}

// Confirming this dialog means modifying the selected operator; returning false keeps it open.
bool COperatorDlg::ValidateData() {
  m_operators->OnItemModify();
  return false;
}

// --- COperatorEditDlg ------------------------------------------------------------

COperatorEditDlg::COperatorEditDlg(CVyApp& app, CVyDatabase* db, const std::string& code, const std::string& name,
                                   bool newMode, wxWindow* parent)
    : CVyItemDlg(IDD_OPERATOR_EDIT, parent, 128,
                 vy::ToWx(newMode ? "增加操作员..." : "修改操作员...")),
      m_logic(app, db, code, name, newMode) {
  auto* grid = new wxFlexGridSizer(2, 6, 8);
  grid->Add(new wxStaticText(this, wxID_ANY, vy::ToWx("&N.代码：")), 0, wxALIGN_CENTER_VERTICAL);
  m_code = new wxTextCtrl(this, IDC_OPERATOR_CODE, wxString(), wxDefaultPosition, wxSize(80, -1));
  m_code->SetMaxLength(3);
  grid->Add(m_code);
  grid->Add(new wxStaticText(this, wxID_ANY, vy::ToWx("&M.姓名：")), 0, wxALIGN_CENTER_VERTICAL);
  m_name = new CVyEdit(this, IDC_OPERATOR_NAME, wxString(), wxDefaultPosition, wxSize(160, -1));
  grid->Add(m_name);
  auto* buttons = new wxBoxSizer(wxHORIZONTAL);
  buttons->Add(new wxButton(this, wxID_OK, vy::ToWx("&S.保存")), 0, wxRIGHT, 8);
  buttons->Add(new wxButton(this, wxID_CANCEL, vy::ToWx("&X.取消")));
  auto* top = new wxBoxSizer(wxVERTICAL);
  top->Add(grid, 1, wxALL, 14);
  top->Add(buttons, 0, wxALIGN_RIGHT | wxLEFT | wxRIGHT | wxBOTTOM, 12);
  SetSizerAndFit(top);
}

// The dialog object is reused for several new operators, so the start values move along with the
// current ones; otherwise the logic would still hold those of the previous round.
void COperatorEditDlg::Restart(const std::string& code, const std::string& name) {
  m_logic.m_sCode = m_logic.m_sStartCode = code;
  m_logic.m_sName = m_logic.m_sStartName = name;
}

void COperatorEditDlg::OnInitDialog() {
  CVyItemDlg::OnInitDialog();
  m_name->SetInputClass(std::string("STRING NOT |[]'") + '"', -1, -1);
  m_name->SetMaxLength(20);
  // Code 101 is compared literally elsewhere here, for deletion and for the session name, so it
  // must stay as it is. The focus goes to the name because a disabled box cannot take it.
  if (!m_logic.m_bNewMode && m_logic.m_sStartCode == "101") {
    m_code->Disable();
    m_name->SetFocus();
  }
}

bool COperatorEditDlg::TransferDataToWindow() {
  m_code->ChangeValue(vy::ToWx(m_logic.m_sCode));
  m_name->ChangeValue(vy::ToWx(m_logic.m_sName));
  return true;
}

bool COperatorEditDlg::TransferDataFromWindow() {
  m_logic.m_sCode = vy::FromWx(m_code->GetValue());
  m_logic.m_sName = m_name->CurrentText();
  return true;
}

bool COperatorEditDlg::ValidateData() {
  int focus = 0;
  // Validate reports the id of the box to correct; if no window has that id, the dialog just stays
  // open.
  if (m_logic.Validate(&focus)) return true;
  if (wxWindow* w = FindWindow(focus)) w->SetFocus();
  return false;
}

// --- CPasswordDlg ------------------------------------------------------------------

CPasswordDlg::CPasswordDlg(CVyDatabase* db, const std::string& opno, wxWindow* parent)
    : CVyDlg(IDD_PASSWORD, parent, 128, vy::ToWx("操作员口令设置")), m_logic(db, opno) {
  auto* grid = new wxFlexGridSizer(2, 6, 8);
  m_label1 = new wxStaticText(this, IDC_PASSWORD_LABEL1, vy::ToWx("输入老口令："));
  m_first = new CVyEdit(this, IDC_PASSWORD_FIRST, wxString(), wxDefaultPosition, wxSize(150, -1), wxTE_PASSWORD);
  m_label2 = new wxStaticText(this, IDC_PASSWORD_LABEL2, vy::ToWx("再输一次："));
  m_second = new CVyEdit(this, IDC_PASSWORD_SECOND, wxString(), wxDefaultPosition, wxSize(150, -1), wxTE_PASSWORD);
  grid->Add(m_label1, 0, wxALIGN_CENTER_VERTICAL);
  grid->Add(m_first);
  grid->Add(m_label2, 0, wxALIGN_CENTER_VERTICAL);
  grid->Add(m_second);
  auto* buttons = new wxBoxSizer(wxHORIZONTAL);
  buttons->Add(new wxButton(this, wxID_OK, vy::ToWx("&S.确定")), 0, wxRIGHT, 8);
  buttons->Add(new wxButton(this, wxID_CANCEL, vy::ToWx("&X.取消")));
  auto* top = new wxBoxSizer(wxVERTICAL);
  top->Add(new wxStaticText(this, wxID_ANY, vy::ToWx("设置口令是保护操作员身份的有效手段")), 0, wxALL, 12);
  top->Add(grid, 1, wxLEFT | wxRIGHT, 12);
  top->Add(buttons, 0, wxALIGN_RIGHT | wxALL, 12);
  SetSizerAndFit(top);
}

// The first step asks for the old password in one box. The second box is hidden and also disabled
// until ValidateData reveals it for the new password.
void CPasswordDlg::OnInitDialog() {
  CVyDlg::OnInitDialog();
  for (CVyEdit* e : {m_first, m_second}) {
    e->SetInputClass(kPasswordClass, 10, -1);
    e->SetMaxLength(10);
  }
  m_label1->SetLabel(vy::ToWx("输入老口令："));
  m_label2->Hide();
  m_second->Hide();
  m_second->Disable();
  CentreOnParent();
}

bool CPasswordDlg::TransferDataToWindow() {
  m_first->ChangeValue(vy::ToWx(m_logic.m_sFirst));
  m_second->ChangeValue(vy::ToWx(m_logic.m_sSecond));
  return true;
}

bool CPasswordDlg::TransferDataFromWindow() {
  m_logic.m_sFirst = m_first->CurrentText();
  m_logic.m_sSecond = m_second->CurrentText();
  return true;
}

bool CPasswordDlg::ValidateData() {
  // Validate moves the step on itself, so the earlier value is kept to recognise the change from 0
  // to 1. On that change it returns false although the old password was accepted: the dialog stays
  // open, the boxes are rewritten from the logic object and the second one appears. A later true
  // closes it.
  const int before = m_logic.m_nStep;
  int focus = 0;
  if (m_logic.Validate(&focus)) return true;
  if (before == 0 && m_logic.m_nStep == 1) {
    m_second->Show();
    m_second->Enable();
    m_label1->SetLabel(vy::ToWx("输入口令："));
    m_label2->Show();
    TransferDataToWindow();
    Layout();
  }
  // Comes after the second box is shown and enabled, as a hidden or disabled box cannot receive
  // the focus.
  if (wxWindow* w = FindWindow(focus)) w->SetFocus();
  return false;
}

// --- Commands ----------------------------------------------------------------------

void RunOperatorsDialog(CVyApp& app) {
  // The menu's rule is tested again: an accelerator may fire a greyed one.
  if (!app.IsAdministrator()) return;
  COperatorDlg dlg(app, app.m_session.GetDb(), static_cast<wxWindow*>(GetMainWindowHandle()));
  dlg.ShowModal();
}

void RunPasswordDialog(CVyApp& app) {
  // The dialog changes the password of the session's operator, so without a sign-in there is no
  // one to change it for.
  if (!app.m_session.IsSignedIn()) return;
  CPasswordDlg dlg(app.m_session.GetDb(), app.m_session.GetOperatorNo(), static_cast<wxWindow*>(GetMainWindowHandle()));
  dlg.ShowModal();
}
