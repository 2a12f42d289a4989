// The step functions' state words, the finish callbacks and the frame's error boxes.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "game/game_main.h"
#include "game/globals.h"
#include "game/screen_steps.h"

// Every callback returns true. Logo, opening, stage title and ending turn state 1 into 2 for
// result -1 and leave it at 1 for the other results listed. The continue callback maps 0 to 2 and
// 1 to 3, and leaves -1 at 1.
TEST(ScreenSteps, CallbacksSetTheirStateOnlyForTheirResult) {
  struct Case { bool (*callback)(int); StepState* state; int result; StepState want; };
  const Case cases[] = {
      {OnLogoFinished, &g_LogoStepState, -1, 2},
      {OnLogoFinished, &g_LogoStepState, 0, 1},
      {OnOpeningFinished, &g_OpeningStepState, -1, 2},
      {OnOpeningFinished, &g_OpeningStepState, 1, 1},
      {OnStageTitleFinished, &g_StageTitleStepState, -1, 2},
      {OnStageTitleFinished, &g_StageTitleStepState, 0, 1},
      {OnEndingFinished, &g_EndingStepState, -1, 2},
      {OnEndingFinished, &g_EndingStepState, 2, 1},
      {OnContinueFinished, &g_ContinueStepState, 0, 2},
      {OnContinueFinished, &g_ContinueStepState, 1, 3},
      {OnContinueFinished, &g_ContinueStepState, -1, 1},
  };
  // Each case presets the state to 1, so a result that changes nothing reads back 1, and clears it
  // to 0 afterwards.
  for (const Case& c : cases) {
    *c.state = 1;
    EXPECT_TRUE(c.callback(c.result));
    EXPECT_EQ(*c.state, c.want) << c.result;
    *c.state = 0;
  }
}

TEST(ScreenSteps, BoolStepsReportTheEndOnceAndRunOtherwise) {
  struct Step { bool (*step)(); StepState* state; };
  // The lambda fixes stage 5 so StepStageTitle fits the same argument-less pointer as the other
  // steps.
  bool (*stageTitle)() = [] { return StepStageTitle(5); };
  for (Step s : {Step{StepLogo, &g_LogoStepState}, Step{StepOpening, &g_OpeningStepState},
                 Step{stageTitle, &g_StageTitleStepState}, Step{StepEnding, &g_EndingStepState}}) {
    *s.state = 1;
    // State 1 keeps running: a thousand frames each return true and leave it at 1.
    for (int frame = 0; frame < 1000; ++frame) ASSERT_TRUE(s.step());
    EXPECT_EQ(*s.state, 1);
    *s.state = 2;
    EXPECT_FALSE(s.step());
    EXPECT_EQ(*s.state, 0);  // the next call creates the next screen
    *s.state = 7;
    EXPECT_TRUE(s.step());
    EXPECT_EQ(*s.state, 7);
    *s.state = 0;
  }
}

// State 1 answers 0 and stays; states 2 and 3 answer 1 and 2 and drop back to 0; an unknown 9
// answers 0 and is left alone. Only state 1 is repeated, because the others change on their first
// call.
TEST(ScreenSteps, ContinueStepReportsContinueOrGiveUp) {
  struct Case { StepState state; ContinueResult result; StepState after; };
  for (Case c : {Case{1, 0, 1}, Case{2, 1, 0}, Case{3, 2, 0}, Case{9, 0, 9}}) {
    g_ContinueStepState = c.state;
    for (int frame = 0; frame < (c.state == 1 ? 600 : 1); ++frame) {
      ASSERT_EQ(StepContinue(), c.result) << c.state;
    }
    EXPECT_EQ(g_ContinueStepState, c.after) << c.state;
  }
  g_ContinueStepState = 0;
}

namespace {

std::vector<std::string> g_Boxes;
int g_Answer = IDNO;

// Records every box and answers g_Answer only to a yes/no question, IDOK to any other.
int RecordBox(HWND, const char* text, const char* caption, UINT type) {
  g_Boxes.push_back(std::string(caption) + "|" + text + "|" + std::to_string(type));
  return type == MB_YESNO ? g_Answer : IDOK;
}

}  // namespace

// Each reported error shows a box of type 0 and then a yes/no question of type 4. A yes sets
// g_SuppressGameErrors, after which errors show no box at all.
TEST(GameErrors, ShownWithAQuestionUntilThePlayerSilencesThem) {
  compat::MessageBoxHook old = compat::SetMessageBoxHookForTesting(RecordBox);
  g_SuppressGameErrors = false;
  g_Boxes.clear();

  g_Answer = IDNO;
  ReportGameError("Failed GameMain KeepFrame");
  ASSERT_EQ(g_Boxes.size(), 2u);
  EXPECT_EQ(g_Boxes[0], "Error|Failed GameMain KeepFrame|0");
  EXPECT_EQ(g_Boxes[1], "注意|今後エラーメッセージ(Game)の表示を抑制しますか？|4");
  EXPECT_FALSE(g_SuppressGameErrors);

  g_Answer = IDYES;
  ReportGameError("second");
  EXPECT_EQ(g_Boxes.size(), 4u);
  EXPECT_TRUE(g_SuppressGameErrors);

  ReportGameError("third");
  EXPECT_EQ(g_Boxes.size(), 4u);  // silenced for the rest of the run

  g_SuppressGameErrors = false;
  compat::SetMessageBoxHookForTesting(old);
}
