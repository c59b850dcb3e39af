// The list rules of the report period dialog.
#include <gtest/gtest.h>

#include "business/collection/ReportPeriod.h"
#include "tests/business/model/BusinessFixture.h"

namespace rp = report_period;

namespace {

TEST(ReportPeriod, MonthsAndDays) {
  EXPECT_EQ(rp::MonthIndexOf("0105", 7), 0);
  EXPECT_EQ(rp::MonthIndexOf("1399", 7), 6);  // no such month: the calendar month
  EXPECT_EQ(rp::MonthIndexOf("", 12), 11);
  EXPECT_EQ(rp::DayItems(2024, 1).size(), 29u);
  EXPECT_EQ(rp::DayItems(2026, 1).size(), 28u);
  EXPECT_TRUE(rp::DayItems(2026, -1).empty());
  struct Case {
    int remembered;
    const char* day;
    int count, expect;
  } cases[] = {
      {-1, "0105", 31, 4},   // the day of the text
      {29, "0130", 28, 27},  // the 30th chosen before February: its last day
      {3, "0120", 31, 3},    // the remembered choice holds
      {-1, "0131", 30, 29},  // the text's day beyond the month
      {-1, "01", 31, -1},    // no day in the text
      {5, "0105", 0, -1},    // no month chosen
  };
  for (const Case& c : cases) EXPECT_EQ(rp::DayIndexOf(c.remembered, c.day, c.count), c.expect) << c.day;
}

TEST(ReportPeriod, ModesBankAndCaptions) {
  EXPECT_EQ(rp::ModeItems()[3], "2 银行托收");
  EXPECT_FALSE(rp::IsBankEnabled(0, 3));
  EXPECT_TRUE(rp::IsBankEnabled(1, 3));
  EXPECT_TRUE(rp::IsBankEnabled(2, 3));
  EXPECT_FALSE(rp::IsBankEnabled(1, 4));
  EXPECT_EQ(rp::Caption(1), "打开电费收取明细表");
  EXPECT_EQ(rp::Caption(2), "打开电费收取统计表");
  EXPECT_EQ(rp::Caption(0), "");
  EXPECT_EQ(rp::OperatorOf("102 张三"), "102");
  EXPECT_EQ(rp::OperatorOf(""), "");
}

class ReportPeriodOperators : public BusinessTest {};

TEST_F(ReportPeriodOperators, EveryOperatorButTheAdministratorAfterAnEmptyItem) {
  Exec("DELETE FROM OPR");
  for (const char* sql : {"INSERT INTO OPR(OPNO,NA) VALUES('101','管理员')", "INSERT INTO OPR(OPNO,NA) VALUES('103','李四')",
                          "INSERT INTO OPR(OPNO,NA) VALUES('102','张三')"})
    Exec(sql);
  const std::vector<std::string> items = rp::OperatorItems(&db());
  EXPECT_EQ(items, (std::vector<std::string>{"", "102 张三", "103 李四"}));
  EXPECT_EQ(rp::IndexStartingWith(items, ""), 0);
  EXPECT_EQ(rp::IndexStartingWith(items, "103"), 2);
  EXPECT_EQ(rp::IndexStartingWith(items, "109"), -1);
}

}  // namespace
