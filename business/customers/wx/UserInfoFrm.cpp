/*
 * Runs the customer register: a search fills the document with customer numbers and version
 * numbers, the list pane shows each customer once, and the card pane shows one version of the
 * selected customer. A selection change goes from the list view to OnSelectionChanged, which
 * collects the versions, loads one through Requery and redraws the card. Menu commands pass
 * through RunCommand, and those that change customers mostly end in OnRefresh, which searches
 * again and refills the list. The frame must create the splitter and the card pane before the list
 * view's OnCreate runs, because the list is placed beside the card there.
 */
#include "business/customers/wx/UserInfoFrm.h"

#include <wx/accel.h>
#include <wx/app.h>
#include <wx/imaglist.h>
#include <wx/menu.h>
#include <wx/splitter.h>

#include <iterator>

#include "business/customers/CustomerCard.h"
#include "business/customers/wx/FindUserInfoDlg.h"
#include "business/customers/wx/UserLogDlg.h"
#include "business/customers/wx/UserSqlEditDlg.h"
#include "business/model/wx/DlDataType.h"
#include "controls/wx/VyBusyWnd.h"
#include "controls/wx/VyIcons.h"
#include "controls/wx/VyMenuEnable.h"
#include "forms/wx/CardView.h"
#include "forms/wx/VyDocTemplate.h"
#include "platform/text/Gbk.h"
#include "platform/text/wx/WxText.h"
#include "platform/ui/Message.h"
#include "res/CommandIds.h"
#include "res/ControlIds.h"
#include "shell/VyApp.h"

wxIMPLEMENT_DYNAMIC_CLASS(CUserInfoDoc, CVyCardDoc);
wxIMPLEMENT_DYNAMIC_CLASS(CUserInfoListView, wxView);

namespace {

constexpr int kDocProperties = 43405;

bool Confirm(const char* text) { return vy::ui::AskYesNo(text); }

wxWindow* DialogParent() { return wxTheApp ? wxTheApp->GetTopWindow() : nullptr; }

}  // namespace

// --- Document ---

CUserInfoDoc::CUserInfoDoc() {
  // An id of 0 stands for a separator and gets no handler. Menu state and execution both use
  // IsCommandEnabled, so they follow the same rule.
  for (int id : RegisterMenuCommands()) {
    if (id == 0) continue;
    Bind(wxEVT_MENU, [this, id](wxCommandEvent&) { RunCommand(id); }, vyid::ToMenuId(id));
    Bind(wxEVT_UPDATE_UI, [this, id](wxUpdateUIEvent& e) { e.Enable(IsCommandEnabled(id)); }, vyid::ToMenuId(id));
  }
}

// The destructor of wxView takes the view off its document, so a view that outlives this document
// must not keep the pointer.
CUserInfoDoc::~CUserInfoDoc() {
  // A list view left over (its frame did not come up) no longer has us.
  for (wxView* v : GetViewsVector())
    if (auto* list = wxDynamicCast(v, CUserInfoListView)) list->SetDocument(nullptr);
}

// Runs before the normal handlers. Returning true ends the processing, so the properties command
// stays grey and does nothing even if it is fired.
bool CUserInfoDoc::TryBefore(wxEvent& event) {
  const wxEventType t = event.GetEventType();
  if (t == wxEVT_UPDATE_UI && vyid::FromMenuId(event.GetId()) == kDocProperties) {
    static_cast<wxUpdateUIEvent&>(event).Enable(false);
    return true;
  }
  if (t == wxEVT_MENU && vyid::FromMenuId(event.GetId()) == kDocProperties) return true;
  return CVyCardDoc::TryBefore(event);
}

void CUserInfoDoc::InitQueryParams() {
  m_nIndex = 0;
  m_Layout.m_nScreenLeft = 10, m_Layout.m_nScreenTop = 0, m_Layout.m_nScreenRight = 10, m_Layout.m_nScreenBottom = 0;
  m_Layout.m_nScreenWidth = 685, m_Layout.m_nScreenHeight = 470;
  m_rec.Reset();
  m_pPopup = std::make_unique<wxMenu>();
  const RegisterQuery q = ReadRegisterQuery(QueryParams());
  m_nKind = q.kind, m_sText = q.text, m_nState = q.state, m_sCondition = q.condition, m_sStartMonth = q.startMonth;
}

