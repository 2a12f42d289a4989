// The dark patch under an enemy.
#include "stage/effects/enemy_marker.h"

#include "stage/actors/enemy_base.h"
#include "stage/effects/billboard.h"

CEnemyMarker::CEnemyMarker(CEnemyBase* enemy) : m_Enemy(enemy) {}

// Half-transparent, flat 0.01 above the enemy's feet, drawn under whatever lighting the drawing
// before it left.
int CEnemyMarker::Draw() {
  const float x = m_Enemy->m_X, y = m_Enemy->m_Y + 0.01f, z = m_Enemy->m_Z;
  constexpr D3DCOLOR kHalfWhite = 0x80FFFFFF;
  const EffectVertex quad[4] = {{x - 0.5f, y, z + 0.5f, kHalfWhite, 0.005f, 0.005f},
                                {x + 0.5f, y, z + 0.5f, kHalfWhite, 0.12f, 0.005f},
                                {x - 0.5f, y, z - 0.5f, kHalfWhite, 0.005f, 0.12f},
                                {x + 0.5f, y, z - 0.5f, kHalfWhite, 0.12f, 0.12f}};
  DrawEffectQuad(quad, EffectBlend::Alpha, false);
  return 1;
}
