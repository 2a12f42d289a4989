// Puts back every game-wide value of the shell that a fresh start of the program would find, so
// that a second game started in the same process (a test's or a benchmark's) starts as a second
// run of the program would.
#pragma once

#include <algorithm>
#include <iterator>

#include "common/game_state.h"
#include "game/globals.h"
#include "game/screen_steps.h"
#include "game/screens/title.h"
#include "stage/stage_base.h"
#include "stage/stages/stage_steps.h"

inline void ResetGameGlobals() {
  g_GameMode = 0;
  g_Paused = false;
  g_ViewMode = 0;
  g_Lives = 3;
  g_Score = 0;
  g_HiScore = 0;
  g_ContinueMode = 4;
  g_StereoStep = 2;
  g_SuppressGameErrors = false;
  g_FrameCount = 0;
  g_ShowFps = false;
  g_ScreenshotNo = 0;
  g_DrawInterval = 1;
  for (StepState* state : {&g_LogoStepState, &g_OpeningStepState, &g_StageTitleStepState, &g_ContinueStepState,
                           &g_EndingStepState})
    *state = 0;
  g_TitleState = 0;
  g_TitleFrame = 0;
  g_TitleStartFrames = 0;
  std::fill(std::begin(g_StageStepState), std::end(g_StageStepState), 0);
}
