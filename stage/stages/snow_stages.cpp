// The snow stages.
#include "stage/stages/snow_stages.h"

CSnowStage::CSnowStage(const StageLook& look, bool, bool) : CStageCommon(look) {}
CSnowStage::~CSnowStage() = default;
int CSnowStage::Update() { return CStageBase::Update(); }
int CSnowStage::Draw() { return 1; }
void CSnowStage::CapSnow() {}
CStage10::CStage10() : CSnowStage(StageLookOf(10), false, false) {}
CStage11::CStage11() : CSnowStage(StageLookOf(11), true, true) {}
CStage12::CStage12() : CSnowStage(StageLookOf(12), true, true) {}
