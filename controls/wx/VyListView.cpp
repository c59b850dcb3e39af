/*
 * A base for list windows in which the derived view supplies columns, rows, icons, a print title
 * and item actions through virtual hooks. The constructor only binds events and shortcuts;
 * OnInitialUpdate then builds the menu, the images and the columns and asks for the rows. Menu
 * picks and shortcuts both arrive in HandleMenu and go on to RunCommand, which asks
 * IsCommandEnabled, the same rule that greys the context menu. Find and find next share the stored
 * text, column and row position.
 */
#include "controls/wx/VyListView.h"

#include <wx/accel.h>
#include <wx/clipbrd.h>

#include "common/AppAccess.h"
#include "common/VyDatabase.h"
#include "common/wx/Clipboard.h"
#include "controls/VyListCtrl.h"
#include "controls/wx/VyListCtrl.h"
#include "controls/wx/VyListPrint.h"
#include "controls/wx/VyMenuEnable.h"
#include "controls/wx/VyPrintLayout.h"
#include "platform/text/wx/WxText.h"
#include "platform/ui/Message.h"
#include "res/CommandIds.h"
#include "res/ControlIds.h"

CVyListView::CVyListView(wxWindow* parent, wxWindowID id, const wxPoint& pos, const wxSize& size, long style)
    : wxListView(parent, id, pos, size, style) {
  Bind(wxEVT_CONTEXT_MENU, &CVyListView::HandleContextMenu, this);
  Bind(wxEVT_MENU, &CVyListView::HandleMenu, this);
  Bind(wxEVT_KEY_DOWN, &CVyListView::HandleKey, this);
  Bind(wxEVT_LIST_ITEM_ACTIVATED, &CVyListView::HandleActivated, this);
  // The shortcuts the menu shows.
  const struct {
    int flags, key, command;
  } keys[] = {{wxACCEL_CTRL, 'N', ID_ITEM_ADD},       {wxACCEL_CTRL, 'O', ID_ITEM_OPEN},
              {wxACCEL_CTRL, 'M', ID_ITEM_MODIFY},    {wxACCEL_NORMAL, WXK_DELETE, ID_ITEM_DELETE},
              {wxACCEL_CTRL, 'X', ID_EDIT_CUT},       {wxACCEL_CTRL, 'C', ID_EDIT_COPY},
              {wxACCEL_CTRL, 'V', ID_EDIT_PASTE},     {wxACCEL_CTRL, 'A', ID_EDIT_SELECT_ALL},
              {wxACCEL_CTRL, 'R', ID_ITEM_INVERT},    {wxACCEL_CTRL, 'F', ID_EDIT_FIND},
              {wxACCEL_NORMAL, WXK_F3, ID_EDIT_REPEAT}, {wxACCEL_CTRL, 'P', ID_FILE_PRINT}};
  // The ids pass through ToMenuId here just as in InitList, because HandleMenu turns them back
  // with FromMenuId; a raw command id would not match.
  std::vector<wxAcceleratorEntry> entries;
  for (const auto& k : keys) entries.emplace_back(k.flags, k.key, vyid::ToMenuId(k.command));
  SetAcceleratorTable(wxAcceleratorTable(int(entries.size()), entries.data()));
}

CVyListView::~CVyListView() = default;

// Kept out of the constructor because virtual calls made there would not reach the derived view.
// Report style is set before the columns go in, since columns belong to report view, and the rows
// come last because they fill those columns.
void CVyListView::OnInitialUpdate() {
  InitList();
  SetSingleStyle(wxLC_REPORT);
  std::vector<int> widths;
  std::vector<std::string> titles;
  GetColumns(widths, titles);
  InsertColumns(widths, titles);
  FillList();
}

