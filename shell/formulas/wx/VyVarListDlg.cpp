/*
 * Shows a working copy of a variable table as list rows, edits it there, and hands the copy back
 * when the dialog is confirmed. The list control owns that copy: an edit changes the table first,
 * then rebuilds the rows from it, so a row number is also a table index. Changed() then tells the
 * dialog to recompute its buttons. The editor dialog gets a pointer to the same table to check
 * names against, but leaves its values in its own members; the list stores them after wxID_OK.
 */
#include "shell/formulas/wx/VyVarListDlg.h"

#include <wx/button.h>
#include <wx/menu.h>
#include <wx/radiobut.h>
#include <wx/sizer.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

#include <algorithm>

#include "common/AppAccess.h"
#include "common/VyDatabase.h"
#include "common/wx/Clipboard.h"
#include "controls/wx/VyEdit.h"
#include "platform/text/Gbk.h"
#include "platform/text/wx/WxText.h"
#include "platform/ui/Message.h"
#include "res/CommandIds.h"
#include "res/ControlIds.h"
#include "shell/formulas/VarList.h"
#include "shell/formulas/wx/FormulaIcons.h"
#include "shell/formulas/wx/FormulaIds.h"

// --- The list -------------------------------------------------------------------

CVyVarListCtrl::CVyVarListCtrl(wxWindow* parent, wxWindowID id)
    : CVyListCtrl(parent, id, wxDefaultPosition, wxSize(680, 260), wxLC_REPORT | wxLC_HRULES | wxLC_VRULES) {
  // The command is bound under its own id and under the menu form of that id, so OnDefaults runs
  // whichever of the two an event carries.
  for (int id2 : {fmid::ID_VAR_DEFAULTS, vyid::ToMenuId(fmid::ID_VAR_DEFAULTS)})
    Bind(wxEVT_MENU, [this](wxCommandEvent&) { OnDefaults(); }, id2);
  // One user action can raise several of these events. The callback recomputes the button states
  // from the list, so repeated calls give the same result. Skip() lets the control's own handling
  // go on.
  Bind(wxEVT_LIST_ITEM_SELECTED, [this](wxListEvent& e) { Changed(), e.Skip(); });
  Bind(wxEVT_LIST_ITEM_DESELECTED, [this](wxListEvent& e) { Changed(), e.Skip(); });
  Bind(wxEVT_KEY_UP, [this](wxKeyEvent& e) { Changed(), e.Skip(); });
  Bind(wxEVT_LEFT_UP, [this](wxMouseEvent& e) { Changed(), e.Skip(); });
}

// Row i shows m_items[i], and modify, delete and copy depend on that. Rebuilding loses the
// selection, so callers that want one set it afterwards. The columns are name, expression, type
// text and note; OnItemAdd reads 1 to 3 back by number.
void CVyVarListCtrl::FillList() {
  DeleteAllItems();
  for (const auto& v : m_table.m_items) AppendItem({v.m_strVar, v.m_strExp, VarTypeText(v.m_nType), v.m_strNote}, 0);
}

// Clears selection and focus on the rows before setting them on one. An index outside the list
// leaves nothing selected, which also covers GetItemCount() - 1 giving -1 for an empty list.
void CVyVarListCtrl::SelectOnly(long item) {
  const int both = wxLIST_STATE_SELECTED | wxLIST_STATE_FOCUSED;
  for (long i = 0; i < GetItemCount(); ++i) SetItemState(i, 0, both);
  if (item < 0 || item >= GetItemCount()) return;
  EnsureVisible(item);
  SetItemState(item, both, both);
}

