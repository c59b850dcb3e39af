/*
 * Ties a form module to its page in the template box and to its document templates. CreatePage
 * stores the list as the page, and the other page methods get it back by a cast and do nothing
 * while there is none. The lookups add the module index and go to the global functions of the same
 * names. Opening runs from the selected row through GetFormAt to the template's OpenForm.
 */
#include "forms/wx/FormDataType.h"

#include <wx/menu.h>

#include <cstdlib>

#include "common/AppAccess.h"
#include "common/VyCsTab.h"
#include "forms/wx/VyDocTemplate.h"
#include "forms/wx/VyTemplateList.h"
#include "platform/localdb/LocalDb.h"
#include "platform/text/Gbk.h"
#include "shell/VyApp.h"

CFormDataType::CFormDataType() = default;

CFormDataType::~CFormDataType() {
  // Template ends before the menu: the list page is the template box's.
  DeleteModuleTemplates(m_nModuleIndex);
}

void CFormDataType::AddDocTemplate(CVyDocTemplate* templ) {
  // The index is set before registering, so the template already carries its module when
  // RegisterTemplate sees it.
  templ->m_nModuleIndex = m_nModuleIndex;
  if (!m_bRegistered) {
    m_bRegistered = true;
    RegisterTemplate(templ);
  } else if (CVyApp* app = GetApp()) {
    app->m_templates.push_back(templ);
  }
}

bool CFormDataType::CreatePage(wxWindow* box) {
  auto* list = new CVyTemplateList(box, m_nModuleIndex);
  if (!list->Create()) {
    list->Destroy();
    return false;
  }
  m_pPage = list;
  return true;
}

CVyTemplateList* CFormDataType::GetTemplateList() const { return dynamic_cast<CVyTemplateList*>(m_pPage); }

void CFormDataType::RefreshPage() {
  if (CVyTemplateList* list = GetTemplateList()) list->Refill();
}

void CFormDataType::LoadPageState() {
  CVyTemplateList* list = GetTemplateList();
  vy::localdb::Database* local = GetLocalDb();
  if (!list || !local) return;
  try {
    CVyCsTab row(local);
    // The mask keeps the style within 0 to 3: a stored "6" gives 2, and text that is no number
    // gives 0.
    if (row.Select(VyCs::kFrameState, m_nModuleIndex, row, local) > 0)
      list->SetViewStyle(std::atoi(row.CsVal.c_str()) & 3);
  } catch (const vy::localdb::DaoError&) {
  }
}

void CFormDataType::SavePageState() {
  CVyTemplateList* list = GetTemplateList();
  vy::localdb::Database* local = GetLocalDb();
  if (!list || !local) return;
  try {
    CVyCsTab row(local);
    // The key must stay the one LoadPageState selects by: kFrameState with the module index, one
    // row per module.
    row.SetRow(VyCs::kFrameState, m_nModuleIndex, "", vy::Format("%d", list->GetViewStyle() & 3));
    row.Replace(row, local);
  } catch (const vy::localdb::DaoError&) {
  }
}

wxMenu* CFormDataType::CreateSetupMenu() { return new wxMenu; }

wxMenu* CFormDataType::GetSetupMenu() {
  if (!m_setupMenu) m_setupMenu.reset(CreateSetupMenu());
  return m_setupMenu.get();
}

CVyDocTemplate* CFormDataType::FindDocTemplate(int kind) const {
  return dynamic_cast<CVyDocTemplate*>(::FindDocTemplate(m_nModuleIndex, kind));
}

CVyDocTemplate* CFormDataType::FindForm(CVyFormEntry* entry, int kind, int form) const {
  return dynamic_cast<CVyDocTemplate*>(::FindForm(m_nModuleIndex, entry, kind, form));
}

CVyDocTemplate* CFormDataType::GetFormAt(int index, int* kind, CVyFormEntry* entry) const {
  return dynamic_cast<CVyDocTemplate*>(::GetFormAt(m_nModuleIndex, index, kind, entry));
}

int CFormDataType::GetFormIndex(int kind, int form) const { return ::GetFormIndex(m_nModuleIndex, kind, form); }

void CFormDataType::OpenSelectedForm(bool fetch, bool define) {
  CVyTemplateList* list = GetTemplateList();
  if (!list || list->GetSelectedItemCount() != 1) return;
  int kind = 0;
  CVyFormEntry entry;
  // The row number serves as the form index, so the list has to show its rows in GetFormAt's
  // order.
  CVyDocTemplate* t = GetFormAt(int(list->GetFirstSelected()), &kind, &entry);
  if (!t || !entry.m_bAllowed || (!fetch && entry.m_bFetchOnly)) return;
  if (t->OpenForm(entry, fetch, true, define))
    if (CVyApp* app = GetApp()) app->ShowTemplateBox(false);
}
