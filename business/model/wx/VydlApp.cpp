/*
 * Sets the product's identity and connects the window side to the business code, which reaches
 * dialogs and the busy window through installed callbacks. The data types are registered last, the
 * report module after the three others.
 */
#include "business/model/wx/VydlApp.h"

#include <wx/event.h>

#include <memory>

#include "business/model/DlApply.h"
#include "business/model/DlEditors.h"
#include "business/model/DlModules.h"
#include "business/model/wx/DlDataType.h"
#include "business/model/wx/CodeTableDlg.h"
#include "business/model/wx/KBookDlg.h"
#include "business/model/wx/SysParamDlg.h"
#include "business/model/wx/TariffDlg.h"
#include "business/model/wx/VersionDlg.h"
#include "controls/wx/VyBusyWnd.h"
#include "shell/wx/StandInModules.h"

void CVydlApp::SetProductInfo() {
  m_nProductNo = 14;
  m_sEdition = "1.0";
  m_sDbPrefix = "dld";
  m_sDataFileName = "用电营业管理数据文件";
  m_sProgramName = "vydl";
  m_sProductTitle = "岱湖帆用电营业管理软件";
  m_sProductCode = "DL";
}

void CVydlApp::RegisterModules() {
  // A shared_ptr<void> made from a typed one keeps its deleter, so the busy window is properly
  // destroyed when the last holder lets go.
  SetDlBusyMaker([] { return std::static_pointer_cast<void>(std::make_shared<CVyBusyWnd>()); });
  InstallDlParamAppliers();
  SetDlSetupAction(44300, [] {
    CSysParamDlg dlg(nullptr);
    dlg.ShowModal();
  });
  InstallCodeTableDialogs();
  InstallParamTableEditors();
  InstallKBookDialog();
  // The editors choose their sheet from the version list (44312).
  SetDlVersionChooser([](int cl, const std::string& preset, CDirSheetRec& chosen) {
    CVyVersionDlg dlg(cl, preset, nullptr);
    if (dlg.ShowModal() != wxID_OK) return false;
    chosen = dlg.m_sheet;
    return true;
  });
  BindDlSetupCommands(dynamic_cast<wxEvtHandler*>(m_pWindows));
  (new CDlDataType1)->Register();
  (new CDlDataType2)->Register();
  (new CDlDataType3)->Register();
  CVyDataType* reports = m_makeReportModule ? m_makeReportModule() : nullptr;
  if (!reports) reports = new CStandInReportModule;
  reports->Register();
}