// Returns false when the dialog is cancelled or nothing is found. The members and the stored query
// change as soon as the dialog is confirmed, so a search without a result is remembered too.
bool CUserInfoDoc::FetchRows(bool) {
  CFindUserInfoDlg dlg(DialogParent());
  dlg.m_nKind = m_nKind, dlg.m_sValue = m_sText, dlg.m_nState = m_nState, dlg.m_sCondition = m_sCondition;
  if (dlg.ShowModal() != wxID_OK) return false;
  m_nKind = dlg.m_nKind, m_sText = dlg.m_sValue, m_nState = dlg.m_nState, m_sCondition = dlg.m_sCondition;
  RegisterQuery q;
  q.kind = m_nKind, q.text = m_sText, q.state = m_nState, q.condition = m_sCondition;
  StoreRegisterSearch(q, QueryParams());
  // Kind 13 searches by the condition; the query stored just before still has the typed text.
  if (m_nKind == 13) m_sText = m_sCondition;
  int found = 0;
  {
    // The block ends the busy window before the message below can appear.
    CVyBusyWnd busy;
    found = FindCustomerVersions(m_nKind, m_sText, m_nState, m_hos, m_bcls);
  }
  if (found <= 0) {
    vy::ui::Stop("无适合条件的用户！");
    return false;
  }
  return true;
}

// Repeats the last search without the dialog. The number found is not checked, so an empty result
// gives no message here.
void CUserInfoDoc::Search() { FindCustomerVersions(m_nKind, m_sText, m_nState, m_hos, m_bcls); }

void CUserInfoDoc::BuildForm() { BuildCardLayout(m_Layout.m_Items); }

// Loads the version at m_nIndex for the customer in m_rec. Reset comes first so that no field of
// the previous version remains, and the number is carried across it. With versions {0, 1, 3} and
// index 2, BCl becomes 3. Without versions the card is filled from an empty record.
void CUserInfoDoc::Requery() {
  if (!m_versions.empty() && m_nIndex >= 0 && m_nIndex < static_cast<int>(m_versions.size())) {
    const std::string ho = m_rec.HO;
    m_rec.Reset();
    m_rec.HO = ho;
    m_rec.BCl = m_versions[m_nIndex];
    m_rec.LoadVersion();
  } else {
    m_rec.Reset();
  }
  FillCard();
}

void CUserInfoDoc::FillCard() { FillCardValues(m_rec, m_Layout.m_Items); }

// Compares only neighbours, so equal numbers must be adjacent: {"001", "001", "002"} gives {"001",
// "002"}.
std::vector<std::string> CUserInfoDoc::ListedCustomers() const {
  std::vector<std::string> out;
  for (const std::string& ho : m_hos)
    if (out.empty() || out.back() != ho) out.push_back(ho);
  return out;
}

// Only a single selected customer has a card; with none or several the versions are dropped and
// the card goes blank. The last version is shown first, so three versions start at index 2. The
// number must be in m_rec before Requery, which takes it from there.
void CUserInfoDoc::OnSelectionChanged(const std::string& ho, int selectedCount) {
  if (selectedCount == 1) {
    m_rec.HO = ho;
    CUserInfoRec::CollectVersions(m_hos, m_bcls, ho, m_versions);
    m_nIndex = static_cast<int>(m_versions.size()) - 1;
    // Without versions the index would be -1; it is kept at 0.
    if (m_nIndex < 0) m_nIndex = 0;
  } else {
    m_versions.clear();
    m_nIndex = 0;
  }
  Requery();
  InvalidateCard();
}

void CUserInfoDoc::ShowCurrentVersion() {
  Requery();
  InvalidateCard();
}

void CUserInfoDoc::InvalidateCard() {
  if (CVyCardView* card = FindCardView(0))
    if (card->GetCanvas()) card->GetCanvas()->Refresh();
}

CUserInfoListView* CUserInfoDoc::FindListView() const {
  for (wxView* v : const_cast<CUserInfoDoc*>(this)->GetViewsVector())
    if (auto* list = wxDynamicCast(v, CUserInfoListView)) return list;
  return nullptr;
}

RegisterSelection CUserInfoDoc::GetSelection() const {
  RegisterSelection s;
  CUserInfoListView* view = FindListView();
  // Without a list pane the selection counts as empty, so the command rules still get a valid
  // state.
  s.selected = view && view->GetList() ? view->GetList()->GetSelectedItemCount() : 0;
  s.versions = static_cast<int>(m_versions.size());
  s.index = m_nIndex;
  return s;
}