// Cut serves as the anchor for the new entries, so it is removed last. Its position is looked up
// after the insertions because they shift it; a negative position means the menu has no cut entry.
void CVyVarListCtrl::PrepareContextMenu(wxMenu* menu) {
  FormulaMenuInsertBefore(menu, ID_EDIT_CUT, fmid::ID_VAR_DEFAULTS, "取默认值");
  FormulaMenuInsertBefore(menu, ID_EDIT_CUT, 0, nullptr);
  const int cut = FormulaMenuPosition(menu, ID_EDIT_CUT);
  if (cut >= 0) menu->Destroy(menu->FindItemByPosition(static_cast<size_t>(cut)));
}

// Modify needs exactly one row, since the editor holds a single variable; delete and copy take
// several. Paste depends on the clipboard holding this list's own format, not on the selection.
bool CVyVarListCtrl::AllowCommand(int command) {
  const int selected = GetSelectedItemCount();
  switch (command) {
    case ID_ITEM_OPEN:
    case ID_ITEM_MODIFY: return selected == 1;
    case ID_ITEM_DELETE:
    case ID_EDIT_COPY: return selected >= 1;
    case ID_EDIT_CUT: return false;
    case ID_EDIT_PASTE: return IsClipboardFormatAvailable(kVarClipboardFormat);
    default: return true;
  }
}

int CVyVarListCtrl::GetClipboardFormat() const { return kVarClipboardFormat; }

std::string CVyVarListCtrl::GetListName() const {
  CVyDatabase* db = GetSessionDb();
  return db && db->IsOpen() ? db->GetDatabaseName() : std::string();
}

void CVyVarListCtrl::GetIcons(std::vector<wxBitmap>& icons) { icons.push_back(FormulaIcon(621)); }

// A selected row serves as a template: its expression, type and note are prefilled, while the name
// starts afresh as "#". The empty old name passed to the editor marks the variable as new. Add
// appends, so the new variable is the last row.
void CVyVarListCtrl::OnItemAdd() {
  CVyVarEditDlg dlg("新增变量", std::string(), &m_table, wxGetTopLevelParent(this));
  dlg.m_strName.assign(1, '#');
  const long sel = GetFirstSelected();
  if (sel >= 0) {
    dlg.m_strExp = GetItemString(sel, 1);
    dlg.SetType(GetItemString(sel, 2));
    dlg.m_strNote = GetItemString(sel, 3);
  }
  if (dlg.ShowModal() != wxID_OK) return;
  m_table.Add(CVyVarItem(dlg.m_strName, dlg.m_strExp, dlg.GetType(), dlg.m_strNote));
  FillList();
  SelectOnly(GetItemCount() - 1);
  Changed();
}

// Works on a copy of the entry, so a cancelled editor leaves the table as it was. The old name
// goes along so that validation can tell an unchanged name from a new one. SetAt replaces in
// place, which keeps the row number valid for SelectOnly.
void CVyVarListCtrl::OnItemModify() {
  const long sel = GetFirstSelected();
  if (sel < 0 || sel >= m_table.GetSize()) return;
  const CVyVarItem item = m_table.GetAt(static_cast<int>(sel));
  CVyVarEditDlg dlg("修改变量", item.m_strVar, &m_table, wxGetTopLevelParent(this));
  dlg.m_strName = item.m_strVar;
  dlg.m_strExp = item.m_strExp;
  dlg.m_strNote = item.m_strNote;
  dlg.SetType(VarTypeText(item.m_nType));
  if (dlg.ShowModal() != wxID_OK) return;
  m_table.SetAt(static_cast<int>(sel), CVyVarItem(dlg.m_strName, dlg.m_strExp, dlg.GetType(), dlg.m_strNote));
  FillList();
  SelectOnly(sel);
  Changed();
}

void CVyVarListCtrl::OnItemDelete() {
  std::vector<long> items;
  if (GetSelectedItems(items) == 0) return;
  // Erases from the highest index down, because an erase shifts the later entries. With rows 1 and
  // 3 selected, 3 goes first and index 1 still means the same variable. This relies on
  // GetSelectedItems giving rows in ascending order.
  for (auto it = items.rbegin(); it != items.rend(); ++it)
    if (*it < m_table.GetSize()) m_table.m_items.erase(m_table.m_items.begin() + *it);
  FillList();
  // Selects the row that moved into the first gap, or the last row if the gap was at the end:
  // deleting rows 3 and 4 of five leaves three, and min(3, 2) selects row 2.
  if (GetItemCount() > 0) SelectOnly(std::min<long>(items.front(), GetItemCount() - 1));
  Changed();
}

