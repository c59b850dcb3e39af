/*
 * Reads the business calendar from SysCsTab, as a whole or one date at a time. Only start days and
 * the year end are stored, so the last day of months 1 to 11 is worked out from the next start.
 * Nothing is cached: each date asked for is a new query.
 */
#include "shell/admin/BusinessCalendar.h"

#include <cstdio>

#include "common/StrUtil.h"
#include "common/TextUtil.h"
#include "common/VyDatabase.h"
#include "common/VyDbRd.h"
#include "platform/text/Gbk.h"

void LoadMonthRows(CMonthRowArray& rows, CVyDatabase* db) {
  rows.clear();
  if (!db) return;
  CVyDbRd rs(1, 0, 2, db);
  if (!rs.OpenSql("Select CSN,RTrim(CsNa),RTrim(CsVal) From SysCsTab Where CS=4 Order By CSN")) return;
  for (; rs.IsOpen() && !rs.IsEOF(); rs.MoveNext()) rows.push_back({rs.m_nValues[0], rs.m_sValues[0], rs.m_sValues[1]});
}

namespace {
void ReadRow(int& year, int& month, int& day, CVyDatabase* db, int csn) {
  year = month = day = 0;
  if (!db) return;
  const std::string text = GetSqlString(db, vy::Format("Select RTrim(CsVal) From SysCsTab Where CS=4 And Csn=%d", csn));
  // A partly read date is dropped whole, so year 0 is enough to tell a missing one.
  if (std::sscanf(text.c_str(), "%4d%2d%2d", &year, &month, &day) != 3) year = month = day = 0;
}
}  // namespace

void GetBusinessMonthDate(int& year, int& month, int& day, CVyDatabase* db, int n, bool end) {
  if (n < 1) n = 1;
  if (n > 12) n = 12;
  if (!end) return ReadRow(year, month, day, db, n);
  if (n == 12) return ReadRow(year, month, day, db, 13);
  ReadRow(year, month, day, db, n + 1);
  if (year == 0) return;
  if (--day > 0) return;
  // A next start of 20260301 leaves day 0, so the month steps back to 2 and the day becomes 28.
  if (--month < 1) {
    month = 12;
    --year;
  }
  day = DaysInMonth(year, month);
}

std::string GetBusinessMonthDateText(CVyDatabase* db, int n, bool end) {
  int y, m, d;
  GetBusinessMonthDate(y, m, d, db, n, end);
  // The blanks of the padding become zeros: "2026 1 5" gives "20260105", and a missing date
  // "00000000".
  return StrReplace(vy::Format("%4d%2d%2d", y, m, d), " ", "0");
}
