// The stage's rules frame by frame on stage 1 built from the real data: when enemies enter, the
// clock, bomb and base-wall timers, the camera of each view mode, the HUD's numbers and the end
// of a decided stage.
#include <gtest/gtest.h>

#include <cmath>

#include "common/game_state.h"
#include "framework/graphics/directx9.h"
#include "framework/graphics/mesh/d3dx_object.h"
#include "stage/actors/player.h"
#include "stage/effects/camera_shake.h"
#include "stage/effects/explosion.h"
#include "stage/effects/warp_in.h"
#include "stage/hud/enemy_gauge.h"
#include "stage/hud/score_display.h"
#include "stage/stage_play_fixture.h"
#include "ui/fades.h"
#include "ui/stage_clear.h"

namespace {

// The fixture starts each test from stage 1, built by StageOneOnDevice. Tests that place their own
// StillEnemy call Quiet first, so the stage's timed entries add nobody while they tick.
class StageRules : public StageOneOnDevice {
 protected:
  // Stage 1 with no enemy to come, so that nobody enters on their own.
  void Quiet() { EmptySpawnList(); }
};

}  // namespace

TEST_F(StageRules, TheFirstEnemyEntersAtFrame180AndOnlyWhileFewerThanFiveAreOnTheField) {
  const int toCome = g_EnemiesToSpawn;
  // Tick(180) runs ages 0 to 179, so the age-180 entry has not happened yet and the count to come
  // is unchanged.
  Tick(180);  // ages 0 to 179
  EXPECT_EQ(g_EnemiesToSpawn, toCome);
  EXPECT_TRUE(g_Enemies.empty());
  Tick();  // age 180
  EXPECT_EQ(g_EnemiesToSpawn, toCome - 1);
  EXPECT_EQ(stage_->m_EnemiesAlive, 1);
  ASSERT_EQ(g_Enemies.size(), 1u);
  EXPECT_EQ(CountOf<CEnemyWarpIn>(), 1);
  // With neither the clock nor the bomb timer running, a new enemy enters unfrozen; the next test
  // covers the frozen case.
  EXPECT_FALSE(g_Enemies[0]->m_Frozen);

  // Five on the field at 360: nobody; the next chance is 540.
  stage_->m_EnemiesAlive = 5;
  stage_->m_Age = 360;
  Tick();
  EXPECT_EQ(g_EnemiesToSpawn, toCome - 1);
  // Setting the age to 539 makes the first Tick run age 539, which is no entry frame. The second
  // Tick runs 540 with four alive, so one enters and the count on the field reaches five.
  stage_->m_EnemiesAlive = 4;
  stage_->m_Age = 539;
  Tick();
  EXPECT_EQ(g_EnemiesToSpawn, toCome - 1);
  Tick();
  EXPECT_EQ(g_EnemiesToSpawn, toCome - 2);
  EXPECT_EQ(stage_->m_EnemiesAlive, 5);
}

TEST_F(StageRules, AnEnemyEnteringWhileTheClockOrTheBombRunsIsFrozenAtOnce) {
  // Case 0 runs the clock (300) at age 180; case 1 runs the bomb (600) at age 360. Each case
  // therefore lands on an entry frame while one timer is running.
  for (int timer : {0, 1}) {
    stage_->m_ClockTimer = timer == 0 ? 300 : 0;
    stage_->m_BombTimer = timer == 1 ? 600 : 0;
    stage_->m_Age = 180 * (timer + 1);
    const std::size_t before = g_Enemies.size();
    Tick();
    ASSERT_EQ(g_Enemies.size(), before + 1);
    EXPECT_TRUE(g_Enemies.back()->m_Frozen) << timer;
  }
}

TEST_F(StageRules, AnEntryOfUnknownNameLetsNobodyInAndKeepsTheStageClearable) {
  // The last entry is "sherman": the stage is clear once it has taken its turn.
  while (g_EnemySpawnList.size() > 1) {
    // Each dropped entry holds its mesh by raw pointer, so the test releases and deletes the mesh
    // before popping the entry.
    g_EnemySpawnList.back().mesh->Release();
    delete g_EnemySpawnList.back().mesh;
    g_EnemySpawnList.pop_back();
  }
  // The loaded name is "Sherman". The lowercase "sherman" matches no kind, so the one remaining
  // entry is used up without anyone entering.
  g_EnemySpawnList.front().name = "sherman";
  g_EnemiesToSpawn = 1;
  stage_->m_Age = 180;
  Tick();
  EXPECT_TRUE(g_Enemies.empty());
  EXPECT_EQ(CountOf<CEnemyWarpIn>(), 0);
  EXPECT_TRUE(g_EnemySpawnList.empty());
  EXPECT_EQ(g_EnemiesToSpawn, 0);
  EXPECT_EQ(stage_->m_EnemiesAlive, 0);
  EXPECT_EQ(stage_->GetResult(), kStageCleared);
  // A countdown one below kEndCountdown shows the stage was decided within this same Tick.
  EXPECT_EQ(stage_->m_EndCountdown, kEndCountdown - 1);
  EXPECT_EQ(CountOf<CStageClear>(), 1);
}