void CVyVarListCtrl::OnEditCopy() {
  std::vector<long> items;
  if (GetSelectedItems(items) == 0) return;
  std::vector<CVyVarItem> vars;
  for (long i : items)
    if (i < m_table.GetSize()) vars.push_back(m_table.GetAt(static_cast<int>(i)));
  PutClipboardText(MakeVarClipboardText(vars), kVarClipboardFormat, this);
}

// Handles the pasted variables one by one, so a refused or declined one does not stop the rest. An
// overwrite keeps the existing entry's place in the table and replaces its expression, type and
// note.
void CVyVarListCtrl::OnEditPaste() {
  std::string text;
  if (!GetClipboardText(text, kVarClipboardFormat, this)) return;
  for (const CVyVarItem& v : ParseVarClipboardText(text)) {
    m_pasteItem = v;
    // A variable that would not fit its stored columns is not taken in,
    // so nothing pasted is lost when the table is saved.
    if (std::string why = VarTooLongText(v); !why.empty()) {
      vy::ui::Stop(vy::Format("%s\n%s", v.m_strVar.c_str(), why.c_str()));
      continue;
    }
    // The search covers what this paste has already added: a name that occurs twice in the
    // clipboard is appended the first time and asked about the second. Names are compared exactly,
    // so upper and lower case differ.
    auto found = std::find_if(m_table.m_items.begin(), m_table.m_items.end(),
                              [&v](const CVyVarItem& x) { return x.m_strVar == v.m_strVar; });
    if (found == m_table.m_items.end()) {
      m_table.Add(v);
      continue;
    }
    if (vy::ui::MessageBox("变量“" + v.m_strVar + "”已存在，覆盖它吗？", vy::ui::Buttons::YesNo,
                           vy::ui::Icon::Warning, "黄牌警告：") != vy::ui::Answer::Yes)
      continue;
    found->m_strExp = v.m_strExp;
    found->m_nType = v.m_nType;
    found->m_strNote = v.m_strNote;
  }
  FillList();
  SelectOnly(GetItemCount() - 1);
  Changed();
}

void CVyVarListCtrl::OnSelectAll() {
  CVyListCtrl::OnSelectAll();
  Changed();
}

// Asks first only when there is something to lose. The table is emptied before SetDefaults so that
// no old variable stays beside the defaults. No row is selected afterwards, so Changed() turns
// modify and delete off.
void CVyVarListCtrl::OnDefaults() {
  if (m_table.GetSize() > 0 && !vy::ui::AskYesNo("取默认值时将先清除当前变量表，继续吗？")) return;
  m_table.m_items.clear();
  m_table.SetDefaults();
  FillList();
  Changed();
}

// --- The list dialog ------------------------------------------------------------

