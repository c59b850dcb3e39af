// Settlement of a settlement number at the counter: loading its unsettled
// records, the late fees, the split between prepayment and cash, spreading
// the payments over the records and writing it all in one transaction.
#include <cmath>
#include <algorithm>
#include <array>
#include <map>

#include "business/billing/BillingUi.h"
#include "business/collection/Settlement.h"
#include "business/collection/YsBook.h"
#include "business/model/DlDfRec.h"
#include "business/model/DlRecBase.h"
#include "business/model/UserInfoRec.h"
#include "common/SqlQuote.h"
#include "common/StrUtil.h"
#include "common/TextUtil.h"
#include "common/VyDatabase.h"
#include "platform/text/Gbk.h"

using vy::Format;
namespace bill = vy::billing;

namespace {

std::string Q(const std::string& s) { return SqlQuote(s); }
std::string Tr(const std::string& s) { return TrimCharSet(s, " "); }
// Sums are brought back to two decimals after nearly every step, so that binary fractions do not
// pile up and the 0.001 tolerances below separate real differences from noise.
double Cents(double v) { return RoundTo(v, 2); }

// Why the set may not be written now, or empty: every record still there,
// unsettled and computed, and the prepayment enough for what it uses.
std::string CheckSet(vy::sql::Connection* db, const std::string& jo, const std::vector<CDlDfRec>& records,
                     double prepayUsed) {
  // The reader uses the caller's connection, so when WriteSettlement calls this inside its
  // transaction the rows are read under that same transaction.
  CVyDbRd rd(0, 0, 4, db);
  if (!rd.OpenSql(Format("Select HO,MT,OPNO2,T1 From DLDF Where JO='%s'", Q(jo).c_str())) || rd.IsEOF())
    return "无可供结算的电费记录！";
  // Maps "HO|MT" to OPNO2 and T1, trimmed because the columns may be padded with blanks. If two
  // rows share a key, emplace keeps the first; WriteSettlement catches the doubled row by its
  // update count.
  std::map<std::string, std::pair<std::string, std::string>> rows;
  for (; !rd.IsEOF(); rd.MoveNext())
    rows.emplace(Tr(rd.m_sValues[0]) + "|" + Tr(rd.m_sValues[1]),
                 std::make_pair(Tr(rd.m_sValues[2]), Tr(rd.m_sValues[3])));
  for (const CDlDfRec& r : records) {
    const auto it = rows.find(Tr(r.HO) + "|" + Tr(r.MT));
    const char* ho = r.HO.c_str();
    const char* mt = r.MT.c_str();
    if (it == rows.end()) return Format("用户%s、%s月份的电量电费记录已不存在，此次电费结算失败！", ho, mt);
    // A filled OPNO2 is the mark of a settled record, and an empty T1 the mark of one not yet
    // computed. The first record that fails gives the message.
    if (!it->second.first.empty()) return Format("用户%s、%s月份的电量电费记录已被结算，此次电费结算失败！", ho, mt);
    if (it->second.second.empty()) return Format("用户%s、%s月份的电费还未计算，此次电费结算失败！", ho, mt);
  }
  // The margin lets a balance of 50.45 cover a use of 50.45 even when one of them is stored a hair
  // lower.
  if (CYSBookRec::GetBalance(jo, db) + 0.001 < prepayUsed) return "此用户的预收款不足，此次电费结算失败！";
  return std::string();
}

}  // namespace

// Adds the DfRest sums in UserRest to what the settled records (T2 filled) left open, charges less
// BC1 and BC2. A record of 100.30 settled with 101.00 adds -0.70, so a negative result is a credit
// and a positive one a debt.
double CDlDfRec::GetCarriedBalance(const std::string& jo, vy::sql::Connection* db) {
  if (!db) db = DlSessionDb();
  const std::string j = Q(jo);
  const double rest =
      GetCountedDouble(db, Format("sum(%s) From UserRest Where JO='%s'", DlZeroNulls("DfRest").c_str(), j.c_str()));
  const double open =
      GetCountedDouble(db, Format("sum(%s) From DlDf Where JO='%s' And T2<>''",
                                  DlZeroNulls("JBDF+DLDF+LLDF+DJDF+DYDL+QTDF-BC1-BC2").c_str(), j.c_str()));
  return Cents(rest + open);
}

