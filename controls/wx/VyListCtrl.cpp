/*
 * Gives lists one set of commands, whether they come from the context menu, a key or a tool bar:
 * they arrive as menu events, and HandleCommand turns them into overridable operations.
 * IsCommandEnabled decides what is available, for the menu, the tool bar and most keys alike.
 * InitList has to follow construction, because it asks virtual methods for the format, name and
 * icons. Typed letters and the find dialog share one search state, so find next carries on with
 * whichever was used last.
 */
#include "controls/wx/VyListCtrl.h"

#include <wx/clipbrd.h>
#include <wx/combobox.h>
#include <wx/button.h>
#include <wx/menu.h>
#include <wx/printdlg.h>
#include <wx/sizer.h>
#include <wx/stattext.h>
#include <wx/toplevel.h>

#include "common/AppAccess.h"
#include "common/VyDatabase.h"
#include "common/wx/Clipboard.h"
#include "controls/wx/VyCalcDlg.h"
#include "controls/wx/VyListPrint.h"
#include "controls/wx/VyMenuEnable.h"
#include "controls/wx/VyPrintLayout.h"
#include "platform/text/Gbk.h"
#include "platform/text/wx/WxText.h"
#include "platform/ui/Message.h"
#include "res/CommandIds.h"
#include "res/ControlIds.h"

namespace {
// A command has to stand here as well as in HandleCommand's switch; without the binding made from
// this table its event never reaches the switch.
const int kListCommands[] = {ID_CALCULATOR, ID_ITEM_ADD, ID_ITEM_OPEN, ID_ITEM_MODIFY, ID_ITEM_DELETE,
                             ID_VIEW_LARGEICON, ID_VIEW_SMALLICON, ID_VIEW_LIST, ID_VIEW_DETAILS,
                             ID_ITEM_PREVIOUS, ID_ITEM_NEXT, ID_ITEM_INVERT, ID_FILE_PRINT, ID_FILE_PAGE_SETUP,
                             ID_FILE_PRINT_SETUP, ID_EDIT_COPY, ID_EDIT_CUT, ID_EDIT_FIND, ID_EDIT_PASTE,
                             ID_EDIT_REPEAT, ID_EDIT_SELECT_ALL, ID_HELP};
}  // namespace

// The image lists start out empty rather than null, so AppendItem can attach them even when
// LoadImages found no icons.
CVyListCtrl::CVyListCtrl(wxWindow* parent, wxWindowID id, const wxPoint& pos, const wxSize& size, long style)
    : wxListCtrl(parent, id, pos, size, style),
      m_large(std::make_unique<wxImageList>(32, 32, true, 0)),
      m_small(std::make_unique<wxImageList>(16, 16, true, 0)) {
  Bind(wxEVT_KEY_DOWN, &CVyListCtrl::HandleKeyDown, this);
  Bind(wxEVT_CHAR, &CVyListCtrl::HandleChar, this);
  Bind(wxEVT_CONTEXT_MENU, &CVyListCtrl::HandleContextMenu, this);
  // The presses reach the windows inside the list (items, header).
  for (wxWindow* inner : GetChildren())
    inner->Bind(wxEVT_RIGHT_DOWN, [this](wxMouseEvent& e) {
      // HandleContextMenu compares this count with the one it last showed a menu for. Skip keeps
      // the normal right-click handling going.
      ++m_nRightDowns;
      e.Skip();
    });
  Bind(wxEVT_LIST_ITEM_ACTIVATED, &CVyListCtrl::HandleActivated, this);
  for (int c : kListCommands) {
    // SendCommand uses the plain id and the context menu the mapped one, so both are bound;
    // FromMenuId brings them together again in the handler.
    Bind(wxEVT_MENU, &CVyListCtrl::HandleCommand, this, c);
    Bind(wxEVT_MENU, &CVyListCtrl::HandleCommand, this, vyid::ToMenuId(c));
  }
  // Cut, copy and paste for a frame's tool bar while the list has the focus.
  for (int c : {ID_EDIT_FIND, ID_EDIT_REPEAT, ID_EDIT_CUT, ID_EDIT_COPY, ID_EDIT_PASTE}) {
    Bind(wxEVT_UPDATE_UI, &CVyListCtrl::HandleUpdateUI, this, c);
    Bind(wxEVT_UPDATE_UI, &CVyListCtrl::HandleUpdateUI, this, vyid::ToMenuId(c));
  }
}

