/*
 * Checks the list control's rules as plain functions, with no window. Command tests build a
 * VyListState by hand and ask ListCommandBaseRule whether an id is enabled, while the key test
 * turns keys into those same command ids. The clipboard, search and column tests pass in texts or
 * widths and compare the returned text, count or index. The find history test is the one that
 * keeps state, since it writes to the registry and reads it back between calls.
 */
#include <gtest/gtest.h>

#include "controls/VyListCtrl.h"
#include "platform/registry/Registry.h"
#include "res/CommandIds.h"
#include "tests/support/TestSupport.h"

TEST(ListRules, CommandsByTheBaseRule) {
  VyListState none;  // empty list
  VyListState one;
  one.itemCount = 3, one.selectedCount = 1;
  VyListState two = one;
  two.selectedCount = 2;
  // Copied from one, so three items with one selected; the select-all refusals below can then come
  // only from the singleSelection flag.
  VyListState single = one;
  single.singleSelection = true;
  // These act on the selection: zero selected refuses them, and more than one is still accepted.
  for (int c : {ID_ITEM_OPEN, ID_ITEM_MODIFY, ID_ITEM_DELETE, ID_EDIT_COPY, ID_EDIT_CUT}) {
    EXPECT_FALSE(ListCommandBaseRule(c, none)) << c;
    EXPECT_TRUE(ListCommandBaseRule(c, two)) << c;
  }
  EXPECT_TRUE(ListCommandBaseRule(ID_ITEM_NEXT, one));
  EXPECT_FALSE(ListCommandBaseRule(ID_ITEM_NEXT, two)) << "exactly one selected";
  for (int c : {ID_EDIT_SELECT_ALL, ID_ITEM_INVERT}) {
    EXPECT_TRUE(ListCommandBaseRule(c, one)) << c;
    EXPECT_FALSE(ListCommandBaseRule(c, single)) << "never in a single-selection list";
    EXPECT_FALSE(ListCommandBaseRule(c, none));
  }
  // From here the flags are switched on one at a time in the same state, so each refusal has to be
  // asserted before its flag is set.
  EXPECT_FALSE(ListCommandBaseRule(ID_FILE_PRINT, one));
  one.canPrint = true;
  EXPECT_TRUE(ListCommandBaseRule(ID_FILE_PRINT, one));
  EXPECT_TRUE(ListCommandBaseRule(ID_FILE_PAGE_SETUP, one));
  EXPECT_FALSE(ListCommandBaseRule(ID_EDIT_PASTE, one));
  one.clipboardHasFormat = true;
  EXPECT_TRUE(ListCommandBaseRule(ID_EDIT_PASTE, one));
  EXPECT_TRUE(ListCommandBaseRule(ID_EDIT_FIND, one));
  EXPECT_FALSE(ListCommandBaseRule(ID_EDIT_FIND, none));
  EXPECT_FALSE(ListCommandBaseRule(ID_EDIT_REPEAT, one)) << "no search text yet";
  one.hasSearchText = true;
  EXPECT_TRUE(ListCommandBaseRule(ID_EDIT_REPEAT, one));
  // These need neither items nor a selection. ID_ITEM_PREVIOUS passes in an empty list although
  // ID_ITEM_NEXT asks for exactly one selected item.
  for (int c : {ID_ITEM_ADD, ID_ITEM_PREVIOUS, ID_CALCULATOR, ID_VIEW_LIST, ID_FILE_PRINT_SETUP, ID_HELP, 44000})
    EXPECT_TRUE(ListCommandBaseRule(c, none)) << c;
}

