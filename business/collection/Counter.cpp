/*
 * Turns a settlement number into a set of charge records with totals, lets the cashier's typed
 * amounts change those totals, and writes the payment once its checks pass. CCounterSettlement
 * holds that state; the free functions supply the date, box order, arithmetic and number rules
 * around it. The settlement date must be set before Load, because Recompute passes it to the
 * settlement preparation. Pay works on copies and hands back stepped invoice and receipt numbers,
 * which RememberSettledNumbers can then keep for the next customer.
 */
#include "business/collection/Counter.h"

#include <cmath>

#include "business/billing/Billing.h"
#include "business/collection/YsBook.h"
#include "business/model/DlRecBase.h"
#include "common/StrUtil.h"
#include "platform/text/Gbk.h"
#include "common/TextUtil.h"
#include "platform/ui/Message.h"

using vy::Format;

// A list of five is left untouched, so remembered numbers survive repeated calls. With a length of
// 8 the first number is "00000001".
void InitCounterParams(std::vector<std::string>& params) {
  if (params.size() == 5) return;
  params = {Format("%0*d", DlIntParam(10), 1), Format("%0*d", DlIntParam(20), 1), "1", "0", "0"};
}

// The day is moved to the nearest end of the data year: 3 January 2024 in data year 2023 gives
// 20231231, and 30 December 2023 in data year 2024 gives 20240101. The moved date is already set
// when the question is returned, so asking it is left to the caller.
CounterDate GetCounterDate(int year, int month, int day, int dataYear) {
  CounterDate out;
  out.date = Format("%04d%02d%02d", year, month, day);
  if (year == dataYear) return out;
  const bool before = year < dataYear;
  out.date = Format(before ? "%d0101" : "%d1231", dataYear);
  out.question = Format("    当前时间是：%s,已不在本年度内，若要继续收费的话，\n系统只能以%s为收费日，继续吗？",
                        Format("%d年%d月%d日", year, month, day).c_str(),
                        Format(before ? "%d年1月1日" : "%d年12月31日", dataYear).c_str());
  return out;
}

// Invoice, receipt, late fee, cash and tendered form a ring; the settlement number box leads only
// to its confirmation.
int GetCounterEnterTarget(int focused, bool numberWritable) {
  using namespace counter;
  switch (focused) {
    case kNumber: return numberWritable ? kConfirmNumber : 0;
    case kInvoice: return kReceipt;
    case kReceipt: return kLateFee;
    case kLateFee: return kCash;
    case kCash: return kTendered;
    case kTendered: return kInvoice;
    default: return 0;
  }
}

std::string CounterAmountText(double value) {
  const std::string text = StrReplace(NumToStr(value, 0, 0, 2), ",", "");
  return text.empty() ? "0" : text;
}

// totalPaid must come before change, which reads it. With charges 100.50, previous balance 0.20,
// cash 100, no prepayment, late fee 2 and tendered 110, the new balance is 0.70, the total paid
// 102 and the change 8. Too little tendered gives change 0, not a negative amount.
void ComputeCounterArithmetic(SettlementTotals& t) {
  t.newBalance = RoundTo(t.chargesDue + t.prevBalance - t.cashPaid - t.prepayUsed, 2);
  t.totalPaid = RoundTo(t.lateFeePaid + t.cashPaid, 2);
  t.change = t.tendered > t.totalPaid ? RoundTo(t.tendered - t.totalPaid, 2) : 0;
}

// If the remainder of 86.30 is 0.30, cash of 86 leaves 0.30 and cash of 87 leaves -0.70, and both
// pass. The 0.001 tolerance absorbs binary rounding.
std::string CheckCounterAmounts(const SettlementTotals& t) {
  if (std::fabs(t.newBalance) <= 0.001) return std::string();
  const double a = RoundTo(t.chargesDue + t.prevBalance, 2);
  // The fraction may stay owed of the whole amount or of what is left for
  // the cash once the prepayment has taken its part: the split proposes
  // the latter when the prepayment is smaller than the fraction.
  for (const double b : {CDlDfRec::GetPrecisionRemainder(a), CDlDfRec::GetPrecisionRemainder(a - t.prepayUsed)})
    if (std::fabs(t.newBalance - b) <= 0.001 || std::fabs(t.newBalance - (b - 1)) <= 0.001) return std::string();
  return "实收电费不正确！";
}

bool IsCounterNumberValid(const std::string& number, int length) {
  if (number.empty()) return true;
  if (static_cast<int>(number.size()) != length) return false;
  // The step is tried on a copy, so checking a number never uses it up.
  std::string next = number;
  return StepCode(&next, true);
}

