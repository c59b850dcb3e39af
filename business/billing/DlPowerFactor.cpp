// The power-factor charge (surcharge or rebate) of a customer-month.
#include <cmath>
#include <string_view>

#include "business/billing/Billing.h"
#include "business/billing/BillingUi.h"
#include "business/billing/ChargeTables.h"
#include "business/model/DirSheet.h"
#include "business/billing/StoredRow.h"
#include "business/model/DlDfRec.h"
#include "business/model/DlRecBase.h"
#include "business/model/UserInfoRec.h"
#include "common/StrUtil.h"
#include "common/TextUtil.h"
#include "platform/text/Gbk.h"

namespace {

// The digits of a text parameter (which amounts or energies a sum takes),
// looked up once per sum; empty when the parameter is missing.
std::string_view ParamDigits(int pos) {
  const CDlParams& p = DlRecParams();
  return pos < static_cast<int>(p.m_sParams.size()) ? std::string_view(p.m_sParams[pos]) : std::string_view();
}
// The digits '0' to '9' that digits holds, one bit each, read in one pass.
unsigned DigitSet(std::string_view digits) {
  unsigned set = 0;
  // Repeats count once and other characters are ignored: "0133" sets bits 0, 1 and 3, which is 11.
  for (char c : digits)
    if (c >= '0' && c <= '9') set |= 1u << (c - '0');
  return set;
}
bool HasDigit(unsigned set, char d) { return set >> (d - '0') & 1u; }

std::vector<CLLiPercentRec> LoadAdjustmentRows(const std::string& month, double band) {
  std::vector<CLLiPercentRec> rows;
  CDirSheetRec sheet;
  if (sheet.FindForMonth(1, month)) CLLiPercentRec().LoadAll(sheet.T, band, rows);
  return rows;
}

}  // namespace

const std::vector<CLLiPercentRec>& CDlChargeTables::AdjustmentRows(double band) {
  // The flag is set before the search, so a month without a sheet is looked up once and not again
  // for each customer.
  if (!llSheetLooked) {
    llSheetLooked = true;
    CDirSheetRec sheet;
    if (sheet.FindForMonth(1, month)) llSheet = sheet.T;
  }
  // The band becomes a whole number so that tiny floating-point differences share one entry: 0.9
  // gives 90000. An empty result is kept too.
  const long long key = std::llround(band * 100000);
  auto it = llRows.find(key);
  if (it == llRows.end()) {
    std::vector<CLLiPercentRec> rows;
    if (!llSheet.empty()) CLLiPercentRec().LoadAll(llSheet, band, rows);
    it = llRows.emplace(key, std::move(rows)).first;
  }
  return it->second;
}

// Parameter 1 chooses the amounts: "13" sums DLDF and DJDF. An empty parameter, like a negative
// sum, gives 0.
double CDlDfRec::GetPowerFactorChargeBase() const {
  const unsigned digits = DigitSet(ParamDigits(1));
  double b = 0;
  if (HasDigit(digits, '0')) b += JBDF;
  if (HasDigit(digits, '1')) b += DLDF;
  if (HasDigit(digits, '3')) b += DJDF;
  if (HasDigit(digits, '4')) b += DYDL;
  if (HasDigit(digits, '5')) b += QTDF;
  return b < 0 ? 0 : b;
}

// ZBDL is the one term taken off rather than added, so the sum can fall below zero and is then
// held at 0.
double CDlDfRec::GetPowerFactorEnergy(int kind) const {
  const unsigned digits = DigitSet(ParamDigits(2));
  double e = 0;
  if (HasDigit(digits, '0')) e += TZDL[kind];
  if (HasDigit(digits, '1')) e += FeDL[kind];
  if (HasDigit(digits, '2')) e += CuDL[kind];
  if (HasDigit(digits, '3')) e -= ZBDL[kind];
  if (HasDigit(digits, '4')) e += BJDL[kind];
  return e < 0 ? 0 : e;
}