bool CUserInfoDoc::IsCommandEnabled(int command) const {
  const int module = m_nModuleIndex;
  return IsRegisterCommandEnabled(command, GetSelection(), [module](const std::string& code) {
    // The first two characters of the code are cut off before the permission check: "xx08" asks
    // for "08". The code must have at least two characters, otherwise substr throws.
    return HasModulePermission(module, code.substr(2));
  });
}

// Returns the numbers in list order and empties the given vector first, so without a list pane the
// caller gets an empty vector and 0.
int CUserInfoDoc::GetSelectedCustomers(std::vector<std::string>& list) const {
  list.clear();
  CUserInfoListView* view = FindListView();
  CUserInfoListCtrl* l = view ? view->GetList() : nullptr;
  if (!l) return 0;
  for (long i = l->GetNextItem(-1, wxLIST_NEXT_ALL, wxLIST_STATE_SELECTED); i >= 0;
       i = l->GetNextItem(i, wxLIST_NEXT_ALL, wxLIST_STATE_SELECTED))
    list.push_back(vy::FromWx(l->GetItemText(i)));
  return static_cast<int>(list.size());
}

void CUserInfoDoc::FillContextMenu(wxWindow* window, int x, int y) {
  // PopupMenu does not take ownership, so the document keeps the menu, and it stays available
  // until the next one replaces it.
  m_pPopup = std::make_unique<wxMenu>();
  for (int id : RegisterMenuCommands())
    if (id == 0)
      m_pPopup->AppendSeparator();
    else
      m_pPopup->Append(vyid::ToMenuId(id), vy::ToWx(RegisterCommandText(id)));
  EnableMenuCommands(m_pPopup.get(), [this](int command) { return IsCommandEnabled(command); });
  // The position arrives in screen coordinates, while PopupMenu expects those of the window.
  if (window) window->PopupMenu(m_pPopup.get(), window->ScreenToClient(wxPoint(x, y)));
}

bool CUserInfoDoc::RunCommand(int command) {
  // An accelerator fires a greyed command too.
  if (!IsCommandEnabled(command)) return false;
  switch (command) {
    case 43012: OnPreviousCard(); break;
    case 43013: OnNextCard(); break;
    case 43112: OnRefresh(); break;
    case 44321: OnOperationLog(); break;
    case 44354: OnShowPassword(); break;
    case 44314: OnArchive(); break;
    case 44315: OnCancelArchive(); break;
    case 43006: OnDirectModify(); break;
    case 44369: OnSqlEdit(); break;
    case 44342: OnChangeStartMonth(); break;
    case 44343: OnResetStartReadings(); break;
    case 44356: OnRepair(); break;
    case 44316: OnStartChange(); break;
    case 44370: OnCancelChange(); break;
    case 44317: OnCloseCustomers(); break;
    case 44318: OnCancelClose(); break;
    case 44319: OnCutPower(); break;
    case 44320: OnRestorePower(); break;
    case 57642: OnSelectAll(); break;
    case 43025: OnInvertSelection(); break;
    // False tells the caller that nothing ran, as for a disabled command.
    default: return false;
  }
  return true;
}

// Stops at the first version instead of wrapping round; OnNextCard does the same at the last.
void CUserInfoDoc::OnPreviousCard() {
  if (m_nIndex <= 0) return;
  --m_nIndex;
  ShowCurrentVersion();
}

void CUserInfoDoc::OnNextCard() {
  // The size is cast to int so that the comparison is signed. With three versions, index 2 gives 3
  // >= 3 and stays; with none, 1 >= 0 returns as well.
  if (m_nIndex + 1 >= static_cast<int>(m_versions.size())) return;
  ++m_nIndex;
  ShowCurrentVersion();
}

// Updating the views makes the list pane refill itself from the new result, which also clears the
// selection and the versions.
void CUserInfoDoc::OnRefresh() {
  Search();
  UpdateAllViews();
}

void CUserInfoDoc::OnOperationLog() {
  std::vector<std::string> list;
  if (GetSelectedCustomers(list) != 1) return;
  CUserLogDlg dlg(list[0], DialogParent());
  dlg.ShowModal();
}

