/*
 * Maximises the frame on construction, in ActivateFrame, and when an activation event finds it
 * restored.
 */
#include "controls/wx/VyChildFrm.h"

CVyChildFrm::CVyChildFrm(wxMDIParentFrame* parent, wxWindowID id, const wxString& title)
    : wxMDIChildFrame(parent, id, title) {
  Bind(wxEVT_ACTIVATE, &CVyChildFrm::HandleActivate, this);
  Maximize(true);
}

void CVyChildFrm::ActivateFrame() {
  Maximize(true);
  Activate();
}

void CVyChildFrm::HandleActivate(wxActivateEvent& e) {
  if (e.GetActive() && !IsMaximized()) Maximize(true);
  // Skipping lets the base frame handle activation too.
  e.Skip();
}
