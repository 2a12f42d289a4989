// The warp-in and its streaks.
#include "stage/effects/warp_in.h"

void DrawGroundGlow(float, float, float, int) {}
CEnemyWarpIn::CEnemyWarpIn(float x, float y, float z) : m_X(x), m_Y(y), m_Z(z) {}
int CEnemyWarpIn::Update() { return 1; }
int CEnemyWarpIn::Draw() { return 1; }
CWarpSparkle::CWarpSparkle(float, float, float, float) : m_Motion{} {}
int CWarpSparkle::Update() { return 1; }
int CWarpSparkle::Draw() { return 1; }
