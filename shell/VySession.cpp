/*
 * Opens a year database and fills a session from it in a fixed order: the connection, the SYSTAB
 * row, then the operator, with a fallback operator when the requested one is not found. The
 * sign-in queries are opened through one helper that catches the engine's exceptions and tells a
 * damaged year file from other failures. Permissions are read separately by operator number, so
 * the operator must be set first. The last connection is kept between runs as one group of rows in
 * the local settings file.
 */
#include "shell/VySession.h"

#include <cstdlib>

#include "common/OprInfo.h"
#include "common/SqlQuote.h"
#include "common/TextUtil.h"
#include "common/VyCsTab.h"
#include "common/VyDatabase.h"
#include "common/VyDbRd.h"
#include "platform/text/Gbk.h"
#include "platform/ui/Message.h"

namespace {

// Opens rd on sql for a read of the sign-in. A damaged year file is told as
// such, once: the file, the engine's reason and that a backup can be put
// back; any other refusal is shown as every statement's is. damaged: set
// when it was the damage.
bool OpenSignInRead(CVyDbRd& rd, const std::string& sql, const std::string& database, bool report, bool* damaged) {
  *damaged = false;
  try {
    // Qualified so that the base class's Open runs and its exception arrives here with the
    // engine's error number, which is what tells damage from any other refusal.
    rd.vy::sql::RecordSet::Open(sql);
    return true;
  } catch (const vy::sql::SqlError& e) {
    // The exception can come after the reader was opened, so it is closed before a message is
    // shown.
    if (rd.IsOpen()) rd.Close();
    *damaged = e.native() == vy::sql::kDamagedFileError;
    // The damage flag is already set here, so a silent caller learns of it as well.
    if (!report) return false;
    if (*damaged)
      ReportDamagedYearFile(database, e.what());
    else
      ShowSqlError(sql);
  } catch (const std::exception&) {
    if (rd.IsOpen()) rd.Close();
    if (report) ShowSqlError(sql);
  }
  return false;
}

}  // namespace

void ReportDamagedYearFile(const std::string& database, const std::string& reason) {
  vy::ui::MessageBox(vy::Format("年度数据文件“%s”已损坏，不能登录！\n%s\n请用该年度文件的备份件恢复其数据。",
                                database.c_str(), reason.c_str()),
                     vy::ui::Buttons::Ok, vy::ui::Icon::Stop);
}

// Codes -1 to -8 index the table as -code - 1: -1 takes entry 0 and -8 takes entry 7. Other codes
// show nothing. The constant false lets a loader report and fail in one return statement.
bool CVySession::ReportError(int code, bool report) {
  static const char* const kMessages[] = {
      "数据库名长度不合适！", "打开数据库失败！",   "打开系统参数表失败！", "系统参数表中无记录！",
      "数据库名中的年度与系统参数表中的年度不符！\n", "打开操作员表失败！", "数据库中无操作员！",
      "无此操作员！"};
  if (report && code <= -1 && code >= -8) vy::ui::MessageBox(kMessages[-code - 1], vy::ui::Buttons::Ok);
  return false;
}

bool CVySession::Open(CVyConnectInfo& info, const std::string& name, const std::string& operatorNo, bool report) {
  if (name.size() != 11) return ReportError(-1, report);
  m_sDatabase = name;
  // Of the eleven characters, the last four are the year: a name ending in 2024 gives 2024.
  // LoadSysTab compares it with PY, so it must be set before that call.
  m_nYear = std::atoi(name.substr(7).c_str());
  info.m_sDatabase = name;
  if (!m_db.OpenEx(info.GetConnectString())) return ReportError(-2, report);
  m_sOperatorNo = operatorNo;
  // Cleared for each attempt, because LoadOperator writes the flag only when its query fails to
  // open.
  m_bDamaged = false;
  if (!LoadSysTab(report)) return false;
  if (LoadOperator(report)) return true;
  // An empty or unknown number goes on to the fallback operator. For an unknown one message -8 has
  // already been shown when report is set, so the user sees why another operator appears.
  if (m_bDamaged) return false;
  return LoadFallbackOperator(report);
}

// The members are assigned only after the row was found and its year agreed, so a failed reload
// leaves the earlier details in place.
bool CVySession::LoadSysTab(bool report) {
  // The counts must follow the SELECT list: two whole numbers (PY, MM), then five texts, each read
  // back by its position.
  CVyDbRd rd(2, 0, 5, &m_db);
  bool damaged = false;
  if (!OpenSignInRead(rd, "SELECT PY,MM,rtrim(NA),rtrim(KJ),rtrim(AN),rtrim(T1),rtrim(T13) FROM SYSTAB", m_sDatabase,
                      report, &damaged))
    return damaged ? false : ReportError(-3, report);
  if (rd.IsEOF()) return ReportError(-4, report);
  if (rd.m_nValues[0] != m_nYear) return ReportError(-5, report);
  m_nMonth = rd.m_nValues[1];
  m_sUnitName = rd.m_sValues[0];
  m_sSupervisor = rd.m_sValues[1];
  m_sIdentCode = rd.m_sValues[2];
  m_sRepresentative = rd.m_sValues[3];
  m_sT13 = rd.m_sValues[4];
  return true;
}

