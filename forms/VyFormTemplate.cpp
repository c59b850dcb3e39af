/*
 * Keeps a list of all living form templates and answers lookups in it by module. Templates enter
 * the list when constructed and leave it when destroyed. The lookups go through ModuleTemplates,
 * so they find a template only once its m_nModuleIndex has been set.
 */
#include "forms/VyFormTemplate.h"

#include <algorithm>

namespace {

// A static inside the function exists from its first use, so even a template built during program
// start can register.
std::vector<CVyFormTemplate*>& All() {
  static std::vector<CVyFormTemplate*> all;
  return all;
}

}  // namespace

CVyFormTemplate::CVyFormTemplate(int kind, bool extendable) : m_nDocKind(kind), m_bExtendable(extendable ? 1 : 0) {
  All().push_back(this);
}

CVyFormTemplate::~CVyFormTemplate() {
  auto& all = All();
  all.erase(std::remove(all.begin(), all.end(), this), all.end());
}

// Numbers are not checked for duplicates; the lookups return the first match.
void CVyFormTemplate::AddForm(int form, const std::string& name, const std::string& description, int fetchOnly,
                              const std::string& accessCode, int icon, int added) {
  CVyFormEntry e;
  e.nForm = form;
  e.m_sName = name;
  e.m_sDescription = description.empty() ? name : description;
  e.m_bFetchOnly = fetchOnly;
  e.m_sAccessCode = accessCode;
  e.m_nIcon = icon;
  e.m_bAllowed = 1;
  e.m_bAdded = added;
  m_Entries.push_back(e);
}

// Returns a separate list, which stays valid while templates are created or deleted.
std::vector<CVyFormTemplate*> ModuleTemplates(int moduleIndex) {
  std::vector<CVyFormTemplate*> out;
  for (CVyFormTemplate* t : All())
    if (t->m_nModuleIndex == moduleIndex) out.push_back(t);
  return out;
}

CVyFormTemplate* FindDocTemplate(int moduleIndex, int kind) {
  for (CVyFormTemplate* t : ModuleTemplates(moduleIndex))
    if (t->m_nDocKind == kind) return t;
  return nullptr;
}

// Several templates may share a kind, so the search goes on when one lacks the form. Without a
// match the entry stays untouched.
CVyFormTemplate* FindForm(int moduleIndex, CVyFormEntry* entry, int kind, int form) {
  for (CVyFormTemplate* t : ModuleTemplates(moduleIndex)) {
    if (t->m_nDocKind != kind) continue;
    for (const CVyFormEntry& e : t->m_Entries) {
      if (e.nForm != form) continue;
      if (entry) *entry = e;
      return t;
    }
  }
  return nullptr;
}

// With templates of 3 and 2 entries, index 4 becomes 1 in the second template.
CVyFormTemplate* GetFormAt(int moduleIndex, int index, int* kind, CVyFormEntry* entry) {
  if (index < 0) return nullptr;
  for (CVyFormTemplate* t : ModuleTemplates(moduleIndex)) {
    if (index < int(t->m_Entries.size())) {
      if (kind) *kind = t->m_nDocKind;
      if (entry) *entry = t->m_Entries[size_t(index)];
      return t;
    }
    index -= int(t->m_Entries.size());
  }
  return nullptr;
}

// The reverse of GetFormAt, so both must walk the entries in the same order.
int GetFormIndex(int moduleIndex, int kind, int form) {
  int index = 0;
  for (CVyFormTemplate* t : ModuleTemplates(moduleIndex))
    for (const CVyFormEntry& e : t->m_Entries) {
      if (t->m_nDocKind == kind && e.nForm == form) return index;
      ++index;
    }
  return -1;
}

// Each delete changes the registry, so the loop needs the copy. The templates must have been made
// with new.
void DeleteModuleTemplates(int moduleIndex) {
  for (CVyFormTemplate* t : ModuleTemplates(moduleIndex)) delete t;
}
