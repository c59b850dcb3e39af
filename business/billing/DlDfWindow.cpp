/*
 * Decides which commands of the charge window are open, checks what its dialogs take in, and
 * writes an invoice number or an added record. The checks return the text to show, and an empty
 * string means the input passed. Functions with a connection parameter fall back to the session
 * connection when it is null, and the SQL writes composed here run inside a CDlTrans. The
 * settlement hooks are the one shared state: until they are installed, confirming a collection and
 * cancelling a settlement stay closed.
 */
#include "business/billing/DlDfWindow.h"

#include <cmath>

#include "business/billing/BillingUi.h"
#include "business/billing/CBBookRec.h"
#include "business/model/DlCodes.h"
#include "business/model/DlRecBase.h"
#include "business/model/UserInfoRec.h"
#include "common/AppAccess.h"
#include "common/SqlQuote.h"
#include "common/StrUtil.h"
#include "common/TextUtil.h"
#include "common/VyDatabase.h"
#include "platform/text/Gbk.h"
#include "shell/VyCode.h"

using vy::Format;

namespace {

std::string Tr(const std::string& s) { return TrimCharSet(s, " "); }

// Built on the first call, so the hooks can be set during start-up whatever the order in which
// static objects are initialised.
DlDfSettlementHooks& Hooks() {
  static DlDfSettlementHooks hooks;
  return hooks;
}

// FPO of the record's row, in one transaction that changes exactly one row.
bool WriteInvoiceNumber(CVyDatabase* db, const CDlDfRec& rec, const std::string& fpo) {
  CDlTrans trans(db);
  if (!trans.IsOpen()) {
    ShowDlWriteFailed();
    return false;
  }
  int n = 0;
  // The row is found by the trimmed HO and MT, while FPO is written as given.
  if (!db->ExecSQLCount(Format("Update DLDF Set FPO='%s' Where HO='%s' And MT='%s'", SqlQuote(fpo).c_str(),
                               SqlQuote(Tr(rec.HO)).c_str(), SqlQuote(Tr(rec.MT)).c_str()),
                        n))
    return false;  // the statement's own message was shown
  // Zero rows means the record is gone. The change is rolled back before the message appears, so
  // nothing is pending while the operator reads it.
  if (n != 1) {
    trans.Rollback();
    ShowDlWriteFailed();
    return false;
  }
  if (trans.Commit()) return true;
  ShowDlWriteFailed();
  return false;
}

std::string NumberList(const std::vector<std::string>& hos) {
  std::string s;
  // Six numbers to a row: the 6th and 12th end in a newline, the others in a tab.
  for (size_t i = 0; i < hos.size(); ++i) s += hos[i] + ((i + 1) % 6 == 0 ? "\n" : "\t");
  return s;
}

}  // namespace

int DlDfLayoutOfCommand(int command) {
  if (command < dldfcmd::kFirstLayout || command > dldfcmd::kLastLayout) return -1;
  const int n = command - dldfcmd::kFirstLayout;
  // There is no layout 1, so commands after the first skip it: 44359 gives 0, 44360 gives 2 and
  // 44367 gives 9.
  return n == 0 ? 0 : n + 1;
}

int DlDfCommandOfLayout(int layout) {
  if (layout == 0) return dldfcmd::kFirstLayout;
  if (layout < 2 || layout > 9) return 0;
  // The inverse of the mapping above: layout 2 gives 44360 and 9 gives 44367. Layout 1 and values
  // out of range have returned 0 by now, which is no command.
  return dldfcmd::kFirstLayout + layout - 1;
}

std::string DlDfCommandText(int command) {
  using namespace dldfcmd;
  // The text counts commands from 1, not layouts: 44359 reads 格式1 but shows layout 0, and from
  // 44360 on the two numbers agree.
  if (command >= kFirstLayout && command <= kLastLayout)
    return Format("显示电量电费单(格式%d)", command - kFirstLayout + 1);
  switch (command) {
    case kReceipt: return "显示违约金收据";
    case kAddRecord: return "增加电量费记录...";
    case kCalculatorAdjust: return "用电量计算器调整电量...";
    case kAdjust: return "电量电费调整...";
    case kCompute: return "电费计算...\tF5";
    case kOverprint: return "套打发票";
    case kConfirmCollection: return "确认电费收取";
    case kCancelSettlement: return "取消电费结算";
    case kCheckConsistency: return "电量费单的一致性检测";
    case kCalculator: return "计算器...\tF12";
    case kSelectAll: return "全选(&A)\tCtrl+A";
    case kInvertSelection: return "反向选择(&F)\tCtrl+R";
    default: return std::string();
  }
}

