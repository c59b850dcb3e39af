// Dialog 795 "SQL语言数据维护": SQL text typed, loaded from or saved to a
// *.sql file, and run on the year database in a transaction the operator
// commits or rolls back.
#pragma once
#include <functional>
#include <string>

#include "controls/wx/VyDlg.h"

class CVyDatabase;
class wxTextCtrl;

class CSqlExecDlg : public CVyDlg {
 public:
  enum { IDC_SQL = 1000, IDC_READ = 1063, IDC_SAVE = 1064 };
  CSqlExecDlg(CVyDatabase* db, wxWindow* parent);

  void OnReadSql();
  void OnSaveSql();
  // Executes; always false, so the dialog stays open.
  bool ValidateData() override;

  // The file dialogs; tests answer them.
  std::function<bool(bool save, std::string& path)> m_chooseFile;

  std::string m_strSql;
  CVyDatabase* m_pDb;
  wxTextCtrl* m_edit = nullptr;
};