// Defined here because the header only declares wxMenu, and deleting it through the unique_ptr
// needs the complete type.
CVyListCtrl::~CVyListCtrl() = default;

// Calls overridable methods, which in the base constructor would not yet reach a derived list.
// Until it has run, GetContextMenu returns null and a right click shows nothing.
void CVyListCtrl::InitList() {
  m_nClipboardFormat = GetClipboardFormat();
  m_strListName = GetListName();
  m_menu = std::make_unique<wxMenu>();
  wxMenu* m = m_menu.get();
  auto add = [m](int id, const char* text) { m->Append(vyid::ToMenuId(id), vy::ToWx(text)); };
  add(ID_ITEM_ADD, "新增(&N)...\tCtrl+N");
  add(ID_ITEM_OPEN, "打开(&O)...\tCtrl+O");
  add(ID_ITEM_MODIFY, "修改(&S)...\tCtrl+M");
  add(ID_ITEM_DELETE, "删除(&R)\tDelete");
  m->AppendSeparator();
  add(ID_EDIT_CUT, "剪切(&T)\tCtrl+X");
  add(ID_EDIT_COPY, "复制(&C)\tCtrl+C");
  add(ID_EDIT_PASTE, "粘贴(&P)\tCtrl+V");
  add(ID_EDIT_SELECT_ALL, "全选(&A)\tCtrl+A");
  add(ID_ITEM_INVERT, "反向选择(F)\tCtrl+R");
  add(ID_EDIT_FIND, "查找(&F)\tCtrl+F");
  add(ID_EDIT_REPEAT, "查找下一个(&E)\tF3");
  m->AppendSeparator();
  add(ID_HELP, "帮助(&H)\tF1");
  add(ID_CALCULATOR, "计算器(&B)\tF12");
  m->AppendSeparator();
  add(ID_FILE_PRINT, "打印 ...\tCtrl+P");
  add(ID_FILE_PAGE_SETUP, "打印页面设置 ...");
  add(ID_FILE_PRINT_SETUP, "打印机设置 ...");
  m->AppendSeparator();
  add(ID_VIEW_LARGEICON, "大图标(&G)");
  add(ID_VIEW_SMALLICON, "小图标(&M)");
  add(ID_VIEW_LIST, "列表(&L)");
  add(ID_VIEW_DETAILS, "详细资料(&D)");
  // Runs after the standard items are in place, so an override can remove or change them as well
  // as add its own.
  PrepareContextMenu(m);
  LoadImages();
}

// An image's index is its position in GetIcons' answer, and each icon is scaled to both sizes so
// that one index serves the large and the small views. With no icons the present lists stay as
// they are.
void CVyListCtrl::LoadImages() {
  std::vector<wxBitmap> icons;
  GetIcons(icons);
  if (icons.empty()) return;
  const int n = int(icons.size());
  m_large = std::make_unique<wxImageList>(32, 32, true, n);
  m_small = std::make_unique<wxImageList>(16, 16, true, n);
  for (const wxBitmap& b : icons) {
    wxImage img = b.ConvertToImage();
    m_large->Add(wxBitmap(img.Scale(32, 32, wxIMAGE_QUALITY_HIGH)));
    m_small->Add(wxBitmap(img.Scale(16, 16, wxIMAGE_QUALITY_HIGH)));
  }
  m_nImageCount = n;
}