TEST_F(StageRules, TheClockTicksThirteenTimesAndTheEnemiesBlinkInItsLast180Frames) {
  Quiet();
  g_SoundOn = true;
  StartTrace();
  auto* enemy = new StillEnemy(4.0f, 4.0f);
  enemy->m_Frozen = true;
  stage_->m_ClockTimer = kClockTime;
  // 619 frames take the timer to 181, so kClockTime is 800. The blink starts on the next frame,
  // when the timer reaches 180.
  Tick(619);
  EXPECT_EQ(stage_->m_ClockTimer, 181);
  EXPECT_FALSE(enemy->m_Blink);
  Tick();
  EXPECT_TRUE(enemy->m_Blink);
  Tick(180);
  EXPECT_EQ(stage_->m_ClockTimer, 0);
  EXPECT_FALSE(enemy->m_Frozen);
  EXPECT_FALSE(enemy->m_Blink);
  // Sound is on and StartTrace records each file opened, so every clock.wav played is counted.
  EXPECT_EQ(TracedOpens("clock.wav"), 13);
}

TEST_F(StageRules, TheClocksEndFreesNoEnemyWhileTheBombRuns) {
  Quiet();
  auto* enemy = new StillEnemy(4.0f, 4.0f);
  enemy->m_Frozen = true;
  stage_->m_ClockTimer = 1;
  stage_->m_BombTimer = 500;
  Tick();
  // The clock's end leaves the enemy frozen because the bomb timer is still running. Once the bomb
  // timer is zero, the clock's end unfreezes it.
  EXPECT_TRUE(enemy->m_Frozen);
  stage_->m_BombTimer = 0;
  stage_->m_ClockTimer = 1;
  Tick();
  EXPECT_FALSE(enemy->m_Frozen);
}

TEST_F(StageRules, TheBombFallsOnlyInItsLast200FramesAndDestroysAtMostTenEnemies) {
  Quiet();
  stage_->m_Player->m_Frozen = true;
  stage_->m_BombTimer = kBombTime;
  // Twelve enemies: i % 6 spreads x over -10, -8, …, 0 and i / 6 puts them in two rows, at z 6 and
  // 4.
  for (int i = 0; i < 12; ++i) new StillEnemy(-10.0f + 2.0f * static_cast<float>(i % 6), 6.0f - 2.0f * static_cast<float>(i / 6));
  stage_->m_EnemiesAlive = 12;
  stage_->m_Age = 40;
  // For the first kBombTime - 200 frames no explosion appears and no enemy is lost.
  for (int frame = 0; frame < kBombTime - 200; ++frame) {
    Tick();
    ASSERT_EQ(CountOf<CBombExplosion>(), 0) << frame;
  }
  EXPECT_EQ(stage_->m_BombTimer, 200);
  EXPECT_EQ(g_Enemies.size(), 12u);
  // 169 more frames bring the timer to 31. By then the fade and the explosions are under way and
  // the player is still frozen.
  Tick(169);
  EXPECT_EQ(stage_->m_BombTimer, 31);
  EXPECT_EQ(CountOf<CFadeOutBlack>(), 1);
  EXPECT_GT(CountOf<CBombExplosion>(), 0);
  EXPECT_TRUE(stage_->m_Player->m_Frozen);
  Tick(31);
  EXPECT_EQ(stage_->m_BombTimer, 0);
  EXPECT_FALSE(stage_->m_Player->m_Frozen);
  EXPECT_EQ(g_Enemies.size(), 2u);
  EXPECT_EQ(stage_->m_EnemiesAlive, 2);
  // Ten of the twelve are destroyed, at 2000 points each: 20000. Two remain, so the stage keeps
  // running.
  EXPECT_EQ(g_Score, 10 * 2000);
  EXPECT_EQ(stage_->GetResult(), kStageRunning);
}

