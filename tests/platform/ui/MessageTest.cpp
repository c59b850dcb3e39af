/*
 * Checks the scripted message boxes of the test support: queued answers are handed out in order,
 * each box shown is recorded with its text, icon, caption and buttons, and a box that finds no
 * answer or an unsuitable one fails the test without waiting.
 */
#include "platform/ui/Message.h"

#include <gtest/gtest.h>
#include <gtest/gtest-spi.h>

#include "tests/support/TestSupport.h"

namespace {
using vy::ui::Answer;
using vy::ui::Buttons;
using vy::ui::Icon;

TEST(Messages, AnswersFromTheQueueAndRecordsEverything) {
  auto& m = vy::test::Messages();
  m.Push({Answer::Yes, Answer::Cancel});
  EXPECT_EQ(vy::ui::MessageBox("继续吗？", Buttons::YesNo, Icon::Question), Answer::Yes);
  EXPECT_EQ(vy::ui::MessageBox("保存吗？", Buttons::YesNoCancel, Icon::Warning, "标题"), Answer::Cancel);
  ASSERT_EQ(m.Shown().size(), 2u);
  EXPECT_EQ(m.Shown()[0].text, "继续吗？");
  EXPECT_EQ(m.Shown()[0].icon, Icon::Question);
  EXPECT_EQ(m.Shown()[1].caption, "标题");
  EXPECT_EQ(m.Shown()[1].buttons, Buttons::YesNoCancel);
}

TEST(Messages, UnansweredMessageFailsTheTestAndDoesNotWait) {
  EXPECT_NONFATAL_FAILURE(
      { EXPECT_EQ(vy::ui::MessageBox("删除吗？", Buttons::YesNo), Answer::No); },
      "no answer queued");
  // Yes is queued but the box with default buttons cannot give it.
  vy::test::Messages().Push(Answer::Yes);
  EXPECT_NONFATAL_FAILURE(vy::ui::MessageBox("完成！"), "does not fit");
}

}  // namespace
