// The stage steps and finish callbacks.
#include "stage/stages/stage_steps.h"

StageStepState g_StageStepState[13] = {};

int StepStage(int) { return 0; }
int StepStage01() { return 0; }
int StepStage02() { return 0; }
int StepStage03() { return 0; }
int StepStage04() { return 0; }
int StepStage05() { return 0; }
int StepStage06() { return 0; }
int StepStage07() { return 0; }
int StepStage08() { return 0; }
int StepStage09() { return 0; }
int StepStage10() { return 0; }
int StepStage11() { return 0; }
int StepStage12() { return 0; }
int StepStage13() { return 0; }
bool OnStage01Finished(int) { return true; }
bool OnStage02Finished(int) { return true; }
bool OnStage03Finished(int) { return true; }
bool OnStage04Finished(int) { return true; }
bool OnStage05Finished(int) { return true; }
bool OnStage06Finished(int) { return true; }
bool OnStage07Finished(int) { return true; }
bool OnStage08Finished(int) { return true; }
bool OnStage09Finished(int) { return true; }
bool OnStage10Finished(int) { return true; }
bool OnStage11Finished(int) { return true; }
bool OnStage12Finished(int) { return true; }
bool OnStage13Finished(int) { return true; }
