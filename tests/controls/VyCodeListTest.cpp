/*
 * Checks the rules behind a list of hierarchical codes whose levels are joined by dashes, such as
 * 01-02-03. They decide which commands are enabled, what opening or deleting an item leads to, and
 * how cut or copied codes are rebuilt under the current one. Recorder stands in for the real move
 * or copy, and refusals are checked through the queued message answers.
 */
#include "controls/VyCodeList.h"

#include <gtest/gtest.h>

#include "res/CommandIds.h"
#include "tests/support/TestSupport.h"

using vy::test::Messages;

TEST(VyCodeList, CommandRules) {
  // The number is the count of selected items: delete accepts several, modify does not accept two.
  // Going up depends on the current code being non-empty, not on the selection.
  EXPECT_FALSE(CodeListCommandRule(ID_ITEM_OPEN, 0, "", false));
  EXPECT_TRUE(CodeListCommandRule(ID_ITEM_DELETE, 2, "", false));
  EXPECT_FALSE(CodeListCommandRule(ID_ITEM_MODIFY, 2, "", false));
  EXPECT_FALSE(CodeListCommandRule(ID_ITEM_PREVIOUS, 1, "", true));
  EXPECT_TRUE(CodeListCommandRule(ID_ITEM_PREVIOUS, 0, "01", false));
  EXPECT_FALSE(CodeListCommandRule(ID_ITEM_NEXT, 1, "", false));
  EXPECT_TRUE(CodeListCommandRule(ID_ITEM_NEXT, 1, "", true));
  EXPECT_TRUE(CodeListCommandRule(ID_ITEM_ADD, 0, "", false));
}

TEST(VyCodeList, ParentOpenAndReselect) {
  EXPECT_EQ(DefaultParentCode("01-02-03"), "01-02");
  EXPECT_EQ(DefaultParentCode("01"), "");
  EXPECT_EQ(CodeOpenAction(1, false, true), VyCodeOpen::Forward);  // mode 1 goes down a non-lowest code
  EXPECT_EQ(CodeOpenAction(1, true, false), VyCodeOpen::Pick);
  EXPECT_EQ(CodeOpenAction(2, false, true), VyCodeOpen::Pick);
  EXPECT_EQ(CodeOpenAction(0, true, false), VyCodeOpen::Nothing);
  // The arguments are the deleted index and the number of items left. The same index is selected
  // again, or the last item if it is now past the end; -1 means the list is empty.
  EXPECT_EQ(CodeDeleteReselect(2, 2), 1);
  EXPECT_EQ(CodeDeleteReselect(0, 0), -1);
  EXPECT_EQ(CodeDeleteReselect(1, 5), 1);
}

namespace {
struct Recorder {
  std::vector<std::string> calls;
  VyCodePaste Paste(const std::string& current) {
    VyCodePaste p;
    p.current = current;
    // The callback captures this, so the Recorder must outlive the VyCodePaste. It returns true,
    // so every paste step counts as done.
    p.move = [this](const std::string& code, std::string& target, bool moving) {
      calls.push_back(code + ">" + target + (moving ? " move" : " copy"));
      return true;
    };
    return p;
  }
};
}  // namespace

TEST(VyCodeList, PasteBuildsCodesUnderTheCurrentOne) {
  Recorder r;
  EXPECT_EQ(PasteCodes(r.Paste("01"), {"02-03", "02-04"}, true), (std::vector<std::string>{"01-03", "01-04"}));
  EXPECT_EQ(r.calls, (std::vector<std::string>{"02-03>01-03 move", "02-04>01-04 move"}));
  r.calls.clear();
  // At the top level only the last part of the code remains, without a leading dash.
  PasteCodes(r.Paste(""), {"02-03"}, false);
  EXPECT_EQ(r.calls, (std::vector<std::string>{"02-03>03 copy"}));
}

TEST(VyCodeList, CutIntoItselfOrItsDescendantsIsRefused) {
  Recorder r;
  Messages().Push({vy::ui::Answer::Ok, vy::ui::Answer::Ok});
  // 01 into its own descendant 01-05; 01-05 onto itself.
  EXPECT_TRUE(PasteCodes(r.Paste("01-05"), {"01"}, true).empty());
  // One Ok is used up per refusal, and the empty call list shows that the check comes before any
  // move.
  EXPECT_TRUE(PasteCodes(r.Paste("01"), {"01-05"}, true).empty());
  EXPECT_EQ(Messages().Texts(), (std::vector<std::string>{"不能剪切：01", "不能剪切：01-05"}));
  EXPECT_TRUE(r.calls.empty());
  // Copies are never refused; a prefix that is not a whole level is no
  // descendant.
  PasteCodes(r.Paste("01-05"), {"01"}, false);
  // 011 begins with 01, but no dash follows, so the move is allowed.
  PasteCodes(r.Paste("011"), {"01"}, true);
  EXPECT_EQ(r.calls.size(), 2u);
}

TEST(VyCodeList, PasteSourceMustBeAnExistingYearDatabase) {
  // Only this one database exists, so dld00012025 is refused despite its correct form.
  auto exists = [](const std::string& n) { return n == "dld00012024"; };
  EXPECT_TRUE(AcceptPasteSource("dld00012024", exists));
  for (const char* bad : {"dld00012025", "master", "dld0001202", "dld0001202x", "dld00012024;x", ""}) {
    Messages().Push(vy::ui::Answer::Ok);
    EXPECT_FALSE(AcceptPasteSource(bad, exists)) << bad;
  }
  EXPECT_EQ(Messages().Shown().back().icon, vy::ui::Icon::Stop);
  // The name check ignores the case of the letters.
  EXPECT_TRUE(IsYearDatabaseName("DLD00012024"));
}
