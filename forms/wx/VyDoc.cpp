/*
 * Runs the commands and the closing of a form document and looks after the main window's bars
 * meanwhile. The constructor binds each command under two ids; HandleCommand and HandleUpdate turn
 * either into one number. Unsaved cells are found and cleared through two hooks that the view
 * installs, so nothing here depends on the grid class. Once the document has its window it deletes
 * itself with its last view. HideMainFrameBars and RestoreMainFrameAfterForms share one static
 * record, filled by the first and used up by the second.
 */
#include "forms/wx/VyDoc.h"

#include <wx/frame.h>
#include <wx/statusbr.h>
#include <wx/toolbar.h>

#include "common/AppAccess.h"
#include "platform/text/wx/WxText.h"
#include "forms/wx/FormChildFrm.h"
#include "forms/wx/VyTemplateList.h"
#include "res/ControlIds.h"
#include "res/FormIds.h"
#include "shell/VyApp.h"

wxIMPLEMENT_DYNAMIC_CLASS(CVyDoc, wxDocument);
wxIMPLEMENT_DYNAMIC_CLASS(CVyBlankView, wxView);

namespace {

VyDocSheet& PropertySheet() {
  static VyDocSheet s;
  return s;
}
VyDocSheet& TextSheet() {
  static VyDocSheet s;
  return s;
}

// The main frame's bars as they stood when the first form window opened.
struct SavedBars {
  bool saved = false;
  bool tool = true;
  bool status = true;
};
SavedBars& Bars() {
  static SavedBars b;
  return b;
}

// The result is null when there is no main window yet or when it is not a wxFrame; callers check
// for that.
wxFrame* MainFrame() { return wxDynamicCast(static_cast<wxWindow*>(GetMainWindowHandle()), wxFrame); }

const int kDocCommands[] = {formid::ID_FILE_CLOSE, formid::ID_FILE_SAVE, formid::ID_FILE_SAVE_AS,
                            formid::ID_DOC_PROPERTIES, formid::ID_SAVE_AS_TEXT};

}  // namespace

void SetDocPropertySheet(VyDocSheet sheet) { PropertySheet() = std::move(sheet); }
void SetSaveAsTextSheet(VyDocSheet sheet) { TextSheet() = std::move(sheet); }
const VyDocSheet& GetDocPropertySheet() { return PropertySheet(); }
const VyDocSheet& GetSaveAsTextSheet() { return TextSheet(); }

CVyDoc::CVyDoc() {
  for (int c : kDocCommands) {
    // The plain command number and its translated menu id are both bound, and the handlers undo
    // the translation with FromMenuId.
    for (int id : {c, vyid::ToMenuId(c)}) {
      Bind(wxEVT_MENU, &CVyDoc::HandleCommand, this, id);
      Bind(wxEVT_UPDATE_UI, &CVyDoc::HandleUpdate, this, id);
    }
  }
}

CVyDoc::~CVyDoc() = default;

void CVyDoc::SetDocTitle() { SetTitle(vy::ToWx(TitleOf(m_Entry.m_sName))); }

bool CVyDoc::OnNewDocument() {
  if (!wxDocument::OnNewDocument()) return false;
  SetDocTitle();
  return true;
}

// Opening by file name is refused: the contents of a form document come from its entry, through
// CVyDocTemplate::OpenForm.
bool CVyDoc::OnOpenDocument(const wxString&) { return false; }

// A read-only document reports no edits, and neither does one whose view has not installed the
// hook.
bool CVyDoc::HasViewEdits() {
  if (m_bReadOnly || !m_viewModified) return false;
  for (wxView* v : GetViewsVector())
    if (m_viewModified(v)) return true;
  return false;
}

bool CVyDoc::DoFileSave() {
  if (!SaveData(false)) return false;
  // The views lose their edit marks only after SaveData has succeeded; after a failure
  // HasViewEdits still reports them.
  if (m_clearViewModified)
    for (wxView* v : GetViewsVector()) m_clearViewModified(v);
  return true;
}

