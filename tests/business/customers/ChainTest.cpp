/*
 * Checks how a customer's chain of versions is repaired and how it is split at a month. The tests
 * put rows into UserInfo, TXInfo and DLDF, call CUserInfoRec directly or through the installed
 * hook, and compare the short texts of Chain and Log. For refused steps a trigger makes a
 * statement fail, and Everything taken before and after must be equal. Answers to expected
 * messages have to be queued before the call that shows them.
 */
#include <gtest/gtest.h>

#include "business/customers/CustomerOperations.h"
#include "tests/business/customers/CustomersFixture.h"

namespace {

using ChainTest = CustomersTest;

// One UserInfo row to insert: its place in the chain, its state, and its first and last month as
// YYYYMM. An empty t1 leaves the period open, and an unaudited version (state 0) normally has
// neither month.
struct Version {
  int bcl, state;
  const char* t0;
  const char* t1;
};

// Periods are made to join up: with version 0 ending in 202603, a version 1 that starts in 202606
// is moved to 202604. If version 0 has no end and is followed by one in use, it ends in its own
// first month, so 202601 is followed by 202602.
TEST_F(ChainTest, RepairMakesBrokenChainsPass) {
  struct Case {
    std::vector<Version> chain;
    // Month of a charge record, or empty for none. A charge in 202602 pulls the start of a version
    // from 202605 back to 202602.
    const char* charge;
    const char* repaired;
    // Each version starts with one log row of kind 1. A removed version loses its row, and the
    // others keep their numbers: removing 1 from 0, 1, 2 leaves 0 and 2.
    const char* log;
  } cases[] = {
      {{{0, 6, "202601", "202603"}, {1, 1, "202606", ""}}, "", "0:6:202601:202603;1:1:202604:;", "0:1:101;1:1:101;"},
      {{{0, 1, "202601", ""}, {1, 1, "202604", ""}, {2, 0, "", ""}}, "", "0:6:202601:202601;1:1:202602:;2:0::;",
       "0:1:101;1:1:101;2:1:101;"},
      {{{0, 1, "202605", ""}}, "202602", "0:1:202602:;", "0:1:101;"},
      {{{0, 0, "", ""}, {1, 0, "", ""}}, "", "0:0::;", "0:1:101;"},
      {{{0, 1, "202601", ""}, {1, 0, "", ""}, {2, 1, "202604", ""}}, "", "0:6:202601:202601;2:1:202602:;",
       "0:1:101;2:1:101;"},
      {{{0, 8, "202601", "202603"}}, "", "0:8:202601:;", "0:1:101;"},
      {{{0, 1, "", ""}}, "", "0:1:202601:;", "0:1:101;"},
      {{{0, 0, "202601", "202602"}}, "", "0:0::;", "0:1:101;"},
      {{{0, 6, "202511", "202512"}, {1, 6, "202601", ""}}, "", "0:6:202511:202512;1:1:202601:;", "0:1:101;1:1:101;"},
      {{{0, 7, "202601", "202603"}, {1, 7, "202605", "202604"}}, "",
       "0:6:202601:202603;1:7:202604:202604;", "0:1:101;1:1:101;"},
  };
  for (const auto& c : cases) {
    std::string trace;
    // The cases reuse customer 000001, so rows left by the previous case would join the next
    // chain.
    Exec("Delete From UserInfo"), Exec("Delete From DLDF"), Exec("Delete From TXInfo");
    for (const auto& v : c.chain) {
      AddCustomer("000001", "1100101", v.bcl, v.state, v.t0, v.t1);
      AddLogRow("000001", v.bcl, 1);
      trace += vy::Format("%d:%d:%s:%s;", v.bcl, v.state, v.t0, v.t1);
    }
    SCOPED_TRACE(trace);
    if (*c.charge) AddCharge("000001", "1100101", c.charge, 10);
    EXPECT_TRUE(CUserInfoRec::Repair("000001"));
    EXPECT_EQ(Chain("000001"), c.repaired);
    EXPECT_EQ(Log("000001"), c.log);
    std::vector<CUserInfoRec> versions;
    CUserInfoRec u;
    // The rows are read back and put to the rules themselves, so the repaired chain is judged by
    // more than the expected text; 0 means that no rule is broken.
    u.LoadList("Where HO='000001' Order By BCl", versions);
    EXPECT_EQ(CUserInfoRec::BrokenChainRules(versions, c.charge), 0u);
    EXPECT_FALSE(db().InTransaction());
  }
}

// Versions 1 and 2 are unaudited in the middle of the chain, so the repair deletes them and then
// has to update the rest. With that update refused, the deleted versions and the log row of
// version 1 must come back.
TEST_F(ChainTest, RefusedRepairChangesNothing) {
  AddCustomer("000001", "1100101", 0, 1, "202601");
  AddCustomer("000001", "1100101", 1, 0, "");
  AddCustomer("000001", "1100101", 2, 0, "");
  AddCustomer("000001", "1100101", 3, 1, "202604");
  AddLogRow("000001", 1, 6);
  const std::string before = Everything();
  Refuse("UserInfo", "UPDATE");  // after the deletions
  Messages().Push(Ans::Ok);
  EXPECT_FALSE(CUserInfoRec::Repair("000001"));
  EXPECT_EQ(Everything(), before);
}


// Customer 1 is in use across the month and is split into 202512 and 202601. Customer 2 starts in
// that very month, 3 has ended and 5 is unaudited, so these stay as they are. Customer 4 has a
// pending change, which must move from version 2 to 3 to make room for the new version.
TEST_F(ChainTest, SplitAtANewNetworkSheet) {
  AddCustomer("000001", "1100101", 0, 1, "202401");
  AddCustomer("000002", "1100102", 0, 1, "202601");
  AddCustomer("000003", "1100103", 0, 7, "202401", "202412");
  AddCustomer("000004", "1100104", 0, 6, "202501", "202503");
  AddCustomer("000004", "1100104", 1, 1, "202504");
  AddCustomer("000004", "1100104", 2, 0, "");
  // Marks the pending version, so that the checks on HA can tell the moved row from the new
  // version 2, which carries the name of the version in use.
  Exec("Update UserInfo Set HA='改名' Where HO='000004' And BCl=2");
  AddLogRow("000004", 1, 1), AddLogRow("000004", 2, 6);
  AddCustomer("000005", "1100105", 0, 0, "");
  ASSERT_TRUE(CUserInfoRec::SplitAllAtMonth("202601"));
  EXPECT_EQ(Chain("000001"), "0:6:202401:202512;1:1:202601:;");
  EXPECT_EQ(Chain("000002") + Chain("000003"), "0:1:202601:;0:7:202401:202412;");
  EXPECT_EQ(Chain("000004"), "0:6:202501:202503;1:6:202504:202512;2:1:202601:;3:0::;");
  EXPECT_EQ(Str("Select HA From UserInfo Where HO='000004' And BCl=3"), "改名");
  EXPECT_EQ(Str("Select HA From UserInfo Where HO='000004' And BCl=2"), "户000004");
  EXPECT_EQ(Log("000004"), "1:1:101;3:6:101;");  // the change's log row moved with it
  EXPECT_EQ(Chain("000005"), "0:0::;");
  std::vector<std::string> hos;
  std::vector<int> versions;
  CUserInfoRec u;
  // The finder of abnormal chains must agree that the split left none behind.
  EXPECT_EQ(u.FindAbnormalCustomers(hos, versions), 0);
  EXPECT_FALSE(db().InTransaction());
}

TEST_F(ChainTest, SplitRunsInTheVersionListsTransaction) {
  AddCustomer("000001", "1100101", 0, 1, "202401");
  AddCustomer("000002", "1100102", 0, 1, "202402");
  const std::string before = Everything();
  // Emptied first, so that the check below proves that InstallCustomerOperations set the hook.
  SetSplitAllAtMonthHook(nullptr);
  InstallCustomerOperations();
  ASSERT_TRUE(GetSplitAllAtMonthHook());
  // The sheet's own row, the split, then the caller changes its mind.
  ASSERT_TRUE(db().BeginTrans());
  Exec("Insert Into DirSheet(Cl,T,OPNO) Values('0','202605','101')");
  EXPECT_TRUE(GetSplitAllAtMonthHook()(&db(), "202605"));
  // The split must not commit or roll back a transaction it did not begin; otherwise the caller's
  // rollback could not undo it.
  EXPECT_TRUE(db().InTransaction());
  EXPECT_EQ(Chain("000001"), "0:6:202401:202604;1:1:202605:;");
  ASSERT_TRUE(db().Rollback());
  EXPECT_EQ(Everything(), before);
  // A refused insert: the split says so and the caller rolls back.
  Refuse("UserInfo", "INSERT");
  ASSERT_TRUE(db().BeginTrans());
  Messages().Push(Ans::Ok);
  EXPECT_FALSE(GetSplitAllAtMonthHook()(&db(), "202605"));
  ASSERT_TRUE(db().Rollback());
  EXPECT_EQ(Everything(), before);
  // On its own it is its own transaction.
  Messages().Push(Ans::Ok);
  // The insert is still refused here, and no caller rolls back: the split has to undo its work and
  // end its transaction itself.
  EXPECT_FALSE(CUserInfoRec::SplitAllAtMonth("202605"));
  EXPECT_EQ(Everything(), before);
  EXPECT_FALSE(db().InTransaction());
  // The hook is global and would otherwise stay set for later tests.
  SetSplitAllAtMonthHook(nullptr);
}

}  // namespace
