/*
 * Gathers stateless helpers for operations on a customer: running a statement, forming date and
 * month texts, loading stored versions and wording refusals. Exec and LoadVersions fail on a null
 * connection; only Db replaces it with the session's, so callers that may hold null go through Db
 * first.
 */
#include "business/customers/CustomerBase.h"

#include <ctime>

#include "business/model/DlRecBase.h"
#include "common/StrUtil.h"
#include "common/VyDatabase.h"
#include "platform/text/Gbk.h"
#include "platform/ui/Message.h"

namespace vy::cu {

vy::sql::Connection* Db(vy::sql::Connection* db) { return db ? db : DlSessionDb(); }

bool Exec(vy::sql::Connection* db, const std::string& sql, int* count) {
  // Zeroed first so that a failure reports 0. A statement that matches no row still returns true,
  // and only count tells.
  if (count) *count = 0;
  if (!db || !ExecSqlOn(db, sql)) return false;
  if (count) *count = static_cast<int>(db->GetRowCount());
  return true;
}

std::string Today() {
  const std::time_t t = std::time(nullptr);
  std::tm tm{};
  localtime_r(&t, &tm);
  // tm_year counts from 1900 and tm_mon from 0: 124, 2 and 5 give 20240305.
  return vy::Format("%d", (tm.tm_year + 1900) * 10000 + (tm.tm_mon + 1) * 100 + tm.tm_mday);
}

namespace {
// Splits 202412 into 2024 and 12. The month's range is not checked here.
bool Parse(const std::string& month, int& y, int& m) {
  if (month.size() != 6) return false;
  for (char c : month)
    if (c < '0' || c > '9') return false;
  const int v = StrToInt(month);
  y = v / 100, m = v % 100;
  return true;
}
}  // namespace

std::string MonthOf(int year, int month) { return vy::Format("%04d%02d", year, month); }

std::string NextMonth(const std::string& month) {
  int y = 0, m = 0;
  if (!Parse(month, y, m)) return std::string();
  return m >= 12 ? MonthOf(y + 1, 1) : MonthOf(y, m + 1);
}

std::string PrevMonth(const std::string& month) {
  int y = 0, m = 0;
  if (!Parse(month, y, m)) return std::string();
  return m <= 1 ? MonthOf(y - 1, 12) : MonthOf(y, m - 1);
}

int LoadVersions(vy::sql::Connection* db, const std::string& ho, std::vector<CUserInfoRec>& list) {
  // Cleared before the null check, so a failure never leaves earlier versions in the list.
  list.clear();
  if (!db) return 0;
  CUserInfoRec rec;
  rec.Reset();
  CVyDbRd rd(0, 0, 0, db);
  if (!rd.OpenSql(CUserInfoRec::GetSelectSql(rd, db) + "Where HO='" + Q(ho) + "' Order By BCl")) return 0;
  for (; rd.IsOpen() && !rd.IsEOF(); rd.MoveNext()) {
    rec.ReadRow(rd);
    list.push_back(rec);
  }
  return static_cast<int>(list.size());
}

std::string StateReason(int state) {
  switch (state) {
    case 0:
      return "被变更的信息表尚未审核，";
    case 7:
      return "已被销户，";
    case 8:
      return "已被停电，";
    default:
      return "异常，";
  }
}

std::string ForCustomer(const char* fmt, const std::string& ho) { return vy::Format(fmt, ho.c_str()); }

void ShowRefusal(const std::string& text) { ShowDlError(text); }

}  // namespace vy::cu
