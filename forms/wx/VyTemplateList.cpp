/*
 * Shows the form entries of one module as list rows and runs the commands that work on them. A row
 * number doubles as the form's index in the module: GetFormAt, CopyForm and DeleteCopies receive
 * it unchanged, so the row order must match the order those functions use. Refill rebuilds the
 * rows from the module and the session database, and copying, pasting, deleting and importing end
 * with it when they succeed. Row numbers held from before a Refill may then be stale, so copy and
 * paste find their new row again by kind and form number.
 */
#include "forms/wx/VyTemplateList.h"

#include <wx/filedlg.h>
#include <wx/menu.h>

#include "common/AppAccess.h"
#include "common/VyDatabase.h"
#include "controls/VyCodeList.h"
#include "controls/wx/VyBusyWnd.h"
#include "controls/wx/VyIcons.h"
#include "forms/TemplateForms.h"
#include "forms/wx/FormDataType.h"
#include "forms/wx/VyDoc.h"
#include "platform/paths/Paths.h"
#include "platform/text/Gbk.h"
#include "platform/text/wx/WxText.h"
#include "res/ControlIds.h"
#include "res/FormIds.h"
#include "shell/VyApp.h"
#include "shell/wx/VyMainFrm.h"
#include "shell/wx/VyTemplateBox.h"

namespace {

constexpr int M(int command) { return vyid::ToMenuId(command); }
// Create binds a command handler and an enabling handler for each of these. An id added here also
// needs a case in HandleCommand, or its event is just skipped.
const int kListOwnCommands[] = {formid::ID_COPY_FORM, formid::ID_DOC_PROPERTIES, formid::ID_EXPORT_STRUCTURE,
                                formid::ID_IMPORT_STRUCTURE, formid::ID_RENAME_MODULE, ID_TEMPLATE_BOX};

// Null when the module is of another type, so callers test the result before using it.
CFormDataType* ModuleOf(int index) { return dynamic_cast<CFormDataType*>(GetModule(index)); }

// The picture of an entry's icon resource: what kind of document it opens.
const char* EntryPicture(int icon) {
  // A number not listed here falls through to the plain sheet, so a new icon still gets a picture:
  // 664 gives "form-card", 700 gives "form-sheet".
  switch (icon) {
    case 658: case 664: case 629: case 622: return "form-card";
    case 623: case 659: case 661: case 690: case 687: return "form-params";
    case 680: case 681: case 682: case 685: case 686: case 688: case 669: case 674: return "form-chart";
    case 655: case 632: return "form-money";
    default: return "form-sheet";
  }
}

wxString NativeWx(const std::string& path) { return wxString::FromUTF8(vy::NativePath(path)); }
std::string FromNativeWx(const wxString& path) { return vy::FromNativePath(path.utf8_string()); }

// The folder and name parts of a GBK path for a file dialog.
void SplitPath(const std::string& path, wxString* dir, wxString* name) {
  // Searching bytes for '/' is sound in GBK, as the second byte of a two-byte character is never
  // below 0x40. "a/b/c.x" splits into "a/b" and "c.x"; without a slash the folder is empty and the
  // whole text is the name.
  const size_t slash = path.rfind('/');
  *dir = NativeWx(slash == std::string::npos ? std::string() : path.substr(0, slash));
  *name = NativeWx(slash == std::string::npos ? path : path.substr(slash + 1));
}

}  // namespace

CVyTemplateList::CVyTemplateList(wxWindow* parent, int moduleIndex)
    : CVyListCtrl(parent, formid::IDC_TEMPLATE_LIST, wxDefaultPosition, wxDefaultSize,
                  wxLC_REPORT | wxBORDER_SUNKEN),
      m_nModuleIndex(moduleIndex) {}

