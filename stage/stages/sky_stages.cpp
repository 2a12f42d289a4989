// The sky stages.
#include "stage/stages/sky_stages.h"

int CSkyStage::Draw() { return 1; }
CStage01::CStage01() : CSkyStage(StageLookOf(1)) {}
CStage02::CStage02() : CSkyStage(StageLookOf(2)) {}
CStage03::CStage03() : CSkyStage(StageLookOf(3)) {}
CStage04::CStage04() : CSkyStage(StageLookOf(4)) {}
CStage05::CStage05() : CSkyStage(StageLookOf(5)) {}
CStage06::CStage06() : CSkyStage(StageLookOf(6)) {}
CStage06::~CStage06() = default;
CStage13::CStage13() : CSkyStage(StageLookOf(13)) {}
int CStage13::Update() { return CStageBase::Update(); }
