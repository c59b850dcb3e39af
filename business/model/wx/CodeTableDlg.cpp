/*
 * Shows a code table as a list in a dialog, either to maintain its rows (mode 0) or to pick one
 * for the caller. The list opens the item dialog to add or modify a row; that dialog checks and
 * stores the row itself, and the list then reloads from storage. Rows travel between these classes
 * as m_row, a vector of texts whose first element is the code. InstallCodeTableDialogs ties each
 * table's command to the maintaining form of the dialog.
 */
#include "business/model/wx/CodeTableDlg.h"

#include <wx/button.h>
#include <wx/menu.h>
#include <wx/sizer.h>
#include <wx/stattext.h>

#include "business/model/DlModules.h"
#include "business/model/DlRecBase.h"
#include "common/AppAccess.h"
#include "common/VyDatabase.h"
#include "controls/wx/VyIcons.h"
#include "platform/text/wx/WxText.h"
#include "platform/ui/Message.h"
#include "res/CommandIds.h"
#include "res/ControlIds.h"

namespace {

// The picture of a table's icon resource.
const char* TablePicture(int icon) {
  switch (icon) {
    case 606: return "branch";
    case 685: return "office";
    case 686: return "trade";
    case 683: return "bank";
    case 688: return "price";
    case 689: return "power-factor";
    case 682: return "transformer";
    case 684: return "meter";
    default: return "form";
  }
}

}  // namespace

// --- CCodeTableList ---------------------------------------------------------------

CCodeTableList::CCodeTableList(const DlCodeTable& table, int mode, wxWindow* parent)
    : CVyListCtrl(parent, IDC_CODE_LIST, wxDefaultPosition, wxSize(440, 300),
                  wxLC_REPORT | wxLC_SINGLE_SEL | wxLC_HRULES | wxLC_VRULES),
      m_table(table), m_nMode(mode) {}

std::string CCodeTableList::GetListName() const {
  CVyDatabase* db = DlSessionDb();
  return db ? db->GetDatabaseName() : std::string();
}

// Reloads the rows instead of patching the list, so what is shown is what was stored. An empty
// select requests no selection.
void CCodeTableList::FillList(const std::string& select) {
  DeleteAllItems();
  for (const auto& row : LoadDlCodeList(m_table)) AppendItem(row, 0);
  if (!select.empty()) SelectItemByText(select);
}

void CCodeTableList::GetIcons(std::vector<wxBitmap>& icons) { icons = {VyIcon(TablePicture(m_table.icon))}; }

void CCodeTableList::PrepareContextMenu(wxMenu* menu) {
  for (int id : {ID_EDIT_CUT, ID_EDIT_COPY, ID_EDIT_PASTE, ID_EDIT_SELECT_ALL})
    if (menu->FindItem(vyid::ToMenuId(id))) menu->Destroy(vyid::ToMenuId(id));
}

bool CCodeTableList::AllowCommand(int command) {
  return DlCodeListAllows(m_table, m_nMode, command, HasPermission(m_table.right));
}

// Adds rows one after another through a single dialog object until the user cancels. By the time
// ShowModal returns OK, the row has already been stored by the dialog's ValidateData.
void CCodeTableList::OnItemAdd() {
  CCodeItemDlg dlg(m_table, 1, std::string(), wxGetTopLevelParent(this));
  // A selected row gives its values to the first new one.
  if (GetSelectedItemCount() == 1) LoadDlCodeRow(m_table, GetItemString(GetFirstSelected(), 0), dlg.m_row);
  while (dlg.ShowModal() == wxID_OK) {
    // The first text is the new row's code, so the refilled list selects that row behind the
    // dialog.
    FillList(dlg.m_row.empty() ? std::string() : dlg.m_row[0]);
    // Shown again with the values entered last beside the next code.
    if (m_table.kind != DlCodeTableKind::LLiDir && !dlg.m_row.empty()) dlg.m_row[0] = NextDlCode(m_table);
    dlg.TransferDataToWindow();
  }
}

