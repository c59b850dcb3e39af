/*
 * Checks the list view's command rule, its cyclic text search and its menu table without creating
 * a window. The rule is fed one state object that the test changes step by step, so each
 * expectation depends on the assignments before it.
 */
#include "controls/VyListView.h"

#include <gtest/gtest.h>

#include "res/CommandIds.h"

TEST(VyListView, FixedRules) {
  VyListViewState s;
  EXPECT_FALSE(ListViewCommandRule(ID_EDIT_FIND, s));
  EXPECT_FALSE(ListViewCommandRule(ID_EDIT_REPEAT, s));
  s.itemCount = 3;
  EXPECT_TRUE(ListViewCommandRule(ID_EDIT_FIND, s));
  EXPECT_FALSE(ListViewCommandRule(ID_EDIT_REPEAT, s));  // no find text yet
  s.hasFindText = true;
  EXPECT_TRUE(ListViewCommandRule(ID_EDIT_REPEAT, s));
  // Nothing is selected yet, so opening is refused even though the list has items.
  EXPECT_FALSE(ListViewCommandRule(ID_ITEM_OPEN, s));
  EXPECT_FALSE(ListViewCommandRule(ID_FILE_PRINT, s));
  EXPECT_TRUE(ListViewCommandRule(ID_ITEM_ADD, s));
  EXPECT_TRUE(ListViewCommandRule(ID_EDIT_SELECT_ALL, s));
  // Select all and invert go away together once only one item may be selected.
  s.multipleSelection = false;
  EXPECT_FALSE(ListViewCommandRule(ID_EDIT_SELECT_ALL, s));
  EXPECT_FALSE(ListViewCommandRule(ID_ITEM_INVERT, s));
  // Two selected items allow deleting but not ID_ITEM_NEXT.
  s.selectedCount = 2;
  EXPECT_TRUE(ListViewCommandRule(ID_ITEM_DELETE, s));
  EXPECT_FALSE(ListViewCommandRule(ID_ITEM_NEXT, s));
}

TEST(VyListView, FindNextWrapsAndTestsTheCurrentItemLast) {
  const std::vector<std::string> t = {"电费", "abc", "xyz", "abd"};
  // From row 1 the search tries xyz at 2, then abd at 3. From row 3 it wraps past row 0 and stops
  // at 1.
  EXPECT_EQ(ListViewFindNext(t, "ab", 1), 3);
  EXPECT_EQ(ListViewFindNext(t, "ab", 3), 1);
  EXPECT_EQ(ListViewFindNext(t, "xyz", 2), 2);  // only the current one matches: found last
  EXPECT_EQ(ListViewFindNext(t, "AB", 0), -1);  // case-sensitive
  EXPECT_EQ(ListViewFindNext(t, "费", 0), 0);
  EXPECT_EQ(ListViewFindNext({}, "a", 0), -1);
}

TEST(VyListView, MenuIsMenu300WithoutFindNextHelpCalculatorAndPrinting) {
  const auto& m = ListViewMenuEntries();
  ASSERT_EQ(m.size(), 17u);
  for (const auto& e : m)
    for (int gone : {ID_EDIT_REPEAT, ID_HELP, ID_CALCULATOR, ID_FILE_PRINT, ID_FILE_PAGE_SETUP}) EXPECT_NE(e.id, gone);
  // Printer setup stays in the menu at index 11 though the other two print commands are gone.
  EXPECT_EQ(m[11].id, ID_FILE_PRINT_SETUP);
}
