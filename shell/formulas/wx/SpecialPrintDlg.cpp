/*
 * Maintains the fields and the paper size of the special print items. The choice in the item combo
 * box is turned into a code that the list keeps in m_nCode, where the list's commands and the
 * dialog's paper methods read it; a negative code stands for no item. Field changes go through
 * CVyPrintFieldDlg, which stores them itself, and the list is then filled anew from the database.
 * The paper size has its own editing state, during which the item box and the list are locked.
 */
#include "shell/formulas/wx/SpecialPrintDlg.h"

#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/combobox.h>
#include <wx/dc.h>
#include <wx/menu.h>
#include <wx/sizer.h>
#include <wx/stattext.h>

#include <cstdio>

#include "common/StrUtil.h"
#include "common/VyDatabase.h"
#include "controls/VyPrintLayout.h"
#include "controls/wx/VyEdit.h"
#include "platform/text/Gbk.h"
#include "platform/text/wx/WxText.h"
#include "platform/ui/Message.h"
#include "res/CommandIds.h"
#include "res/ControlIds.h"
#include "shell/VyApp.h"
#include "shell/formulas/SpecialPrint.h"
#include "shell/formulas/wx/FormulaIcons.h"
#include "shell/formulas/wx/FormulaIds.h"

namespace {

// Lets the owning module store the defaults of an item.
void StoreItemDefaults(int code, CVyDatabase* db) {
  std::vector<int> codes;
  std::vector<std::string> names;
  if (CVyApp* app = GetApp()) app->GetSpecialPrintItems(0, code, &codes, &names, db);
}

// The position in this array is also the selection index in the face combo box. A change in its
// length must be matched in TransferDataToWindow, whose search loop counts to 4.
const char* const kFaces[] = {"宋体", "黑体", "楷体_GB2312", "仿宋_GB2312"};

}  // namespace

// --- The coordinate grid ----------------------------------------------------------------

void CVyCoordGridLayout::OnPrint(wxDC& dc, CVyPrintInfo& info) {
  // Grid coordinates are multiplied by the dots per unit and cut to whole dots: at 2.5 dots an x
  // of 101 gives 252. The two factors are kept apart because a printer's resolution may differ
  // between the directions.
  const double sx = info.DotsPerTenthX(), sy = info.DotsPerTenthY();
  dc.SetPen(*wxBLACK_PEN);
  // With a filled brush a square could hide lines drawn before it.
  dc.SetBrush(*wxTRANSPARENT_BRUSH);
  for (const VyGridSquare& s : CoordinateGridSquares())
    dc.DrawRectangle(int(s.x * sx), int(s.y * sy), int(s.size * sx), int(s.size * sy));
  dc.SetFont(MakePrintFont(dc, int(30 * sy), 400, false, false, "宋体"));
  dc.SetTextForeground(*wxBLACK);
  for (const VyGridLabel& l : CoordinateGridLabels()) dc.DrawText(vy::ToWx(l.text), int(l.x * sx), int(l.y * sy));
}

// --- The field list ---------------------------------------------------------------

CVyPrintFieldList::CVyPrintFieldList(wxWindow* parent, wxWindowID id, CVyDatabase* db)
    : CVyListCtrl(parent, id, wxDefaultPosition, wxSize(860, 280), wxLC_REPORT | wxLC_HRULES | wxLC_VRULES),
      m_pDB(db) {
  // The menu entries are inserted under the converted id, while the plain id is the command
  // itself; binding both lets the handler run for either.
  for (int c : {fmid::ID_PRINT_GRID, vyid::ToMenuId(fmid::ID_PRINT_GRID)})
    Bind(wxEVT_MENU, [this](wxCommandEvent&) { OnPrintGrid(); }, c);
  for (int c : {fmid::ID_RESTORE_DEFAULTS, vyid::ToMenuId(fmid::ID_RESTORE_DEFAULTS)})
    Bind(wxEVT_MENU, [this](wxCommandEvent&) { OnRestoreDefaults(); }, c);
}

void CVyPrintFieldList::FillList() {
  DeleteAllItems();
  if (m_nCode < 0) return;
  std::vector<CVyPrintField> fields;
  // An item without stored rows gets its defaults written first and is read again. This is tried
  // once per fill, so an item that still has none leaves the list empty.
  if (LoadPrintFieldRows(m_nCode, fields, m_pDB) == 0) {
    StoreItemDefaults(m_nCode, m_pDB);
    fields.clear();
    LoadPrintFieldRows(m_nCode, fields, m_pDB);
  }
  for (const CVyPrintField& f : fields) AppendItem(PrintFieldRowTexts(f), 0);
}

