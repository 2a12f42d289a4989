// Every stage of the data set cleared by the pilot from its own start: from the stage's loading
// mode (as the title leads into stage 1's) through its title and its play to the next stage's
// loading, or for stage 13 to the ending. A lost stage goes through the continue screen and is
// played again; the stage must be cleared within a few attempts.
#include <cstdio>

#include "pilot/picture_checks.h"
#include "pilot/play_fixture.h"
#include "pilot/tactics.h"
#include "stage/stage_base.h"
#include "stage/stage_files.h"

namespace pilot {
namespace {

constexpr int kAttempts = 3;
constexpr long kStageFrameLimit = 60 * 60 * 8;  // eight minutes of game time
constexpr int kEnemyPoints = 2000;

class StageCleared : public PilotPlay, public ::testing::WithParamInterface<int> {
 protected:
  // From the loading mode into the play of the stage, once its object is built; the enemies it
  // has to come.
  int StartStage(int stage) {
    EXPECT_LE(PlayWhileIn(LoadingMode(stage), 1000), 600) << "the stage title runs 580 frames";
    EXPECT_EQ(g_GameMode, PlayMode(stage));
    PlayUntil([] { return StageAge() >= 0; }, 1000);
    EXPECT_EQ(g_Lives, 3);
    return g_EnemiesToSpawn;
  }
};

TEST_P(StageCleared, FromItsOwnStart) {
  const int stage = GetParam();
  StartSession({.seed = 2004u + static_cast<unsigned>(stage)});
  EnterStage(stage);
  int enemies = StartStage(stage);
  ASSERT_GT(enemies, 0);

  StageRun run;
  int attempt = 1;
  for (;; ++attempt) {
    // In play: the HUD, and the red/cyan picture on the last stage only (the game is not cleared).
    PlayUntil([] { return StageAge() >= 400; }, 1000);
    const bmp::Image playing = Screenshot();
    EXPECT_TRUE(ShowsEnemyGauge(playing));
    EXPECT_EQ(ShowsRedCyan(playing), stage == 13);
    EXPECT_FALSE(ShowsLogoLine(playing));

    PlayUntil([] { return CurrentStage() && CurrentStage()->GetResult() != kStageRunning; }, kStageFrameLimit);
    ASSERT_NE(CurrentStage(), nullptr);
    ASSERT_NE(CurrentStage()->GetResult(), kStageRunning)
        << "undecided after " << kStageFrameLimit << " frames: " << DescribeStage();
    run = log_.Runs().back();
    PlayFrames(200);  // the stage-clear line is up; the game-over line comes at 140
    EXPECT_TRUE(SeenInPlay(run.result == kStageCleared ? ShowsStageClear : ShowsGameOver)) << run.result;
    PlayWhileIn(PlayMode(stage), 1000);
    if (run.result == kStageCleared) break;

    // Lost: the stage took the score; continuing loads it afresh with three lives.
    std::printf("stage %d lost at attempt %d after %d frames\n", stage, attempt, run.frames);
    ASSERT_EQ(g_GameMode, kContinueMode);
    EXPECT_EQ(g_Score, 0);
    ASSERT_LT(attempt, kAttempts) << "stage " << stage << " lost " << attempt << " times";
    PlayWhileIn(kContinueMode, 1000);
    ASSERT_EQ(g_GameMode, LoadingMode(stage));
    enemies = StartStage(stage);
  }

  EXPECT_EQ(g_GameMode, stage == 13 ? kEndingMode : LoadingMode(stage + 1));
  EXPECT_GE(run.score, kEnemyPoints * enemies) << "every enemy destroyed is worth 2000";
  EXPECT_GE(run.lives, 1);
  std::printf("stage %d cleared after %d frames (%.1f s of game time) at attempt %d: score %d, lives %d\n", stage,
              run.frames, run.frames / 60.0, attempt, run.score, run.lives);
}

INSTANTIATE_TEST_SUITE_P(Stages, StageCleared, ::testing::Range(1, 14),
                         [](const ::testing::TestParamInfo<int>& info) { return "Stage" + std::to_string(info.param); });

}  // namespace
}  // namespace pilot
