// What a stage's result does in its play mode: the next mode, the continue target, the loader
// and the clear record.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "framework/thread/thread.h"
#include "game/game_main.h"
#include "game/globals.h"

namespace {

bool g_LoaderDeleted = false;

class FakeLoader : public CThread {
 public:
  void Run() override {}
  ~FakeLoader() override { g_LoaderDeleted = true; }
};

std::string ReadFile(const char* name) {
  std::ifstream in(name, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

class StageResultTest : public ::testing::Test {
 protected:
  void SetUp() override {
    previous_ = std::filesystem::current_path();
    dir_ = std::filesystem::temp_directory_path() / ("brisvane-result-" + std::to_string(getpid()));
    std::filesystem::create_directories(dir_);
    std::filesystem::current_path(dir_);
  }
  void TearDown() override {
    std::filesystem::current_path(previous_);
    std::filesystem::remove_all(dir_);
    g_GameMode = 0;
    g_ContinueMode = 4;
    g_Cleared = false;
  }
  std::filesystem::path previous_, dir_;
};

}  // namespace

TEST_F(StageResultTest, ResultsLeadToTheNextModeAndDropTheLoader) {
  struct Case { int stage, result, mode, continueMode; bool loaderGone; };
  const Case cases[] = {
      {7, 2, 31, 10, true},   // lost: continue screen, which resumes the loading of stage 7
      {1, 2, 31, 4, true},
      {3, 1, 7, 99, true},    // cleared: the loading of stage 4
      {12, 1, 16, 99, true},
      {13, 1, 32, 99, true},  // the last stage: the ending
      {5, 0, 21, 99, false},  // still running
  };
  for (const Case& c : cases) {
    g_GameMode = 16 + c.stage;
    g_ContinueMode = 99;
    g_LoaderDeleted = false;
    g_StageLoader = new FakeLoader;
    ApplyStageResult(c.stage, c.result);
    EXPECT_EQ(g_GameMode, c.mode) << c.stage << "/" << c.result;
    EXPECT_EQ(g_ContinueMode, c.continueMode) << c.stage << "/" << c.result;
    EXPECT_EQ(g_LoaderDeleted, c.loaderGone) << c.stage << "/" << c.result;
    EXPECT_EQ(g_StageLoader == nullptr, c.loaderGone) << c.stage << "/" << c.result;
    delete g_StageLoader;
    g_StageLoader = nullptr;
  }
}

TEST_F(StageResultTest, ClearingTheLastStageWritesTheClearRecordOnly) {
  for (int stage = 1; stage <= 12; ++stage) ApplyStageResult(stage, 1);
  ApplyStageResult(13, 2);
  EXPECT_FALSE(std::filesystem::exists("clear.dat"));
  ApplyStageResult(13, 1);
  EXPECT_EQ(ReadFile("clear.dat"), "congratulations!!");
  EXPECT_FALSE(g_Cleared);  // the flag keeps what it was at start
}

// The record is the player's: it replaces an older one whole and never writes through a link at
// its name; a name that cannot take it is passed over in silence, leaving nothing beside it.
TEST_F(StageResultTest, TheClearRecordReplacesWhatIsAtItsNameWithoutFollowingIt) {
  namespace fs = std::filesystem;
  auto clear = [] {
    ApplyStageResult(13, 1);
    delete g_StageLoader;
    g_StageLoader = nullptr;
  };
  std::ofstream("clear.dat") << "an older record, longer than the new one";
  clear();
  EXPECT_EQ(ReadFile("clear.dat"), "congratulations!!");

  fs::remove("clear.dat");
  std::ofstream("outside") << "the player's own";
  fs::create_symlink("outside", "clear.dat");
  clear();
  EXPECT_FALSE(fs::is_symlink("clear.dat"));
  EXPECT_EQ(ReadFile("clear.dat"), "congratulations!!");
  EXPECT_EQ(ReadFile("outside"), "the player's own");

  fs::remove("clear.dat");
  fs::create_directory("clear.dat");
  clear();
  EXPECT_TRUE(fs::is_directory("clear.dat"));
  EXPECT_TRUE(fs::is_empty("clear.dat"));
  EXPECT_EQ(std::distance(fs::directory_iterator("."), fs::directory_iterator()), 2) << "a temporary file left";
}
