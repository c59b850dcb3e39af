// The form entries of a document kind and the lookups of a form module over
// its templates: an entry opens the form (kind, nForm); the running index
// over all entries of a module's templates is the row order of its template
// list. The window side (forms/wx/VyDocTemplate.h) derives the document
// template from CVyFormTemplate.
#pragma once
#include <string>
#include <vector>

struct CVyFormEntry {
  int nForm = 0;
  std::string m_sName;
  std::string m_sDescription;
  int m_bFetchOnly = 0;
  std::string m_sAccessCode;
  int m_nIcon = 0;
  int m_bPageSum = 0;
  int m_bAllowed = 0;
  int m_bAdded = 0;
};

class CVyFormTemplate {
 public:
  // Every template is known to the module lookups from construction to
  // destruction, in the order the templates were made (the order in which
  // the modules register them).
  CVyFormTemplate(int kind, bool extendable);
  virtual ~CVyFormTemplate();
  CVyFormTemplate(const CVyFormTemplate&) = delete;
  CVyFormTemplate& operator=(const CVyFormTemplate&) = delete;

  // An empty description becomes the name; the entry is allowed.
  void AddForm(int form, const std::string& name, const std::string& description, int fetchOnly,
               const std::string& accessCode, int icon, int added);

  int m_nModuleIndex = -1;
  int m_nDocKind = 0;
  int m_bExtendable = 0;
  std::vector<CVyFormEntry> m_Entries;
  // Shared by every document of the template: read when one opens, stored
  // when one closes.
  std::vector<std::string> m_QueryParams;
};

// The module's templates in registration order.
std::vector<CVyFormTemplate*> ModuleTemplates(int moduleIndex);
CVyFormTemplate* FindDocTemplate(int moduleIndex, int kind);
// The template of the kind that holds an entry of that number; the entry is
// copied out.
CVyFormTemplate* FindForm(int moduleIndex, CVyFormEntry* entry, int kind, int form);
// The template of the entry at the running index; null past the end.
CVyFormTemplate* GetFormAt(int moduleIndex, int index, int* kind, CVyFormEntry* entry);
int GetFormIndex(int moduleIndex, int kind, int form);
// Deletes the module's templates (what the module does when it ends).
void DeleteModuleTemplates(int moduleIndex);