void CUserInfoDoc::OnShowPassword() {
  // The query password is told to the customer: only with the right.
  if (!HasModulePermission(m_nModuleIndex, "08")) return;
  std::string psd, date;
  if (!m_rec.GetQueryPassword(psd, date)) {
    vy::ui::Info("此用户未设置密码！");
    return;
  }
  // Splits a date such as "20240315" into "2024", "03" and "15". The length checks leave a missing
  // month or day empty instead of letting substr throw.
  const std::string y = date.substr(0, 4), m = date.size() > 4 ? date.substr(4, 2) : "",
                    d = date.size() > 6 ? date.substr(6) : "";
  vy::ui::Info(vy::Format("(%s)%s的密码为：\n\t(%s)\n最后修改时间为：\n\t%s年%s月%s日", m_rec.HO.c_str(), m_rec.HA.c_str(),
                          psd.c_str(), y.c_str(), m.c_str(), d.c_str()));
}

// The selection is read before the step because the refresh at the end clears it. The step is a
// plain function pointer, so it gets everything it needs through the list and the connection.
void CUserInfoDoc::RunOnSelection(const char* question, SelectionStep step, bool busy) {
  if (!Confirm(question)) return;
  std::vector<std::string> list;
  GetSelectedCustomers(list);
  {
    // The pointer makes the busy window optional, and the block closes it before the refresh shows
    // its own.
    std::unique_ptr<CVyBusyWnd> wait;
    if (busy) wait = std::make_unique<CVyBusyWnd>();
    step(list, m_pDb);
  }
  OnRefresh();
}

void CUserInfoDoc::StoreStartMonth() {
  std::vector<std::string>& p = QueryParams();
  // The start month is the fifth parameter. Resizing keeps the entries before it and adds empty
  // ones where the list was too short.
  if (p.size() != 5) p.resize(5);
  p[4] = m_sStartMonth;
}

// The month dialog takes the place of the yes/no question. RunOnSelection cannot be used, since
// its step has no parameter for the month.
void CUserInfoDoc::OnArchive() {
  CStartMonthDlg dlg(m_sStartMonth, DialogParent());
  if (dlg.ShowModal() != wxID_OK) return;
  m_sStartMonth = dlg.m_sMonth;
  StoreStartMonth();
  std::vector<std::string> list;
  GetSelectedCustomers(list);
  {
    CVyBusyWnd busy;
    CUserInfoRec::Archive(m_sStartMonth, list, m_pDb);
  }
  OnRefresh();
}

void CUserInfoDoc::OnCancelArchive() {
  RunOnSelection("真的要执行“取消用户信息审核归档”操作吗？", CUserInfoRec::CancelArchive, true);
}

void CUserInfoDoc::OnDirectModify() {
  const CustomerModifyHook& modify = GetCustomerModifyHook();
  if (!modify) return;
  // The hook edits a copy, so m_rec is untouched if it returns false. After a change the card is
  // loaded again through Requery rather than taken from the copy.
  CUserInfoRec copy = m_rec;
  if (!modify(copy)) return;
  Requery();
  InvalidateCard();
}

void CUserInfoDoc::OnSqlEdit() {
  std::vector<std::string> list;
  GetSelectedCustomers(list);
  CUserSqlEditDlg dlg(list, m_pDb);
  if (dlg.ShowModal() == wxID_OK) OnRefresh();
}

void CUserInfoDoc::OnChangeStartMonth() {
  CStartMonthDlg dlg(m_sStartMonth, DialogParent());
  if (dlg.ShowModal() != wxID_OK) return;
  m_sStartMonth = dlg.m_sMonth;
  StoreStartMonth();
  std::vector<std::string> list;
  GetSelectedCustomers(list);
  CUserInfoRec::ChangeStartMonth(m_sStartMonth, list, m_pDb);
  OnRefresh();
}

void CUserInfoDoc::OnResetStartReadings() {
  const ResetStartReadingsHook& reset = GetResetStartReadingsHook();
  if (!reset) return;
  // The hook gets a copy, so what it does to the record does not reach the card.
  CUserInfoRec copy = m_rec;
  reset(m_rec.HO, copy);
}

void CUserInfoDoc::OnRepair() {
  if (!CUserInfoRec::Repair(m_rec.HO, m_pDb)) vy::ui::Info("修复失败！");
  // The card is loaded again whether or not the repair succeeded.
  Requery();
  InvalidateCard();
}

void CUserInfoDoc::OnStartChange() {
  RunOnSelection("真的要执行“变更用户信息”操作吗？", CUserInfoRec::StartChange, true);
}

