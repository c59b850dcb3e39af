// What code below the application shell needs of the running application:
// its paths, its databases, the signed-in operator's permissions and its main
// window. The shell installs the real answers at start-up; until then (and in
// tests) the defaults below answer.
#pragma once
#include <functional>
#include <string>

class CVyDatabase;
namespace vy::localdb {
class Database;
}

struct VyAppAccess {
  // The program's path with its extension (default: vy::ExePath()).
  std::function<std::string()> exePath;
  // The session's year database; nullptr when nobody is signed in.
  std::function<CVyDatabase*()> sessionDb;
  // The local settings file; nullptr when it is not open.
  std::function<vy::localdb::Database*()> localDb;
  // Whether the signed-in operator holds a four-digit function code
  // (default: true, for code that runs without a shell).
  std::function<bool(const std::string& code)> hasPermission;
  // The main window as an opaque pointer (a wxWindow*), or nullptr.
  std::function<void*()> mainWindow;
  // Chooses the printer paper for a job of width x height (tenths of a
  // millimetre) on the application's printer; resolution receives the
  // printer's dots per inch. Empty: the printing code chooses by itself.
  std::function<bool(int width, int height, int resolution[2])> selectPrinterPaper;
};

// Installs the application's answers (any empty member keeps its default).
void SetAppAccess(const VyAppAccess& access);

std::string GetExePath();
CVyDatabase* GetSessionDb();
vy::localdb::Database* GetLocalDb();
bool HasPermission(const std::string& code);
void* GetMainWindowHandle();
// The application's paper choice; false when there is none installed or
// it fails.
bool HasAppPaperChoice();
bool SelectAppPrinterPaper(int width, int height, int resolution[2]);
