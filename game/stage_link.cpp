// Stage play as the frame driver sees it: a stage's loader thread and its step.
#include "game/stage_link.h"

#include "stage/stage_loader.h"
#include "stage/stages/stage_steps.h"

CThread* NewStageLoader(int stage) { return new CStageLoadThread(stage); }

int RunStageStep(int stage) { return StepStage(stage); }
