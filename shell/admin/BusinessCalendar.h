// Reading the business calendar of a year file: the start day of each of the
// twelve business months (SysCsTab Cs=4, CsN 1 to 12) and the year end
// (CsN 13). WriteDefaultCalendar (shell/VyCalendar.h) writes the defaults.
#pragma once
#include <string>
#include <vector>

#include "shell/VyCalendar.h"

class CVyDatabase;

// One calendar row in memory.
struct CMonthRow {
  int CsN = 0;
  std::string CsNa;
  std::string CsVal;
};
using CMonthRowArray = std::vector<CMonthRow>;

// Empties rows and reads every calendar row, ordered by CsN.
void LoadMonthRows(CMonthRowArray& rows, CVyDatabase* db);

// The first day of business month n (clamped to 1..12), or with end its last
// day: the year end for month 12, else the day before the next month's
// start. A missing row gives 0, 0, 0.
void GetBusinessMonthDate(int& year, int& month, int& day, CVyDatabase* db, int n, bool end);
// The same date as eight digits yyyymmdd.
std::string GetBusinessMonthDateText(CVyDatabase* db, int n, bool end);
