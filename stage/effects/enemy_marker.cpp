// The enemy marker.
#include "stage/effects/enemy_marker.h"

CEnemyMarker::CEnemyMarker(CEnemyBase* enemy) : m_Enemy(enemy) {}
int CEnemyMarker::Draw() { return 1; }
