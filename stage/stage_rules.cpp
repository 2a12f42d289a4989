// The stage's rules, once a frame.
#include "stage/stage_base.h"

int g_HiScore = 0;

int CStageBase::Update() { return 1; }
void CStageBase::SpawnEnemy() {}
