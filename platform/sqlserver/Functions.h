// SQL Server's functions, conversions and the SSCI collation as SQLite user
// functions. All of them read texts as GBK: a double-byte character is one
// character and its trail byte is never taken for an ASCII letter or a
// wildcard.
#pragma once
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
// A bound double or text as a bulk insert stores it in a NUMERIC, or a
// CHAR or VARCHAR column: false with the message in err when it does not
// fit. *asIs: the text is stored unchanged (out is not set then).
bool FitBoundNumeric(const ColumnType& t, double v, double* out, std::string* err);
bool FitBoundText(const ColumnType& t, std::string_view v, std::string* out, bool* asIs, std::string* err);

// Rounds a decimal text half away from zero to s decimals; false when it is
// no decimal number.
bool RoundDecimalText(std::string_view text, int s, std::string* out);

}  // namespace vy::sql
