/*
 * Holds the application object and runs the program from start to exit. InitInstance opens the
 * local settings, registers the modules, creates the main frame, signs in and restores the last
 * module tab; ExitInstance stores layout and connection, then closes both databases. The object
 * enters itself in g_app, through which the free functions and the hooks of InstallAccess reach
 * it; without it they return null or false, or do nothing. Windows are reached through m_pWindows,
 * which may be null. The local settings file is separate from the year file, and positions that
 * cannot be read from it do not stop the program.
 */
#include "shell/VyApp.h"

#include "shell/SignIn.h"

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <memory>

#include "common/AppAccess.h"
#include "common/PrinterPort.h"
#include "common/VyCsTab.h"
#include "common/VyPageSet.h"
#include "platform/paths/Paths.h"
#include "platform/registry/Registry.h"
#include "platform/text/Gbk.h"
#include "res/ShellIds.h"

namespace {
CVyApp* g_app = nullptr;
}  // namespace

// --- CRootApp ---------------------------------------------------------------

void CRootApp::SetPrinterOrientation(int flag) {
  VyPrinterBlock block;
  // The whole block is read, changed and written back, so the other printer settings survive.
  // Without a block nothing is changed.
  if (!m_pWindows || !m_pWindows->GetPrinterBlock(&block)) return;
  block.orientationSet = true;
  // Only the low 16 bits count: 1 gives landscape, 0x10000 gives portrait.
  block.landscape = (flag & 0xFFFF) != 0;
  m_pWindows->SetPrinterBlock(block);
}

// --- CVyApp: object and accessors ------------------------------------------

CVyApp::CVyApp() { g_app = this; }

CVyApp::~CVyApp() {
  // Only the registered object clears the pointer, so destroying an older one does not unregister
  // a newer one.
  if (g_app == this) g_app = nullptr;
}

CVyApp* GetApp() { return g_app; }

void CVyApp::InstallAccess() {
  // The functions capture no object but look at g_app on each call, so they give null or false
  // once the application is gone or nobody is signed in.
  VyAppAccess a;
  a.sessionDb = []() -> CVyDatabase* {
    return g_app && g_app->m_session.IsSignedIn() ? g_app->m_session.GetDb() : nullptr;
  };
  a.localDb = [] { return g_app && g_app->m_localDb.IsOpen() ? &g_app->m_localDb : nullptr; };
  a.hasPermission = [](const std::string& code) { return g_app && g_app->HasPermission(code); };
  a.mainWindow = []() -> void* { return g_app && g_app->m_pWindows ? g_app->m_pWindows->GetMainWindow() : nullptr; };
  a.selectPrinterPaper = [](int width, int height, int resolution[2]) {
    return g_app && g_app->SelectPrinterPaper(width, height, resolution);
  };
  SetAppAccess(a);
  // The flag is shared through a pointer because the handler may be copied; all copies then agree
  // on whether the operator was told.
  auto told = std::make_shared<bool>(false);
  vy::sql::SetConnectionLostHandler([told] { ReportConnectionLost(*told); });
  SetPrintDefaultsHook([](CVyPageSet& set, int kind, const std::string& templ) {
    if (g_app) g_app->GetDefaultPrintSettings(kind, templ, set);
  });
}

bool CVyApp::HasPermission(const std::string& code) const { return m_session.HasPermission(code); }

bool CVyApp::IsDocumentWindowOpen() const { return m_pWindows && m_pWindows->IsDocumentWindowOpen(); }

bool IsDocumentWindowOpen() { return g_app && g_app->IsDocumentWindowOpen(); }

void CVyApp::ShowTemplateBox(bool show) {
  if (m_pWindows) m_pWindows->ShowTemplateBox(show);
}

bool CVyApp::IsTemplateBoxVisible() const { return m_pWindows && m_pWindows->IsTemplateBoxVisible(); }

