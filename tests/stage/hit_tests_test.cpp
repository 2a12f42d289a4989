// The stage's six hit tests on stage 1 built from the real data, over a test map: shots against
// walls and the base (border cells included), shots against shots, enemies and the player,
// clear and loss, and the items the player reaches.
#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <cstdlib>
#include <functional>

#include "common/game_state.h"
#include "stage/actors/items.h"
#include "stage/actors/player.h"
#include "stage/effects/base_figure.h"
#include "stage/effects/explosion.h"
#include "stage/effects/warning.h"
#include "stage/hud/life_display.h"
#include "stage/map_drawing.h"
#include "stage/stage_play_fixture.h"
#include "ui/game_over.h"
#include "ui/stage_clear.h"

namespace {

// Parts of the test map, numbers no stage uses.
constexpr int kSolid = 300;
// The SetUp status makes breaking this part give 50 points and leave kBroken in its cell.
constexpr int kBreakable = 301;  // 50 points, breaks into kBroken
constexpr int kBroken = 302;
constexpr int kGuard = 303;      // breaks into nothing
constexpr int kWater = 304;      // shots pass

class HitTests : public StageOneOnDevice {
 protected:
  void SetUp() override {
    StageOneOnDevice::SetUp();
    if (HasFatalFailure()) return;
    EmptySpawnList();
    // In these aggregates the first field is the part's kind, the seventh the part it breaks into
    // and the eighth its points. kWater's kind is the raw value 2, which the water case shows that
    // shots pass over.
    g_PartStatus[kSolid] = PartStatus{kPartSolid, 0, 0, 0, 0, 0, 0, 0, 0};
    g_PartStatus[kBreakable] = PartStatus{kPartBreakable, 0, 0, 0, 0, 0, kBroken, 50, 0};
    g_PartStatus[kBroken] = PartStatus{kPartOpen, 0, 0, 0, 0, 0, 0, 0, 0};
    g_PartStatus[kGuard] = PartStatus{kPartGuard, 0, 0, 0, 0, 0, 0, 0, 0};
    g_PartStatus[kWater] = PartStatus{2, 0, 0, 0, 0, 0, 0, 0, 0};
    player_ = stage_->m_Player;
    ClearField();
  }

  // Back to an open map with the base, a normal player at the start with three lives, no score,
  // a running stage and nothing on the field but the stage's and the player's own characters.
  void ClearField() {
    // Everything is killed except the stage, its owned children, the alpha meshes, and the
    // player's shadow and life display. The sweep then deletes the killed characters before the
    // map is rebuilt.
    for (CCharacter* c : g_CharacterList) {
      const bool stages = c == stage_ || c->IsOwned || dynamic_cast<CAlphaMesh*>(c) != nullptr;
      const bool players = c == player_->m_Shadow || c == player_->m_LifeDisplay;
      if (!stages && !players) c->Kill();
    }
    g_CharacterSystem->Sweep();
    for (auto& row : g_MapGrid)
      for (MapCell& cell : row) cell = MapCell{0, 0};
    // Cells are two units wide. Column 9 is centred on x 0, and row 17 on z −16, where the base
    // tests shoot.
    g_MapGrid[17][9].part = kPartBase;
    player_->m_X = 0.0f;
    player_->m_Y = 0.0f;
    player_->m_Z = -12.0f;
    player_->m_State = kPlayerNormal;
    player_->m_Lives = 3;
    player_->m_BarrierTimer = 0;
    g_Lives = 3;
    g_Score = 0;
    stage_->m_Result = kStageRunning;
    stage_->m_EndCountdown = 0;
    stage_->m_EnemiesAlive = 0;
  }

  static void Put(int col, int row, int part) { g_MapGrid[row][col].part = part; }
  static bool Dead(const CCharacter* c) { return c->IsDead(); }

  CPlayer* player_ = nullptr;
};

}  // namespace

