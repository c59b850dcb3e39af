/*
 * Walks a tree of codes one level at a time, with m_strCurrent naming the code whose children are
 * listed. The list passes its commands to the dialog, after PreCommand has agreed. The dialog then
 * changes m_strCurrent or the data, calls LoadLevel to refill the list, and selects rows again by
 * their text, because row numbers do not survive a reload. Data access is left to virtual hooks.
 */
#include "controls/wx/VyCodeListDlg.h"

#include <wx/clipbrd.h>
#include <wx/menu.h>
#include <wx/sizer.h>

#include "common/VyDatabase.h"
#include "controls/VyCodeList.h"
#include "controls/wx/VyBusyWnd.h"
#include "controls/wx/VyProgressWnd.h"
#include "platform/text/Gbk.h"
#include "platform/text/wx/WxText.h"
#include "platform/ui/Message.h"
#include "res/CommandIds.h"
#include "res/ControlIds.h"

// --- CVyCodeList ---

CVyCodeList::CVyCodeList(CVyCodeListDlg* dlg, wxWindowID id)
    : CVyListCtrl(dlg, id, wxDefaultPosition, wxSize(360, 240), wxLC_REPORT | wxLC_HRULES | wxLC_VRULES),
      m_dlg(dlg) {
  // A double click opens only when the dialog allows it: OnItemOpen asks.
}

void CVyCodeList::CopyToClipboard(bool cut) { m_dlg->CopyToClipboard(cut); }
int CVyCodeList::ReadClipboard(std::vector<std::string>& texts, bool* cut) { return m_dlg->ReadClipboard(texts, cut); }

void CVyCodeList::PrepareContextMenu(wxMenu* menu) {
  // Back, forward and a separator before 剪切.
  size_t pos = 0;
  const wxMenuItemList& items = menu->GetMenuItems();
  // Without a cut entry pos stays 0 and the new entries go to the top of the menu.
  for (size_t i = 0; i < items.GetCount(); ++i)
    if (items[i]->GetId() == vyid::ToMenuId(ID_EDIT_CUT)) pos = i;
  menu->Insert(pos, vyid::ToMenuId(ID_ITEM_PREVIOUS), vy::ToWx("后退(&X)\t←"));
  menu->Insert(pos + 1, vyid::ToMenuId(ID_ITEM_NEXT), vy::ToWx("前进(&I)\t→"));
  menu->InsertSeparator(pos + 2);
  m_dlg->PrepareListContextMenu(menu);
}

// Column 0 must hold the code, since all selection and data calls work from that text.
std::string CVyCodeList::SelectedCode() const {
  const long i = GetFirstSelected();
  return i < 0 ? std::string() : GetItemString(i, 0);
}

std::vector<std::string> CVyCodeList::SelectedCodes() const {
  std::vector<long> items;
  GetSelectedItems(items);
  std::vector<std::string> codes;
  for (long i : items) codes.push_back(GetItemString(i, 0));
  return codes;
}

void CVyCodeList::SelectFirst() {
  if (GetItemCount() == 0) return;
  EnsureVisible(0);
  SetItemState(0, wxLIST_STATE_SELECTED | wxLIST_STATE_FOCUSED, wxLIST_STATE_SELECTED | wxLIST_STATE_FOCUSED);
}

bool CVyCodeList::AllowCommand(int command) {
  const int selected = GetSelectedItemCount();
  // HasSubCodes is asked for a single selection only; with none or several rows sub is false
  // without a call.
  const bool sub = selected == 1 && m_dlg->HasSubCodes(SelectedCode());
  return CodeListCommandRule(command, selected, m_dlg->m_strCurrent, sub) && m_dlg->AllowListCommand(command);
}

int CVyCodeList::GetClipboardFormat() const { return m_dlg->GetClipboardFormat(); }
// Paste compares this name with the clipboard's source name to tell whether codes come from the
// same database.
std::string CVyCodeList::GetListName() const {
  CVyDatabase* db = m_dlg->GetDatabase();
  return db && db->IsOpen() ? db->GetDatabaseName() : std::string();
}
int CVyCodeList::GetColumnFormat(int column) const { return m_dlg->GetColumnFormat(column); }
void CVyCodeList::GetIcons(std::vector<wxBitmap>& icons) { m_dlg->GetIcons(icons); }