bool CVySession::LoadOperator(bool report) {
  // An empty number is no error: it returns without a message, and Open then looks for the
  // fallback operator.
  if (m_sOperatorNo.empty()) return false;
  // The password stays in the year file; only the name is read.
  CVyDbRd rd(0, 0, 1, &m_db);
  bool damaged = false;
  if (!OpenSignInRead(rd, "select Rtrim(na) from opr where opno=" + SqlLiteral(m_sOperatorNo), m_sDatabase, report,
                      &damaged)) {
    // A damaged file is not a missing operator: no other one is tried.
    m_bDamaged = damaged;
    return damaged ? false : ReportError(-6, report);
  }
  if (rd.IsEOF()) return ReportError(-8, report);
  m_sOperatorName = rd.m_sValues[0];
  return true;
}

// Number and name are cleared first, so a failure here leaves no operator behind from the earlier
// attempt.
bool CVySession::LoadFallbackOperator(bool report) {
  m_sOperatorNo.clear();
  m_sOperatorName.clear();
  CVyDbRd rd(0, 0, 2, &m_db);
  bool damaged = false;
  if (!OpenSignInRead(rd, "select Rtrim(opno),Rtrim(na) from opr order by opno", m_sDatabase, report, &damaged))
    return damaged ? false : ReportError(-6, report);
  if (rd.IsEOF()) return ReportError(-7, report);
  std::string no = rd.m_sValues[0], na = rd.m_sValues[1];
  // The rows are sorted by opno. With 101, 102 and 105 the step forward takes 102; with 101 alone
  // it reaches the end, and the values copied before the step remain.
  if (no == "101") {
    rd.MoveNext();
    if (!rd.IsEOF()) no = rd.m_sValues[0], na = rd.m_sValues[1];
  }
  m_sOperatorNo = no;
  m_sOperatorName = na;
  return true;
}

bool CVySession::LoadPermissions() { return ReadPermissions(false) && !m_sPermissions.empty(); }

bool CVySession::ReadPermissions(bool report) {
  // Emptied before the first possible return, so a failure cannot leave the rights of an earlier
  // operator in force.
  m_sPermissions.clear();
  if (!m_db.IsOpen()) return false;
  const std::string sql = "select Rtrim(pwr) from pwr where opno=" + SqlLiteral(m_sOperatorNo);
  CVyDbRd rd(0, 0, 1, &m_db);
  bool damaged = false;
  if (!OpenSignInRead(rd, sql, m_sDatabase, report, &damaged)) return false;
  // Rows are read to the end here, so a failure further on is seen too:
  // rights read in part are no rights.
  std::string codes;
  try {
    // The blank after each code is the separator HasPermission splits at: codes 0001 and 0006
    // become "0001 0006 ".
    for (; !rd.IsEOF(); rd.vy::sql::RecordSet::MoveNext()) codes += rd.m_sValues[0] + " ";
  } catch (const vy::sql::SqlError& e) {
    if (report && e.native() == vy::sql::kDamagedFileError)
      ReportDamagedYearFile(m_sDatabase, e.what());
    else if (report)
      ShowSqlError(sql);
    return false;
  } catch (const std::exception&) {
    if (report) ShowSqlError(sql);
    return false;
  }
  m_sPermissions = codes;
  return true;
}

void CVySession::SetSignIn(const std::string& database, const std::string& operatorNo) {
  m_sDatabase = database;
  m_sOperatorNo = operatorNo;
}

// Copy assignment is deleted for this class, so a field added later has to be copied here by hand.
void CVySession::CopyFrom(const CVySession& o) {
  m_sDatabase = o.m_sDatabase;
  m_nYear = o.m_nYear;
  m_nMonth = o.m_nMonth;
  m_sUnitName = o.m_sUnitName;
  m_sSupervisor = o.m_sSupervisor;
  m_sRepresentative = o.m_sRepresentative;
  m_sT13 = o.m_sT13;
  m_sIdentCode = o.m_sIdentCode;
  m_sOperatorNo = o.m_sOperatorNo;
  m_sOperatorName = o.m_sOperatorName;
  m_sPermissions = o.m_sPermissions;
}

// Changes memory only: a later getter that reloads successfully replaces these values with those
// of the SYSTAB row.
void CVySession::SetUnitInfo(const std::string& unit, const std::string& supervisor, const std::string& representative,
                             const std::string& t13) {
  m_sUnitName = unit;
  m_sSupervisor = supervisor;
  m_sRepresentative = representative;
  m_sT13 = t13;
}

