// The split of a customer-month's energy over its tariff shares, the levy,
// the rural maintenance fee, the basic charge and the fixed other fee.
#include <cmath>
#include <string_view>

#include "business/billing/Billing.h"
#include "business/model/DlDfRec.h"
#include "business/model/DlParamTables.h"
#include "business/model/DlRecBase.h"
#include "business/model/UserInfoRec.h"
#include "common/StrUtil.h"

namespace {
// A missing parameter reads as 0, so a price or fee that is not set up charges nothing.
double RealParam(int pos) {
  const CDlParams& p = DlRecParams();
  return pos >= 0 && pos < static_cast<int>(p.m_dParams.size()) ? p.m_dParams[pos] : 0.0;
}
std::string TextParam(int pos) {
  const CDlParams& p = DlRecParams();
  return pos >= 0 && pos < static_cast<int>(p.m_sParams.size()) ? p.m_sParams[pos] : std::string();
}
// The same without a copy, for a look at its digits.
std::string_view TextParamView(int pos) {
  const CDlParams& p = DlRecParams();
  return pos >= 0 && pos < static_cast<int>(p.m_sParams.size()) ? std::string_view(p.m_sParams[pos]) : std::string_view();
}
}  // namespace

int CDlDfRec::GetLevyEnergyBase() const {
  // The digits '0' to '4' the parameter holds, read in one pass.
  unsigned digits = 0;
  for (char c : TextParamView(3))
    if (c >= '0' && c <= '4') digits |= 1u << (c - '0');
  // With "014" the base is TZDL + FeDL + BJDL; ZBDL is the term subtracted, and a negative total
  // becomes 0.
  int l = 0;
  if (digits & 1u) l += TZDL[0];
  if (digits & 2u) l += FeDL[0];
  if (digits & 4u) l += CuDL[0];
  if (digits & 8u) l -= ZBDL[0];
  if (digits & 16u) l += BJDL[0];
  return l < 0 ? 0 : l;
}

void CDlDfRec::SplitByTariffClass(CUserInfoRec& user, const std::vector<CElPriceRec>& prices,
                                  std::vector<CDlDfPerRec>& parts, const CUserInfoRec* valid) {
  // The caller's user is overwritten with the data valid for the month. Without a ready copy it is
  // loaded into v first, so a failed load leaves user as it was.
  if (valid) {
    user = *valid;
  } else {
    CUserInfoRec v(user);
    if (v.LoadForMonth(MT, HO)) user = v;
  }
  user.ZeroMissingNumbers();
  // Room for the expanded energies, set whole by each expansion.
  thread_local std::vector<int> energies;
  const bool expanded = ExpandCompositeTariff(user, JFDL, prices, energies);
  const int n = DlPartCount();
  // Sized after the expansion, because SplitParts indexes all three lists up to DlPartCount
  // without checking.
  user.DJCL.resize(n), user.DLPer.resize(n), user.DJJPer.resize(n);
  SplitParts(user, prices, expanded ? &energies : nullptr, parts);
}

// Splits without altering the customer. It returns false, with parts untouched, when the data
// would need filling, resizing or expansion; SplitByTariffClass does that work.
bool CDlDfRec::SplitByTariffClassInPlace(const CUserInfoRec& valid, const std::vector<CElPriceRec>& prices,
                                         std::vector<CDlDfPerRec>& parts) {
  const size_t n = static_cast<size_t>(DlPartCount());
  if (valid.DJCL.size() != n || valid.DLPer.size() != n || valid.DJJPer.size() != n || valid.HasMissingNumbers() ||
      HasCompositeTariff(valid, prices))
    return false;
  SplitParts(valid, prices, nullptr, parts);
  return true;
}