bool CVyTemplateList::Create() {
  InitList();
  EnableCheckBoxes(true);
  InsertColumns({250, 60, 40, 600}, {"文档模板", "模板号", "序号", "功能说明"});
  // Ticking and unticking share one handler, since either click has to be put back to the
  // operator's right.
  Bind(wxEVT_LIST_ITEM_CHECKED, &CVyTemplateList::HandleCheck, this);
  Bind(wxEVT_LIST_ITEM_UNCHECKED, &CVyTemplateList::HandleCheck, this);
  // The view modes go through SetViewStyle, which minds the check boxes.
  for (int c : {ID_VIEW_LARGEICON, ID_VIEW_SMALLICON, ID_VIEW_LIST, ID_VIEW_DETAILS})
    Bind(wxEVT_MENU, [this](wxCommandEvent& e) {
      switch (vyid::FromMenuId(e.GetId())) {
        case ID_VIEW_LARGEICON: SetViewStyle(0); break;
        case ID_VIEW_DETAILS: SetViewStyle(1); break;
        case ID_VIEW_SMALLICON: SetViewStyle(2); break;
        default: SetViewStyle(3); break;
      }
    }, M(c));
  for (int c : kListOwnCommands) {
    Bind(wxEVT_MENU, &CVyTemplateList::HandleCommand, this, M(c));
    Bind(wxEVT_UPDATE_UI, &CVyTemplateList::HandleUpdate, this, M(c));
  }
  return true;
}

void CVyTemplateList::SetViewStyle(int style) {
  static const long kStyles[4] = {wxLC_ICON, wxLC_REPORT, wxLC_SMALL_ICON, wxLC_LIST};
  // The mask keeps the index inside the table whatever is passed: 5 becomes 1, the details view.
  const long s = kStyles[style & 3];
  if (HasFlag(s)) return;
  // The check boxes of the rights exist in the details view only.
  DeleteAllItems();
  // The boxes must go while the list is still in the details view, and come back only after the
  // switch to it; hence one call before SetSingleStyle and one after.
  if (s != wxLC_REPORT && HasCheckBoxes()) EnableCheckBoxes(false);
  SetSingleStyle(s);
  if (s == wxLC_REPORT) EnableCheckBoxes(true);
  Refill();
}

// The inverse of SetViewStyle's table; with none of the three flags set, the answer is the icon
// view.
int CVyTemplateList::GetViewStyle() const {
  if (HasFlag(wxLC_REPORT)) return 1;
  if (HasFlag(wxLC_SMALL_ICON)) return 2;
  if (HasFlag(wxLC_LIST)) return 3;
  return 0;
}

void CVyTemplateList::Refill() {
  // Setting the boxes below can raise check events; this flag makes HandleCheck ignore them. It
  // starts as 1, so events before the first fill are ignored too.
  m_bRefilling = 1;
  RefreshFormCopies(m_nModuleIndex, GetSessionDb());
  LoadImages();
  m_strListName = GetListName();
  DeleteAllItems();
  const std::vector<VyTemplateRow> rows = ListTemplateRows(m_nModuleIndex);
  for (size_t i = 0; i < rows.size(); ++i) {
    const long item = AppendItem(rows[i].texts, int(i));
    if (InReportView()) SetItemCheck(item, rows[i].allowed);
  }
  m_bRefilling = 0;
}

void CVyTemplateList::SelectRow(long row) {
  if (row < 0 || row >= GetItemCount()) return;
  EnsureVisible(row);
  // Rows already selected stay so, which lets OnItemDelete select several in turn; the focus ends
  // on the last one.
  const int both = wxLIST_STATE_SELECTED | wxLIST_STATE_FOCUSED;
  SetItemState(row, both, both);
}

std::vector<long> CVyTemplateList::GetSelectedRows() const {
  std::vector<long> rows;
  GetSelectedItems(rows);
  return rows;
}

void CVyTemplateList::HandleCheck(wxListEvent& e) {
  if (m_bRefilling || m_bRestoringCheck) return;
  // The box shows the operator's right; a click does not change it.
  CVyFormEntry entry;
  int kind = 0;
  // A row without a form counts as not allowed.
  const bool allowed = ::GetFormAt(m_nModuleIndex, int(e.GetIndex()), &kind, &entry) && entry.m_bAllowed;
  // CheckItem raises a check event of its own, which would call this handler again without the
  // flag.
  m_bRestoringCheck = true;
  CheckItem(e.GetIndex(), allowed);
  m_bRestoringCheck = false;
}

