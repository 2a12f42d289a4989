// Hand-over between screens: a screen kills itself in the update of frame k; the sweep at the end
// of frame k deletes it and its callback sets the state word; in frame k+1 the step reports the
// end and the frame driver changes the mode; in frame k+2 the next step creates its screen.
#include "game/screen_steps.h"

#include "framework/character/character.h"
#include "game/screens/continue_screen.h"
#include "game/screens/ending.h"
#include "game/screens/maker_logo.h"
#include "game/screens/opening.h"
#include "game/screens/stage_title.h"

StepState g_LogoStepState = 0;
StepState g_OpeningStepState = 0;
StepState g_StageTitleStepState = 0;
StepState g_ContinueStepState = 0;
StepState g_EndingStepState = 0;

namespace {

void DeleteAllCharacters() {
  CCharacterSystem system;
  system.DeleteAll();
}

// The common step: `create` makes the screen; `clearFirst` deletes what is left before it.
template <typename Create>
bool StepScreen(StepState& state, bool clearFirst, Create create) {
  switch (state) {
    case 0:
      if (clearFirst) DeleteAllCharacters();
      create();
      state = 1;
      return true;
    case 2:
      state = 0;
      return false;
    default:
      return true;
  }
}

}  // namespace

bool StepLogo() {
  return StepScreen(g_LogoStepState, false, [] { new CLogo(); });
}

bool StepOpening() {
  return StepScreen(g_OpeningStepState, true, [] { new COpening(); });
}

bool StepStageTitle(int stage) {
  return StepScreen(g_StageTitleStepState, true, [stage] { new CStageTitle(stage); });
}

bool StepEnding() {
  return StepScreen(g_EndingStepState, true, [] { new CEnding(); });
}

ContinueResult StepContinue() {
  switch (g_ContinueStepState) {
    case 0:
      DeleteAllCharacters();
      new CContinue();
      g_ContinueStepState = 1;
      return 0;
    case 2:
      g_ContinueStepState = 0;
      return 1;
    case 3:
      g_ContinueStepState = 0;
      return 2;
    default:
      return 0;
  }
}

bool OnLogoFinished(int result) {
  if (result == -1) g_LogoStepState = 2;
  return true;
}

bool OnOpeningFinished(int result) {
  if (result == -1) g_OpeningStepState = 2;
  return true;
}

bool OnStageTitleFinished(int result) {
  if (result == -1) g_StageTitleStepState = 2;
  return true;
}

bool OnContinueFinished(int result) {
  if (result == 0) g_ContinueStepState = 2;
  else if (result == 1) g_ContinueStepState = 3;
  return true;
}

bool OnEndingFinished(int result) {
  if (result == -1) g_EndingStepState = 2;
  return true;
}
