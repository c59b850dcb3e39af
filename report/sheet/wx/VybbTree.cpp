/*
 * Shows the reports of a year database as a tree, with main reports on the first level and their
 * sub tables nested below, and runs the commands on them. Item labels carry the key: GetItemPath
 * reads the parts back from the labels, and JoinReportKey turns them into a report number and sub
 * number for the dialogs and database calls. Commands that change the catalogue then set m_path
 * and call FillTree, which rebuilds the tree from the database and selects the item m_path
 * describes, or one near it.
 */
#include "report/sheet/wx/VybbTree.h"

#include <strings.h>

#include <cstdlib>

#include "common/VyDatabase.h"
#include "common/wx/Clipboard.h"
#include "controls/wx/VyIcons.h"
#include "platform/text/Gbk.h"
#include "platform/text/wx/WxText.h"
#include "platform/ui/Message.h"
#include "report/sheet/BbDataType.h"
#include "report/sheet/BbInfoRec.h"
#include "report/sheet/ReportTree.h"
#include "report/sheet/VybbData.h"
#include "report/sheet/wx/VybbDialogs.h"
#include "report/sheet/wx/VybbExchangeDlg.h"
#include "report/sheet/wx/VybbGroupDlgs.h"
#include "res/CommandIds.h"
#include "res/ControlIds.h"
#include "shell/VyApp.h"

using namespace vybbcmd;
using vy::ui::Buttons;
using vy::ui::Icon;

// Either pointer may be null; Db() and Module() then look up the session's connection or the
// registered module at the time of use. Both pointers are borrowed.
CVybbTree::CVybbTree(wxWindow* parent, vy::sql::Connection* db, CBbDataType* module, wxWindowID id)
    : CVyTreeCtrl(parent, id, wxDefaultPosition, wxDefaultSize,
                  wxTR_HAS_BUTTONS | wxTR_LINES_AT_ROOT | wxTR_SINGLE | wxBORDER_SUNKEN),
      m_pDb(db),
      m_pModule(module) {
  // One handler serves both events, since it asks the item whether it is expanded.
  Bind(wxEVT_TREE_ITEM_EXPANDED, &CVybbTree::HandleExpanded, this);
  Bind(wxEVT_TREE_ITEM_COLLAPSED, &CVybbTree::HandleExpanded, this);
  for (int command : {ID_MONTH_SUBS, ID_QUARTER_SUBS, ID_UNIT_SUBS, ID_GROUPS, ID_GROUP_FORMATS, ID_OPEN_BY_GROUP,
                      ID_OPEN_FILES, ID_PASTE_STRUCTURE, ID_EXPORT, ID_LOAD, ID_REFRESH})
    Bind(wxEVT_MENU, [this, command](wxCommandEvent&) { RunTreeCommand(command); }, vyid::ToMenuId(command));
  InitTree();
}

// The fallback is looked up on every call and not cached. The result is null when no connection
// was given and there is no application object.
vy::sql::Connection* CVybbTree::Db() const {
  if (m_pDb) return m_pDb;
  CVyApp* app = GetApp();
  return app ? &app->m_session.m_db : nullptr;
}

// The cast gives null when the registered module is absent or of another type, so callers test the
// result.
CBbDataType* CVybbTree::Module() const {
  return m_pModule ? m_pModule : dynamic_cast<CBbDataType*>(GetModule(CBbDataType::kModuleIndex));
}

int CVybbTree::GetClipboardFormat() const { return kClipboardFormat; }

std::string CVybbTree::GetTreeName() const {
  vy::sql::Connection* db = Db();
  return db && db->IsOpen() ? db->GetDatabaseName() : std::string();
}

// The order matters: FillTree, AddChildren and HandleExpanded use these positions as image
// numbers, 0 for the root, 1 and 2 for a closed and open folder, 3 for a sub table.
void CVybbTree::GetIcons(std::vector<wxBitmap>& first, std::vector<wxBitmap>& second) {
  first = {VyIcon("cabinet"), VyIcon("folder"), VyIcon("folder-open"), VyIcon("report")};
  second = first;
}