int CVyTemplateList::GetSelectedTexts(std::vector<std::string>& texts) {
  texts.clear();
  for (long row : GetSelectedRows()) {
    int kind = 0;
    CVyFormEntry e;
    // Each text is kind and form number, so kind 2, form 15 gives "2 15". Rows without a form are
    // left out, and the count returned may be below the number of selected rows.
    if (::GetFormAt(m_nModuleIndex, int(row), &kind, &e)) texts.push_back(vy::Format("%d %d", kind, e.nForm));
  }
  return int(texts.size());
}

void CVyTemplateList::PrepareContextMenu(wxMenu* menu) {
  if (!menu) return;
  if (wxMenuItem* modify = menu->FindItem(M(ID_ITEM_MODIFY))) menu->Destroy(modify);
  // Counts the items before Cut, after Modify is gone so that the position is right. With Cut at
  // 3, the four document commands take 3 to 6, a separator 7, the next two 8 and 9, and the last
  // separator 10. Without a Cut item they go to the end.
  size_t at = 0;
  for (wxMenuItem* item : menu->GetMenuItems()) {
    if (item->GetId() == M(ID_EDIT_CUT)) break;
    ++at;
  }
  auto insert = [&](int id, const char* text) { menu->Insert(at++, M(id), vy::ToWx(text)); };
  insert(formid::ID_COPY_FORM, "增加文档模板(&A)");
  insert(formid::ID_DOC_PROPERTIES, "文档属性 ...");
  insert(formid::ID_EXPORT_STRUCTURE, "卸出文档结构 ...");
  insert(formid::ID_IMPORT_STRUCTURE, "载入文档结构 ...");
  menu->InsertSeparator(at++);
  insert(formid::ID_RENAME_MODULE, "修改模块标签标题 ...");
  insert(ID_TEMPLATE_BOX, "关闭文档模板框(&X)");
  menu->InsertSeparator(at++);
  if (wxMenuItem* cut = menu->FindItem(M(ID_EDIT_CUT))) menu->Destroy(cut);
}

bool CVyTemplateList::AllowCommand(int command) {
  // The sheets of 43405 come with the template design.
  if (command == formid::ID_DOC_PROPERTIES && !GetDocPropertySheet()) return false;
  return TemplateCommandAllowed(m_nModuleIndex, command, GetSelectedRows());
}

int CVyTemplateList::GetClipboardFormat() const { return formid::kTemplateClipboardFormat; }

std::string CVyTemplateList::GetListName() const {
  CVyDatabase* db = GetSessionDb();
  // Empty while no database is open.
  return db && db->IsOpen() ? db->GetDatabaseName() : std::string();
}

void CVyTemplateList::GetIcons(std::vector<wxBitmap>& icons) {
  // One picture for each entry, template by template; entries with the same picture each get their
  // own copy.
  for (CVyFormTemplate* t : ModuleTemplates(m_nModuleIndex))
    for (size_t i = 0; i < t->m_Entries.size(); ++i)
      icons.push_back(VyIcon(EntryPicture(t->m_Entries[i].m_nIcon), 32));
}

void CVyTemplateList::OnItemAdd() {
  if (CFormDataType* m = ModuleOf(m_nModuleIndex)) m->NewDocument();
}

void CVyTemplateList::OnItemOpen() {
  if (CFormDataType* m = ModuleOf(m_nModuleIndex)) m->OpenDocument();
}

void CVyTemplateList::OnItemDelete() {
  std::vector<long> keep;
  // A negative result leaves the list as it is. The rows in keep are applied after Refill, so they
  // must be numbers in the new list.
  if (DeleteCopies(m_nModuleIndex, GetSelectedRows(), GetSessionDb(), &keep) < 0) return;
  Refill();
  for (long row : keep) SelectRow(row);
}

void CVyTemplateList::OnCopyForm() {
  // Only the first selected row is copied, even when several are selected.
  const long row = GetFirstSelected();
  int kind = 0, form = 0;
  if (row < 0 || !CopyForm(m_nModuleIndex, row, GetSessionDb(), &kind, &form)) return;
  Refill();
  SelectRow(::GetFormIndex(m_nModuleIndex, kind, form));
}