// Fills two lists that run in step: users[i] is the customer of records[i]. Returns the number of
// records, or 0 when nothing can be settled. One customer with a nonzero DFJS refuses the whole
// number and empties both lists.
int CDlDfRec::SettleAccount(const std::string& jo, std::vector<CUserInfoRec>& users, std::vector<CDlDfRec>& records) {
  users.clear();
  records.clear();
  CVyDatabase* db = DlSessionDb();
  if (!db) return 0;
  const double carried = GetCarriedBalance(jo, db);
  CVyDbRd rd(0, 0, 0, db);
  const std::string sql = GetSelectSql(rd, db) + Format("Where JO='%s' And T2='' Order By HO,MT", Q(jo).c_str());
  if (!rd.OpenSql(sql)) return 0;
  for (; !rd.IsEOF(); rd.MoveNext()) {
    records.emplace_back();
    records.back().ReadRow(rd);
    records.back().YE = 0;
  }
  // The carried balance belongs to the whole number, so it sits on one record and the rest stay at
  // zero. PrepareSettlement and AllocatePayments find it again by its nonzero YE.
  if (!records.empty()) records.front().YE = carried;
  for (const CDlDfRec& r : records) {
    CUserInfoRec u;
    // The customer as of the record's month comes first, then the newest version. If neither
    // loads, a blank one is still added so that the two lists keep the same length.
    if (!u.LoadForMonth(r.MT, r.HO) && !u.LoadLatest(r.HO)) u = CUserInfoRec();
    users.push_back(u);
  }
  for (const CUserInfoRec& u : users) {
    if (u.DFJS == 0) continue;
    const std::string text = Format("此结算号中含非坐收用户！(%s|%d)", u.HO.c_str(), u.DFJS);
    users.clear();
    records.clear();
    bill::Error(text);
    return 0;
  }
  if (records.empty()) {
    bill::Info(Format("结算号(%s)无可供结算的电费记录！", jo.c_str()));
    return 0;
  }
  return static_cast<int>(records.size());
}

// Stamps date and operator on the records and adds up the charges and late fees that
// ComputeSettlementAmounts and DistributeLateFee work from. Run it before them, and before
// BuildPrepaymentUses, which copies the stamped date and operator.
void CDlDfRec::PrepareSettlement(const std::string& date, std::vector<CDlDfRec>& records, SettlementTotals& totals,
                                 double inYear, double crossYear) {
  totals.prevBalance = 0;
  totals.lateFeeDue = 0;
  const std::string op = DlOperatorNo();
  for (CDlDfRec& r : records) {
    r.T[2] = date;
    r.OPNO[2] = op;
    if (std::fabs(r.YE) > 0.001) totals.prevBalance = r.YE;
    totals.chargesDue = Cents(totals.chargesDue + r.GetChargeTotal());
    r.ComputeLateFee(inYear, crossYear);
    totals.lateFeeDue = Cents(totals.lateFeeDue + r.GetLateFee());
  }
  // The fee paid starts equal to the fee due, which gives DistributeLateFee a ratio of 1 unless
  // the caller sets another amount in between.
  totals.lateFeePaid = totals.lateFeeDue;
}

// The part of an amount too small to be collected in cash, found by cutting its two-decimal text.
// For 123.45, parameter 13 at -1 cuts to 123.4 and returns 0.05, at -2 nothing is cut and it
// returns 0, and at other values it cuts to 123 and returns 0.45.
double CDlDfRec::GetPrecisionRemainder(double amount) {
  std::string text = Format("%.2lf", amount);
  const int precision = DlIntParam(13);
  if (precision == -1)
    text.pop_back();
  else if (precision != -2)
    text.resize(text.size() - 3);
  return Cents(amount - StrToDouble(text));
}