// The clipboard format and list name are read once and kept, so a view whose hooks later answer
// differently must call this again.
void CVyListView::InitList() {
  m_nClipboardFormat = GetClipboardFormat();
  m_strListName = GetListName();
  m_menu = std::make_unique<wxMenu>();
  for (const VyMenuEntry& e : ListViewMenuEntries()) {
    if (e.id == 0)
      m_menu->AppendSeparator();
    else
      m_menu->Append(vyid::ToMenuId(e.id), vy::ToWx(e.text));
  }
  // The derived view may edit the finished menu here, but m_menu stays its owner. Items it adds
  // need ids made with ToMenuId, or the enabling and command code will misread them.
  PrepareContextMenu(m_menu.get());
  LoadImages();
}

// Each icon is scaled to both sizes and added to both lists in the same order, so one image index
// serves large and small view. Without icons both lists stay null and AppendItem attaches none.
void CVyListView::LoadImages() {
  std::vector<wxBitmap> icons;
  GetIcons(icons);
  m_nIconCount = int(icons.size());
  if (m_nIconCount <= 0) return;
  m_large = std::make_unique<wxImageList>(32, 32, true, m_nIconCount);
  m_small = std::make_unique<wxImageList>(16, 16, true, m_nIconCount);
  for (const wxBitmap& b : icons) {
    if (!b.IsOk()) continue;
    const wxImage img = b.ConvertToImage();
    m_large->Add(wxBitmap(img.Scale(32, 32, wxIMAGE_QUALITY_HIGH)));
    m_small->Add(wxBitmap(img.Scale(16, 16, wxIMAGE_QUALITY_HIGH)));
  }
}

// The widths decide how many columns there are. With three widths and two titles, the third column
// gets an empty heading.
void CVyListView::InsertColumns(const std::vector<int>& widths, const std::vector<std::string>& titles) {
  m_nColumnCount = int(widths.size());
  for (int i = 0; i < m_nColumnCount; ++i)
    InsertColumn(i, size_t(i) < titles.size() ? vy::ToWx(titles[size_t(i)]) : wxString(), GetColumnFormat(i),
                 widths[size_t(i)]);
}

void CVyListView::AppendItem(const std::vector<std::string>& texts, int image) {
  // SetImageList leaves ownership with the caller, so m_large and m_small must live as long as the
  // control uses them.
  if (m_large) SetImageList(m_large.get(), wxIMAGE_LIST_NORMAL);
  if (m_small) SetImageList(m_small.get(), wxIMAGE_LIST_SMALL);
  if (texts.empty()) return;
  // InsertItem returns the row actually used, or -1 on failure, and the remaining cells are
  // written to that row. A negative image index means no icon.
  const long row = InsertItem(GetItemCount(), vy::ToWx(texts[0]), image >= 0 ? image : -1);
  if (row < 0) return;
  for (size_t i = 1; i < texts.size(); ++i) SetItem(row, int(i), vy::ToWx(texts[i]));
}

std::string CVyListView::GetItemString(long item, int column) const { return vy::FromWx(GetItemText(item, column)); }

bool CVyListView::IsCommandEnabled(int command) {
  VyListViewState s;
  s.itemCount = GetItemCount();
  s.selectedCount = GetSelectedItemCount();
  s.multipleSelection = !HasFlag(wxLC_SINGLE_SEL);
  int id = 0;
  std::string title;
  // Print information and clipboard state are looked up just for the commands that depend on them;
  // for other commands these fields keep their defaults.
  if (command == ID_FILE_PRINT || command == ID_FILE_PAGE_SETUP) s.hasPrintInfo = GetPrintInfo(&id, &title);
  if (command == ID_EDIT_PASTE) s.clipboardHasFormat = IsClipboardFormatAvailable(m_nClipboardFormat);
  s.hasFindText = !m_strFindText.empty();
  // AllowCommand can only narrow the result: it is not asked when the general rule has already
  // refused.
  return ListViewCommandRule(command, s) && AllowCommand(command);
}

int CVyListView::GetSelectedTexts(std::vector<std::string>& texts) {
  texts.clear();
  for (long i = GetFirstSelected(); i >= 0; i = GetNextSelected(i)) texts.push_back(GetItemString(i, 0));
  return int(texts.size());
}

