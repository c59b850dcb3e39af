/*
 * Shows the dated versions of one table class and lets the operator choose, start, move or delete
 * one. The start month is typed into a text box laid over the row: BeginEdit places it, EndEdit
 * takes its text and hides it, and FinishEdit, run later from the event loop, checks the month and
 * stores it or undoes the row. m_editItem is the shared state: while it is 0 or more, the list
 * refuses its commands and the dialog refuses OK. On OK the dialog leaves the chosen version in
 * m_sheet, and closing may also end as OK when the caller has to switch to another version.
 */
#include "business/model/wx/VersionDlg.h"

#include <wx/button.h>
#include <wx/menu.h>
#include <wx/sizer.h>

#include <ctime>

#include "business/model/DlRecBase.h"
#include "business/model/DlVersion.h"
#include "platform/text/Gbk.h"
#include "platform/text/wx/WxText.h"
#include "res/CommandIds.h"

namespace {

// tm_year counts from 1900 and tm_mon from 0, so March 2024 gives (124 + 1900) * 100 + 2 + 1 =
// 202403.
std::string ThisMonth() {
  const std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  return vy::Format("%d", (local.tm_year + 1900) * 100 + local.tm_mon + 1);
}

}  // namespace

// --- CVyVersionList ---------------------------------------------------------------

CVyVersionList::CVyVersionList(int cl, wxWindow* parent)
    : CVyListCtrl(parent, IDC_VERSION_LIST, wxDefaultPosition, wxSize(320, 240),
                  wxLC_REPORT | wxLC_SINGLE_SEL | wxLC_HRULES | wxLC_VRULES),
      m_nClass(cl) {
  // The rows are drawn by a child window of the list, which gets the clicks.
  Bind(wxEVT_LEFT_DOWN, &CVyVersionList::HandleLeftDown, this);
  for (wxWindow* child : GetChildren()) child->Bind(wxEVT_LEFT_DOWN, &CVyVersionList::HandleLeftDown, this);
}

void CVyVersionList::FillList() {
  DeleteAllItems();
  std::vector<CDirSheetRec> list;
  CDirSheetRec::LoadList(m_nClass, list);
  for (const auto& r : list) AppendItem({r.T, r.OPNO});
}

void CVyVersionList::PrepareContextMenu(wxMenu* menu) {
  for (int id : {ID_EDIT_CUT, ID_EDIT_COPY, ID_EDIT_PASTE, ID_EDIT_SELECT_ALL})
    if (menu->FindItem(id)) menu->Destroy(id);
}

bool CVyVersionList::AllowCommand(int command) {
  // A command during editing could move or delete the row under the text box, so none is allowed.
  if (IsEditing()) return false;
  DlVersionListState s;
  s.rows = GetItemCount();
  s.selected = GetSelectedItemCount();
  const long first = GetFirstSelected();
  // True only when a single row is selected and it is the last: with 4 rows that is row 3. An
  // empty list has no selection and gives false.
  s.lastSelected = s.selected == 1 && first == s.rows - 1;
  if (first >= 0) s.selectedOpno = vy::TrimRight(GetItemString(first, 1));
  return DlVersionListAllows(m_nClass, command, s, DlVersionHasRight(m_nClass));
}

void CVyVersionList::SelectOnly(long item) {
  const int both = wxLIST_STATE_SELECTED | wxLIST_STATE_FOCUSED;
  // The mask covers both states, so every other row loses its selection and focus in the same
  // pass.
  for (long i = 0; i < GetItemCount(); ++i) SetItemState(i, i == item ? both : 0, both);
  EnsureVisible(item);
}

void CVyVersionList::OnItemAdd() {
  if (!AllowCommand(ID_ITEM_ADD)) return;
  // The row stands in the list with an empty month until FinishEdit has stored the version; if
  // that fails, the row is deleted again.
  const long item = AppendItem({std::string(), DlOperatorNo()});
  SelectOnly(item);
  BeginEdit(item, ThisMonth(), true);
}

