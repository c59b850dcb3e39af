/*
 * Leads from a form entry to an open window. OpenForm creates the document, loads it and fetches
 * its rows; CreateFormFrame registers it, has CreateNewFrame build frame and view, then fills the
 * rows and shows the result. Until m_bInWindow is set these methods own the document and delete it
 * on failure; afterwards it goes with its last view. In define mode no window is made, and the
 * property sheet runs on a temporary document.
 */
#include "forms/wx/VyDocTemplate.h"

#include <wx/mdi.h>

#include <vector>

#include "common/AppAccess.h"
#include "controls/wx/VyChildFrm.h"
#include "forms/wx/FormChildFrm.h"
#include "forms/wx/VyDoc.h"
#include "platform/text/wx/WxText.h"
#include "platform/ui/Message.h"
#include "shell/VyApp.h"

namespace {

void ReportCreateFailure() { vy::ui::MessageBox("建立空文档失败。", vy::ui::Buttons::Ok, vy::ui::Icon::Warning); }

// Takes the document's views away from a frame that did not come up and
// destroys the frame; the document stays for its owner to delete.
void DetachAndDestroy(CVyChildFrm* frame, CVyDoc* doc) {
  // The form frame has to forget its view first, because the view is deleted below while the frame
  // still exists.
  if (auto* form = dynamic_cast<CFormChildFrm*>(frame)) form->SetView(nullptr);
  // The loop walks a copy of the list, since deleting a view takes it out of the document's own
  // list.
  const wxViewVector views = doc->GetViewsVector();
  for (wxView* v : views) {
    v->SetFrame(nullptr);
    v->SetDocChildFrame(nullptr);
    delete v;
  }
  frame->Destroy();
}

}  // namespace

wxDocManager* GetVyDocManager() {
  // The manager's own commands are never pushed onto a frame: the forms
  // handle theirs.
  static wxDocManager* manager = new wxDocManager(0, false);
  return manager;
}

CVyDocTemplate::CVyDocTemplate(int resourceId, wxClassInfo* docClass, VyFrameFactory frame, wxClassInfo* viewClass,
                               int kind, bool extendable)
    : wxDocTemplate(GetVyDocManager(), wxString(), wxString(), wxString(), wxString(), "CVyDoc", "CVyView", docClass,
                    viewClass, wxTEMPLATE_INVISIBLE),
      CVyFormTemplate(kind, extendable),
      m_nResourceId(resourceId),
      m_frameFactory(frame ? std::move(frame) : VyFrameOf<CFormChildFrm>()) {}

CVyDocTemplate::~CVyDocTemplate() {
  if (wxDocManager* m = GetDocumentManager()) m->DisassociateTemplate(this);
}

CVyChildFrm* CVyDocTemplate::CreateNewFrame(CVyDoc* doc) {
  auto* parent = wxDynamicCast(static_cast<wxWindow*>(GetMainWindowHandle()), wxMDIParentFrame);
  if (!parent || !m_viewClassInfo) return nullptr;
  auto* view = wxDynamicCast(m_viewClassInfo->CreateObject(), wxView);
  if (!view) return nullptr;
  CVyChildFrm* frame = m_frameFactory(parent);
  if (!frame) {
    // The document does not know the view yet, so nobody else would delete it.
    delete view;
    return nullptr;
  }
  if (auto* form = dynamic_cast<CFormChildFrm*>(frame)) {
    form->m_nResourceId = static_cast<unsigned short>(m_nResourceId);
    // The bars come before the view joins the document, so a failure here can still drop frame and
    // view one by one. After SetDocument the clean-up has to go through DetachAndDestroy.
    if (!form->CreateBars(doc, view)) {
      form->Destroy();
      delete view;
      return nullptr;
    }
  }
  view->SetDocument(doc);
  // The frame must be set before OnCreate, where a grid view looks in it for the parent of its
  // window.
  view->SetFrame(frame);
  if (!view->OnCreate(doc, wxDOC_NEW)) {
    DetachAndDestroy(frame, doc);
    return nullptr;
  }
  return frame;
}

CVyDoc* CVyDocTemplate::OpenForm(const CVyFormEntry& entry, bool fetch, bool visible, bool define) {
  auto* doc = m_docClassInfo ? wxDynamicCast(m_docClassInfo->CreateObject(), CVyDoc) : nullptr;
  if (!doc) {
    ReportCreateFailure();
    return nullptr;
  }
  doc->SetDocumentTemplate(this);
  doc->m_nModuleIndex = m_nModuleIndex;
  doc->m_Entry = entry;
  doc->m_nDocKind = m_nDocKind;
  doc->m_bFetch = fetch;
  // The document points at this template's own parameters, so the template has to outlive it.
  doc->m_pQueryParams = &m_QueryParams;
  doc->LoadDocument();
  // In define mode the fetch is skipped altogether; the form is built without rows.
  if (define || doc->FetchRows(fetch)) {
    doc->BuildForm();
    if (!define) return CreateFormFrame(fetch, doc, visible);
    if (doc->IsGridDocument())
      if (const VyDocSheet& sheet = GetDocPropertySheet()) sheet(*doc);
  }
  // Reached when the fetch failed or the document only served the sheet. CreateFormFrame deletes
  // the document itself when it fails.
  delete doc;
  return nullptr;
}

CVyDoc* CVyDocTemplate::CreateFormFrame(bool fetch, CVyDoc* doc, bool visible) {
  // Asked before the new frame exists, so that the frame cannot count as a window already open.
  const bool first = !IsDocumentWindowOpen();
  GetVyDocManager()->AddDocument(doc);
  CVyChildFrm* frame = CreateNewFrame(doc);
  if (!frame) {
    ReportCreateFailure();
    delete doc;
    return nullptr;
  }
  if (!doc->OnNewDocument()) {
    DetachAndDestroy(frame, doc);
    delete doc;
    return nullptr;
  }
  // From now on the document ends with its last view.
  doc->m_bInWindow = true;
  frame->SetTitle(doc->GetTitle());
  if (fetch)
    doc->Requery();
  else
    doc->NewRow();
  // A query without results still leaves one blank row to type in.
  if (doc->GetRowCount() == 0) doc->AddBlankRow();
  if (fetch) {
    doc->CalcFormulas();
    doc->ScaleNumberColumns();
  }
  if (first) HideMainFrameBars();
  // The first update of a grid view runs its whole initial set-up, so it waits until rows,
  // formulas and number columns are ready.
  for (wxView* v : doc->GetViewsVector()) v->OnUpdate(nullptr);
  if (visible) frame->Show();
  if (auto* form = dynamic_cast<CFormChildFrm*>(frame)) form->BuildFrameMenu();
  if (visible) frame->ActivateFrame();
  m_pLastFrame = frame;
  return doc;
}
