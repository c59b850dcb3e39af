#include "platform/ui/wx/ToolkitLanguage.h"

#include <wx/translation.h>

namespace vy::ui {

bool UseToolkitChinese() {
  // Only the catalogue: the C library's locale (number formats, collation)
  // is left as the session has it.
  auto* t = new wxTranslations;
  t->SetLanguage(wxLANGUAGE_CHINESE_SIMPLIFIED);
  const bool loaded = t->AddStdCatalog();
  wxTranslations::Set(t);
  return loaded;
}

}  // namespace vy::ui