std::vector<int> DlDfMenuCommands(int layoutCount) {
  using namespace dldfcmd;
  std::vector<int> out;
  // Stops at kLastLayout as well, so a layoutCount of 12 still adds just nine entries and never
  // runs into other command numbers.
  for (int i = 1; i <= layoutCount && kFirstLayout + i - 1 <= kLastLayout; ++i) out.push_back(kFirstLayout + i - 1);
  for (int c : {0, kReceipt, 0, kAddRecord, 0, kCalculatorAdjust, 0, kAdjust, kCompute, 0, kOverprint, 0,
                kConfirmCollection, kCancelSettlement, kCheckConsistency, 0, kCalculator, 0, kSelectAll,
                kInvertSelection})
    out.push_back(c);
  return out;
}

bool IsDlDfCommandEnabled(int command, const DlDfWindowState& s, const std::string& operatorNo,
                          const std::function<bool(const std::string&)>& hasRight, bool settlementInstalled) {
  using namespace dldfcmd;
  // An empty hasRight denies, so commands that need a right stay closed without it.
  auto right = [&](const char* code) { return hasRight && hasRight(code); };
  switch (command) {
    case kInvertSelection:
    case kSelectAll: return s.items > 0 && s.multiSelect;
    case kAdjust:
    case kCompute:
    // Changing energy or charges needs exactly one record with a blank opno2. Cancelling is the
    // opposite case: opno2 must name this same operator, and opno4 must still be blank.
    case kCalculatorAdjust: return s.selected == 1 && Tr(s.opno2).empty() && right("1007");
    case kCancelSettlement:
      return settlementInstalled && s.selected == 1 && !Tr(s.opno2).empty() && Tr(s.opno2) == Tr(operatorNo) &&
             Tr(s.opno4).empty() && right("1101");
    case kOverprint: return s.selected >= 1;
    case kConfirmCollection: return settlementInstalled && s.selected >= 1 && right("1101");
    case kAddRecord: return s.month && right("1007");
    case kCheckConsistency: return right("1007");
    // Layouts, the receipt and the calculators without a case above are open whatever is selected.
    default: return true;
  }
}

bool IsDlDfCommandEnabled(int command, const DlDfWindowState& s) {
  const DlDfSettlementHooks& h = GetDlDfSettlementHooks();
  // Each settlement command depends on its own hook. For commands other than these two the value
  // is computed but not looked at.
  const bool installed = command == dldfcmd::kCancelSettlement ? bool(h.cancelSettlement) : bool(h.settleInFull);
  return IsDlDfCommandEnabled(command, s, DlOperatorNo(), [](const std::string& c) { return HasPermission(c); },
                              installed);
}

// Replaces both hooks together, so a caller that fills in just one leaves the other empty and its
// command closed.
void SetDlDfSettlementHooks(DlDfSettlementHooks hooks) { Hooks() = std::move(hooks); }
const DlDfSettlementHooks& GetDlDfSettlementHooks() { return Hooks(); }

// --- 975 ------------------------------------------------------------------------------------

std::vector<std::string> FindUserMonthEntries(vy::sql::Connection* db) {
  if (!db) db = DlSessionDb();
  std::vector<std::string> out{std::string()};
  if (!db) return out;
  // One query brings both ends packed in a number: months 03 to 11 give 1103, from which % 100
  // takes 3 and / 100 takes 11. A result of 0 or less leaves only the empty entry.
  const int m = GetCountedInt(db, "100*Cast(Max(MT) As INT)+Cast(Min(MT) As INT) From CBBook");
  for (int month = m % 100; m > 0 && month <= m / 100; ++month) out.push_back(Format("%02d 月", month));
  return out;
}

bool FindUserKindBrowses(int kind) { return kind == 2 || kind == 3 || kind == 4 || kind == 9 || kind == 11; }

std::string CheckFindUser(int kind, const std::string& value, const std::string& month, vy::sql::Connection* db) {
  if (value.empty()) return "检索条件值不能为空！";
  // With a month chosen the value is not looked up here. Without one, only a customer number (kind
  // 0) is accepted, and it must exist in Userinfo.
  if (!month.empty()) return std::string();
  if (kind != 0) return "未指定月份时，检索类别只能是“户号”！";
  if (!db) db = DlSessionDb();
  if (!db || GetSqlInt(db, Format("Select Count(*) From Userinfo Where HO='%s'", SqlQuote(value).c_str())) < 1)
    return Format("户号“%s”对应的用户不存在！", value.c_str());
  return std::string();
}

