// What the customer dialogs share: drop-down lists of code items, the
// extended ones opening on the arrow keys, and numbers shown without
// trailing zeros.
#pragma once
#include <wx/combobox.h>

#include <string>
#include <vector>

#include "common/VyDbRd.h"
#include "platform/text/Gbk.h"
#include "platform/text/wx/WxText.h"

namespace sheetctl {

inline wxComboBox* DropList(wxWindow* parent, int id, bool extended, int width = 150) {
  auto* c = new wxComboBox(parent, id, wxString(), wxDefaultPosition, wxSize(width, -1), 0, nullptr, wxCB_READONLY);
  if (extended)
    c->Bind(wxEVT_KEY_DOWN, [c](wxKeyEvent& e) {
      if ((e.GetKeyCode() == WXK_DOWN || e.GetKeyCode() == WXK_UP) && !e.AltDown()) {
        c->Popup();
        return;
      }
      e.Skip();
    });
  return c;
}

inline void Fill(wxComboBox* c, const std::vector<std::string>& items) {
  c->Clear();
  for (const std::string& s : items) c->Append(vy::ToWx(s));
}

// Selects the first item that begins with the text; none for an empty one.
inline void SelectPrefix(wxComboBox* c, const std::string& text) {
  c->SetSelection(wxNOT_FOUND);
  if (text.empty()) return;
  for (unsigned i = 0; i < c->GetCount(); ++i)
    if (vy::FromWx(c->GetString(i)).rfind(text, 0) == 0) {
      c->SetSelection(int(i));
      return;
    }
}

inline std::string Selected(wxComboBox* c) {
  const int s = c->GetSelection();
  return s < 0 ? std::string() : vy::FromWx(c->GetString(unsigned(s)));
}

// At most `decimals` decimals, no trailing zeros; a NULL column shows 0.
inline std::string NumberText(double v, int decimals = 6) {
  if (v == kVyNullDouble) v = 0;
  std::string s = vy::Format("%.*f", decimals, v);
  while (s.find('.') != std::string::npos && s.back() == '0') s.pop_back();
  if (!s.empty() && s.back() == '.') s.pop_back();
  return s;
}

}  // namespace sheetctl
