// The form document of every form window: the platform document around
// the form and rows of CVyDocData, its commands (save, save as, close,
// document properties, save as text) and its closing, which stores the
// query parameters, refills the module's template list and, after the last
// form window, gives the main frame back its bars and template box.
#pragma once
#include <wx/docview.h>

#include <functional>

#include "forms/VyDocData.h"

class CVyDoc;

// The sheets that 43405 and 43409 run on a document come with the template
// design; while none is installed the commands stay greyed.
using VyDocSheet = std::function<void(CVyDoc& doc)>;
void SetDocPropertySheet(VyDocSheet sheet);
void SetSaveAsTextSheet(VyDocSheet sheet);
const VyDocSheet& GetDocPropertySheet();
const VyDocSheet& GetSaveAsTextSheet();

class CVyDoc : public wxDocument, public CVyDocData {
 public:
  CVyDoc();
  ~CVyDoc() override;

  // The title is always the entry's name, shortened (CVyDocData::TitleOf).
  void SetDocTitle();
  bool OnNewDocument() override;
  bool OnOpenDocument(const wxString& filename) override;
  bool OnSaveModified() override { return SaveModified(); }
  bool OnCloseDocument() override;
  void OnChangedViewList() override;
  bool DoFileSave() override;
  // Whether a grid view holds unsaved cell changes (the grid views report
  // it through this hook).
  bool HasViewEdits();
  std::function<bool(wxView*)> m_viewModified;
  std::function<void(wxView*)> m_clearViewModified;
  // Set once the document has its window: then its last view takes it.
  bool m_bInWindow = false;

 private:
  void HandleCommand(wxCommandEvent& e);
  void HandleUpdate(wxUpdateUIEvent& e);

  wxDECLARE_DYNAMIC_CLASS(CVyDoc);
};

// A view without a window of its own: what a form window shows until its
// grid view exists.
class CVyBlankView : public wxView {
 public:
  void OnDraw(wxDC*) override {}
  wxDECLARE_DYNAMIC_CLASS(CVyBlankView);
};

// Runs once the last form window has gone: the main frame's bars as they
// were before the first one opened, the template box shown, the module tab
// selected again and its page focused.
void RestoreMainFrameAfterForms();
// Remembers the main frame's bars and hides them (the first form window
// brings its own).
void HideMainFrameBars();