CVyVarListDlg::CVyVarListDlg(const CVyVarTable& table, wxWindow* parent)
    : CVyDlg(fmid::IDD_VAR_LIST, parent, 128, vy::ToWx("变量的增加、修改及删除")) {
  m_bEnterMovesOn = false;
  auto* top = new wxBoxSizer(wxVERTICAL);
  m_list = new CVyVarListCtrl(this, fmid::IDC_VAR_LIST);
  // The table is copied here, so edits do not reach the caller's table; the caller takes them from
  // m_result.
  m_list->m_table = table;
  top->Add(m_list, 1, wxEXPAND | wxALL, 8);
  auto* buttons = new wxBoxSizer(wxHORIZONTAL);
  auto* add = new wxButton(this, fmid::IDC_VAR_ADD, vy::ToWx("&A.新增"));
  m_modify = new wxButton(this, fmid::IDC_VAR_MODIFY, vy::ToWx("&M.修改"));
  m_delete = new wxButton(this, fmid::IDC_VAR_DELETE, vy::ToWx("&D.删除"));
  auto* ok = new wxButton(this, wxID_OK, vy::ToWx("&S.确认"));
  auto* cancel = new wxButton(this, wxID_CANCEL, vy::ToWx("&X. 取消"));
  for (wxButton* b : {add, m_modify, m_delete, ok, cancel}) buttons->Add(b, 0, wxLEFT, 6);
  top->Add(buttons, 0, wxALIGN_RIGHT | wxRIGHT | wxBOTTOM, 8);
  SetSizerAndFit(top);
  SetEscapeId(wxID_CANCEL);
  Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { m_list->OnItemAdd(); }, fmid::IDC_VAR_ADD);
  Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { m_list->OnItemModify(); }, fmid::IDC_VAR_MODIFY);
  Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { m_list->OnItemDelete(); }, fmid::IDC_VAR_DELETE);
  // The callback uses m_list and both buttons, so it is set after they exist. FillList does not
  // call Changed() itself, hence the explicit UpdateButtons at the end.
  m_list->m_onChange = [this] { UpdateButtons(); };
  m_list->InitList();
  m_list->InsertColumns({65, 400, 50, 160}, {"变量名", "公式", "类型", "说明"});
  m_list->FillList();
  UpdateButtons();
}

void CVyVarListDlg::OnInitDialog() {
  CVyDlg::OnInitDialog();
  UpdateButtons();
}

void CVyVarListDlg::UpdateButtons() {
  const int selected = m_list->GetSelectedItemCount();
  const bool empty = m_list->GetItemCount() == 0;
  m_modify->Enable(!empty && selected == 1);
  m_delete->Enable(!empty && selected >= 1);
}

// Refuses nothing, as entries were checked when they were added, edited or pasted; it is the point
// where the working copy becomes the result.
bool CVyVarListDlg::ValidateData() {
  m_result = m_list->m_table;
  return true;
}

// --- The editor -----------------------------------------------------------------

