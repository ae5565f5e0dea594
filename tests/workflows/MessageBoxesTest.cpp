/*
 * Checks the message box helpers used by the workflows: which button a box gives when it is
 * dismissed, and how the scripted boxes hand out queued answers and record each message they show.
 */
#include <gtest/gtest.h>

#include "workflows/MessageBoxes.h"

namespace {

// Yes|No gives No when dismissed, any set that holds Cancel gives Cancel, and an empty set gives
// None.
TEST(MessageBoxes, DismissedBoxGivesTheMostCautiousButton) {
  struct TCase {
    TMsgButtons Buttons;
    TMsgButton Expected;
  };
  const TCase cases[] = {
      {TMsgButton::Ok, TMsgButton::Ok},
      {TMsgButton::Yes | TMsgButton::No, TMsgButton::No},
      {TMsgButton::Yes | TMsgButton::No | TMsgButton::Cancel, TMsgButton::Cancel},
      {TMsgButton::Ok | TMsgButton::Cancel, TMsgButton::Cancel},
      {TMsgButton::None, TMsgButton::None},
  };
  for (const auto& c : cases) EXPECT_EQ(CautiousAnswer(c.Buttons), c.Expected) << c.Buttons.toInt();
}

TEST(MessageBoxes, ScriptAnswersInOrderAndRecordsEveryMessage) {
  TScriptedMessageBoxes boxes;
  boxes.Answers = {TMsgButton::Yes, TMsgButton::Ok};
  EXPECT_EQ(boxes.Show("T", "first?", TMsgIcon::Question, TMsgButton::Yes | TMsgButton::No), TMsgButton::Yes);
  // A scripted answer the box does not offer must not confirm anything.
  EXPECT_EQ(boxes.Show("T", "second?", TMsgIcon::Question, TMsgButton::Yes | TMsgButton::No), TMsgButton::No);
  // The script is used up by this point, and Ok, the only button offered, is what comes back.
  EXPECT_EQ(boxes.Show("T", "third", TMsgIcon::Error, TMsgButton::Ok), TMsgButton::Ok);
  ASSERT_EQ(boxes.Shown.size(), 3);
  EXPECT_EQ(boxes.Shown[2].Text, "third");
  EXPECT_EQ(boxes.Shown[2].Icon, TMsgIcon::Error);
  EXPECT_TRUE(boxes.Answers.isEmpty());
}

}  // namespace