long CVyPrintFieldList::SelectNumber(int number) {
  const int both = wxLIST_STATE_SELECTED | wxLIST_STATE_FOCUSED;
  for (long i = 0; i < GetItemCount(); ++i) SetItemState(i, 0, both);
  return SelectItemByText(vy::Format("%d", number));
}

void CVyPrintFieldList::PrepareContextMenu(wxMenu* menu) {
  // Cut serves as the anchor and must still be in the menu here; once it is gone the entries would
  // land at the end. Each insertion goes directly in front of it, which gives the order grid,
  // defaults, separator.
  FormulaMenuInsertBefore(menu, ID_EDIT_CUT, fmid::ID_PRINT_GRID, "打印坐标图");
  FormulaMenuInsertBefore(menu, ID_EDIT_CUT, fmid::ID_RESTORE_DEFAULTS, "恢复默认值");
  FormulaMenuInsertBefore(menu, ID_EDIT_CUT, 0, nullptr);
  for (int c : {ID_EDIT_CUT, ID_EDIT_COPY, ID_EDIT_PASTE}) {
    // Looked up anew for each command, since a removal shifts the positions behind it.
    const int pos = FormulaMenuPosition(menu, c);
    if (pos >= 0) menu->Destroy(menu->FindItemByPosition(static_cast<size_t>(pos)));
  }
}

bool CVyPrintFieldList::AllowCommand(int command) {
  const long sel = GetFirstSelected();
  const int number = sel >= 0 ? StrToInt(GetItemString(sel, 0)) : -1;
  return SpecialListCommandAllowed(command, m_nCode, GetSelectedItemCount(), number);
}

std::string CVyPrintFieldList::GetListName() const {
  return m_pDB && m_pDB->IsOpen() ? m_pDB->GetDatabaseName() : std::string();
}

void CVyPrintFieldList::GetIcons(std::vector<wxBitmap>& icons) { icons.push_back(FormulaIcon(622)); }

void CVyPrintFieldList::OnItemAdd() {
  if (m_nCode < 0) return;
  // Holds the field stored last, so the next round opens with its name, font, position and width
  // already filled in; the dialog replaces just the number.
  CVyPrintField last;
  for (;;) {
    CVyPrintFieldDlg dlg(m_pDB, m_nCode, 0, true, last, wxGetTopLevelParent(this));
    if (dlg.ShowModal() != wxID_OK) break;
    last = dlg.m_field;
    FillList();
    SelectNumber(dlg.m_field.number);
  }
}

void CVyPrintFieldList::OnItemModify() {
  const long sel = GetFirstSelected();
  if (m_nCode < 0 || sel < 0) return;
  int number = 0;
  std::sscanf(GetItemString(sel, 0).c_str(), "%d", &number);
  // The empty field is a mere placeholder, since in modify mode the dialog loads the stored one by
  // number.
  CVyPrintFieldDlg dlg(m_pDB, m_nCode, number, false, CVyPrintField(), wxGetTopLevelParent(this));
  if (dlg.ShowModal() != wxID_OK) return;
  FillList();
  SelectNumber(dlg.m_field.number);
}

void CVyPrintFieldList::OnItemDelete() {
  const long sel = GetFirstSelected();
  if (m_nCode < 0 || sel < 0 || GetSelectedItemCount() != 1) return;
  // A refused deletion leaves the list and its selection untouched.
  if (!DeleteUserPrintField(m_pDB, m_nCode, StrToInt(GetItemString(sel, 0)))) return;
  FillList();
  if (GetItemCount() == 0) return;
  const long at = sel < GetItemCount() ? sel : GetItemCount() - 1;
  const int both = wxLIST_STATE_SELECTED | wxLIST_STATE_FOCUSED;
  EnsureVisible(at);
  SetItemState(at, both, both);
}

void CVyPrintFieldList::OnPrintGrid() {
  if (m_nCode < 0) return;
  CVyCoordGridLayout grid;
  grid.Print(vyid::ID_FILE_PRINT_DIRECT);
}

bool CVyPrintFieldList::PrintGridToPdf(const std::string& path) {
  if (m_nCode < 0) return false;
  CVyCoordGridLayout grid;
  return grid.PrintToPdf(path);
}

void CVyPrintFieldList::OnRestoreDefaults() {
  if (m_nCode < 0 || !vy::ui::AskYesNo("真的要恢复默认值值？")) return;
  // The defaults are stored first because FillList shows what the database holds.
  StoreItemDefaults(m_nCode, m_pDB);
  FillList();
}

