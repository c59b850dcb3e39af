// The version list of the dated tables: classes, command rules, the typed
// month, and starting, moving and deleting versions on a real year file.
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include "business/model/DirSheet.h"
#include "business/model/DlVersion.h"
#include "business/model/UserInfoRec.h"
#include "res/CommandIds.h"
#include "tests/business/model/BusinessFixture.h"

namespace {

// Fixture for the version functions on a real year file. The split hook is shared by the whole
// process, so each test starts with none installed and the former one is put back at the end.
class VersionList : public BusinessTest {
 protected:
  void SetUp() override {
    BusinessTest::SetUp();
    saved_ = GetSplitAllAtMonthHook();
    SetSplitAllAtMonthHook(nullptr);
    // With these two rights classes 0 and 2 are open to the operator and class 1 is not, which
    // CommandRules relies on.
    SetRights({"0051", "1002"});
  }
  void TearDown() override {
    // Restored before the base teardown, because hooks set by the tests may capture their local
    // variables.
    SetSplitAllAtMonthHook(saved_);
    BusinessTest::TearDown();
  }
  // A tariff version of the month with one price row.
  void AddTariff(const std::string& t, const std::string& opno = "101") {
    // Writes both halves of a version, the DirSheet row and a dependent price row, so that a move
    // or delete can be checked on both tables.
    Exec("INSERT INTO DirSheet(Cl,T,OPNO) VALUES('2','" + t + "','" + opno + "')");
    Exec("INSERT INTO ElPrice(T,KNO,CL,PRI) VALUES('" + t + "','01','0','0.5')");
  }
  SplitAllAtMonthHook saved_;
};

TEST(VersionRules, ClassesAndCopies) {
  EXPECT_EQ(DlVersionCaption(2), "电价表目录");
  EXPECT_EQ(DlVersionCaption(0), "供电网络表目录");
  // A class outside the known ones gives an empty caption.
  EXPECT_EQ(DlVersionCaption(6), "");
  // The new month comes first and the source month second; every other column is copied as it is.
  EXPECT_EQ(DlVersionCopySql(2, "202603", "202601"),
            "Insert Into ElPrice(T,KNO,CL,PRI) Select '202603',KNO,CL,PRI From ElPrice Where T='202601'");
  // An apostrophe in the month is doubled, so it stays inside the SQL literal and cannot end it.
  EXPECT_EQ(DlVersionCopySql(5, "2026'3", "x"),
            "Insert Into DnbDl(T,KNO,Dl) Select '2026''3',KNO,Dl From DnbDl Where T='x'");
}

TEST_F(VersionList, CommandRules) {
  EXPECT_TRUE(DlVersionHasRight(0));
  EXPECT_TRUE(DlVersionHasRight(2));
  EXPECT_FALSE(DlVersionHasRight(1));
  // The number of rows, the number selected, whether the last row is the selected one, and the
  // maker of the selected row.
  auto state = [](int rows, int selected, bool last, const char* opno) {
    DlVersionListState s;
    s.rows = rows, s.selected = selected, s.lastSelected = last, s.selectedOpno = opno;
    return s;
  };
  // Opening needs a selection but no right. Modifying needs the right, the last row and a version
  // made by the operator, 101. Deleting is also refused when only one version is left. Paste and
  // cut are refused even when everything else fits.
  struct Case {
    int cl, command;
    DlVersionListState s;
    bool right, allowed;
  } cases[] = {
      {2, ID_ITEM_ADD, state(0, 0, false, ""), true, true},
      {2, ID_ITEM_ADD, state(0, 0, false, ""), false, false},
      {0, ID_ITEM_ADD, state(0, 0, false, ""), true, false},  // no split installed
      {2, ID_ITEM_OPEN, state(2, 1, false, "102"), false, true},
      {2, ID_ITEM_OPEN, state(2, 0, false, ""), true, false},
      {2, ID_ITEM_MODIFY, state(2, 1, true, "101"), true, true},
      {2, ID_ITEM_MODIFY, state(2, 1, false, "101"), true, false},
      {2, ID_ITEM_MODIFY, state(2, 1, true, "102"), true, false},
      {2, ID_ITEM_MODIFY, state(2, 1, true, "101"), false, false},
      {2, ID_ITEM_DELETE, state(2, 1, true, "101"), true, true},
      {2, ID_ITEM_DELETE, state(1, 1, true, "101"), true, false},
      {2, ID_EDIT_PASTE, state(2, 1, true, "101"), true, false},
      {2, ID_EDIT_CUT, state(2, 1, true, "101"), true, false},
  };
  for (const Case& c : cases)
    EXPECT_EQ(DlVersionListAllows(c.cl, c.command, c.s, c.right), c.allowed) << c.cl << " " << c.command;
  // The row for class 0 above was refused only for want of a split; with a hook installed the same
  // state is allowed.
  SetSplitAllAtMonthHook([](vy::sql::Connection*, const std::string&) { return true; });
  EXPECT_TRUE(DlVersionListAllows(0, ID_ITEM_ADD, state(0, 0, false, ""), true));
}

TEST_F(VersionList, TypedMonths) {
  // Month 13, month 00, a year other than the one signed into, five and seven characters, nothing
  // at all, and a letter among the digits.
  for (const char* bad : {"202613", "202600", "202501", "20261", "2026011", "", "2026a1"}) {
    Messages().Clear();
    Messages().Push(Ans::Ok);
    EXPECT_FALSE(CheckDlVersionMonth(bad)) << bad;
    EXPECT_EQ(Messages().Texts(), std::vector<std::string>{"时间不合适！"}) << bad;
  }
  EXPECT_TRUE(CheckDlVersionMonth("202612"));
}

TEST_F(VersionList, StartsVersionsAsCopiesOfTheLatest) {
  // The first version starts empty.
  Messages().Push(Ans::Yes);
  // With no earlier version there is nothing to copy, so just the DirSheet row is written.
  ASSERT_TRUE(StartDlVersion(2, "202601", "101"));
  EXPECT_EQ(Rows("DirSheet", "Cl,T,OPNO"), "2|202601|101|\n");
  EXPECT_EQ(Rows("ElPrice", "T"), "");
  Exec("INSERT INTO ElPrice(T,KNO,CL,PRI) VALUES('202601','01','0','0.5')");
  Exec("INSERT INTO ElPrice(T,KNO,CL,PRI) VALUES('202601','02','1','0.6')");
  Messages().Push(Ans::Yes);
  ASSERT_TRUE(StartDlVersion(2, "202603", "101"));
  // The two rows of 202601 now also exist under 202603, and the source rows are unchanged.
  EXPECT_EQ(Rows("ElPrice", "T,KNO"), "202601|01|\n202601|02|\n202603|01|\n202603|02|\n");
  // No writes nothing; a month at or before a version is refused by the sheet.
  Messages().Clear();
  Messages().Push(Ans::No);
  EXPECT_FALSE(StartDlVersion(2, "202605", "101"));
  for (const char* taken : {"202603", "202602"}) {
    Messages().Clear();
    // Two answers, because the confirmation comes before the sheet's own check: Yes to the
    // question, then Ok to the refusal.
    Messages().Push({Ans::Yes, Ans::Ok});
    EXPECT_FALSE(StartDlVersion(2, taken, "101"));
    EXPECT_EQ(Messages().Texts().back(), "此对象作用期内已有该对象，不能增加此对象！");
  }
  EXPECT_EQ(Rows("DirSheet", "T"), "202601|\n202603|\n");
  // Still the two rows of each version: neither the No nor the refused months left copied rows
  // behind.
  EXPECT_EQ(Count("SELECT Count(*) FROM ElPrice"), 4);
}

TEST_F(VersionList, AFailedCopyLeavesNoVersion) {
  AddTariff("202601");
  // A table that lacks a column of the copy.
  Exec("DROP TABLE ElPrice");
  // CL and PRI are missing, so the copy fails after the user has agreed. Neither the new DirSheet
  // row nor part of the copy may remain.
  Exec("CREATE TABLE ElPrice(T Char(6),KNO Char(2))");
  Exec("INSERT INTO ElPrice(T,KNO) VALUES('202601','01')");
  Messages().Push({Ans::Yes, Ans::Ok});
  EXPECT_FALSE(StartDlVersion(2, "202603", "101"));
  EXPECT_EQ(Messages().Texts().size(), 2u);
  EXPECT_EQ(Rows("DirSheet", "T"), "202601|\n");
  EXPECT_EQ(Rows("ElPrice", "T"), "202601|\n");
}

TEST_F(VersionList, ANetworkSheetStartsOnlyWithItsSplit) {
  Exec("INSERT INTO DirSheet(Cl,T,OPNO) VALUES('0','202601','101')");
  Exec("INSERT INTO Elnet(T,KNO,NA) VALUES('202601','01','一号站')");
  // Without the split nothing starts.
  EXPECT_FALSE(StartDlVersion(0, "202604", "101"));
  // No answer was queued, since the call is refused before anything is asked.
  EXPECT_EQ(Count("SELECT Count(*) FROM DirSheet WHERE Cl='0'"), 1);
  // The split writes in the same transaction: a failing one takes the
  // sheet back with what it wrote.
  std::string month;
  bool ok = false;
  SetSplitAllAtMonthHook([&](vy::sql::Connection* db, const std::string& m) {
    month = m;
    // The insert stands before "&& ok", so the hook writes its row even when it is going to report
    // failure. That gives the rollback a row to undo.
    return ExecSqlOn(db, "INSERT INTO UserInfo(HO,KO,T0) VALUES('000009','0100101','" + m + "')") && ok;
  });
  Messages().Push({Ans::Yes, Ans::Ok});
  EXPECT_FALSE(StartDlVersion(0, "202604", "101"));
  EXPECT_EQ(Messages().Texts().back(), "数据操作失败！");
  // The hook receives the month of the new version, not that of the one being copied.
  EXPECT_EQ(month, "202604");
  EXPECT_EQ(Count("SELECT Count(*) FROM DirSheet WHERE Cl='0'"), 1);
  EXPECT_EQ(Count("SELECT Count(*) FROM UserInfo"), 0);
  // The copied Elnet row is gone too, so sheet, copy and split are undone as one.
  EXPECT_EQ(Count("SELECT Count(*) FROM Elnet"), 1);
  // The hook captured ok by reference, so it now succeeds without being installed again.
  ok = true;
  Messages().Clear();
  Messages().Push(Ans::Yes);
  ASSERT_TRUE(StartDlVersion(0, "202604", "101"));
  EXPECT_EQ(Rows("Elnet", "T,KNO"), "202601|01|\n202604|01|\n");
  EXPECT_EQ(Count("SELECT Count(*) FROM UserInfo"), 1);
}

TEST_F(VersionList, MovesAndDeletesTheLatest) {
  AddTariff("202601");
  AddTariff("202603");
  Messages().Push(Ans::No);
  // Answered No, the move returns false and leaves the tables as they were; the rows are compared
  // after the confirmed move below.
  EXPECT_FALSE(MoveDlVersion(2, "202603", "202605", "101"));
  EXPECT_FALSE(MoveDlVersion(2, "202603", "202603", "101"));  // unchanged: nothing asked
  Messages().Push(Ans::Yes);
  ASSERT_TRUE(MoveDlVersion(2, "202603", "202605", "101"));
  EXPECT_EQ(Rows("DirSheet", "T"), "202601|\n202605|\n");
  // The price rows are moved along with the sheet, so nothing is left under 202603.
  EXPECT_EQ(Rows("ElPrice", "T"), "202601|\n202605|\n");
  // Onto the month of the version before: refused, nothing merged.
  Messages().Clear();
  Messages().Push({Ans::Yes, Ans::Ok});
  EXPECT_FALSE(MoveDlVersion(2, "202605", "202601", "101"));
  EXPECT_EQ(Messages().Texts().back(), "目标月份后已该对象，不能从中插入此对象！");
  // Had the move gone through, both price rows would now stand under 202601 and could no longer be
  // told apart by version.
  EXPECT_EQ(Rows("ElPrice", "T"), "202601|\n202605|\n");
  // Closing: the shown version still there cancels; once gone, the latest.
  EXPECT_EQ(DlVersionOnClose(2, "202605"), "");
  Messages().Push(Ans::No);
  EXPECT_FALSE(DeleteDlVersion(2, "202605"));
  Messages().Push(Ans::Yes);
  ASSERT_TRUE(DeleteDlVersion(2, "202605"));
  EXPECT_EQ(Rows("ElPrice", "T"), "202601|\n");
  // The version on display no longer exists, so closing falls back to the latest remaining one,
  // 202601. A class without versions has nothing to offer and gives an empty string.
  EXPECT_EQ(DlVersionOnClose(2, "202605"), "202601");
  EXPECT_EQ(DlVersionOnClose(4, "202605"), "");
}

TEST_F(VersionList, ANetworkSheetKilledDuringItsSplitLeavesNoVersion) {
  Exec("INSERT INTO DirSheet(Cl,T,OPNO) VALUES('0','202601','101')");
  Exec("INSERT INTO Elnet(T,KNO,NA) VALUES('202601','01','一号站')");
  // The child gets a copy of the fixture's memory, so the hook and the queued answer set there do
  // not reach the parent.
  const pid_t pid = fork();
  ASSERT_GE(pid, 0);
  if (pid == 0) {
    // The workstation dies with the sheet's row and part of the split written.
    SetSplitAllAtMonthHook([](vy::sql::Connection* db, const std::string& m) {
      // Writes first and dies afterwards, so the process ends with uncommitted rows in both
      // DirSheet and UserInfo.
      ExecSqlOn(db, "INSERT INTO UserInfo(HO,KO,T0) VALUES('000009','0100101','" + m + "')");
      raise(SIGKILL);
      return true;
    });
    Messages().Push(Ans::Yes);
    StartDlVersion(0, "202604", "101");
    // Reached only if the hook was never called; the parent then sees a normal exit and fails on
    // the signal check.
    _exit(3);
  }
  int status = 0;
  ASSERT_EQ(waitpid(pid, &status, 0), pid);
  ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) << status;
  // Read by the parent after the child's death: the version of 202601 is the only one, and no row
  // of the sheet, the copy or the split got through.
  EXPECT_EQ(Rows("DirSheet", "Cl,T"), "0|202601|\n");
  EXPECT_EQ(Count("SELECT Count(*) FROM UserInfo"), 0);
  EXPECT_EQ(Rows("Elnet", "T"), "202601|\n");
}

}  // namespace
