// The report module: the fourth module of the application (index 3, tab
// "报表"). It creates and upgrades the report tables of every year file,
// gives a new year file its default report file group formats, carries
// report layouts and file groups over into the next year, exchanges the
// reports through the standard interface, gives report sheets their
// default variables, and opens reports in report windows.
#pragma once
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "shell/VyDataType.h"

class CVybbDoc;
class CVyDatabase;
namespace vy::sql {
class Connection;
}

// What the report window installs: its document template, which opens a
// report in a window of its own.
class CVybbDocTemplateHook {
 public:
  virtual ~CVybbDocTemplateHook() = default;
  virtual wxDocTemplate* GetDocTemplate() = 0;
  virtual CVybbDoc* OpenReport(const std::string& path, bool fromDb, int nNo, const std::string& subNo,
                               bool readOnly, bool makeVisible) = 0;
};

// The files chosen in the report file dialog, in the dialog's order, and
// its read-only box; false when cancelled.
struct VyReportFileChoice {
  std::vector<std::string> paths;
  bool readOnly = false;
};

class CBbDataType : public CVyDataType {
 public:
  static constexpr int kModuleIndex = 3;
  static constexpr int kResourceId = 304;

  // The hooks of the window side, installed before the module registers:
  // the document template (report/window), the module's page and the file
  // dialog (report/sheet/wx).
  using TemplateFactory = std::function<std::unique_ptr<CVybbDocTemplateHook>()>;
  using PageFactory = std::function<wxWindow*(CBbDataType& module, wxWindow* box)>;
  using FileChooser = std::function<bool(VyReportFileChoice* choice)>;
  static void SetTemplateFactory(TemplateFactory f);
  static void SetPageFactory(PageFactory f);
  static void SetFileChooser(FileChooser f);
  // What the page does for the module: 0 fill again (after a sign-in), or
  // the item commands add and open (the module's "新建" and "打开").
  using PageCommand = std::function<void(wxWindow* page, int command)>;
  static void SetPageCommand(PageCommand f);

  void Initialize() override;
  bool CreatePage(wxWindow* box) override;
  void CreateTables(CVyDatabase* db) override;
  void InsertDefaultRows(CVyDatabase* db, int year) override;
  void GetOperations(std::vector<std::string>& codes, std::vector<std::string>& titles) override;
  void GetTableGroups(std::vector<int>& ids, std::vector<std::string>& names,
                      std::vector<std::string>& tables) override;
  void CarryForward(int kind, const std::string& item, CVyDatabase* source, CVyDatabase* target,
                    const VyStatusText& status) override;
  std::string GetInterfaceSection() override;
  void ExportInterfaceData() override;
  void ImportInterfaceData(const std::string& index) override;
  void SetDefaultVars(CVyVarTable& table) override;
  // The report-context functions (row, col, horz, vert, page, totalpage,
  // char, dir, dirt, dirn, bbna, get, sum, count) of a CCaculateChild.
  int CallFunction(CCaculate* eval, std::string_view name, std::string_view args, std::string* value,
                   int* type) override;
  // The same without a module object (the benchmark, the engines' tests).
  static int ReportFunction(CCaculate* eval, std::string_view name, std::string_view args, std::string* value,
                            int* type);
  void RefreshPage() override;
  void NewDocument() override;
  void OpenDocument() override;

  void GetOperationTitles(std::vector<int>& ids, std::vector<std::string>& titles);

  // Opens a report (a file, or nNo / subNo of the year file) in a report
  // window; nullptr after "没有安装报表处理模块！" while no report window
  // is installed.
  CVybbDoc* OpenReportWindow(const std::string& path, bool fromDb, int nNo, const std::string& subNo,
                             bool readOnly);
  // Whether a report window is installed.
  bool HasReportWindow() const { return m_template != nullptr; }
  // Every file chosen in the report file dialog, each in a window of its own.
  void OpenReportFiles();

  // The logic below the overrides, on any connection (the overrides pass
  // the signed-in year file).
  // False when a statement failed (shown); an upgrade runs in one
  // transaction and leaves the year file as it was on failure.
  static bool CreateReportTables(vy::sql::Connection* db);
  // The default group formats; year is the calendar year of the clock.
  static bool InsertDefaultFormats(vy::sql::Connection* db, int year);
  static void CarryTables(int group, vy::sql::Connection* source, vy::sql::Connection* target);
  static std::string InterfaceSection(vy::sql::Connection* db);
  // Writes "报表%d.txt" per report into folder (the current folder when
  // empty); year is the year file's data year.
  static void ExportInterface(vy::sql::Connection* db, int year, const std::string& folder);
  static void ImportInterface(vy::sql::Connection* db, int year, const std::string& index, const std::string& folder);

  // The module's clipboard copy, shared by every report window.
  std::string m_sClipboard;

 private:
  std::unique_ptr<CVybbDocTemplateHook> m_template;
};
