// The snowfall.
#include "stage/effects/snowfall.h"

CSnowFall::CSnowFall() : m_Wind{}, m_WindDrift{} {}
int CSnowFall::Update() { return 1; }
int CSnowFall::Draw() { return 1; }
