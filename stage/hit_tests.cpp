// The six hit tests and the pick-ups.
#include "stage/stage_base.h"

void CStageBase::HitShotsMap() {}
void CStageBase::HitEnemyShotsMap() {}
void CStageBase::HitShotsShots() {}
void CStageBase::HitShotsEnemies() {}
void CStageBase::HitEnemyShotsPlayer() {}
void CStageBase::PickUpItems() {}