void CVybbTree::PrepareContextMenu(wxMenu* popup) {
  // The report menu, in its own order; the base's cut has no place in it.
  while (popup->GetMenuItemCount() > 0) popup->Destroy(popup->FindItemByPosition(0));
  static const VyMenuEntry kMenu[] = {
      {ID_ITEM_ADD, "新增(&N)...\tCtrl+N"},
      {ID_ITEM_OPEN, "打开(&O)...\tCtrl+O"},
      {ID_ITEM_MODIFY, "修改(&S)...\tCtrl+M"},
      {ID_ITEM_DELETE, "删除(&R)\tDelete"},
      {0, nullptr},
      {ID_MONTH_SUBS, "产生当前报表的月子表"},
      {ID_QUARTER_SUBS, "产生当前报表的季子表"},
      {ID_UNIT_SUBS, "产生当前报表的单位子表"},
      {0, nullptr},
      {vybbcmd::ID_RENAME_MODULE, "修改模块标签标题 ..."},
      {0, nullptr},
      {ID_OPEN_FILES, "用文件对话框打开 ..."},
      {0, nullptr},
      {ID_OPEN_BY_GROUP, "用报表(文件)组打开 ..."},
      {ID_GROUPS, "报表(文件)组 ..."},
      {ID_GROUP_FORMATS, "报表(文件)组格式 ..."},
      {0, nullptr},
      {ID_TEMPLATE_BOX, "关闭文档模板框(&X)"},
      {0, nullptr},
      {ID_EDIT_COPY, "复制(&C)\tCtrl+C"},
      {ID_PASTE_STRUCTURE, "粘贴子表结构 ..."},
      {ID_EDIT_PASTE, "粘贴(&P)\tCtrl+V"},
      {0, nullptr},
      {ID_REFRESH, "刷新"},
      {0, nullptr},
      {ID_EXPORT, "导出报表 ..."},
      {ID_LOAD, "载入报表 ..."},
      {0, nullptr},
      {ID_HELP, "帮助(&H)\tF1"},
      {ID_CALCULATOR, "计算器(&B)\tF12"},
  };
  for (const VyMenuEntry& e : kMenu) {
    // An id of 0 marks a separator; its text is null and must not be converted.
    if (e.id == 0)
      popup->AppendSeparator();
    else
      popup->Append(vyid::ToMenuId(e.id), vy::ToWx(e.text));
  }
}

// The clipboard and the database are consulted just for the command that depends on them, so
// checking the others touches neither.
bool CVybbTree::AllowCommand(int command) {
  std::vector<std::string> path;
  const int n = GetItemPath(path);
  const bool clip = (command == ID_PASTE_STRUCTURE) && IsClipboardFormatAvailable(m_nClipboardFormat);
  return ReportTreeAllows(command, ReportTreeStateFor(n, clip, command == ID_UNIT_SUBS ? Db() : nullptr));
}

// Climbs from the item, or the selection if none is given, to the root and puts each part in
// front, so the path reads from the top down. The result is the depth: 0 for the root, 1 for a
// report, 2 or more for a sub table. For part 3 below report 12 it is 2, with the path 12, 3. It
// is -1 with an empty path when nothing is selected or a label holds no key.
int CVybbTree::GetItemPath(std::vector<std::string>& path, wxTreeItemId item) {
  path.clear();
  if (!item.IsOk()) item = GetSelection();
  if (!item.IsOk()) return -1;
  const wxTreeItemId root = GetRootItem();
  for (wxTreeItemId i = item; i.IsOk() && i != root; i = GetItemParent(i)) {
    std::string part;
    if (!ItemKeyPart(GetLabel(i), &part)) {
      path.clear();
      return -1;
    }
    path.insert(path.begin(), part);
  }
  return int(path.size());
}

// Only first-level items swap between the closed and open folder; the root and the sub tables keep
// their image. Skip lets other handlers see the event.
void CVybbTree::HandleExpanded(wxTreeEvent& e) {
  const wxTreeItemId item = e.GetItem();
  if (item.IsOk() && GetItemParent(item) == GetRootItem() && item != GetRootItem())
    SetItemImage(item, IsExpanded(item) ? 2 : 1);
  e.Skip();
}

