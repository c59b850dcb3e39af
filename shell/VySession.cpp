#include "shell/VySession.h"

#include "common/SqlQuote.h"
#include "common/VyCsTab.h"
#include "common/VyDbRd.h"
#include "platform/text/Gbk.h"

void CVyConnectInfo::SetDefaults() {
  m_sDataSource = "MQIS";
  m_sUserName = "sa";
  m_sPassword.clear();
  m_sDatabase = "master";
}

std::string CVyConnectInfo::GetConnectString() const {
  vy::sql::ConnectParts p;
  p.dsn = m_sDataSource;
  p.uid = m_sUserName;
  p.pwd = m_sPassword;
  p.database = m_sDatabase;
  return vy::sql::FormatConnect(p);
}

bool CVyConnectInfo::IsSame(const CVyConnectInfo& o) const {
  return vy::GbkUpper(m_sDataSource) == vy::GbkUpper(o.m_sDataSource) &&
         vy::GbkUpper(m_sUserName) == vy::GbkUpper(o.m_sUserName) &&
         vy::GbkUpper(m_sPassword) == vy::GbkUpper(o.m_sPassword) &&
         vy::GbkUpper(m_sDatabase) == vy::GbkUpper(o.m_sDatabase);
}

void CVySession::SetSignIn(const std::string& database, const std::string& operatorNo) {
  m_sDatabase = database;
  m_sOperatorNo = operatorNo;
}

bool CVySession::LoadPermissions() {
  m_sPermissions.clear();
  if (!m_db.IsOpen()) return false;
  CVyDbRd rd(0, 0, 1, &m_db);
  if (!rd.OpenSql("select Rtrim(pwr) from pwr where opno=" + SqlLiteral(m_sOperatorNo))) return false;
  std::string codes;
  for (; !rd.IsEOF(); rd.MoveNext()) codes += rd.m_sValues[0] + " ";
  m_sPermissions = codes;
  return !m_sPermissions.empty();
}

bool CVySession::HasPermission(const std::string& code) const {
  if (code.empty()) return false;
  // Whole codes only: a code never matches across the blank between two.
  size_t i = 0;
  while (i < m_sPermissions.size()) {
    size_t end = m_sPermissions.find(' ', i);
    if (end == std::string::npos) end = m_sPermissions.size();
    if (m_sPermissions.compare(i, end - i, code) == 0) return true;
    i = end + 1;
  }
  return false;
}

void ReadLastConnection(CVyConnectInfo& info, std::string& operatorNo, vy::localdb::Database* local) {
  if (!local || !local->IsOpen()) return;
  CVyCsTab tab(local);
  std::vector<CVyCsTab> rows;
  tab.SelectGroup(VyCs::kLastConnection, rows);
  for (const CVyCsTab& r : rows) {
    switch (r.CsN) {
      case VyCs::kDataSourceCsN: info.m_sDataSource = r.CsVal; break;
      case VyCs::kUserNameCsN: info.m_sUserName = r.CsVal; break;
      // The password row holds only the protected form, which this reader
      // cannot open; the record keeps its own password.
      case VyCs::kPasswordCsN: break;
      case VyCs::kDatabaseCsN: info.m_sDatabase = r.CsVal; break;
      case VyCs::kOperatorCsN: operatorNo = r.CsVal; break;
      default: break;
    }
  }
}

void WriteLastConnection(const CVyConnectInfo& info, const std::string& operatorNo, vy::localdb::Database* local) {
  if (!local || !local->IsOpen()) return;
  std::vector<CVyCsTab> rows(5);
  rows[0].SetRow(VyCs::kLastConnection, VyCs::kDataSourceCsN, VyCs::kDataSourceName, info.m_sDataSource);
  rows[1].SetRow(VyCs::kLastConnection, VyCs::kUserNameCsN, VyCs::kUserNameName, info.m_sUserName);
  rows[2].SetRow(VyCs::kLastConnection, VyCs::kPasswordCsN, VyCs::kPasswordName, std::string());
  rows[3].SetRow(VyCs::kLastConnection, VyCs::kDatabaseCsN, VyCs::kDatabaseName, info.m_sDatabase);
  rows[4].SetRow(VyCs::kLastConnection, VyCs::kOperatorCsN, VyCs::kOperatorName, operatorNo);
  CVyCsTab tab(local);
  tab.ReplaceGroup(VyCs::kLastConnection, rows);
}
