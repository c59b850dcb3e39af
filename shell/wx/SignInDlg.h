// The sign-in dialog (815) with its account-set tree, operator list and
// password, and the data-source dialog (799). Their decisions are in
// shell/SignIn.h; these windows show them.
#pragma once
#include <memory>
#include <string>

#include "controls/wx/VyDlg.h"
#include "controls/wx/VyEdit.h"
#include "shell/SignIn.h"
#include "shell/wx/BookDirTree.h"

class wxComboBox;
class CVyApp;

inline constexpr int IDD_OPEN_DATA_FILE = 815;
inline constexpr int IDD_ODBC_SOURCE = 799;
inline constexpr int IDC_SIGNIN_TREE = 1050;
inline constexpr int IDC_SIGNIN_OPERATOR = 1051;
inline constexpr int IDC_SIGNIN_PASSWORD = 1049;
inline constexpr int IDC_SIGNIN_DATA_SOURCE = 1076;
inline constexpr int IDC_SIGNIN_NEW = 1072;
inline constexpr int IDC_ODBC_DSN = 1073;
inline constexpr int IDC_ODBC_UID = 1074;
inline constexpr int IDC_ODBC_PWD = 1075;

class COdbcSourceDlg : public CVyDlg {
 public:
  // The caller sets m_info and m_pConnection, runs it and on OK takes
  // m_info back.
  explicit COdbcSourceDlg(wxWindow* parent);

  CVyConnectInfo m_info;
  CVyConnectInfo m_incoming;
  vy::sql::Connection* m_pConnection = nullptr;

  bool ValidateData() override;

 protected:
  void OnInitDialog() override;
  bool TransferDataToWindow() override;
  bool TransferDataFromWindow() override;

 private:
  CVyEdit* m_dsn;
  CVyEdit* m_uid;
  CVyEdit* m_pwd;
};

class COpenDataFileDlg : public CVyDlg, public CBookDirTreeOwner {
 public:
  COpenDataFileDlg(CVyApp& app, wxWindow* parent);
  ~COpenDataFileDlg() override;

  bool ValidateData() override;

  // CBookDirTreeOwner
  void NewAccountSet() override;
  void RenumberAccountSet() override;
  void DeleteYearFile() override;
  void ChooseDataSource() override;
  void PressOpen() override;
  bool IsSessionOpen() const override;

  void SelectDatabase(const std::string& name);
  void FillOperators();

  CSignInLogic& Logic() { return m_logic; }
  CBookDirTree* Tree() const { return m_tree; }
  wxComboBox* OperatorBox() const { return m_combo; }
  CVyEdit* PasswordBox() const { return m_password; }

 protected:
  void OnInitDialog() override;
  bool TransferDataToWindow() override;
  bool TransferDataFromWindow() override;

 private:
  void OnTreeSelChanged(wxTreeEvent& e);
  void OnOperatorCloseUp(wxCommandEvent& e);
  void ApplyFocus();

  CVyApp& m_app;
  CSignInLogic m_logic;
  CBookDirTree* m_tree;
  wxComboBox* m_combo;
  CVyEdit* m_password;
  bool m_bFilling = false;
  std::unique_ptr<class CVyBusyWnd> m_busy;
};

// Makes the application's sign-in run this dialog (call once at start-up,
// before the first sign-in).
void InstallSignInDialogs();
