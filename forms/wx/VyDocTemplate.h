// The document template of one document kind: the platform template (made
// invisible to file dialogs) with the form entries of CVyFormTemplate, and
// the road from an entry to an open form window.
#pragma once
#include <wx/docview.h>

#include <functional>

#include "forms/VyFormTemplate.h"

class CVyChildFrm;
class CVyDoc;
class wxMDIParentFrame;

// Makes the frame of a new form window inside the main frame.
using VyFrameFactory = std::function<CVyChildFrm*(wxMDIParentFrame* parent)>;
template <class Frame>
VyFrameFactory VyFrameOf() {
  return [](wxMDIParentFrame* parent) -> CVyChildFrm* { return new Frame(parent); };
}

// The document manager every form template belongs to (made on first use,
// kept to the end of the program).
wxDocManager* GetVyDocManager();

class CVyDocTemplate : public wxDocTemplate, public CVyFormTemplate {
 public:
  // docClass and viewClass are dynamically creatable classes derived from
  // CVyDoc and wxView; frame defaults to CFormChildFrm.
  CVyDocTemplate(int resourceId, wxClassInfo* docClass, VyFrameFactory frame, wxClassInfo* viewClass, int kind,
                 bool extendable);
  ~CVyDocTemplate() override;

  // The frame with its view on the document; null when either cannot be
  // made.
  CVyChildFrm* CreateNewFrame(CVyDoc* doc);
  // Opens the entry's form; the open document, or null (nothing opened).
  CVyDoc* OpenForm(const CVyFormEntry& entry, bool fetch, bool visible, bool define);
  CVyDoc* CreateFormFrame(bool fetch, CVyDoc* doc, bool visible);

  int m_nResourceId;
  VyFrameFactory m_frameFactory;
  // The frame of the last document opened (for tests and the views).
  CVyChildFrm* m_pLastFrame = nullptr;
};
