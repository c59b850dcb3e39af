/*
 * Builds the month, day, mode and operator lists of a report's period dialog and turns remembered
 * texts back into list indexes. A stored MMDD day is split in two: MonthIndexOf reads the month,
 * DayItems lists that month's days, and DayIndexOf picks one among their count. An index of -1
 * means no selection.
 */
#include "business/collection/ReportPeriod.h"

#include <algorithm>

#include "common/OprInfo.h"
#include "common/StrUtil.h"
#include "common/TextUtil.h"
#include "platform/text/Gbk.h"

namespace report_period {

std::vector<std::string> MonthItems() {
  std::vector<std::string> items;
  for (int m = 1; m <= 12; ++m) items.push_back(vy::Format("%02d", m));
  return items;
}

std::vector<std::string> ModeItems() { return {"  全部", "0 坐收", "1 走收", "2 银行托收", "3 银行代收"}; }

std::vector<std::string> OperatorItems(vy::sql::Connection* db) {
  std::vector<std::string> items{""};
  std::vector<COprInfo> list;
  LoadOperatorList(list, db, false);
  for (const COprInfo& o : list)
    if (o.m_sOpno != "101") items.push_back(o.m_sOpno + " " + o.m_sName);
  return items;
}

int IndexStartingWith(const std::vector<std::string>& items, const std::string& prefix) {
  for (size_t i = 0; i < items.size(); ++i)
    if (items[i].compare(0, prefix.size(), prefix) == 0) return static_cast<int>(i);
  return -1;
}

// "0315" gives "03", index 2. A text that is too short or names no month falls back to
// calendarMonth, clamped so the index stays within 0 to 11.
int MonthIndexOf(const std::string& day, int calendarMonth) {
  const int i = day.size() >= 2 ? IndexStartingWith(MonthItems(), day.substr(0, 2)) : -1;
  return i >= 0 ? i : std::clamp(calendarMonth, 1, 12) - 1;
}

std::vector<std::string> DayItems(int year, int monthIndex) {
  std::vector<std::string> items;
  if (monthIndex < 0 || monthIndex > 11) return items;
  for (int d = 1; d <= DaysInMonth(year, monthIndex + 1); ++d) items.push_back(vy::Format("%02d", d));
  return items;
}

// With remembered 30 and 28 days the result is 27; with remembered -1, "0331" gives 30 before the
// same cap.
int DayIndexOf(int remembered, const std::string& day, int count) {
  if (count <= 0) return -1;
  int i = remembered >= 0 ? remembered : (day.size() > 2 ? StrToInt(day.substr(2)) - 1 : -1);
  if (i >= count) i = count - 1;
  return i;
}

// Index 3 is "2 银行托收", because the item for all modes takes index 0.
bool IsBankEnabled(int mode, int modeIndex) { return mode != 0 && modeIndex == 3; }

std::string Caption(int mode) {
  if (mode == 1) return "打开电费收取明细表";
  if (mode == 2) return "打开电费收取统计表";
  return std::string();
}

std::string OperatorOf(const std::string& item) { return item.substr(0, std::min<size_t>(3, item.size())); }

}  // namespace report_period
