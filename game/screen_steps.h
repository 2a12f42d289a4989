// The step functions through which the frame driver runs the screens, one per game mode. A step
// creates its screen on its first call, watches the state word that the screen's finish callback
// sets from the screen's destructor, and reports the end once.
#pragma once

// The state of a step: 0 create the screen on the next call, 1 the screen runs, 2 it has
// finished, 3 the continue screen finished with its second outcome.
using StepState = int;

extern StepState g_LogoStepState;
extern StepState g_OpeningStepState;
extern StepState g_StageTitleStepState;
extern StepState g_ContinueStepState;
extern StepState g_EndingStepState;

// What the continue screen's step reports: 0 still running, 1 continue, 2 give up.
using ContinueResult = int;

// True while the screen runs, false once when it has finished. Every step but the logo's deletes
// the characters that are left before it creates its screen.
bool StepLogo();
bool StepOpening();
bool StepStageTitle(int stage);  // stage 1..13
bool StepEnding();
ContinueResult StepContinue();

// Finish callbacks, registered by each screen's constructor and called from its destructor with
// the screen's result. Other results are ignored; all return true.
bool OnLogoFinished(int result);        // -1: finished
bool OnOpeningFinished(int result);     // -1: finished
bool OnStageTitleFinished(int result);  // -1: finished
bool OnContinueFinished(int result);    // 0: continue, 1: give up
bool OnEndingFinished(int result);      // -1: finished
