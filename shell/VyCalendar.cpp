/*
 * Rewrites a year's calendar in SysCsTab, deleting the old rows and then inserting thirteen new
 * ones.
 */
#include "shell/VyCalendar.h"

#include "common/VyDatabase.h"
#include "platform/text/Gbk.h"

void WriteDefaultCalendar(CVyDatabase* db, int year) {
  static const char* const kNumerals[12] = {"一", "二", "三", "四", "五", "六",
                                            "七", "八", "九", "十", "十一", "十二"};
  if (!db) return;
  db->ExecSQL("Delete From SysCsTab Where CS=4");
  // For year 2024 and n = 3, year * 100 + n is 202403, and the format's 01 completes it to
  // '20240301'.
  for (int n = 1; n <= 12; ++n)
    db->ExecSQL(vy::Format("Insert Into SysCsTab(CS,CSN,CSNA,CSVAL) Values(4,%d,'%s月起始日','%d01')", n,
                           kNumerals[n - 1], year * 100 + n));
  db->ExecSQL(vy::Format("Insert Into SysCsTab(CS,CSN,CSNA,CSVAL) Values(4,13,'十二月结束日','%d1231')", year));
}