// --- The dialog -----------------------------------------------------------------

CVySpecPrintDlg::CVySpecPrintDlg(CVyDatabase* db, wxWindow* parent)
    : CVyDlg(fmid::IDD_SPECIAL_PRINT, parent, 128, vy::ToWx("特殊打印设置")), m_pDB(db) {
  m_bEnterMovesOn = false;
  auto* top = new wxBoxSizer(wxVERTICAL);
  auto* row = new wxBoxSizer(wxHORIZONTAL);
  row->Add(new wxStaticText(this, wxID_STATIC, vy::ToWx("&L.打印项目：")), 0, wxALIGN_CENTER_VERTICAL | wxRIGHT, 4);
  m_items = new wxComboBox(this, fmid::IDC_SP_ITEM, wxString(), wxDefaultPosition, wxSize(220, -1), wxArrayString(),
                           wxCB_READONLY);
  row->Add(m_items, 0, wxRIGHT, 12);
  row->Add(new wxStaticText(this, wxID_STATIC, vy::ToWx("&P.纸张尺寸：")), 0, wxALIGN_CENTER_VERTICAL | wxRIGHT, 4);
  wxArrayString papers;
  for (const std::string& p : SpecialPaperEntries()) papers.Add(vy::ToWx(p));
  m_paper = new wxComboBox(this, fmid::IDC_SP_PAPER, wxString(), wxDefaultPosition, wxSize(200, -1), papers,
                           wxCB_DROPDOWN);
  row->Add(m_paper, 0, wxRIGHT, 6);
  m_paperButton = new wxButton(this, fmid::IDC_SP_PAPER_BUTTON, vy::ToWx("纸张"));
  m_paperCancel = new wxButton(this, fmid::IDC_SP_PAPER_CANCEL, vy::ToWx("取消"));
  row->Add(m_paperButton, 0, wxRIGHT, 6);
  row->Add(m_paperCancel, 0);
  top->Add(row, 0, wxALL, 8);
  m_list = new CVyPrintFieldList(this, fmid::IDC_SP_LIST, db);
  top->Add(m_list, 1, wxEXPAND | wxLEFT | wxRIGHT | wxBOTTOM, 8);
  SetSizerAndFit(top);
  SetEscapeId(wxID_CANCEL);
  Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { OnPaperButton(); }, fmid::IDC_SP_PAPER_BUTTON);
  Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { OnPaperCancel(); }, fmid::IDC_SP_PAPER_CANCEL);
  // Both events end in ReadItemCode, which ignores a code it already has, so a second event for
  // the same choice costs no refill.
  m_items->Bind(wxEVT_COMBOBOX, [this](wxCommandEvent&) { ReadItemCode(); });
  m_items->Bind(wxEVT_COMBOBOX_CLOSEUP, [this](wxCommandEvent&) { ReadItemCode(); });

  std::vector<int> codes;
  std::vector<std::string> names;
  if (CVyApp* app = GetApp()) app->GetSpecialPrintItems(0, -1, &codes, &names, db);
  // The two lists belong together by index, and the shorter one limits the loop. ReadItemCode
  // later gets the code back from the text built here.
  for (size_t i = 0; i < codes.size() && i < names.size(); ++i) m_items->Append(vy::ToWx(SpecialItemText(codes[i], names[i])));
  if (!m_items->IsListEmpty()) m_items->SetSelection(0);
  m_list->InitList();
  m_list->InsertColumns({60, 150, 120, 60, 60, 60, 60, 120, 150},
                        {"序号", "字域名称", "打印坐标", "字高", "字粗", "斜体", "下划线", "字样", "打印宽度"});
  m_list->m_nCode = -2;  // forces the first fill
  ReadItemCode();
  SetEditing(false);
}

void CVySpecPrintDlg::ReadItemCode() {
  const int sel = m_items->GetSelection();
  std::string text;
  if (sel != wxNOT_FOUND) text = vy::FromWx(m_items->GetString(static_cast<unsigned>(sel)));
  const int code = SpecialItemCode(sel == wxNOT_FOUND ? nullptr : &text);
  if (code == m_list->m_nCode) return;
  // Set before the two calls below, because both FillList and ShowPaper work from it.
  m_list->m_nCode = code;
  m_list->FillList();
  ShowPaper();
}

