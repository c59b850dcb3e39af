/*
 * Gives card documents their default margins and title, finds the view of a card, and blocks the
 * text export.
 */
#include "forms/wx/CardDoc.h"

#include "forms/wx/CardView.h"
#include "res/ControlIds.h"
#include "res/FormIds.h"

wxIMPLEMENT_DYNAMIC_CLASS(CVyCardDoc, CVyDoc);

CVyCardDoc::CVyCardDoc() {
  m_Layout.m_nScreenLeft = m_Layout.m_nScreenTop = m_Layout.m_nScreenRight = m_Layout.m_nScreenBottom = 10;
}

void CVyCardDoc::GetCardTitle(std::string& title, int) { title = m_Entry.m_sName; }

// Views of other types are skipped; the first card view with the number wins.
CVyCardView* CVyCardDoc::FindCardView(int cardNo) {
  for (wxView* v : GetViewsVector())
    if (auto* card = wxDynamicCast(v, CVyCardView); card && card->m_nCardNo == cardNo) return card;
  return nullptr;
}

bool CVyCardDoc::TryBefore(wxEvent& event) {
  // A card has no columns to save as text.
  const wxEventType t = event.GetEventType();
  // Returning true ends the handling, so the base class neither enables nor runs the command.
  if ((t == wxEVT_UPDATE_UI || t == wxEVT_MENU) && vyid::FromMenuId(event.GetId()) == formid::ID_SAVE_AS_TEXT) {
    if (t == wxEVT_UPDATE_UI) static_cast<wxUpdateUIEvent&>(event).Enable(false);
    return true;
  }
  return CVyDoc::TryBefore(event);
}