TEST_F(StageRules, TheBombClearsAStageOnlyIfItIsNotLost) {
  Quiet();
  for (StageResult before : {kStageRunning, kStageLost}) {
    new StillEnemy(0.0f, 4.0f);
    stage_->m_EnemiesAlive = 1;
    stage_->m_Result = before;
    stage_->m_EndCountdown = 500;
    stage_->m_BombTimer = 2;
    stage_->m_Age = 100;
    Tick();
    EXPECT_TRUE(g_Enemies.empty());
    EXPECT_EQ(stage_->m_EnemiesAlive, 0);
    EXPECT_EQ(stage_->GetResult(), before == kStageLost ? kStageLost : kStageCleared);
    EXPECT_EQ(CountOf<CStageClear>(), before == kStageLost ? 0 : 1);
    // The test kills the banner so the next case counts stage-clear banners from zero.
    for (CCharacter* c : g_CharacterList)
      if (dynamic_cast<CStageClear*>(c)) c->Kill();
    stage_->m_BombTimer = 0;
  }
}

TEST_F(StageRules, BaseWallsRiseWhereNobodyStandsAndLeaveGuardWallsWhereTheyStillStand) {
  Quiet();
  auto wall = [](int col, int row) { return g_MapGrid[row][col].part; };
  // x = 0, z = -14 is cell (9, 16). The enemy's x = 2, z = -16.4 is cell (10, 17), next to the
  // base at (9, 17).
  stage_->m_Player->m_X = 0.0f;  // cell (9, 16)
  stage_->m_Player->m_Z = -14.0f;
  new StillEnemy(2.0f, -16.4f);  // cell (10, 17)
  g_MapGrid[16][9].part = 0;     // the player's cell, broken open
  g_MapGrid[17][10].part = 7;    // a damaged guard wall
  stage_->m_BaseWallTimer = kBaseWallTime;
  // The first frame raises base walls on the free cells around the base. It skips the player's
  // cell and keeps the enemy's damaged guard wall (part 7).
  Tick();
  EXPECT_EQ(wall(8, 17), kPartBaseWall);
  EXPECT_EQ(wall(8, 16), kPartBaseWall);
  EXPECT_EQ(wall(10, 16), kPartBaseWall);
  EXPECT_EQ(wall(9, 16), 0);
  EXPECT_EQ(wall(10, 17), 7);
  EXPECT_EQ(wall(9, 17), kPartBase);
  g_MapGrid[16][8].part = 0;  // one of the new walls shot away meanwhile
  // After kBaseWallTime - 1 frames in all, the walls still stand. The last frame turns every
  // standing base wall into kPartBaseWallEnd; the cell shot open stays 0.
  Tick(kBaseWallTime - 2);
  EXPECT_EQ(wall(8, 17), kPartBaseWall);
  Tick();
  EXPECT_EQ(stage_->m_BaseWallTimer, 0);
  EXPECT_EQ(wall(8, 17), kPartBaseWallEnd);
  EXPECT_EQ(wall(10, 16), kPartBaseWallEnd);
  EXPECT_EQ(wall(8, 16), 0);
  EXPECT_EQ(wall(9, 16), 0);
  EXPECT_EQ(wall(10, 17), 7);
}

