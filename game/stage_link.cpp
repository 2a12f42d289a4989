// Stage play as the frame driver sees it. The stages, their loader and their render paths are
// not part of the game yet: a stage's loading mode shows its stage-title screen and then the game
// waits in the play mode, where Esc still quits.
#include "game/stage_link.h"

CThread* NewStageLoader(int) { return nullptr; }

int RunStageStep(int) { return 0; }

void SetUpStageRenderPath(int) {}

void ReleaseStageRenderPath(int) {}