TEST(ListRules, KeyMap) {
  using K = VyListKey;
  // A command of 0 means the key gives no command. The modifiers matter: plain Left is
  // ID_ITEM_PREVIOUS, Ctrl+Left gives 0, and Home does nothing without Ctrl or Shift.
  struct Case {
    K key;
    char letter;
    bool ctrl, shift;
    int command;
  } cases[] = {
      {K::F12, 0, false, false, ID_CALCULATOR},   {K::F3, 0, false, false, ID_EDIT_REPEAT},
      {K::Left, 0, false, false, ID_ITEM_PREVIOUS}, {K::Left, 0, true, false, 0},
      {K::Right, 0, false, false, ID_ITEM_NEXT},  {K::Right, 0, true, false, 0},
      {K::Delete, 0, false, true, ID_EDIT_CUT},   {K::Delete, 0, false, false, ID_ITEM_DELETE},
      {K::Home, 0, false, true, ID_EDIT_PASTE},   {K::Home, 0, true, false, ID_EDIT_COPY},
      {K::Home, 0, false, false, 0},              {K::Letter, 'C', true, false, ID_EDIT_COPY},
      {K::Letter, 'X', true, false, ID_EDIT_CUT}, {K::Letter, 'V', true, false, ID_EDIT_PASTE},
      {K::Letter, 'A', true, false, ID_EDIT_SELECT_ALL}, {K::Letter, 'R', true, false, ID_ITEM_INVERT},
      {K::Letter, 'F', true, false, ID_EDIT_FIND}, {K::Letter, 'N', true, false, ID_ITEM_ADD},
      {K::Letter, 'O', true, false, ID_ITEM_OPEN}, {K::Letter, 'M', true, false, ID_ITEM_MODIFY},
      {K::Letter, 'P', true, false, ID_FILE_PRINT}, {K::Letter, 'C', false, false, 0},
      {K::Letter, 'Q', true, false, 0},           {K::Other, 0, true, true, 0},
  };
  for (const Case& c : cases) {
    bool ask = false;
    EXPECT_EQ(ListKeyCommand(c.key, c.letter, c.ctrl, c.shift, &ask), c.command) << int(c.key) << c.letter;
    // The ask flag is compared only when a command came back, so its value for an unused key is
    // left open.
    if (c.command) {
      EXPECT_EQ(ask, c.key != K::F12) << "only F12 goes without asking";
    }
  }
  EXPECT_EQ(ListViewModeBits(ID_VIEW_LARGEICON), 0);
  EXPECT_EQ(ListViewModeBits(ID_VIEW_SMALLICON), 2);
  EXPECT_EQ(ListViewModeBits(ID_VIEW_LIST), 3);
  EXPECT_EQ(ListViewModeBits(ID_VIEW_DETAILS), 1);
}

TEST(ListRules, ClipboardText) {
  // The text is the marker 复制 or 剪切, the list name and LF, then each item followed by its own LF.
  const std::string t = MakeListClipboardText(false, "N1", {"A", "B"});
  EXPECT_EQ(t, "复制N1\nA\nB\n");
  EXPECT_EQ(MakeListClipboardText(true, "dld00012005", {"x"}), "剪切dld00012005\nx\n");
  std::vector<std::string> items;
  std::string source;
  // Starts as true so that the later EXPECT_FALSE proves the parser wrote the flag for a copy.
  bool cut = true;
  // The result is the number of items, so 0 stands for a text that was not accepted.
  EXPECT_EQ(ParseListClipboardText(t, &items, &source, &cut), 2);
  EXPECT_EQ(items, (std::vector<std::string>{"A", "B"}));
  EXPECT_EQ(source, "N1");
  EXPECT_FALSE(cut);
  EXPECT_EQ(ParseListClipboardText("剪切N1\nA\nrest", &items, &source, &cut), 1) << "a remainder without LF is ignored";
  EXPECT_TRUE(cut);
  EXPECT_EQ(ParseListClipboardText(MakeListClipboardText(false, "", {"A"}), &items, &source, &cut), 0)
      << "an empty list name gives texts no list accepts";
  // X is a single byte and is refused, while N1 with two bytes is the shortest name accepted here.
  EXPECT_EQ(ParseListClipboardText("复制X\nA\n", &items, &source, &cut), 0) << "source name under two bytes";
  EXPECT_EQ(ParseListClipboardText("粘贴N1\nA\n", &items, &source, &cut), 0) << "another marker";
  EXPECT_EQ(ParseListClipboardText("", &items, &source, &cut), 0);
  EXPECT_EQ(ParseListClipboardText("复制", &items, &source, &cut), 0);
}