std::string CheckCounterNumbers(const std::string& invoice, const std::string& receipt) {
  if (!IsCounterNumberValid(invoice, DlIntParam(10))) return "发票号码不正确！";
  if (!IsCounterNumberValid(receipt, DlIntParam(20))) return "违约金收款单号码不正确！";
  return std::string();
}

void RememberTypedNumbers(std::vector<std::string>& params, const std::string& invoice, const std::string& receipt) {
  InitCounterParams(params);
  using namespace counter;
  // The length test ignores a number that is still being typed.
  if (static_cast<int>(invoice.size()) == DlIntParam(10) && params[kInvoiceOverprint] == "1")
    params[kNextInvoice] = invoice;
  if (static_cast<int>(receipt.size()) == DlIntParam(20) && params[kReceiptOverprint] == "1")
    params[kNextReceipt] = receipt;
}

void RememberSettledNumbers(std::vector<std::string>& params, const std::string& invoice,
                            const std::string& receipt) {
  InitCounterParams(params);
  using namespace counter;
  // Unlike typing, this has no length test, so an empty number also replaces the used one.
  if (params[kInvoiceOverprint] == "1") params[kNextInvoice] = invoice;
  if (params[kReceiptOverprint] == "1") params[kNextReceipt] = receipt;
}

// --- CCounterSettlement ---------------------------------------------------------

int CCounterSettlement::Load(const std::string& number) {
  Clear();
  jo = number;
  if (jo.empty()) return 0;
  const int n = CDlDfRec::SettleAccount(jo, users, records);
  Recompute();
  return n;
}

// The settlement number and date stay; Load relies on the date surviving.
void CCounterSettlement::Clear() {
  users.clear();
  records.clear();
  totals = SettlementTotals();
}

// users and records are matched by index, so both lose the same entry.
bool CCounterSettlement::Remove(size_t index) {
  if (records.size() < 2 || index >= records.size()) return false;
  records.erase(records.begin() + static_cast<long>(index));
  users.erase(users.begin() + static_cast<long>(index));
  Recompute();
  return true;
}

// Starts from blank totals, so typed cash, late fee and tendered money are lost and must be set
// again afterwards. The last customer's tariff class sets the late fee rates for the whole set.
void CCounterSettlement::Recompute() {
  totals = SettlementTotals();
  if (records.empty()) return;
  std::string cls;
  users.back().GetMainTariffClass(cls);
  double inYear = 0, crossYear = 0;
  GetLateFeeRates(cls, inYear, crossYear);
  CDlDfRec::PrepareSettlement(date, records, totals, inYear, crossYear);
  // The balance has to be in the totals before the next call splits the payment between prepayment
  // and cash.
  totals.prepayBalance = CYSBookRec::GetBalance(jo);
  CDlDfRec::ComputeSettlementAmounts(totals);
  ComputeCounterArithmetic(totals);
}

void CCounterSettlement::SetTyped(double cash, double lateFee, double tendered) {
  totals.cashPaid = RoundTo(cash, 2);
  totals.lateFeePaid = RoundTo(lateFee, 2);
  totals.tendered = RoundTo(tendered, 2);
  ComputeCounterArithmetic(totals);
}

CounterPayResult CCounterSettlement::Pay(std::string& invoice, std::string& receipt) {
  ComputeCounterArithmetic(totals);
  std::string why = CheckCounterAmounts(totals);
  if (why.empty()) why = CheckCounterNumbers(invoice, receipt);
  if (!why.empty()) {
    vy::ui::MessageBox(why, vy::ui::Buttons::Ok, vy::ui::Icon::Stop);
    return CounterPayResult::Refused;
  }
  // An empty set has zero totals and can pass both checks, so it is stopped here.
  if (records.empty()) return CounterPayResult::Refused;
  // The spreading changes the records and steps the numbers: only a
  // committed write keeps what it did.
  std::vector<CDlDfRec> spread = records;
  std::string nextInvoice = invoice, nextReceipt = receipt;
  CDlDfRec::AllocatePayments(spread, totals, DlOperatorNo(), nextInvoice);
  std::vector<CYSBookRec> uses;
  // Runs after AllocatePayments because it reads the spread records, and its result is written
  // together with them.
  CDlDfRec::BuildPrepaymentUses(spread, uses);
  CDlDfRec::DistributeLateFee(spread, totals, nextReceipt);
  if (!CDlDfRec::VerifySettlement(jo, spread, totals)) return CounterPayResult::Refused;
  if (!CDlDfRec::WriteSettlement(spread, uses)) return CounterPayResult::Refused;
  // Reached only after the write succeeded; each earlier return leaves the set and the caller's
  // two numbers untouched.
  records = std::move(spread);
  invoice = nextInvoice;
  receipt = nextReceipt;
  return CounterPayResult::Committed;
}
