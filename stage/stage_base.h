// The stage being played: a character that owns the stage's HUD pieces, the player, the base
// figure, the stage's music, the resident meshes that the rules create again and again, the item
// timers, the end countdown and the stage's result. Its update runs the rules (stage_rules.cpp,
// hit_tests.cpp); its draw draws the map (map_drawing.cpp). The thirteen stage classes derive
// from it and add their environment and the finish callback.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "framework/character/character.h"
#include "framework/graphics/safe_texture.h"
#include "stage/stage_files.h"

class CAlphaMesh;
class CD3DXBreakableObject;
class CD3DXObject;
class CEnemyBase;
class CEnemyGauge;
class CHiyoko;
class CPlayer;
class CRadar;
class CScoreDisplay;

// The meshes every stage loads once; effects, shots and items share them.
using ResidentMesh = int;
constexpr ResidentMesh kMeshBomb = 0;        // "bomb.x": blast of player-side explosions
constexpr ResidentMesh kMeshBombRed = 1;     // "bomb_r.x": blast of enemy-side explosions
constexpr ResidentMesh kMeshFire = 2;        // "fire.x": the player's bullet
constexpr ResidentMesh kMeshFireRed = 3;     // "fire_r.x": the enemies' bullet
constexpr ResidentMesh kMeshBreak = 4;       // "break.x": debris, a CD3DXBreakableObject
constexpr ResidentMesh kMeshFirstItem = 5;   // "item00.x" .. "item15.x": item k uses 5 + k
constexpr int kResidentMeshCount = 21;

using StageResult = int;
constexpr StageResult kStageRunning = 0;
constexpr StageResult kStageCleared = 1;
constexpr StageResult kStageLost = 2;

// Frames from the moment a result is decided until the stage ends.
constexpr int kEndCountdown = 804;

// Item timers, set when the item is taken.
constexpr int kClockTime = 800;
constexpr int kBombTime = 1150;
constexpr int kBaseWallTime = 1000;

// The shared atlas ".\data\graphics\common.tga" of the HUD, the particles, the markers and the
// ground quads; each stage loads it and releases it again.
extern CD3DSafeTexture g_CommonTexture;
// The hi-score of this run (never saved).
extern int g_HiScore;


// Random draws of a cell for a dropped item until one holds open ground; false, after
// kMaxItemDropDraws draws, for a map with hardly any open ground (or none), so that the search
// always ends.
constexpr int kMaxItemDropDraws = 4096;
bool DrawItemCell(int* col, int* row);

class CStageBase : public CCharacter {
 public:
  CStageBase();
  ~CStageBase() override;
  int Update() override;  // the rules, once a frame
  int Draw() override;    // the map

  // A share of a resident mesh (0..20; empty for any other index).
  std::shared_ptr<CD3DXObject> GetMesh(int index) const;
  // Resident mesh 4, the debris, as the breakable mesh it is.
  std::shared_ptr<CD3DXBreakableObject> GetDebrisMesh() const;
  StageResult GetResult() const { return m_Result; }

  // The readers and the map queries (stage_files.cpp).
  static void LoadMap(const char* path);
  // Lists the enemies of the known kinds; returns the message that names the file's first enemy
  // of no known kind (empty when every one is known). A file without a known kind is refused.
  static std::string LoadEnemy(const char* path);
  static void ReleaseEnemyMeshes();
  static PartStatus GetPartStatusAt(int column, int row);
  static int GetMapPart(int column, int row);

  // The rules (stage_rules.cpp). The reader lists only the four enemy kinds; an entry of another
  // name put in the list takes its turn but lets nobody in: it leaves the list and the count, so
  // the stage stays clearable.
  void SpawnEnemy();
  // The six hit tests, in the order the update runs them (hit_tests.cpp).
  void HitShotsMap();
  void HitEnemyShotsMap();
  void HitShotsShots();
  void HitShotsEnemies();
  void HitEnemyShotsPlayer();
  void PickUpItems();

  // The map (map_drawing.cpp): opaque parts now, translucent and fading parts through the pool.
  void DrawMap(float playerX, float playerZ);

  std::vector<CAlphaMesh*> m_AlphaMeshes;  // the translucent-mesh pool, reused frame after frame
  int m_EnemiesAlive = 0;                  // spawned and not yet destroyed
  CEnemyGauge* m_EnemyGauge = nullptr;
  CRadar* m_Radar = nullptr;               // null on stage 6, which removes it
  CPlayer* m_Player = nullptr;
  CHiyoko* m_BaseObject = nullptr;         // null once the base has fallen
  CScoreDisplay* m_ScoreDisplay = nullptr;
  int m_MusicSlot = -1;
  int m_EndCountdown = 0;
  int m_ClockTimer = 0;
  int m_BombTimer = 0;
  int m_BaseWallTimer = 0;
  int m_StageNumber = 0;  // 1..13, set by the stage class
  std::shared_ptr<CD3DXObject> m_ResidentMeshes[kResidentMeshCount];
  StageResult m_Result = kStageRunning;

 private:
  void LoadResidentMeshes();
  void StartMusic();
  void KillChildren();

  // The parts of the update (stage_rules.cpp).
  void PlaceCamera();
  void FeedHud();
  void RunEndCountdown();
  void RunClockTimer();
  void RunBombTimer();
  void RunBaseWallTimer();

  // What the rules and the hit tests share (stage_rules.cpp).
  void DestroyEnemy(CEnemyBase* enemy);
  // Clears the stage when no enemy is left alive or still to come, unless it is lost.
  bool ClearIfNoEnemiesLeft();
  void DeclareLost(int gameOverKind);
  void FadeOutMusic();
  // A shake of 0.2 / (d + 1) for 30 frames after a hit d units away.
  static void ShakeAfterHit(float distance);
  void Explode(float x, float z, ResidentMesh blast, int kind);
  // Half the time, an item of a random kind on a random open cell.
  void DropItem();
};