// Reads the stored size again on each call, which is also how Cancel discards typed text. Without
// an item the size of a fresh layout is shown. A size found among the known papers appears as that
// entry, another one as its own text.
void CVySpecPrintDlg::ShowPaper() {
  CVyPrintLayout layout;
  if (m_list->m_nCode >= 0) layout.LoadPaperSize(m_list->m_nCode, m_pDB);
  m_strPaper = SpecialPaperText(layout.m_nPaperWidth, layout.m_nPaperHeight);
  const int entry = FindPaperEntry(m_strPaper);
  m_paper->SetValue(vy::ToWx(entry >= 0 ? SpecialPaperEntries()[static_cast<size_t>(entry)] : m_strPaper));
}

// While the paper size is edited the item box and the list are disabled, so the user cannot switch
// to another item before the size is saved under m_nCode. Layout has to run because the cancel
// button comes and goes.
void CVySpecPrintDlg::SetEditing(bool editing) {
  m_bPaperEditing = editing;
  m_items->Enable(!editing);
  m_list->Enable(!editing);
  m_paper->Enable(editing);
  m_paperCancel->Enable(editing);
  m_paperCancel->Show(editing);
  m_paperButton->SetLabel(vy::ToWx(editing ? "确认" : "纸张"));
  Layout();
}

// The first click opens the editing state, the second one checks and stores the text. Text that is
// refused leaves the state open with the focus on the box, and nothing is saved.
void CVySpecPrintDlg::OnPaperButton() {
  if (m_list->m_nCode <= 0) return;
  if (!m_bPaperEditing) {
    SetEditing(true);
    return;
  }
  int w = 0, h = 0;
  const std::string why = ParseSpecialPaper(vy::FromWx(m_paper->GetValue()), &w, &h);
  if (!why.empty()) {
    vy::ui::Stop(why);
    m_paper->SetFocus();
    return;
  }
  CVyPrintLayout layout;
  layout.m_nPaperWidth = w;
  layout.m_nPaperHeight = h;
  layout.SavePaperSize(m_list->m_nCode, m_pDB);
  ShowPaper();
  SetEditing(false);
}

void CVySpecPrintDlg::OnPaperCancel() {
  if (!m_bPaperEditing) return;
  ShowPaper();
  SetEditing(false);
}

// The base method is not called, so OK opens the selected field for editing instead of closing the
// dialog; during paper editing it does nothing.
void CVySpecPrintDlg::OnOK() {
  if (!m_bPaperEditing) m_list->OnItemModify();
}

// --- The field dialog ------------------------------------------------------------

CVyPrintFieldDlg::CVyPrintFieldDlg(CVyDatabase* db, int code, int number, bool add, const CVyPrintField& field,
                                   wxWindow* parent)
    : CVyItemDlg(fmid::IDD_PRINT_FIELD, parent, 128, vy::ToWx(add ? "增加打印字域" : "修改打印字域属性")),
      m_field(field),
      m_nNumber(number),
      m_pDB(db),
      m_nCode(code),
      m_bAdd(add) {
  auto* grid = new wxFlexGridSizer(4, 6, 6);
  // The order of this table is the index into m_edits that the transfer and validation code uses:
  // 0 number, 1 name, 2 and 3 the position, 4 height, 5 weight, 6 width. With four grid columns,
  // two pairs of label and edit share a row.
  struct EditSpec {
    const char* label;
    int id;
    const char* cls;
    int l1, l2;
  } specs[] = {
      {"序  号：", fmid::IDC_PF_NUMBER, "NUMBER 1", 4, 0},
      {"字域名：", fmid::IDC_PF_NAME, "MDBSTRING", 50, -1},
      {"打印位置坐标：水平", fmid::IDC_PF_X, "NUMBER 1", 5, 0},
      {"垂直", fmid::IDC_PF_Y, "NUMBER 1", 5, 0},
      {"字  高：", fmid::IDC_PF_HEIGHT, "NUMBER 1", 4, 0},
      {"字粗：", fmid::IDC_PF_WEIGHT, "NUMBER 100 900", 3, 0},
      {"打印宽度(字符数)：", fmid::IDC_PF_WIDTH, "NUMBER 0", 3, 0},
  };
  for (int i = 0; i < 7; ++i) {
    grid->Add(new wxStaticText(this, wxID_STATIC, vy::ToWx(specs[i].label)), 0, wxALIGN_CENTER_VERTICAL);
    m_edits[i] = new CVyEdit(this, specs[i].id, wxString(), wxDefaultPosition, wxSize(i == 1 ? 200 : 80, -1));
    m_edits[i]->SetInputClass(specs[i].cls, specs[i].l1, specs[i].l2);
    grid->Add(m_edits[i], 0);
  }
  grid->Add(new wxStaticText(this, wxID_STATIC, vy::ToWx("字样名：")), 0, wxALIGN_CENTER_VERTICAL);
  wxArrayString faces;
  for (const char* f : kFaces) faces.Add(vy::ToWx(f));
  m_face = new wxComboBox(this, fmid::IDC_PF_FACE, wxString(), wxDefaultPosition, wxSize(140, -1), faces, wxCB_READONLY);
  grid->Add(m_face, 0);
  m_italic = new wxCheckBox(this, fmid::IDC_PF_ITALIC, vy::ToWx("斜体"));
  m_underline = new wxCheckBox(this, fmid::IDC_PF_UNDERLINE, vy::ToWx("下划线"));
  grid->Add(m_italic, 0);
  grid->Add(m_underline, 0);
  auto* top = new wxBoxSizer(wxVERTICAL);
  top->Add(grid, 1, wxEXPAND | wxALL, 8);
  auto* buttons = new wxBoxSizer(wxHORIZONTAL);
  buttons->Add(new wxButton(this, wxID_OK, vy::ToWx("&S.确认")), 0, wxRIGHT, 6);
  buttons->Add(new wxButton(this, wxID_CANCEL, vy::ToWx("&X.取消")), 0);
  top->Add(buttons, 0, wxALIGN_RIGHT | wxRIGHT | wxBOTTOM, 8);
  SetSizerAndFit(top);
  SetEscapeId(wxID_CANCEL);

  // Adding keeps the values of the field passed in and changes just its number; modifying
  // overwrites them from the database, where a result of 0 is taken as a missing field.
  if (add) {
    m_field.number = NextPrintFieldNumber(db, code);
  } else if (m_field.Load(code, number, db) == 0) {
    m_bMissing = true;
  }
  m_nNumber = add ? m_field.number : number;
}

