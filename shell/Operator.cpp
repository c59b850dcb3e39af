/*
 * Checks and writes operators (OPR) and their permissions (PWR) in a year file. A permission
 * change is written at once and read back, so a row shows what is stored. Renumbering and deleting
 * touch several tables; both join a transaction the caller has open, or begin and end their own.
 * The two Validate methods return false to keep their dialog open and name the control to focus.
 */
#include "shell/Operator.h"

#include <cstdlib>

#include "common/SqlQuote.h"
#include "platform/text/Gbk.h"
#include "platform/ui/Message.h"
#include "shell/VyApp.h"
#include "shell/VyCode.h"

namespace {
void Stop(const std::string& text) { vy::ui::MessageBox(text, vy::ui::Buttons::Ok, vy::ui::Icon::Stop); }
}  // namespace

std::vector<VyPermissionRow> ListPermissions(const std::string& opno, const std::string& prefix,
                                             const std::vector<std::string>& codes,
                                             const std::vector<std::string>& titles, vy::sql::Connection* db) {
  std::vector<VyPermissionRow> rows;
  for (size_t i = 0; i < codes.size(); ++i) {
    const std::string& code = codes[i];
    // The first code is skipped by position, not by its text, so the administration code must stay
    // at index 0 of codes. Operator 101 passes this test, takes that one row and leaves the loop.
    if (opno != "101" && (i == 0 || code.compare(0, 2, prefix) != 0)) continue;
    VyPermissionRow r;
    r.code = code;
    r.title = i < titles.size() ? titles[i] : std::string();
    r.checked = opno == "101" ? code.compare(0, 2, "00") == 0 : OperatorHasPermission(opno, code, db) > 0;
    rows.push_back(r);
    if (opno == "101") break;
  }
  return rows;
}

bool SetPermissionGranted(const std::string& opno, const std::string& code, bool grant, vy::sql::Connection* db) {
  if (opno != "101") {
    if (grant)
      ExecSqlOn(db, vy::Format("Insert Into PWR(OPNO,PWR) Values('%s','%s')", SqlQuote(opno).c_str(),
                               SqlQuote(code).c_str()));
    else
      ExecSqlOn(db, vy::Format("Delete From PWR Where OPNO='%s' And PWR='%s'", SqlQuote(opno).c_str(),
                               SqlQuote(code).c_str()));
  }
  return OperatorHasPermission(opno, code, db) > 0;
}

std::string NextOperatorCode(const std::vector<COprInfo>& list) {
  int highest = 0;
  // Gaps are not reused: 101 and 103 give 104. A number that is not numeric counts as 0.
  for (const COprInfo& o : list) highest = std::max(highest, std::atoi(o.m_sOpno.c_str()));
  std::string code;
  FormatCode(highest + 1, code, 3, false);
  return code;
}

bool COperatorEdit::Validate(int* focus) {
  // Compared as text: "099" and an empty number both sort before "101", so this also catches a
  // missing number.
  if (m_sCode < "101") {
    Stop("代码应不小于101，请重输！");
    *focus = 1042;
    return false;
  }
  if (m_sName.empty()) {
    Stop("姓名不能为空，请重输！");
    *focus = 1043;
    return false;
  }
  COprInfo found;
  // A modify looks the number up only when it changed; otherwise the operator would find its own
  // row and be refused as a duplicate.
  if ((m_bNewMode || m_sCode != m_sStartCode) && GetOperatorInfo(m_sCode, found, m_pDb)) {
    Stop("该代码已存在，请重输！");
    *focus = 1042;
    return false;
  }
  const std::string code = SqlQuote(m_sCode), name = SqlQuote(m_sName), start = SqlQuote(m_sStartCode);
  if (m_bNewMode) {
    // A refused insert keeps the dialog open: the list shows what is stored.
    if (!m_pDb->ExecSQL(vy::Format("Insert Into OPR(OPNO,NA,PSD) Values('%s','%s','')", code.c_str(), name.c_str()))) {
      *focus = 1042;
      return false;
    }
    return true;
  }
  if (m_sCode == m_sStartCode && m_sName == m_sStartName) return true;
  // With a transaction already open, a failure here is only returned, and undoing it is left to
  // the caller.
  const bool own = !m_pDb->InTransaction();
  if (own) m_pDb->BeginTrans();
  bool ok = true;
  if (m_sCode != m_sStartCode) {
    // The order matters: permissions and recorded uses move first, the OPR row last. A use left
    // under the old number makes ok false, which skips the OPR update and leads to the rollback.
    ok = m_pDb->ExecSQL(vy::Format("Update PWR Set Opno='%s' Where Opno='%s'", code.c_str(), start.c_str()));
    if (ok) {
      m_app.ReplaceKey(m_pDb, "OPR", m_sStartCode, m_sCode, nullptr, nullptr);
      // Every recorded use of the old number must have moved.
      ok = m_app.CheckKeyUnused(m_pDb, "OPR", m_sStartCode, nullptr);
    }
  }
  ok = ok && m_pDb->ExecSQL(vy::Format("Update OPR Set Opno='%s',Na='%s' Where Opno='%s'", code.c_str(), name.c_str(),
                                       start.c_str()));
  if (own) {
    if (ok)
      ok = m_pDb->CommitTrans();
    else
      m_pDb->Rollback();
  }
  if (!ok) *focus = 1042;
  return ok;
}

bool DeleteOperator(CVyApp& app, CVyDatabase* db, const std::string& opno) {
  if (opno.empty() || opno == "101") return false;
  if (!app.CheckKeyUnused(db, "OPR", opno, nullptr)) {
    Stop("该操作员已有操作记录，不能删除！");
    return false;
  }
  const bool own = !db->InTransaction();
  if (own) db->BeginTrans();
  bool ok = db->ExecSQL("Delete From OPR Where Opno=" + SqlLiteral(opno)) &&
            db->ExecSQL("Delete From PWR Where Opno=" + SqlLiteral(opno));
  if (own) {
    if (ok)
      ok = db->CommitTrans();
    else
      db->Rollback();
  }
  return ok;
}

bool CPasswordChange::Validate(int* focus) {
  // m_sFirst holds the old password in step 0 and the new one in step 1. A passed step 0 still
  // returns false, because the dialog must stay open for the new password.
  if (m_nStep == 0) {
    if (!CheckOperatorPassword(m_sOpno, m_sFirst, m_pDb)) {
      Stop("老口令校验不能通过！");
      *focus = 1005;
      return false;
    }
    m_sFirst.clear();
    m_nStep = 1;
    *focus = 1005;
    return false;
  }
  if (m_sFirst != m_sSecond) {
    Stop("两次输入不一致！请重新确认。");
    *focus = 1006;
    return false;
  }
  // A new password equal to the current one needs no write and no message.
  if (CheckOperatorPassword(m_sOpno, m_sFirst, m_pDb)) return true;
  if (!SetOperatorPassword(m_sOpno, m_sFirst, m_pDb)) {
    *focus = 1005;
    return false;
  }
  vy::ui::MessageBox(m_sFirst.empty() ? "您的口令已被取消!" : "您的口令设置成功，请牢记之！", vy::ui::Buttons::Ok,
                     vy::ui::Icon::Information, "岱湖帆软件");
  return true;
}
