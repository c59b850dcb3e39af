// The three business modules (业扩, 电量电费, 电费收取) and their common
// base: the system parameters, the business schema, the function codes
// and operator columns, the 设置 popup, and the document templates of each
// tab with their form entries. CVyDlDoc runs the modal editor of a
// parameter entry in place of a document.
#pragma once
#include <wx/docview.h>

#include "business/model/DlModules.h"
#include "business/model/DlParams.h"
#include "forms/wx/FormDataType.h"
#include "forms/wx/VyDoc.h"
#include "forms/wx/VyDocTemplate.h"

class CDlDataType : public CFormDataType, public CDlParams {
 public:
  // A business module does not take over a tab label saved earlier.
  void Initialize() override {}
  void CreateTables(CVyDatabase* db) override;
  void InsertDefaultRows(CVyDatabase* db, int year) override;
  void GetFunctionCodes(std::vector<std::string>& codes, std::vector<std::string>& titles) override;
  void GetOperatorColumns(const std::string& key, std::vector<std::string>& tables,
                          std::vector<std::string>& columns) override;
  bool CheckMonthChange(int month, const std::string& newDate, const std::string& oldDate) override;
  void ApplyMonthChange(int month, const std::string& newDate, const std::string& oldDate) override;
  void GetOperations(std::vector<std::string>& codes, std::vector<std::string>& titles) override;
  void CarryForward(int kind, const std::string& item, CVyDatabase* source, CVyDatabase* target,
                    const VyStatusText& status) override;
  // dl(...) of report formulas.
  int CallFunction(CCaculate* eval, std::string_view name, std::string_view args, std::string* value,
                   int* type) override;
  // The fourteen 设置 commands. Their enabling reaches the main frame's
  // menu through the application's handler (BindDlSetupCommands); in a
  // form window's menu they stay greyed, as a document is open there.
  wxMenu* CreateSetupMenu() override;

 protected:
  // Index, label, resource and every template of the module's table.
  void RegisterModule(int moduleIndex);
};

class CDlDataType1 : public CDlDataType {
 public:
  CDlDataType1() { SetDefaultParams(); }
  void Initialize() override;
  // Only the first business module offers the carry-over group.
  void GetTableGroups(std::vector<int>& ids, std::vector<std::string>& names,
                      std::vector<std::string>& tables) override;
};
class CDlDataType2 : public CDlDataType {
 public:
  CDlDataType2() { SetDefaultParams(); }
  void Initialize() override;
};
class CDlDataType3 : public CDlDataType {
 public:
  CDlDataType3() { SetDefaultParams(); }
  void Initialize() override;
};

// The first business module of the application (业扩); null when none.
CDlDataType* GetDlDataType();

// The classes of a kind of business document; the subsystems that own the
// documents install theirs before the modules register. Until then the
// entry is listed and says it is not there yet.
struct DlDocumentClasses {
  wxClassInfo* doc = nullptr;
  VyFrameFactory frame;  // empty: CFormChildFrm
  wxClassInfo* view = nullptr;
};
void SetDlDocumentClasses(DlDocument document, const DlDocumentClasses& classes);

// Binds the 设置 commands and their enabling on the application's command
// handler (what the main frame asks after its own handlers).
void BindDlSetupCommands(wxEvtHandler* handler);

// The document of a parameter entry: its opening query runs the entry's
// editor and gives up the document, so no window is left.
class CVyDlDoc : public CVyDoc {
 public:
  bool FetchRows(bool fetch) override;
  bool IsGridDocument() override { return false; }
  wxDECLARE_DYNAMIC_CLASS(CVyDlDoc);
};

// The document of an entry whose own document is not there yet.
class CDlPendingDoc : public CVyDoc {
 public:
  bool FetchRows(bool fetch) override;
  wxDECLARE_DYNAMIC_CLASS(CDlPendingDoc);
};