TEST_F(HitTests, PlayerShotsStopAtWallsOfTheCellTheyAreInBordersGoingToTheLowerColumnAndRow) {
  struct Case {
    const char* what;
    float x, z;
    int col, row, part;  // the one part put on the map
    bool stopped;
    int score;
    int partAfter;
  };
  // x −17 lies on the border of columns 0 and 1, and z 17 on the border of rows 0 and 1. A border
  // counts for the lower column or row, so only a wall there stops the shot. Column 11, row 7 is
  // centred on (4, 4). x 19.5 lies off every column, so the wall in column 18 is not reached.
  const Case cases[] = {
      {"border of columns 0 and 1, wall in 0", -17.0f, 0.0f, 0, 9, kSolid, true, 0, kSolid},
      {"border of columns 0 and 1, wall in 1", -17.0f, 0.0f, 1, 9, kSolid, false, 0, kSolid},
      {"border of columns 4 and 5, breakable in 4", -9.0f, 0.0f, 4, 9, kBreakable, true, 50, kBroken},
      {"border of rows 0 and 1, wall in 0", 0.0f, 17.0f, 9, 0, kSolid, true, 0, kSolid},
      {"border of rows 0 and 1, wall in 1", 0.0f, 17.0f, 9, 1, kSolid, false, 0, kSolid},
      {"a guard wall stops it unharmed", 4.0f, 4.0f, 11, 7, kGuard, true, 0, kGuard},
      {"shots pass over water", 4.0f, 4.0f, 11, 7, kWater, false, 0, kWater},
      {"off the map", 19.5f, 0.0f, 18, 9, kSolid, false, 0, kSolid},
  };
  for (const Case& c : cases) {
    ClearField();
    Put(c.col, c.row, c.part);
    auto* shot = ShotAt<CPlayerShotBase>(c.x, 0.7f, c.z);
    stage_->HitShotsMap();
    EXPECT_EQ(Dead(shot), c.stopped) << c.what;
    EXPECT_EQ(g_Score, c.score) << c.what;
    EXPECT_EQ(g_MapGrid[c.row][c.col].part, c.partAfter) << c.what;
    // Every shot that a wall stops leaves exactly one explosion; a shot that passes leaves none.
    EXPECT_EQ(CountOf<CBombExplosion>(), c.stopped ? 1 : 0) << c.what;
  }
}

TEST_F(HitTests, EnemyShotsBreakGuardWallsWithAWarningWhileTheStageRuns) {
  struct Case {
    int part;
    StageResult result;
    int partAfter;
    int warnings;
  };
  // An enemy shot breaks a guard wall into part 0, and warns only while the stage runs. A
  // breakable part turns into kBroken as it would for the player, but without points. A solid part
  // stays.
  for (const Case& c : {Case{kGuard, kStageRunning, 0, 1}, Case{kGuard, kStageCleared, 0, 0},
                        Case{kBreakable, kStageRunning, kBroken, 0}, Case{kSolid, kStageRunning, kSolid, 0}}) {
    ClearField();
    stage_->m_Result = c.result;
    Put(11, 7, c.part);
    auto* shot = ShotAt<CEnemyShotBase>(4.0f, 0.7f, 4.0f);
    stage_->HitEnemyShotsMap();
    EXPECT_TRUE(Dead(shot)) << c.part;
    EXPECT_EQ(g_MapGrid[7][11].part, c.partAfter) << c.part;
    EXPECT_EQ(CountOf<CWarning>(), c.warnings) << c.part << "/" << c.result;
    EXPECT_EQ(g_Score, 0);
  }
}