// The widths decide how many columns there are. Three widths with two titles give a third column
// with an empty heading; titles beyond the widths are ignored.
void CVyListCtrl::InsertColumns(const std::vector<int>& widths, const std::vector<std::string>& titles) {
  for (size_t i = 0; i < widths.size(); ++i) {
    const std::string title = i < titles.size() ? titles[i] : std::string();
    InsertColumn(long(i), vy::ToWx(title), GetColumnFormat(int(i)), widths[i]);
  }
  m_nColumnCount = int(widths.size());
}

long CVyListCtrl::AppendItem(const std::vector<std::string>& texts, int image) {
  if (texts.empty()) return -1;
  // SetImageList leaves ownership with this object. Attaching at each append also picks up lists
  // that LoadImages has replaced in the meantime.
  SetImageList(m_large.get(), wxIMAGE_LIST_NORMAL);
  SetImageList(m_small.get(), wxIMAGE_LIST_SMALL);
  const long item = InsertItem(GetItemCount(), vy::ToWx(texts[0]), image >= 0 ? image : -1);
  // Texts beyond the last column are dropped.
  for (size_t c = 1; c < texts.size() && int(c) < GetColumnCount(); ++c) SetItem(item, long(c), vy::ToWx(texts[c]));
  if (HasCheckBoxes()) CheckItem(item, false);
  return item;
}

// The first use switches check boxes on for the whole list, not just for this item.
void CVyListCtrl::SetItemCheck(long item, bool value) {
  if (!HasCheckBoxes()) EnableCheckBoxes(true);
  CheckItem(item, value);
}

bool CVyListCtrl::GetItemCheck(long item) const { return HasCheckBoxes() && IsItemChecked(item); }

long CVyListCtrl::GetFirstSelected() const { return GetNextItem(-1, wxLIST_NEXT_ALL, wxLIST_STATE_SELECTED); }

// Items come in ascending order, and whatever the vector held before is discarded.
int CVyListCtrl::GetSelectedItems(std::vector<long>& items) const {
  items.clear();
  for (long i = GetFirstSelected(); i != -1; i = GetNextItem(i, wxLIST_NEXT_ALL, wxLIST_STATE_SELECTED))
    items.push_back(i);
  return int(items.size());
}

std::string CVyListCtrl::GetItemString(long item, int column) const {
  return vy::FromWx(GetItemText(item, column));
}

// The ordered form expects labels sorted ascending. With labels A, C, E the text D selects index
// 2, and so does Z, through the fallback to the last item. Items selected before are not
// deselected here.
long CVyListCtrl::SelectItemByText(const std::string& text, bool ordered) {
  const long n = GetItemCount();
  if (n == 0) return -1;
  long found = -1;
  for (long i = 0; i < n && found < 0; ++i) {
    const std::string label = GetItemString(i, 0);
    // Labels are GBK, whose byte order is the code page's order.
    if (ordered ? label >= text : label == text) found = i;
  }
  if (found < 0 && ordered) found = n - 1;
  if (found < 0) return -1;
  EnsureVisible(found);
  SetItemState(found, wxLIST_STATE_SELECTED | wxLIST_STATE_FOCUSED, wxLIST_STATE_SELECTED | wxLIST_STATE_FOCUSED);
  return found;
}

// Each text is spent on one item, so duplicates pair off: two texts "A" against three labels "A"
// select the first two and return 2. Texts without a label are passed over.
int CVyListCtrl::SelectItemsByTexts(const std::vector<std::string>& texts) {
  std::vector<bool> used(texts.size(), false);
  int found = 0;
  for (long i = 0; i < GetItemCount(); ++i) {
    const std::string label = GetItemString(i, 0);
    for (size_t t = 0; t < texts.size(); ++t) {
      if (used[t] || texts[t] != label) continue;
      used[t] = true;
      ++found;
      EnsureVisible(i);
      SetItemState(i, wxLIST_STATE_SELECTED | wxLIST_STATE_FOCUSED, wxLIST_STATE_SELECTED | wxLIST_STATE_FOCUSED);
      break;
    }
  }
  return found;
}

