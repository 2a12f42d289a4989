// The stage's rules, once a frame: enemies enter, the hit tests, the camera, the HUD, the end of
// a decided stage and the clock, bomb and base-wall timers.
#include <cmath>
#include <cstdlib>
#include <iterator>

#include "common/game_state.h"
#include "framework/graphics/directx9.h"
#include "framework/graphics/mesh/d3dx_object.h"
#include "framework/sound/sound.h"
#include "stage/actors/enemy_base.h"
#include "stage/actors/enemy_kinds.h"
#include "stage/actors/items.h"
#include "stage/actors/player.h"
#include "stage/actors/shots.h"
#include "stage/effects/camera_shake.h"
#include "stage/effects/explosion.h"
#include "stage/effects/warp_in.h"
#include "stage/hud/enemy_gauge.h"
#include "stage/hud/radar.h"
#include "stage/hud/score_display.h"
#include "stage/stage_base.h"
#include "ui/fades.h"
#include "ui/game_logo.h"
#include "ui/game_over.h"
#include "ui/stage_clear.h"

// Runs a stage's rules once a frame: Update calls enemy entry, the hit tests and item pickup, then
// the camera, the HUD, the end countdown and the clock, bomb and base-wall timers, in that order.
// Enemies leave g_EnemySpawnList one at a time, and SpawnEnemy and DestroyEnemy keep
// m_EnemiesAlive and g_EnemiesToSpawn in step. ClearIfNoEnemiesLeft clears the stage only when
// both counts reach 0 and the stage was not lost. g_HiScore follows the score upward and outlives
// the stage.
int g_HiScore = 0;

namespace {

constexpr int kMaxEnemiesOnField = 5;
// Together with the age test in SpawnEnemy, the first entry comes at age 180 and the later ones at
// 360, 540 and so on. Each of these is skipped while five enemies are alive.
constexpr int kSpawnInterval = 180;
constexpr int kEnemyPoints = 2000;
// rand() × kRandUnit spans 0..1 over rand's 0..32767, so RandomMapCoordinate gives (0 - 0.5) × 36
// = -18 up to (1 - 0.5) × 36 = 18.
constexpr float kRandUnit = 3.0518509e-05f;  // 1 / 32767

// The five cells around the base (column, row) that the base-wall item closes.
constexpr int kBaseWallCells[5][2] = {{8, 17}, {8, 16}, {9, 16}, {10, 16}, {10, 17}};

// A point of the map from two draws: -18..18.
float RandomMapCoordinate() { return (static_cast<float>(rand()) * kRandUnit - 0.5f) * 36.0f; }

// Returns null when the entry's name matches no known kind.
CEnemyBase* BuildEnemy(const EnemyEntry& entry, const std::shared_ptr<CD3DXObject>& shotMesh, CStageBase* stage) {
  const EnemyKind* kind = FindEnemyKind(entry.name);
  return kind ? kind->build(entry.mesh, shotMesh, entry.x, entry.z, stage) : nullptr;
}

// The first enemy that has not been destroyed yet: one destroyed earlier in the frame stays
// listed until the sweep and must not be destroyed (and counted) twice.
CEnemyBase* FirstLiveEnemy() {
  for (CEnemyBase* enemy : g_Enemies)
    if (enemy->m_HitPoints > 0) return enemy;
  return nullptr;
}

}  // namespace

// Always returns 1. The stage-start logo is created only at age 0.
int CStageBase::Update() {
  if (m_Age == 0) new CGameLogo(kGameLogoStageStart, 0);
  SpawnEnemy();
  HitShotsMap();
  HitEnemyShotsMap();
  HitShotsShots();
  HitShotsEnemies();
  HitEnemyShotsPlayer();
  PickUpItems();
  if (m_BombTimer == 0) PlaceCamera();
  FeedHud();
  RunEndCountdown();
  RunClockTimer();
  RunBombTimer();
  RunBaseWallTimer();
  return 1;
}