TEST_F(HitTests, AShotOnTheBaseLosesTheStageOnce) {
  ShotAt<CEnemyShotBase>(0.0f, 0.7f, -16.0f);
  stage_->HitEnemyShotsMap();
  EXPECT_EQ(stage_->GetResult(), kStageLost);
  EXPECT_EQ(stage_->m_EndCountdown, kEndCountdown);
  EXPECT_EQ(CountOf<CGameOver>(), 1);
  // The fallen base's object is released, and after the sweep no CHiyoko remains.
  EXPECT_EQ(stage_->m_BaseObject, nullptr);
  g_CharacterSystem->Sweep();
  EXPECT_EQ(CountOf<CHiyoko>(), 0);
  // A second hit on the fallen base neither restarts the countdown nor shows another overlay.
  stage_->m_EndCountdown = 700;
  ShotAt<CEnemyShotBase>(0.0f, 0.7f, -16.0f);
  stage_->HitEnemyShotsMap();
  EXPECT_EQ(stage_->m_EndCountdown, 700);
  EXPECT_EQ(CountOf<CGameOver>(), 1);
}

TEST_F(HitTests, AShotThatBrokeAWallStillCancelsAnEnemyShotAndTwoShotsScoreTwice) {
  Put(11, 7, kBreakable);
  auto* shot = ShotAt<CPlayerShotBase>(4.0f, 0.7f, 4.0f);
  auto* enemyShot = ShotAt<CEnemyShotBase>(4.5f, 0.7f, 4.0f);
  stage_->HitShotsMap();
  // HitShotsMap runs first and kills the player shot on the wall, yet HitShotsShots still lets
  // that shot cancel the enemy shot: 50 for the part plus 1000 for the cancel.
  stage_->HitShotsShots();
  EXPECT_TRUE(Dead(shot));
  EXPECT_TRUE(Dead(enemyShot));
  EXPECT_EQ(g_Score, 50 + 1000);

  ClearField();
  // Shots 0.3 and 0.6 from the enemy shot both reach it and score 1000 each; the shot 1.0 away
  // does not.
  auto* near = ShotAt<CPlayerShotBase>(0.3f, 0.7f, 0.0f);
  auto* farther = ShotAt<CPlayerShotBase>(-0.6f, 0.7f, 0.0f);
  auto* outOfReach = ShotAt<CPlayerShotBase>(1.0f, 0.7f, 0.0f);
  enemyShot = ShotAt<CEnemyShotBase>(0.0f, 0.7f, 0.0f);
  stage_->HitShotsShots();
  EXPECT_TRUE(Dead(near) && Dead(farther) && Dead(enemyShot));
  EXPECT_FALSE(Dead(outOfReach));
  EXPECT_EQ(g_Score, 2000);
}

// A part may give any int of points, either sign: breaking it moves the score towards the end of
// the range that the points point to and stops there rather than wrapping round (the sanitizer
// build would abort on the overflow).
TEST_F(HitTests, BreakingAPartOfPointsAtEitherEndOfTheIntRangeStopsTheScoreAtThatEnd) {
  const struct {
    int points, start, after;
  } cases[] = {
      {INT_MAX, 0, INT_MAX},        {INT_MAX, INT_MAX - 1, INT_MAX}, {INT_MAX, INT_MAX, INT_MAX},
      {INT_MAX, INT_MIN, -1},       {INT_MIN, 0, INT_MIN},           {INT_MIN, INT_MIN + 1, INT_MIN},
      {INT_MIN, INT_MIN, INT_MIN},  {INT_MIN, INT_MAX, -1},
  };
  for (const auto& c : cases) {
    ClearField();
    g_PartStatus[kBreakable].points = c.points;
    g_Score = c.start;
    Put(11, 7, kBreakable);
    ShotAt<CPlayerShotBase>(4.0f, 0.7f, 4.0f);
    stage_->HitShotsMap();
    EXPECT_EQ(g_MapGrid[7][11].part, kBroken);
    EXPECT_EQ(g_Score, c.after) << c.points << " from " << c.start;
  }
  // The points are put back to the SetUp value.
  g_PartStatus[kBreakable].points = 50;
}

