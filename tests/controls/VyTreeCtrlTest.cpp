/*
 * Checks the tree control's command, key, clipboard and menu rules without creating a tree. The
 * functions get all they need as arguments and keep no state between calls. Keys map to command
 * ids, with 0 for none, and the clipboard text made by one function is read back by the other.
 */
#include "controls/VyTreeCtrl.h"

#include <gtest/gtest.h>

#include "res/CommandIds.h"

TEST(VyTreeCtrl, ItemCommandsNeedASelectionAndPasteTheFormat) {
  // The flags are selection, clipboard format and the derived tree's answer. A false answer there
  // overrides a selection that would otherwise allow the command.
  for (int id : {ID_ITEM_OPEN, ID_ITEM_MODIFY, ID_ITEM_DELETE, ID_EDIT_COPY, ID_EDIT_CUT}) {
    EXPECT_FALSE(TreeCommandEnabled(id, false, true, true)) << id;
    EXPECT_TRUE(TreeCommandEnabled(id, true, false, true)) << id;
    EXPECT_FALSE(TreeCommandEnabled(id, true, true, false)) << id;  // the derived tree decides last
  }
  // Paste looks at the clipboard flag and not at the selection, so it works with nothing selected.
  EXPECT_FALSE(TreeCommandEnabled(ID_EDIT_PASTE, true, false, true));
  EXPECT_TRUE(TreeCommandEnabled(ID_EDIT_PASTE, false, true, true));
  EXPECT_TRUE(TreeCommandEnabled(ID_ITEM_ADD, false, false, true));
  EXPECT_FALSE(TreeCommandEnabled(ID_ITEM_ADD, false, false, false));
}

TEST(VyTreeCtrl, KeysGiveTheirCommands) {
  EXPECT_EQ(TreeKeyCommand(VyTreeKey::Delete, false, false), ID_ITEM_DELETE);
  EXPECT_EQ(TreeKeyCommand(VyTreeKey::Delete, false, true), ID_EDIT_CUT);
  EXPECT_EQ(TreeKeyCommand(VyTreeKey::Home, false, true), ID_EDIT_PASTE);
  // Shift is decided before Ctrl on Home: with both held it pastes, with Ctrl alone it copies.
  EXPECT_EQ(TreeKeyCommand(VyTreeKey::Home, true, true), ID_EDIT_PASTE);
  EXPECT_EQ(TreeKeyCommand(VyTreeKey::Home, true, false), ID_EDIT_COPY);
  EXPECT_EQ(TreeKeyCommand(VyTreeKey::Home, false, false), 0);
  EXPECT_EQ(TreeKeyCommand(VyTreeKey::C, true, false), ID_EDIT_COPY);
  EXPECT_EQ(TreeKeyCommand(VyTreeKey::C, false, false), 0);
  EXPECT_EQ(TreeKeyCommand(VyTreeKey::O, true, false), ID_ITEM_OPEN);
  EXPECT_EQ(TreeKeyCommand(VyTreeKey::F12, false, false), ID_CALCULATOR);
}

TEST(VyTreeCtrl, PathTextRoundTripsAndNeedsATwoByteName) {
  const std::string text = MakeTreeClipboardText(false, "T1", {"A", "B"});
  EXPECT_EQ(text, "复制T1\nA\nB\n");
  EXPECT_EQ(MakeTreeClipboardText(true, "T1", {"A", "B"}), "剪切T1\nA\nB\n");
  std::vector<std::string> lines;
  std::string source;
  bool cut = true;
  // The tail has no LF behind it, so it is not taken as a third line.
  ASSERT_TRUE(ParseTreeClipboardText(text + "tail", &lines, &source, &cut));
  EXPECT_EQ(lines, (std::vector<std::string>{"A", "B"}));
  EXPECT_EQ(source, "T1");
  EXPECT_FALSE(cut);
  // T is one byte and too short as a name, so a text made with it is refused when read back.
  EXPECT_FALSE(ParseTreeClipboardText(MakeTreeClipboardText(false, "T", {"A"}), &lines, &source, &cut));
  EXPECT_FALSE(ParseTreeClipboardText(MakeTreeClipboardText(false, "", {"A"}), &lines, &source, &cut));
  EXPECT_FALSE(ParseTreeClipboardText("粘贴T1\nA\n", &lines, &source, &cut));
  // The lines still held A and B from the first parse, so a refused text has to clear them.
  EXPECT_TRUE(lines.empty());
}

TEST(VyTreeCtrl, MenuHasItsElevenEntries) {
  const auto& m = TreeMenuEntries();
  ASSERT_EQ(m.size(), 11u);
  // Entries 4 and 8 carry id 0, the value that TreeKeyCommand returns for no command.
  EXPECT_EQ(m[4].id, 0);
  EXPECT_EQ(m[8].id, 0);
  EXPECT_EQ(m.back().id, ID_CALCULATOR);
}