// The old code is the key for the update. The list is refilled with the code from the dialog,
// since the user may have changed it.
void CCodeTableList::OnItemModify() {
  if (GetSelectedItemCount() != 1) return;
  CCodeItemDlg dlg(m_table, 0, GetItemString(GetFirstSelected(), 0), wxGetTopLevelParent(this));
  if (dlg.ShowModal() != wxID_OK) return;
  FillList(dlg.m_row.empty() ? std::string() : dlg.m_row[0]);
}

void CCodeTableList::OnItemOpen() {
  if (m_nMode == 0) {
    OnItemModify();
    return;
  }
  // In a picker, opening a row acts like pressing the confirm button, so it goes through the
  // dialog's own OK handling and ValidateData.
  wxCommandEvent ok(wxEVT_BUTTON, wxID_OK);
  if (wxWindow* dlg = wxGetTopLevelParent(this)) dlg->ProcessWindowEvent(ok);
}

void CCodeTableList::OnItemDelete() {
  if (GetSelectedItemCount() != 1) return;
  const long i = GetFirstSelected();
  // A refused deletion leaves the list and its selection as they were.
  if (!DeleteDlCodeRow(m_table, GetItemString(i, 0))) return;
  FillList();
  const long n = GetItemCount();
  if (n == 0) return;
  // Selects the row that moved into the gap, or the new last one: of five rows, deleting index 1
  // selects 1, and deleting index 4 selects 3.
  const long item = i >= n - 1 ? n - 1 : i;
  const int both = wxLIST_STATE_SELECTED | wxLIST_STATE_FOCUSED;
  SetItemState(item, both, both);
  EnsureVisible(item);
}

// --- CCodeTableDlg ----------------------------------------------------------------

CCodeTableDlg::CCodeTableDlg(DlCodeTableKind kind, int mode, wxWindow* parent)
    : CVyDlg(IDD_CODE_LIST, parent, 128, vy::ToWx(FindDlCodeTable(kind)->caption)),
      m_table(*FindDlCodeTable(kind)), m_nMode(mode) {
  // The list is a child window, so wxWidgets destroys it with the dialog and no delete is needed.
  m_list = new CCodeTableList(m_table, mode, this);
  auto* buttons = new wxBoxSizer(wxHORIZONTAL);
  auto* ok = new wxButton(this, wxID_OK, vy::ToWx(mode == 0 ? "&M.修改" : "&S.确认"));
  ok->SetDefault();
  buttons->Add(ok, 0, wxRIGHT, 8);
  buttons->Add(new wxButton(this, wxID_CANCEL, vy::ToWx(mode == 0 ? "&X.关闭" : "&X.取消")));
  auto* top = new wxBoxSizer(wxVERTICAL);
  top->Add(m_list, 1, wxALL | wxEXPAND, 10);
  top->Add(buttons, 0, wxALIGN_RIGHT | wxLEFT | wxRIGHT | wxBOTTOM, 10);
  SetSizerAndFit(top);
}

void CCodeTableDlg::OnInitDialog() {
  CVyDlg::OnInitDialog();
  m_list->InitList();
  std::vector<std::string> titles(m_table.titles.begin(), m_table.titles.end());
  // The columns have to exist before FillList puts texts into them.
  m_list->InsertColumns(m_table.widths, titles);
  // A picker of trades shows the caller's current one.
  m_list->FillList(m_table.kind == DlCodeTableKind::UserClass && !m_row.empty() ? m_row[0] : std::string());
}

// When maintaining, the OK button means modify: it opens the item dialog and returns false so that
// the table stays open. When picking, exactly one row must be selected, and its values are left in
// m_row for the caller.
bool CCodeTableDlg::ValidateData() {
  if (m_nMode == 0) {
    m_list->OnItemModify();
    return false;
  }
  if (m_list->GetSelectedItemCount() != 1) return false;
  return LoadDlCodeRow(m_table, m_list->GetItemString(m_list->GetFirstSelected(), 0), m_row);
}

// --- CCodeItemDlg -----------------------------------------------------------------