void CStageBase::SpawnEnemy() {
  if (m_Age <= 119 || m_Age % kSpawnInterval != 0 || m_EnemiesAlive >= kMaxEnemiesOnField) return;
  if (g_EnemySpawnList.empty()) return;
  // Taken as a copy because the front entry is erased below, whatever the build gives.
  const EnemyEntry entry = g_EnemySpawnList.front();
  CEnemyBase* enemy = BuildEnemy(entry, GetMesh(kMeshFireRed), this);
  // An entry of no known kind still owns its mesh, so the mesh is released and deleted here. The
  // entry is still taken off the list and counted off.
  if (!enemy) {
    if (entry.mesh) entry.mesh->Release();
    delete entry.mesh;
  } else {
    new CEnemyWarpIn(entry.x, 0.0f, entry.z);
    // An enemy that enters during the clock or the bomb starts frozen, like those already on the
    // field.
    if (m_ClockTimer > 0 || m_BombTimer > 0) enemy->m_Frozen = true;
    ++m_EnemiesAlive;
  }
  g_EnemySpawnList.erase(g_EnemySpawnList.begin());
  --g_EnemiesToSpawn;
  // A failed build lowers g_EnemiesToSpawn without adding a live enemy, so that entry may have
  // been the last one the clear test waited for.
  if (!enemy) ClearIfNoEnemiesLeft();
}

void CStageBase::PlaceCamera() {
  const D3DXVECTOR3 up(0.0f, 1.0f, 0.0f);
  const float px = m_Player->m_X, py = m_Player->m_Y, pz = m_Player->m_Z;
  const D3DXVECTOR3 shake(g_ShakeOffset[0], g_ShakeOffset[1], g_ShakeOffset[2]);
  const D3DXVECTOR3 ahead(px, py, pz + 1.5f);
  // Modes 0 and 1 both look 1.5 units ahead of the player in +z. For a player at (0, 0, 0), mode 0
  // sets the eye at (0, 4, -5) and the target at (0, 0, 1.5).
  if (g_ViewMode == 0) {
    g_DirectX9.SetCamera(D3DXVECTOR3(px, py + 4.0f, pz - 5.0f), ahead + shake, up);
  } else if (g_ViewMode == 1) {
    g_DirectX9.SetCamera(D3DXVECTOR3(px, py + 14.0f, pz - 5.0f), ahead + shake, up);
  } else if (g_ViewMode == 2 && m_Player->m_Mesh) {
    const D3DXMATRIX neckFrame = m_Player->m_Mesh->GetFrameMatrix("Frame8_Neck");
    const D3DXVECTOR3 neck(neckFrame._41, neckFrame._42 + 0.1f, neckFrame._43);
    const D3DXVECTOR3 facing(std::sin(m_Player->m_Heading), 0.0f, std::cos(m_Player->m_Heading));
    g_DirectX9.SetCamera(neck - 0.5f * facing, neck + facing + shake, up);
  }
}

void CStageBase::FeedHud() {
  if (m_Radar) m_Radar->SetPlayer(m_Player->m_X, m_Player->m_Z, m_Player->m_Heading);
  m_EnemyGauge->SetCount(g_EnemiesToSpawn);
  if (g_HiScore <= g_Score) g_HiScore = g_Score;
  m_ScoreDisplay->SetScore(g_Score, g_HiScore);
}

void CStageBase::RunEndCountdown() {
  if (m_Result != kStageCleared && m_Result != kStageLost) return;
  --m_EndCountdown;
  // The fade starts when 58 frames are left, and the stage kills itself when the count reaches 0.
  if (m_EndCountdown == 58) new CFadeOutBlack(61);
  if (m_EndCountdown == 0) Kill();
}

void CStageBase::RunClockTimer() {
  if (m_ClockTimer <= 0) return;
  --m_ClockTimer;
  // A tick sounds each time the count reaches 59 modulo 60, for example on the step from 600 to
  // 599, so once every 60 frames.
  if (m_ClockTimer % 60 == 59 && g_SoundOn) PlayEffect(".\\data\\sound\\clock.wav", 0, 0);
  // With 180 frames left, every enemy starts to blink.
  if (m_ClockTimer == 180) {
    for (CEnemyBase* enemy : g_Enemies) enemy->m_Blink = true;
  }
  // While the bomb's raid still runs the enemies stay frozen; its end frees only the player.
  if (m_ClockTimer == 0 && m_BombTimer == 0) {
    for (CEnemyBase* enemy : g_Enemies) {
      enemy->m_Frozen = false;
      enemy->m_Blink = false;
    }
  }
}