// The list's own print information comes first; otherwise only the direct parent is tried, not
// windows further up. A false result also disables printing, through CanPrint.
bool CVyListCtrl::GetPrintTitle(int* printId, std::string* title) const {
  if (GetPrintInfo(printId, title)) return true;
  if (auto* dlg = dynamic_cast<CVyDlg*>(GetParent())) {
    *printId = dlg->GetDialogId();
    *title = vy::FromWx(dlg->GetTitle());
    return true;
  }
  return false;
}

bool CVyListCtrl::CanPrint() const {
  int id = 0;
  std::string title;
  return GetPrintTitle(&id, &title);
}

int CVyListCtrl::GetSelectedTexts(std::vector<std::string>& texts) {
  texts.clear();
  std::vector<long> items;
  GetSelectedItems(items);
  for (long i : items) texts.push_back(GetItemString(i, 0));
  return int(texts.size());
}

// Cut only marks the text as cut; no item is removed from this list here. With nothing selected
// the clipboard keeps its content.
void CVyListCtrl::CopyToClipboard(bool cut) {
  std::vector<std::string> texts;
  if (GetSelectedTexts(texts) == 0) return;
  PutClipboardText(MakeListClipboardText(cut, m_strListName, texts), m_nClipboardFormat, this);
}

int CVyListCtrl::ReadClipboard(std::vector<std::string>& texts, bool* cut) {
  texts.clear();
  std::string text;
  if (!GetClipboardText(text, m_nClipboardFormat, this)) return 0;
  std::string source;
  bool isCut = false;
  const int n = ParseListClipboardText(text, &texts, &source, &isCut);
  // Neither items nor a source name means the text is not a list's, so m_strSourceName and the
  // caller's cut flag stay untouched. A text naming a source but no items goes on, and still
  // returns 0.
  if (n == 0 && source.empty()) return 0;
  m_strSourceName = source;
  if (cut) *cut = isCut;
  // Cut items are pasted once.
  if (isCut && wxTheClipboard->Open()) {
    wxTheClipboard->Clear();
    wxTheClipboard->Close();
  }
  return n;
}

bool CVyListCtrl::IsCommandEnabled(int command) {
  // Only the paste rule asks the clipboard.
  VyListState s;
  s.itemCount = GetItemCount();
  s.selectedCount = GetSelectedItemCount();
  s.singleSelection = HasFlag(wxLC_SINGLE_SEL);
  // Print and paste facts are gathered only for the commands that depend on them.
  if (command == ID_FILE_PRINT || command == ID_FILE_PAGE_SETUP) s.canPrint = CanPrint();
  if (command == ID_EDIT_PASTE) s.clipboardHasFormat = m_bClipboardAssumed || IsClipboardFormatAvailable(m_nClipboardFormat);
  s.hasSearchText = !m_strSearch.empty();
  // AllowCommand is asked only after the base rule has agreed, so an override can forbid a command
  // but not enable one the rule refuses.
  return ListCommandBaseRule(command, s) && AllowCommand(command);
}

// The event is processed before this returns, so the command has finished by then, including any
// dialog it shows. Nothing here asks whether the command is enabled; that is up to the caller.
void CVyListCtrl::SendCommand(int command) {
  wxCommandEvent e(wxEVT_MENU, command);
  e.SetEventObject(this);
  GetEventHandler()->ProcessEvent(e);
}

// The states are worked out afresh at each call. The menu stays owned by the list, so callers must
// not delete it.
wxMenu* CVyListCtrl::GetContextMenu() {
  if (!m_menu) return nullptr;
  EnableMenuCommands(m_menu.get(), [this](int command) { return IsCommandEnabled(command); });
  return m_menu.get();
}

