// The HUD's enemy gauge.
#include "stage/hud/enemy_gauge.h"

CEnemyGauge::CEnemyGauge(CD3DSafeTexture* icons) : m_Icons(icons) {}
int CEnemyGauge::Draw() { return 1; }