// Each customer is tried even if an earlier one failed: if the second of three fails, the third is
// still handled and one message follows. The errors are collected so that their messages appear
// after the busy window has closed.
void CUserInfoDoc::OnCancelChange() {
  if (!Confirm("真的要执行“取消用户变更”操作吗？")) return;
  std::vector<std::string> list;
  GetSelectedCustomers(list);
  std::vector<std::string> errors;
  {
    CVyBusyWnd busy;
    for (const std::string& ho : list) {
      std::string error;
      if (!CUserInfoRec::DeleteUnarchivedVersion(ho, -1, error, m_pDb)) errors.push_back(error);
    }
  }
  for (const std::string& e : errors) vy::ui::Info(e);
  OnRefresh();
}

void CUserInfoDoc::OnCloseCustomers() { RunOnSelection("真的要执行“销户”操作吗？", CUserInfoRec::Close, false); }

void CUserInfoDoc::OnCancelClose() {
  RunOnSelection("真的要执行“取消销户操作”操作吗？", CUserInfoRec::CancelClose, false);
}

void CUserInfoDoc::OnCutPower() { RunOnSelection("真的要执行“停电”操作吗？", CUserInfoRec::CutPower, false); }

void CUserInfoDoc::OnRestorePower() {
  RunOnSelection("真的要执行“停电终止恢复供电”操作吗？", CUserInfoRec::RestorePower, false);
}

void CUserInfoDoc::OnSelectAll() {
  CUserInfoListView* view = FindListView();
  if (view) view->SetAllSelected(false);
}

void CUserInfoDoc::OnInvertSelection() {
  CUserInfoListView* view = FindListView();
  if (view) view->SetAllSelected(true);
}

// --- List pane ---

CUserInfoListView::~CUserInfoListView() {
  if (m_pList) m_pList->SetClientData(nullptr);
}

// Needs the splitter that the frame's CreateBars makes, and fails without it.
bool CUserInfoListView::OnCreate(wxDocument* doc, long flags) {
  if (!wxView::OnCreate(doc, flags)) return false;
  auto* frame = dynamic_cast<CUserInfoFrm*>(GetFrame());
  if (!frame || !frame->GetSplitter()) return false;
  m_pList = new CUserInfoListCtrl(frame->GetSplitter(), wxSize(100, 100));
  m_pList->InsertColumn(0, vy::ToWx("户号"), wxLIST_FORMAT_LEFT, 80);
  for (int size : {32, 16}) {
    auto* images = new wxImageList(size, size);
    images->Add(VyIcon("customer", size));
    // AssignImageList hands the image list to the control, which deletes it.
    m_pList->AssignImageList(images, size == 32 ? wxIMAGE_LIST_NORMAL : wxIMAGE_LIST_SMALL);
  }
  m_pList->Bind(wxEVT_LIST_ITEM_SELECTED, [this](wxListEvent& e) { OnItemChanged(e.GetIndex()); });
  // Moving the selection can send a deselect as well as a select event. Both lead to the same
  // handler, which counts the selection afresh.
  m_pList->Bind(wxEVT_LIST_ITEM_DESELECTED, [this](wxListEvent& e) { OnItemChanged(e.GetIndex()); });
  m_pList->Bind(wxEVT_CONTEXT_MENU, [this](wxContextMenuEvent& e) {
    CUserInfoDoc* d = GetUserDoc();
    if (!d || !m_pList) return;
    wxPoint p = e.GetPosition();
    // A context menu opened from the keyboard has no position, so it appears at the top left
    // corner of the list.
    if (p == wxDefaultPosition) p = m_pList->ClientToScreen(wxPoint(0, 0));
    d->FillContextMenu(m_pList, p.x, p.y);
  });
  // 全选 and 反向选择 act here; the card pane ignores them.
  for (int id : {57642, 43025})
    m_pList->Bind(wxEVT_MENU, [this, id](wxCommandEvent&) {
      if (CUserInfoDoc* d = GetUserDoc()) d->RunCommand(id);
    }, vyid::ToMenuId(id));
  // Ctrl+A selects all and Ctrl+R inverts. Other keys are skipped on, so the list keeps its normal
  // keyboard handling.
  m_pList->Bind(wxEVT_KEY_DOWN, [this](wxKeyEvent& e) {
    CUserInfoDoc* d = GetUserDoc();
    if (d && e.ControlDown() && (e.GetKeyCode() == 'A' || e.GetKeyCode() == 'R'))
      d->RunCommand(e.GetKeyCode() == 'A' ? 57642 : 43025);
    else
      e.Skip();
  });
  m_pList->Bind(wxEVT_DESTROY, [this](wxWindowDestroyEvent& e) {
    e.Skip();
    // Destroy events of child windows can arrive here too, so the source is checked. Clearing the
    // pointer lets the other methods and the destructor see that the list is gone.
    if (e.GetEventObject() == m_pList) m_pList = nullptr;
  });
  // Both panes must be children of the splitter; the canvas was moved there in OnCreateClient. The
  // list gets 160 pixels on the left.
  if (CVyCardView* card = frame->GetCardView(); card && card->GetCanvas())
    frame->GetSplitter()->SplitVertically(m_pList, card->GetCanvas(), 160);
  return true;
}

