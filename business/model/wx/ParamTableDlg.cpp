/*
 * Edits the parameter tables, one class of table per dialog, with the class number choosing
 * columns, captions, control ids and permitted commands. The dialog owns the CDlParamSheet, which
 * loads, checks and saves rows; the list holds a reference to it and shows what it returns. A
 * change of version, kind or band is therefore first made in the sheet, and then the list is
 * filled again. CParamItemDlg edits the values of one row as text. The sheet is opened in
 * ShowModal before the window appears and closed in OnCancel.
 */
#include "business/model/wx/ParamTableDlg.h"

#include <wx/button.h>
#include <wx/combobox.h>
#include <wx/menu.h>
#include <wx/sizer.h>
#include <wx/stattext.h>

#include <algorithm>

#include "business/model/DlModules.h"
#include "business/model/DlRecBase.h"
#include "common/AppAccess.h"
#include "common/StrUtil.h"
#include "platform/text/wx/WxText.h"
#include "platform/ui/Message.h"
#include "res/CommandIds.h"
#include "res/ControlIds.h"

// --- CParamTableList ---------------------------------------------------------------

CParamTableList::CParamTableList(CDlParamSheet& sheet, wxWindow* parent, int id)
    : CVyListCtrl(parent, id, wxDefaultPosition, wxSize(560, 300),
                  wxLC_REPORT | wxLC_SINGLE_SEL | wxLC_HRULES | wxLC_VRULES),
      m_sheet(sheet) {
  // Bound for the plain command number and for its menu id, as the entry added in
  // PrepareContextMenu carries the latter.
  for (int c : {ID_SHEET_VERSIONS, vyid::ToMenuId(ID_SHEET_VERSIONS)})
    Bind(wxEVT_MENU, [this](wxCommandEvent&) { ChooseSheet(); }, c);
  // Enter on a row opens it; the dialog would move on to the next control.
  Bind(wxEVT_CHAR_HOOK, [this](wxKeyEvent& e) {
    const int key = e.GetKeyCode();
    if ((key != WXK_RETURN && key != WXK_NUMPAD_ENTER) || e.HasAnyModifiers()) {
      // Without Skip the hook would swallow all other keys, such as the arrows. Enter together
      // with a modifier key is passed on too.
      e.Skip();
      return;
    }
    OnItemOpen();
  });
}

std::string CParamTableList::GetListName() const {
  CVyDatabase* db = DlSessionDb();
  return db ? db->GetDatabaseName() : std::string();
}

// Text columns are aligned left and the rest right. For kSheetDnbDl columns 0 and 1 are left and
// column 2 is right; for other classes only column 0 is left. kSheetElPrice differs: everything is
// left except column 2, which is centred.
int CParamTableList::GetColumnFormat(int column) const {
  if (m_sheet.m_nClass == kSheetElPrice) return column == 2 ? wxLIST_FORMAT_CENTRE : wxLIST_FORMAT_LEFT;
  if (column == 0 || (m_sheet.m_nClass == kSheetDnbDl && column == 1)) return wxLIST_FORMAT_LEFT;
  return wxLIST_FORMAT_RIGHT;
}

// Needed when the columns themselves may change; when only the rows differ, FillList is enough.
void CParamTableList::Rebuild() {
  DeleteAllItems();
  DeleteAllColumns();
  std::vector<int> widths;
  std::vector<std::string> titles;
  m_sheet.Columns(widths, titles);
  InsertColumns(widths, titles);
  FillList();
}

void CParamTableList::FillList() {
  DeleteAllItems();
  for (const DlRow& r : m_sheet.LoadRows()) AppendItem(r);
}

void CParamTableList::SelectAt(long item) {
  const long n = GetItemCount();
  if (n == 0) return;
  // After the last row was deleted its index is one too high: index 4 with 4 rows left becomes 3.
  // For a row further up, the index now belongs to the row that moved into its place.
  if (item >= n) item = n - 1;
  const int both = wxLIST_STATE_SELECTED | wxLIST_STATE_FOCUSED;
  SetItemState(item, both, both);
  EnsureVisible(item);
}

// Rebuilds a row from the displayed texts, one per column in column order. This is the form in
// which deleting and the item dialog receive it.
DlRow CParamTableList::GetRow(long item) const {
  DlRow r;
  for (int c = 0; c < GetColumnCount(); ++c) r.push_back(GetItemString(item, c));
  return r;
}

