// Customer-number maintenance on a year file of 2026: the number
// information, the renumbering in every table, its order, its refusals and
// that it is all or nothing.
#include <gtest/gtest.h>

#include <set>

#include "business/customers/HoMaintain.h"
#include "common/StrUtil.h"
#include "platform/paths/Paths.h"
#include "tests/business/model/BusinessFixture.h"
#include "tests/support/YearFileTrigger.h"

using vy::Format;

namespace {

// Fixture that spreads a customer's number over the tables a renumbering has to follow, and reads
// those tables back as text, so that a row left behind or half changed shows up.
class HoMaintainTest : public BusinessTest {
 protected:
  void SetUp() override {
    BusinessTest::SetUp();
    // The customer numbers in these tests are eight digits long to fit this setting.
    DlRecParams().m_nParams[6] = 8;
  }
  // A customer settling under jo with a row in every table that names it.
  void Customer(const std::string& ho, const std::string& jo, const std::string& mbo = "") {
    // Two versions under one number: a renumbering has to change both rows, while Numbers still
    // lists the customer once.
    AddCustomer(ho, "01001", 0, 6, "202601", "202603");
    AddCustomer(ho, "01001", 1, 1, "202604");
    Exec(Format("UPDATE UserInfo SET JO='%s',MBO='%s' WHERE HO='%s'", jo.c_str(), mbo.c_str(), ho.c_str()));
    AddCharge(ho, "01001", "202603", 10);
    // AddCharge takes no settlement number, so it is set afterwards.
    Exec(Format("UPDATE DLDF SET JO='%s' WHERE HO='%s'", jo.c_str(), ho.c_str()));
    Exec(Format("INSERT INTO DLDFPer(HO,JO,MT,DJCL,DL) VALUES('%s','%s','202603','01',10)", ho.c_str(), jo.c_str()));
    Exec(Format("INSERT INTO UserPsd(HO,Psd,T) VALUES('%s','x','20260101')", ho.c_str()));
    Exec(Format("INSERT INTO TXInfo(BCl,HO,T,CL,OPNO) VALUES(0,'%s','20260101','1','101')", ho.c_str()));
    // Rn is the customer number as an integer, 7 for 00000007, so customers settling under the
    // same jo get different rows.
    Exec(Format("INSERT INTO YSBook(JO,T,FPO,HO,MT,Rn,F,MY,OPNO0,OPNO1) VALUES('%s','0301','F1','%s','202603',%d,-2,5,"
                "'101','')",
                jo.c_str(), ho.c_str(), StrToInt(ho)));
    Exec(Format("INSERT INTO BJDL(MT,HO,DL00) VALUES('202601','%s',1)", ho.c_str()));
    // The balance belongs to the settlement number, so a customer settling under another adds
    // none; otherwise a shared jo would get several rows.
    if (jo == ho) Exec(Format("INSERT INTO UserRest(JO,DfRest) VALUES('%s',12.5)", jo.c_str()));
  }
  // Every table: its customer and settlement numbers, in order.
  std::string State() {
    // Tables holding both numbers are shown with both, so a row whose HO moved without its JO is
    // noticed. MBO is listed apart because it holds customer numbers inside an expression.
    std::string s;
    for (const char* t : {"UserInfo", "DLDF", "DLDFPer", "YSBook"}) s += std::string(t) + ":" + Rows(t, "HO,JO");
    for (const char* t : {"UserPsd", "TXInfo", "BJDL"}) s += std::string(t) + ":" + Rows(t, "HO");
    return s + "UserRest:" + Rows("UserRest", "JO") + "MBO:" + Rows("UserInfo", "HO,MBO");
  }
  std::vector<std::string> Numbers() {
    std::vector<std::string> n;
    GetCustomerNumberBlocks(true, n, &db());
    return n;
  }
  // Rows of the table naming a customer number that no customer holds.
  int Orphans(const std::string& table, const std::string& col) {
    return GetSqlInt(&db(), Format("Select Count(*) From %s Where %s Not In (Select HO From UserInfo)", table.c_str(),
                                   col.c_str()));
  }
};

TEST_F(HoMaintainTest, InformationShowsRangeCountAndGaps) {
  CustomerNumberInfo info;
  // A year file without customers gives false, and the text for that case is asked for with a null
  // pointer.
  EXPECT_FALSE(LoadCustomerNumberInfo(&db(), info));
  EXPECT_EQ(CustomerNumberInfoText(nullptr), "无用户");
  for (const char* ho : {"00000005", "00000007", "00000009"}) Customer(ho, ho);
  ASSERT_TRUE(LoadCustomerNumberInfo(&db(), info));
  // From 5 to 9 there are five numbers; three are held, which leaves 6 and 8 as the two free ones.
  EXPECT_EQ(CustomerNumberInfoText(&info),
            "最小户号：00000005\r\n\r\n最大户号：00000009\r\n\r\n总 户 数：3\r\n\r\n空 户 数：2");
  std::vector<std::string> n;
  // With false the numbers come in descending order; Numbers passes true for ascending.
  EXPECT_EQ(GetCustomerNumberBlocks(false, n, &db()), 1);
  EXPECT_EQ(n, (std::vector<std::string>{"00000009", "00000007", "00000005"}));
}

// The customers keep their order and get consecutive numbers from the first one given. In the
// second case 5 moves up to 6, 7 stays and 9 moves down to 8, so one run can go both ways. In the
// last case 2 has to reach 3 before 1 can take 2; otherwise two customers would share a number.
TEST_F(HoMaintainTest, RenumbersInOrderFromTheFirstNumber) {
  struct Case {
    std::vector<std::string> before;
    const char* first;
    std::vector<std::string> after;
  } cases[] = {
      {{"00000005", "00000007", "00000009"}, "00000001", {"00000001", "00000002", "00000003"}},
      {{"00000005", "00000007", "00000009"}, "00000006", {"00000006", "00000007", "00000008"}},
      // 6 → 5 must wait until 5 has moved to 4.
      {{"00000001", "00000005", "00000006"}, "00000003", {"00000003", "00000004", "00000005"}},
      {{"00000001", "00000002", "00000004"}, "00000002", {"00000002", "00000003", "00000004"}},
  };
  for (const Case& c : cases) {
    Exec("DELETE FROM UserInfo");
    for (const auto& ho : c.before) AddCustomer(ho, "01001", 0, 1, "202601");
    EXPECT_TRUE(RenumberCustomers(c.first, &db())) << c.first;
    EXPECT_EQ(Numbers(), c.after) << c.first;
    EXPECT_TRUE(Messages().Shown().empty());
  }
}

// The moves are 5 to 1, 7 to 2 and 9 to 3. Numbers inside MBO are replaced and the signs between
// them kept: 00000005+00000009 becomes 00000001+00000003.
TEST_F(HoMaintainTest, EveryTableFollowsAndMainMetersKeepTheirCustomer) {
  Customer("00000005", "00000005");
  Customer("00000007", "00000005", "00000005+00000009");  // settles under 5
  Customer("00000009", "00000009", "00000005-00000007");
  ASSERT_TRUE(RenumberCustomers("00000001", &db()));
  EXPECT_EQ(Numbers(), (std::vector<std::string>{"00000001", "00000002", "00000003"}));
  for (const char* t : {"DLDF", "DLDFPer", "UserPsd", "TXInfo", "YSBook", "BJDL"}) EXPECT_EQ(Orphans(t, "HO"), 0) << t;
  // Customer 7 settles under 5, so its JO must become 1 while its own number becomes 2.
  for (const char* t : {"UserInfo", "DLDF", "DLDFPer", "YSBook", "UserRest"}) EXPECT_EQ(Orphans(t, "JO"), 0) << t;
  EXPECT_EQ(Rows("UserInfo", "HO,JO,MBO"),
            "00000001|00000001||\n00000001|00000001||\n"
            "00000002|00000001|00000001+00000003|\n00000002|00000001|00000001+00000003|\n"
            "00000003|00000003|00000001-00000002|\n00000003|00000003|00000001-00000002|\n");
  // Customer 7 had no balance of its own; those of 5 and 9 move with their amounts to 1 and 3.
  EXPECT_EQ(Rows("UserRest", "JO,DfRest"), "00000001|12.50|\n00000003|12.50|\n");
}

TEST_F(HoMaintainTest, RefusalsChangeNothing) {
  Messages().Clear();
  Messages().Push(vy::ui::Answer::Ok);
  // There are no customers yet, and this is refused with the same message as a number of the wrong
  // length.
  EXPECT_FALSE(RenumberCustomers("00000001", &db()));
  EXPECT_EQ(Messages().Shown().back().text, "户号位数异常！");
  // 99999998 is a valid number to hold; in the last case below it is refused as the first one,
  // since three customers would need 99999998, 99999999 and 100000000.
  for (const char* ho : {"00000005", "00000007", "99999998"}) Customer(ho, ho);
  const std::string before = State();
  struct Case {
    const char* first;
    const char* message;
  } cases[] = {
      {"1", "首户移至的新户号不正确！"},          {"00000000", "首户移至的新户号不正确！"},
      {"0000000x", "首户移至的新户号不正确！"},   {"", "首户移至的新户号不正确！"},
      {"99999998", "首户移至的新户号不正确！"},  // the last would need nine digits
  };
  for (const Case& c : cases) {
    Messages().Clear();
    Messages().Push(vy::ui::Answer::Ok);
    EXPECT_FALSE(RenumberCustomers(c.first, &db())) << c.first;
    ASSERT_EQ(Messages().Shown().size(), 1u) << c.first;
    EXPECT_EQ(Messages().Shown()[0].text, c.message) << c.first;
    EXPECT_EQ(State(), before) << c.first;
  }
  // A number of the wrong length among the customers.
  AddCustomer("0", "01001", 0, 1, "202601");
  Messages().Clear();
  Messages().Push(vy::ui::Answer::Ok);
  // The first number is acceptable this time, so the refusal comes from the customer "0".
  EXPECT_FALSE(RenumberCustomers("00000001", &db()));
  EXPECT_EQ(Messages().Shown().back().text, "户号位数异常！");
}

TEST_F(HoMaintainTest, AFailureHalfWayLeavesEveryTableAsItWas) {
  for (const char* ho : {"00000005", "00000007", "00000009"}) Customer(ho, ho);
  const std::string before = State();
  // The second customer's initial readings are refused: the first is done
  // by then, the rest not yet.
  vy::test::AddYearFileTrigger(db().GetDatabaseName(), "refuse", "BEFORE UPDATE", "BJDL", "Rtrim(NEW.HO)='00000002'");
  Messages().Clear();
  Messages().Push({vy::ui::Answer::Ok, vy::ui::Answer::Ok});  // the statement's error, then ours
  // Customer 5 has already become 1 when 7 fails on its way to 2, so the comparison below also
  // proves that the finished customer is taken back.
  EXPECT_FALSE(RenumberCustomers("00000001", &db()));
  ASSERT_FALSE(Messages().Shown().empty());
  EXPECT_EQ(Messages().Shown().back().text, "00000007 ====> 00000002：修改表计初值表BJDL失败！");
  EXPECT_EQ(State(), before);
}

// Runs the same renumbering twice from the same rows, inside a caller's transaction and without
// one, and requires the same result from both.
TEST_F(HoMaintainTest, MovedTogetherAsOneByOneWithEveryIndexKept) {
  // Everyone moves (the tables rewritten whole), one of many moves, and
  // every second number free (each customer moving by its own amount).
  struct Case {
    std::vector<std::string> numbers;
    const char* first;
  };
  // In the second case 1 to 8 stay and 10 moves to 9. The third list is filled by the loop below.
  std::vector<Case> cases = {{{"00000005", "00000007", "00000009"}, "00000001"},
                             {{"00000001", "00000002", "00000003", "00000004", "00000005", "00000006", "00000007",
                               "00000008", "00000010"},
                              "00000001"},
                             {{}, "00000001"}};
  // Gives 2, 4 and so on up to 40. Renumbered from 1, the customer at 2 moves by one and the
  // customer at 40 by twenty, so no single shift fits them.
  for (int i = 1; i <= 20; ++i) cases.back().numbers.push_back(Format("%08d", 2 * i));
  for (const auto& c : cases) {
    Exec("DELETE FROM UserInfo");
    for (const char* t : {"DLDF", "DLDFPer", "UserPsd", "TXInfo", "YSBook", "BJDL", "UserRest"})
      Exec(std::string("DELETE FROM ") + t);
    for (size_t i = 0; i < c.numbers.size(); ++i) {
      const std::string& ho = c.numbers[i];
      // Settling under the first; the main meters name the last and the next.
      Customer(ho, i % 2 ? c.numbers[0] : ho, c.numbers.back() + (i + 1 < c.numbers.size() ? "-" + c.numbers[i + 1] : ""));
    }
    // A row without a customer, under a settlement number that nobody holds: it gets no new
    // number, and both ways must leave it in the same state.
    Exec("INSERT INTO YSBook(JO,T,FPO,HO,MT,Rn,F,MY,OPNO0,OPNO1) VALUES('00000099','0302','','','',1,1,5,'101','')");
    const std::set<std::string> indexes = IndexDefinitions();
    // Within the caller's transaction the moves go one by one.
    ASSERT_TRUE(db().BeginTrans());
    ASSERT_TRUE(RenumberCustomers(c.first, &db()));
    // Has to be read before the rollback, which puts the old numbers back for the second run.
    const std::string oneByOne = State();
    ASSERT_TRUE(db().Rollback());
    ASSERT_TRUE(RenumberCustomers(c.first, &db()));
    EXPECT_EQ(State(), oneByOne) << c.numbers.size();
    // Catches an index that is lost or defined differently after a table has been rewritten.
    EXPECT_EQ(IndexDefinitions(), indexes);
    EXPECT_TRUE(Messages().Shown().empty());
  }
}

// All three customers move, so DLDF is rewritten whole, and the trigger refuses it at the row that
// becomes 00000002. The indexes have to survive this failure as well as the rows.
TEST_F(HoMaintainTest, ARefusalInATableRewrittenWholeKeepsItsIndexes) {
  for (const char* ho : {"00000005", "00000007", "00000009"}) Customer(ho, ho);
  const std::string before = State();
  const std::set<std::string> indexes = IndexDefinitions();
  vy::test::AddYearFileTrigger(db().GetDatabaseName(), "refuse", "BEFORE UPDATE", "DLDF", "Rtrim(NEW.HO)='00000002'");
  Messages().Clear();
  Messages().Push({vy::ui::Answer::Ok, vy::ui::Answer::Ok});
  EXPECT_FALSE(RenumberCustomers("00000001", &db()));
  ASSERT_EQ(Messages().Shown().size(), 2u);
  // Even with the table rewritten as a whole, the message must name the customer whose row was
  // refused, 7 on its way to 2.
  EXPECT_EQ(Messages().Shown().back().text, "00000007 ====> 00000002：修改电量电费表Dldf失败！");
  EXPECT_EQ(State(), before);
  EXPECT_EQ(IndexDefinitions(), indexes);
}

}  // namespace