void CVyListCtrl::HandleContextMenu(wxContextMenuEvent& e) {
  // One right click brings two requests, the second only once the first
  // has returned; shown again after a command's dialog, the menu would take
  // the clerk's next click.
  if (e.GetPosition() != wxDefaultPosition) {
    // The first press makes the count 1 and the mark is still -1, so the menu is shown and the
    // mark becomes 1; the second request finds 1 on both sides and is dropped. A request from the
    // keyboard has no position and skips this test.
    if (m_nMenuRightDown == m_nRightDowns) return;
    m_nMenuRightDown = m_nRightDowns;
  }
  wxPoint screen = e.GetPosition();
  if (screen == wxDefaultPosition) screen = ClientToScreen(wxPoint(0, 0));
  // Find takes its search column from the place where the menu was opened.
  m_menuPoint = screen;
  m_bMenuPointValid = true;
  if (wxMenu* menu = GetContextMenu()) PopupMenu(menu, ScreenToClient(screen));
}

void CVyListCtrl::HandleKeyDown(wxKeyEvent& e) {
  // After a key the old menu position means nothing, so a find started from the keyboard keeps the
  // last search column.
  m_bMenuPointValid = false;
  VyListKey key = VyListKey::Other;
  char letter = 0;
  const int code = e.GetKeyCode();
  switch (code) {
    case WXK_F3: key = VyListKey::F3; break;
    case WXK_F12: key = VyListKey::F12; break;
    case WXK_LEFT: key = VyListKey::Left; break;
    case WXK_RIGHT: key = VyListKey::Right; break;
    case WXK_DELETE: key = VyListKey::Delete; break;
    case WXK_HOME: key = VyListKey::Home; break;
    default:
      if (code >= 'A' && code <= 'Z') key = VyListKey::Letter, letter = char(code);
      break;
  }
  bool ask = true;
  const int command = ListKeyCommand(key, letter, e.ControlDown(), e.ShiftDown(), &ask);
  // When ListKeyCommand clears ask, the command is sent without consulting IsCommandEnabled.
  if (command && (!ask || IsCommandEnabled(command))) SendCommand(command);
  // Without Skip no character event would follow, and with it the search by typed letters and the
  // control's own navigation would be lost.
  e.Skip();
}

void CVyListCtrl::HandleChar(wxKeyEvent& e) {
  const int ch = e.GetUnicodeKey();
  if (!e.ControlDown() && ((ch >= 'A' && ch <= 'Z') || (ch >= 'a' && ch <= 'z'))) {
    // The first letter after a find from the dialog drops the dialog's text. Later letters add up:
    // z then s searches for "Z", then for "ZS".
    if (!m_bPinyinSearch) m_strSearch.clear();
    m_bPinyinSearch = true;
    m_strSearch += char(ch);
    m_strSearch = vy::GbkUpper(m_strSearch);
    Search();
    // The letter served the pinyin search; the control's own search by
    // label would move the selection elsewhere.
    return;
  }
  // Keys that give no character, such as the arrows or F3, keep the search text, so that find next
  // still has something to look for.
  if (ch != WXK_NONE) m_strSearch.clear();
  e.Skip();
}

// Calls the operation directly instead of sending a command, so AllowCommand has no say here.
void CVyListCtrl::HandleActivated(wxListEvent&) { OnItemOpen(); }

void CVyListCtrl::HandleUpdateUI(wxUpdateUIEvent& e) {
  // A tool bar asks at every idle time, and asking the clipboard runs the
  // toolkit's loop: its paste is judged without it (the paste reads the
  // clipboard itself). A menu asks once, fully.
  m_bClipboardAssumed = !dynamic_cast<wxMenu*>(e.GetEventObject());
  e.Enable(IsCommandEnabled(vyid::FromMenuId(e.GetId())));
  // Reset at once, so that menus and keys get the clipboard's real state.
  m_bClipboardAssumed = false;
}

void CVyListCtrl::OnSelectAll() {
  const int both = wxLIST_STATE_SELECTED | wxLIST_STATE_FOCUSED;
  for (long i = 0; i < GetItemCount(); ++i) SetItemState(i, both, both);
}

// The mask covers both states, so an item that was selected loses the focus mark along with the
// selection.
void CVyListCtrl::OnInvertSelection() {
  const int both = wxLIST_STATE_SELECTED | wxLIST_STATE_FOCUSED;
  for (long i = 0; i < GetItemCount(); ++i)
    SetItemState(i, GetItemState(i, wxLIST_STATE_SELECTED) ? 0 : both, both);
}

