// The base of every form module: its page in the template box is a
// template list of its document templates' form entries, and opening an
// entry opens its form as a document in a window of its own.
#pragma once
#include <memory>

#include "forms/VyFormTemplate.h"
#include "shell/VyDataType.h"

class CVyDocTemplate;
class CVyTemplateList;
class wxMenu;

class CFormDataType : public CVyDataType {
 public:
  CFormDataType();
  // The module's templates end with it.
  ~CFormDataType() override;

  void Initialize() override { CVyDataType::Initialize(); }
  bool CreatePage(wxWindow* box) override;
  void RefreshPage() override;
  void LoadPageState() override;
  void SavePageState() override;
  // The module's 设置 popup (kept by the module).
  wxMenu* GetSetupMenu() override;
  void NewDocument() override { OpenSelectedForm(false, false); }
  void OpenDocument() override { OpenSelectedForm(true, false); }
  // 43405 of the list: the template property sheet of the selected form.
  virtual void OpenFormDesign() { OpenSelectedForm(true, true); }
  // A new 设置 popup of the module (one for the main menu, one for each
  // form window's menu bar); base: an empty popup.
  virtual wxMenu* CreateSetupMenu();

  // Registers a template of the module: the first one with the module
  // list, the others with the application's template list.
  void AddDocTemplate(CVyDocTemplate* templ);

  CVyDocTemplate* FindDocTemplate(int kind) const;
  CVyDocTemplate* FindForm(CVyFormEntry* entry, int kind, int form) const;
  CVyDocTemplate* GetFormAt(int index, int* kind, CVyFormEntry* entry) const;
  int GetFormIndex(int kind, int form) const;
  // Opens the single selected entry of the page; nothing when none or
  // several are selected, the entry is not allowed, or a new document is
  // asked of a fetch-only entry.
  void OpenSelectedForm(bool fetch, bool define);

  CVyTemplateList* GetTemplateList() const;

 private:
  std::unique_ptr<wxMenu> m_setupMenu;
  bool m_bRegistered = false;
};
