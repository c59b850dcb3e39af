/*
 * Turns mouse, keyboard and menu input on a tree into item commands and carries item paths over
 * the clipboard as text. Menu picks and shortcuts meet in RunCommand, which, the calculator
 * excepted, asks IsCommandEnabled before calling the matching hook; activating a leaf asks the
 * same rule but calls its hook directly. InitTree has to run before the context menu can appear,
 * because it builds the menu and takes the clipboard format and tree name from virtual methods.
 * The selection is the shared input: a right click sets it first, and the rule and the copied path
 * read it.
 */
#include "controls/wx/VyTreeCtrl.h"

#include <wx/clipbrd.h>

#include "common/wx/Clipboard.h"
#include "controls/wx/VyCalcDlg.h"
#include "controls/wx/VyMenuEnable.h"
#include "platform/text/wx/WxText.h"
#include "res/CommandIds.h"
#include "res/ControlIds.h"

CVyTreeCtrl::CVyTreeCtrl(wxWindow* parent, wxWindowID id, const wxPoint& pos, const wxSize& size, long style)
    : wxTreeCtrl(parent, id, pos, size, style) {
  Bind(wxEVT_TREE_ITEM_RIGHT_CLICK, &CVyTreeCtrl::HandleRightClick, this);
  Bind(wxEVT_CONTEXT_MENU, &CVyTreeCtrl::HandleContextMenu, this);
  Bind(wxEVT_TREE_ITEM_ACTIVATED, &CVyTreeCtrl::HandleActivated, this);
  Bind(wxEVT_KEY_DOWN, &CVyTreeCtrl::HandleKeyDown, this);
  // Bound without an id, so every menu event that reaches the tree lands in HandleMenu, which must
  // skip the ones it does not know.
  Bind(wxEVT_MENU, &CVyTreeCtrl::HandleMenu, this);
  // Cut, copy and paste for a frame's tool bar while the tree has the focus.
  for (int c : {ID_EDIT_CUT, ID_EDIT_COPY, ID_EDIT_PASTE})
    Bind(wxEVT_UPDATE_UI, &CVyTreeCtrl::HandleUpdateUI, this, vyid::ToMenuId(c));
}

CVyTreeCtrl::~CVyTreeCtrl() = default;

void CVyTreeCtrl::ShowCalculator() {
  CVyCalcDlg dlg(false, std::string(), nullptr);
  dlg.ShowModal();
}

// Kept out of the constructor because it calls virtual methods: during construction those would
// reach this class's versions and not the derived tree's. PrepareContextMenu runs after the
// standard entries are in, so an override can change or extend them.
void CVyTreeCtrl::InitTree() {
  m_nClipboardFormat = GetClipboardFormat();
  m_strTreeName = GetTreeName();
  m_menu = std::make_unique<wxMenu>();
  for (const VyMenuEntry& e : TreeMenuEntries()) {
    if (e.id == 0)
      m_menu->AppendSeparator();
    else
      m_menu->Append(vyid::ToMenuId(e.id), vy::ToWx(e.text));
  }
  PrepareContextMenu(m_menu.get());
  LoadImages();
}

void CVyTreeCtrl::LoadImages() {
  std::vector<wxBitmap> first, second;
  GetIcons(first, second);
  m_nIconCount = int(first.size());
  if (m_nIconCount <= 0) return;
  m_first = std::make_unique<wxImageList>(16, 16, true, m_nIconCount);
  m_second = std::make_unique<wxImageList>(16, 16, true, m_nIconCount);
  auto add = [](wxImageList* list, const wxBitmap& b) {
    // An image list holds images of one size, so a bitmap of another size is scaled to 16 by 16
    // first.
    if (b.IsOk() && (b.GetWidth() != 16 || b.GetHeight() != 16))
      list->Add(wxBitmap(b.ConvertToImage().Scale(16, 16)));
    else if (b.IsOk())
      list->Add(b);
  };
  for (int i = 0; i < m_nIconCount; ++i) {
    add(m_first.get(), first[size_t(i)]);
    // The second list may be shorter than the first; the first one sets the icon count.
    if (size_t(i) < second.size()) add(m_second.get(), second[size_t(i)]);
  }
}

