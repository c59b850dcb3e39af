// A bound number fitted into numeric(p,s) without the text detour gives the
// very value (to the bit, the sign of a zero included) the rounding by
// std::round gave, and hands the same numbers to the full conversion.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <random>
#include <vector>

#include "platform/sqlserver/Functions.h"

namespace vy::sql::test {
namespace {

bool Reference(double d, int p, int s, double* out) {
  if (s < 0 || s > 9) return false;
  static const double pow10[] = {1, 1e1, 1e2, 1e3, 1e4, 1e5, 1e6, 1e7, 1e8, 1e9, 1e10, 1e11, 1e12, 1e13, 1e14, 1e15};
  double x = d * pow10[s];
  int ip = p - s < 0 ? 0 : p - s;
  double limit = ip + s >= 15 ? 1e15 : pow10[ip + s];
  if (std::fabs(x) < 1e15 && std::fabs(x) < limit) {
    double n = std::round(x);
    if (std::fabs(x - n) < 1e-6) {
      *out = n / pow10[s];
      return true;
    }
  }
  return false;
}

bool SameBits(double a, double b) { return std::memcmp(&a, &b, sizeof a) == 0; }

TEST(FitDoubleTest, ScaledNumbersFitAsTheRoundingDid) {
  std::mt19937_64 rng(57);
  std::vector<double> values = {0.0, -0.0, 1e-9, -1e-9, 0.5, -0.5, 2.5, -2.5, 0.49999999999999994, -0.49999999999999994,
                                0.1 + 0.2, 12.345, -12.345, 999999999.99, -999999999.99, 1e15, -1e15, 99999999999999.9,
                                std::numeric_limits<double>::quiet_NaN(), std::numeric_limits<double>::infinity(),
                                -std::numeric_limits<double>::infinity(), std::numeric_limits<double>::denorm_min()};
  std::uniform_real_distribution<double> unit(-1, 1);
  for (int k = 0; k < 200000; ++k) {
    const double cents = std::floor(unit(rng) * 1e9) / 100;            // an amount on the cent
    const double off = unit(rng) * std::pow(10.0, -static_cast<int>(rng() % 12));  // and a little off it
    values.push_back(cents);
    values.push_back(cents + off);
    values.push_back(unit(rng) * std::pow(10.0, static_cast<int>(rng() % 17)));
    values.push_back(static_cast<double>(static_cast<long long>(rng() % 2000000) - 1000000) + 0.5);
  }
  long long wrong = 0;
  for (double v : values)
    for (const auto& [p, s] : {std::pair{14, 2}, {12, 2}, {4, 2}, {18, 0}, {9, 0}, {15, 6}, {18, 9}, {5, 10}, {38, 4}}) {
      double want = 7, got = 7;
      const bool r = Reference(v, p, s, &want), g = detail::FitScaledDouble(v, p, s, &got);
      if ((r != g || (r && !SameBits(want, got))) && ++wrong <= 5)
        ADD_FAILURE() << v << " numeric(" << p << "," << s << "): " << r << " " << want << " / " << g << " " << got;
    }
  EXPECT_EQ(wrong, 0);
}

// The numbers off the scale, too large or not finite still go through the
// full conversion: rounded there, or refused with the overflow message.
TEST(FitDoubleTest, OtherNumbersTakeTheFullConversion) {
  ColumnType t;
  t.kind = ColumnType::Numeric;
  t.p = 6, t.s = 2;
  double out = 0;
  std::string err;
  EXPECT_TRUE(FitBoundNumeric(t, 12.345, &out, &err));
  EXPECT_DOUBLE_EQ(out, 12.35);
  EXPECT_TRUE(FitBoundNumeric(t, -0.004, &out, &err));
  EXPECT_EQ(out, 0.0);
  for (double v : {12345.0, std::numeric_limits<double>::infinity(), std::numeric_limits<double>::quiet_NaN()}) {
    err.clear();
    EXPECT_FALSE(FitBoundNumeric(t, v, &out, &err)) << v;
    EXPECT_EQ(err, "Arithmetic overflow error converting numeric to data type numeric.") << v;
  }
}

}  // namespace
}  // namespace vy::sql::test
