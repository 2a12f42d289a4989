// The stage rows of screen_bench. Each stage is loaded by its own loader and built by its own
// step through the frame driver, then held at its heaviest moment by set-up done through the
// game's own classes, frame after frame: five enemies on the field (the stage's own spawner lets
// the next one in whenever one falls, from copies of its enemy list), the player walking and
// firing four-way shots into the walls with the barrier up, an explosion with debris every few
// frames, and the base walled in so that the stage is neither lost nor cleared. The environment
// does the rest: ripples under the walkers on 7 to 9, footprints and shadows on 10 to 12,
// snowfall on 11 and 12, the red/cyan double draw on 13 (and on 1 to 9 after a clear).
#include <cmath>
#include <cstdio>
#include <memory>
#include <string>
#include <utility>

#include "bench/bench_rows.h"
#include "compat/win32/keyboard.h"
#include "framework/character/character.h"
#include "framework/thread/thread.h"
#include "game/globals.h"
#include "stage/actors/enemy_base.h"
#include "stage/actors/items.h"
#include "stage/actors/player.h"
#include "stage/actors/shots.h"
#include "stage/effects/explosion.h"
#include "stage/stage_base.h"
#include "stage/stage_files.h"

namespace {

constexpr int kEnemiesOnField = 5;
constexpr std::size_t kSpawnPool = 30;  // more than the player destroys in a row
constexpr int kPowerUpFrames = 1000;    // as the barrier and four-way items give them
constexpr int kWalkFrames = 60;         // left for this long, then right as long
constexpr int kShotPeriod = 90;         // a launch holds the player for 41 frames
constexpr int kExplosionPeriod = 15;    // six blasts and five wrecks in flight
constexpr float kItemReach = 4.0f;      // items this near the player are taken away

// What happens in a row besides the heavy moment.
enum class Event {
  kNone,
  kAirRaid,   // the bomb item under the player's feet: the raid of 1150 frames
  kBaseLost,  // an enemy shot on a guard wall (the warning), one in the base 60 frames later
  kCleared,   // the last enemy destroyed: the stage-clear overlay
};

struct Scene {
  int stage = 0;
  Event event = Event::kNone;
  bool pooled = false;  // the spawn list holds its copies
  int builtAt = -1;     // the row's frame in which the scene was built
};

Scene g_Scene;

CStageBase* TheStage() {
  for (CCharacter* c : g_CharacterList)
    if (auto* stage = dynamic_cast<CStageBase*>(c)) return stage;
  return nullptr;
}

// The stage's spawner lets the next enemy in only on its spawn frames (every 180th from 180 on);
// the row lets one in whenever it wants by showing it such an age for the call.
void SpawnNow(CStageBase* stage) {
  const int age = stage->m_Age;
  stage->m_Age = 180;
  stage->SpawnEnemy();
  stage->m_Age = age;
}

// Copies of the stage's enemy list, read by the stage's reader, behind the entries still to come.
void FillSpawnPool(int stage) {
  char path[64];
  std::snprintf(path, sizeof path, ".\\data\\stage\\stage%02dEnemy.dat", stage);
  std::vector<EnemyEntry> pool = std::move(g_EnemySpawnList);
  g_EnemySpawnList.clear();
  while (pool.size() < kSpawnPool) {
    CStageBase::LoadEnemy(path);  // releases nothing: the list it clears is empty
    if (g_EnemySpawnList.empty()) break;
    pool.insert(pool.end(), g_EnemySpawnList.begin(), g_EnemySpawnList.end());
    g_EnemySpawnList.clear();
  }
  g_EnemySpawnList = std::move(pool);
  g_EnemiesToSpawn = static_cast<int>(g_EnemySpawnList.size());
}

// A bullet without a mesh of its own, put where a hit test will find it in the next update.
template <typename Shot>
void ShotInCell(int col, int row) {
  auto* shot = new Shot();
  shot->m_X = CellCentreX(col);
  shot->m_Y = 0.7f;
  shot->m_Z = CellCentreZ(row);
}

void Build(CStageBase* stage, const Scene& scene) {
  if (scene.event == Event::kCleared) {
    // One enemy in, nobody behind it; the next frame's shot destroys it.
    SpawnNow(stage);
    CStageBase::ReleaseEnemyMeshes();
    g_EnemySpawnList.clear();
    g_EnemiesToSpawn = 0;
    return;
  }
  // The base-wall item: walls where the guard walls stand, kept up while the row runs.
  if (scene.event != Event::kBaseLost) stage->m_BaseWallTimer = kBaseWallTime;
  if (scene.event == Event::kAirRaid) {
    const CPlayer* p = stage->m_Player;
    CreateItem(kItemBomb, stage->GetMesh(kMeshFirstItem + kItemBomb), p->m_X, p->m_Y, p->m_Z);
  }
  if (scene.event == Event::kBaseLost) ShotInCell<CEnemyShotBase>(8, 16);  // a guard wall
}

void HoldKeys(int t) {
  const bool left = t % (2 * kWalkFrames) < kWalkFrames;
  compat::SetKeyDown(VK_LEFT, left);
  compat::SetKeyDown(VK_RIGHT, !left);
  compat::SetKeyDown('Z', t % kShotPeriod == 0);
}

// Keeps the moment heavy; `t` counts the frames since the scene was built.
void Keep(CStageBase* stage, const Scene& scene, int t) {
  CPlayer* p = stage->m_Player;
  HoldKeys(t);
  p->m_ShotKind = kShotFourWay;
  p->m_ShotTimer = kPowerUpFrames;
  p->m_BarrierTimer = kPowerUpFrames;
  if (stage->m_BaseWallTimer > 0) stage->m_BaseWallTimer = kBaseWallTime - 1;
  if (scene.event == Event::kCleared) {
    if (t == 1 && !g_Enemies.empty()) {
      CEnemyBase* last = g_Enemies.front();
      last->m_HitPoints = 1;
      auto* shot = new CPlayerShotBase();
      shot->m_X = last->m_X;
      shot->m_Y = last->m_Y;
      shot->m_Z = last->m_Z;
    }
  } else {
    while (stage->m_EnemiesAlive < kEnemiesOnField && !g_EnemySpawnList.empty()) SpawnNow(stage);
  }
  if (scene.event == Event::kBaseLost && t == 60) ShotInCell<CEnemyShotBase>(9, 17);  // the base
  // Items the fallen enemies leave would change the scene when taken (the bomb starts a raid).
  if (t > 0) {
    for (CItemBase* item : g_Items)
      if (std::hypot(item->m_X - p->m_X, item->m_Z - p->m_Z) < kItemReach) item->Kill();
  }
  if (t % kExplosionPeriod == 0) {
    const float across = 3.0f * static_cast<float>(t / kExplosionPeriod % 3 - 1);
    new CBombExplosion(p->m_X + across, 0.0f, p->m_Z + 4.0f, stage->GetMesh(kMeshBomb), stage->GetDebrisMesh(), 3);
  }
}

// Reading the copies of the enemy list takes a while: it is done as soon as the loader has read
// the stage, as a rule before the frame that builds the stage, so that no measured frame pays
// for it.
bool KeepScene(int frame) {
  if (!g_Scene.pooled && g_Scene.event != Event::kCleared && g_StageLoader && g_StageLoader->GetState() == 2) {
    FillSpawnPool(g_Scene.stage);
    g_Scene.pooled = true;
  }
  CStageBase* stage = TheStage();
  if (!stage) return false;
  if (g_Scene.builtAt < 0) {
    Build(stage, g_Scene);
    g_Scene.builtAt = frame;
  }
  Keep(stage, g_Scene, frame - g_Scene.builtAt);
  return true;
}

Row StageRow(const char* name, int stage, int frames, Event event = Event::kNone, RowOptions options = {}) {
  Row row{name, 16 + stage, 16 + stage, 0, frames};
  row.setUp = [stage, event] { g_Scene = Scene{stage, event}; };
  row.scene = KeepScene;
  row.options = options;
  return row;
}

}  // namespace

