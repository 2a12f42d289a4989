// The water stages.
#include "stage/stages/water_stages.h"

CWaterStage::CWaterStage(const StageLook& look) : CStageCommon(look) {}
CWaterStage::~CWaterStage() = default;
int CWaterStage::Update() { return CStageBase::Update(); }
int CWaterStage::Draw() { return 1; }
CStage07::CStage07() : CWaterStage(StageLookOf(7)) {}
CStage08::CStage08() : CWaterStage(StageLookOf(8)) {}
CStage09::CStage09() : CWaterStage(StageLookOf(9)) {}