void CVyListCtrl::Search() {
  const long n = GetItemCount();
  if (n == 0) return;
  std::vector<std::string> texts;
  texts.reserve(size_t(n));
  for (long i = 0; i < n; ++i) texts.push_back(GetItemString(i, m_nSearchColumn));
  // On a failure the selection and m_nLastFound stay as they were, so another attempt starts from
  // the same place.
  const int found = SearchListTexts(texts, m_strSearch, m_bPinyinSearch, int(m_nLastFound));
  if (found < 0) {
    vy::ui::MessageBox(ListNotFoundText(m_strSearch), vy::ui::Buttons::Ok);
    return;
  }
  m_nLastFound = found;
  const int both = wxLIST_STATE_SELECTED | wxLIST_STATE_FOCUSED;
  // Everything is deselected first, which leaves the hit as the only selected item.
  for (long i = 0; i < n; ++i) SetItemState(i, 0, both);
  EnsureVisible(found);
  SetItemState(found, both, both);
}

// The caption forms the key of the find history, so windows with different titles can keep
// separate histories.
std::string CVyListCtrl::FindOwnerCaption() const {
  const wxWindow* top = wxGetTopLevelParent(const_cast<CVyListCtrl*>(this));
  auto* tlw = wxDynamicCast(top, wxTopLevelWindow);
  return tlw ? vy::FromWx(tlw->GetTitle()) : std::string();
}

void CVyListCtrl::Find() {
  // Cleared before the dialog opens: after a cancel there is no search text left for find next.
  m_bPinyinSearch = false;
  m_strSearch.clear();
  if (m_bMenuPointValid) {
    const wxPoint p = ScreenToClient(m_menuPoint);
    wxRect first;
    // The first item's x turns negative when the list is scrolled sideways. Scrolled by 50, a
    // click at 120 gives 120 - (-50) = 170, which lies in the second of two columns 100 wide.
    const int left = GetItemCount() > 0 && GetItemRect(0, first) ? first.x : 0;
    std::vector<int> widths;
    for (int c = 0; c < GetColumnCount(); ++c) widths.push_back(GetColumnWidth(c));
    m_nSearchColumn = ListColumnAtDistance(widths, p.x - left);
  }
  const long sel = GetFirstSelected();
  // The search starts from the first selected item, or from the top when nothing is selected.
  m_nLastFound = sel >= 0 ? sel : 0;
  CVyFindDlg dlg(wxGetTopLevelParent(this), m_nSearchColumn, m_strSearch, FindHistoryKey(FindOwnerCaption()));
  if (dlg.ShowModal() != wxID_OK) return;
  m_strSearch = dlg.m_strText;
  Search();
}

void CVyListCtrl::OnFilePrint() {
  CVyListPrinter printer;
  // The id and title must be set before Print, because LoadLayout carries just these two over when
  // it resets the settings. A list without them prints nothing.
  if (!GetPrintTitle(&printer.m_settings.printId, &printer.m_settings.title)) return;
  printer.m_pList = this;
  printer.m_pDb = GetSessionDb();
  printer.Print(ID_FILE_PRINT);
}

void CVyListCtrl::OnFilePageSetup() {
  CVyListPageSetupDlg dlg(wxGetTopLevelParent(this));
  // Needed before ShowModal, since the dialog loads its settings while it opens.
  if (!GetPrintTitle(&dlg.m_settings.printId, &dlg.m_settings.title)) return;
  dlg.m_pDb = GetSessionDb();
  dlg.ShowModal();
}

void CVyListCtrl::OnFilePrintSetup() { ShowPrinterSetup(wxGetTopLevelParent(this)); }