// Rebuilds the tree from the database with the control disabled meanwhile. Item ids held from
// before are invalid afterwards, which is why the selection travels as a key in m_path.
void CVybbTree::FillTree() {
  Disable();
  UnselectAll();
  DeleteAllItems();
  m_strTreeName = GetTreeName();
  if (GetFirstImageList()) SetImageList(GetFirstImageList());
  const wxTreeItemId root = AddRoot(vy::ToWx(kReportTreeRoot), 0, 0);
  vy::sql::Connection* db = Db();
  if (db && db->IsOpen()) {
    std::vector<CBbInfoRec> reports;
    CBbInfoRec reader;
    // An empty sSubNo picks the main reports. SelectByPath relies on the ascending number order to
    // find the next item.
    reader.LoadList("Where sSubNo='' Order by nNo", reports, db);
    for (const CBbInfoRec& r : reports) {
      const wxTreeItemId item = AppendItem(root, vy::ToWx(ReportItemText(r.nNo, r.sNa)), 1, 1);
      AddChildren(item, r.nNo, "");
    }
  }
  SelectByPath(false);
  Enable();
  SetFocus();
}

void CVybbTree::AddChildren(wxTreeItemId parent, int nNo, const std::string& parentSub) {
  for (const CBbInfoRec& e : ReportTreeChildren(nNo, parentSub, Db())) {
    // A child's sSubNo starts with its parent's, followed by one separator character. With a
    // parent of two characters, substr(3) leaves the child's own part. The full sSubNo goes down
    // to the next level.
    const std::string last = parentSub.empty() ? e.sSubNo : e.sSubNo.substr(parentSub.size() + 1);
    const wxTreeItemId item = AppendItem(parent, vy::ToWx(SubItemText(last, e.sNa)), 3, 3);
    AddChildren(item, nNo, e.sSubNo);
  }
}

// Follows m_path down the tree, one part per level. When not exact, it settles for a neighbour:
// looking for 5 among 3 and 7 selects 7, and among 3 and 4 it selects 4, the last one.
void CVybbTree::SelectByPath(bool exact) {
  const wxTreeItemId root = GetRootItem();
  if (!root.IsOk()) return;
  Expand(root);
  wxTreeItemIdValue cookie;
  wxTreeItemId item = GetFirstChild(root, cookie);
  if (!item.IsOk()) return;
  auto pick = [this](wxTreeItemId i) {
    SelectItem(i);
    EnsureVisible(i);
  };
  // Without a stored key the first report is selected.
  if (m_path.empty()) {
    pick(item);
    return;
  }
  size_t level = 0;
  while (item.IsOk()) {
    // Parts are compared as numbers, so 03 matches 3. A label without a key counts as -1.
    const long want = std::atol(m_path[level].c_str());
    std::string part;
    const long have = ItemKeyPart(GetLabel(item), &part) ? std::atol(part.c_str()) : -1;
    if (have == want) {
      if (level + 1 == m_path.size()) {
        pick(item);
        return;
      }
      wxTreeItemIdValue c;
      const wxTreeItemId child = GetFirstChild(item, c);
      if (child.IsOk()) {
        Expand(item);
        item = child;
        ++level;
        continue;
      }
      // The path goes deeper but this item has no children, as after its last sub table was
      // deleted, so the parent is selected.
      if (!exact) {
        pick(item);
        return;
      }
      ++level;
    } else if (!exact && have > want) {
      pick(item);
      return;
    }
    const wxTreeItemId next = GetNextSibling(item);
    if (!next.IsOk()) {
      if (!exact || level < m_path.size()) pick(item);
      return;
    }
    item = next;
    if (level >= m_path.size()) return;
  }
}

void CVybbTree::Refresh() {
  // The key has to be read before FillTree deletes the items it comes from.
  GetItemPath(m_path);
  FillTree();
}