void CVyVersionList::OnItemModify() {
  if (!AllowCommand(ID_ITEM_MODIFY)) return;
  const long item = GetFirstSelected();
  BeginEdit(item, GetItemString(item, 0), false);
}

void CVyVersionList::OnItemOpen() {
  // Opening a row acts as a press of the dialog's OK button, so it goes through the same checks.
  wxCommandEvent ok(wxEVT_BUTTON, wxID_OK);
  if (wxWindow* dlg = wxGetTopLevelParent(this)) dlg->ProcessWindowEvent(ok);
}

void CVyVersionList::OnItemDelete() {
  if (!AllowCommand(ID_ITEM_DELETE)) return;
  const long last = GetItemCount() - 1;
  if (!DeleteDlVersion(m_nClass, GetItemString(last, 0))) return;
  FillList();
  if (GetItemCount() > 0) SelectOnly(GetItemCount() - 1);
}

void CVyVersionList::HandleLeftDown(wxMouseEvent& e) {
  // A click on the selected row's start month edits it, as a label edit
  // would, while 修改 applies.
  auto* from = dynamic_cast<wxWindow*>(e.GetEventObject());
  // The event's position is relative to the window that was clicked; one from a child goes through
  // screen coordinates to become relative to the list, as the cell rectangle is.
  const wxPoint at = from && from != this ? ScreenToClient(from->ClientToScreen(e.GetPosition())) : e.GetPosition();
  const long item = GetFirstSelected();
  wxRect first;
  if (item >= 0 && !IsEditing() && GetSubItemRect(item, 0, first) && first.Contains(at) &&
      AllowCommand(ID_ITEM_MODIFY)) {
    BeginEdit(item, GetItemString(item, 0), false);
    return;
  }
  // Passed on so that the list can still select rows; a click that starts editing is used up
  // above.
  e.Skip();
}

void CVyVersionList::BeginEdit(long item, const std::string& text, bool newRow) {
  if (item < 0 || IsEditing()) return;
  wxRect r;
  GetSubItemRect(item, 0, r);
  // The box is made at the first editing and kept; later ones only move it over the row, so its
  // handlers are bound once.
  if (!m_edit) {
    m_edit = new wxTextCtrl(this, wxID_ANY, wxString(), r.GetPosition(), r.GetSize(), wxTE_PROCESS_ENTER);
    m_edit->SetMaxLength(6);
    // Enter and Esc end the editing here, before the dialog sees them.
    m_edit->Bind(wxEVT_CHAR_HOOK, [this](wxKeyEvent& e) {
      const int k = e.GetKeyCode();
      if (k == WXK_RETURN || k == WXK_NUMPAD_ENTER || k == WXK_ESCAPE)
        EndEdit();
      else
        e.Skip();
    });
    m_edit->Bind(wxEVT_TEXT_ENTER, [this](wxCommandEvent&) { EndEdit(); });
    m_edit->Bind(wxEVT_KILL_FOCUS, [this](wxFocusEvent& e) {
      e.Skip();
      EndEdit();
    });
  } else {
    m_edit->SetSize(r);
  }
  m_editItem = item;
  m_bNewRow = newRow;
  m_edit->ChangeValue(vy::ToWx(text));
  m_edit->Show();
  m_edit->SetFocus();
  m_edit->SelectAll();
}

void CVyVersionList::EndEdit() {
  if (!IsEditing()) return;
  const long item = m_editItem;
  const bool newRow = m_bNewRow;
  const std::string month = vy::FromWx(m_edit->GetValue());
  // Cleared before hiding: a hidden box loses the focus, and its handler calls EndEdit again,
  // which then returns at the first check instead of handing the text on twice.
  m_editItem = -1;
  m_edit->Hide();
  // The questions and messages come after the box's own event is done.
  CallAfter([this, item, newRow, month] { FinishEdit(item, newRow, month); });
}

