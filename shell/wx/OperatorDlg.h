// The operators and permissions dialog (810) with its two lists, the
// operator add/modify dialog (811) and the password dialog (812). Their
// decisions are in shell/Operator.h.
#pragma once
#include <string>
#include <vector>

#include "common/OprInfo.h"
#include "controls/wx/VyEdit.h"
#include "controls/wx/VyItemDlg.h"
#include "controls/wx/VyListCtrl.h"
#include "shell/Operator.h"

// Forward declarations are enough because the classes below use these types only by pointer or
// reference. A source file that calls their members has to include the full headers itself.
class wxNotebook;
class wxStaticText;
class CVyApp;
class CVyDatabase;

inline constexpr int IDD_OPERATORS = 810;
inline constexpr int IDD_OPERATOR_EDIT = 811;
inline constexpr int IDD_PASSWORD = 812;
inline constexpr int IDC_OPERATOR_LIST = 1044;
inline constexpr int IDC_OPERATOR_TABS = 1045;
inline constexpr int IDC_PERMISSION_LIST = 1046;
inline constexpr int IDC_PERMISSION_HEADING = 1047;
inline constexpr int IDC_OPERATORS_CLOSE = 1063;
inline constexpr int IDC_OPERATOR_CODE = 1042;
inline constexpr int IDC_OPERATOR_NAME = 1043;
inline constexpr int IDC_PASSWORD_FIRST = 1005;
inline constexpr int IDC_PASSWORD_SECOND = 1006;
inline constexpr int IDC_PASSWORD_LABEL1 = 1065;
inline constexpr int IDC_PASSWORD_LABEL2 = 1066;
inline constexpr int ID_TOGGLE_GRANT = 43116;  // "收授操作权"

// Named ahead of its definition because COperatorList keeps a pointer to the dialog, while the
// dialog in turn holds a pointer to the list.
class COperatorDlg;

class COperatorList : public CVyListCtrl {
 public:
  COperatorList(COperatorDlg* owner, wxWindow* parent, wxWindowID id);

  void Reload();
  // Shows, selects and focuses the row.
  void SelectRow(long row);
  // Hands out the list's own vector, not a copy. Copy an entry before anything that may change
  // m_list, since a change can leave references and iterators into it dangling.
  const std::vector<COprInfo>& Operators() const { return m_list; }

  void PrepareContextMenu(wxMenu* menu) override;
  bool AllowCommand(int command) override;
  std::string GetListName() const override;
  void GetIcons(std::vector<wxBitmap>& icons) override;
  void OnItemAdd() override;
  void OnItemModify() override;
  void OnItemDelete() override;

  // Starts null, and the constructor has no database parameter, so the pointer has to be set
  // before anything reads through it.
  CVyDatabase* m_pDb = nullptr;

 private:
  COperatorDlg* m_owner;
  std::vector<COprInfo> m_list;
  COprInfo m_work;
};

class CPermissionList : public CVyListCtrl {
 public:
  CPermissionList(wxWindow* parent, wxWindowID id);

  void Fill();
  void OnToggleGrant();
  // A row's check box changed to checked: grants or revokes, then shows
  // what PWR holds.
  void ChangeGrant(long row, bool checked);

  void PrepareContextMenu(wxMenu* menu) override;
  bool AllowCommand(int command) override;
  std::string GetListName() const override;
  void GetIcons(std::vector<wxBitmap>& icons) override;

  CVyDatabase* m_pDb = nullptr;
  int m_nTab = 0;
  // Holds "101" from construction until another operator is put in, so the list has an operator
  // code even before a selection is reported.
  std::string m_sOperator = "101";
  bool m_bFilling = false;
  std::vector<std::string> m_prefixes;
  std::vector<std::string> m_codes, m_titles;
  std::vector<std::string> m_shown;

 private:
  void HandleChecked(wxListEvent& e);
};

class COperatorDlg : public CVyDlg {
 public:
  COperatorDlg(CVyApp& app, CVyDatabase* db, wxWindow* parent);

  bool ValidateData() override;
  // The operator list's selection changed to row.
  void OperatorChanged(long row);

  // A reference, so the application object has to outlive the dialog.
  CVyApp& m_app;
  CVyDatabase* m_pDb;
  // The four window pointers have no initialisers and hold nothing usable until the constructor
  // sets them. A wx parent window deletes its children, so they must not be deleted through these
  // pointers.
  COperatorList* m_operators;
  CPermissionList* m_permissions;
  wxNotebook* m_tabs;
  wxStaticText* m_heading;

 protected:
  void OnInitDialog() override;
};

class COperatorEditDlg : public CVyItemDlg {
 public:
  COperatorEditDlg(CVyApp& app, CVyDatabase* db, const std::string& code, const std::string& name, bool newMode,
                   wxWindow* parent);

  bool ValidateData() override;
  // Refers to a member of the dialog, so a caller has to take its results out before the dialog
  // object goes away.
  COperatorEdit& Logic() { return m_logic; }
  // A next pass of the add loop starts from these.
  void Restart(const std::string& code, const std::string& name);

 protected:
  void OnInitDialog() override;
  // wx's own versions of these two hooks move data through validators. An override replaces that
  // exchange unless it calls the base.
  bool TransferDataToWindow() override;
  bool TransferDataFromWindow() override;

 private:
  COperatorEdit m_logic;
  wxTextCtrl* m_code;
  CVyEdit* m_name;
};

class CPasswordDlg : public CVyDlg {
 public:
  CPasswordDlg(CVyDatabase* db, const std::string& opno, wxWindow* parent);

  bool ValidateData() override;
  CPasswordChange& Logic() { return m_logic; }

 protected:
  void OnInitDialog() override;
  bool TransferDataToWindow() override;
  bool TransferDataFromWindow() override;

 private:
  // Held by value, which needs the complete type; that is why shell/Operator.h is included above
  // and not just declared forward.
  CPasswordChange m_logic;
  CVyEdit* m_first;
  CVyEdit* m_second;
  wxStaticText* m_label1;
  wxStaticText* m_label2;
};

// The commands 43104 and 43105 of the application, on the session.
void RunOperatorsDialog(CVyApp& app);
void RunPasswordDialog(CVyApp& app);