void CDlDfRec::SplitParts(const CUserInfoRec& user, const std::vector<CElPriceRec>& prices,
                          const std::vector<int>* energies, std::vector<CDlDfPerRec>& parts) {
  parts.clear();
  const int levy = GetLevyEnergyBase();
  const int n = DlPartCount();
  const int loss = CuDL[0] + FeDL[0];
  parts.reserve(n);
  // A part's levy share waits in its DJDL until the share's percentage
  // applies; the percentages are read again from the same shares.
  int sumDl = 0, sumLevy = 0, sumLoss = 0;
  for (int i = 0; i < n; ++i) {
    if (user.DJCL[i].empty() || user.DLPer[i] <= 0) continue;
    // Made in place: a part has no move, and the room is there.
    CDlDfPerRec& p = parts.emplace_back();
    p.DJCL = p.ClassName = user.DJCL[i];
    // Integer division truncates each share: JFDL 101 at 60 and 40 percent gives 60 and 40, one
    // short.
    p.DL = energies ? (*energies)[i] : user.DLPer[i] * JFDL / 100;
    p.BhDL = loss * user.DLPer[i] / 100;
    p.DJDL = user.DLPer[i] * levy / 100;
    sumDl += p.DL, sumLoss += p.BhDL, sumLevy += p.DJDL;
  }
  // The last part takes what truncation left over, 41 in that example, so the parts add up to the
  // whole. It also takes the gap when the shares do not total 100.
  if (!parts.empty()) {
    parts.back().DL += JFDL - sumDl;
    parts.back().BhDL += loss - sumLoss;
    parts.back().DJDL += levy - sumLevy;
  }
  const double levyPrice = RealParam(0), maintenance = RealParam(2);
  DJDL = 0, DLDF = DJDF = DYDL = BhDF = 0;
  // Skipped shares have no part, so share runs ahead of i. Its skip test must match the one in the
  // first loop, or DJJPer would be read from the wrong share.
  for (size_t i = 0, share = 0; i < parts.size(); ++i, ++share) {
    CDlDfPerRec& p = parts[i];
    while (user.DJCL[share].empty() || user.DLPer[share] <= 0) ++share;
    // Applied only after the remainder is settled; 200 at 50 percent leaves 100. The record's DJDL
    // sums these reduced values, not the full levy base.
    p.DJDL = user.DJJPer[share] * p.DJDL / 100;
    p.DJDF = RoundAmount(p.DJDL * levyPrice, 2);
    p.Price = LookUpTariffPrice(p.DJCL, p.DL, prices);
    p.DF = RoundAmount(p.DL * p.Price, 2);
    p.BhDF = RoundAmount(p.BhDL * p.Price, 2);
    p.DYDL = 0;
    // For DNFS 4 the maintenance fee is contained in the price and comes out of DF. For DNFS 3 it
    // is charged on top and DF stays whole.
    if (user.DNFS == 4) {
      int found = 0;
      const double f = GetMaintenanceFeePerKwh(p.DJCL, p.Price, found);
      p.DYDL = RoundAmount(p.DL * f, 2);
      p.DF -= p.DYDL;
      p.BhDF -= RoundAmount(p.BhDL * f, 2);
    } else if (user.DNFS == 3) {
      p.DYDL = RoundAmount(p.DL * maintenance, 2);
    }
    DJDL += p.DJDL;
    DLDF += p.DF, DJDF += p.DJDF, DYDL += p.DYDL, BhDF += p.BhDF;
  }
}

// Billed on capacity: ZB 315 at a price of 20 gives 6300. A ZB below parameter 14 leaves the
// charge at 0.
void CDlDfRec::ComputeBasicCharge(const CUserInfoRec& user) {
  JBDF = 0;
  if (user.DNFS != 5 && (user.CCI == 0 || user.CCI == 2 || user.CCI == 3) && user.ZB >= DlIntParam(14))
    JBDF = RoundAmount(user.ZB * RealParam(1), 2);
}

void CDlDfRec::ApplyFixedFee(const CUserInfoRec& user) {
  // An amount already in QTDF is kept; the customer's fixed fee only fills a zero.
  if (std::fabs(QTDF) < 0.00001) QTDF = user.GDF;
}

double GetRuralBasePrice(const std::string& tariffClass, int& found) {
  found = 0;
  const std::string text = TextParam(0);
  // Entries end at ';' and the price follows the last colon: in "A:B:0.35;" class A gives 0.35.
  // found tells a missing class from a price of 0.
  const size_t at = text.find(tariffClass + ":");
  if (tariffClass.empty() || at == std::string::npos) return 0.0;
  found = 1;
  std::string group = text.substr(at + tariffClass.size() + 1);
  group = group.substr(0, group.find(';'));
  const size_t colon = group.rfind(':');
  return StrToDouble(colon == std::string::npos ? group : group.substr(colon + 1));
}

double GetMaintenanceFeePerKwh(const std::string& tariffClass, double price, int& found) {
  const double base = GetRuralBasePrice(tariffClass, found);
  if (!found) return 0.0;
  const double fee = RealParam(2);
  // The fee is limited to what the price leaves above the base. With a base of 0.4 and a fee of
  // 0.1, a price of 0.55 yields 0.1 and a price of 0.45 yields 0.05.
  return price - fee - base >= -0.00001 ? fee : price - base;
}

double GetPriceLessMaintenance(const std::string& tariffClass, double price, int& found) {
  // A class without a base price has no fee to take off and keeps its full price.
  return price - GetMaintenanceFeePerKwh(tariffClass, price, found);
}
