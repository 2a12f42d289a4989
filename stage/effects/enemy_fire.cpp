// An enemy's attack: the glow at its feet and, at frame 24, its bullet.
#include "stage/effects/enemy_fire.h"

#include "framework/graphics/mesh/d3dx_object.h"
#include "stage/actors/enemy_base.h"
#include "stage/actors/shots.h"
#include "stage/effects/particles.h"
#include "stage/effects/warp_in.h"

namespace {

constexpr int kFireAge = 24;
constexpr int kSparks = 20;

}  // namespace

CEnemyFire::CEnemyFire(CEnemyBase* enemy)
    : m_Id(enemy->m_Id),
      m_Visible(enemy->m_Mesh->IsVisible()),
      m_ShotMesh(enemy->m_ShotMesh),
      m_X(enemy->m_X),
      m_Y(enemy->m_Y),
      m_Z(enemy->m_Z),
      m_Heading(enemy->m_Heading) {
  SetLife(32);
}

// The enemy may have died since the attack began: only its id, still listed, lets the shot go.
// A frozen enemy still fires, from where it stood when the attack began.
int CEnemyFire::Update() {
  if (m_Age != kFireAge) return 1;
  for (const CEnemyBase* enemy : g_Enemies) {
    if (enemy->m_Id != m_Id) continue;
    new CEnemyShot(m_X, m_Y, m_Z, m_Heading, m_ShotMesh);
    new CScreenFlash();
    if (m_Visible)
      for (int i = 0; i < kSparks; ++i) new CSpark(m_X, m_Y, m_Z, m_Heading);
    break;
  }
  return 1;
}

int CEnemyFire::Draw() {
  DrawGroundGlow(m_X, m_Y, m_Z, m_Age);
  return 1;
}