// Availability is not checked again here; whoever sends the command has to do that. Unknown ids
// are skipped so that other handlers can see them.
void CVyListCtrl::HandleCommand(wxCommandEvent& e) {
  const int id = vyid::FromMenuId(e.GetId());
  switch (id) {
    case ID_CALCULATOR: {
      CVyCalcDlg calc(false, std::string(), nullptr);
      calc.ShowModal();
      break;
    }
    case ID_ITEM_ADD: OnItemAdd(); break;
    case ID_ITEM_OPEN: OnItemOpen(); break;
    case ID_ITEM_MODIFY: OnItemModify(); break;
    case ID_ITEM_DELETE: OnItemDelete(); break;
    // SetSingleStyle clears the other view modes as it sets this one.
    case ID_VIEW_LARGEICON: SetSingleStyle(wxLC_ICON); break;
    case ID_VIEW_SMALLICON: SetSingleStyle(wxLC_SMALL_ICON); break;
    case ID_VIEW_LIST: SetSingleStyle(wxLC_LIST); break;
    case ID_VIEW_DETAILS: SetSingleStyle(wxLC_REPORT); break;
    case ID_ITEM_PREVIOUS: OnPrevious(); break;
    case ID_ITEM_NEXT: OnNext(); break;
    case ID_ITEM_INVERT: OnInvertSelection(); break;
    case ID_FILE_PRINT: OnFilePrint(); break;
    case ID_FILE_PAGE_SETUP: OnFilePageSetup(); break;
    case ID_FILE_PRINT_SETUP: OnFilePrintSetup(); break;
    case ID_EDIT_COPY: OnEditCopy(); break;
    case ID_EDIT_CUT: OnEditCut(); break;
    case ID_EDIT_PASTE: OnEditPaste(); break;
    case ID_EDIT_FIND: Find(); break;
    case ID_EDIT_REPEAT: Search(); break;
    case ID_EDIT_SELECT_ALL: OnSelectAll(); break;
    case ID_HELP: break;  // no help file is installed
    default: e.Skip(); break;
  }
}

CVyFindDlg::CVyFindDlg(wxWindow* parent, int column, const std::string& text, const std::string& historyKey)
    : CVyDlg(vyid::IDD_LIST_FIND, parent, vyid::IDR_MAINFRAME, vy::ToWx("在列表框中查找")),
      m_strText(text),
      m_nColumn(column),
      m_strKey(historyKey) {
  // Loaded first because the drop-down is filled from it; ValidateData later adds the accepted
  // text to the same copy.
  m_history = LoadFindHistory(m_strKey);
  wxArrayString choices;
  for (const std::string& h : m_history) choices.Add(vy::ToWx(h));
  auto* top = new wxBoxSizer(wxVERTICAL);
  auto* row = new wxBoxSizer(wxHORIZONTAL);
  row->Add(new wxStaticText(this, wxID_STATIC, vy::ToWx("查找目标")), 0, wxALIGN_CENTER_VERTICAL | wxRIGHT, 6);
  m_combo = new wxComboBox(this, vyid::IDC_FIND_TEXT, vy::ToWx(text), wxDefaultPosition, wxSize(240, -1), choices,
                           wxCB_DROPDOWN);
  row->Add(m_combo, 1, wxEXPAND);
  auto* ok = new wxButton(this, wxID_OK, vy::ToWx("确认(&S)"));
  ok->SetDefault();
  row->Add(ok, 0, wxLEFT, 6);
  top->Add(row, 0, wxEXPAND | wxALL, 8);
  top->Add(new wxStaticText(this, vyid::IDC_FIND_NOTE, vy::ToWx(FindColumnNote(column))), 0, wxLEFT | wxBOTTOM, 8);
  SetSizerAndFit(top);
  SetDefaultId(wxID_OK);
  SetEscapeId(wxID_CANCEL);
}

// ValidateData judges m_strText, so the box has to be read before it runs.
bool CVyFindDlg::TransferDataFromWindow() {
  m_strText = vy::FromWx(m_combo->GetValue());
  return true;
}

bool CVyFindDlg::ValidateData() {
  // An empty text is refused without a message and leaves no trace in the history.
  if (m_strText.empty()) return false;
  AddFindHistory(m_strKey, m_strText, m_history);
  return true;
}