// Splits charges plus carried balance (a) into prepayment and cash so that the cash comes out in
// collectable units. The figures below take a = 123.45 with cash in whole units, so b = 0.45.
void CDlDfRec::ComputeSettlementAmounts(SettlementTotals& t) {
  const double a = Cents(t.chargesDue + t.prevBalance);
  const double b = GetPrecisionRemainder(a);
  const double y = t.prepayBalance;
  // Nothing owed (a credit brought forward) spends no prepayment.
  if (y <= 0 || a < 0.001) {
    t.prepayUsed = 0;
    // Without prepayment the cash is 123.00. The 0.45 stays unpaid on a record and returns through
    // GetCarriedBalance.
    t.cashPaid = a - b;
  } else if (y > a) {
    // A prepayment larger than the amount pays it to the cent, as no cash has to be rounded.
    t.prepayUsed = a;
    t.cashPaid = 0;
  } else if (y > b + 0.001) {
    // The prepayment takes the odd cents so that the cash is even. With y = 50.80, y - b is 50.35
    // with a remainder of 0.35, so 50.45 is used and 73.00 is paid in cash.
    t.prepayUsed = y - GetPrecisionRemainder(y - b);
    t.cashPaid = a - t.prepayUsed;
  } else {
    t.prepayUsed = y;
    // The prepayment is too small to absorb the odd cents and is used up. With y = 0.30 the rest
    // is 123.15, so the cash is 123.00 and 0.15 stays open.
    t.cashPaid = (a - y) - GetPrecisionRemainder(a - y);
  }
  t.prepayUsed = Cents(t.prepayUsed);
  t.cashPaid = Cents(t.cashPaid);
}

void CDlDfRec::AllocatePayments(std::vector<CDlDfRec>& records, const SettlementTotals& totals, const std::string& opno,
                                std::string& invoice) {
  (void)opno;  // stamped by PrepareSettlement
  // Payment order, not record order: the record with the carried balance goes last, so the other
  // records are paid first and a shortfall tends to land on it.
  std::vector<size_t> order;
  size_t carrier = records.size();
  for (size_t i = 0; i < records.size(); ++i) {
    if (carrier == records.size() && std::fabs(records[i].YE) >= 0.001)
      carrier = i;
    else
      order.push_back(i);
  }
  if (carrier < records.size()) order.push_back(carrier);
  // p is the prepayment and q the cash still to be handed out; both run down as the records are
  // served.
  double p = totals.prepayUsed, q = totals.cashPaid;
  for (size_t i : order) {
    CDlDfRec& r = records[i];
    if (!invoice.empty()) {
      // Invoice numbers follow the payment order. When the number cannot be stepped further it is
      // cleared, and the later records keep the FPO they had.
      r.FPO = invoice;
      if (!StepCode(&invoice, true)) invoice.clear();
    }
    const double x = Cents(r.GetChargeTotal() + r.YE);
    if (x < 0.0005) {
      // Nothing owed (a credit): no prepayment is spent on it, and the
      // credit goes to the cash for the records after it.
      r.BC2 = 0;
      // With x = -5 and q = 20 the record gets BC1 = -5 and q grows to 25, so the sum of BC1 still
      // equals the cash paid.
      r.BC1 = x < q ? x : Cents(q);
      q = x < q ? Cents(q - x) : 0;
    } else if (p > x + 0.0005) {
      r.BC2 = x;
      r.BC1 = 0;
      p = Cents(p - x);
    } else {
      // The prepayment ends on this record and cash fills the gap. With x = 60, p = 50.45 and q =
      // 73, BC2 is 50.45, BC1 is 9.55, and 63.45 of cash goes on to the next record.
      r.BC2 = Cents(p);
      p = 0;
      const double rest = Cents(x - r.BC2);
      if (rest < q) {
        r.BC1 = rest;
        q = Cents(q - rest);
      } else {
        // The cash ends here as well. What the record still lacks becomes part of the next carried
        // balance.
        r.BC1 = Cents(q);
        q = 0;
      }
    }
  }
  // Cash paid up to the next whole unit is kept on the record paid last, so
  // it comes back as a credit in the next balance brought forward.
  if (!order.empty() && q > 0.001) records[order.back()].BC1 = Cents(records[order.back()].BC1 + q);
}