void CParamTableList::PrepareContextMenu(wxMenu* menu) {
  const DlParamEditorSpec* e = FindDlParamEditor(m_sheet.m_nClass);
  size_t pos = 0;
  // The version entry goes directly above "add". This has to happen before the removal below,
  // which may take "add" away and with it the position.
  if (menu->FindChildItem(vyid::ToMenuId(ID_ITEM_ADD), &pos) && e)
    menu->Insert(pos, vyid::ToMenuId(ID_SHEET_VERSIONS), vy::ToWx(e->versionText));
  std::vector<int> gone = {ID_EDIT_CUT, ID_EDIT_COPY, ID_EDIT_PASTE};
  if (e && !e->canAdd) gone.push_back(ID_ITEM_ADD);
  // Destroy deletes the menu item, whereas Remove would only detach it and leave its ownership
  // here.
  for (int id : gone)
    if (menu->FindItem(vyid::ToMenuId(id))) menu->Destroy(vyid::ToMenuId(id));
}

bool CParamTableList::AllowCommand(int command) {
  return DlParamListAllows(m_sheet.m_nClass, command, IsEditable(), GetSelectedItemCount(),
                           static_cast<bool>(GetDlVersionChooser()));
}

void CParamTableList::OnItemAdd() {
  if (!IsCommandEnabled(ID_ITEM_ADD)) return;
  DlRow start;
  // A selected row supplies the starting values for the new one. With no selection the dialog gets
  // a null pointer instead.
  if (GetSelectedItemCount() > 0) start = GetRow(GetFirstSelected());
  // One dialog object serves all rounds: its OnInitDialog writes m_values back into the edits,
  // which is how the last entries reappear.
  CParamItemDlg dlg(m_sheet, start.empty() ? nullptr : &start, true, std::string(), wxGetTopLevelParent(this));
  // Shown again with the values typed last until Cancel.
  while (dlg.ShowModal() == wxID_OK) {
    FillList();
    if (!dlg.m_values.empty()) SelectItemByText(dlg.m_values[0]);
  }
}

void CParamTableList::OnItemOpen() {
  if (IsCommandEnabled(ID_ITEM_OPEN)) OnItemModify();
}

void CParamTableList::OnItemModify() {
  if (!IsCommandEnabled(ID_ITEM_MODIFY)) return;
  const DlRow row = GetRow(GetFirstSelected());
  const bool meter = m_sheet.m_nClass == kSheetDnbDl;
  // A kSheetDnbDl row is identified by its first cell, which is passed on as kno and used to find
  // the row again. For the other classes kno is empty and the first edited value is searched, as
  // it may differ from the old one.
  const std::string kno = meter ? row[0] : std::string();
  CParamItemDlg dlg(m_sheet, &row, false, kno, wxGetTopLevelParent(this));
  if (dlg.ShowModal() != wxID_OK) return;
  FillList();
  SelectItemByText(meter ? kno : dlg.m_values[0]);
}

void CParamTableList::OnItemDelete() {
  if (!IsCommandEnabled(ID_ITEM_DELETE) || GetSelectedItemCount() != 1) return;
  const long i = GetFirstSelected();
  m_sheet.DeleteRow(GetRow(i));
  FillList();
  SelectAt(i);
}

void CParamTableList::ChooseSheet() {
  const DlVersionChooser& choose = GetDlVersionChooser();
  if (!choose) return;
  // The chooser works on a copy, so giving up the choice leaves the sheet as it is. The list and
  // the month label are renewed only after ShowSheet has accepted the new version.
  CDirSheetRec chosen = m_sheet.m_sheet;
  if (!choose(m_sheet.m_nClass, m_sheet.m_sheet.T, chosen)) return;
  if (!m_sheet.ShowSheet(chosen)) return;
  FillList();
  SheetChanged();
}

void CParamTableList::SheetChanged() {
  // The cast gives null when the list sits in another kind of window, and then there is no label
  // to update.
  if (auto* dlg = dynamic_cast<CParamTableDlg*>(wxGetTopLevelParent(this))) dlg->UpdateMonth();
}

// --- CParamTableDlg ----------------------------------------------------------------

namespace {
CParamTableList* MakeList(CDlParamSheet& sheet, wxWindow* parent) {
  return new CParamTableList(sheet, parent, FindDlParamEditor(sheet.m_nClass)->listId);
}
}  // namespace

CParamTableDlg::CParamTableDlg(int cl, wxWindow* parent) : CParamTableDlg(cl, parent, MakeList) {}

// The class must have an editor entry, since dialog id, caption and list id are taken from it. The
// list comes from a function passed in because a virtual call made during this constructor would
// not reach a derived class.
CParamTableDlg::CParamTableDlg(int cl, wxWindow* parent, CParamTableList* (*makeList)(CDlParamSheet&, wxWindow*))
    : CVyDlg(FindDlParamEditor(cl)->dialogId, parent, 128, vy::ToWx(FindDlParamEditor(cl)->caption)),
      m_sheet(cl) {
  Build(makeList(m_sheet, this));
}