void CUserInfoListView::OnUpdate(wxView*, wxObject*) {
  CUserInfoDoc* doc = GetUserDoc();
  if (!doc || !m_pList) return;
  CVyBusyWnd busy;
  // While the flag is set, OnItemChanged ignores the events that refilling causes, so no card is
  // loaded for a half-filled list.
  m_bFilling = true;
  FillCustomerList(m_pList, doc->m_hos);
  m_bFilling = false;
  doc->m_versions.clear();
  doc->m_nIndex = 0;
}

void CUserInfoListView::OnItemChanged(long item) {
  (void)item;
  CUserInfoDoc* doc = GetUserDoc();
  if (m_bFilling || !doc || !m_pList) return;
  const int count = m_pList->GetSelectedItemCount();
  // With one customer left selected, that one is shown (also after the
  // other of two was deselected).
  const long one = count == 1 ? m_pList->GetNextItem(-1, wxLIST_NEXT_ALL, wxLIST_STATE_SELECTED) : -1;
  // With none or several selected the number is empty; the document reads it only when the count
  // is 1.
  doc->OnSelectionChanged(one >= 0 ? vy::FromWx(m_pList->GetItemText(one)) : std::string(), count);
}

// The flag mutes the events of the single items, and one call at the end reports the final
// selection. Otherwise the card could be loaded again for each item.
void CUserInfoListView::SetAllSelected(bool invert) {
  CUserInfoDoc* doc = GetUserDoc();
  if (!m_pList || !doc) return;
  m_bFilling = true;
  SelectAllCustomers(m_pList, invert);
  m_bFilling = false;
  OnItemChanged(-1);
}

// A virtual list stores no texts. It asks OnGetItemText for them, and its length comes from
// SetItemCount.
CUserInfoListCtrl::CUserInfoListCtrl(wxWindow* parent, const wxSize& size)
    : wxListCtrl(parent, wxID_ANY, wxDefaultPosition, size, wxLC_REPORT | wxLC_VIRTUAL) {}

wxString CUserInfoListCtrl::OnGetItemText(long item, long) const {
  // The range check matters while FillCustomerList has emptied m_items but the control still has
  // its old count.
  return item >= 0 && item < static_cast<long>(m_items.size()) ? m_items[item] : wxString();
}

// Each image list holds a single icon, at index 0.
int CUserInfoListCtrl::OnGetItemImage(long) const { return 0; }

void FillCustomerList(CUserInfoListCtrl* list, const std::vector<std::string>& hos) {
  // Index -1 addresses all items. The old selection is removed first so that it does not carry
  // over to the new numbers at the same positions.
  list->SetItemState(-1, 0, wxLIST_STATE_SELECTED | wxLIST_STATE_FOCUSED);
  list->m_items.clear();
  for (size_t i = 0; i < hos.size(); ++i)
    if (i == 0 || hos[i] != hos[i - 1]) list->m_items.push_back(vy::ToWx(hos[i]));
  list->SetItemCount(static_cast<long>(list->m_items.size()));
  // The texts can change while the count stays the same, so the list is redrawn in any case.
  list->Refresh();
}