// Makes one book entry for each record that used prepayment. The serial Rn is left to
// WriteSettlement, which can draw it under the transaction.
void CDlDfRec::BuildPrepaymentUses(const std::vector<CDlDfRec>& records, std::vector<CYSBookRec>& entries) {
  entries.clear();
  for (const CDlDfRec& r : records) {
    if (std::fabs(r.BC2) < 0.001) continue;
    CYSBookRec e;
    e.JO = r.JO;
    // The book keeps days as month and day: "20240315" gives "0315", and a shorter date gives an
    // empty day.
    e.T = r.T[2].size() >= 8 ? r.T[2].substr(4, 4) : std::string();
    e.FPO = r.FPO;
    e.HO = r.HO;
    e.MT = r.MT;
    e.OPNO0 = r.OPNO[2];
    e.F = -2;
    e.MY = Cents(r.BC2);
    entries.push_back(e);
  }
}

void CDlDfRec::DistributeLateFee(std::vector<CDlDfRec>& records, const SettlementTotals& totals,
                                 std::string& receipt) {
  // Scales each record's fee by paid over due; a due amount of zero gives ratio 0 instead of a
  // division by zero.
  const double ratio =
      std::fabs(totals.lateFeeDue) < 0.001 ? 0 : std::fabs(totals.lateFeePaid / totals.lateFeeDue);
  double rest = totals.lateFeePaid;
  for (CDlDfRec& r : records) {
    r.ZN = Cents(r.GetLateFee() * ratio);
    rest = Cents(rest - r.ZN);
    if (std::fabs(r.ZN) >= 0.001) {
      // A receipt number is spent on a record only when it has a fee to show.
      r.ZNO = receipt;
      if (!receipt.empty() && !StepCode(&receipt, true)) receipt.clear();
    }
  }
  if (std::fabs(rest) <= 0.001) return;
  // Rounding differences go to the first record that bears a fee. Three fees of 1.00 with 2.00
  // paid give 0.67 each, 2.01 in all, so the first becomes 0.66.
  for (CDlDfRec& r : records) {
    if (std::fabs(r.ZN) < 0.001) continue;
    r.ZN = Cents(r.ZN + rest);
    return;
  }
}

// An early check, so the operator hears of a problem before the write. WriteSettlement repeats it
// inside its transaction, because the records can change in between.
bool CDlDfRec::VerifySettlement(const std::string& jo, const std::vector<CDlDfRec>& records,
                                const SettlementTotals& totals) {
  CVyDatabase* db = DlSessionDb();
  if (!db) return false;
  const std::string why = CheckSet(db, jo, records, totals.prepayUsed);
  if (why.empty()) return true;
  bill::Info(why);
  return false;
}

// Spreads the late fee and payments over the record's DLDFPer rows in proportion to their DF. It
// opens no transaction; callers run it inside theirs so that parts and record change together. A
// record without parts counts as success.
bool CDlDfRec::SaveSettlementParts(vy::sql::Connection* db) const {
  if (!db) db = DlSessionDb();
  const std::string ho = Q(HO), mt = Q(MT);
  CVyDbRd rd(0, 1, 1, db);
  if (!rd.OpenSql(Format("Select DF,DJCL From DLDFPer Where HO='%s' And MT='%s' Order By DJCL", ho.c_str(), mt.c_str())))
    return false;
  std::vector<double> df;
  std::vector<std::string> cls;
  for (; !rd.IsEOF(); rd.MoveNext()) {
    // Number and text columns are counted separately, so DF and DJCL both have index 0.
    df.push_back(DlZeroIfNull(rd.m_dValues[0]));
    cls.push_back(Tr(rd.m_sValues[0]));
  }
  if (df.empty()) return true;
  // The order must match the part[i][0] to part[i][3] arguments of the update below.
  const double whole[4] = {ZN, SZN, BC1, BC2};
  // Shares start at zero. If DLDF is zero they stay so, and the correction below puts the whole
  // amounts on the first part.
  std::vector<std::array<double, 4>> part(df.size(), std::array<double, 4>{});
  if (std::fabs(DLDF) > 0.001)
    for (size_t i = 0; i < df.size(); ++i)
      for (int k = 0; k < 4; ++k) part[i][k] = Cents(df[i] / DLDF * whole[k]);
  for (int k = 0; k < 4; ++k) {
    double sum = 0;
    for (const auto& p : part) sum += p[k];
    // The first part absorbs the rounding. With DF of 33.33, 33.33 and 33.34 out of 100, a BC1 of
    // 10.00 gives 3.33 three times, and the first is raised to 3.34.
    if (std::fabs(sum - whole[k]) > 0.001) part[0][k] = Cents(part[0][k] + whole[k] - sum);
  }
  for (size_t i = 0; i < df.size(); ++i) {
    const std::string sql = Format(
        "Update DLDFPer Set T2='%s',ZN=%.2lf,SZN=%.2lf,YE=%.2lf,BC1=%.2lf,BC2=%.2lf \t\t\tWhere HO='%s' And MT='%s' "
        "And DJCL='%s'",
        Q(T[2]).c_str(), part[i][0], part[i][1], i == 0 ? Cents(YE) : 0.0, part[i][2], part[i][3], ho.c_str(),
        mt.c_str(), Q(cls[i]).c_str());
    if (!ExecSqlOn(db, sql)) return false;
  }
  return true;
}

