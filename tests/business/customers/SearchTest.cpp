/*
 * Checks which customer versions a search returns, by kind, value and state, over the whole
 * register and for one month. The fixture enters three customers with four versions, and its two
 * helpers turn a result into one text such as "000001.1;", number and version, so that content and
 * order are compared together. Further cases refuse operator conditions that are more than a
 * condition, and find and repair inconsistent customers.
 */
#include <gtest/gtest.h>

#include "tests/business/customers/CustomersFixture.h"

namespace {

class SearchTest : public CustomersTest {
 protected:
  // Version 0 of 000001 runs from 202601 to 202603 and version 1 from 202604 on, so a month picks
  // one of them. 000003 has state 0 and no start month. The expected results below depend on these
  // values.
  void SetUp() override {
    CustomersTest::SetUp();
    AddCustomer("000001", "0100101", 0, 6, "202601", "202603", "DJCL0,DFJS,TSBank,ADR,TELNO,BH001",
                "'01','0','01','城南路1号','5551','A1'");
    AddCustomer("000001", "0100101", 1, 1, "202604", "", "DJCL0,DFJS,TSBank,ADR,TELNO,BH101",
                "'10','2','01','城南路1号','5551','A1'");
    AddCustomer("000002", "0100102", 0, 1, "202601", "", "DJCL1,DFJS,TSBank,MBO,BH010",
                "'02','2','02','000001,000003','M9'");
    AddCustomer("000003", "0100201", 0, 0, "", "", "DJCL0,DFJS", "'03','1'");
    Exec("Update UserInfo Set HA='张三' Where HO='000001'");
    Exec("Update UserInfo Set HA='李四' Where HO='000002'");
    Exec("Update UserInfo Set HA='王''五' Where HO='000003'");
  }
  // State -1 means any state. An empty text means that nothing was found.
  std::string Find(int kind, const std::string& value, int state = -1) {
    std::vector<std::string> hos;
    std::vector<int> versions;
    CUserInfoRec u;
    const int n = u.FindCustomers(kind, value, state, hos, versions);
    std::string out;
    for (int i = 0; i < n; ++i) out += vy::Format("%s.%d;", hos[i].c_str(), versions[i]);
    return out;
  }
  std::string ForMonth(const std::string& month, int kind, const std::string& value, int state = -1) {
    std::vector<CUserInfoRec> list;
    std::string out;
    // The call stands in the loop's initializer, so it runs once and has filled the list before
    // the first entry is read.
    for (int i = 0, n = CUserInfoRec::FindCustomersForMonth(month, kind, value, state, list); i < n; ++i)
      out += vy::Format("%s.%d;", list[i].HO.c_str(), list[i].BCl);
    return out;
  }
};

// Kind 11 takes book, payment kind and bank separated by dots, and an empty book matches any: ".2"
// finds both versions with DFJS 2. Bank "09" does not exclude 000003, whose DFJS is 1. Kind 13 is
// a free condition and ignores the state: 000003 with state 0 is found although 1 is asked for.
TEST_F(SearchTest, KindsAndValues) {
  struct Case {
    int kind;
    const char* value;
    int state;
    const char* found;
  } cases[] = {
      {0, "00000", -1, "000001.0;000001.1;000002.0;000003.0;"},
      {0, "000001", 1, "000001.1;"},
      {1, "000002", -1, "000002.0;"},
      {2, "01002", -1, "000003.0;"},
      {5, "三", -1, "000001.0;000001.1;"},
      {5, "王'五", -1, "000003.0;"},
      {6, "南路", 6, "000001.0;"},
      {7, "555", -1, "000001.0;000001.1;"},
      {8, "000003", -1, "000002.0;"},
      {9, "M9", -1, "000002.0;"},
      {10, "A1", -1, "000001.0;000001.1;"},
      {11, "01001.0", -1, "000001.0;"},
      {11, "01001.2.01", -1, "000001.1;"},
      {11, "01001.2.02", -1, "000002.0;"},
      {11, "0 1\t001.1.01", -1, ""},
      {11, "010.1.09", -1, "000003.0;"},
      {11, ".2", -1, "000001.1;000002.0;"},
      {12, "0102", -1, "000001.0;000001.1;000002.0;"},
      {13, "HA='李四' Or BState='0'", 1, "000002.0;000003.0;"},
      {13, "HO In (Select HO From UserInfo Where DFJS='1')", -1, "000003.0;"},
      {13, "HA='a;b'", -1, ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(vy::Format("%d %s %d", c.kind, c.value, c.state));
    EXPECT_EQ(Find(c.kind, c.value, c.state), c.found);
    // Even the searches that find nothing must stay silent, such as the quoted semicolon in 'a;b'.
    EXPECT_TRUE(Messages().Shown().empty());
  }
}

TEST_F(SearchTest, AnOperatorsConditionIsOnlyACondition) {
  // Brackets must balance within the condition itself: "1=1) Or (1=1" has as many closing as
  // opening ones but closes first, and is refused.
  for (const char* bad : {"1=1; Delete From UserInfo", "1=1) Or (1=1", "1=1 -- x", "1=1 /* x */", "HO='1",
                          "1=1) Union Select * From UserInfo Where (1=1", "(1=1"}) {
    SCOPED_TRACE(bad);
    Messages().Push(Ans::Ok);
    EXPECT_EQ(Find(13, bad), "");
    EXPECT_EQ(Messages().Texts(), std::vector<std::string>{"SQL条件语句不合适！"});
    Messages().Clear();
    // The month search shows its own message, so it needs an answer queued again after the clear.
    Messages().Push(Ans::Ok);
    EXPECT_EQ(ForMonth("202605", 13, bad), "");
    Messages().Clear();
  }
  // All four versions of the fixture are still there, so the Delete in the first text did not run.
  EXPECT_EQ(Count("Select Count(*) From UserInfo"), 4);
}

TEST_F(SearchTest, VersionsOfAMonth) {
  // 202602 lies in version 0 of 000001, so version 1 is left out. 000003 is included although it
  // has no start month.
  EXPECT_EQ(ForMonth("202602", 0, "0000"), "000001.0;000002.0;000003.0;");
  EXPECT_EQ(ForMonth("202605", 0, "0000", 1), "000001.1;000002.0;");
  // The state filter holds for the tariff class too, not for a condition.
  EXPECT_EQ(ForMonth("202605", 12, "0310", 1), "000001.1;");
  // 000003 has state 0 and is still found with state 1 asked for.
  EXPECT_EQ(ForMonth("202605", 13, "HA<>'李四'", 1), "000001.1;000003.0;");
}

TEST_F(SearchTest, AbnormalCustomers) {
  // Removes the fixture's customers, whose versions would otherwise mix with the ones set up here.
  Exec("Delete From UserInfo");
  AddCustomer("000001", "0100101", 0, 6, "202601", "202603");
  AddCustomer("000001", "0100101", 1, 1, "202605");
  AddCustomer("000002", "0100102", 0, 6, "202601", "202603");
  AddCustomer("000002", "0100102", 1, 1, "202604");
  AddCustomer("000003", "0100103", 0, 0, "");
  AddCustomer("000004", "0100104", 0, 1, "202603");
  AddCharge("000004", "0100104", "202602", 1);
  AddCustomer("000005", "0100105", 0, 0, "202603");
  AddCustomer("000006", "0100106", 0, 7, "202603", "");
  AddCustomer("000007", "0100107", 0, 1, "202603");
  AddCharge("000007", "0100107", "202603", 1);
  // 000001 has no version for 202604, 000004 has a charge for 202602 before its start in 202603,
  // 000005 has state 0 with a start month and 000006 has state 7 without an end month. The others
  // are the sound counterparts: 000002 has no gap, 000003 has state 0 and no start, and the charge
  // of 000007 falls in its first month.
  EXPECT_EQ(Find(14, ""), "000001.0;000001.1;000004.0;000005.0;000006.0;");
  // Repaired, none is left.
  for (const char* ho : {"000001", "000004", "000005", "000006"}) EXPECT_TRUE(CUserInfoRec::Repair(ho));
  EXPECT_EQ(Find(14, ""), "");
}

}  // namespace