int CVyPrintFieldDlg::ShowModal() {
  if (m_bMissing) {
    vy::ui::MessageBox("该字域不存在！");
    return wxID_CANCEL;
  }
  return CVyItemDlg::ShowModal();
}

bool CVyPrintFieldDlg::TransferDataToWindow() {
  const CVyPrintField& f = m_field;
  // The 0 at index 1 only holds the place of the name, which is a string and is put in by the
  // loop.
  const int values[] = {f.number, 0, f.x, f.y, f.fontHeight, f.weight, f.width};
  for (int i = 0; i < 7; ++i) m_edits[i]->ChangeValue(vy::ToWx(i == 1 ? f.name : vy::Format("%d", values[i])));
  // A face that is not in kFaces leaves the box without a selection, and ValidateData then keeps
  // the default face of a new CVyPrintField.
  m_face->SetSelection(wxNOT_FOUND);
  for (unsigned i = 0; i < 4; ++i)
    if (f.faceName == kFaces[i]) m_face->SetSelection(static_cast<int>(i));
  m_italic->SetValue(f.italic != 0);
  m_underline->SetValue(f.underline != 0);
  // A module's own field keeps its number and name.
  const bool own = f.number < CVyPrintField::kUserFieldFirst && !m_bAdd;
  m_edits[0]->SetEditable(!own);
  m_edits[1]->SetEditable(!own);
  if (own) m_edits[2]->SetFocus();
  return true;
}

bool CVyPrintFieldDlg::ValidateData() {
  auto number = [this](int i) {
    // sscanf leaves v at 0 when the text does not begin with a number, so an empty edit counts as
    // 0.
    int v = 0;
    std::sscanf(m_edits[i]->CurrentText().c_str(), "%d", &v);
    return v;
  };
  CVyPrintField f;
  f.number = number(0);
  f.name = m_edits[1]->CurrentText();
  f.x = number(2);
  f.y = number(3);
  f.fontHeight = number(4);
  f.weight = number(5);
  f.width = StrToInt(m_edits[6]->CurrentText());
  const int face = m_face->GetSelection();
  if (face != wxNOT_FOUND) f.faceName = kFaces[face];
  f.italic = m_italic->GetValue() ? 1 : 0;
  f.underline = m_underline->GetValue() ? 1 : 0;
  // m_nNumber is still the number the dialog was opened with, while f.number may be a new one
  // typed by the user. On a refusal m_field and m_nNumber stay as they were, so another try
  // addresses the same record.
  const std::string why = SavePrintFieldFrom(m_pDB, m_nCode, m_bAdd, m_nNumber, f);
  if (!why.empty()) {
    vy::ui::MessageBox(why);
    m_edits[0]->SetFocus();
    return false;
  }
  m_field = f;
  m_nNumber = f.number;
  return true;
}
