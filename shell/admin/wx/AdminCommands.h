// The administration commands of the system menu as the application's
// command handlers run them: each checks the operator's right again (an
// accelerator can fire a greyed command) and shows its dialog.
#pragma once

class wxWindow;

// 43117 / 43118. True after a successful restore: the sign-in runs next.
bool RunBackupCommand(wxWindow* parent, bool restore);
// 43108; true when the unit's details changed (the frame title shows them).
bool RunYearInfoCommand(wxWindow* parent);
// 43109.
void RunCarryOverCommand(wxWindow* parent);
// 43110.
void RunBusinessMonthCommand(wxWindow* parent);
// 43125.
void RunSqlMaintenanceCommand(wxWindow* parent);
// 43132.
void RunExportInterfaceCommand(wxWindow* parent);
// 43131. True when the year file was replaced: the sign-in runs next.
bool RunImportInterfaceCommand(wxWindow* parent);
