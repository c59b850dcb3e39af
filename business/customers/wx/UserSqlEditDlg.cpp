/*
 * Applies one typed Set clause to a given list of customers, with the base dialog providing the
 * edit and the database.
 */
#include "business/customers/wx/UserSqlEditDlg.h"

#include <wx/textctrl.h>

#include <memory>

#include "business/customers/CustomerRegister.h"
#include "controls/wx/VyBusyWnd.h"
#include "platform/text/wx/WxText.h"

CUserSqlEditDlg::CUserSqlEditDlg(const std::vector<std::string>& customers, CVyDatabase* db)
    : CSqlExecDlg(db, nullptr), m_customers(customers) {}

void CUserSqlEditDlg::OnInitDialog() {
  CSqlExecDlg::OnInitDialog();
  SetTitle(vy::ToWx("使用SQL语句修改用户信息表"));
  m_strSql = "Set 字段名=字段值,字段名=字段值,...";
  m_edit->ChangeValue(vy::ToWx(m_strSql));
}

bool CUserSqlEditDlg::ValidateData() {
  m_strSql = vy::FromWx(m_edit->GetValue());
  // A refused text is shown (and nothing run) without the busy window.
  std::string word;
  // Declared outside the condition so that the busy window lasts until ApplySetClause has
  // returned, whose result is the dialog's.
  std::unique_ptr<CVyBusyWnd> busy;
  if (CheckSetClause(m_strSql, word)) busy = std::make_unique<CVyBusyWnd>();
  return ApplySetClause(m_pDb, m_strSql, m_customers);
}
