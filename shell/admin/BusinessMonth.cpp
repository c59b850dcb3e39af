/*
 * Checks a new calendar date and, once it passes, offers it to the application and stores it. The
 * checks go from the form of the text to year, day and neighbouring rows, and the first that fails
 * ends the call. Load must have filled the rows before, as the neighbours are taken from memory.
 */
#include "shell/admin/BusinessMonth.h"

#include <cstdio>

#include "common/SqlQuote.h"
#include "common/TextUtil.h"
#include "common/VyDatabase.h"
#include "platform/text/Gbk.h"
#include "platform/ui/Message.h"
#include "shell/VyApp.h"

namespace {
void Refuse(const std::string& text) { vy::ui::MessageBox(text); }
}  // namespace

const CMonthRow* CBusinessMonthRules::FindRow(int csn) const {
  // Searched by CsN and not by position, since a missing row shifts those behind it.
  for (const CMonthRow& r : m_rows)
    if (r.CsN == csn) return &r;
  return nullptr;
}

bool CBusinessMonthRules::CheckAndSave(int index, const std::string& date) {
  if (index < 0 || index >= static_cast<int>(m_rows.size())) return false;
  CMonthRow& row = m_rows[index];
  // Only digits: the stored dates are compared as eight-digit texts.
  if (date.size() != 8 || !IsAllDigits(date)) {
    Refuse("设置无效,时期应为8位数字!");
    return false;
  }
  if (date == row.CsVal) return false;
  int y = 0, m = 0, d = 0;
  std::sscanf(date.c_str(), "%4d%2d%2d", &y, &m, &d);

  const int csn = row.CsN;
  // For data year 2026, row 1 may lie in 2025 or 2026, rows 2 to 12 only in 2026, and the year end
  // in 2026 or 2027.
  const int low = csn <= 1 ? m_nYear - 1 : m_nYear;
  const int high = csn >= 13 ? m_nYear + 1 : m_nYear;
  if (y < low || y > high) {
    Refuse("所设置的年份无效!");
    return false;
  }
  const int days = DaysInMonth(y, m);
  if (d < 1 || d > days) {
    Refuse(vy::Format("设置无效\n%d年%d月份的有效时期范围是1日～%d日", y, m, days));
    return false;
  }
  if (csn >= 13) {
    const CMonthRow* december = FindRow(12);
    // Eight-digit texts sort like dates, so a text comparison is enough. A neighbour that is
    // missing is not compared.
    if (december && date <= december->CsVal) {
      Refuse("设置无效\n12月结束日已小于或等于12月份起始日!");
      return false;
    }
  } else {
    const CMonthRow* next = FindRow(csn + 1);
    if (next && date >= next->CsVal) {
      Refuse(csn == 12 ? "设置无效\n12月份起始日已大于或等于所设置的年终日!"
                       : "设置无效\n本月份起始日已大于或等于所设置的下月起始!");
      return false;
    }
    // A month starting on or before the previous one's start would leave
    // the previous month without days.
    const CMonthRow* previous = FindRow(csn - 1);
    if (previous && date <= previous->CsVal) {
      Refuse("设置无效\n本月份起始日已小于或等于上月起始日!");
      return false;
    }
  }
  if (!SaveMonthDate(csn, date, row.CsVal)) return false;
  // Changed only after the save, which still needs the old date and may be refused.
  row.CsVal = date;
  return true;
}

bool CBusinessMonthRules::SaveMonthDate(int csn, const std::string& newDate, const std::string& oldDate) {
  if (CVyApp* app = GetApp()) {
    // Asked before anything is applied, so a refusal leaves the application, the database and the
    // row as they were.
    if (!app->CheckMonthChange(csn, newDate, oldDate)) return false;
    app->ApplyMonthChange(csn, newDate, oldDate);
  }
  if (m_pDb)
    m_pDb->ExecSQL(vy::Format("Update SysCsTab Set CsVal='%s' Where CS=4 And Csn=%d", SqlQuote(newDate).c_str(), csn));
  return true;
}
