#include "business/model/DlApply.h"

#include <memory>
#include <vector>

#include "business/model/DlCodes.h"
#include "business/model/DlModules.h"
#include "business/model/DlParams.h"
#include "business/model/DlRecBase.h"
#include "business/model/UserInfoRec.h"
#include "common/SqlQuote.h"
#include "common/VyDatabase.h"
#include "platform/text/Gbk.h"
#include "platform/ui/Message.h"

namespace {

std::string Zeros(int n) { return std::string(size_t(n > 0 ? n : 0), '0'); }

int DigitCount(vy::sql::Connection* db, const std::string& tail) {
  return int(vy::Format("%d", GetCountedInt(db, tail)).size());
}

// The statements of one applier and the stored parameter row, committed
// together or not at all.
bool RunApplied(int pos, int32_t newValue, const std::function<bool(vy::sql::Connection*)>& statements) {
  vy::sql::Connection* db = DlSessionDb();
  if (!db) return false;
  std::shared_ptr<void> busy = ShowDlBusy();
  CDlTrans trans(db);
  if (!trans.IsOpen() || !statements(db) || !StoreSystemParam(db, 0, pos, vy::Format("%d", newValue)) ||
      !trans.Commit()) {
    trans.Rollback();
    busy.reset();
    ShowDlWriteFailed();
    return false;
  }
  return true;
}

bool Exec(vy::sql::Connection* db, const std::string& sql) { return ExecSqlOn(db, sql); }

}  // namespace

bool ExecSplitByCardBook(vy::sql::Connection* db, const std::string& head, const std::string& tail) {
  std::vector<std::string> books;
  CKBookRec::LoadCodes(books, db);
  for (const std::string& b : books)
    if (!ExecSqlOn(db, head + vy::Format(" KO Like '%s%%'", SqlQuote(b).c_str()) + tail)) return false;
  return true;
}

bool ExecSplitByNumberSegment(vy::sql::Connection* db, const std::string& text) {
  (void)db;
  std::vector<std::string> segments;
  CUserInfoRec::GetNumberSegments(segments);
  for (const std::string& s : segments)
    if (!ExecSqlOn(db, text + vy::Format(" HO Like '%s%%'", SqlQuote(s).c_str()))) return false;
  return true;
}

bool ApplyCustomerNumberLength(int32_t oldLen, int32_t newLen) {
  vy::sql::Connection* db = DlSessionDb();
  const int d = oldLen - newLen;
  if (d > 0 && newLen < DigitCount(db, "Cast(Max(HO) As INT) From UserInfo")) {
    ShowDlError("户号码长值过小！");
    return false;
  }
  if (!ConfirmParamChange()) return false;
  const std::string z = Zeros(-d);
  auto set = [&](const char* col) {
    return d > 0 ? vy::Format("%s=stuff(%s,1,%d,'')", col, col, d) : vy::Format("%s='%s'+%s", col, z.c_str(), col);
  };
  return RunApplied(6, newLen, [&](vy::sql::Connection* c) {
    // The operation log first, while UserInfo still holds the old numbers.
    if (!ExecSplitByCardBook(c, "Update TXInfo Set " + set("HO") + " Where HO In \t\t\t(Select HO From UserInfo Where",
                             ")"))
      return false;
    for (const char* t : {"UserInfo", "DLDF", "DLDFPer"})
      if (!ExecSplitByCardBook(c, vy::Format("Update %s Set %s,%s Where", t, set("HO").c_str(), set("JO").c_str()),
                               ""))
        return false;
    // YSBook rows carry the customer number as well as the settlement one.
    return Exec(c, "Update YSBook Set " + set("JO")) &&
           Exec(c, "Update YSBook Set " + set("HO") + " Where HO<>''") && Exec(c, "Update BJDL Set " + set("HO")) &&
           Exec(c, "Update UserPsd Set " + set("HO")) && Exec(c, "Update UserRest Set " + set("JO"));
  });
}

bool ApplyInvoiceNumberLength(int32_t oldLen, int32_t newLen) {
  (void)oldLen, (void)newLen;
  return ConfirmParamChange();
}

bool ApplyDlParam(int pos, int32_t oldValue, int32_t newValue) {
  switch (pos) {
    case 6: return ApplyCustomerNumberLength(oldValue, newValue);
    case 10: return ApplyInvoiceNumberLength(oldValue, newValue);
    default:
      vy::ui::Info("修改这一参数须同时改写已有的数据，本系统尚不能改写，参数未修改！");
      return false;
  }
}

void InstallDlParamAppliers() { SetParamApplier(ApplyDlParam); }
