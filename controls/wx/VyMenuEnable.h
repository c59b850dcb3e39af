// Context menus are enabled item by item by their owner's command rule.
#pragma once
#include <wx/menu.h>

#include "res/ControlIds.h"

// Enables or greys each command item of the menu (separators and sub-menus
// are left alone) by asking enabled(command) with the system's command id.
template <class Rule>
void EnableMenuCommands(wxMenu* menu, Rule enabled) {
  if (!menu) return;
  for (wxMenuItem* item : menu->GetMenuItems())
    if (!item->IsSeparator() && !item->IsSubMenu()) item->Enable(enabled(vyid::FromMenuId(item->GetId())));
}