bool CVyDoc::OnCloseDocument() {
  StoreQueryParams();
  if (CVyDataType* module = GetModule(m_nModuleIndex))
    if (auto* list = dynamic_cast<CVyTemplateList*>(module->GetPage())) {
      const long selected = list->GetFirstSelected();
      list->Refill();
      // Refill may leave fewer rows than before, and GetFirstSelected gives -1 when nothing was
      // selected, so the remembered row is checked before it is shown and selected again.
      if (selected >= 0 && selected < list->GetItemCount()) {
        list->EnsureVisible(selected);
        const int both = wxLIST_STATE_SELECTED | wxLIST_STATE_FOCUSED;
        list->SetItemState(selected, both, both);
      }
    }
  return wxDocument::OnCloseDocument();
}

// While the window is being built m_bInWindow is false, and a view removed then leaves the
// document to its creator. Nothing may use the document after this call has deleted it.
void CVyDoc::OnChangedViewList() {
  // The question before closing has been asked by Close already.
  if (m_bInWindow && GetViewsVector().empty()) delete this;
}

void CVyDoc::HandleCommand(wxCommandEvent& e) {
  switch (vyid::FromMenuId(e.GetId())) {
    case formid::ID_FILE_SAVE:
      if (!UpdateReadOnly()) DoFileSave();
      break;
    case formid::ID_FILE_SAVE_AS:
      if (!UpdateReadOnly()) SaveData(true);
      break;
    case formid::ID_FILE_CLOSE:
      // A frame closes itself and takes the view along. Without one the document asks about saving
      // here, and a refusal keeps it open.
      if (wxView* v = GetFirstView(); v && v->GetFrame())
        v->GetFrame()->Close();
      else if (SaveModified())
        OnCloseDocument();
      break;
    case formid::ID_DOC_PROPERTIES:
      // Tested here as well as in HandleUpdate, since calling an empty std::function throws an
      // exception.
      if (PropertySheet() && m_FormDef.nTopNum != 0) PropertySheet()(*this);
      break;
    case formid::ID_SAVE_AS_TEXT:
      if (TextSheet()) TextSheet()(*this);
      break;
    default:
      e.Skip();
  }
}

void CVyDoc::HandleUpdate(wxUpdateUIEvent& e) {
  switch (vyid::FromMenuId(e.GetId())) {
    case formid::ID_FILE_SAVE:
    case formid::ID_FILE_SAVE_AS: e.Enable(!UpdateReadOnly()); break;
    case formid::ID_DOC_PROPERTIES: e.Enable(bool(PropertySheet()) && m_FormDef.nTopNum != 0); break;
    case formid::ID_SAVE_AS_TEXT: e.Enable(bool(TextSheet())); break;
    default: e.Enable(true); break;
  }
}

void HideMainFrameBars() {
  wxFrame* f = MainFrame();
  if (!f) return;
  SavedBars& b = Bars();
  // The state is recorded before the bars are hidden. A second call would record them as hidden,
  // which is why CreateFormFrame calls this for the first form window only.
  b.saved = true;
  b.tool = f->GetToolBar() && f->GetToolBar()->IsShown();
  b.status = f->GetStatusBar() && f->GetStatusBar()->IsShown();
  if (f->GetToolBar()) f->GetToolBar()->Hide();
  if (f->GetStatusBar()) f->GetStatusBar()->Hide();
  f->SendSizeEvent();
}

void RestoreMainFrameAfterForms() {
  CVyApp* app = GetApp();
  if (!app || app->IsDocumentWindowOpen()) return;
  if (wxFrame* f = MainFrame(); f && Bars().saved) {
    // Clearing the mark makes the record good for one restore, so a later call leaves the bars as
    // they are then.
    Bars().saved = false;
    if (f->GetToolBar()) f->GetToolBar()->Show(Bars().tool);
    if (f->GetStatusBar()) f->GetStatusBar()->Show(Bars().status);
    f->SendSizeEvent();
  }
  if (!app->IsTemplateBoxVisible()) app->ShowTemplateBox(true);
  if (CVyAppWindows* w = app->m_pWindows) {
    const int tab = w->GetSelectedModuleTab();
    if (tab >= 0) w->SelectModuleTab(tab);
  }
  if (CVyDataType* m = app->GetCurrentModule(); m && m->GetPage()) m->GetPage()->SetFocus();
}