void CVybbTree::RunTreeCommand(int command) {
  // Checked here as well, so a direct call obeys the same rules as the menu.
  if (!IsCommandEnabled(command)) return;
  switch (command) {
    case ID_REFRESH: Refresh(); break;
    case ID_OPEN_FILES: if (CBbDataType* m = Module()) m->OpenReportFiles(); break;
    case ID_OPEN_BY_GROUP: OpenByGroup(); break;
    case ID_GROUPS: EditGroups(); break;
    case ID_GROUP_FORMATS: EditGroupFormats(); break;
    case ID_MONTH_SUBS: Generate(0); break;
    case ID_QUARTER_SUBS: Generate(1); break;
    case ID_UNIT_SUBS: Generate(2); break;
    case ID_PASTE_STRUCTURE: Paste(true); break;
    case ID_EXPORT: OpenExchange(0); break;
    // Loading may bring in new reports, so the tree is reloaded once the dialog closes, whatever
    // its outcome.
    case ID_LOAD:
      OpenExchange(1);
      Refresh();
      break;
    default: RunCommand(command); break;
  }
}

void CVybbTree::OpenByGroup() {
  CVybbGroupOpenDlg dlg(Db(), this);
  if (dlg.ShowModal() != wxID_OK) return;
  CBbDataType* m = Module();
  if (!m) return;
  for (const std::string& path : dlg.m_result) {
    m->OpenReportWindow(path, false, -1, "", false);
    // Without the report window the message is shown once.
    if (!m->HasReportWindow()) break;
  }
}

void CVybbTree::EditGroups() {
  CVybbGroupDlg dlg(Db(), this);
  dlg.ShowModal();
}

void CVybbTree::EditGroupFormats() {
  CVybbGroupFmtDlg dlg(Db(), this);
  dlg.ShowModal();
}

void CVybbTree::OpenExchange(int mode) {
  CVybbExchangeDlg dlg(mode, Db(), this);
  dlg.ShowModal();
  SetFocus();
}

void CVybbTree::OnItemOpen() {
  std::vector<std::string> path;
  // Zero is the root and -1 means no usable item; neither names a report.
  if (GetItemPath(path) <= 0) return;
  int no = 0;
  std::string sub;
  JoinReportKey(path, &no, &sub);
  if (CBbDataType* m = Module()) m->OpenReportWindow("", true, no, sub, false);
}

void CVybbTree::OnItemAdd() {
  std::vector<std::string> path;
  const int n = GetItemPath(path);
  if (n < 0) return;
  CBbDataType* m = Module();
  // On the root a new main report is opened, with -1 in place of a number. On any other item the
  // dialog below asks for a new sub table under it.
  if (n == 0) {
    if (m) m->OpenReportWindow("", true, -1, "", false);
    return;
  }
  int no = 0;
  std::string sub;
  JoinReportKey(path, &no, &sub);
  CVybbSaveDlg dlg(2, no, sub, this, Db());
  if (dlg.ShowModal() != wxID_OK) {
    SetFocus();
    return;
  }
  const CBbInfoRec& s = dlg.Form().m_sub;
  // The new sub table's name and reporting number go with the document,
  // which writes its catalogue row when it is stored.
  if (m) m->OpenReportWindow("", true, s.nNo, s.sSubNo, false);
}

// The header is loaded with an empty sub number, so the main report's password also guards its sub
// tables. An empty password passes without asking. The name is filled in even if the password is
// then refused.
bool CVybbTree::CheckModifyPassword(int nNo, std::string* name) {
  CVybbData header;
  if (!header.LoadInfo("", nNo, Db())) return false;
  if (name) *name = header.sNa;
  if (header.sWritePsd.empty()) return true;
  CVybbPsdDlg dlg(header.sNa, header.sWritePsd, this);
  const bool ok = dlg.ShowModal() == wxID_OK;
  if (!ok) SetFocus();
  return ok;
}

void CVybbTree::OnItemModify() {
  std::vector<std::string> path;
  if (GetItemPath(path) <= 0) return;
  int no = 0;
  std::string sub;
  JoinReportKey(path, &no, &sub);
  if (!CheckModifyPassword(no, nullptr)) return;
  CVybbSaveDlg dlg(sub.empty() ? 3 : 4, no, sub, this, Db());
  if (dlg.ShowModal() != wxID_OK) {
    SetFocus();
    return;
  }
  // The dialog may have changed the key, so m_path is built from the edited record and the item is
  // found again under its new number. For a sub table the report number stays as it was.
  const CBbInfoRec& changed = sub.empty() ? dlg.Form().m_mother : dlg.Form().m_sub;
  SplitReportKey(m_path, sub.empty() ? changed.nNo : no, changed.sSubNo);
  FillTree();
}