CCodeItemDlg::CCodeItemDlg(const DlCodeTable& table, int mode, const std::string& oldCode, wxWindow* parent)
    : CVyItemDlg(table.itemTemplate, parent, 128,
                 vy::ToWx(mode == 1 ? DlCodeAddCaption(table) : DlCodeModifyCaption(table))),
      m_table(table), m_nMode(mode), m_sOldCode(oldCode) {
  auto* grid = new wxFlexGridSizer(2, 6, 8);
  // Box i, edit i and m_row[i] belong together; the transfers and the focus on a refused box rely
  // on this order.
  for (const auto& b : table.boxes) {
    grid->Add(new wxStaticText(this, wxID_ANY, vy::ToWx(b.label)), 0, wxALIGN_CENTER_VERTICAL);
    auto* e = new CVyEdit(this, b.id, wxString(), wxDefaultPosition, wxSize(b.width, -1));
    m_edits.push_back(e);
    grid->Add(e);
  }
  auto* buttons = new wxBoxSizer(wxVERTICAL);
  buttons->Add(new wxButton(this, wxID_OK, vy::ToWx("&S.确认")), 0, wxBOTTOM, 6);
  buttons->Add(new wxButton(this, wxID_CANCEL, vy::ToWx(table.itemTemplate == 964 ? "&X.取消" : "&x.取消")));
  auto* top = new wxBoxSizer(wxHORIZONTAL);
  top->Add(grid, 1, wxALL, 12);
  top->Add(buttons, 0, wxALL, 12);
  SetSizerAndFit(top);
}

void CCodeItemDlg::OnInitDialog() {
  CVyItemDlg::OnInitDialog();
  for (size_t i = 0; i < m_edits.size(); ++i) {
    const DlCodeBox& b = m_table.boxes[i];
    m_edits[i]->SetInputClass(b.inputClass, DlCodeBoxLimit(b), b.limit2);
  }
  if (m_nMode == 1) {
    // The resize keeps values that OnItemAdd copied from a selected row; only the code is replaced
    // by the next one. The LLiDir table gets no proposed code, so a copied one stays.
    m_row.resize(m_table.boxes.size());
    if (m_table.kind != DlCodeTableKind::LLiDir) m_row[0] = NextDlCode(m_table);
  } else {
    LoadDlCodeRow(m_table, m_sOldCode, m_row);
  }
  // The base initialisation ran before m_row was filled, so the edits are filled here.
  TransferDataToWindow();
  // front() requires the table to define at least one box.
  m_edits.front()->SetFocus();
  m_edits.front()->SelectAll();
}

bool CCodeItemDlg::TransferDataToWindow() {
  m_row.resize(m_edits.size());
  // ChangeValue, unlike SetValue, sends no text-changed event, so filling the boxes does not look
  // like typing.
  for (size_t i = 0; i < m_edits.size(); ++i) m_edits[i]->ChangeValue(vy::ToWx(m_row[i]));
  return true;
}

bool CCodeItemDlg::TransferDataFromWindow() {
  m_row.resize(m_edits.size());
  for (size_t i = 0; i < m_edits.size(); ++i) m_row[i] = m_edits[i]->CurrentText();
  return true;
}

// Storing is tried only after the check passes, and either step can refuse. A refusal shows its
// message and moves the focus to the box it names; an index outside the edits leaves the focus
// alone.
bool CCodeItemDlg::ValidateData() {
  DlCodeRefusal r = CheckDlCodeRow(m_table, m_row);
  if (r.ok()) r = StoreDlCodeRow(m_table, m_nMode == 1, m_row, m_sOldCode);
  if (r.ok()) return true;
  vy::ui::MessageBox(r.message, vy::ui::Buttons::Ok, vy::ui::Icon::Stop);
  if (r.box >= 0 && size_t(r.box) < m_edits.size()) m_edits[size_t(r.box)]->SetFocus();
  return false;
}

void InstallCodeTableDialogs() {
  for (const auto& t : DlCodeTables()) {
    // The action runs long after this loop, so it captures the kind by value and builds a fresh
    // dialog on each call.
    const DlCodeTableKind kind = t.kind;
    SetDlSetupAction(t.command, [kind] {
      CCodeTableDlg dlg(kind, 0, nullptr);
      dlg.ShowModal();
    });
  }
}