// Cutting only marks the text as cut and removes no rows here. With nothing selected the clipboard
// keeps its old content.
void CVyListView::CopyToClipboard(bool cut) {
  std::vector<std::string> texts;
  if (GetSelectedTexts(texts) == 0) return;
  PutClipboardText(MakeListClipboardText(cut, m_strListName, texts), m_nClipboardFormat, this);
}

// Returns the number of entries read. On 0, neither *cut nor m_strSourceName has been changed; cut
// may be null.
int CVyListView::ReadClipboard(std::vector<std::string>& texts, bool* cut) {
  texts.clear();
  std::string text, source;
  if (!GetClipboardText(text, m_nClipboardFormat, this)) return 0;
  bool isCut = false;
  const int n = ParseListClipboardText(text, &texts, &source, &isCut);
  if (n == 0) return 0;
  m_strSourceName = source;
  if (cut) *cut = isCut;
  // Cut text can be pasted once: it is cleared after a successful read, while copied text stays
  // for further pastes.
  if (isCut && wxTheClipboard->Open()) {
    wxTheClipboard->Clear();
    wxTheClipboard->Close();
  }
  return n;
}

void CVyListView::OnSelectAll() {
  for (long i = 0; i < GetItemCount(); ++i) SetItemState(i, wxLIST_STATE_SELECTED | wxLIST_STATE_FOCUSED,
                                                         wxLIST_STATE_SELECTED | wxLIST_STATE_FOCUSED);
}

void CVyListView::OnInvertSelection() {
  const long mask = wxLIST_STATE_SELECTED | wxLIST_STATE_FOCUSED;
  // Each row's state is read just before that row is changed, so with rows 0 and 2 of four
  // selected, rows 1 and 3 end up selected.
  for (long i = 0; i < GetItemCount(); ++i) SetItemState(i, IsSelected(i) ? 0 : mask, mask);
}

void CVyListView::OnFind() {
  if (m_bMenuByMouse) {
    m_nFindColumn = 0;
    const wxPoint pt = ScreenToClient(m_menuPoint);
    wxRect r;
    // The left edge of row 0 goes negative when the list is scrolled sideways, so subtracting it
    // gives the distance within the whole row. Scrolled by 50, a click at 120 is 170 from the
    // start, which falls in the second column for widths 100 and 80.
    const int x0 = GetItemCount() > 0 && GetItemRect(0, r) ? r.x : 0;
    std::vector<int> widths;
    for (int c = 0; c < GetColumnCount(); ++c) widths.push_back(GetColumnWidth(c));
    m_nFindColumn = ListColumnAtDistance(widths, pt.x - x0);
  }
  // GetFirstSelected gives -1 when nothing is selected; the search position then becomes row 0.
  m_nFindPosition = std::max(0L, GetFirstSelected());
  CVyFindDlg dlg(wxGetTopLevelParent(this), m_nFindColumn, m_strFindText, FindHistoryKey(std::string()));
  if (dlg.ShowModal() != wxID_OK) return;
  m_strFindText = dlg.m_strText;
  OnFindNext();
}

void CVyListView::OnFindNext() {
  const long n = GetItemCount();
  if (n == 0) return;
  std::vector<std::string> texts;
  for (long i = 0; i < n; ++i) texts.push_back(GetItemString(i, m_nFindColumn));
  // The search covers only the find column. When nothing matches, both the position and the
  // current selection stay as they were.
  const int found = ListViewFindNext(texts, m_strFindText, m_nFindPosition);
  if (found < 0) {
    vy::ui::MessageBox(ListNotFoundText(m_strFindText));
    return;
  }
  m_nFindPosition = found;
  const long mask = wxLIST_STATE_SELECTED | wxLIST_STATE_FOCUSED;
  // The old selection is cleared first so that the found row ends up as the only selected one.
  for (long i = 0; i < n; ++i) SetItemState(i, 0, mask);
  EnsureVisible(found);
  SetItemState(found, mask, mask);
}

