// The title screen's start rules, its step's bookkeeping and the blinking start line.
#include <gtest/gtest.h>

#include "framework/character/character.h"
#include "game/screens/title.h"

namespace {

class TitleWords : public ::testing::Test {
 protected:
  void SetUp() override {
    g_TitleState = kTitleWaiting;  // as the constructor leaves it
    g_TitleFrame = 0;
    g_TitleStartFrames = 0;
  }
  void TearDown() override {
    g_TitleState = 0;
    g_TitleFrame = 0;
    g_TitleStartFrames = 0;
  }
};

}  // namespace

TEST_F(TitleWords, StartHeldFromTheBeginningIsTakenAtThe33rdUpdate) {
  int startedAt = -1, finishedAt = -1;
  for (int n = 1; n <= 300 && finishedAt < 0; ++n) {
    const TitleEvents e = AdvanceTitle(true);
    if (e.started) {
      EXPECT_EQ(startedAt, -1) << "started twice";
      startedAt = n;
    }
    if (e.finished) finishedAt = n;
  }
  EXPECT_EQ(startedAt, 33);
  EXPECT_EQ(g_TitleState, kTitleStarted);
  // 85 further updates, as long as the black fade of 86 frames that start creates.
  EXPECT_EQ(finishedAt, 33 + 85);
}

TEST_F(TitleWords, StartPressedLaterIsTakenAtOnce) {
  struct Case {
    int pressedAt, startedAt;
  };
  for (const Case& c : {Case{1, 33}, Case{32, 33}, Case{33, 33}, Case{200, 200}}) {
    SetUp();
    int startedAt = -1;
    for (int n = 1; n <= 400; ++n) {
      if (AdvanceTitle(n >= c.pressedAt).started) startedAt = n;
    }
    EXPECT_EQ(startedAt, c.startedAt) << "pressed at " << c.pressedAt;
  }
}

TEST_F(TitleWords, WithoutStartTheTitleWaits) {
  for (int n = 1; n <= 5000; ++n) {
    const TitleEvents e = AdvanceTitle(false);
    ASSERT_FALSE(e.started);
    ASSERT_FALSE(e.finished);
  }
  EXPECT_EQ(g_TitleState, kTitleWaiting);
  EXPECT_EQ(g_TitleStartFrames, 0);
}

TEST_F(TitleWords, StepCreatesNoSecondTitleAndEndsOnce) {
  // A title exists (state 1) but has not been updated yet, as when the game is paused in the
  // title's first frame: the step must not make another one.
  const size_t before = g_CharacterList.size();
  EXPECT_TRUE(StepTitle());
  EXPECT_EQ(g_CharacterList.size(), before);

  // The title has ended: the step reports it once and readies the words for the next visit.
  g_TitleState = kTitleFinished;
  g_TitleFrame = 118;
  g_TitleStartFrames = 85;
  EXPECT_FALSE(StepTitle());
  EXPECT_EQ(g_TitleFrame, 0);
  EXPECT_EQ(g_TitleStartFrames, 0);
  EXPECT_EQ(g_CharacterList.size(), before);
}

TEST(TitleScreen, BlinkOfTheStartLine) {
  struct Case {
    int frame, grey;
  };
  const Case cases[] = {
      {1, 132},  {31, 252},  {32, 255},  {45, 255}, {46, 252}, {77, 128},
      {78, 128}, {79, 128},  {80, 128},  {81, 132}, {111, 252}, {112, 255},
  };
  for (const Case& c : cases) EXPECT_EQ(TitleBlinkGrey(c.frame), c.grey) << "frame " << c.frame;
}
