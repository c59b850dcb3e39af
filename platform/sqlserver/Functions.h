// SQL Server's functions, conversions and the SSCI collation as SQLite user
// functions. All of them read texts as GBK: a double-byte character is one
// character and its trail byte is never taken for an ASCII letter or a
// wildcard.
#pragma once
#include <cmath>
#include <string>
#include <string_view>

struct sqlite3;

#include "platform/sqlserver/Types.h"

namespace vy::sql {

// Registers SSCI, like() and every ss_* function on the connection.
void RegisterFunctions(sqlite3* db);

// SSCI: trailing blanks ignored, single-byte ASCII letters folded, then GBK
// byte order.
int CompareSsci(std::string_view a, std::string_view b);
// The text every SSCI-equal text shares (CompareSsci(a, b) == 0 exactly when
// the keys are equal), for grouping texts outside the engine.
std::string SsciKey(std::string_view s);
// A number as ss_dec(d, s) rounds it for a comparison of decimal arithmetic.
double DecimalForCompare(double d, int s);
// SQL Server's LIKE on GBK texts ('%', '_', [a-c], [^x], optional escape);
// trailing blanks of the value may remain after the pattern.
bool LikeMatch(std::string_view pattern, std::string_view value, int escape = -1);
// Writes of a literal into a column, as the ss_* write coercions do them
// (for values bound before the statement runs). False with SQL Server's
// message in err when the value does not fit.
bool FitText(std::string_view v, size_t n, bool write, bool pad, std::string* out, std::string* err);
bool FitNumeric(std::string_view text, int p, int s, double* out, std::string* err);
bool FitInt(std::string_view text, bool isString, long long* out, std::string* err);
// A number (not a literal's text) written into numeric(p,s), as ss_num does.
bool FitNumericDouble(double d, int p, int s, double* out, std::string* err);
namespace detail {
// The common number, already on the scale within a millionth and well inside
// the precision, without the text detour: false leaves it to the full
// conversion. Inline, because bulk inserts fit each amount they bind.
inline bool FitScaledDouble(double d, int p, int s, double* out) {
  if (s < 0 || s > 9) return false;
  static constexpr double kPow10[] = {1, 1e1, 1e2, 1e3, 1e4, 1e5, 1e6, 1e7, 1e8, 1e9, 1e10, 1e11, 1e12, 1e13, 1e14, 1e15};
  const double x = d * kPow10[s];
  const int ip = p - s < 0 ? 0 : p - s;
  const double limit = ip + s >= 15 ? 1e15 : kPow10[ip + s];
  if (!(std::fabs(x) < 1e15 && std::fabs(x) < limit)) return false;
  // std::round on |x| < 1e15: the truncation is exact there, and the result
  // keeps the sign of x (a negative amount rounding to zero is -0).
  const double t = static_cast<double>(static_cast<long long>(x));
  const double f = x - t;
  const double n = std::copysign(f >= 0.5 ? t + 1 : f <= -0.5 ? t - 1 : t, x);
  if (!(std::fabs(x - n) < 1e-6)) return false;
  *out = n / kPow10[s];
  return true;
}
bool FitBoundNumericSlow(const ColumnType& t, double v, double* out, std::string* err);
}  // namespace detail

// A bound double or text as a bulk insert stores it in a NUMERIC, or a
// CHAR or VARCHAR column: false with the message in err when it does not
// fit. *asIs: the text is stored unchanged (out is not set then).
inline bool FitBoundNumeric(const ColumnType& t, double v, double* out, std::string* err) {
  return detail::FitScaledDouble(v, t.p, t.s, out) || detail::FitBoundNumericSlow(t, v, out, err);
}
inline bool FitBoundText(const ColumnType& t, std::string_view v, std::string* out, bool* asIs, std::string* err) {
  const bool pad = t.kind == ColumnType::Char;
  const size_t n = static_cast<size_t>(t.n);
  *asIs = v.size() == n || (!pad && v.size() < n);
  return *asIs || FitText(v, n, true, pad, out, err);
}

// Rounds a decimal text half away from zero to s decimals; false when it is
// no decimal number.
bool RoundDecimalText(std::string_view text, int s, std::string* out);

}  // namespace vy::sql
