/*
 * Shows the account sets of a database as a two-level tree and passes item commands to the owning
 * dialog. A refill rebuilds the tree from the database, then restores open sets by their label and
 * the selection by the path saved in m_remembered. The owner and the database pointer may be null;
 * commands then do nothing and the tree has just its root.
 */
#include "shell/wx/BookDirTree.h"


#include "common/VyDatabase.h"
#include "controls/wx/VyBusyWnd.h"
#include "controls/wx/VyIcons.h"
#include "platform/text/wx/WxText.h"
#include "res/CommandIds.h"
#include "res/ControlIds.h"

CBookDirTree::CBookDirTree(wxWindow* parent, wxWindowID id, const wxPoint& pos, const wxSize& size)
    : CVyTreeCtrl(parent, id, pos, size, wxTR_DEFAULT_STYLE | wxTR_HAS_BUTTONS | wxTR_LINES_AT_ROOT | wxBORDER_SUNKEN) {
  Bind(wxEVT_TREE_ITEM_EXPANDED, &CBookDirTree::HandleExpanded, this);
  Bind(wxEVT_TREE_ITEM_COLLAPSED, &CBookDirTree::HandleExpanded, this);
  for (int command : {ID_BOOK_DATA_SOURCE, ID_BOOK_REFRESH})
    Bind(
        wxEVT_MENU,
        [this, command](wxCommandEvent&) {
          // The state is tested again here, since the event itself does not show that the command
          // is allowed.
          if (!IsCommandEnabled(command)) return;
          if (command == ID_BOOK_REFRESH)
            Reload();
          else if (m_pOwner)
            m_pOwner->ChooseDataSource();
        },
        vyid::ToMenuId(command));
}

void CBookDirTree::GetIcons(std::vector<wxBitmap>& first, std::vector<wxBitmap>& second) {
  // The order fixes the image numbers used below: 0 for the root, 1 and 2 for a closed and an open
  // account set, 3 for a year.
  first = {VyIcon("cabinet"), VyIcon("folder"), VyIcon("folder-open"), VyIcon("database")};
  second = first;
}

void CBookDirTree::PrepareContextMenu(wxMenu* popup) {
  for (int command : {ID_EDIT_CUT, ID_EDIT_COPY, ID_EDIT_PASTE}) {
    if (command == ID_EDIT_CUT) {
      // "刷新" takes the place before cut.
      size_t pos = 0;
      if (popup->FindChildItem(vyid::ToMenuId(command), &pos)) popup->Insert(pos, vyid::ToMenuId(ID_BOOK_REFRESH), vy::ToWx("刷新"));
    }
    if (wxMenuItem* item = popup->FindChildItem(vyid::ToMenuId(command))) popup->Destroy(item);
  }
  popup->Insert(0, vyid::ToMenuId(ID_BOOK_DATA_SOURCE), vy::ToWx("ODBC数据源 ..."));
}

bool CBookDirTree::AllowCommand(int command) {
  std::vector<std::string> parts;
  return BookTreeAllows(command, GetSelectedPath(parts), m_pOwner && m_pOwner->IsSessionOpen(), m_pOwner != nullptr);
}

void CBookDirTree::OnItemDelete() {
  if (m_pOwner) m_pOwner->DeleteYearFile();
}
void CBookDirTree::OnItemAdd() {
  if (m_pOwner) m_pOwner->NewAccountSet();
}
void CBookDirTree::OnItemModify() {
  if (m_pOwner) m_pOwner->RenumberAccountSet();
}
void CBookDirTree::OnItemOpen() {
  if (m_pOwner) m_pOwner->PressOpen();
}

int CBookDirTree::GetSelectedPath(std::vector<std::string>& parts) {
  std::vector<std::string> texts;
  GetItemPath(texts);
  return ParseSelectedPath(texts, parts);
}

void CBookDirTree::HandleExpanded(wxTreeEvent& e) {
  const wxTreeItemId item = e.GetItem();
  // Both events come here, so the current state picks the image. The "(" test singles out
  // account-set items; the root's label lacks it and keeps its cabinet.
  if (item.IsOk() && GetLabel(item).rfind("(", 0) == 0) SetItemImage(item, IsExpanded(item) ? 2 : 1);
  e.Skip();
}