// Near the top of the int range the other points stop the score at INT_MAX too.
TEST_F(HitTests, ShotsCancelledAndEnemiesDestroyedStopTheScoreAtTheTopOfItsRange) {
  // Each case wraps one scoring path, so one loop checks both paths from INT_MAX − 1 and from
  // INT_MAX.
  const struct {
    const char* what;
    std::function<void()> hit;
  } cases[] = {
      {"a cancelled shot",
       [&] {
         ShotAt<CPlayerShotBase>(0.3f, 0.7f, 0.0f);
         ShotAt<CEnemyShotBase>(0.0f, 0.7f, 0.0f);
         stage_->HitShotsShots();
       }},
      {"a destroyed enemy",
       [&] {
         new StillEnemy(4.0f, 4.0f);
         stage_->m_EnemiesAlive = 1;
         g_EnemiesToSpawn = 1;  // not the last: no clear
         ShotAt<CPlayerShotBase>(4.0f, 0.7f, 4.0f);
         stage_->HitShotsEnemies();
         // The spawn count is global, so it is cleared once the hit is done.
         g_EnemiesToSpawn = 0;
       }},
  };
  for (const auto& c : cases) {
    for (int start : {INT_MAX - 1, INT_MAX}) {
      ClearField();
      g_Score = start;
      c.hit();
      EXPECT_EQ(g_Score, INT_MAX) << c.what << " from " << start;
    }
  }
}

TEST_F(HitTests, AShotWoundsEveryEnemyItReachesUpToTheFirstItDestroys) {
  struct Case {
    int firstHp, secondHp;
    int firstAfter, secondAfter;
    int alive;
  };
  // The shot at (4, 0.3, 4.5) reaches both enemies. With 3 and 1 hit points the first is wounded
  // to 2 and the second destroyed. With 1 and 3 the first is destroyed and the second untouched.
  // With 2 and 2 both are wounded and both live. Each destroyed enemy scores 2000.
  for (const Case& c : {Case{3, 1, 2, 0, 1}, Case{1, 3, 0, 3, 1}, Case{2, 2, 1, 1, 2}}) {
    ClearField();
    auto* first = new StillEnemy(4.0f, 4.0f, c.firstHp);
    auto* second = new StillEnemy(4.2f, 4.0f, c.secondHp);
    stage_->m_EnemiesAlive = 2;
    g_EnemiesToSpawn = 1;  // not the last: no clear
    auto* shot = ShotAt<CPlayerShotBase>(4.0f, 0.3f, 4.5f);
    stage_->HitShotsEnemies();
    EXPECT_TRUE(Dead(shot));
    EXPECT_EQ(first->m_HitPoints, c.firstAfter) << c.firstHp << "," << c.secondHp;
    EXPECT_EQ(second->m_HitPoints, c.secondAfter) << c.firstHp << "," << c.secondHp;
    EXPECT_EQ(Dead(first), c.firstAfter == 0);
    EXPECT_EQ(Dead(second), c.secondAfter == 0);
    EXPECT_EQ(stage_->m_EnemiesAlive, c.alive);
    EXPECT_EQ(g_Score, 2000 * (2 - c.alive));
  }
  g_EnemiesToSpawn = 0;
}

TEST_F(HitTests, TheLastEnemyClearsTheStageUnlessItWasLost) {
  for (StageResult before : {kStageRunning, kStageLost}) {
    ClearField();
    stage_->m_Result = before;
    new StillEnemy(4.0f, 4.0f);
    stage_->m_EnemiesAlive = 1;
    // The enemy shot is far from both the player shot and the enemy, so only clearing the stage
    // can remove it.
    auto* enemyShot = ShotAt<CEnemyShotBase>(-8.0f, 0.7f, 8.0f);
    ShotAt<CPlayerShotBase>(4.0f, 0.7f, 4.0f);
    stage_->HitShotsEnemies();
    EXPECT_EQ(stage_->m_EnemiesAlive, 0);
    EXPECT_EQ(stage_->GetResult(), before == kStageLost ? kStageLost : kStageCleared);
    EXPECT_EQ(CountOf<CStageClear>(), before == kStageLost ? 0 : 1);
    // Clearing takes every enemy shot off the field.
    EXPECT_EQ(Dead(enemyShot), before != kStageLost);
  }
}

