// 生成上报汇总数据 (43127) in the settings menu, with its save dialog.
#pragma once

// Installs the command (before the modules register).
void InstallUploadSummary();
