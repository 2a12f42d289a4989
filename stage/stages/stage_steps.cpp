// The stage steps and finish callbacks. A stage kills itself at the end of its end countdown;
// the sweep deletes it and its destructor's callback sets the step state; the next call of the
// step reports the result once and makes the state ready for the next visit of the stage.
#include "stage/stages/stage_steps.h"

#include "framework/character/character.h"
#include "stage/stages/sky_stages.h"
#include "stage/stages/snow_stages.h"
#include "stage/stages/water_stages.h"

StageStepState g_StageStepState[13] = {};

namespace {

template <typename Stage>
int StepOf(int number) {
  StageStepState& state = g_StageStepState[number - 1];
  switch (state) {
    case 0: {
      CCharacterSystem system;
      system.DeleteAll();
      new Stage();  // a stage that fails to build throws and is tried again next frame
      state = 1;
      return 0;
    }
    case 2:
      state = 0;
      return 1;
    case 3:
      state = 0;
      return 2;
    default:
      return 0;
  }
}

bool OnFinished(int number, int code) {
  if (code == 0) g_StageStepState[number - 1] = 2;
  else if (code == 1) g_StageStepState[number - 1] = 3;
  return true;
}

}  // namespace

int StepStage(int stage) {
  static int (*const kSteps[13])() = {
      StepStage01, StepStage02, StepStage03, StepStage04, StepStage05, StepStage06, StepStage07,
      StepStage08, StepStage09, StepStage10, StepStage11, StepStage12, StepStage13,
  };
  return stage >= 1 && stage <= 13 ? kSteps[stage - 1]() : 0;
}

int StepStage01() { return StepOf<CStage01>(1); }
int StepStage02() { return StepOf<CStage02>(2); }
int StepStage03() { return StepOf<CStage03>(3); }
int StepStage04() { return StepOf<CStage04>(4); }
int StepStage05() { return StepOf<CStage05>(5); }
int StepStage06() { return StepOf<CStage06>(6); }
int StepStage07() { return StepOf<CStage07>(7); }
int StepStage08() { return StepOf<CStage08>(8); }
int StepStage09() { return StepOf<CStage09>(9); }
int StepStage10() { return StepOf<CStage10>(10); }
int StepStage11() { return StepOf<CStage11>(11); }
int StepStage12() { return StepOf<CStage12>(12); }
int StepStage13() { return StepOf<CStage13>(13); }

bool OnStage01Finished(int code) { return OnFinished(1, code); }
bool OnStage02Finished(int code) { return OnFinished(2, code); }
bool OnStage03Finished(int code) { return OnFinished(3, code); }
bool OnStage04Finished(int code) { return OnFinished(4, code); }
bool OnStage05Finished(int code) { return OnFinished(5, code); }
bool OnStage06Finished(int code) { return OnFinished(6, code); }
bool OnStage07Finished(int code) { return OnFinished(7, code); }
bool OnStage08Finished(int code) { return OnFinished(8, code); }
bool OnStage09Finished(int code) { return OnFinished(9, code); }
bool OnStage10Finished(int code) { return OnFinished(10, code); }
bool OnStage11Finished(int code) { return OnFinished(11, code); }
bool OnStage12Finished(int code) { return OnFinished(12, code); }
bool OnStage13Finished(int code) { return OnFinished(13, code); }
