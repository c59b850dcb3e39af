/*
 * Connects a module with the application's module list and with the registry, where Initialize
 * reads the tab label that SaveTabLabel wrote under the same key and value name.
 */
#include "shell/VyDataType.h"

#include "platform/registry/Registry.h"
#include "platform/text/Gbk.h"
#include "shell/VyApp.h"

void CVyDataType::Register() { Initialize(); }

void CVyDataType::Initialize() {
  const std::string key = TabLabelKey();
  // A missing key or value leaves the label the module already has.
  if (!vy::reg::KeyExists(key)) return;
  if (auto label = vy::reg::GetString(key, TabLabelValueName(m_nModuleIndex))) m_sTabLabel = *label;
}

bool CVyDataType::CreatePage(wxWindow* box) {
  (void)box;
  return true;
}

void CVyDataType::RegisterTemplate(wxDocTemplate* templ) {
  if (CVyApp* app = GetApp()) app->AddModule(this, templ);
}

// The path is built anew at each call, so program name and edition must be set before Initialize
// runs.
std::string CVyDataType::TabLabelKey() {
  const CVyApp* app = GetApp();
  return "Software\\ZuDidad\\" + (app ? app->m_sProgramName : std::string()) + "\\" +
         (app ? app->m_sEdition : std::string());
}

std::string CVyDataType::TabLabelValueName(int moduleIndex) { return vy::Format("tablabel_%d", moduleIndex); }

void CVyDataType::SaveTabLabel() { vy::reg::SetString(TabLabelKey(), TabLabelValueName(m_nModuleIndex), m_sTabLabel); }