void CVyTemplateList::OnEditPaste() {
  std::vector<std::string> texts;
  bool cut = false;
  if (ReadClipboard(texts, &cut) == 0 || texts.empty()) return;
  CVyDatabase* db = GetSessionDb();
  if (!db || !db->IsOpen()) return;
  // Only a year database on the signed-in server is opened for it.
  if (!AcceptPasteSource(m_strSourceName, [db](const std::string& n) { return DatabaseExists(db, n) > 0; })) return;
  CVyDatabase source;
  if (!OpenDatabase(m_strSourceName, source)) return;
  int kind = 0, form = 0;
  // Only the first clipboard text is pasted, read from the source database into the session's.
  if (!PasteForm(m_nModuleIndex, texts[0], &source, db, &kind, &form)) return;
  source.Close();
  Refill();
  SelectRow(::GetFormIndex(m_nModuleIndex, kind, form));
}

void CVyTemplateList::OnExportStructure() {
  const std::string ext = StructureExtension();
  wxString dir, name;
  SplitPath(DefaultStructurePath(true), &dir, &name);
  const wxString filter = vy::ToWx(vy::Format("文档结构文件(*.%s)|*.%s", ext.c_str(), ext.c_str()));
  wxFileDialog dlg(wxGetTopLevelParent(this), wxString(), dir, name, filter, wxFD_SAVE | wxFD_OVERWRITE_PROMPT);
  if (dlg.ShowModal() != wxID_OK) return;
  // Created after the dialog has closed, and kept until the method returns.
  CVyBusyWnd busy;
  ExportStructure(m_nModuleIndex, GetSelectedRows(), FromNativeWx(dlg.GetPath()));
}

void CVyTemplateList::OnImportStructure() {
  const std::string ext = StructureExtension();
  wxString dir, name;
  SplitPath(DefaultStructurePath(false), &dir, &name);
  const wxString filter = vy::ToWx(vy::Format("文档结构文件(*.%s)|*.%s", ext.c_str(), ext.c_str()));
  wxFileDialog dlg(wxGetTopLevelParent(this), wxString(), dir, name, filter, wxFD_OPEN | wxFD_FILE_MUST_EXIST);
  if (dlg.ShowModal() != wxID_OK) return;
  CVyBusyWnd busy;
  // The list is rebuilt only after a successful import, while the busy window still exists.
  if (ImportStructure(m_nModuleIndex, FromNativeWx(dlg.GetPath()))) Refill();
}

void CVyTemplateList::HandleCommand(wxCommandEvent& e) {
  const int command = vyid::FromMenuId(e.GetId());
  // Checked again here because an event can arrive without the menu state having been updated. A
  // disabled command ends here, without being skipped on to other handlers.
  if (!IsCommandEnabled(command)) return;
  switch (command) {
    case formid::ID_COPY_FORM: OnCopyForm(); break;
    case formid::ID_DOC_PROPERTIES:
      if (CFormDataType* m = ModuleOf(m_nModuleIndex)) m->OpenFormDesign();
      break;
    case formid::ID_EXPORT_STRUCTURE: OnExportStructure(); break;
    case formid::ID_IMPORT_STRUCTURE: OnImportStructure(); break;
    case formid::ID_RENAME_MODULE:
      if (auto* frame = dynamic_cast<CVyMainFrm*>(static_cast<wxWindow*>(GetMainWindowHandle())))
        if (CVyTemplateBox* box = frame->GetTemplateBox()) box->RenameModule();
      break;
    case ID_TEMPLATE_BOX:
      // The same command shows or hides the box, depending on its present state.
      if (CVyApp* app = GetApp()) app->ShowTemplateBox(!app->IsTemplateBoxVisible());
      break;
    default: e.Skip(); break;
  }
}

void CVyTemplateList::HandleUpdate(wxUpdateUIEvent& e) { e.Enable(IsCommandEnabled(vyid::FromMenuId(e.GetId()))); }