void CVybbTree::OnItemDelete() {
  std::vector<std::string> path;
  if (GetItemPath(path) <= 0) return;
  int no = 0;
  std::string sub;
  JoinReportKey(path, &no, &sub);
  if (!CheckModifyPassword(no, nullptr)) return;
  if (vy::ui::MessageBox("真的要删除此表吗？", Buttons::YesNo, Icon::Question) != vy::ui::Answer::Yes) {
    SetFocus();
    return;
  }
  CBbInfoRec::Delete(no, sub, Db());
  // Keeps the deleted key on purpose: the inexact search in FillTree then lands on the next item
  // in number order, or on the last one if none follows.
  m_path = path;
  FillTree();
}

void CVybbTree::Generate(int kind) {
  std::vector<std::string> path;
  if (GetItemPath(path) <= 0) return;
  int no = 0;
  std::string sub;
  JoinReportKey(path, &no, &sub);
  // On failure the tree and its selection are left alone.
  if (!GenerateSubTables(kind, no, sub, Db())) return;
  m_path = path;
  FillTree();
}

void CVybbTree::OnEditPaste() { Paste(false); }

// With structure false, copies a whole report into the year database; with structure true, puts
// the source's sub tables under the selected item.
void CVybbTree::Paste(bool structure) {
  std::vector<std::string> entries;
  if (!ReadClipboard(entries, nullptr)) return;
  int srcNo = 0;
  std::string srcSub;
  if (!ParseCopiedKey(entries, &srcNo, &srcSub)) return;
  std::vector<std::string> dest;
  const int destLevels = GetItemPath(dest);
  // A whole copy accepts just a main report as source, while pasting a structure needs a selected
  // report or sub table to receive it.
  if (!structure && !srcSub.empty()) return;
  if (structure && destLevels <= 0) return;
  vy::sql::Connection* year = Db();
  if (!year) return;
  // Declared at function level because source may point to it until the copying below is done.
  CVyDatabase sourceDb;
  vy::sql::Connection* source = year;
  // The same database name, ignoring case, means the connection already in use serves as the
  // source too.
  if (strcasecmp(m_strSourceName.c_str(), GetTreeName().c_str()) != 0) {
    // Only a year file of this server: the clipboard is anyone's to write.
    CVyApp* app = GetApp();
    const std::string prefix = app && !app->m_sDbPrefix.empty() ? app->m_sDbPrefix : "dld";
    // The name is tested first, so a database that fails the test is not opened.
    if (!IsPasteSourceYearFile(m_strSourceName, prefix, year) || !OpenDatabase(m_strSourceName, sourceDb)) {
      vy::ui::MessageBox("打开源数据库：" + m_strSourceName + " 失败！", Buttons::Ok, Icon::Stop);
      return;
    }
    source = &sourceDb;
  }
  if (!structure) {
    // The report may have been deleted since it was copied to the clipboard.
    CBbInfoRec probe;
    if (!probe.Load(srcNo, "", source)) {
      vy::ui::MessageBox("源报表已不存在！", Buttons::Ok, Icon::Stop);
      return;
    }
    // Starts from the source's number, and CopyReport can change it through the pointer. On
    // success m_path follows the resulting number, so the copy gets selected.
    int newNo = srcNo;
    if (CBbInfoRec::CopyReport(srcNo, &newNo, year, source)) SplitReportKey(m_path, newNo, "");
  } else {
    int dstNo = 0;
    std::string dstSub;
    JoinReportKey(dest, &dstNo, &dstSub);
    // The structure changes the destination report: its modify password.
    if (!CheckModifyPassword(dstNo, nullptr)) return;
    CBbInfoRec::PasteSubTables(srcNo, srcSub, dstNo, dstSub, year, source);
    m_path = dest;
  }
  FillTree();
}