bool CVyTreeCtrl::IsCommandEnabled(int command) {
  // Only the paste rule asks the clipboard.
  const bool clipboard =
      command == ID_EDIT_PASTE && (m_bClipboardAssumed || IsClipboardFormatAvailable(m_nClipboardFormat));
  // AllowCommand is the derived tree's say in the rule, so an override can bar a command without
  // repeating the selection and clipboard checks.
  return TreeCommandEnabled(command, GetSelection().IsOk(), clipboard, AllowCommand(command));
}

void CVyTreeCtrl::HandleUpdateUI(wxUpdateUIEvent& e) {
  // A tool bar asks at every idle time, and asking the clipboard runs the
  // toolkit's loop: its paste is judged without it (the paste reads the
  // clipboard itself). A menu asks once, fully.
  m_bClipboardAssumed = !dynamic_cast<wxMenu*>(e.GetEventObject());
  e.Enable(IsCommandEnabled(vyid::FromMenuId(e.GetId())));
  // The flag holds for this one query only. Left set, it would make the menu and the shortcuts
  // offer paste without looking at the clipboard.
  m_bClipboardAssumed = false;
}

std::string CVyTreeCtrl::GetLabel(wxTreeItemId item) const { return vy::FromWx(GetItemText(item)); }

// Walks from the item up through its parents and inserts each label at the front, so a leaf C
// under B under root A gives {A, B, C} and 3, or {B, C} and 2 when the root is hidden. With
// neither an item nor a selection the path is empty and the result is 0.
int CVyTreeCtrl::GetItemPath(std::vector<std::string>& path, wxTreeItemId item) {
  path.clear();
  if (!item.IsOk()) item = GetSelection();
  if (!item.IsOk()) return 0;
  for (wxTreeItemId i = item; i.IsOk(); i = GetItemParent(i)) {
    // A hidden root has no label of its own.
    if (i == GetRootItem() && HasFlag(wxTR_HIDE_ROOT)) break;
    path.insert(path.begin(), GetLabel(i));
  }
  return int(path.size());
}

bool CVyTreeCtrl::GetSelectedText(std::string& text) {
  text.clear();
  const wxTreeItemId sel = GetSelection();
  if (!sel.IsOk()) return false;
  text = GetLabel(sel);
  return true;
}

void CVyTreeCtrl::CopyToClipboard(bool cut) {
  std::vector<std::string> path;
  GetItemPath(path);
  PutClipboardText(MakeTreeClipboardText(cut, m_strTreeName, path), m_nClipboardFormat, this);
}

// Returns false, with the source name left as it was, when the clipboard has no text in this
// format or the text does not parse. The cut pointer may be null. A cut empties the clipboard
// here, during the read, so a caller has to keep the texts it got: a second read will not find
// them.
bool CVyTreeCtrl::ReadClipboard(std::vector<std::string>& texts, bool* cut) {
  texts.clear();
  std::string text;
  if (!GetClipboardText(text, m_nClipboardFormat, this)) return false;
  bool isCut = false;
  std::string source;
  if (!ParseTreeClipboardText(text, &texts, &source, &isCut)) return false;
  m_strSourceName = source;
  if (cut) *cut = isCut;
  if (isCut && wxTheClipboard->Open()) {
    // A cut is pasted once.
    wxTheClipboard->Clear();
    wxTheClipboard->Close();
  }
  return true;
}

// The calculator needs no selection and so comes before the rule. The other commands are checked
// again here because a shortcut arrives without the menu having been enabled or greyed first.
void CVyTreeCtrl::RunCommand(int command) {
  if (command == ID_CALCULATOR) {
    ShowCalculator();
    return;
  }
  if (!IsCommandEnabled(command)) return;
  switch (command) {
    case ID_ITEM_ADD: OnItemAdd(); break;
    case ID_ITEM_OPEN: OnItemOpen(); break;
    case ID_ITEM_MODIFY: OnItemModify(); break;
    case ID_ITEM_DELETE: OnItemDelete(); break;
    case ID_EDIT_COPY: OnEditCopy(); break;
    case ID_EDIT_CUT: OnEditCut(); break;
    case ID_EDIT_PASTE: OnEditPaste(); break;
    default: break;
  }
}