void CVyListView::RunCommand(int command) {
  // Checked again here because shortcuts and direct callers do not pass through a greyed menu
  // item.
  if (!IsCommandEnabled(command)) return;
  switch (command) {
    case ID_ITEM_ADD: OnItemAdd(); break;
    case ID_ITEM_OPEN: OnItemOpen(); break;
    case ID_ITEM_MODIFY: OnItemModify(); break;
    case ID_ITEM_DELETE: OnItemDelete(); break;
    case ID_EDIT_SELECT_ALL: OnSelectAll(); break;
    case ID_ITEM_INVERT: OnInvertSelection(); break;
    case ID_EDIT_FIND: OnFind(); break;
    case ID_EDIT_REPEAT: OnFindNext(); break;
    case ID_VIEW_LARGEICON: SetSingleStyle(wxLC_ICON); break;
    case ID_VIEW_SMALLICON: SetSingleStyle(wxLC_SMALL_ICON); break;
    case ID_VIEW_LIST: SetSingleStyle(wxLC_LIST); break;
    case ID_VIEW_DETAILS: SetSingleStyle(wxLC_REPORT); break;
    case ID_FILE_PRINT: {
      CVyListPrinter printer;
      // The title, list and database must all be set before Print. The printer can live on the
      // stack because Print returns only after the job has ended.
      if (!GetPrintInfo(&printer.m_settings.printId, &printer.m_settings.title)) break;
      printer.m_pList = this;
      printer.m_pDb = GetSessionDb();
      printer.Print(ID_FILE_PRINT);
      break;
    }
    case ID_FILE_PAGE_SETUP: {
      CVyListPageSetupDlg dlg(wxGetTopLevelParent(this));
      if (!GetPrintInfo(&dlg.m_settings.printId, &dlg.m_settings.title)) break;
      dlg.m_pDb = GetSessionDb();
      dlg.ShowModal();
      break;
    }
    default: break;
  }
}

wxMenu* CVyListView::GetContextMenu() {
  if (!m_menu) return nullptr;
  // The enabled states are worked out afresh on each call, since selection and clipboard change
  // between openings. The returned menu still belongs to the view.
  EnableMenuCommands(m_menu.get(), [this](int command) { return IsCommandEnabled(command); });
  return m_menu.get();
}

void CVyListView::ShowMenu(const wxPoint& client) {
  if (wxMenu* m = GetContextMenu()) PopupMenu(m, client);
}

void CVyListView::HandleContextMenu(wxContextMenuEvent& e) {
  wxPoint pt = e.GetPosition();
  if (pt == wxDefaultPosition) {
    // From the keyboard: the find column stays as it is.
    ShowMenu(wxPoint(0, 0));
    return;
  }
  // Kept in screen coordinates, as the event delivers it; OnFind converts it to client coordinates
  // itself.
  m_menuPoint = pt;
  m_bMenuByMouse = true;
  ShowMenu(ScreenToClient(pt));
}

void CVyListView::HandleMenu(wxCommandEvent& e) {
  const int command = vyid::FromMenuId(e.GetId());
  switch (command) {
    case ID_ITEM_ADD: case ID_ITEM_OPEN: case ID_ITEM_MODIFY: case ID_ITEM_DELETE: case ID_EDIT_SELECT_ALL:
    case ID_ITEM_INVERT: case ID_EDIT_FIND: case ID_EDIT_REPEAT: case ID_VIEW_LARGEICON: case ID_VIEW_SMALLICON:
    case ID_VIEW_LIST: case ID_VIEW_DETAILS: case ID_FILE_PRINT: case ID_FILE_PAGE_SETUP:
      RunCommand(command);
      break;
    case ID_FILE_PRINT_SETUP:
      ShowPrinterSetup(wxGetTopLevelParent(this));
      break;
    default:
      e.Skip();  // cut, copy and paste belong to the derived view
  }
}

void CVyListView::HandleKey(wxKeyEvent& e) {
  // Clears the mouse mark so that a later find does not take its column from an old menu position.
  // Skip passes the key on; without it the list would lose its own keyboard handling.
  m_bMenuByMouse = false;
  e.Skip();
}

// Double-click or Enter ends in OnItemModify unless the view overrides OnItemOpen.
void CVyListView::HandleActivated(wxListEvent&) { OnItemOpen(); }