void CParamTableDlg::Build(CParamTableList* list) {
  m_list = list;
  const DlParamEditorSpec* e = FindDlParamEditor(m_sheet.m_nClass);
  std::vector<int> widths;
  std::vector<std::string> titles;
  m_sheet.Columns(widths, titles);
  // Column widths plus 24 pixels, but at least 560: columns of 450 give 474 and so 560, columns of
  // 600 give 624.
  int width = 24;
  for (int w : widths) width += w;
  m_list->SetMinSize(wxSize(std::max(width, 560), 300));
  auto* head = new wxBoxSizer(wxHORIZONTAL);
  head->Add(new wxStaticText(this, wxID_ANY, vy::ToWx("启用时间：")), 0, wxALIGN_CENTER_VERTICAL);
  m_month = new wxStaticText(this, e->monthId, wxString(), wxDefaultPosition, wxSize(110, -1));
  head->Add(m_month, 0, wxALIGN_CENTER_VERTICAL | wxRIGHT, 20);
  // Only two classes have a selector, a kind or a band; for the others the label is null and no
  // box is built, which OnInitDialog checks through m_selector.
  const char* selectorLabel = m_sheet.m_nClass == kSheetBh1          ? "&L.类别："
                              : m_sheet.m_nClass == kSheetLLiPercent ? "力率档次："
                                                                     : nullptr;
  if (selectorLabel) {
    const int id = m_sheet.m_nClass == kSheetBh1 ? IDC_PARAM_KIND : IDC_PARAM_BAND;
    head->Add(new wxStaticText(this, wxID_ANY, vy::ToWx(selectorLabel)), 0, wxALIGN_CENTER_VERTICAL | wxRIGHT, 4);
    m_selector = new wxComboBox(this, id, wxString(), wxDefaultPosition, wxSize(200, -1), 0, nullptr, wxCB_READONLY);
    head->Add(m_selector, 0, wxALIGN_CENTER_VERTICAL);
    m_selector->Bind(wxEVT_COMBOBOX_CLOSEUP, &CParamTableDlg::HandleSelector, this);
    m_selector->Bind(wxEVT_COMBOBOX, &CParamTableDlg::HandleSelector, this);
  }
  auto* top = new wxBoxSizer(wxVERTICAL);
  top->Add(head, 0, wxALL, 10);
  top->Add(m_list, 1, wxLEFT | wxRIGHT | wxEXPAND, 10);
  top->Add(new wxButton(this, wxID_CANCEL, vy::ToWx("&X.关闭")), 0, wxALIGN_RIGHT | wxALL, 10);
  SetSizerAndFit(top);
}

int CParamTableDlg::ShowModal() {
  // Opened first, because OnInitDialog already takes bands and rows from the sheet. If opening
  // fails, the caller gets Cancel without seeing a window.
  if (!m_sheet.Open()) return wxID_CANCEL;
  return CVyDlg::ShowModal();
}

void CParamTableDlg::OnInitDialog() {
  CVyDlg::OnInitDialog();
  if (m_selector) {
    const std::vector<std::string>& items = m_sheet.m_nClass == kSheetBh1 ? DlTransformerKinds() : m_sheet.m_bands;
    for (const std::string& s : items) m_selector->Append(vy::ToWx(s));
    const int first = m_sheet.m_nClass == kSheetBh1 ? m_sheet.m_nKind : DlDefaultBand(m_sheet.m_bands);
    // SetSelection raises no event, so HandleSelector does not run here. The rows loaded below
    // follow the kind or band that the sheet already holds.
    if (!items.empty()) m_selector->SetSelection(first);
  }
  m_list->InitList();
  m_list->Rebuild();
  UpdateMonth();
}

void CParamTableDlg::UpdateMonth() {
  if (!m_sheet.m_sheet.T.empty()) m_month->SetLabel(vy::ToWx(m_sheet.MonthText()));
}

void CParamTableDlg::HandleSelector(wxCommandEvent&) {
  const int i = m_selector->GetSelection();
  if (i < 0) return;
  if (m_sheet.m_nClass == kSheetBh1) {
    // Both combo box events arrive here, and the second one for the same pick finds the kind
    // unchanged and stops.
    if (i == m_sheet.m_nKind) return;
    m_sheet.m_nKind = i;
    // The columns are rebuilt along with the rows for a new kind; a new band further down changes
    // only the rows.
    m_list->Rebuild();
    return;
  }
  const std::string text = vy::FromWx(m_selector->GetString(unsigned(i)));
  // The current band is turned into text for the comparison, so picking the band already shown
  // loads nothing.
  if (text == DlRealText(m_sheet.m_dBand, 0, 0)) return;
  m_sheet.m_dBand = StrToDouble(text);
  m_list->FillList();
}

