// What the frame driver needs of stage play: the loader thread of a stage and the stage's own
// step. The loading and play modes call only these.
#pragma once

class CThread;

// A new, not yet started loader for stage 1..13.
CThread* NewStageLoader(int stage);

// The step of stage 1..13, called once a frame once its loader has finished: 0 while the stage
// runs, 1 cleared, 2 lost.
int RunStageStep(int stage);