// Active and reactive energy and the charge base are pooled over the group: stored rows for the
// other members, the values in memory for this one. Energies of 800 and 600 give 800 / 1000 = 0.8.
// On a return of 0 base is left untouched, so the caller must set it first.
double CDlDfRec::ComputePowerFactor(const CUserInfoRec& user, double& base) const {
  if (BJDL[1] < 0.0001) return 0;
  double b = 0, p = 0, q = 0;
  std::vector<std::string> group;
  user.GetPowerFactorGroup(group);
  for (const std::string& ho : group) {
    CDlDfRec other;
    other.HO = ho, other.MT = MT;
    if (!LoadStoredRow(ho, MT, other)) continue;
    b += other.GetPowerFactorChargeBase();
    p += other.GetPowerFactorEnergy(0), q += other.GetPowerFactorEnergy(1);
  }
  b += GetPowerFactorChargeBase();
  p += GetPowerFactorEnergy(0), q += GetPowerFactorEnergy(1);
  const double s = std::sqrt(p * p + q * q);
  if (s < 0.000001) return 0;
  base = b;
  return RoundTo(p / s, 4);
}

std::string MainMeterOf(const CUserInfoRec& user) {
  // Both signs are made one so a single search finds the first: "12-3" gives "12". A text that
  // starts with a sign is not cut.
  std::string main = StrReplace(user.MBO, "-", "+");
  const size_t plus = main.find('+');
  if (plus != std::string::npos && plus > 0) main = main.substr(0, plus);
  return main;
}

void CDlDfRec::ComputePowerFactorCharge(const CUserInfoRec& user, CDlChargeTables* tables) {
  // Cleared first, so each early return below leaves the customer without a charge.
  LL = LLDF = 0;
  switch (user.LLQH) {
    // LLLevel is itself the percentage here and in case 2; this case applies it to energy, case 2
    // to money. An energy of 1000 at 5 gives 50.
    case 4:
      LL = user.LLLevel;
      LLDF = RoundAmount(GetPowerFactorEnergy(0) * LL * 0.01, 2);
      return;
    case 2:
      LL = user.LLLevel;
      LLDF = RoundAmount(GetPowerFactorChargeBase() * LL * 0.01, 2);
      return;
    case 1: {
      // Exactly one of the two energies being positive stops the charge with a message. Both at
      // zero passes here and ends at the pf test below.
      if ((BJDL[0] > 0) != (BJDL[1] > 0)) {
        vy::billing::Info(vy::Format("    户号为：%s、卡本号为：%s的用户的无功表\n起数与止数异常，不能计算力率电费！",
                                     HO.c_str(), KO.c_str()));
        return;
      }
      double base = 0;
      const double pf = RoundAmount(ComputePowerFactor(user, base), 2);
      std::vector<CLLiPercentRec> own;
      const std::vector<CLLiPercentRec>* rows = nullptr;
      // Shared rows serve only their own month. Otherwise own holds the loaded rows, and rows
      // points into it until the lookup is done.
      if (tables && tables->month == MT) {
        rows = &tables->AdjustmentRows(user.LLLevel);
      } else {
        own = LoadAdjustmentRows(MT, user.LLLevel);
        rows = &own;
      }
      if (pf < 0.01 || rows->empty()) return;
      const CLLiPercentRec* row = &rows->front();
      // The last row not above pf wins, so rows must ascend by LLI; a pf below them all keeps the
      // first. The small margin lets a pf of 0.9 match a stored 0.9.
      for (const CLLiPercentRec& r : *rows)
        if (r.LLI <= pf + 0.000001) row = &r;
      LL = row->PERC;
      LLDF = RoundAmount(LL * base * 0.01, 2);
      return;
    }
    case 3: {
      const std::string main = MainMeterOf(user);
      double ll = 0;
      // A sub-meter borrows the LL of its main meter and applies it to its own charge base, so the
      // main meter must be computed first. A negative kept sends the search to the stored row; 0
      // means there is no main row.
      int kept = tables && tables->keepSubMeters && tables->month == MT ? KeptMainRow(*tables, main, &ll) : -1;
      if (kept < 0) {
        CDlDfRec m;
        kept = LoadStoredRow(main, MT, m) ? 1 : 0;
        ll = m.LL;
      }
      if (kept == 0) {
        vy::billing::Error(vy::Format("总表“%s”的总表“%s”不存在，无法为其计算力率电费！", HO.c_str(), main.c_str()));
        return;
      }
      LL = ll;
      LLDF = RoundAmount(GetPowerFactorChargeBase() * LL * 0.01, 2);
      return;
    }
    default:
      return;
  }
}
