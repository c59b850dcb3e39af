// The application object: the local settings file, the session, the last
// connection, the remembered dialog positions, the module list, the printer
// margins and the product identity, with the operations through which the
// administration code reaches the modules. The program holds exactly one,
// of the concrete application's class; the free accessors below reach it.
#pragma once
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "common/AppAccess.h"
#include "common/VyWndLayout.h"
#include "platform/localdb/LocalDb.h"
#include "shell/VyAppWindows.h"
#include "shell/VyDataType.h"
#include "shell/VySession.h"

class CRootApp {
 public:
  CRootApp() = default;
  virtual ~CRootApp() = default;
  CRootApp(const CRootApp&) = delete;
  CRootApp& operator=(const CRootApp&) = delete;

  virtual bool InitInstance() { return true; }
  virtual int ExitInstance() { return 0; }
  // When printer settings are held: landscape when the low 16 bits of the
  // flag are non-zero, portrait otherwise.
  void SetPrinterOrientation(int flag);

  // The window side (main frame, splash, printers); none without windows.
  CVyAppWindows* m_pWindows = nullptr;
};

class CVyApp : public CRootApp {
 public:
  // The new object becomes the application object that GetApp returns.
  CVyApp();
  ~CVyApp() override;

  // --- Start-up and exit ---
  bool InitInstance() override;
  int ExitInstance() override;
  // Makes the accessors of the low code (common/AppAccess.h) and the print
  // defaults answer from this object.
  void InstallAccess();
  // The ".PST" file beside the program, created with SYSCSTAB when missing;
  // loads the remembered dialog positions. False without a message.
  bool OpenLocalSettings();
  // Applies the stored template box size and side (row 1201/-1).
  void RestoreTemplateBox();
  // Selects the module tab stored at the last close (row 1201/-2).
  void RestoreModuleTab();
  // What the main frame stores when it closes: the template box's size and
  // dock bar and the selected tab; then every module saves its page state.
  void SaveMainFrameState(int width, int height, int dockBar, int selectedTab, int tabCount);

  // --- Accessors ---
  bool HasPermission(const std::string& code) const;
  bool IsDocumentWindowOpen() const;
  void ShowTemplateBox(bool show);
  bool IsTemplateBoxVisible() const;
  // Chooses the printer paper for w x h (tenths of a millimetre); resolution
  // receives the printer's dots per inch. False, with the earlier printer
  // settings kept, when there is no printer or new settings cannot be made.
  bool SelectPrinterPaper(int width, int height, int resolution[2]);

  // --- Modules ---
  // Appends the module (owned from now on) and keeps its document template.
  void AddModule(CVyDataType* module, wxDocTemplate* templ);
  CVyDataType* GetModule(int moduleIndex) const;
  CVyDataType* GetCurrentModule() const;
  bool HasModulePermission(int moduleIndex, const std::string& operation) const;
  int GetModuleCount() const { return static_cast<int>(m_modules.size()); }
  CVyDataType* GetModuleAt(int position) const;

  // --- Commands ---
  // Whether the application command is enabled now (the update handlers'
  // rule; the handlers test it again before they act).
  bool IsCommandEnabled(int command) const;
  // Whether the signed-in operator is the system administrator.
  bool IsAdministrator() const;

  // --- Virtual operations ---
  // Runs the sign-in; true when an operator is signed in afterwards, or
  // after a cancel when the session is still open.
  virtual bool SignIn(const std::string& unused);
  virtual void CreateSystemTables(CVyDatabase* db);
  virtual void InsertDefaultRows(CVyDatabase* db, int year);
  virtual void GetPermissionList(std::vector<std::string>& codes, std::vector<std::string>& titles);
  virtual bool CheckKeyUnused(CVyDatabase* db, const std::string& key, const std::string& text, const int* number);
  virtual void ReplaceKey(CVyDatabase* db, const std::string& key, const std::string& oldText,
                          const std::string& newText, const int* oldNumber, const int* newNumber);
  virtual void GetDefaultPrintSettings(int kind, const std::string& templ, CVyPageSet& set);
  virtual void CopySystemRows(CVyDatabase* source, CVyDatabase* target);
  virtual bool CheckMonthChange(int month, const std::string& newDate, const std::string& oldDate);
  virtual void ApplyMonthChange(int month, const std::string& newDate, const std::string& oldDate);
  // The formula hook: the first module that answers other than 0 wins.
  virtual int CallFunction(CCaculate* eval, std::string_view name, std::string_view args, std::string* value,
                           int* type);
  virtual void GetSpecialPrintItems(int mode, int code, std::vector<int>* codes, std::vector<std::string>* names,
                                    CVyDatabase* db);
  virtual void SetProductInfo() {}
  virtual void RegisterModules() {}
  virtual std::string GetInterfaceFileName() { return "Format.int"; }
  virtual std::string GetInterfaceHeader() { return std::string(); }

  // --- Members ---
  std::vector<std::unique_ptr<CVyDataType>> m_modules;
  std::vector<wxDocTemplate*> m_templates;
  CVySession m_session;
  CVyWndLayout m_layout;
  int m_nPrinterMarginX = 0;  // tenths of a millimetre
  int m_nPrinterMarginY = 0;
  int m_nProductNo = 0;
  std::string m_sEdition;
  std::string m_sDbPrefix;
  std::string m_sDataFileName;
  std::string m_sProgramName;
  std::string m_sProductTitle;
  std::string m_sProductCode;
  vy::localdb::Database m_localDb;
  CVyConnectInfo m_connect;
  // The platform profile: its registry key and the recent-file list.
  std::string m_sRegistryKey;
  std::vector<std::string> m_recentFiles;
};

CVyApp* GetApp();
bool OpenDatabase(const std::string& database, CVyDatabase& db);
bool IsDocumentWindowOpen();
CVyDataType* GetModule(int moduleIndex);
CVyDataType* GetCurrentModule();
bool HasModulePermission(int moduleIndex, const std::string& operation);
// The code tested for a module's operation: decimal (index + 100) followed
// by the operation, of which the last four characters remain.
std::string ModuleOperationCode(int moduleIndex, const std::string& operation);

// The local settings file of a program path: the path up to its last "."
// with ".PST"; empty when the path has no ".".
std::string LocalSettingsPath(const std::string& exePath);
// The main frame's background picture: the path without its last four
// characters, with "_MainFrm.bmp"; empty for a path of four or fewer.
std::string MainFramePicturePath(const std::string& exePath);

// The stored template box state "%d %d %d" on a client area of W x H: the
// defaults 250, 150 and 59420 for what the text lacks; a size outside the
// middle two thirds becomes 250 x 150; the dock bar masked with 59423.
struct VyTemplateBoxState {
  int width = 250, height = 150, dockBar = 59420;
};
VyTemplateBoxState ParseTemplateBoxState(const std::string& text, int clientWidth, int clientHeight);
// The tab to select from the stored text (0 when it is no number, negative
// or not below the tab count).
int ParseModuleTab(const std::string& text, int tabCount);
// Whether the command line asks for a plain start or names a file (which is
// not opened); any other request ends start-up.
bool IsPlainStartCommandLine(const std::vector<std::string>& args);
