// The six hit tests and the pick-ups. A killed shot, enemy or item stays in its list until the
// sweep at the end of the frame, and the tests do not skip one that an earlier test killed; only
// the shots-against-enemies test passes over enemies already destroyed.
#include <cmath>
#include <cstdlib>

#include "common/game_state.h"
#include "framework/graphics/directx9.h"
#include "framework/sound/sound.h"
#include "stage/actors/enemy_base.h"
#include "stage/actors/items.h"
#include "stage/actors/player.h"
#include "stage/actors/shots.h"
#include "stage/effects/base_figure.h"
#include "stage/effects/camera_shake.h"
#include "stage/effects/particles.h"
#include "stage/effects/warning.h"
#include "stage/stage_base.h"
#include "ui/game_over.h"

namespace {

constexpr float kRandHeading = 0.00019175345f;  // 2π / 32767
constexpr int kShotCancelPoints = 1000;

template <typename A, typename B>
float SquaredDistance(const A& a, const B& b) {
  const float dx = a.m_X - b.m_X, dy = a.m_Y - b.m_Y, dz = a.m_Z - b.m_Z;
  return dx * dx + dy * dy + dz * dz;
}

template <typename A, typename B>
float Distance(const A& a, const B& b) {
  return std::sqrt(SquaredDistance(a, b));
}

// Sparks thrown back along the heading of a shot that hit a wall, where the camera can see it.
void SparksIfVisible(float x, float y, float z, float heading) {
  if (!g_DirectX9.IsVisible(x, y, z, 1.0f)) return;
  for (int i = 0; i < 20; ++i) new CSpark(x, y, z, heading);
}

// A shot that vanishes in a burst of 40 sparks flying every way, with its sound.
void Vanish(float x, float y, float z) {
  for (int i = 0; i < 40; ++i) new CSpark(x, y, z, static_cast<float>(rand()) * kRandHeading);
  if (g_SoundOn) PlayEffect(".\\data\\sound\\vanish.wav", 0, 0);
}

// The cell a shot is in, or null when it has left the map.
MapCell* ShotCell(float x, float z) {
  int col = 0, row = 0;
  return FindCellOf(x, z, &col, &row) ? &g_MapGrid[row][col] : nullptr;
}

}  // namespace

void CStageBase::HitShotsMap() {
  for (CPlayerShotBase* shot : g_PlayerShots) {
    MapCell* cell = ShotCell(shot->m_X, shot->m_Z);
    if (!cell) continue;
    const PartStatus part = g_PartStatus[cell->part];
    if (!StopsShots(part.kind)) continue;
    SparksIfVisible(shot->m_X, shot->m_Y, shot->m_Z, shot->m_Heading);
    shot->Kill();
    if (part.kind == kPartBreakable) {
      AddScore(part.points);
      cell->part = part.next;
    }
    // A guard wall stops the player's shot with a plain blast (kind 1), no debris.
    Explode(shot->m_X + 0.5f * std::sin(shot->m_Heading), shot->m_Z + 0.5f * std::cos(shot->m_Heading), kMeshBomb,
            part.kind == kPartGuard ? 1 : part.kind);
    ShakeAfterHit(Distance(*shot, *m_Player));
  }
}

void CStageBase::HitEnemyShotsMap() {
  for (CEnemyShotBase* shot : g_EnemyShots) {
    MapCell* cell = ShotCell(shot->m_X, shot->m_Z);
    if (!cell) continue;
    const int partNumber = cell->part;
    const PartStatus part = g_PartStatus[partNumber];
    if (!StopsShots(part.kind)) continue;
    SparksIfVisible(shot->m_X, shot->m_Y, shot->m_Z, shot->m_Heading);
    shot->Kill();
    Explode(shot->m_X, shot->m_Z, kMeshBombRed, part.kind);
    ShakeAfterHit(Distance(*shot, *m_Player));
    if (partNumber == kPartBase) {
      new CCameraShake(1.0f, 60);
      if (IsInCharacterList(m_BaseObject)) m_BaseObject->Kill();
      m_BaseObject = nullptr;
      if (m_Result != kStageLost) DeclareLost(kGameOverBaseDestroyed);
    }
    if (part.kind == kPartBreakable || part.kind == kPartGuard) cell->part = part.next;
    if (m_Result == kStageRunning && part.kind == kPartGuard) new CWarning(&g_CommonTexture);
  }
}

