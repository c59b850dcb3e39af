// The late-fee entry: the record's fee and its parts written together, and
// only while the record is collected and its collection not reviewed.
#include "business/collection/LateFee.h"

#include "business/billing/BillingUi.h"
#include "business/model/DlDfRec.h"
#include "business/model/DlRecBase.h"
#include "business/model/UserInfoRec.h"
#include "common/SqlQuote.h"
#include "common/StrUtil.h"
#include "platform/text/Gbk.h"
#include "common/TextUtil.h"
#include "common/VyDatabase.h"

using vy::Format;

namespace late_fee {

namespace {

bool MonthFits(const std::string& m) {
  if (m.size() != 6) return false;
  const std::string mm = m.substr(4, 2);
  return mm >= "01" && mm <= "12";
}

Outcome Refuse(const std::string& message, Field focus) { return Outcome{false, message, focus}; }

// Why the record cannot take a late fee now, or empty.
std::string CheckRecord(CDlDfRec& r, vy::sql::Connection* db) {
  if (!r.Load(db)) return "此用户此月的电量电费记录不存在！";
  if (TrimCharSet(r.OPNO[2], " ").empty()) return "此用户此月的电费还没有收取！";
  if (!TrimCharSet(r.OPNO[4], " ").empty()) return "此用户此月的电费的收费已被复核！";
  return std::string();
}

}  // namespace

std::string NormalizeMonth(const std::string& month, int year) {
  std::string m = month;
  if (m.size() == 1) m = "0" + m;
  if (m.size() == 2) m = Format("%04d", year) + m;
  return m;
}

std::string LookUpName(const std::string& month, const std::string& ho) {
  if (ho.empty() || !MonthFits(month)) return std::string();
  CUserInfoRec u;
  return u.LoadForMonth(month, ho) ? u.HA : std::string();
}

Outcome Store(const std::string& month, const std::string& ho, const std::string& fee) {
  if (month.empty()) return Refuse("月份不能为空！", Field::Month);
  if (ho.empty()) return Refuse("户号不能为空！", Field::Number);
  if (!MonthFits(month)) return Refuse("月份不合适！", Field::Month);
  CUserInfoRec user;
  if (!user.LoadForMonth(month, ho)) return Refuse("此户号对应的用户不存在！", Field::Number);
  // The counter computes and receipts the late fee of its own customers.
  if (user.DFJS == 0) return Refuse("坐收用户不能在此录入违约金！", Field::Number);
  CVyDatabase* db = DlSessionDb();
  if (!db) return Refuse("数据操作失败！", Field::Number);
  const double x = RoundTo(StrToDouble(fee), 2);

  Outcome out;
  vy::billing::HeldMessages held;
  {
    CDlTrans trans(db);
    if (!trans.IsOpen()) return Refuse("数据操作失败！", Field::Number);
    CDlDfRec r;
    r.HO = ho;
    r.MT = month;
    const std::string why = CheckRecord(r, db);
    if (!why.empty()) return Refuse(why, Field::Number);
    r.FL = 0;
    r.ZN = x;
    r.SZN = x;
    int n = 0;
    const std::string sql = Format(
        "Update DLDF Set T3='',ZNO='',FL=0,ZN=%.2lf,SZN=%.2lf \t\tWhere HO='%s' And MT='%s' And OPNO2<>'' And "
        "OPNO4=''",
        x, x, SqlQuote(ho).c_str(), SqlQuote(month).c_str());
    if (!r.SaveSettlementParts(db) || !db->ExecSQLCount(sql, n)) {
      out = Refuse("数据操作失败！", Field::Number);
    } else if (n != 1) {
      // Changed by another workstation since it was read.
      out = Refuse("此用户此月的电费的收费已被复核！", Field::Number);
    } else if (!trans.Commit()) {
      out = Refuse("数据操作失败！", Field::Number);
    } else {
      out.stored = true;
    }
  }
  held.Flush();
  return out;
}

}  // namespace late_fee
