// The whole game as a player plays it, in one run of the program: the maker logo, the opening and
// the title, then all thirteen stages in turn (a lost stage is continued), the ending that writes
// the clear record, and back to the title. A second run in the same folder finds the record and
// draws stages 1 to 9 in red and cyan.
#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>

#include "game/globals.h"
#include "pilot/picture_checks.h"
#include "pilot/play_fixture.h"
#include "pilot/tactics.h"
#include "stage/stage_base.h"

namespace pilot {
namespace {

constexpr int kLogoMode = 1;
constexpr int kOpeningMode = 2;
constexpr int kAttempts = 3;
constexpr long kStageFrameLimit = 60 * 60 * 8;
constexpr long kEndingFrames = 4700;

class WholeGame : public PilotPlay {
 protected:
  // Plays stage n from its loading mode until it is cleared, continuing after a loss; checks the
  // render path the frame driver chose for it.
  void ClearStage(int stage) {
    SCOPED_TRACE(stage);
    for (int attempt = 1;; ++attempt) {
      ASSERT_EQ(g_GameMode, LoadingMode(stage));
      const int scoreAtStart = g_Score;
      PlayWhileIn(LoadingMode(stage), 1000);
      PlayUntil([] { return StageAge() >= 400; }, 1500);
      EXPECT_EQ(g_Score >= scoreAtStart, true);
      EXPECT_EQ(g_StereoReady, stage == 13);
      EXPECT_EQ(g_SnowReady, stage >= 10 && stage <= 12);
      if (stage == 1 || stage == 13) {
        EXPECT_EQ(ShowsRedCyan(Screenshot()), stage == 13);
      }
      PlayUntil([] { return CurrentStage() && CurrentStage()->GetResult() != kStageRunning; }, kStageFrameLimit);
      ASSERT_NE(CurrentStage(), nullptr);
      ASSERT_NE(CurrentStage()->GetResult(), kStageRunning)
          << "undecided after " << kStageFrameLimit << " frames: " << DescribeStage();
      const StageRun run = log_.Runs().back();
      ASSERT_EQ(run.stage, stage);
      PlayWhileIn(PlayMode(stage), 1000);
      if (run.result == kStageCleared) {
        std::printf("stage %d cleared after %d frames (%.1f s of game time) at attempt %d: score %d, lives %d\n",
                    stage, run.frames, run.frames / 60.0, attempt, run.score, run.lives);
        EXPECT_EQ(g_GameMode, stage == 13 ? kEndingMode : LoadingMode(stage + 1));
        return;
      }
      std::printf("stage %d lost at attempt %d after %d frames\n", stage, attempt, run.frames);
      ASSERT_LT(attempt, kAttempts);
      ASSERT_EQ(g_GameMode, kContinueMode);
      PlayWhileIn(kContinueMode, 1000);
    }
  }
};

TEST_F(WholeGame, FromTheTitleThroughEveryStageToTheEndingAndBack) {
  StartSession({.seed = 2004});
  EXPECT_FALSE(g_Cleared);
  PlayWhileIn(kLogoMode, 2000);
  PlayWhileIn(kOpeningMode, 3000);
  ASSERT_EQ(g_GameMode, kTitleMode);
  PlayFrames(60);
  EXPECT_GT(bmp::LitShare(Screenshot()), 0.2) << "the title";
  PlayWhileIn(kTitleMode, 2000);
  ASSERT_EQ(g_GameMode, LoadingMode(1));
  EXPECT_EQ(g_Lives, 3);

  for (int stage = 1; stage <= 13; ++stage) {
    ClearStage(stage);
    if (HasFatalFailure()) return;
  }

  // The ending: the record is written, the score is gone, and the title comes back.
  ASSERT_EQ(g_GameMode, kEndingMode);
  std::ifstream record(folder_ / "clear.dat");
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(record), {}), "congratulations!!");
  PlayFrames(600);
  EXPECT_EQ(g_Score, 0);
  EXPECT_GT(bmp::LitShare(Screenshot()), 0.05) << "the ending";
  EXPECT_LE(PlayWhileIn(kEndingMode, kEndingFrames + 100), kEndingFrames + 10);
  EXPECT_EQ(g_GameMode, kTitleMode);
  EXPECT_FALSE(g_Cleared) << "the record counts from the next start on";

  // The modes came in the order of a game without a loss, or with a stage played again after
  // the continue screen.
  std::vector<int> expected = {0, kLogoMode, kOpeningMode, kTitleMode};
  for (int stage = 1; stage <= 13; ++stage) {
    for (const StageRun& run : log_.Runs()) {
      if (run.stage != stage) continue;
      expected.push_back(LoadingMode(stage));
      expected.push_back(PlayMode(stage));
      if (run.result != kStageCleared) expected.push_back(kContinueMode);
    }
  }
  expected.push_back(kEndingMode);
  expected.push_back(kTitleMode);
  std::vector<int> modes = log_.Modes();
  modes.insert(modes.begin(), 0);
  EXPECT_EQ(modes, expected);

  // Later runs of the program find the record: stages 1 to 9 are drawn in red and cyan, the snow
  // stages keep their own path. Each stage is entered from a fresh start, as the play tests do.
  for (int stage = 1; stage <= 10; ++stage) {
    SCOPED_TRACE(stage);
    StartSession({.seed = 2005u + static_cast<unsigned>(stage)});
    EXPECT_TRUE(g_Cleared);
    EnterStage(stage);
    PlayWhileIn(LoadingMode(stage), 1000);
    PlayUntil([] { return StageAge() >= 400; }, 1500);
    EXPECT_EQ(g_StereoReady, stage <= 9);
    EXPECT_EQ(SeenInPlay(ShowsRedCyan, 2), stage <= 9);
  }
}

}  // namespace
}  // namespace pilot