// --- 976 ------------------------------------------------------------------------------------

bool IsAdjustReadingOpen(const CUserInfoRec& user, int kind, int meter) {
  // BNUM counts meters while meter starts at 0, so a BNUM of 2 opens meters 0 and 1.
  if (kind == 0) return meter + 1 <= user.BNUM[0];
  return user.LLQH == 1 && meter + 1 <= user.BNUM[1];
}

// Looser than the reactive readings above: those need LLQH to be exactly 1, this any value but 0.
bool IsAdjustEnergyOpen(const CUserInfoRec& user, int kind) { return kind == 0 || user.LLQH != 0; }

std::string CheckMeterReadings(double start, double end, const CDnbRec* model) {
  // The last fault that applies is the one told.
  std::string message;
  if (start < 0 || end < 0) message = "电表数不能为负数！";
  // Must come before the limit, which needs ZL. A negative reading is only remembered, so a
  // missing model or an exceeded limit is told in its place.
  if (!model || model->ZL <= 0) return "电能表型号不存在！";
  // The highest reading for ZL digits: with ZL 5 the limit is 99999.99999, so 99999.9 passes and
  // 100000 is refused.
  const double limit = std::pow(10.0, model->ZL) - 0.00001;
  if (start > limit) return "电能表起数超界！";
  if (end > limit) return "电能表止数超界！";
  return message;
}

std::string CheckAdjustment(CDlDfRec& rec, const CUserInfoRec& user, const std::vector<CDnbRec>& models, int& kind,
                            int& meter) {
  for (int k = 0; k < 2; ++k) {
    for (int i = 0; i < 3; ++i) {
      if (!IsAdjustReadingOpen(user, k, i)) {
        // A closed meter is zeroed before any lookup, so it needs no listed model. These zeros
        // stay in rec even when a later meter fails, which is why the caller passes a copy.
        rec.DL[k][i][0] = rec.DL[k][i][1] = 0;
        continue;
      }
      CDnbRec model;
      const bool found = model.Find(user.BH[k][i][0], models);
      const std::string message = CheckMeterReadings(rec.DL[k][i][0], rec.DL[k][i][1], found ? &model : nullptr);
      if (!message.empty()) {
        kind = k, meter = i;
        return message;
      }
    }
    // Reached only when the three meters of this kind passed. On success kind and meter keep the
    // caller's values.
    if (!IsAdjustEnergyOpen(user, k)) rec.TZDL[k] = 0;
  }
  return std::string();
}

// --- 991 and 860 ----------------------------------------------------------------------------

std::string InvoiceNoInputClass() {
  std::string s = "STRING _-.";
  for (char c = '0'; c <= '9'; ++c) s += c;
  for (char c = 'A'; c <= 'Z'; ++c) s += c;
  for (char c = 'a'; c <= 'z'; ++c) s += c;
  return s;
}

std::string CheckInvoiceNo(const std::string& number, int length) {
  // The length must match exactly, counted in bytes, so a longer number is refused too.
  return static_cast<int>(number.size()) == length ? std::string() : "发票位数不足！";
}

std::string CheckCollectDate(const std::string& year, const std::string& month, const std::string& day, int dataYear,
                             int& focus, std::string& date) {
  const int y = StrToInt(year), m = StrToInt(month), d = StrToInt(day);
  // The comma sets focus and then returns the text. The order matters: year and month are in range
  // before DaysInMonth uses them.
  if (y < 1900 || y > 9999) return focus = 0, "年份太小！";
  if (m < 1 || m > 12) return focus = 1, "月份不合适！";
  if (d < 1 || d > DaysInMonth(y, m)) return focus = 2, "日期不合适！";
  if (y != dataYear) return focus = 0, "电费收取时间不在本年度内";
  // The year has four digits by now, so the result has eight: 2024, 3 and 5 give 20240305.
  date = Format("%d", y * 10000 + m * 100 + d);
  return std::string();
}

// --- Commands -------------------------------------------------------------------------------

