// The late fee of a customer-month: its rates per tariff class, the day
// from which it runs and the fee up to the settlement date.
#include <cstdlib>

#include "business/billing/Billing.h"
#include "business/model/DlDfRec.h"
#include "business/model/DlRecBase.h"
#include "common/StrUtil.h"
#include "common/TextUtil.h"
#include "platform/text/Gbk.h"

namespace {
// Keeps empty pieces: "a;;b" gives three, and an empty text gives one empty piece.
std::vector<std::string> Split(const std::string& s, char d) {
  std::vector<std::string> out;
  size_t from = 0;
  for (;;) {
    const size_t at = s.find(d, from);
    out.push_back(s.substr(from, at == std::string::npos ? std::string::npos : at - from));
    if (at == std::string::npos) return out;
    from = at + 1;
  }
}
}  // namespace

// With the parameter "1;2:A;B,3;4", classes A and B get 1 and 2, and other classes get 3 and 4.
// The first matching group wins; a malformed one ends the search with both rates 0.
void GetLateFeeRates(const std::string& tariffClass, double& inYear, double& crossYear) {
  inYear = crossYear = 0;
  const CDlParams& p = DlRecParams();
  if (p.m_sParams.size() < 5) return;
  const std::vector<std::string> groups = Split(p.m_sParams[4], ',');
  for (size_t g = 0; g < groups.size(); ++g) {
    const size_t colon = groups[g].find(':');
    const std::string rates = groups[g].substr(0, colon);
    const std::string list = colon == std::string::npos ? std::string() : groups[g].substr(colon + 1);
    const std::vector<std::string> r = Split(rates, ';');
    if (r.size() != 2) return;
    bool applies = false;
    if (list.empty()) {
      // A group without a class list applies to all classes, so it is accepted only in last place.
      if (g + 1 != groups.size()) return;
      applies = true;
    } else {
      // The added semicolons make whole names match: class 1 is not found in "11;12".
      applies = (";" + list + ";").find(";" + tariffClass + ";") != std::string::npos;
    }
    if (applies) {
      inYear = StrToDouble(r[0]), crossYear = StrToDouble(r[1]);
      return;
    }
  }
}

void CDlDfRec::ComputeLateFee(double inYear, double crossYear) {
  FL = SZN = 0;
  int year = StrToInt(MT.substr(0, 4)), month = MT.size() >= 6 ? StrToInt(MT.substr(4, 2)) : 0;
  int day = StrToInt(T[1]) + DlIntParam(17);
  if (month < 1 || month > 12) return;
  // Carries surplus days into later months: MT 202401 with day 35 becomes 20240204.
  while (day > DaysInMonth(year, month)) {
    day -= DaysInMonth(year, month);
    if (++month > 12) month = 1, ++year;
  }
  T[3] = vy::Format("%08d", year * 10000 + month * 100 + day);
  // No settlement date, or one not after the start date, leaves FL and SZN at 0.
  if (T[2].empty() || std::atol(T[3].c_str()) >= std::atol(T[2].c_str())) return;
  FL = T[3].substr(0, 4) == T[2].substr(0, 4) ? inYear : crossYear;
  SZN = GetLateFee();
}

double CDlDfRec::GetLateFee() const {
  const int days = DaysBetween(T[3], T[2], false);
  if (days < 1) return 0;
  // FL is per thousand per day: a total of 200 at FL 2 over 10 days gives 4.00.
  return RoundTo(GetChargeTotal() * FL * days * 0.001, 2);
}
