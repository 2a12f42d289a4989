// The HUD's score display.
#include "stage/hud/score_display.h"

CScoreDisplay::CScoreDisplay() {}
int CScoreDisplay::Draw() { return 1; }
