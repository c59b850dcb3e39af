/*
 * Checks the rows of the SYSCSTAB table, which are addressed by a group number and a number within
 * the group. CsTab runs each of its tests twice, on the year database and on the local file,
 * through an object bound to one of them. The later tests use both databases at once, to see how
 * value lists are stored and which connection wins when one is passed in. Rows made only to carry
 * values are bound to no database.
 */
#include "common/VyCsTab.h"

#include <sqlite3.h>

#include "platform/paths/Paths.h"
#include "platform/text/Gbk.h"
#include "tests/common/VyDatabaseFixture.h"

namespace {

// Every row operation behaves alike on the year database and on the local
// settings file.
class CsTab : public YearDbTest, public testing::WithParamInterface<bool> {
 protected:
  // The base SetUp has to run first because it provides the connections. Just the year database
  // gets its table here; the local one is used as the base leaves it.
  void SetUp() override {
    YearDbTest::SetUp();
    if (year()) Exec(db, {"CREATE TABLE SYSCSTAB(CS INT,CSN INT,\t\tCSNA CHAR(200),CSVAL CHAR(200))"});
  }
  bool year() const { return GetParam(); }
  CVyCsTab Row() { return year() ? CVyCsTab(&db) : CVyCsTab(&local); }
  // The row is filled but has no database of its own, so it can serve as an argument and not as
  // the object that runs a query.
  CVyCsTab Make(int cs, int csn, const std::string& na, const std::string& val) {
    CVyCsTab r;
    r.SetRow(cs, csn, na, val);
    return r;
  }
};

TEST_P(CsTab, RowsRoundTripWithQuotesAndNegativeNumbers) {
  CVyCsTab tab = Row();
  EXPECT_TRUE(tab.Insert(Make(1201, -2, "初始模块标签索引", "it's 3")));
  EXPECT_TRUE(tab.Insert(Make(1201, -1, "", "10 20 3")));
  EXPECT_EQ(tab.GetValue(1201, -2), "it's 3");
  CVyCsTab got;
  EXPECT_EQ(tab.Select(1201, -1, got), 1);
  EXPECT_EQ(got.CsN, -1);
  EXPECT_EQ(got.CsNa, "");  // empty, not blanks
  EXPECT_EQ(got.CsVal, "10 20 3");
  EXPECT_EQ(tab.SelectByName(1201, -2, "初始模块标签索引"), "it's 3");
  // The quote must reach the database as part of the name. If it ended the literal, the Or
  // condition would be true for the row and return its value.
  EXPECT_EQ(tab.SelectByName(1201, -2, "x' Or 'a'='a"), "");
  EXPECT_TRUE(tab.UpdateValue(1201, -2, "o'k"));
  EXPECT_EQ(tab.GetValue(1201, -2), "o'k");
  EXPECT_TRUE(tab.Delete(1201, -2));
  EXPECT_EQ(tab.GetValue(1201, -2), "");
}

// A search that finds nothing reports 0 and writes nothing: neither the target row, nor the
// object's own fields, nor the one row already in the vector.
TEST_P(CsTab, MissingRowsLeaveEverythingAsItWas) {
  CVyCsTab tab = Row();
  tab.SetRow(7, 8, "na", "val");
  CVyCsTab target;
  target.SetRow(1, 2, "t", "v");
  EXPECT_EQ(tab.Select(4, 1, target), 0);
  EXPECT_EQ(target.CsVal, "v");
  EXPECT_EQ(tab.CsVal, "val");
  EXPECT_DOUBLE_EQ(tab.GetDouble(4, 1), 0);
  std::vector<CVyCsTab> rows(1);
  EXPECT_EQ(tab.SelectGroup(4, rows), 0);
  EXPECT_EQ(rows.size(), 1u);
}

// The rows go in as 12, 1, 13, 2 and must come back in numeric order; sorted as text, 2 would come
// last.
TEST_P(CsTab, GroupsComeInOrderOfCsN) {
  CVyCsTab tab = Row();
  for (int n : {12, 1, 13, 2}) tab.Insert(Make(4, n, "", vy::Format("2005%02d01", n)));
  tab.Insert(Make(5, 0, "", "x"));
  std::vector<CVyCsTab> rows;
  EXPECT_EQ(tab.SelectGroup(4, rows), 4);
  ASSERT_EQ(rows.size(), 4u);
  EXPECT_EQ(rows[0].CsN, 1);
  EXPECT_EQ(rows[3].CsN, 13);
  EXPECT_DOUBLE_EQ(tab.GetDouble(4, 2), 20050201);
  EXPECT_TRUE(tab.DeleteGroup(4));
  // Needed because a search without a match leaves the vector as it was, so the four old rows
  // would still be in it.
  rows.clear();
  EXPECT_EQ(tab.SelectGroup(4, rows), 0);
  EXPECT_EQ(tab.GetValue(5, 0), "x");
}

TEST_P(CsTab, ReplacingKeepsTheOldRowsWhenAnInsertFails) {
  CVyCsTab tab = Row();
  tab.Insert(Make(9130, 1, "a", "old1"));
  tab.Insert(Make(9130, 2, "b", "old2"));
  // A refusal the server might give any insert.
  const char* trigger =
      "CREATE TRIGGER refuse BEFORE INSERT ON SYSCSTAB WHEN NEW.CSVAL LIKE 'boom%' "
      "BEGIN SELECT RAISE(ABORT,'refused'); END";
  if (year()) {
    // The trigger is set through a second connection to the same file, closed again before the
    // replacement starts.
    sqlite3* h = nullptr;
    ASSERT_EQ(sqlite3_open((vy::DataDir() + "/MQIS/dld00012005.db").c_str(), &h), SQLITE_OK);
    ASSERT_EQ(sqlite3_exec(h, trigger, nullptr, nullptr, nullptr), SQLITE_OK);
    sqlite3_close(h);
    ExpectFailure();  // shown, and the whole replacement undone
  } else {
    ASSERT_EQ(sqlite3_exec(local.handle(), trigger, nullptr, nullptr, nullptr), SQLITE_OK);
  }
  // The first new row goes in and the second is refused, so the old rows come back only if the
  // deletion and the first insert are undone together. The year database reports this by returning
  // false, the local file by throwing.
  auto replace = [&] { return tab.ReplaceGroup(9130, {Make(9130, 1, "a", "new1"), Make(9130, 2, "b", "boom")}); };
  if (year())
    EXPECT_FALSE(replace());
  else
    EXPECT_THROW(replace(), vy::localdb::DaoError);
  EXPECT_EQ(tab.GetValue(9130, 1), "old1");
  EXPECT_EQ(tab.GetValue(9130, 2), "old2");

  // The row carries group 0 but is stored under 9130: the group passed to ReplaceGroup overrides
  // the one in the rows.
  EXPECT_TRUE(tab.ReplaceGroup(9130, {Make(0, 3, "c", "new3")}));
  std::vector<CVyCsTab> rows;
  EXPECT_EQ(tab.SelectGroup(9130, rows), 1);
  EXPECT_EQ(tab.GetValue(9130, 3), "new3");
  EXPECT_TRUE(tab.Replace(Make(9130, 3, "c", "newer")));
  EXPECT_EQ(tab.GetValue(9130, 3), "newer");
}

INSTANTIATE_TEST_SUITE_P(Both, CsTab, testing::Values(true, false),
                         [](const testing::TestParamInfo<bool>& p) { return p.param ? "Year" : "Local"; });

using CsTabLocal = YearDbTest;

// Each value becomes a row of its own, with its index in front. Empty values and values with a
// quote must survive the trip, and the stale entry in the result must be replaced.
TEST_F(CsTabLocal, ValueListsKeepTheirOrderPastNine) {
  CVyCsTab tab(&local);
  std::vector<std::string> values;
  for (int i = 0; i < 12; ++i) values.push_back(vy::Format("v%d", i));
  values[3] = "";
  values[4] = "it's";
  EXPECT_TRUE(tab.InsertValueList(9000, 5, 2, values, &local));
  // The index is padded to three characters, so that 10 follows 9 even when compared as text;
  // without padding it would come before 2.
  EXPECT_EQ(tab.SelectByName(9000, 5, "2", &local).substr(0, 3), "  0");  // the stored form
  std::vector<std::string> got{"stale"};
  EXPECT_EQ(tab.GetValueList(9000, 5, 2, got, &local), 12);
  EXPECT_EQ(got, values);
  // Without a database the answer is -1, which differs from the 0 of an empty list.
  EXPECT_EQ(tab.GetValueList(9000, 5, 2, got, nullptr), -1);

  EXPECT_TRUE(tab.ReplaceValueList(9000, 5, 2, {"x", "y"}, &local));
  EXPECT_EQ(tab.GetValueList(9000, 5, 2, got, &local), 2);
  EXPECT_EQ(got, (std::vector<std::string>{"x", "y"}));
  EXPECT_TRUE(tab.DeleteValueList(9000, 5, 2, &local));
  EXPECT_EQ(tab.GetValueList(9000, 5, 2, got, &local), 0);
}

// A connection given in the call is used in place of the object's own. An object with neither
// returns false, an empty text or 0 and raises no error.
TEST_F(CsTabLocal, TheYearConnectionPassedWinsAndNoDatabaseDoesNothing) {
  Exec(db, {"CREATE TABLE SYSCSTAB(CS INT,CSN INT,\t\tCSNA CHAR(200),CSVAL CHAR(200))"});
  CVyCsTab tab(&local);
  CVyCsTab row;
  row.SetRow(9133, 1, "1", "5");
  EXPECT_TRUE(tab.Insert(row, nullptr, &db));
  EXPECT_EQ(tab.GetValue(9133, 1), "");  // the object's own database is the local file
  EXPECT_EQ(CVyCsTab(&db).GetValue(9133, 1), "5");

  CVyCsTab none;
  EXPECT_FALSE(none.Insert(row));
  EXPECT_EQ(none.GetValue(9133, 1), "");
  std::vector<CVyCsTab> rows;
  EXPECT_EQ(none.SelectGroup(9133, rows), 0);
  // Copying takes the values but not the database, so a copy has to be bound again before it can
  // query.
  CVyCsTab copy(tab);
  EXPECT_EQ(copy.m_pLocal, nullptr);
}

}  // namespace