void CVyVersionList::FinishEdit(long item, bool newRow, const std::string& month) {
  // This runs after EndEdit has returned, so the list may have been refilled with fewer rows
  // meanwhile.
  if (item < 0 || item >= GetItemCount()) return;
  SetFocus();
  // A refused month removes a row that was just added; an existing row simply keeps its old month.
  if (!CheckDlVersionMonth(month)) {
    if (newRow) DeleteItem(item);
    return;
  }
  const std::string opno = vy::TrimRight(GetItemString(item, 1));
  if (newRow) {
    if (StartDlVersion(m_nClass, month, opno))
      SetItem(item, 0, vy::ToWx(month));
    else
      DeleteItem(item);
    return;
  }
  // The month still in column 0 names the version to move, so the cell changes only after the move
  // succeeded.
  if (MoveDlVersion(m_nClass, GetItemString(item, 0), month, opno)) SetItem(item, 0, vy::ToWx(month));
}

// --- CVyVersionDlg ----------------------------------------------------------------

CVyVersionDlg::CVyVersionDlg(int cl, const std::string& preset, wxWindow* parent)
    : CVyDlg(IDD_VERSION, parent, 128, vy::ToWx(DlVersionCaption(cl))), m_nClass(cl), m_sPreset(preset) {
  m_sheet.T = preset;
  m_list = new CVyVersionList(cl, this);
  auto* buttons = new wxBoxSizer(wxHORIZONTAL);
  auto* ok = new wxButton(this, wxID_OK, vy::ToWx("&S.确认"));
  ok->SetDefault();
  buttons->Add(ok, 0, wxRIGHT, 8);
  buttons->Add(new wxButton(this, wxID_CANCEL, vy::ToWx("&X.取消")));
  auto* top = new wxBoxSizer(wxVERTICAL);
  top->Add(m_list, 1, wxALL | wxEXPAND, 10);
  top->Add(buttons, 0, wxALIGN_RIGHT | wxLEFT | wxRIGHT | wxBOTTOM, 10);
  SetSizerAndFit(top);
}

void CVyVersionDlg::OnInitDialog() {
  CVyDlg::OnInitDialog();
  m_list->InitList();
  m_list->InsertColumns({150, 150}, {"启用时间", "操作员"});
  m_list->FillList();
  const long n = m_list->GetItemCount();
  // Without a preset the last row is selected; with one, the row of that month, or none if it is
  // no longer listed.
  if (m_sPreset.empty()) {
    if (n > 0) {
      const int both = wxLIST_STATE_SELECTED | wxLIST_STATE_FOCUSED;
      m_list->SetItemState(n - 1, both, both);
      m_list->EnsureVisible(n - 1);
    }
  } else {
    for (long i = 0; i < n; ++i)
      if (m_list->GetItemString(i, 0) == m_sPreset) {
        m_list->SetItemState(i, wxLIST_STATE_SELECTED | wxLIST_STATE_FOCUSED,
                             wxLIST_STATE_SELECTED | wxLIST_STATE_FOCUSED);
        m_list->EnsureVisible(i);
      }
  }
}

bool CVyVersionDlg::ValidateData() {
  if (m_list->IsEditing() || m_list->GetSelectedItemCount() != 1) return false;
  // Loaded into a local record first, so a failed load leaves m_sheet as it was.
  CDirSheetRec r;
  if (!r.Load(m_nClass, m_list->GetItemString(m_list->GetFirstSelected(), 0))) return false;
  m_sheet = r;
  return true;
}

void CVyVersionDlg::OnCancel() {
  // The version the caller shows is gone: it switches to the latest one.
  const std::string latest = DlVersionOnClose(m_nClass, m_sPreset);
  // No version to switch to, or one that fails to load, ends as a plain cancel. Otherwise m_sheet
  // already holds the latest version and the dialog ends with OK, so the caller takes it over like
  // a chosen one.
  if (latest.empty() || !m_sheet.Load(m_nClass, latest)) {
    EndDialogWith(wxID_CANCEL);
    return;
  }
  m_list->SelectItemByText(latest);
  EndDialogWith(wxID_OK);
}
