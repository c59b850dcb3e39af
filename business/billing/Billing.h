// Services of the charge engine beside the charge record's own members:
// the late-fee rates, the rural base price and maintenance fee, and the
// consistency check of charge records against their parts.
#pragma once
#include <functional>
#include <string>

#include "common/StrUtil.h"

// RoundTo, the short way for a zero amount (RoundTo gives +0.0 for both
// signs of zero): most amounts of a part are zero.
inline double RoundAmount(double v, int decimals) { return v == 0 ? 0.0 : RoundTo(v, decimals); }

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