void CStageBase::HitShotsShots() {
  for (CPlayerShotBase* shot : g_PlayerShots) {
    for (CEnemyShotBase* enemyShot : g_EnemyShots) {
      const float d = Distance(*shot, *enemyShot);
      if (d >= 1.0f) continue;
      ShakeAfterHit(d);
      Vanish(shot->m_X, shot->m_Y, shot->m_Z);
      shot->Kill();
      enemyShot->Kill();
      AddScore(kShotCancelPoints);
      break;
    }
  }
}

void CStageBase::HitShotsEnemies() {
  for (CPlayerShotBase* shot : g_PlayerShots) {
    for (CEnemyBase* enemy : g_Enemies) {
      if (enemy->m_HitPoints < 1) continue;
      const float d = Distance(*shot, *enemy);
      if (d >= 1.0f) continue;
      ShakeAfterHit(d);
      Explode(shot->m_X, shot->m_Z, kMeshBomb, 3);
      shot->Kill();
      // A shot wounds every enemy it reaches in the frame, up to the first it destroys.
      if (--enemy->m_HitPoints != 0) continue;
      DestroyEnemy(enemy);
      if (ClearIfNoEnemiesLeft()) {
        for (CEnemyShotBase* enemyShot : g_EnemyShots) enemyShot->Kill();
      }
      DropItem();
      break;
    }
  }
}

void CStageBase::HitEnemyShotsPlayer() {
  for (CEnemyShotBase* shot : g_EnemyShots) {
    // Down, blinking or out of lives: no shot touches the player.
    if (m_Player->m_State != kPlayerNormal) continue;
    const float reach = m_Player->m_BarrierTimer > 0 ? 0.5f : 1.0f;
    if (SquaredDistance(*shot, *m_Player) >= reach) continue;
    if (m_Player->m_BarrierTimer > 0) {
      Vanish(shot->m_X, shot->m_Y, shot->m_Z);
    } else {
      new CCameraShake(1.0f, 60);
      Explode(shot->m_X, shot->m_Z, kMeshBombRed, 3);
      m_Player->Damage();
      // Also when the stage is lost already: the countdown starts again.
      if (m_Player->m_Lives < 1) DeclareLost(kGameOverNoLives);
    }
    shot->Kill();
  }
}

void CStageBase::PickUpItems() {
  for (CItemBase* item : g_Items) {
    if (SquaredDistance(*item, *m_Player) >= 1.0f) continue;
    item->Pickup();
    switch (item->m_Kind) {
      case kItemClock:
        m_ClockTimer = kClockTime;
        break;
      case kItemBomb:
        m_BombTimer = kBombTime;
        m_Player->m_Frozen = true;
        for (CEnemyShotBase* shot : g_EnemyShots) shot->Kill();
        break;
      case kItemBaseWall:
        m_BaseWallTimer = kBaseWallTime;
        break;
      case kItemExtraLife:
        ++m_Player->m_Lives;
        ++g_Lives;
        break;
      case kItemBarrier:
        m_Player->m_BarrierTimer = 1000;
        break;
      case kItemSmall:
        m_Player->m_SmallTimer = 1000;
        break;
      case kItemTwinShot:
        m_Player->m_ShotKind = kShotTwin;
        m_Player->m_ShotTimer = 1000;
        break;
      case kItemFourWayShot:
        m_Player->m_ShotKind = kShotFourWay;
        m_Player->m_ShotTimer = 1000;
        break;
      default:
        break;
    }
  }
}