bool InvoicePrintsInLayout(const std::string& gdfNote, int layout) {
  const size_t at = gdfNote.find("&3:");
  if (at == std::string::npos) return true;
  std::string list = gdfNote.substr(at + 3);
  // The section ends at ';' or at the end of the note. The added comma lets the last entry match
  // like the others: "&3:2,5;" becomes "2,5,", where "5," is found.
  list = list.substr(0, list.find(';')) + ",";
  return list.find(Format("%d,", layout)) != std::string::npos;
}

bool OverprintInvoice(CDlDfRec& rec, std::string& number, int forms, const std::function<void()>& storeNumber,
                      const std::function<bool()>& print, CVyDatabase* db) {
  if (!db) db = DlSessionDb();
  if (!db) return false;
  // Both old values are kept for the undo after a failed print.
  const std::string oldFpo = rec.FPO, oldNumber = number;
  if (!WriteInvoiceNumber(db, rec, number)) return false;
  rec.FPO = number;
  std::string next = number;
  bool stepped = true;
  // Steps at least once, even for forms of 0. If a step fails, the number becomes empty instead of
  // staying on one already used.
  for (int i = 0; i < (forms < 1 ? 1 : forms) && stepped; ++i) stepped = StepCode(&next, true);
  number = stepped ? next : std::string();
  // Stored now: a run cut short never hands out a printed number again.
  if (storeNumber) storeNumber();
  // A missing print function counts as a failed print and leads to the undo below.
  if (print && print()) return true;
  WriteInvoiceNumber(db, rec, oldFpo);
  rec.FPO = oldFpo;
  number = oldNumber;
  // Stored a second time, since the stepped number was already stored before printing.
  if (storeNumber) storeNumber();
  return false;
}

std::string CollectionRefusedMessage(const std::vector<std::string>& unaudited,
                                     const std::vector<std::string>& settled) {
  if (unaudited.empty() && settled.empty()) return std::string();
  std::string s;
  if (!unaudited.empty()) s += "下列户号的用户的抄表数据未审核：\n" + NumberList(unaudited) + "\n";
  if (!settled.empty()) s += "下列户号的用户的电费先前已结算：\n" + NumberList(settled) + "\n";
  return s + "\t不能确认上述户号的用户的电费结算！";
}

bool SaveAdjustedReadings(const CDlDfRec& rec) {
  switch (rec.SaveReadings()) {
    case DlSaveResult::Saved: return true;
    case DlSaveResult::Settled:
      vy::billing::Error(Format("户号为“%s”的用户 %s 月份的电费已结算！", rec.HO.c_str(), rec.MT.c_str()));
      return false;
    // Other failures return false without a message from here.
    default: return false;
  }
}

std::string AddDlDfRecord(const std::string& text, const std::string& month, std::string& ho) {
  // Copied first because NormalizeCode pads in place; ho is therefore changed even when the number
  // is refused.
  ho = text;
  if (!NormalizeCode(ho, DlIntParam(6), false)) return "户号错误！";
  CVyDatabase* db = DlSessionDb();
  if (!db) return "数据操作失败！";
  CDlTrans trans(db);
  if (!trans.IsOpen()) return "数据操作失败！";
  CDlDfRec rec;
  rec.HO = ho, rec.MT = month;
  if (rec.Load()) return "该用户本月的电量电费记录已存在！";
  CUserInfoRec user;
  user.Reset();
  if (!user.LoadForMonth(month, ho)) return "该户号对应的用户不存在！";
  CCBBookRec book;
  // The book is found by the last two digits of the month, "202403" giving "03", and by the
  // leading part of KO, whose length is the sum of two parameters.
  const size_t len = static_cast<size_t>(DlIntParam(4) + DlIntParam(7));
  if (!CCBBookRec::Load(month.substr(month.size() >= 2 ? month.size() - 2 : 0), user.KO.substr(0, len), book))
    return "无本月抄表本！";
  // Cleared after the failed Load, so the key has to be set again before the start readings are
  // fetched and the insert is built.
  rec.Clear();
  rec.HO = ho, rec.MT = month;
  rec.KO = user.KO, rec.JO = user.JO, rec.WO = user.WO, rec.UO = user.UO, rec.CCI = user.CCI;
  // Read and audited as the book; computed only when it is computed.
  rec.OPNO[0] = book.CB, rec.T[0] = book.CDT, rec.OPNO[3] = book.SH;
  rec.LoadStartReadings();
  if (!db->ExecSQL(rec.GetInsertSql())) return "数据操作失败！";
  if (!trans.Commit()) return "数据操作失败！";
  return std::string();
}
