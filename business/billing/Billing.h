// Services of the charge engine beside the charge record's own members:
// the late-fee rates, the rural base price and maintenance fee, and the
// consistency check of charge records against their parts.
#pragma once
#include <cmath>
#include <functional>
#include <string>

#include "common/StrUtil.h"

// RoundTo(v, decimals), the short way where its result is certain: zero
// (RoundTo gives +0.0 for both signs), and cents of the same nudged value
// whose hundredfold lies clearly off a half. The whole number of cents
// divided by 100 is then the double RoundTo reads back from the printed
// cents, as both round the same fraction to the nearest double.
inline double RoundAmount(double v, int decimals) {
  if (v == 0) return 0.0;
  if (decimals == 2 && std::fabs(v) < 1e6) {
    double nudge = std::fmax(0.0000000001, std::fabs(v) * 1e-15);
    nudge = std::fmin(nudge, 0.05 * std::pow(10.0, -decimals));
    const double x = (v >= 0 ? v + nudge : v - nudge) * 100;
    if (std::fabs(x - std::floor(x) - 0.5) > 1e-6) return std::nearbyint(x) / 100;
  }
  return RoundTo(v, decimals);
}

// The in-year and cross-year daily late-fee rates (per mille) of the
// tariff class from parameter 204; both 0 when no group applies.
void GetLateFeeRates(const std::string& tariffClass, double& inYear, double& crossYear);
// The base price of the class from parameter 200; found is 0 (and the
// result 0) when the class is not listed.
double GetRuralBasePrice(const std::string& tariffClass, int& found);
double GetMaintenanceFeePerKwh(const std::string& tariffClass, double price, int& found);
double GetPriceLessMaintenance(const std::string& tariffClass, double price, int& found);

// Lists the computed records whose parts disagree and, on Yes, rebuilds
// their parts; false when declined or a rebuild could not read the parts.
bool CheckChargeConsistency(bool report, const std::function<void(bool show)>& onBusy = {});