// Writes parts, records and prepayment entries in one transaction. Once ok turns false the loops
// stop and Commit is not reached, so the block ends with nothing stored.
bool CDlDfRec::WriteSettlement(const std::vector<CDlDfRec>& records, const std::vector<CYSBookRec>& entries) {
  CVyDatabase* db = DlSessionDb();
  if (!db || records.empty()) return false;
  bool ok = false;
  // Boxes wait until the year file is unlocked again.
  bill::HeldMessages held;
  {
    CDlTrans trans(db);
    if (!trans.IsOpen()) {
      ShowDlWriteFailed();
    } else {
      // The prepayment to check is summed from the records' own BC2, the amounts that are really
      // about to be written.
      double used = 0;
      for (const CDlDfRec& r : records) used += r.BC2;
      const std::string why = CheckSet(db, records.front().JO, records, Cents(used));
      ok = why.empty();
      if (!ok) bill::Info(why);
      for (size_t i = 0; ok && i < records.size(); ++i) {
        const CDlDfRec& r = records[i];
        if (!r.SaveSettlementParts(db)) {
          ok = false;
          break;
        }
        const std::string sql = Format(
            "Update DLDF Set T2='%s',T3='%s',OPNO2='%s',FPO='%s',ZNO='%s',\t\t\tYE=%.2lf,BC1=%.2lf,BC2=%.2lf,FL=%.2lf,"
            "SZN=%.2lf,ZN=%.2lf \t\t\tWhere HO='%s' And MT='%s' And OPNO2=''",
            Q(r.T[2]).c_str(), Q(r.T[3]).c_str(), Q(r.OPNO[2]).c_str(), Q(r.FPO).c_str(), Q(r.ZNO).c_str(),
            Cents(r.YE), Cents(r.BC1), Cents(r.BC2), Cents(r.FL), Cents(r.SZN), Cents(r.ZN), Q(r.HO).c_str(),
            Q(r.MT).c_str());
        int n = 0;
        // The OPNO2='' condition makes the update claim the record, and the row count tells
        // whether the claim succeeded.
        if (!db->ExecSQLCount(sql, n)) {
          ok = false;
        } else if (n != 1) {
          // Another workstation settled it first (or the row is doubled).
          bill::Info(Format("用户%s、%s月份的电量电费记录已被结算，此次电费结算失败！", r.HO.c_str(), r.MT.c_str()));
          ok = false;
        }
      }
      if (ok && !entries.empty()) {
        const int s = CYSBookRec::GetNextSerial(entries.front().T, db);
        for (size_t i = entries.size(); ok && i-- > 0;) {
          CYSBookRec e = entries[i];
          // Entries are inserted last to first but numbered in list order: three entries from
          // serial 12 are written as 14, 13, 12.
          e.Rn = s + static_cast<int>(i);
          int n = 0;
          if (!db->ExecSQLCount(e.GetInsertSql(), n) || n != 1) {
            bill::Info("插入预收款记录失败！");
            ok = false;
          }
        }
      }
      if (ok && !trans.Commit()) {
        ok = false;
        ShowDlWriteFailed();
      }
    }
  }
  held.Flush();
  return ok;
}
