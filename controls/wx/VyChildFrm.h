// The base of every MDI child frame of the system: documents open
// maximised, and every activation maximises the frame again.
#pragma once
#include <wx/mdi.h>

class CVyChildFrm : public wxMDIChildFrame {
 public:
  CVyChildFrm(wxMDIParentFrame* parent, wxWindowID id, const wxString& title);
  // Maximises, then activates.
  virtual void ActivateFrame();

  // The resource of a derived frame's tool bar (16 bits used).
  unsigned short m_nResourceId = 0;

 private:
  void HandleActivate(wxActivateEvent& e);
};
