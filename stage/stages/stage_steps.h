// The step functions through which the frame driver plays the thirteen stages, and the finish
// callbacks the stages fire from their destructors. A step creates its stage on its first call
// (after deleting every character left), reports 0 while it runs, and 1 (cleared) or 2 (lost)
// exactly once, on the first call after the stage object was destroyed with that result.
#pragma once

// 0 create the stage on the next call, 1 running, 2 cleared, 3 lost.
using StageStepState = int;
extern StageStepState g_StageStepState[13];  // index: stage number - 1

// The step of stage 1..13, dispatching to StepStage01 .. StepStage13.
int StepStage(int stage);

int StepStage01();
int StepStage02();
int StepStage03();
int StepStage04();
int StepStage05();
int StepStage06();
int StepStage07();
int StepStage08();
int StepStage09();
int StepStage10();
int StepStage11();
int StepStage12();
int StepStage13();

// Code 0 (cleared) sets the step state to 2, code 1 (lost) to 3; other codes change nothing.
bool OnStage01Finished(int code);
bool OnStage02Finished(int code);
bool OnStage03Finished(int code);
bool OnStage04Finished(int code);
bool OnStage05Finished(int code);
bool OnStage06Finished(int code);
bool OnStage07Finished(int code);
bool OnStage08Finished(int code);
bool OnStage09Finished(int code);
bool OnStage10Finished(int code);
bool OnStage11Finished(int code);
bool OnStage12Finished(int code);
bool OnStage13Finished(int code);
