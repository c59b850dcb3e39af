// The period and filters a collection report asks before it loads: first
// and last day (MMDD within the data year), entering operator, reviewer and,
// for the collection reports, the settlement mode and the collecting bank.
// The rules of its lists, apart from the window.
#pragma once
#include <string>
#include <vector>

#include "platform/sqlserver/Connection.h"

namespace report_period {

// "01" to "12".
std::vector<std::string> MonthItems();
// "  全部", then the four settlement modes: index k+1 is mode k.
std::vector<std::string> ModeItems();
// An empty item, then "NNN name" for every operator but "101".
std::vector<std::string> OperatorItems(vy::sql::Connection* db);

// The first item that begins with prefix; -1 when none.
int IndexStartingWith(const std::vector<std::string>& items, const std::string& prefix);
// The month item of a day text (its first two characters), else the
// calendar month's.
int MonthIndexOf(const std::string& day, int calendarMonth);
// "01" up to the days of the month in the year.
std::vector<std::string> DayItems(int year, int monthIndex);
// The day to select among count days: the remembered one (the last day
// when it lies beyond), else the day of the text (from its third character).
int DayIndexOf(int remembered, const std::string& day, int count);

// The bank is asked only in the collection reports and for bank collection.
bool IsBankEnabled(int mode, int modeIndex);
// The dialog's caption by mode; empty keeps the template's.
std::string Caption(int mode);
// The first three characters of an operator item (empty for none).
std::string OperatorOf(const std::string& item);

}  // namespace report_period