// Inverting remembers the selected items, selects everything and then takes the remembered ones
// out. With five items and 1 and 3 selected, 0, 2 and 4 remain and the focus goes to 4. An empty
// list is left alone.
void SelectAllCustomers(wxListCtrl* list, bool invert) {
  const int both = wxLIST_STATE_SELECTED | wxLIST_STATE_FOCUSED;
  const long n = list->GetItemCount();
  if (n == 0) return;
  std::vector<long> selected;
  if (invert)
    for (long i = list->GetNextItem(-1, wxLIST_NEXT_ALL, wxLIST_STATE_SELECTED); i >= 0;
         i = list->GetNextItem(i, wxLIST_NEXT_ALL, wxLIST_STATE_SELECTED))
      selected.push_back(i);
  // If everything was selected, the inverse is an empty selection, and no item is left to receive
  // the focus.
  if (invert && static_cast<long>(selected.size()) == n) {
    list->SetItemState(-1, 0, both);
    return;
  }
  list->SetItemState(-1, wxLIST_STATE_SELECTED, wxLIST_STATE_SELECTED);
  for (long i : selected) list->SetItemState(i, 0, both);
  // The focus stays on the last item selected.
  for (long i = n - 1; i >= 0; --i)
    if (list->GetItemState(i, wxLIST_STATE_SELECTED) & wxLIST_STATE_SELECTED) {
      list->SetItemState(i, both, both);
      break;
    }
}

// --- Frame ---

CUserInfoFrm::CUserInfoFrm(wxMDIParentFrame* parent) : CFormChildFrm(parent) {}

CUserInfoFrm::~CUserInfoFrm() {
  // The list pane is the document's second view: it goes with the frame,
  // and the document with its last view.
  DeleteFurtherView(m_pListView);
}

// The view passed in is the list view, but the base class gets the card view as the frame's own. A
// false result means that the frame could not be set up.
bool CUserInfoFrm::CreateBars(wxDocument* doc, wxView* view) {
  m_pListView = wxDynamicCast(view, CUserInfoListView);
  // The card pane is the frame's view: printing and page setup reach it.
  m_pCardView = new CVyCardView;
  // InvalidateCard looks for the card view under this number.
  m_pCardView->m_nCardNo = 0;
  if (!CFormChildFrm::CreateBars(doc, m_pCardView) || !OnCreateClient(doc, view)) {
    // Clears the pointer so that the frame's destructor does not delete the list view after a
    // failed start.
    m_pListView = nullptr;
    return false;
  }
  // Ctrl+A and Ctrl+R are not in this table because the list pane handles them itself while it has
  // the focus.
  wxAcceleratorEntry keys[] = {
      {wxACCEL_CTRL, 'S', vyid::ToMenuId(57603)},
      {wxACCEL_CTRL, WXK_F4, vyid::ToMenuId(57602)},
      {wxACCEL_CTRL, 'P', vyid::ToMenuId(ID_FILE_PRINT)},
      {wxACCEL_CTRL, WXK_PAGEUP, vyid::ToMenuId(43012)},
      {wxACCEL_CTRL, WXK_PAGEDOWN, vyid::ToMenuId(43013)},
      {wxACCEL_NORMAL, WXK_F5, vyid::ToMenuId(43112)},
  };
  SetAcceleratorTable(wxAcceleratorTable(static_cast<int>(std::size(keys)), keys));
  return true;
}

bool CUserInfoFrm::OnCreateClient(wxDocument* doc, wxView*) {
  wxWindow* client = GetClientArea();
  if (!client) return false;
  m_pSplitter = new wxSplitterWindow(client, wxID_ANY, wxDefaultPosition, client->GetClientSize(),
                                     wxSP_3D | wxSP_LIVE_UPDATE);
  // A minimum above zero keeps the user from closing a pane with the sash.
  m_pSplitter->SetMinimumPaneSize(40);
  // SetDocument adds the card view to the document's views. Document and frame are set before
  // OnCreate, which makes the canvas.
  m_pCardView->SetDocument(doc);
  m_pCardView->SetFrame(this);
  if (!m_pCardView->OnCreate(doc, wxDOC_NEW) || !m_pCardView->GetCanvas()) return false;
  // The canvas becomes a child of the splitter here, so that the list view can later split the
  // window with it.
  m_pCardView->GetCanvas()->Reparent(m_pSplitter);
  return true;
}

void InstallCustomerRegister() {
  // Only the list view is named as the document's view class; the frame creates the card view
  // itself.
  SetDlDocumentClasses(DlDocument::CustomerInfo,
                       {CLASSINFO(CUserInfoDoc), VyFrameOf<CUserInfoFrm>(), CLASSINFO(CUserInfoListView)});
}
