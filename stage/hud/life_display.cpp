// The HUD's life display.
#include "stage/hud/life_display.h"

CLifeDisplay::CLifeDisplay() {}
int CLifeDisplay::Draw() { return 1; }
