// 使用SQL语句修改用户信息表: the SQL maintenance dialog applying an
// operator's Set clause to the unarchived versions of the given customers.
#pragma once
#include <string>
#include <vector>

#include "shell/admin/wx/SqlExecDlg.h"

class CUserSqlEditDlg : public CSqlExecDlg {
 public:
  CUserSqlEditDlg(const std::vector<std::string>& customers, CVyDatabase* db);
  // Closes with OK once every customer's update is committed.
  bool ValidateData() override;

  std::vector<std::string> m_customers;

 protected:
  void OnInitDialog() override;
};