bool OpenDatabase(const std::string& database, CVyDatabase& db) {
  if (!g_app) return false;
  // Works on a copy, so another database of the same data source can be opened without changing
  // the application's own record.
  CVyConnectInfo info = g_app->m_connect;
  info.m_sDatabase = database;
  return db.OpenEx(info.GetConnectString());
}

// --- Local settings file ----------------------------------------------------

std::string LocalSettingsPath(const std::string& exePath) {
  // Replaces what follows the last dot: "D:\app\shell.exe" becomes "D:\app\shell.PST". A path
  // without a dot gives an empty text, with which OpenLocalSettings fails.
  size_t dot = exePath.rfind('.');
  if (dot == std::string::npos) return std::string();
  return exePath.substr(0, dot) + ".PST";
}

std::string MainFramePicturePath(const std::string& exePath) {
  // Four characters are cut off for the extension, so "shell.exe" gives "shell_MainFrm.bmp". A
  // path with nothing before them gives an empty text.
  if (exePath.size() <= 4) return std::string();
  return exePath.substr(0, exePath.size() - 4) + "_MainFrm.bmp";
}

bool CVyApp::OpenLocalSettings() {
  const std::string path = LocalSettingsPath(GetExePath());
  if (path.empty()) return false;
  // A failed open is not reported, since the file does not exist yet at a first start; creating it
  // is tried next.
  try {
    m_localDb.Open(path);
  } catch (const vy::localdb::DaoError&) {
  }
  if (!m_localDb.IsOpen()) {
    try {
      m_localDb.Create(path);
      m_localDb.Execute("CREATE TABLE SYSCSTAB(CS LONG,CSN LONG,CSNA CHAR(200),CSVAL CHAR(200))", 128);
      m_localDb.Execute("CREATE Index SYSCSTAB On SysCsTab(CS)", 128);
    } catch (const vy::localdb::DaoError&) {
      // A file left without its table would fail every later start; remove
      // it so that the next start creates it afresh.
      if (m_localDb.IsOpen()) {
        m_localDb.Close();
        std::remove(vy::NativePath(path).c_str());
      }
      return false;
    }
  }
  try {
    m_layout.Load(&m_localDb);
  } catch (const vy::localdb::DaoError&) {
    // Positions that cannot be read are simply not remembered.
  }
  return true;
}

// --- Printer paper -----------------------------------------------------------

bool CVyApp::SelectPrinterPaper(int width, int height, int resolution[2]) {
  if (!m_pWindows) return false;
  VyPrinterBlock block;
  // Without printer settings the default printer's are taken; the
  // application's settings change only when the new ones are complete.
  if (!m_pWindows->GetPrinterBlock(&block) && !m_pWindows->GetDefaultPrinterBlock(&block)) return false;
  // Set to zero before anything else can fail. A printer that lists no papers also returns true
  // with both values still 0, so callers must expect that.
  resolution[0] = resolution[1] = 0;
  std::string port;
  if (!GetPrinterPort(block.printer.c_str(), &port) || port.empty()) return false;
  const std::vector<VyPaper> papers = m_pWindows->GetPrinterPapers(block.printer);
  if (papers.empty()) {
    m_pWindows->SetPrinterBlock(block);
    return true;
  }
  VyPaperChoice choice = ChoosePrinterPaper(papers, width, height);
  // When no paper fits, the block keeps its own size, and the margins below are worked out from
  // that.
  int paperWidth = block.paperWidth, paperHeight = block.paperHeight;
  if (choice.chosen) {
    block.paperSet = true;
    block.orientationSet = true;
    block.landscape = false;
    block.paperNumber = choice.number;
    block.paperWidth = paperWidth = choice.width;
    block.paperHeight = paperHeight = choice.height;
  }
  VyPrinterCaps caps;
  // The capabilities are asked for with the new paper already in the block, as the printable area
  // depends on it. A failure here leaves the application's settings untouched.
  if (!m_pWindows->GetPrinterCaps(block, &caps)) return false;
  resolution[0] = caps.dpiX;
  resolution[1] = caps.dpiY;
  m_nPrinterMarginX = PrinterMargin(paperWidth, caps.printableWidthMm);
  m_nPrinterMarginY = PrinterMargin(paperHeight, caps.printableHeightMm);
  m_pWindows->SetPrinterBlock(block);
  m_pWindows->SetPrinterMargins(m_nPrinterMarginX, m_nPrinterMarginY);
  return true;
}

