// Stages lost in play: once by the base, when the pilot leaves the enemies alone, and once by the
// last life, when it walks into their bullets. Each loss shows the game-over line and leads to the
// continue screen; continuing loads the lost stage afresh with three lives and no score, giving up
// returns to the title.
#include "game/globals.h"
#include "pilot/picture_checks.h"
#include "pilot/play_fixture.h"
#include "pilot/tactics.h"
#include "stage/actors/player.h"
#include "stage/stage_base.h"
#include "stage/stage_files.h"

namespace pilot {
namespace {

constexpr long kLossFrameLimit = 60 * 60 * 5;

class Defeat : public PilotPlay {
 protected:
  // Into the stage's play; then the pilot plays to win until it has scored, and then for the
  // loss it was given.
  CStageBase* PlayToScoreThenLose(int stage, Aim aim) {
    EnterStage(stage);
    PlayWhileIn(LoadingMode(stage), 1000);
    PlayUntil([] { return g_Score >= 4000; }, kLossFrameLimit);
    EXPECT_GE(g_Score, 4000);
    pilot_.SetOptions({aim, aim == Aim::kLoseBase});
    PlayUntil([] { return CurrentStage() && CurrentStage()->GetResult() != kStageRunning; }, kLossFrameLimit);
    CStageBase* lost = CurrentStage();
    EXPECT_NE(lost, nullptr);
    if (lost) {
      EXPECT_EQ(lost->GetResult(), kStageLost);
    }
    return lost;
  }

  // The game-over line, then the continue screen once the stage has run its end.
  void ThroughGameOverToContinue(int stage) {
    PlayFrames(200);
    EXPECT_TRUE(SeenInPlay(ShowsGameOver));
    EXPECT_GT(g_Score, 0) << "the score stays until the stage ends";
    PlayWhileIn(PlayMode(stage), 1000);
    ASSERT_EQ(g_GameMode, kContinueMode);
    EXPECT_EQ(g_ContinueMode, LoadingMode(stage));
    EXPECT_EQ(g_Score, 0);
    PlayFrames(120);
    EXPECT_GT(bmp::LitShare(Screenshot()), 0.2) << "the continue screen";
  }
};

TEST_F(Defeat, BaseDestroyedThenContinue) {
  StartSession({.seed = 11});
  const int stage = 1;
  CStageBase* lost = PlayToScoreThenLose(stage, Aim::kLoseBase);
  ASSERT_NE(lost, nullptr);
  EXPECT_EQ(lost->m_BaseObject, nullptr) << "the base figure fell";
  EXPECT_GE(lost->m_Player->m_Lives, 1) << "lost by the base, not by the lives";
  ThroughGameOverToContinue(stage);

  PlayWhileIn(kContinueMode, 1000);
  ASSERT_EQ(g_GameMode, LoadingMode(stage));
  EXPECT_EQ(g_Lives, 3);
  EXPECT_EQ(g_Score, 0);
  // The stage begins again from its files: every enemy to come, the base and its walls whole.
  PlayWhileIn(LoadingMode(stage), 1000);
  PlayUntil([] { return CurrentStage() != nullptr; }, 1000);
  CStageBase* again = CurrentStage();
  ASSERT_NE(again, nullptr);
  EXPECT_EQ(again->m_Age, 1);  // a new stage (it may stand where the lost one stood)
  EXPECT_EQ(g_EnemiesToSpawn, 8);
  EXPECT_NE(again->m_BaseObject, nullptr);
  EXPECT_EQ(g_MapGrid[17][9].part, kPartBase);
  for (const auto& cell : {std::pair{8, 16}, {9, 16}, {10, 16}, {8, 17}, {10, 17}})
    EXPECT_EQ(g_MapGrid[cell.second][cell.first].part, kPartBaseWallEnd) << cell.first << "," << cell.second;
  EXPECT_EQ(again->m_Player->m_Lives, 3);
  EXPECT_EQ(g_Score, 0);
}

TEST_F(Defeat, LastLifeLostThenGiveUp) {
  StartSession({.seed = 12});
  const int stage = 2;
  CStageBase* lost = PlayToScoreThenLose(stage, Aim::kLoseLives);
  ASSERT_NE(lost, nullptr);
  EXPECT_EQ(lost->m_Player->m_Lives, 0);
  EXPECT_EQ(lost->m_Player->m_State, kPlayerOutOfLives);
  EXPECT_EQ(g_Lives, 0);
  EXPECT_NE(lost->m_BaseObject, nullptr) << "lost by the lives, not by the base";
  ThroughGameOverToContinue(stage);

  PlayWhileIn(kContinueMode, 1000);
  EXPECT_EQ(g_GameMode, kTitleMode);
  EXPECT_EQ(g_Score, 0);
  PlayFrames(200);
  EXPECT_GT(bmp::LitShare(Screenshot()), 0.2) << "the title";
  // A new game from the title starts at stage 1.
  PlayWhileIn(kTitleMode, 2000);
  EXPECT_EQ(g_GameMode, LoadingMode(1));
  EXPECT_EQ(g_Lives, 3);
}

}  // namespace
}  // namespace pilot
