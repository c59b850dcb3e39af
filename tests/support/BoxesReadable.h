// What a person sees of a dialog: which of its lists are narrower than an
// entry they offer, and which boxes of codes, numbers and dates narrower
// than the longest value their class takes. Shared by the window tests of
// every module's dialogs.
#pragma once
#include <gtest/gtest.h>
#include <wx/choice.h>
#include <wx/combobox.h>
#include <wx/control.h>

#include <string>

#include "controls/VyEdit.h"
#include "controls/wx/VyEdit.h"
#include "platform/text/Gbk.h"
#include "platform/text/wx/WxText.h"

namespace vytest {

// The shown lists of a dialog narrower than an entry they offer, and its
// boxes of codes, numbers and dates narrower than the longest value their
// class takes, in the toolkit's own measure of a box for a text: one line
// per box. Controls a sizer does not place keep the places their dialog
// gives them and are not looked at.
inline std::string NarrowBoxes(wxWindow* top) {
  std::string out;
  for (wxWindow* w : top->GetChildren()) {
    out += NarrowBoxes(w);
    auto* control = wxDynamicCast(w, wxControl);
    if (!control || !w->IsShown() || !w->GetContainingSizer()) continue;
    wxArrayString values;
    if (auto* combo = wxDynamicCast(w, wxComboBox)) values = combo->GetStrings();
    else if (auto* choice = wxDynamicCast(w, wxChoice)) values = choice->GetStrings();
    else if (auto* edit = dynamic_cast<CVyEdit*>(w))
      for (const std::string& t : EditWidestSamples(edit->GetInputClass(), edit->GetLimit1(), edit->GetLimit2()))
        values.Add(vy::ToWx(t));
    for (const wxString& v : values)
      if (control->GetSizeFromText(v).x > w->GetSize().x) {
        out += vy::Format("%d ", w->GetId()) + v.utf8_string() + "\n";
        break;
      }
  }
  return out;
}

// Opens each dialog of a table of {what, make} as the program opens it,
// checks that nothing in it is too narrow, and destroys it; settle lets the
// toolkit finish the destruction before the next.
template <class Dialogs, class Settle>
void ExpectDialogsReadable(const Dialogs& dialogs, Settle settle) {
  for (const auto& [what, make] : dialogs) {
    auto* dlg = make();
    dlg->InitDialog();
    EXPECT_EQ(NarrowBoxes(dlg), "") << what;
    dlg->Destroy();
    settle();
  }
}

}  // namespace vytest
