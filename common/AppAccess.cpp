/*
 * Keeps one set of callbacks through which lower code reaches the running application; each getter
 * calls its callback if one is installed and otherwise gives a default.
 */
#include "common/AppAccess.h"

#include "platform/paths/Paths.h"

namespace {
VyAppAccess& Access() {
  // Constructed on the first call, so use during static initialization elsewhere already finds it
  // ready.
  static VyAppAccess a;
  return a;
}
}  // namespace

void SetAppAccess(const VyAppAccess& access) {
  VyAppAccess& a = Access();
  // Calls merge: an empty member leaves the earlier callback installed, so it cannot be used to
  // remove one.
  if (access.exePath) a.exePath = access.exePath;
  if (access.sessionDb) a.sessionDb = access.sessionDb;
  if (access.localDb) a.localDb = access.localDb;
  if (access.hasPermission) a.hasPermission = access.hasPermission;
  if (access.mainWindow) a.mainWindow = access.mainWindow;
  if (access.selectPrinterPaper) a.selectPrinterPaper = access.selectPrinterPaper;
}

std::string GetExePath() { return Access().exePath ? Access().exePath() : vy::ExePath(); }
CVyDatabase* GetSessionDb() { return Access().sessionDb ? Access().sessionDb() : nullptr; }
vy::localdb::Database* GetLocalDb() { return Access().localDb ? Access().localDb() : nullptr; }
bool HasPermission(const std::string& code) { return Access().hasPermission ? Access().hasPermission(code) : true; }
void* GetMainWindowHandle() { return Access().mainWindow ? Access().mainWindow() : nullptr; }
bool HasAppPaperChoice() { return static_cast<bool>(Access().selectPrinterPaper); }
bool SelectAppPrinterPaper(int width, int height, int resolution[2]) {
  // Without a callback the result is false and resolution is left unwritten.
  return Access().selectPrinterPaper && Access().selectPrinterPaper(width, height, resolution);
}