void CVyCodeList::OnItemAdd() {
  if (m_dlg->PreCommand(ID_ITEM_ADD)) m_dlg->Add();
}
void CVyCodeList::OnItemOpen() {
  if (m_dlg->PreCommand(ID_ITEM_OPEN)) m_dlg->Open();
}
void CVyCodeList::OnItemModify() {
  if (m_dlg->PreCommand(ID_ITEM_MODIFY)) m_dlg->Modify();
}
void CVyCodeList::OnItemDelete() {
  if (m_dlg->PreCommand(ID_ITEM_DELETE)) m_dlg->Delete();
}
void CVyCodeList::OnEditCut() {
  if (m_dlg->PreCommand(ID_EDIT_CUT)) m_dlg->CopyToClipboard(true);
}
void CVyCodeList::OnEditCopy() {
  if (m_dlg->PreCommand(ID_EDIT_COPY)) m_dlg->CopyToClipboard(false);
}
void CVyCodeList::OnEditPaste() {
  if (m_dlg->PreCommand(ID_EDIT_PASTE)) m_dlg->Paste();
}
void CVyCodeList::OnPrevious() {
  if (m_dlg->PreCommand(ID_ITEM_PREVIOUS) && IsCommandEnabled(ID_ITEM_PREVIOUS)) m_dlg->Back();
}
void CVyCodeList::OnNext() {
  if (m_dlg->PreCommand(ID_ITEM_NEXT) && IsCommandEnabled(ID_ITEM_NEXT)) m_dlg->Forward();
}

// --- CVyCodeListDlg ---

CVyCodeListDlg::CVyCodeListDlg(int dialogId, int listId, CVyDatabase* db, int mode, wxWindow* parent)
    : CVyDlg(dialogId, parent), m_nListId(listId), m_nMode(mode), m_db(db) {
  m_list = new CVyCodeList(this, listId);
  auto* top = new wxBoxSizer(wxVERTICAL);
  top->Add(m_list, 1, wxEXPAND | wxALL, 6);
  SetSizerAndFit(top);
}

void CVyCodeListDlg::OnInitDialog() {
  CVyBusyWnd busy;
  CVyDlg::OnInitDialog();
  OnBeforeInit();
  m_list->InitList();
  DefineColumns();
  std::string select;
  if (!m_strCurrent.empty()) {
    if (!CodeExists(m_strCurrent)) {
      m_strCurrent.clear();
    } else if (!(m_nMode == 1 && !IsLowestLevel(m_strCurrent))) {
      // A start code is normally shown selected among its siblings, so it is kept here before
      // m_strCurrent moves up to its parent. In mode 1 a code that is not lowest-level stays
      // current instead, and the list opens on the codes below it.
      select = m_strCurrent;
      m_strCurrent = GetParentCode(m_strCurrent);
    }
  }
  LoadLevel();
  if (!select.empty())
    m_list->SelectItemByText(select);
  else
    m_list->SelectFirst();
  OnAfterInit();
  m_list->SetFocus();
}

void CVyCodeListDlg::OnOK() {
  if (PreCommand(ID_ITEM_OPEN)) Open();
}

void CVyCodeListDlg::Back() {
  if (m_strCurrent.empty()) return;
  const std::string parent = GetParentCode(m_strCurrent);
  // A code that is its own parent has nowhere to go back to, so the list is left as it is.
  if (parent == m_strCurrent) return;
  const std::string left = m_strCurrent;
  m_strCurrent = parent;
  LoadLevel();
  // Selecting the code just left lets the user go forward into it again at once.
  m_list->SelectItemByText(left);
}

void CVyCodeListDlg::Forward() {
  const std::string code = m_list->SelectedCode();
  if (code.empty()) return;
  m_strCurrent = code;
  LoadLevel();
  m_list->SelectFirst();
}

void CVyCodeListDlg::Open() {
  if (m_list->GetSelectedItemCount() != 1) return;
  const std::string code = m_list->SelectedCode();
  // IsLowestLevel is called in mode 1 only; in the other modes that argument is false.
  switch (CodeOpenAction(m_nMode, m_nMode == 1 && IsLowestLevel(code), HasSubCodes(code))) {
    case VyCodeOpen::Pick:
      m_strCurrent = code;
      OnCodeSelected();
      break;
    case VyCodeOpen::Forward:
      m_list->SendCommand(ID_ITEM_NEXT);
      break;
    case VyCodeOpen::Nothing:
      break;
  }
}

void CVyCodeListDlg::Add() {
  std::string code = m_list->SelectedCode();
  // Adding repeats until EditCode returns false. The code goes both ways: it starts as the
  // selected one, comes back as the one added, and then seeds the next round.
  while (EditCode(code, true)) {
    LoadLevel();
    m_list->SelectItemByText(code);
  }
}

void CVyCodeListDlg::Modify() {
  if (m_list->GetSelectedItemCount() != 1) return;
  std::string code = m_list->SelectedCode();
  if (EditCode(code, false)) {
    LoadLevel();
    // EditCode may have changed the code, so the returned value is looked up, not the old one.
    m_list->SelectItemByText(code);
  }
}