void CBookDirTree::FillTree() {
  CVyBusyWnd busy;
  // Open sets are remembered by label because their item ids die with DeleteAllItems. A set whose
  // label has changed since comes back closed.
  std::vector<std::string> expanded;
  if (GetRootItem().IsOk()) {
    wxTreeItemIdValue cookie;
    for (wxTreeItemId c = GetFirstChild(GetRootItem(), cookie); c.IsOk(); c = GetNextChild(GetRootItem(), cookie))
      if (IsExpanded(c)) expanded.push_back(GetLabel(c));
  }
  UnselectAll();
  DeleteAllItems();
  if (GetFirstImageList()) {
    SetImageList(GetFirstImageList());
    SetStateImageList(nullptr);
  }
  std::vector<std::string> numbers, names, keys;
  if (m_pDb) ListAccountSets(m_pDb, m_sPrefix, numbers, names, keys);
  const wxTreeItemId root = AddRoot(vy::ToWx(kBookTreeRoot), 0, 0);
  size_t k = 0;
  std::vector<wxTreeItemId> sets;
  for (size_t i = 0; i < numbers.size(); ++i) {
    const wxTreeItemId set = AppendItem(root, vy::ToWx(AccountSetItemText(numbers[i], names[i])), 1, 1);
    sets.push_back(set);
    // k runs through the keys once for the whole tree, so the keys must come grouped in the order
    // of the numbers. With numbers 0001 and 0002 and keys 00012023, 00012024 and 00022024, the
    // first set takes keys 0 and 1, and the second starts at k = 2. The text after the fourth
    // character becomes the year item.
    for (; k < keys.size() && keys[k].compare(0, 4, numbers[i]) == 0; ++k)
      AppendItem(set, vy::ToWx(YearItemText(keys[k].substr(4))), 3, 3);
  }
  Expand(root);
  for (const wxTreeItemId& set : sets)
    for (const std::string& t : expanded)
      if (GetLabel(set) == t) {
        SetItemImage(set, 2);
        Expand(set);
      }
  ReselectPath();
  SetFocus();
}

// Item ids and labels are collected in parallel vectors, so the indices chosen from the labels
// lead straight to the items: set 1 with year 0 picks years[1][0]. A negative year picks the set
// itself, a negative set leaves the selection alone.
void CBookDirTree::ReselectPath() {
  const wxTreeItemId root = GetRootItem();
  if (!root.IsOk()) return;
  std::vector<wxTreeItemId> sets;
  std::vector<std::string> setTexts;
  std::vector<std::vector<wxTreeItemId>> years;
  std::vector<std::vector<std::string>> yearTexts;
  wxTreeItemIdValue cookie;
  for (wxTreeItemId s = GetFirstChild(root, cookie); s.IsOk(); s = GetNextChild(root, cookie)) {
    sets.push_back(s);
    setTexts.push_back(GetLabel(s));
    years.emplace_back();
    yearTexts.emplace_back();
    // The inner walk has its own cookie, as sharing one would upset the outer enumeration.
    wxTreeItemIdValue c2;
    for (wxTreeItemId y = GetFirstChild(s, c2); y.IsOk(); y = GetNextChild(s, c2)) {
      years.back().push_back(y);
      yearTexts.back().push_back(GetLabel(y));
    }
  }
  const VyTreeChoice c = ChooseReselection(setTexts, yearTexts, m_remembered);
  if (c.set < 0) return;
  const wxTreeItemId pick = c.year >= 0 ? years[size_t(c.set)][size_t(c.year)] : sets[size_t(c.set)];
  SelectItem(pick);
  EnsureVisible(pick);
}

// The path must be read before FillTree, which deletes the selected item. Calling FillTree
// directly restores whatever path was remembered earlier.
void CBookDirTree::Reload() {
  GetSelectedPath(m_remembered);
  FillTree();
}