// --- Modules -----------------------------------------------------------------

void CVyApp::AddModule(CVyDataType* module, wxDocTemplate* templ) {
  if (!module) return;
  // The list takes ownership of the module, so the caller must not delete it. The order of adding
  // gives the position that GetModuleAt and the module tabs use.
  m_modules.emplace_back(module);
  if (templ) m_templates.push_back(templ);
}

CVyDataType* CVyApp::GetModuleAt(int position) const {
  if (position < 0 || position >= GetModuleCount()) return nullptr;
  return m_modules[position].get();
}

CVyDataType* CVyApp::GetModule(int moduleIndex) const {
  // Searches by the module's own index, which need not equal its position in the list.
  for (const auto& m : m_modules)
    if (m->m_nModuleIndex == moduleIndex) return m.get();
  return nullptr;
}

CVyDataType* CVyApp::GetCurrentModule() const {
  if (!m_pWindows) return nullptr;
  return GetModuleAt(m_pWindows->GetSelectedModuleTab());
}

std::string ModuleOperationCode(int moduleIndex, const std::string& operation) {
  // Adding 100 keeps the leading zero: index 3 with "01" gives "10301", whose last four characters
  // are "0301"; index 12 with "05" gives "1205".
  std::string code = vy::Format("%d%s", moduleIndex + 100, operation.c_str());
  return code.size() > 4 ? code.substr(code.size() - 4) : code;
}

bool CVyApp::HasModulePermission(int moduleIndex, const std::string& operation) const {
  return HasPermission(ModuleOperationCode(moduleIndex, operation));
}

CVyDataType* GetModule(int moduleIndex) { return g_app ? g_app->GetModule(moduleIndex) : nullptr; }
CVyDataType* GetCurrentModule() { return g_app ? g_app->GetCurrentModule() : nullptr; }
bool HasModulePermission(int moduleIndex, const std::string& operation) {
  return g_app && g_app->HasModulePermission(moduleIndex, operation);
}

int CVyApp::CallFunction(CCaculate* eval, std::string_view name, std::string_view args, std::string* value,
                         int* type) {
  // The first module that returns something other than 0 ends the search, so the order of
  // registration decides when two of them know the same name.
  for (const auto& m : m_modules)
    if (int r = m->CallFunction(eval, name, args, value, type)) return r;
  return 0;
}

// --- Commands ----------------------------------------------------------------

bool CVyApp::IsAdministrator() const {
  // Only a signed-in administrator: the number remembered for the sign-in
  // dialog gives no rights by itself.
  return m_session.IsSignedIn() && m_session.GetOperatorNo() == "101";
}

bool CVyApp::IsCommandEnabled(int command) const {
  using namespace shellid;
  const bool noDocument = !IsDocumentWindowOpen();
  switch (command) {
    case ID_SIGN_IN:
      // A sign-in can replace the session's year file, so it is not offered while a document
      // window is open.
      return noDocument;
    case ID_RELATION_CHECK:
      return HasPermission("0003") || HasPermission("0004");
    case ID_SPECIAL_PRINT:
      return HasPermission("0005");
    case ID_YEAR_FILE_INFO:
    case ID_CARRY_OVER:
    case ID_BUSINESS_MONTHS:
    case ID_OPERATORS:
    case ID_RESTORE:
    case ID_INTERFACE_EXPORT:
    case ID_INTERFACE_IMPORT:
      return IsAdministrator();
    case ID_BACKUP:
      // Operator 101 needs no stored permission here, but an open document window blocks the
      // command for everyone.
      return noDocument && (IsAdministrator() || HasPermission("0006"));
    case ID_SQL_MAINTENANCE:
      return noDocument && (IsAdministrator() || HasPermission("0007"));
    default:
      // Commands not listed are enabled, so a new command with restrictions needs its own case.
      return true;
  }
}

