/*
 * Follows the account set tree from the server's year databases to item texts, and from a selected
 * item back to number and year. ListAccountSets needs a server with year databases; the other
 * functions work on plain values and are checked from tables. Among them are the choice of an item
 * to select when the remembered one may be gone, and the rules for enabling the tree's commands.
 */
#include "res/CommandIds.h"
#include "shell/BookDirTree.h"
#include "tests/shell/SignInFixture.h"

using BookDirTreeTest = YearFileTest;

TEST_F(BookDirTreeTest, AccountSetsAreNamedAfterTheirNewestNamedYear) {
  CVyDatabase master;
  ASSERT_TRUE(master.OpenEx("DSN=MQIS"));
  // The three lists run parallel: one index stands for one account set, and its key is the number
  // plus the year that supplied the name.
  std::vector<std::string> numbers, names, keys;
  ListAccountSets(&master, "dld", numbers, names, keys);
  EXPECT_TRUE(numbers.empty());
  EXPECT_TRUE(keys.empty());

  CreateYear("0001", 2003);
  CreateYear("0001", 2004);
  CreateYear("0002", 2026);
  CreateYear("0003", 2010);
  CreateYear("0003", 2011);
  // In 0001 the newer year 2004 has a blank name, so 2003 supplies it and the key is 00012003. No
  // year of 0003 has a name, so that set is left out.
  Exec("dld00012003", "Update SYSTAB Set NA='城南所'");
  Exec("dld00012004", "Update SYSTAB Set NA=''");
  Exec("dld00022026", "Update SYSTAB Set NA='城北所'");
  Exec("dld00032010", "Update SYSTAB Set NA=''");
  Exec("dld00032011", "Update SYSTAB Set NA=''");
  ListAccountSets(&master, "dld", numbers, names, keys);
  EXPECT_EQ(numbers, (std::vector<std::string>{"0001", "0002"}));
  EXPECT_EQ(names, (std::vector<std::string>{"城南所", "城北所"}));
  EXPECT_EQ(keys, (std::vector<std::string>{"00012003", "00022026"}));
  EXPECT_EQ(AccountSetItemText("0001", "城南所"), "(0001)城南所");
  EXPECT_EQ(YearItemText("2003"), "2003 年");
}

TEST(BookDirTree, SelectedPathAndReselection) {
  // The kind is 0 for the root, 1 for an account set, 2 for a year, and equals the number of
  // parts. A label without a number or a closing bracket gives -1 and no parts.
  struct Path {
    std::vector<std::string> texts;
    int kind;
    std::vector<std::string> parts;
  } paths[] = {
      {{}, -1, {}},
      {{"我的账套"}, 0, {}},
      {{"我的账套", "(0002)城北所"}, 1, {"0002"}},
      {{"我的账套", "(0002)城北所", "2004 年"}, 2, {"0002", "2004"}},
      {{"我的账套", "()x"}, -1, {}},
      {{"我的账套", "(0002"}, -1, {}},
  };
  for (const Path& p : paths) {
    std::vector<std::string> parts;
    EXPECT_EQ(ParseSelectedPath(p.texts, parts), p.kind);
    EXPECT_EQ(parts, p.parts);
  }
  const std::vector<std::string> sets = {"(0001)甲", "(0002)乙", "(0005)丙"};
  const std::vector<std::vector<std::string>> years = {{"2003 年"}, {"2003 年", "2005 年"}, {}};
  // set and year are indexes into the lists above, with -1 for none. For 0002 with 2004, set 1 has
  // 2003 and 2005, so the later 2005 at index 1 is taken. A set that replaces a missing one is
  // selected without a year.
  struct Choice {
    std::vector<std::string> remembered;
    int set, year;
  } choices[] = {
      {{}, 0, -1},
      {{"0002"}, 1, -1},
      {{"0002", "2005"}, 1, 1},
      {{"0002", "2004"}, 1, 1},  // dropped: the next later year
      {{"0002", "2009"}, 1, 1},  // or the last one
      {{"0003", "2004"}, 2, -1},  // gone: the next greater account set
      {{"0009"}, 2, -1},
      {{"0005", "2004"}, 2, -1},  // an account set without years
  };
  for (const Choice& c : choices) {
    VyTreeChoice got = ChooseReselection(sets, years, c.remembered);
    EXPECT_EQ(got.set, c.set);
    EXPECT_EQ(got.year, c.year);
  }
  EXPECT_EQ(ChooseReselection({}, {}, {"0001"}).set, -1);

  EXPECT_FALSE(BookTreeAllows(ID_ITEM_OPEN, 1, false, true));
  EXPECT_FALSE(BookTreeAllows(ID_ITEM_DELETE, 0, false, true));
  EXPECT_TRUE(BookTreeAllows(ID_ITEM_DELETE, 2, true, true));
  // This call and the next differ only in the third argument, which alone blocks the change.
  EXPECT_FALSE(BookTreeAllows(ID_ITEM_MODIFY, 1, true, true));
  EXPECT_TRUE(BookTreeAllows(ID_ITEM_MODIFY, 1, false, true));
  EXPECT_TRUE(BookTreeAllows(ID_ITEM_ADD, -1, true, true));
  EXPECT_FALSE(BookTreeAllows(ID_ITEM_ADD, 2, false, false));
}