TEST_F(HitTests, EnemyShotsHitOnlyANormalPlayerAndTheBarrierTurnsNearOnesAway) {
  struct Case {
    const char* what;
    PlayerState state;
    int barrier;
    float distance;
    bool shotGone;
    int lives;
  };
  // The player's reach ends between 0.8 and 1.0. Under a barrier, a shot at 0.8 passes by
  // untouched, and a shot at 0.6 is taken away without costing a life.
  const Case cases[] = {
      {"in reach", kPlayerNormal, 0, 0.8f, true, 2},
      {"just out of reach", kPlayerNormal, 0, 1.0f, false, 3},
      {"barrier, passing by", kPlayerNormal, 1000, 0.8f, false, 3},
      {"barrier, turned away", kPlayerNormal, 1000, 0.6f, true, 3},
      {"blinking", kPlayerBlinking, 0, 0.0f, false, 3},
      {"down", kPlayerDown, 0, 0.0f, false, 3},
  };
  for (const Case& c : cases) {
    ClearField();
    player_->m_State = c.state;
    player_->m_BarrierTimer = c.barrier;
    auto* shot = ShotAt<CEnemyShotBase>(player_->m_X + c.distance, player_->m_Y, player_->m_Z);
    stage_->HitEnemyShotsPlayer();
    EXPECT_EQ(Dead(shot), c.shotGone) << c.what;
    EXPECT_EQ(player_->m_Lives, c.lives) << c.what;
    // No single hit here, even one that costs a life, ends the stage.
    EXPECT_EQ(stage_->GetResult(), kStageRunning) << c.what;
  }
}

TEST_F(HitTests, TheLastLifeLosesTheStageAndAgainWhenItIsLostAlready) {
  player_->m_Lives = 1;
  ShotAt<CEnemyShotBase>(player_->m_X, player_->m_Y, player_->m_Z);
  stage_->HitEnemyShotsPlayer();
  EXPECT_EQ(player_->m_Lives, 0);
  EXPECT_EQ(stage_->GetResult(), kStageLost);
  EXPECT_EQ(stage_->m_EndCountdown, kEndCountdown);
  EXPECT_EQ(CountOf<CGameOver>(), 1);

  // The base had fallen first: the last life starts the countdown again.
  ClearField();
  // The stage stands already lost with 300 frames left; losing the last life restarts the
  // countdown at its full length.
  stage_->m_Result = kStageLost;
  stage_->m_EndCountdown = 300;
  player_->m_Lives = 1;
  ShotAt<CEnemyShotBase>(player_->m_X, player_->m_Y, player_->m_Z);
  stage_->HitEnemyShotsPlayer();
  EXPECT_EQ(stage_->m_EndCountdown, kEndCountdown);
  EXPECT_EQ(CountOf<CGameOver>(), 1);
}

