/*
 * Checks the business calendar, which is kept as 13 rows of SysCsTab with Cs=4: the starts of the
 * twelve months and then the end of the year. The tests read month starts and ends from those
 * rows, then change single dates through CBusinessMonthRules. A change has to pass the date rules
 * and the modules of the application before it reaches the database.
 */
#include "shell/admin/BusinessCalendar.h"
#include "shell/admin/BusinessMonth.h"
#include "tests/shell/admin/AdminFixture.h"

using CalendarTest = AdminTest;

TEST_F(CalendarTest, DefaultCalendarAndMonthEnds) {
  CMonthRowArray rows;
  LoadMonthRows(rows, Db());
  ASSERT_EQ(13u, rows.size());
  EXPECT_EQ("一月起始日", rows[0].CsNa);
  EXPECT_EQ("十一月起始日", rows[10].CsNa);
  EXPECT_EQ("十二月结束日", rows[12].CsNa);
  for (int n = 1; n <= 12; ++n) EXPECT_EQ(vy::Format("2026%02d01", n), GetBusinessMonthDateText(Db(), n, false));
  EXPECT_EQ("20261231", GetBusinessMonthDateText(Db(), 12, true));
  // A month ends on the day before the next one starts, here the day before 20260301.
  EXPECT_EQ("20260228", GetBusinessMonthDateText(Db(), 2, true));
  EXPECT_EQ("20260331", GetBusinessMonthDateText(Db(), 3, true));
  // Month numbers are held within 1 to 12.
  EXPECT_EQ("20260101", GetBusinessMonthDateText(Db(), 0, false));
  EXPECT_EQ("20261231", GetBusinessMonthDateText(Db(), 13, true));

  Exec(Db(), {"Update SysCsTab Set CsVal='20260326' Where Cs=4 And CsN=4",
              "Update SysCsTab Set CsVal='20260101' Where Cs=4 And CsN=2",
              "Update SysCsTab Set CsVal='20270105' Where Cs=4 And CsN=13"});
  // April now starts on 20260326, so March ends on the 25th.
  EXPECT_EQ("20260325", GetBusinessMonthDateText(Db(), 3, true));
  // February was moved to 20260101, so the end of January falls back into the previous year.
  EXPECT_EQ("20251231", GetBusinessMonthDateText(Db(), 1, true));
  // December has no following month; its end is row 13 itself, with no day taken off.
  EXPECT_EQ("20270105", GetBusinessMonthDateText(Db(), 12, true));
  int y, m, d;
  GetBusinessMonthDate(y, m, d, Db(), 4, false);
  EXPECT_EQ(2026, y);
  EXPECT_EQ(3, m);
  EXPECT_EQ(26, d);
}

TEST_F(CalendarTest, MonthDateRules) {
  struct Case {
    int index;
    const char* date;
    bool saved;
    const char* message;  // nullptr: none
  };
  // The index counts from 0, so 1 is February, stored as CsN=2, and 12 is the end of the year.
  // Dates must rise strictly: March at 20260201 is refused because it equals the start of
  // February. Indexes 13 and -1 lie outside the rows and are refused silently.
  const Case cases[] = {
      {0, "20251226", true, nullptr},  // January may start in the previous year
      {12, "20270105", true, nullptr},  // the year may end in the next one
      {2, "20260220", true, nullptr},   // later than February's start
      {1, "20250201", false, "所设置的年份无效!"},
      {0, "20241226", false, "所设置的年份无效!"},
      {12, "20281231", false, "所设置的年份无效!"},
      {1, "20260230", false, "设置无效\n2026年2月份的有效时期范围是1日～28日"},
      {1, "20260200", false, "设置无效\n2026年2月份的有效时期范围是1日～28日"},
      {1, "20261301", false, "设置无效\n2026年13月份的有效时期范围是1日～-1日"},
      {2, "2026031", false, "设置无效,时期应为8位数字!"},
      {2, "2026 301", false, "设置无效,时期应为8位数字!"},
      {2, "20260301", false, nullptr},  // unchanged
      {3, "20260501", false, "设置无效\n本月份起始日已大于或等于所设置的下月起始!"},
      {2, "20260201", false, "设置无效\n本月份起始日已小于或等于上月起始日!"},
      {2, "20260115", false, "设置无效\n本月份起始日已小于或等于上月起始日!"},
      {11, "20261231", false, "设置无效\n12月份起始日已大于或等于所设置的年终日!"},
      {12, "20261201", false, "设置无效\n12月结束日已小于或等于12月份起始日!"},
      {13, "20261201", false, nullptr},
      {-1, "20261201", false, nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(vy::Format("%d %s", c.index, c.date));
    // Puts the default dates back, since an earlier case may have saved a change that would shift
    // the limits of this one.
    WriteDefaultCalendar(Db(), 2026);
    vy::test::Messages().Clear();
    if (c.message) vy::test::Messages().Push(vy::ui::Answer::Ok);
    CBusinessMonthRules rules(Db(), 2026);
    rules.Load();
    EXPECT_EQ(c.saved, rules.CheckAndSave(c.index, c.date));
    if (c.message) {
      // Comparing the whole list also proves that a refusal shows one message and not several.
      EXPECT_EQ(std::vector<std::string>{c.message}, vy::test::Messages().Texts());
    } else {
      EXPECT_TRUE(vy::test::Messages().Texts().empty());
    }
    if (c.saved) {
      // A saved date must be both in the loaded rows and in the table, where CsN is one more than
      // the index.
      EXPECT_EQ(c.date, rules.m_rows[c.index].CsVal);
      EXPECT_EQ(c.date, GetSqlString(Db(), vy::Format("Select RTrim(CsVal) From SysCsTab Where Cs=4 And CsN=%d",
                                                      c.index + 1)));
    }
  }
}

namespace {
class RefusingModule : public CVyDataType {
 public:
  bool CheckMonthChange(int month, const std::string& newDate, const std::string& oldDate) override {
    // Keeps the arguments as one text, so the test can check the month number and the order of new
    // and old date.
    asked = vy::Format("%d %s %s", month, newDate.c_str(), oldDate.c_str());
    return false;
  }
  void ApplyMonthChange(int, const std::string&, const std::string&) override { applied = true; }
  std::string asked;
  bool applied = false;
};
}  // namespace

TEST_F(CalendarTest, ModuleMayRefuseAChange) {
  auto* module = new RefusingModule;
  app_->AddModule(module, nullptr);
  CBusinessMonthRules rules(Db(), 2026);
  rules.Load();
  // Index 4 is May. The 3rd lies between the starts of April and June, so the date rules accept it
  // and the decision reaches the module.
  EXPECT_FALSE(rules.CheckAndSave(4, "20260503"));
  EXPECT_EQ("5 20260503 20260501", module->asked);
  EXPECT_FALSE(module->applied);
  EXPECT_EQ("20260501", rules.m_rows[4].CsVal);
  EXPECT_EQ("20260501", GetBusinessMonthDateText(Db(), 5, false));
}