TEST(ListRules, SearchIsCyclicFromAfterTheLastFound) {
  // The last argument is the row found before. From 2 the search looks at row 3 (zz, no match),
  // wraps to row 0 and finds the b in abc.
  const std::vector<std::string> texts = {"abc", "xbz", "b", "zz"};
  EXPECT_EQ(SearchListTexts(texts, "b", false, 0), 1) << "starts after the last found";
  EXPECT_EQ(SearchListTexts(texts, "b", false, 1), 2);
  EXPECT_EQ(SearchListTexts(texts, "b", false, 2), 0) << "wraps";
  EXPECT_EQ(SearchListTexts(texts, "a", false, 0), 0) << "the last found is checked last";
  EXPECT_EQ(SearchListTexts(texts, "B", false, 0), -1) << "case-sensitive";
  EXPECT_EQ(SearchListTexts({}, "b", false, 0), -1);
  // A last found row beyond the end of the list must still give a valid row.
  EXPECT_EQ(SearchListTexts(texts, "b", false, 99), 0);
  // Pinyin initials of the column's texts.
  const std::vector<std::string> names = {"电费", "张三", "赵四", "收费"};
  // With the pinyin flag set the search text is compared with initials: 张三 and 赵四 both give ZS, 收费
  // gives SF.
  EXPECT_EQ(SearchListTexts(names, "Z", true, 0), 1);
  EXPECT_EQ(SearchListTexts(names, "ZS", true, 1), 2) << "from after the last found: 赵四 before 张三 again";
  EXPECT_EQ(SearchListTexts(names, "SF", true, 2), 3);
  EXPECT_EQ(ListNotFoundText("ZS"), "没有查找到含 “ZS”的项！");
}

TEST(ListRules, ColumnUnderAPoint) {
  // The columns cover 0 to 99, 100 to 179 and 180 to 299, so 250 lies in column 2. Distances
  // outside all of them fall back to column 0.
  const std::vector<int> widths = {100, 80, 120};
  EXPECT_EQ(ListColumnAtDistance(widths, 0), 0);
  EXPECT_EQ(ListColumnAtDistance(widths, 99), 0);
  EXPECT_EQ(ListColumnAtDistance(widths, 100), 1);
  EXPECT_EQ(ListColumnAtDistance(widths, 250), 2);
  EXPECT_EQ(ListColumnAtDistance(widths, 400), 0) << "right of every column";
  EXPECT_EQ(ListColumnAtDistance(widths, -5), 0);
}

TEST(ListRules, FindHistoryInTheRegistry) {
  EXPECT_EQ(FindHistoryKey("操作员"), "Software\\ZuDidad\\VyListCtrl\\操作员");
  EXPECT_EQ(FindHistoryKey(""), "Software\\ZuDidad\\VyListCtrl\\岱湖帆列表框");
  // The counts below hold only if this key has no texts when the test starts.
  const std::string key = FindHistoryKey("FindHistoryTest");
  EXPECT_TRUE(LoadFindHistory(key).empty()) << "a missing key is an empty history";
  // The caller hands in the current history, and the new text is checked against that list.
  // Passing an outdated list would miss a duplicate, hence the fresh load before each later call.
  AddFindHistory(key, "abc", {});
  AddFindHistory(key, "电费", LoadFindHistory(key));
  AddFindHistory(key, "ABC", LoadFindHistory(key));  // already there, other letter case
  EXPECT_EQ(LoadFindHistory(key), (std::vector<std::string>{"abc", "电费"}));
  // Values are named by position counting from 1, so the second text is under "2".
  EXPECT_EQ(vy::reg::GetString(key, "2").value_or(""), "电费");
  // Two texts are stored by now, so t3 becomes the third and t50 the fiftieth. Later ones are
  // dropped and do not push out older texts, which is why t50 stays last.
  for (int i = 3; i <= 60; ++i) AddFindHistory(key, "t" + std::to_string(i), LoadFindHistory(key));
  const auto all = LoadFindHistory(key);
  ASSERT_EQ(all.size(), 50u) << "at most fifty texts";
  EXPECT_EQ(all.back(), "t50");
  // The column index counts from 0, the note shown to the user from 1.
  EXPECT_EQ(FindColumnNote(1), "注：在第 2 栏中查找");
}
