/*
 * Checks how the versions of a customer are stored, numbered, validated and deleted. The database
 * tests write rows through the fixture or the record's own SQL, call one method and read the
 * tables back. The tests of metering, tariff split and version chain work on records in memory and
 * set the shared default parameters first. Many are tables of cases in which the expected message
 * also tells whether the call succeeds: an empty one means yes.
 */
#include <gtest/gtest.h>

#include <tuple>

#include "tests/business/customers/CustomersFixture.h"

namespace {

using VersionsTest = CustomersTest;

// Builds a record with nearly every field filled, for the round trip through the database. Name
// and address contain single quotes, which break the statement unless the SQL doubles them.
CUserInfoRec Full(const std::string& ho) {
  CUserInfoRec u;
  u.Reset();
  u.HO = ho, u.KO = "1100101", u.JO = ho, u.HA = "O'Neil's 商店", u.ADR = "城南路'1'号", u.MMAN = "张";
  u.TELNO = "5551234", u.WO = "0101", u.UO = "02", u.DNFS = 5, u.CCI = 3, u.MBO = "000009", u.HGBZ = 3;
  u.LLQH = 1, u.GDFNote = "&0:1.5", u.DFJS = 2, u.TSBank = "01", u.TSBankZH = "6222", u.BState = 6;
  u.T0 = "202601", u.T1 = "202603", u.BCl = 2;
  u.DLY[0][0] = 100, u.DLY[0][1] = 5, u.DLY[1][0] = 10000, u.DLY[1][1] = 100, u.BNUM[0] = 2, u.BNUM[1] = 1;
  u.ZB = 315, u.LLLevel = 0.9, u.GDF = 12.5, u.DYA = 10, u.DLRon = 3.25;
  // Each position gets its own text, such as M12 and N12, so two swapped meter columns would show
  // in the comparison.
  for (int k = 0; k < 2; ++k)
    for (int m = 0; m < 3; ++m) u.BH[k][m][0] = vy::Format("M%d%d", k, m), u.BH[k][m][1] = vy::Format("N%d%d", k, m);
  for (int i = 0; i < 5; ++i) u.DJCL[i] = vy::Format("%02d", i + 1), u.DLPer[i] = 20, u.DJJPer[i] = 10 * i;
  return u;
}

// Compares through the statement text, so a new field counts here only once GetInsertSql writes
// it.
bool Same(const CUserInfoRec& a, const CUserInfoRec& b) {
  // The insert and update statements of the one column list read back the same.
  return a.GetInsertSql() == b.GetInsertSql();
}

TEST_F(VersionsTest, InsertAndUpdateWriteEveryColumn) {
  const CUserInfoRec u = Full("000001");
  Exec(u.GetInsertSql());
  CUserInfoRec back;
  ASSERT_TRUE(back.LoadLatest("000001"));
  EXPECT_TRUE(Same(u, back)) << back.GetInsertSql();
  EXPECT_EQ(back.HA, "O'Neil's 商店");
  EXPECT_DOUBLE_EQ(back.DLRon, 3.25);
  EXPECT_DOUBLE_EQ(back.DYA, 10);

  // One update moves the row to a new number and version.
  CUserInfoRec moved = back;
  // The changes cover a new key, another quote, a text emptied and a number changed, so the update
  // must also overwrite with empty values.
  moved.HO = "000002", moved.BCl = 0, moved.HA = "新'名", moved.DJCL[4] = "", moved.LLLevel = 0.85;
  // The arguments name the row as it is stored, number 000001 and version 2, while the record
  // holds the new number and version.
  Exec(moved.GetUpdateSql("000001", 2));
  EXPECT_FALSE(back.LoadLatest("000001"));
  ASSERT_TRUE(back.LoadLatest("000002"));
  EXPECT_TRUE(Same(moved, back)) << back.GetInsertSql();
  EXPECT_FALSE(back.LoadLatest("0000'1"));  // a quoted number is only a value
}

TEST_F(VersionsTest, LatestVersionAndLog) {
  // Three versions: a finished one, the one in use and a change not yet audited. LoadLatest goes
  // by the highest version number, whatever its state.
  AddCustomer("000001", "1100101", 0, 6, "202601", "202603");
  AddCustomer("000001", "1100101", 1, 1, "202604");
  AddCustomer("000001", "1100101", 2, 0, "");
  CUserInfoRec u;
  ASSERT_TRUE(u.LoadLatest("000001"));
  EXPECT_EQ(u.BCl, 2);
  EXPECT_TRUE(u.AddLog(6, "20260410", "102"));
  // Log entries belong to a version. The entry of kind 6 was written for version 2, so the search
  // for it under version 1 fails below and empties both outputs.
  u.BCl = 1;
  EXPECT_TRUE(u.AddLog(1, "20260402", "101"));
  std::string date, opno;
  EXPECT_TRUE(u.GetLogEntry(1, date, opno));
  EXPECT_EQ(date + opno, "20260402101");
  EXPECT_FALSE(u.GetLogEntry(6, date, opno));
  EXPECT_EQ(date + opno, "");
  // A new customer's number and entry date are edited in the dialog.
  u.BCl = 2, u.HO = "000007";
  // Finds the entry by the old number and gives it the record's new number and the new date. The
  // operator 102 stays, and the entry of version 1 remains under 000001.
  u.UpdateLog("000001", 6, "20260411");
  std::vector<int> kinds, versions;
  std::vector<std::string> dates, opnos;
  EXPECT_EQ(CUserInfoRec::LoadLog("000001", kinds, versions, dates, opnos), 1);
  EXPECT_EQ(CUserInfoRec::LoadLog("000007", kinds, versions, dates, opnos), 1);
  EXPECT_EQ(dates[0] + opnos[0], "20260411102");
  EXPECT_FALSE(u.LoadLatest("000099"));
  // A failed load must not leave the previous customer in the record.
  EXPECT_TRUE(u.HO.empty());
}

TEST_F(VersionsTest, QueryPasswordAndBookCustomers) {
  AddCustomer("000001", "1100101", 0, 1, "202601");
  AddCustomer("000002", "1100102", 0, 0, "");
  AddCustomer("000003", "1100201", 0, 1, "202601");
  Exec("Insert Into UserPsd(HO,Psd,T) Values('000001','abc','20260102')");
  CUserInfoRec u;
  u.HO = "000001";
  std::string psd, t;
  EXPECT_TRUE(u.GetQueryPassword(psd, t));
  EXPECT_EQ(psd + "|" + t, "abc|20260102");
  u.HO = "000002";
  EXPECT_FALSE(u.GetQueryPassword(psd, t));
  // The outputs still held the first customer's values and must be emptied when there is no
  // password.
  EXPECT_EQ(psd + t, "");
  // The list starts with one entry to show that results are appended. The returned 2 is the length
  // of the whole list: "x" and 000001. Customer 000002 has another state and 000003 is in another
  // book.
  std::vector<std::string> list{"x"};
  EXPECT_EQ(CUserInfoRec::GetBookCustomersByState("11001", list, 1), 2);
  EXPECT_EQ(list[1], "000001");
}

TEST_F(VersionsTest, NextNumbers) {
  EXPECT_EQ(CUserInfoRec::GetNextCustomerNumber(), "000001");
  EXPECT_EQ(CUserInfoRec::GetNextCardNumber("11001"), "1100101");
  // The highest number counts, not the last one added: 123 gives 000124. The card number looks
  // only at its own book, so 11002 continues with page 02.
  AddCustomer("000123", "1100107", 0, 1, "202601");
  AddCustomer("000009", "1100199", 0, 1, "202601");
  AddCustomer("000010", "1100201", 0, 1, "202601");
  EXPECT_EQ(CUserInfoRec::GetNextCustomerNumber(), "000124");
  EXPECT_EQ(CUserInfoRec::GetNextCardNumber("11002"), "1100202");
  // This parameter is the width of the customer number, filled with zeros on the left.
  DlRecParams().m_nParams[6] = 8;
  EXPECT_EQ(CUserInfoRec::GetNextCustomerNumber(), "00000124");
  DlRecParams().m_nParams[6] = 2;  // a number wider than the field keeps its digits
  EXPECT_EQ(CUserInfoRec::GetNextCustomerNumber(), "124");
  // A full width: the smallest free page, then none.
  EXPECT_EQ(CUserInfoRec::GetNextCardNumber("11001"), "1100101");
  // Page 99 is taken, so counting on from the highest page is impossible and gaps are used. With
  // 01 taken as well, 02 is the next free page.
  AddCustomer("000011", "1100101", 0, 1, "202601");
  EXPECT_EQ(CUserInfoRec::GetNextCardNumber("11001"), "1100102");
  // Fills pages 02 to 98. Together with 01 and 99 the book is then full, and an empty text says
  // so.
  for (int p = 2; p <= 98; ++p) AddCustomer(vy::Format("%06d", 200 + p), vy::Format("11001%02d", p), 0, 1, "202601");
  EXPECT_EQ(CUserInfoRec::GetNextCardNumber("11001"), "");
}

TEST_F(VersionsTest, DeletionRefusalsLeaveTheVersion) {
  // Each setup adds one row that refers to customer 000001. The third names it as the second
  // number of a comma-separated list. The last leaves a rest of 0.0005, which counts as nothing,
  // so that deletion succeeds.
  struct Case {
    const char* setup;
    const char* message;
  } cases[] = {
      {"Insert Into UserInfo(BCl,HO,JO,BState) Values(0,'000002','000001','1')", "此户号已被别的用户作为结算号，不能删除！"},
      {"Insert Into YsBook(HO,JO) Values('000009','000001')", "此户号已被预收款用户使用，不能删除！"},
      {"Insert Into UserInfo(BCl,HO,JO,MBO,BState) Values(0,'000003','000003','000005,000001','1')",
       "此户号已被别的用户作为总表户号，不能删除！"},
      {"Insert Into UserRest(JO,DfRest) Values('000001',0.01)", "此用户还有0.01元的上年尾款，不能删除！"},
      {"Insert Into UserRest(JO,DfRest) Values('000001',0.0005)", ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.setup);
    // Rows of the case before must go first, or its reference would still block the deletion.
    Exec("Delete From UserInfo"), Exec("Delete From YsBook"), Exec("Delete From UserRest");
    AddCustomer("000001", "1100101", 0, 0, "");
    Exec(c.setup);
    std::string error;
    EXPECT_EQ(CUserInfoRec::DeleteUnarchivedVersion("000001", 0, error), *c.message == 0);
    EXPECT_EQ(error, c.message);
    EXPECT_EQ(Count("Select Count(*) From UserInfo Where HO='000001'"), *c.message ? 1 : 0);
    // Refused or done, the method ends the transaction it began itself.
    EXPECT_FALSE(db().InTransaction());
  }
  std::string error;
  // The last case has deleted the customer, so no version is left to find.
  EXPECT_FALSE(CUserInfoRec::DeleteUnarchivedVersion("000001", -1, error));
  EXPECT_EQ(error, "此用户(000001)在这之前已被删除或审核档，删除失败！");
  // Inside a caller's transaction a refusal has deleted nothing either.
  AddCustomer("000001", "1100101", 0, 0, "");
  Exec("Insert Into UserInfo(BCl,HO,JO,BState) Values(0,'000002','000001','1')");
  ASSERT_TRUE(db().BeginTrans());
  EXPECT_FALSE(CUserInfoRec::DeleteUnarchivedVersion("000001", 0, error));
  EXPECT_EQ(Count("Select Count(*) From UserInfo Where HO='000001'"), 1);
  // The caller's transaction stays open after a refusal, and ending it is left to the caller.
  EXPECT_TRUE(db().InTransaction());
  ASSERT_TRUE(db().Rollback());
}

TEST_F(VersionsTest, DeletionTakesLogAndPasswordWithIt) {
  AddCustomer("000001", "1100101", 0, 1, "202601");
  AddCustomer("000001", "1100101", 1, 0, "");
  AddLogRow("000001", 0, 1), AddLogRow("000001", 1, 6);
  Exec("Insert Into UserPsd(HO,Psd,T) Values('000001','abc','20260102')");
  // A change version: no reference test (it is its own settlement number
  // of another row), only its log rows go.
  Exec("Insert Into UserInfo(BCl,HO,JO,BState) Values(0,'000002','000001','1')");
  std::string error;
  // With -1 the method finds the version not yet audited by itself, here version 1.
  ASSERT_TRUE(CUserInfoRec::DeleteUnarchivedVersion("000001", -1, error)) << error;
  // Each version reads as number, state, start month and end month: version 0, state 1, from
  // 202601, no end.
  EXPECT_EQ(Chain("000001"), "0:1:202601:;");
  EXPECT_EQ(Log("000001"), "0:1:101;");
  EXPECT_EQ(Count("Select Count(*) From UserPsd"), 1);
  // The last version: the log and the password go too.
  Exec("Delete From UserInfo Where HO='000002'");
  // Puts the archived version back to not audited, which makes it one that may be deleted.
  Exec("Update UserInfo Set BState='0',T0=''");
  ASSERT_TRUE(CUserInfoRec::DeleteUnarchivedVersion("000001", 0, error)) << error;
  EXPECT_EQ(Chain("000001") + Log("000001"), "");
  EXPECT_EQ(Count("Select Count(*) From UserPsd"), 0);
}

// Runs ValidateMetering over one fault at a time. HGBZ decides which ratios are looked at: 1 the
// current, 2 the voltage, 3 both and 0 neither, so a zero ratio in the other rows does no harm. A
// level of 0.0005 counts as zero.
TEST(CustomerChecks, Metering) {
  DlRecParams().SetDefaultParams();
  // LLQH, level, HGBZ, ratios, active meters, reactive meters, error.
  struct Case {
    int llqh;
    double level;
    int hgbz, a, b, c, d, active, reactive;
    const char* error;
  } cases[] = {
      {5, 0, 0, 0, 5, 0, 100, 1, 0, "未选择力率电费考核方式！"},
      {1, 0, 0, 0, 5, 0, 100, 1, 1, "力率档次值不合适！"},
      {2, 0.0005, 0, 0, 5, 0, 100, 1, 0, "力率的固定调整率不合适！"},
      {4, 0, 0, 0, 5, 0, 100, 1, 0, "力率的固定调整价不合适！"},
      {0, 0, 1, 0, 5, 0, 100, 1, 0, "流互感器的1次电流值不合适！"},
      {0, 0, 2, 0, 5, 0, 100, 1, 0, "压互感器的1次电压值不合适！"},
      {0, 0, 2, 0, 5, 10, 0, 1, 0, "压互感器的2次电压值不合适！"},
      {0, 0, 3, 100, 0, 0, 0, 1, 0, "流互感器的2次电流值不合适！"},
      {0, 0, 0, 0, 5, 0, 100, 0, 0, "未选择有功电能表数目！"},
      {0, 0, 0, 0, 5, 0, 100, 4, 0, "未选择有功电能表数目！"},
      {1, 0.9, 0, 0, 5, 0, 100, 2, 0, "未选择无功电能表数目！"},
      {3, 0.9, 0, 0, 5, 0, 100, 3, 2, ""},
      {1, 0.9, 3, 100, 5, 10000, 100, 3, 1, ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.error);
    CUserInfoRec u;
    u.Reset();
    u.LLQH = c.llqh, u.LLLevel = c.level, u.HGBZ = c.hgbz;
    u.DLY[0][0] = c.a, u.DLY[0][1] = c.b, u.DLY[1][0] = c.c, u.DLY[1][1] = c.d;
    u.BNUM[0] = c.active, u.BNUM[1] = c.reactive;
    // All six meters get a model and a number, so that only the field under test can cause the
    // message.
    for (auto& k : u.BH)
      for (auto& m : k) m[0] = "01", m[1] = "A";
    std::string error;
    EXPECT_EQ(u.ValidateMetering(error), *c.error == 0);
    EXPECT_EQ(error, c.error);
    // The check also tidies the record: the level of 0.9 and the two reactive meters given in this
    // case must be gone afterwards.
    if (c.llqh == 3) {
      // Power factor from the main meter: no level, no reactive meters.
      EXPECT_EQ(u.LLLevel, 0);
      EXPECT_EQ(u.BNUM[1], 0);
      EXPECT_EQ(u.BH[1][0][0] + u.BH[1][2][1], "");
      EXPECT_EQ(u.BH[0][2][1], "A");
    }
    if (c.hgbz == 3 && !*c.error) {
      // Joining both models shows that one is empty; with both kept the text would be "0101".
      EXPECT_EQ(u.BH[1][1][0] + u.BH[1][0][0], "01");  // beyond BNUM1 emptied
    }
  }
  CUserInfoRec u;
  u.Reset();
  // A model without a number is refused, and below a missing model is refused too, with its own
  // message.
  u.BH[0][0][0] = "01";
  std::string error;
  EXPECT_FALSE(u.ValidateMetering(error));
  EXPECT_EQ(error, "未录入第1只有功电能表的表号！");
  u.BH[0][0][0] = "";
  EXPECT_FALSE(u.ValidateMetering(error));
  EXPECT_EQ(error, "未选择有功电能表型号！");
}

TEST(CustomerChecks, TariffSplit) {
  DlRecParams().SetDefaultParams();
  // The shares must add up to 100, except for CCI 4, whose split is emptied instead. Faults of a
  // single row come first: 40 and 101 reports row 2, not the sum. A repeated class is refused even
  // with a share of 0.
  struct Case {
    int cci;
    std::vector<std::string> classes;
    std::vector<int> per, levy;
    const char* error;
  } cases[] = {
      {0, {"01", "02"}, {40, 60}, {0, 0}, ""},
      {0, {"01", "02"}, {40, 50}, {0, 0}, "电量未被100％的划分！"},
      {4, {"01", "02"}, {40, 50}, {0, 0}, ""},
      {0, {"01", "01"}, {100, 0}, {0, 0}, "第2项电价类别重复！"},
      {0, {"01", "02"}, {40, 101}, {0, 0}, "第2项电价计费电量超过100％！"},
      {0, {"01", "02"}, {40, 60}, {0, 101}, "第2项代征资金计费电量超过100％！"},
      {0, {"01", "02", "03"}, {100, -5, 0}, {-3, 50, 0}, ""},
      {0, {"", "01"}, {50, 100}, {0, 0}, ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.error);
    CUserInfoRec u;
    u.Reset();
    u.CCI = c.cci;
    for (size_t i = 0; i < c.classes.size(); ++i) u.DJCL[i] = c.classes[i], u.DLPer[i] = c.per[i], u.DJJPer[i] = c.levy[i];
    std::string error;
    EXPECT_EQ(u.ValidateTariffSplit(error), *c.error == 0);
    EXPECT_EQ(error, c.error);
    if (c.cci == 4) {
      EXPECT_EQ(u.DJCL[0] + u.DJCL[1], "");
    }
    if (c.classes.size() == 3) {
      // Row 2 had a share of -5, so its class and its levy of 50 are dropped; the levy of -3 in
      // row 1 becomes 0.
      EXPECT_EQ(vy::Format("%s%d%d%d", u.DJCL[1].c_str(), u.DLPer[1], u.DJJPer[1], u.DJJPer[0]), "000");
    }
    // A share without a class is cleared before adding, so 50 and 100 make 100 and not 150.
    if (c.classes[0].empty()) {
      EXPECT_EQ(u.DLPer[0], 0);
    }
  }
  DlRecParams().m_nParams[0] = 0;
  CUserInfoRec u;
  u.Reset();
  std::string error;
  EXPECT_FALSE(u.ValidateTariffSplit(error));
  // The parameters are shared by the whole program, so the changed one must not reach the next
  // test.
  DlRecParams().SetDefaultParams();
}

// Each rule has its own bit in the result, rule 1 at bit 1, so one chain can report several. The
// cases keep the other rules satisfied where they can: 202603 to 202602 runs backwards, yet the
// next version still starts the month after its end.
TEST(CustomerChain, SixRules) {
  DlRecParams().SetDefaultParams();
  // Arguments are version, state, start month and end month; the remaining fields stay as Reset
  // leaves them.
  auto v = [](int bcl, int state, const char* t0, const char* t1) {
    CUserInfoRec u;
    u.Reset();
    u.HO = "000001", u.BCl = bcl, u.BState = state, u.T0 = t0, u.T1 = t1;
    return u;
  };
  // A gap between 202603 and 202605 breaks rule 4, while 202612 followed by 202701 is no gap. An
  // open version that is not the last breaks rules 4 and 5 together. A start of 202605 after a
  // first charge in 202602 breaks rule 6.
  struct Case {
    std::vector<CUserInfoRec> chain;
    const char* firstCharge;
    unsigned broken;
  } cases[] = {
      {{v(0, 0, "", "")}, "", 0},
      {{v(0, 1, "202601", "")}, "202601", 0},
      {{v(0, 6, "202511", "202512"), v(1, 1, "202601", ""), v(2, 0, "", "")}, "", 0},
      {{v(0, 6, "202601", "202603"), v(1, 7, "202604", "202606")}, "", 0},
      {{v(0, 0, "", ""), v(1, 0, "", "")}, "", 1u << 1},
      {{v(0, 0, "202601", "")}, "", 1u << 2},
      {{v(0, 1, "", "")}, "", 1u << 2},
      {{v(0, 8, "202601", "202602")}, "", 1u << 3},
      {{v(0, 6, "202603", "202602"), v(1, 1, "202603", "")}, "", 1u << 3},
      {{v(0, 6, "202601", "202603"), v(1, 1, "202605", "")}, "", 1u << 4},
      {{v(0, 6, "202611", "202612"), v(1, 1, "202701", "")}, "", 0},
      {{v(0, 1, "202601", ""), v(1, 1, "202604", "")}, "", 1u << 4 | 1u << 5},
      {{v(0, 6, "202601", "202603")}, "", 1u << 5},
      {{v(0, 1, "202605", "")}, "202602", 1u << 6},
  };
  for (const auto& c : cases) {
    // Puts state and months of the chain into the failure message, since the cases have no names.
    std::string trace;
    for (const auto& x : c.chain) trace += vy::Format("%d:%s:%s;", x.BState, x.T0.c_str(), x.T1.c_str());
    EXPECT_EQ(CUserInfoRec::BrokenChainRules(c.chain, c.firstCharge), c.broken) << trace;
  }
}

}  // namespace