bool CVySession::CheckOperatorPassword(const std::string& typed) {
  // The leading :: picks the free function; without it the name would resolve to this member. A
  // closed database gives false before any check.
  return m_db.IsOpen() && ::CheckOperatorPassword(m_sOperatorNo, typed, &m_db);
}

bool CVySession::HasPermission(const std::string& code) const {
  // Two adjacent blanks would form an empty piece, which an empty code would match.
  if (code.empty()) return false;
  // Whole codes only: a code never matches across the blank between two.
  size_t i = 0;
  // Each piece between blanks is compared in full: in "0001 0006 " the code 0006 matches the piece
  // starting at index 5, while "1 00" matches none.
  while (i < m_sPermissions.size()) {
    size_t end = m_sPermissions.find(' ', i);
    if (end == std::string::npos) end = m_sPermissions.size();
    if (m_sPermissions.compare(i, end - i, code) == 0) return true;
    i = end + 1;
  }
  return false;
}

// A reload never changes the year, since LoadSysTab only compares it. When the reload fails, this
// and the other getters return the values held before, without a message.
int CVySession::GetYear(bool reload) {
  Reload(reload);
  return m_nYear;
}
int CVySession::GetMonth(bool reload) {
  Reload(reload);
  return m_nMonth;
}
const std::string& CVySession::GetUnitName(bool reload) {
  Reload(reload);
  return m_sUnitName;
}
const std::string& CVySession::GetSupervisor(bool reload) {
  Reload(reload);
  return m_sSupervisor;
}
const std::string& CVySession::GetRepresentative(bool reload) {
  Reload(reload);
  return m_sRepresentative;
}
const std::string& CVySession::GetSysTabT13(bool reload) {
  Reload(reload);
  return m_sT13;
}
const std::string& CVySession::GetIdentCode(bool reload) {
  Reload(reload);
  return m_sIdentCode;
}

std::string CVySession::GetAdjacentYearDb(bool previous) {
  std::string name = m_sDatabase;
  if (!StepCode(&name, !previous)) return std::string();
  // Only a positive answer counts as found, so a closed connection or a result of zero or below
  // gives the empty name.
  return m_db.IsOpen() && DatabaseExists(&m_db, name) > 0 ? name : std::string();
}

// --- Last connection -------------------------------------------------------

void ReadLastConnection(CVyConnectInfo& info, std::string& operatorNo, vy::localdb::Database* local) {
  if (!local || !local->IsOpen()) return;
  CVyCsTab tab(local);
  std::vector<CVyCsTab> rows;
  tab.SelectGroup(VyCs::kLastConnection, rows);
  for (const CVyCsTab& r : rows) {
    // Rows are told apart by CsN, so their order does not matter and unknown numbers are skipped.
    switch (r.CsN) {
      case VyCs::kDataSourceCsN: info.m_sDataSource = r.CsVal; break;
      case VyCs::kUserNameCsN: info.m_sUserName = r.CsVal; break;
      case VyCs::kPasswordCsN: {
        // A value of another user (or a copied file) opens to nothing.
        std::string pw;
        UnprotectForUser(r.CsVal, pw);
        // Assigned even when the text could not be opened, so a password already in the record
        // does not survive next to another user's row.
        info.m_sPassword = pw;
        break;
      }
      case VyCs::kDatabaseCsN: info.m_sDatabase = r.CsVal; break;
      case VyCs::kOperatorCsN: operatorNo = r.CsVal; break;
      default: break;
    }
  }
}

void WriteLastConnection(const CVyConnectInfo& info, const std::string& operatorNo, vy::localdb::Database* local) {
  if (!local || !local->IsOpen()) return;
  std::string protectedPw = ProtectForUser(info.m_sPassword);
  // A shortened text would no longer be the one that was protected, so it is dropped whole: 200
  // characters are kept, 201 become empty.
  if (protectedPw.size() > 200) protectedPw.clear();  // CsVal holds 200 characters
  std::vector<CVyCsTab> rows(5);
  // Each CsN written here must have its case in ReadLastConnection, or the value is stored but not
  // read back.
  rows[0].SetRow(VyCs::kLastConnection, VyCs::kDataSourceCsN, VyCs::kDataSourceName, info.m_sDataSource);
  rows[1].SetRow(VyCs::kLastConnection, VyCs::kUserNameCsN, VyCs::kUserNameName, info.m_sUserName);
  rows[2].SetRow(VyCs::kLastConnection, VyCs::kPasswordCsN, VyCs::kPasswordName, protectedPw);
  rows[3].SetRow(VyCs::kLastConnection, VyCs::kDatabaseCsN, VyCs::kDatabaseName, info.m_sDatabase);
  rows[4].SetRow(VyCs::kLastConnection, VyCs::kOperatorCsN, VyCs::kOperatorName, operatorNo);
  CVyCsTab tab(local);
  tab.ReplaceGroup(VyCs::kLastConnection, rows);
}