// Returns null until InitTree has run. The tree keeps ownership of the menu, and its items are
// enabled afresh on each call because selection and clipboard may have changed since the last one.
wxMenu* CVyTreeCtrl::GetContextMenu() {
  if (!m_menu) return nullptr;
  EnableMenuCommands(m_menu.get(), [this](int command) { return IsCommandEnabled(command); });
  return m_menu.get();
}

void CVyTreeCtrl::ShowMenuAt(const wxPoint& pt) {
  if (wxMenu* m = GetContextMenu()) PopupMenu(m, pt);
}

void CVyTreeCtrl::HandleRightClick(wxTreeEvent& e) {
  // The item under the mouse becomes the selection first.
  int flags = 0;
  const wxTreeItemId hit = HitTest(ScreenToClient(wxGetMousePosition()), flags);
  // Only a hit on the label or icon counts here; for a click elsewhere in the row the event's own
  // item is used, and if there is none the selection stays.
  if (hit.IsOk() && (flags & (wxTREE_HITTEST_ONITEMLABEL | wxTREE_HITTEST_ONITEMICON))) SelectItem(hit);
  else if (e.GetItem().IsOk()) SelectItem(e.GetItem());
  ShowMenuAt(ScreenToClient(wxGetMousePosition()));
}

void CVyTreeCtrl::HandleContextMenu(wxContextMenuEvent& e) {
  wxPoint pt = e.GetPosition();
  // wxWidgets reports the default position when the menu was asked for by key; a mouse request
  // carries screen coordinates, which PopupMenu needs as client ones.
  if (pt == wxDefaultPosition) {
    // From the keyboard: below the selected item.
    wxRect r;
    const wxTreeItemId sel = GetSelection();
    pt = sel.IsOk() && GetBoundingRect(sel, r, true) ? r.GetBottomLeft() : wxPoint(0, 0);
  } else {
    pt = ScreenToClient(pt);
  }
  ShowMenuAt(pt);
}

// An item with children keeps the usual expand or collapse, so only a leaf opens. The selection is
// tested as well because OnItemOpen takes no item argument.
void CVyTreeCtrl::HandleActivated(wxTreeEvent& e) {
  const wxTreeItemId item = e.GetItem().IsOk() ? e.GetItem() : GetSelection();
  if (item.IsOk() && ItemHasChildren(item)) {
    e.Skip();  // the tree's own expand or collapse
    return;
  }
  if (GetSelection().IsOk() && IsCommandEnabled(ID_ITEM_OPEN)) OnItemOpen();
}

void CVyTreeCtrl::HandleKeyDown(wxKeyEvent& e) {
  VyTreeKey key = VyTreeKey::Other;
  switch (e.GetKeyCode()) {
    case WXK_DELETE: case WXK_NUMPAD_DELETE: key = VyTreeKey::Delete; break;
    case WXK_HOME: case WXK_NUMPAD_HOME: key = VyTreeKey::Home; break;
    case WXK_F12: key = VyTreeKey::F12; break;
    case 'C': key = VyTreeKey::C; break;
    case 'X': key = VyTreeKey::X; break;
    case 'V': key = VyTreeKey::V; break;
    case 'N': key = VyTreeKey::N; break;
    case 'M': key = VyTreeKey::M; break;
    case 'O': key = VyTreeKey::O; break;
    default: break;
  }
  const int command = TreeKeyCommand(key, e.ControlDown(), e.ShiftDown());
  if (command) RunCommand(command);
  e.Skip();  // the tree's own key handling as well
}

void CVyTreeCtrl::HandleMenu(wxCommandEvent& e) {
  const int command = vyid::FromMenuId(e.GetId());
  switch (command) {
    case ID_ITEM_ADD: case ID_ITEM_OPEN: case ID_ITEM_MODIFY: case ID_ITEM_DELETE:
    case ID_EDIT_COPY: case ID_EDIT_CUT: case ID_EDIT_PASTE: case ID_CALCULATOR:
      RunCommand(command);
      break;
    default:
      // Skipping passes other commands on, so that a parent window can still handle them.
      e.Skip();
  }
}