// The dialog's only button carries wxID_CANCEL, so this is the regular way out and the place to
// close what ShowModal opened.
void CParamTableDlg::OnCancel() {
  m_sheet.Close();
  CVyDlg::OnCancel();
}

// --- CParamItemDlg -----------------------------------------------------------------

CParamItemDlg::CParamItemDlg(const CDlParamSheet& sheet, const DlRow* listRow, bool fresh, const std::string& kno,
                             wxWindow* parent)
    : CVyItemDlg(IDD_PARAM_ROW, parent, 128),
      m_sheet(sheet), m_bFresh(fresh), m_sKno(kno), m_spec(sheet.RowEditor(kno)) {
  // The caption comes from m_spec, which is initialised after the base class, so it cannot be
  // passed to the base constructor.
  SetTitle(vy::ToWx(m_spec.caption));
  // m_old keeps the values as they were at the start while m_values follows the edits. SaveRow
  // receives both, which lets it tell the old row from the new one.
  m_old = m_values = sheet.EditValues(listRow);
  // Only the rows a table needs are built: the window is as short as they
  // leave it.
  auto* grid = new wxFlexGridSizer(2, 6, 8);
  for (const DlRowField& f : m_spec.fields) {
    grid->Add(new wxStaticText(this, wxID_ANY, vy::ToWx(f.label), wxDefaultPosition, wxSize(120, -1),
                               wxALIGN_RIGHT | wxST_NO_AUTORESIZE),
              0, wxALIGN_CENTER_VERTICAL);
    auto* e = new CVyEdit(this, f.id, wxString(), wxDefaultPosition, wxSize(120, -1));
    e->Enable(f.enabled);
    // Edit i belongs to field i of m_spec and to value i of m_values. OnInitDialog, both transfers
    // and the focus after a refusal depend on this order.
    m_edits.push_back(e);
    grid->Add(e);
  }
  auto* buttons = new wxBoxSizer(wxVERTICAL);
  buttons->Add(new wxButton(this, wxID_OK, vy::ToWx("&S.确认")), 0, wxBOTTOM, 6);
  buttons->Add(new wxButton(this, wxID_CANCEL, vy::ToWx("&X.取消")));
  auto* top = new wxBoxSizer(wxHORIZONTAL);
  top->Add(grid, 1, wxALL, 12);
  top->Add(buttons, 0, wxALL, 12);
  SetSizerAndFit(top);
}

void CParamItemDlg::OnInitDialog() {
  CVyItemDlg::OnInitDialog();
  for (size_t i = 0; i < m_edits.size(); ++i) {
    const DlRowField& f = m_spec.fields[i];
    // The input rules are set before the values are written into the edits. The lines below take
    // the first edit for granted, so a row editor needs at least one field.
    m_edits[i]->SetInputClass(f.inputClass, f.limit1, f.limit2);
  }
  TransferDataToWindow();
  m_edits.front()->SetFocus();
  m_edits.front()->SelectAll();
}

bool CParamItemDlg::TransferDataToWindow() {
  // Matches the values to the edits before indexing: two values for three edits leave the third
  // edit empty.
  m_values.resize(m_edits.size());
  for (size_t i = 0; i < m_edits.size(); ++i) m_edits[i]->ChangeValue(vy::ToWx(m_values[i]));
  return true;
}

bool CParamItemDlg::TransferDataFromWindow() {
  m_values.resize(m_edits.size());
  for (size_t i = 0; i < m_edits.size(); ++i) m_values[i] = m_edits[i]->CurrentText();
  return true;
}

// Checks and saves m_values, so TransferDataFromWindow has to run first. The refusal names the
// field by its index; a negative index means no particular field and is tested before the cast to
// size_t, which would turn it into a huge number.
bool CParamItemDlg::ValidateData() {
  const DlRowRefusal r = m_sheet.CheckRow(m_values);
  if (!r.ok()) {
    vy::ui::MessageBox(r.message, vy::ui::Buttons::Ok, vy::ui::Icon::Stop);
    if (r.field >= 0 && size_t(r.field) < m_edits.size()) m_edits[size_t(r.field)]->SetFocus();
    return false;
  }
  // A refused write has shown its message; the typed values stay.
  return m_sheet.SaveRow(m_old, m_values, m_bFresh, m_sKno);
}
