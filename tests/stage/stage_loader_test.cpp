// The stage loader thread: the music it chooses, and a failed load shown from its own thread
// (or silenced after the player said so) that still ends finished and leaves the music as the
// last stage chose it.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <mutex>
#include <string>
#include <vector>

#include "common/game_state.h"
#include "compat/win32/message_box.h"
#include "stage/stage_files_fixture.h"
#include "stage/stage_loader.h"
#include "support/started_threads.h"

namespace {

std::mutex g_BoxLock;
std::vector<std::string> g_LoaderBoxes;

int AnswerYes(HWND, const char* text, const char* caption, UINT type) {
  std::lock_guard<std::mutex> guard(g_BoxLock);
  g_LoaderBoxes.push_back(std::string(caption) + ": " + text);
  return type == MB_YESNO ? IDYES : IDOK;
}

class LoaderThread : public StageFilesInScratch {
 protected:
  void SetUp() override {
    StageFilesInScratch::SetUp();
    oldHook_ = compat::SetMessageBoxHookForTesting(AnswerYes);
    g_LoaderBoxes.clear();
  }
  void TearDown() override {
    compat::SetMessageBoxHookForTesting(oldHook_);
    g_SuppressThreadErrors = false;
    g_StageMusicPath[0] = '\0';
    StageFilesInScratch::TearDown();
  }

  // Starts a loader and waits for its thread's end (its clean-up included); the state it left.
  static int LoadOnThread(int stage) {
    CStageLoadThread loader(stage);
    loader.Start();
    EXPECT_TRUE(StartedThreadsEnded());
    return loader.GetState();
  }

  static std::vector<std::string> Boxes() {
    std::lock_guard<std::mutex> guard(g_BoxLock);
    return g_LoaderBoxes;
  }

  compat::MessageBoxHook oldHook_ = nullptr;
};

}  // namespace

TEST(StageMusic, FiveGroupsOfStagesShareTheirMusic) {
  const char* expected[14] = {"stage_a", "stage_a", "stage_a", "stage_a", "stage_b", "stage_b", "stage_b",
                              "stage_c", "stage_c", "stage_c", "stage_d", "stage_d", "stage_d", "stage_e"};
  for (int stage = 0; stage <= 13; ++stage)
    EXPECT_EQ(StageMusicFile(stage), std::string(".\\data\\sound\\") + expected[stage] + ".ogg") << stage;
  EXPECT_STREQ(StageMusicFile(14), "");
}

TEST_F(LoaderThread, ACompleteLoadChoosesTheStagesMusic) {
  Write("partsstatus.dat", PartTable());
  Write("stage04.dat", EmptyMap());
  WriteEnemyMeshes();
  Write("stage04Enemy.dat", "Sherman,0,16\n");
  EXPECT_EQ(LoadOnThread(4), THREAD_FINISHED);
  EXPECT_TRUE(Boxes().empty());
  EXPECT_STREQ(g_StageMusicPath, ".\\data\\sound\\stage_b.ogg");
  EXPECT_EQ(g_EnemiesToSpawn, 1);
}

// An enemy of no known kind is named in a box as a failed load is, and the load goes on: the
// stage's music is chosen and the known enemies are listed.
TEST_F(LoaderThread, AnEnemyOfNoKnownKindIsNamedAndTheLoadGoesOn) {
  Write("partsstatus.dat", PartTable());
  Write("stage04.dat", EmptyMap());
  WriteEnemyMeshes();
  Write("stage04Enemy.dat", "Tiger,0,16\nSherman,0,16\nTiger,2,16\nKing,4,16\n");
  EXPECT_EQ(LoadOnThread(4), THREAD_FINISHED);
  const std::vector<std::string> expected = {"Error: FAILED CStageBase::LoadEnemy EnemyName[stage04Enemy.dat][Tiger]",
                                             "注意: 今後エラーメッセージ(スレッド)の表示を抑制しますか？"};
  EXPECT_EQ(Boxes(), expected);
  EXPECT_STREQ(g_StageMusicPath, ".\\data\\sound\\stage_b.ogg");
  EXPECT_EQ(g_EnemiesToSpawn, 1);
}

TEST_F(LoaderThread, AFailedLoadIsShownFromTheThreadUntilSilencedAndStillFinishes) {
  Write("partsstatus.dat", PartTable());
  Write("stage05.dat", EmptyMap());
  std::snprintf(g_StageMusicPath, sizeof g_StageMusicPath, ".\\data\\sound\\stage_a.ogg");
  EXPECT_EQ(LoadOnThread(5), THREAD_FINISHED);
  const std::vector<std::string> expected = {"Error: FAILED CStageBase::LoadEnemy fopen",
                                             "注意: 今後エラーメッセージ(スレッド)の表示を抑制しますか？"};
  EXPECT_EQ(Boxes(), expected);
  EXPECT_TRUE(g_SuppressThreadErrors);
  EXPECT_STREQ(g_StageMusicPath, ".\\data\\sound\\stage_a.ogg");  // the last stage's
  EXPECT_EQ(g_EnemiesToSpawn, 0);

  // Answered yes: the next failure shows nothing, and the loader finishes as before.
  std::filesystem::remove("data/stage/partsstatus.dat");
  EXPECT_EQ(LoadOnThread(5), THREAD_FINISHED);
  EXPECT_EQ(Boxes().size(), 2u);
}
