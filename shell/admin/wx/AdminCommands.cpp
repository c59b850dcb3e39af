/*
 * Runs the administration commands: a handler checks the operator's right, returns quietly when it
 * is missing, and otherwise shows its dialog modally or asks for a folder and starts the transfer.
 * Administrator() is also the proof that the application object exists, so the handlers that
 * passed it use GetApp() without a further test. The boolean results tell the caller whether the
 * session's data changed and something has to follow.
 */
#include "shell/admin/wx/AdminCommands.h"

#include <wx/utils.h>

#include "controls/wx/VyBusyWnd.h"
#include "controls/wx/VyFolderDlg.h"
#include "platform/text/wx/WxText.h"
#include "shell/VyApp.h"
#include "shell/admin/InterfaceFile.h"
#include "shell/admin/SqlExec.h"
#include "shell/admin/wx/BackupDlg.h"
#include "shell/admin/wx/BusinessMonthDlg.h"
#include "shell/admin/wx/CarryOverDlg.h"
#include "shell/admin/wx/SqlExecDlg.h"
#include "shell/admin/wx/YearInfoDlg.h"

namespace {
bool Administrator() {
  const CVyApp* app = GetApp();
  return app && app->IsAdministrator();
}

bool AskFolder(wxWindow* parent, std::string& folder) {
  CVyFolderDlg dlg(std::string(), parent);
  // folder is written only after OK; a cancelled choice leaves it as it was.
  if (dlg.ShowModal() != wxID_OK) return false;
  folder = dlg.GetFolder();
  return true;
}
}  // namespace

bool RunBackupCommand(wxWindow* parent, bool restore) {
  CVyApp* app = GetApp();
  if (!app || !app->m_session.IsSignedIn()) return false;
  // A restore replaces data and needs the administrator; a backup is also open to an operator
  // holding permission 0006.
  if (restore ? !Administrator() : !(Administrator() || app->HasPermission("0006"))) return false;
  CBackupDlg dlg(restore ? CBackupDlg::kRestore : CBackupDlg::kBackup, parent);
  // A backup gives false however its dialog ends, because no new sign-in is due.
  return dlg.ShowModal() == wxID_OK && restore;
}

bool RunYearInfoCommand(wxWindow* parent) {
  if (!Administrator()) return false;
  CYearInfoDlg dlg(&GetApp()->m_session, parent);
  return dlg.ShowModal() == wxID_OK;
}

void RunCarryOverCommand(wxWindow* parent) {
  if (!Administrator()) return;
  CCarryOverDlg dlg(&GetApp()->m_session, parent);
  // Prepare has already shown its message when there is no earlier year, so the dialog is then not
  // shown at all.
  if (dlg.Prepare()) dlg.ShowModal();
}

void RunBusinessMonthCommand(wxWindow* parent) {
  if (!Administrator()) return;
  CVySession& s = GetApp()->m_session;
  CBusinessMonthDlg dlg(s.GetDb(), s.GetYear(), parent);
  dlg.ShowModal();
}

void RunSqlMaintenanceCommand(wxWindow* parent) {
  if (!MaySqlMaintain()) return;
  CSqlExecDlg dlg(GetApp()->m_session.GetDb(), parent);
  dlg.ShowModal();
}

void RunExportInterfaceCommand(wxWindow* parent) {
  if (!Administrator()) return;
  std::string folder;
  if (!AskFolder(parent, folder)) return;
  CVyBusyWnd busy;
  ExportInterface(*GetApp(), folder);
}

bool RunImportInterfaceCommand(wxWindow* parent) {
  if (!Administrator()) return false;
  std::string folder;
  if (!AskFolder(parent, folder)) return false;
  // An import that failed after the drop leaves an incomplete year file:
  // the sign-in must run again either way.
  return ImportInterfaceFile(*GetApp(), folder) != VyImportResult::Refused;
}