TEST_F(StageRules, EachViewModePlacesTheCameraAsItShould) {
  Quiet();
  CPlayer* player = stage_->m_Player;
  player->m_X = 2.0f;  // open ground at the start's height
  player->m_Z = -10.0f;
  player->m_Heading = 1.5707964f;  // facing +x
  auto expectCamera = [](const D3DXVECTOR3& eye, const D3DXVECTOR3& at, int view) {
    EXPECT_NEAR(g_CameraEye.x, eye.x, 1e-4f) << view;
    EXPECT_NEAR(g_CameraEye.y, eye.y, 1e-4f) << view;
    EXPECT_NEAR(g_CameraEye.z, eye.z, 1e-4f) << view;
    EXPECT_NEAR(g_CameraAt.x, at.x, 1e-4f) << view;
    EXPECT_NEAR(g_CameraAt.y, at.y, 1e-4f) << view;
    EXPECT_NEAR(g_CameraAt.z, at.z, 1e-4f) << view;
  };
  g_ViewMode = 0;
  Tick();
  const float py = player->m_Y;
  // View 0: the eye is 4 above and 5 behind in z, looking at a point 1.5 ahead in z. View 1
  // differs only in a height of 14.
  expectCamera({player->m_X, py + 4.0f, player->m_Z - 5.0f}, {player->m_X, py, player->m_Z + 1.5f}, 0);
  g_ViewMode = 1;
  Tick();
  expectCamera({player->m_X, py + 14.0f, player->m_Z - 5.0f}, {player->m_X, py, player->m_Z + 1.5f}, 1);
  // First person: from half a unit behind the neck to one unit ahead of it, level. The stage
  // updates before the player, so it sees the neck where the last frame left it.
  g_ViewMode = 2;
  const D3DXMATRIX neck = player->m_Mesh->GetFrameMatrix("Frame8_Neck");
  Tick();
  expectCamera({neck._41 - 0.5f, neck._42 + 0.1f, neck._43}, {neck._41 + 1.0f, neck._42 + 0.1f, neck._43}, 2);
  // While the bomb's raid runs, the raid owns the camera.
  g_DirectX9.SetCamera(D3DXVECTOR3(1, 2, 3), D3DXVECTOR3(4, 5, 6), D3DXVECTOR3(0, 1, 0));
  stage_->m_BombTimer = 600;
  Tick();
  // With the bomb timer set, the stage leaves the camera exactly as SetCamera placed it.
  expectCamera({1, 2, 3}, {4, 5, 6}, 3);
}

TEST_F(StageRules, TheShakeMovesOnlyWhereTheCameraLooks) {
  Quiet();
  new CCameraShake(0.5f, 100);
  g_ViewMode = 1;
  Tick(3);
  // The stage updates before the shake: it adds the offset the shake wrote a frame earlier.
  const float shake[3] = {g_ShakeOffset[0], g_ShakeOffset[1], g_ShakeOffset[2]};
  ASSERT_GT(shake[0] + shake[1] + shake[2], 0.0f);
  Tick();
  const CPlayer* player = stage_->m_Player;
  // The eye carries no shake offset; only the look-at point does.
  EXPECT_FLOAT_EQ(g_CameraEye.x, player->m_X);
  EXPECT_FLOAT_EQ(g_CameraEye.y, player->m_Y + 14.0f);
  EXPECT_FLOAT_EQ(g_CameraAt.x, player->m_X + shake[0]);
  EXPECT_FLOAT_EQ(g_CameraAt.y, player->m_Y + shake[1]);
  EXPECT_FLOAT_EQ(g_CameraAt.z, player->m_Z + 1.5f + shake[2]);
}

TEST_F(StageRules, TheHudShowsTheEnemiesToComeTheScoreAndTheRunsHiScore) {
  g_HiScore = 100;
  g_Score = 50;
  Tick();
  EXPECT_EQ(g_HiScore, 100);
  EXPECT_EQ(stage_->m_ScoreDisplay->m_Score, 50);
  EXPECT_EQ(stage_->m_ScoreDisplay->m_HiScore, 100);
  EXPECT_EQ(stage_->m_EnemyGauge->m_Count, g_EnemiesToSpawn);
  g_Score = 150;
  Tick();
  // A score above the hi score raises it on the next frame. A lower score leaves it unchanged.
  EXPECT_EQ(g_HiScore, 150);
  EXPECT_EQ(stage_->m_ScoreDisplay->m_HiScore, 150);
}

TEST_F(StageRules, ADecidedStageFadesOut58FramesBeforeItsEndAndEndsAfter804Frames) {
  Quiet();
  stage_->m_Result = kStageCleared;
  stage_->m_EndCountdown = kEndCountdown;
  // After kEndCountdown - 59 frames the countdown reads 59. The fade appears on the next frame,
  // and 57 more frames bring the countdown to 1.
  Tick(kEndCountdown - 59);
  EXPECT_EQ(stage_->m_EndCountdown, 59);
  EXPECT_EQ(CountOf<CFadeOutBlack>(), 0);
  Tick();
  EXPECT_EQ(CountOf<CFadeOutBlack>(), 1);
  Tick(57);
  EXPECT_EQ(stage_->m_EndCountdown, 1);
  EXPECT_EQ(TheStage(), stage_);
  // This Tick is frame kEndCountdown in all. The stage kills itself, the sweep deletes it, and
  // step state 2 makes StepStage01 report 1, the cleared result.
  Tick();
  EXPECT_EQ(TheStage(), nullptr);
  EXPECT_EQ(g_StageStepState[0], 2);
  EXPECT_EQ(StepStage01(), 1);
}