CVyVarEditDlg::CVyVarEditDlg(const std::string& caption, const std::string& oldName, const CVyVarTable* table,
                             wxWindow* parent)
    : CVyItemDlg(fmid::IDD_VAR_EDIT, parent, 128, vy::ToWx(caption)),
      m_strCaption(caption),
      m_strOldName(oldName),
      m_pTable(table) {
  auto* grid = new wxFlexGridSizer(2, 6, 6);
  grid->AddGrowableCol(1);
  // The grid has two columns, so a label must be followed by exactly one control or sizer; an
  // extra item would shift the rows below.
  auto label = [this, grid](const char* text) {
    grid->Add(new wxStaticText(this, wxID_STATIC, vy::ToWx(text)), 0, wxALIGN_CENTER_VERTICAL);
  };
  label("变量名:");
  m_name = new CVyEdit(this, fmid::IDC_VAR_NAME, wxString(), wxDefaultPosition, wxSize(120, -1));
  m_name->SetInputClass("STRING 0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ#abcdefghijklmnopqrstuvwxyz");
  grid->Add(m_name, 0);
  label("变量值:");
  m_exp = new wxTextCtrl(this, fmid::IDC_VAR_EXP, wxString(), wxDefaultPosition, wxSize(360, 90), wxTE_MULTILINE);
  grid->Add(m_exp, 1, wxEXPAND);
  label("类  型:");
  auto* types = new wxBoxSizer(wxHORIZONTAL);
  m_radio[0] = new wxRadioButton(this, fmid::IDC_VAR_STRING, vy::ToWx("字符"), wxDefaultPosition, wxDefaultSize,
                                 wxRB_GROUP);
  m_radio[1] = new wxRadioButton(this, fmid::IDC_VAR_NUMBER, vy::ToWx("数值"));
  m_radio[2] = new wxRadioButton(this, fmid::IDC_VAR_AUTO, vy::ToWx("自动"));
  for (int i = 0; i < 3; ++i) {
    types->Add(m_radio[i], 0, wxRIGHT, 12);
    // TransferDataFromWindow does not read the radio buttons, so these handlers are what carries
    // the user's choice to GetType. A click sets all three flags, leaving exactly one true.
    m_radio[i]->Bind(wxEVT_RADIOBUTTON, [this, i](wxCommandEvent&) {
      m_bString = i == 0, m_bNumber = i == 1, m_bAuto = i == 2;
    });
  }
  grid->Add(types, 0);
  label("说  明:");
  m_note = new CVyEdit(this, fmid::IDC_VAR_NOTE, wxString(), wxDefaultPosition, wxSize(360, -1));
  grid->Add(m_note, 1, wxEXPAND);
  auto* top = new wxBoxSizer(wxVERTICAL);
  top->Add(grid, 1, wxEXPAND | wxALL, 8);
  auto* buttons = new wxBoxSizer(wxHORIZONTAL);
  buttons->Add(new wxButton(this, fmid::IDC_VAR_OK, vy::ToWx("&S.确认")), 0, wxRIGHT, 6);
  buttons->Add(new wxButton(this, wxID_CANCEL, vy::ToWx("&X.取消")), 0);
  top->Add(buttons, 0, wxALIGN_RIGHT | wxRIGHT | wxBOTTOM, 8);
  SetSizerAndFit(top);
  SetEscapeId(wxID_CANCEL);
  // The confirm button has its own id instead of wxID_OK, so it must be tied to OnOK by hand.
  Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { OnOK(); }, fmid::IDC_VAR_OK);
}

void CVyVarEditDlg::OnInitDialog() {
  CVyItemDlg::OnInitDialog();
  SetTitle(vy::ToWx(m_strCaption));
}

// m_bAuto is not passed: the automatic type has to follow from both other flags being false.
int CVyVarEditDlg::GetType() const { return VarTypeFromFlags(m_bString, m_bNumber); }

void CVyVarEditDlg::SetType(const std::string& typeText) { VarFlagsFromText(typeText, &m_bString, &m_bNumber, &m_bAuto); }

bool CVyVarEditDlg::TransferDataToWindow() {
  m_name->ChangeValue(vy::ToWx(m_strName));
  m_exp->ChangeValue(vy::ToWx(m_strExp));
  m_note->ChangeValue(vy::ToWx(m_strNote));
  m_radio[0]->SetValue(m_bString);
  m_radio[1]->SetValue(m_bNumber);
  m_radio[2]->SetValue(m_bAuto);
  return true;
}

bool CVyVarEditDlg::TransferDataFromWindow() {
  m_strName = m_name->CurrentText();
  m_strExp = vy::FromWx(m_exp->GetValue());
  m_strNote = m_note->CurrentText();
  return true;
}

// Checks the members, not the controls, so TransferDataFromWindow must have run before. An empty
// message means the entry is accepted, and a null table counts as an empty one.
bool CVyVarEditDlg::ValidateData() {
  static const CVyVarTable kNone;
  const std::string why =
      ValidateVarEdit(CVyVarItem(m_strName, m_strExp, GetType(), m_strNote), m_strOldName, m_pTable ? *m_pTable : kNone);
  if (why.empty()) return true;
  vy::ui::Stop(why);
  // The field to focus is found from the message text: a name message first, then one containing
  // "说明", otherwise the expression. Rewording a message can therefore move the focus elsewhere.
  if (VarEditMessageIsName(why))
    m_name->SetFocus();
  else if (why.find("说明") != std::string::npos)
    m_note->SetFocus();
  else
    m_exp->SetFocus();
  return false;
}