void CStageBase::RunBombTimer() {
  if (m_BombTimer <= 0) return;
  --m_BombTimer;
  if (m_BombTimer == 0) m_Player->m_Frozen = false;
  if (m_BombTimer == 31) new CFadeOutBlack(32);
  // While the decremented timer is 200 or more, nothing explodes yet. Below that, a random blast
  // comes on frames where rand() is under 15000, a little under half of 0..32767.
  if (m_BombTimer >= 200) return;
  if (rand() < 15000) {
    const float z = RandomMapCoordinate();
    const float x = RandomMapCoordinate();
    Explode(x, z, kMeshBomb, 1);
  }
  // On every 20th frame of the stage's age, one live enemy is blown up and scored, and the clear
  // test runs.
  if (m_Age % 20 != 0) return;
  if (CEnemyBase* enemy = FirstLiveEnemy()) {
    Explode(enemy->m_X, enemy->m_Z, kMeshBomb, 3);
    DestroyEnemy(enemy);
    ClearIfNoEnemiesLeft();
  }
}

void CStageBase::RunBaseWallTimer() {
  if (m_BaseWallTimer <= 0) return;
  if (m_BaseWallTimer == kBaseWallTime) {
    // The frame the item was taken: walls go up only where nobody stands.
    auto occupied = [](int col, int row, float x, float z) { return CellColumnOf(x) == col && CellRowOf(z) == row; };
    for (const auto& cell : kBaseWallCells) {
      const int col = cell[0], row = cell[1];
      bool taken = occupied(col, row, m_Player->m_X, m_Player->m_Z);
      for (const CEnemyBase* enemy : g_Enemies) taken = taken || occupied(col, row, enemy->m_X, enemy->m_Z);
      // A cell with the player or an enemy in it keeps its part, so nobody is walled in.
      if (!taken) g_MapGrid[row][col].part = kPartBaseWall;
    }
  }
  // The walls end on the frame the timer reaches 0. Only cells still holding kPartBaseWall change,
  // so a cell whose part changed meanwhile keeps it.
  if (--m_BaseWallTimer == 0) {
    for (const auto& cell : kBaseWallCells) {
      MapCell& mapCell = g_MapGrid[cell[1]][cell[0]];
      if (mapCell.part == kPartBaseWall) mapCell.part = kPartBaseWallEnd;
    }
  }
}

void CStageBase::DestroyEnemy(CEnemyBase* enemy) {
  // Zero hit points make FirstLiveEnemy skip this enemy until the sweep removes it.
  enemy->m_HitPoints = 0;
  enemy->Kill();
  --m_EnemiesAlive;
  AddScore(kEnemyPoints);
}

bool CStageBase::ClearIfNoEnemiesLeft() {
  // A lost stage is never turned into a cleared one.
  if (m_EnemiesAlive + g_EnemiesToSpawn > 0 || m_Result == kStageLost) return false;
  m_Result = kStageCleared;
  m_EndCountdown = kEndCountdown;
  new CStageClear();
  FadeOutMusic();
  return true;
}

void CStageBase::DeclareLost(int gameOverKind) {
  m_Result = kStageLost;
  m_EndCountdown = kEndCountdown;
  new CGameOver(gameOverKind);
  FadeOutMusic();
}

void CStageBase::FadeOutMusic() {
  if (g_SoundOn) SetMusicVolume(m_MusicSlot, 0.0f, 1000);
}

// The shake weakens with distance: 0.2 at distance 0 and 0.05 at distance 3.
void CStageBase::ShakeAfterHit(float distance) { new CCameraShake(0.2f / (distance + 1.0f), 30); }

void CStageBase::Explode(float x, float z, ResidentMesh blast, int kind) {
  new CBombExplosion(x, 0.0f, z, GetMesh(blast), GetDebrisMesh(), kind);
}

// Tries up to kMaxItemDropDraws random cells and takes the first with an open part. It returns
// false when every draw hits a wall.
bool DrawItemCell(int* col, int* row) {
  for (int draw = 0; draw < kMaxItemDropDraws; ++draw) {
    const int c = rand() % kMapSize;
    const int r = rand() % kMapSize;
    if (g_PartStatus[g_MapGrid[r][c].part].kind == kPartOpen) {
      *col = c;
      *row = r;
      return true;
    }
  }
  return false;
}

void CStageBase::DropItem() {
  // Half the calls drop nothing.
  if (rand() % 2 != 0) return;
  int col = 0, row = 0;
  if (!DrawItemCell(&col, &row)) return;
  // The item kind also picks its mesh, as an offset from kMeshFirstItem. The item stands at the
  // cell's centre, at the height of the cell's part.
  const ItemType kind = rand() % kItemKinds;
  CreateItem(kind, GetMesh(kMeshFirstItem + kind), CellCentreX(col), StandingHeightAt(col, row), CellCentreZ(row));
}