// --- Sign-in -----------------------------------------------------------------

bool CVyApp::SignIn(const std::string& unused) {
  (void)unused;
  return RunSignIn(*this);
}

// --- Start-up and exit -------------------------------------------------------

bool IsPlainStartCommandLine(const std::vector<std::string>& args) {
  bool print = false, other = false;
  for (const std::string& a : args) {
    // A lone "/" is also taken for a file name. File names and unknown flags do not make a start
    // special.
    if (a.size() < 2 || (a[0] != '/' && a[0] != '-')) continue;  // a file name
    const std::string flag = vy::GbkUpper(a.substr(1));
    if (flag == "P" || flag == "PT")
      print = true;
    else if (flag == "DDE" || flag == "AUTOMATION" || flag == "EMBEDDING" || flag == "UNREGISTER" ||
             flag == "UNREGSERVER")
      other = true;
  }
  return !print && !other;
}

VyTemplateBoxState ParseTemplateBoxState(const std::string& text, int clientWidth, int clientHeight) {
  VyTemplateBoxState s;
  // Numbers missing from the text leave their fields at the defaults.
  std::sscanf(text.c_str(), "%d%d%d", &s.width, &s.height, &s.dockBar);
  const int left = clientWidth / 6, top = clientHeight / 6;
  const int right = 5 * clientWidth / 6, bottom = 5 * clientHeight / 6;
  // Each side must lie between one sixth and five sixths of the client area. For 1200 by 900 that
  // is a width of 200 to 999 and a height of 150 to 749; "1100 400" is too wide, so both sides
  // fall back to 250 by 150.
  if (!(s.width >= left && s.width < right && s.height >= top && s.height < bottom)) {
    s.width = 250;
    s.height = 150;
  }
  // Bits outside the mask are dropped, so even a stored -1 ends up between 0 and 59423.
  s.dockBar &= 59423;
  return s;
}

int ParseModuleTab(const std::string& text, int tabCount) {
  int n = std::atoi(text.c_str());
  // With five tabs, "7", "-1" and "abc" all give 0, so an outdated or damaged text still selects
  // the first tab.
  return n < 0 || n >= tabCount ? 0 : n;
}

void CVyApp::RestoreTemplateBox() {
  if (!m_pWindows || !m_localDb.IsOpen()) return;
  CVyCsTab row(&m_localDb);
  CVyCsTab found;
  try {
    if (!row.Select(VyCs::kFrameState, VyCs::kTemplateBoxCsN, found)) return;
  } catch (const vy::localdb::DaoError&) {
    return;
  }
  int w = 0, h = 0;
  // The stored size is judged against the current client area, so InitInstance calls this after
  // the frame has been maximized.
  m_pWindows->GetMainClientSize(&w, &h);
  const VyTemplateBoxState s = ParseTemplateBoxState(found.CsVal, w, h);
  m_pWindows->DockTemplateBox(s.width, s.height, s.dockBar);
}

void CVyApp::RestoreModuleTab() {
  if (!m_pWindows) return;
  CVyCsTab found;
  bool stored = false;
  if (m_localDb.IsOpen()) {
    try {
      CVyCsTab row(&m_localDb);
      stored = row.Select(VyCs::kFrameState, VyCs::kModuleTabCsN, found) == 1;
    } catch (const vy::localdb::DaoError&) {
    }
  }
  // Tab 0 is selected in any case, which leaves a defined tab when no row was stored or it could
  // not be read.
  m_pWindows->SelectModuleTab(0);
  if (stored) m_pWindows->SelectModuleTab(ParseModuleTab(found.CsVal, m_pWindows->GetModuleTabCount()));
}