void CVyCodeListDlg::Delete() {
  std::vector<std::string> codes = m_list->SelectedCodes();
  if (codes.empty()) return;
  // Noted before LoadLevel rebuilds the list; it is needed when every selected code gets deleted.
  const long noted = m_list->GetFirstSelected();
  if (!vy::ui::AskYesNo("真的要删除吗？")) return;
  bool deleted = false;
  // Running backwards keeps the indices still to come valid while entries are erased. What remains
  // are the refused codes: with A, B and C selected and B refused, C and A are deleted and B is
  // selected again below.
  for (size_t i = codes.size(); i-- > 0;) {
    if (!CanDeleteCode(codes[i])) continue;
    DeleteCode(codes[i]);
    codes.erase(codes.begin() + long(i));
    deleted = true;
  }
  if (!deleted) return;
  LoadLevel();
  if (!codes.empty()) {
    m_list->SelectItemsByTexts(codes);
    return;
  }
  const int i = CodeDeleteReselect(int(noted), m_list->GetItemCount());
  if (i >= 0) {
    m_list->EnsureVisible(i);
    m_list->SetItemState(i, wxLIST_STATE_SELECTED | wxLIST_STATE_FOCUSED,
                         wxLIST_STATE_SELECTED | wxLIST_STATE_FOCUSED);
  } else if (!m_strCurrent.empty()) {
    // With no row left to select, the view moves up to the parent and selects the code whose level
    // was just left.
    const std::string left = m_strCurrent;
    m_strCurrent = GetParentCode(m_strCurrent);
    LoadLevel();
    m_list->SelectItemByText(left);
  }
}

void CVyCodeListDlg::Paste() {
  std::vector<std::string> codes;
  bool cut = false;
  if (ReadClipboard(codes, &cut) == 0) return;
  const std::string source = m_list->m_strSourceName;
  const std::string listName = m_list->GetListName();
  if (source != listName) cut = false;  // codes of another database are copied, never moved
  // Pasting gives the current code children, so it would no longer be lowest-level while existing
  // references rely on that.
  if (IsLowestLevel(m_strCurrent) && IsCodeUsed(m_strCurrent)) {
    vy::ui::MessageBox("该项为最低级且已被引用，不能在此粘贴！");
    return;
  }
  // Stays closed unless the codes come from another database. It is declared here because the move
  // callback keeps a pointer to it until PasteCodes returns.
  CVyDatabase other;
  CVyDatabase* sourceDb = m_db;
  if (vy::GbkUpper(source) != vy::GbkUpper(listName)) {
    // The name comes from the clipboard: only a year database of this
    // server is opened.
    if (!m_db || !AcceptPasteSource(source, [this](const std::string& n) { return DatabaseExists(m_db, n) > 0; }))
      return;
    try {
      // Only the database name is replaced, so the rest of the dialog's own connection settings
      // carry over.
      vy::sql::ConnectParts parts = vy::sql::ParseConnect(m_db->GetConnect());
      parts.database = source;
      if (!other.OpenEx(vy::sql::FormatConnect(parts))) return;
    } catch (const vy::sql::SqlError&) {
      return;
    }
    sourceDb = &other;
  }
  CVyProgressWnd progress(this);
  // The paste does not depend on the progress window: if it cannot be created, p.step stays unset.
  const bool shown = progress.Create(int(codes.size()), this);
  if (shown) progress.ShowProgress();
  // PasteCodes gets everything it needs from the dialog through these callbacks, so the derived
  // dialog's hooks decide parents and moves. They capture this and locals, so p must not outlive
  // the call.
  VyCodePaste p;
  p.current = m_strCurrent;
  p.separator = m_strSeparator;
  p.parentOf = [this](const std::string& c) { return GetParentCode(c); };
  p.canMoveCodes = [this] { return CanMoveCodes(); };
  p.move = [this, sourceDb](const std::string& code, std::string& target, bool moving) {
    return MoveCode(sourceDb, code, target, moving);
  };
  if (shown) p.step = [&progress] { progress.Step(); };
  const std::vector<std::string> pasted = PasteCodes(p, codes, cut);
  if (shown) progress.HideProgress();
  // Closed only after PasteCodes has returned, because MoveCode is given this database as its
  // source.
  if (other.IsOpen()) other.Close();
  // A cut is good for one paste: emptying the clipboard keeps the same codes from being moved
  // twice. Copied codes stay available.
  if (cut && wxTheClipboard->Open()) {
    wxTheClipboard->Clear();
    wxTheClipboard->Close();
  }
  if (!pasted.empty()) {
    LoadLevel();
    m_list->SelectItemsByTexts(pasted);
  }
}
