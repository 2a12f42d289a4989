// The HUD's radar.
#include "stage/hud/radar.h"

CRadar::CRadar() {}
int CRadar::Draw() { return 1; }
