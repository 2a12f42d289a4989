// What every stage class shares.
#include "stage/stages/stage_common.h"

StageLook StageLookOf(int number) { return StageLook{number, 0x44444444, {1, 1, 1, 0}, {1, -1, 1}, nullptr}; }

CStageCommon::CStageCommon(const StageLook& look) { m_StageNumber = look.number; }
CStageCommon::~CStageCommon() = default;
void CStageCommon::DrawSky() {}
