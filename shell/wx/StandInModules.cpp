/*
 * Gives the application its product identity and four modules with empty pages. RegisterModules
 * creates and registers the modules; a module's Initialize sets its index, resource and tab label
 * before the base class runs, and CreatePage later makes the control inside the box it is given.
 */
#include "shell/wx/StandInModules.h"

#include <wx/listctrl.h>
#include <wx/treectrl.h>

#include "res/ShellIds.h"

CStandInFormModule::CStandInFormModule(int moduleIndex, int resourceId, std::string label)
    : m_nIndex(moduleIndex), m_nResource(resourceId), m_sLabel(std::move(label)) {}

void CStandInFormModule::Initialize() {
  // The constructor's values reach the base fields only here, so those fields are not valid before
  // Initialize.
  m_nModuleIndex = m_nIndex;
  m_nResourceId = m_nResource;
  m_sTabLabel = m_sLabel;
  RegisterTemplate(nullptr);
  CVyDataType::Initialize();
}

bool CStandInFormModule::CreatePage(wxWindow* box) {
  // Created as a child of box, so wx deletes the page together with it.
  m_pPage = new wxListCtrl(box, wxID_ANY, wxDefaultPosition, wxDefaultSize, wxLC_ICON | wxLC_AUTOARRANGE);
  return true;
}

void CStandInReportModule::Initialize() {
  m_nModuleIndex = 3;
  m_nResourceId = shellid::IDR_MODULE_REPORTS;
  m_sTabLabel = "报表";
  RegisterTemplate(nullptr);
  CVyDataType::Initialize();
}

bool CStandInReportModule::CreatePage(wxWindow* box) {
  m_pPage = new wxTreeCtrl(box, wxID_ANY, wxDefaultPosition, wxDefaultSize, wxTR_DEFAULT_STYLE | wxTR_HIDE_ROOT);
  return true;
}

void CStandInVydlApp::SetProductInfo() {
  m_nProductNo = 14;
  m_sEdition = "1.0";
  m_sDbPrefix = "dld";
  m_sDataFileName = "用电营业年度数据";
  m_sProgramName = "vydl";
  m_sProductTitle = "岱湖帆用电营业管理软件";
  m_sProductCode = "DL";
}

void RegisterStandInFormModules() {
  (new CStandInFormModule(9, shellid::IDR_MODULE_CUSTOMERS, "业扩"))->Register();
  (new CStandInFormModule(10, shellid::IDR_MODULE_CHARGES, "电量电费"))->Register();
  (new CStandInFormModule(11, shellid::IDR_MODULE_COLLECTION, "电费收取"))->Register();
}

void CStandInVydlApp::RegisterModules() {
  // Registration order is call order, not index order: 9, 10, 11, then 3.
  RegisterStandInFormModules();
  (new CStandInReportModule)->Register();
}
