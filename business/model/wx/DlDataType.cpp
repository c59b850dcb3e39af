/*
 * Connects the business modules to the form framework and to the application's menus. Each
 * concrete module passes its index to RegisterModule, which reads the module's table and builds
 * one document template per kind, taking the classes from a registry that has to be filled
 * beforehand. Most other overrides forward to free functions of the model. The documents defined
 * here run a modal editor or show a notice from their opening query and then return false, so they
 * load no rows.
 */
#include "business/model/wx/DlDataType.h"

#include <wx/menu.h>

#include <map>
#include <memory>

#include "business/model/DlCarry.h"
#include "business/model/DlFetch.h"
#include "business/model/DlSchema.h"
#include "common/VyPageSet.h"
#include "controls/wx/VyBusyWnd.h"
#include "platform/text/wx/WxText.h"
#include "res/ControlIds.h"
#include "shell/VyApp.h"

wxIMPLEMENT_DYNAMIC_CLASS(CVyDlDoc, CVyDoc);
wxIMPLEMENT_DYNAMIC_CLASS(CDlPendingDoc, CVyDoc);

namespace {

// A function-local static is built on first use, so classes can be registered even while other
// globals are still being initialized.
std::map<DlDocument, DlDocumentClasses>& DocumentClasses() {
  static std::map<DlDocument, DlDocumentClasses> classes;
  return classes;
}

}  // namespace

// Replaces an earlier entry for the same document. Members left empty get defaults in
// RegisterModule, and templates already built keep the classes they were created with.
void SetDlDocumentClasses(DlDocument document, const DlDocumentClasses& classes) {
  DocumentClasses()[document] = classes;
}

// --- CDlDataType -------------------------------------------------------------

void CDlDataType::CreateTables(CVyDatabase* db) {
  CreateBusinessTables(db, *this, [](const std::function<bool()>& step) {
    // Lives until the step returns, so the busy window covers each step separately.
    CVyBusyWnd busy;
    return step();
  });
}

void CDlDataType::InsertDefaultRows(CVyDatabase* db, int year) {
  (void)year;
  WriteDefaultPrintSettings(db, {145, 146, 147});
}

void CDlDataType::GetFunctionCodes(std::vector<std::string>& codes, std::vector<std::string>& titles) {
  GetDlFunctionCodes(codes, titles);
}

void CDlDataType::GetOperatorColumns(const std::string& key, std::vector<std::string>& tables,
                                     std::vector<std::string>& columns) {
  GetDlOperatorColumns(key, tables, columns);
}

bool CDlDataType::CheckMonthChange(int, const std::string&, const std::string&) { return true; }

void CDlDataType::ApplyMonthChange(int, const std::string&, const std::string&) {}

void CDlDataType::CarryForward(int kind, const std::string& item, CVyDatabase* source, CVyDatabase* target,
                               const VyStatusText& status) {
  DlCarryForward(kind, item, source, target, status);
}

void CDlDataType1::GetTableGroups(std::vector<int>& ids, std::vector<std::string>& names,
                                  std::vector<std::string>& tables) {
  DlGetTableGroups(ids, names, tables);
}

int CDlDataType::CallFunction(CCaculate* eval, std::string_view name, std::string_view args, std::string* value,
                              int* type) {
  return DlCallFunction(eval, name, args, value, type);
}

void CDlDataType::GetOperations(std::vector<std::string>& codes, std::vector<std::string>& titles) {
  // Depends on m_nModuleIndex, so RegisterModule has to run first.
  GetDlOperations(m_nModuleIndex, codes, titles);
}

wxMenu* CDlDataType::CreateSetupMenu() {
  auto* menu = new wxMenu;
  for (const DlSetupCommand& c : DlSetupCommands()) {
    menu->Append(vyid::ToMenuId(c.id), vy::ToWx(c.text));
    // Greyed until the application's update handler says otherwise.
    menu->Enable(vyid::ToMenuId(c.id), false);
  }
  return menu;
}

// An unknown index returns before anything is set, leaving the module without label or templates.
void CDlDataType::RegisterModule(int moduleIndex) {
  const DlModuleSpec* spec = FindDlModuleSpec(moduleIndex);
  if (!spec) return;
  m_nModuleIndex = spec->index;
  m_sTabLabel = spec->label;
  m_nResourceId = spec->resource;
  for (const DlKindSpec& k : spec->kinds) {
    DlDocumentClasses classes;
    // Works on a copy, so the defaults filled in below do not get into the registry.
    if (auto it = DocumentClasses().find(k.document); it != DocumentClasses().end()) classes = it->second;
    if (!classes.doc)
      classes.doc = k.document == DlDocument::ParamEditor ? CLASSINFO(CVyDlDoc) : CLASSINFO(CDlPendingDoc);
    if (!classes.view) classes.view = CLASSINFO(CVyBlankView);
    auto* t = new CVyDocTemplate(spec->resource, classes.doc, classes.frame, classes.view, k.kind, k.extendable);
    AddDocTemplate(t);
    for (const DlFormSpec& f : k.forms)
      t->AddForm(f.nForm, f.name, f.description ? f.description : "", 1, f.code, f.icon, 0);
  }
  // The qualified name calls the base version directly. A virtual call would reach the subclass's
  // Initialize again, which calls RegisterModule, and so recurse without end.
  CDlDataType::Initialize();
}

void CDlDataType1::Initialize() { RegisterModule(9); }
void CDlDataType2::Initialize() { RegisterModule(10); }
void CDlDataType3::Initialize() { RegisterModule(11); }

CDlDataType* GetDlDataType() {
  CVyApp* app = GetApp();
  if (!app) return nullptr;
  for (const auto& m : app->m_modules)
    if (auto* d = dynamic_cast<CDlDataType*>(m.get())) return d;
  return nullptr;
}

void BindDlSetupCommands(wxEvtHandler* handler) {
  if (!handler) return;
  for (const DlSetupCommand& c : DlSetupCommands()) {
    // Captured by value, since the handlers run long after the loop has ended.
    const int id = c.id;
    handler->Bind(wxEVT_MENU, [id](wxCommandEvent&) { RunDlSetupCommand(id); }, vyid::ToMenuId(id));
    handler->Bind(wxEVT_UPDATE_UI, [id](wxUpdateUIEvent& e) { e.Enable(IsDlSetupCommandEnabled(id)); },
                  vyid::ToMenuId(id));
  }
}

// --- Documents -------------------------------------------------------------------

bool CVyDlDoc::FetchRows(bool fetch) {
  (void)fetch;
  if (!IsDlEditorEntry(m_nDocKind, m_Entry.nForm)) return false;
  if (const std::function<void()>* editor = GetDlEditor(m_nDocKind, m_Entry.nForm)) {
    // Runs a copy, so the callable stays alive even if the registered editor is replaced while it
    // is running.
    const std::function<void()> run = *editor;
    run();
  } else {
    ShowDlEntryPending(m_Entry.m_sName);
  }
  return false;
}

bool CDlPendingDoc::FetchRows(bool fetch) {
  (void)fetch;
  ShowDlEntryPending(m_Entry.m_sName);
  return false;
}
