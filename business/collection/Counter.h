// What the collection counter decides without its window: the settlement
// date, the query parameters of the counter, the walk of the Enter key over
// the cashier's boxes, the checks of the typed amounts and numbers, and one
// settlement in progress from a confirmed settlement number to its write.
#pragma once
#include <string>
#include <vector>

#include "business/collection/Settlement.h"
#include "business/model/DlDfRec.h"
#include "business/model/UserInfoRec.h"

// Boxes and buttons of the cashier form (template 977).
namespace counter {
inline constexpr int kNumber = 1177;
inline constexpr int kList = 1176;
inline constexpr int kConfirmNumber = 1187;
inline constexpr int kConfirmPayment = 1184;
inline constexpr int kPrevBalance = 1179;
inline constexpr int kChargesDue = 1180;
inline constexpr int kCash = 1181;
inline constexpr int kPrepayUsed = 1182;
inline constexpr int kNewBalance = 1183;
inline constexpr int kTotalPaid = 1189;
inline constexpr int kTendered = 1190;
inline constexpr int kChange = 1191;
inline constexpr int kInvoice = 1178;
inline constexpr int kReceipt = 1185;
inline constexpr int kLateFeeDue = 1186;
inline constexpr int kLateFee = 1188;

// Query parameters of the counter's template.
enum Param { kNextInvoice = 0, kNextReceipt = 1, kInvoiceOverprint = 2, kReceiptOverprint = 3, kBillLayout = 4 };
}  // namespace counter

// The five query parameters, reset when they do not number five: the first
// invoice and receipt numbers padded to their lengths (parameters 10 and
// 20), invoices overprinted, receipts not, bill layout 0.
void InitCounterParams(std::vector<std::string>& params);

// The settlement date of a counter opened on that day of a data year, and
// the question to ask first when the day is outside it (empty: none).
struct CounterDate {
  std::string date;
  std::string question;
};
CounterDate GetCounterDate(int year, int month, int day, int dataYear);

// Where Enter goes from the focused box: the box to focus, kConfirmNumber
// to confirm the typed settlement number, 0 for nothing.
int GetCounterEnterTarget(int focused, bool numberWritable);

// An amount as the cashier's boxes show it: at most two decimals, no
// thousands separators, 0 for zero.
std::string CounterAmountText(double value);

// newBalance, totalPaid and change from the other amounts.
void ComputeCounterArithmetic(SettlementTotals& t);

// "实收电费不正确！" unless the cash leaves nothing owed, the fraction below
// the settlement precision, or up to the next whole unit; else empty.
std::string CheckCounterAmounts(const SettlementTotals& t);

// Empty, or exactly `length` long with a trailing number one more step
// can still take.
bool IsCounterNumberValid(const std::string& number, int length);
// The first refusal of the typed invoice and receipt numbers, or empty.
std::string CheckCounterNumbers(const std::string& invoice, const std::string& receipt);

// Typing: a number of the full length becomes the next one, while its
// overprint flag is on.
void RememberTypedNumbers(std::vector<std::string>& params, const std::string& invoice, const std::string& receipt);
// After a committed settlement: the stepped numbers become the next ones
// (while their flag is on), a number that ran out as empty, so no printed
// number is ever handed out twice.
void RememberSettledNumbers(std::vector<std::string>& params, const std::string& invoice,
                            const std::string& receipt);

// What a payment came to.
enum class CounterPayResult {
  Committed,  // written; the numbers stepped past those used
  Refused,    // a check or the write refused it (shown); nothing changed
};

// One settlement at the counter: the set of a settlement number, its
// amounts and the day it is settled on.
class CCounterSettlement {
 public:
  // The set of the settlement number (empty: none); its size.
  int Load(const std::string& jo);
  void Clear();
  // Drops one customer-month from the set (never the last one).
  bool Remove(size_t index);
  // Totals anew from the set: late fees, balance brought forward, the
  // prepayment balance and its split with cash.
  void Recompute();
  // The typed cash, late fee and money tendered, then the arithmetic.
  void SetTyped(double cash, double lateFee, double tendered);

  // The checks of the amounts and numbers, the spreading (on copies), the
  // check against the year file and the write. On Committed the set holds
  // the written records and the numbers are stepped; on Refused the set,
  // the amounts and the numbers are as they were.
  CounterPayResult Pay(std::string& invoice, std::string& receipt);

  bool empty() const { return records.empty(); }

  std::string jo;
  std::string date;  // settlement date YYYYMMDD
  std::vector<CUserInfoRec> users;
  std::vector<CDlDfRec> records;
  SettlementTotals totals;
};