TEST_F(HitTests, ItemsWithinReachAreTakenWithTheirEffect) {
  struct Case {
    ItemType kind;
    float distance;
    bool taken;
  };
  const Case cases[] = {
      {kItemClock, 0.99f, true},    {kItemClock, 1.0f, false},  {kItemBomb, 0.5f, true},
      {kItemBaseWall, 0.0f, true},  {kItemBarrier, 0.0f, true}, {kItemSmall, 0.0f, true},
      {kItemTwinShot, 0.0f, true},  {kItemFourWayShot, 0.0f, true},
  };
  for (const Case& c : cases) {
    ClearField();
    // The stage and the player are reused across cases, so each case first clears the timers and
    // the shot kind that an item sets.
    stage_->m_ClockTimer = stage_->m_BombTimer = stage_->m_BaseWallTimer = 0;
    player_->m_Frozen = false;
    player_->m_SmallTimer = player_->m_ShotTimer = 0;
    player_->m_ShotKind = kShotSingle;
    // A distant enemy shot, which only the bomb item must remove.
    auto* enemyShot = ShotAt<CEnemyShotBase>(8.0f, 0.7f, 8.0f);
    CItemBase* item = CreateItem(c.kind, stage_->GetMesh(kMeshFirstItem + c.kind), player_->m_X, player_->m_Y,
                                 player_->m_Z - c.distance);
    stage_->PickUpItems();
    EXPECT_EQ(Dead(item), c.taken) << c.kind << " at " << c.distance;
    if (!c.taken) {
      EXPECT_EQ(stage_->m_ClockTimer, 0);
      continue;
    }
    switch (c.kind) {
      case kItemClock: EXPECT_EQ(stage_->m_ClockTimer, kClockTime); break;
      case kItemBomb:
        EXPECT_EQ(stage_->m_BombTimer, kBombTime);
        EXPECT_TRUE(player_->m_Frozen);
        EXPECT_TRUE(Dead(enemyShot));
        break;
      case kItemBaseWall: EXPECT_EQ(stage_->m_BaseWallTimer, kBaseWallTime); break;
      case kItemBarrier: EXPECT_EQ(player_->m_BarrierTimer, 1000); break;
      case kItemSmall: EXPECT_EQ(player_->m_SmallTimer, 1000); break;
      case kItemTwinShot:
        EXPECT_EQ(player_->m_ShotKind, kShotTwin);
        EXPECT_EQ(player_->m_ShotTimer, 1000);
        break;
      case kItemFourWayShot:
        EXPECT_EQ(player_->m_ShotKind, kShotFourWay);
        EXPECT_EQ(player_->m_ShotTimer, 1000);
        break;
      default: break;
    }
  }
}

TEST_F(HitTests, AnExtraLifeIsCarriedIntoTheNextStage) {
  player_->m_Lives = 2;
  g_Lives = 2;
  CreateItem(kItemExtraLife, stage_->GetMesh(kMeshFirstItem + kItemExtraLife), player_->m_X, player_->m_Y, player_->m_Z);
  stage_->PickUpItems();
  EXPECT_EQ(player_->m_Lives, 3);
  EXPECT_EQ(g_Lives, 3);
  // Every character is deleted as between scenes, and stage 2 is then built anew. Its player takes
  // its lives from g_Lives, which the item raised.
  CCharacterSystem().DeleteAll();
  g_StageStepState[0] = 0;
  CStageBase* next = Build(2);
  ASSERT_NE(next, nullptr);
  EXPECT_EQ(next->m_Player->m_Lives, 3);
}

TEST_F(HitTests, ADestroyedEnemyLeavesAnItemOnOpenGroundHalfTheTime) {
  // A row of walls across the map, so that a drop landing on a wall would show in the open-ground
  // check.
  for (int col = 0; col < kMapSize; ++col) Put(col, 5, kSolid);
  // A fixed seed makes the 40 drops repeat exactly; the bounds 8 to 32 frame about half.
  srand(7);
  int dropped = 0;
  for (int i = 0; i < 40; ++i) {
    new StillEnemy(4.0f, 4.0f);
    stage_->m_EnemiesAlive = 1;
    g_EnemiesToSpawn = 1;
    ShotAt<CPlayerShotBase>(4.0f, 0.7f, 4.0f);
    const std::size_t before = g_Items.size();
    stage_->HitShotsEnemies();
    if (g_Items.size() > before) {
      ++dropped;
      const CItemBase* item = g_Items.back();
      int col = 0, row = 0;
      // The item's position must fall in a map cell, and that cell must be open ground.
      ASSERT_TRUE(FindCellOf(item->m_X, item->m_Z, &col, &row));
      EXPECT_EQ(PartKindAt(col, row), kPartOpen);
      EXPECT_EQ(item->m_Mesh, stage_->GetMesh(kMeshFirstItem + item->m_Kind));
    }
    // The sweep removes the destroyed enemy and the spent shot before the next round.
    g_CharacterSystem->Sweep();
  }
  EXPECT_GT(dropped, 8);
  EXPECT_LT(dropped, 32);
  g_EnemiesToSpawn = 0;
}