std::vector<Row> StageRows() {
  static const char* const kNames[13] = {"stage 1",  "stage 2",  "stage 3", "stage 4", "stage 5",
                                         "stage 6",  "stage 7",  "stage 8", "stage 9", "stage 10",
                                         "stage 11", "stage 12", "stage 13"};
  constexpr int kFrames = 400;
  std::vector<Row> rows;
  for (int stage = 1; stage <= 13; ++stage) {
    rows.push_back(StageRow(kNames[stage - 1], stage, kFrames));
    rows.back().target = Target::kStage;
  }
  // After a clear stages 1 to 9 draw in red/cyan, twice: their heaviest moment, held to the same target.
  rows.push_back(StageRow("stage 1 red/cyan", 1, kFrames, Event::kNone, RowOptions{.cleared = true}));
  rows.back().target = Target::kStage;
  rows.push_back(StageRow("stage 7 water off", 7, 150, Event::kNone, RowOptions{.waterEffect = false}));
  rows.push_back(StageRow("stage 11 snow off", 11, 150, Event::kNone, RowOptions{.stencilEffect = false}));
  // The raid, the lost base and the clear run to their ends: every state they draw with is met.
  rows.push_back(StageRow("stage 1 air raid", 1, 1160, Event::kAirRaid));
  rows.push_back(StageRow("stage 13 air raid", 13, 1160, Event::kAirRaid));
  rows.push_back(StageRow("stage 1 base lost", 1, 900, Event::kBaseLost));
  rows.push_back(StageRow("stage 13 cleared", 13, 900, Event::kCleared));
  return rows;
}

void EndStageRow() {
  for (int key : {VK_LEFT, VK_RIGHT, static_cast<int>('Z')}) compat::SetKeyDown(key, false);
  g_Scene = Scene{};
}