void CVyApp::SaveMainFrameState(int width, int height, int dockBar, int selectedTab, int tabCount) {
  if (m_localDb.IsOpen()) {
    try {
      CVyCsTab tab(&m_localDb);
      CVyCsTab box;
      box.SetRow(VyCs::kFrameState, VyCs::kTemplateBoxCsN, "", vy::Format("%d %d %d", width, height, dockBar));
      tab.Replace(box);
      // An index without a tab, such as -1 for no selection, is stored as 0.
      if (selectedTab < 0 || selectedTab >= tabCount) selectedTab = 0;
      CVyCsTab sel;
      sel.SetRow(VyCs::kFrameState, VyCs::kModuleTabCsN, VyCs::kModuleTabName, vy::Format("%d", selectedTab));
      tab.Replace(sel);
    } catch (const vy::localdb::DaoError&) {
      // The layout is not kept; the program still closes.
    }
  }
  // Outside the try block, so the pages are saved even when the local settings are closed or
  // refuse the write.
  for (const auto& m : m_modules) m->SavePageState();
}

bool CVyApp::InitInstance() {
  InstallAccess();
  if (!m_pWindows) return false;
  // The platform profile with its recent-file list of four.
  m_sRegistryKey = "Local AppWizard-Generated Applications";
  m_recentFiles.clear();
  const std::string mru = "Software\\" + m_sRegistryKey + "\\" + vy::kProgramName + "\\Recent File List";
  // Empty entries are skipped, so the names read move together: File1 and File3 become the first
  // and second entry.
  for (int i = 1; i <= 4; ++i)
    if (auto f = vy::reg::GetString(mru, vy::Format("File%d", i)); f && !f->empty()) m_recentFiles.push_back(*f);

  // From here each failing return must hide the splash window first; on success it goes before the
  // sign-in dialog appears.
  m_pWindows->ShowSplash(true);
  if (!OpenLocalSettings()) {
    m_pWindows->ShowSplash(false);
    return false;
  }
  // Product texts and modules are set up before the main frame is created, so that it can use
  // them.
  SetProductInfo();
  RegisterModules();
  if (!m_pWindows->CreateMainFrame() || !IsPlainStartCommandLine(m_pWindows->GetCommandLine())) {
    m_pWindows->ShowSplash(false);
    return false;
  }
  m_pWindows->ShowMainFrameMaximized();
  RestoreTemplateBox();
  m_pWindows->ShowSplash(false);

  // Stays in force when no earlier connection is remembered or the settings cannot be read.
  std::string operatorNo = "101";
  try {
    ReadLastConnection(m_connect, operatorNo, &m_localDb);
  } catch (const vy::localdb::DaoError&) {
  }
  // This only remembers a file and an operator. FinishBegin later takes the number from the
  // session as the dialog's first choice.
  m_session.SetSignIn(m_connect.m_sDatabase, operatorNo);
  if (!SignIn(std::string())) return false;
  // Comes after the sign-in, when the modules have their tables and their pages are filled.
  RestoreModuleTab();
  m_pWindows->UpdateFrameTitle();
  return true;
}

int CVyApp::ExitInstance() {
  try {
    m_layout.Save(&m_localDb);
    // Stored while the session still holds its operator and before the local file is closed, so
    // the next start can offer the same choice.
    WriteLastConnection(m_connect, m_session.GetOperatorNo(), &m_localDb);
  } catch (const vy::localdb::DaoError&) {
    // Nothing more can be kept; the program ends all the same.
  }
  // What a step left uncommitted is not kept.
  CVyDatabase& db = m_session.m_db;
  if (db.IsOpen()) {
    if (db.InTransaction()) db.Rollback();
    db.Close();
  }
  if (m_localDb.IsOpen()) m_localDb.Close();
  return 0;
}
