// The base of every module: its page in the template box, its module index,
// resource id and tab label, and the operations through which start-up, the
// sign-in, the template box, the commands, the administration dialogs and
// the formula evaluator drive a module without knowing it.
#pragma once
#include <functional>
#include <string>
#include <string_view>
#include <vector>

class CCaculate;
class CVyDatabase;
class CVyPageSet;
class CVyVarTable;
class wxDocTemplate;
class wxMenu;
class wxWindow;

// Where a long operation writes its progress text.
using VyStatusText = std::function<void(const std::string& text)>;

class CVyDataType {
 public:
  CVyDataType() = default;
  virtual ~CVyDataType() = default;
  CVyDataType(const CVyDataType&) = delete;
  CVyDataType& operator=(const CVyDataType&) = delete;

  virtual void Register();
  // Takes over a tab label the operator changed in an earlier run.
  virtual void Initialize();
  // The module's page inside the template box (a child of box); false makes
  // the template box fail.
  virtual bool CreatePage(wxWindow* box);
  virtual void RefreshPage() {}
  virtual void LoadPageState() {}
  virtual void SavePageState() {}
  virtual void CreateTables(CVyDatabase* db) { (void)db; }
  virtual void InsertDefaultRows(CVyDatabase* db, int year) { (void)db, (void)year; }
  // Two-digit operation codes; the permission list gives them the module
  // prefix.
  virtual void GetOperations(std::vector<std::string>& codes, std::vector<std::string>& titles) {
    (void)codes, (void)titles;
  }
  // Four-digit function codes, taken as they are.
  virtual void GetFunctionCodes(std::vector<std::string>& codes, std::vector<std::string>& titles) {
    (void)codes, (void)titles;
  }
  // Every table and column that holds values of the key (such as "OPR").
  virtual void GetOperatorColumns(const std::string& key, std::vector<std::string>& tables,
                                  std::vector<std::string>& columns) {
    (void)key, (void)tables, (void)columns;
  }
  virtual void GetDefaultPrintSettings(int kind, const std::string& templ, CVyPageSet& set) {
    (void)kind, (void)templ, (void)set;
  }
  virtual void CopySystemRows(CVyDatabase* source, CVyDatabase* target) { (void)source, (void)target; }
  // Per group: an id, a display name and its table names separated by blanks.
  virtual void GetTableGroups(std::vector<int>& ids, std::vector<std::string>& names,
                              std::vector<std::string>& tables) {
    (void)ids, (void)names, (void)tables;
  }
  virtual void CarryForward(int kind, const std::string& item, CVyDatabase* source, CVyDatabase* target,
                            const VyStatusText& status) {
    (void)kind, (void)item, (void)source, (void)target, (void)status;
  }
  virtual bool CheckMonthChange(int month, const std::string& newDate, const std::string& oldDate) {
    (void)month, (void)newDate, (void)oldDate;
    return true;
  }
  virtual void ApplyMonthChange(int month, const std::string& newDate, const std::string& oldDate) {
    (void)month, (void)newDate, (void)oldDate;
  }
  // 1: value produced; -1: failed, the evaluator's error code set; 0: not
  // this module's name.
  virtual int CallFunction(CCaculate* eval, std::string_view name, std::string_view args, std::string* value,
                           int* type) {
    (void)eval, (void)name, (void)args, (void)value, (void)type;
    return 0;
  }
  virtual void GetSpecialPrintItems(int mode, int code, std::vector<int>* codes, std::vector<std::string>* names,
                                    CVyDatabase* db) {
    (void)mode, (void)code, (void)codes, (void)names, (void)db;
  }
  virtual std::string GetInterfaceSection() { return std::string(); }
  virtual void ExportInterfaceData() {}
  virtual void ImportInterfaceData(const std::string& index) { (void)index; }
  virtual void SetDefaultVars(CVyVarTable& table) { (void)table; }
  // The module's settings popup for the main menu, or none.
  virtual wxMenu* GetSetupMenu() { return nullptr; }
  virtual void NewDocument() {}
  virtual void OpenDocument() {}

  wxWindow* GetPage() const { return m_pPage; }
  // Appends the module to the application's module list.
  void RegisterTemplate(wxDocTemplate* templ);
  // Stores the tab label in the registry (silently nothing on failure).
  void SaveTabLabel();
  // "Software\ZuDidad\" + program name + "\" + edition.
  static std::string TabLabelKey();
  static std::string TabLabelValueName(int moduleIndex);

  wxWindow* m_pPage = nullptr;
  int m_nModuleIndex = -1;
  int m_nResourceId = 0;
  std::string m_sTabLabel;
};
