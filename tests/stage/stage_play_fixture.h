// Whole stages on the real device as the game plays them: the framework brought up by the game's
// own start-up (under Xvfb, cwd = the runnable folder), a stage's tables read from the real data
// by its own loader (run here on the test's thread), the stage built by its step, and frames of
// the character system with or without drawing.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include "common/game_state.h"
#include "compat/win32/test_env.h"
#include "game/screen_fixture.h"
#include "stage/actors/enemy_base.h"
#include "stage/actors/shots.h"
#include "stage/stage_base.h"
#include "stage/stage_files.h"
#include "stage/stage_loader.h"
#include "stage/stages/stage_steps.h"
#include "support/temp_path.h"

// An enemy that stands where it is put and does nothing of its own; the stage's rules and hit
// tests act on it.
class StillEnemy : public CEnemyBase {
 public:
  StillEnemy(float x, float z, int hitPoints = 1) {
    m_X = x;
    m_Z = z;
    m_HitPoints = hitPoints;
  }
  int Update() override { return 1; }
  int Draw() override { return 1; }
  bool GetStep(float&, float&) override { return false; }

 protected:
  double AnimationRate() const override { return 1.0; }
};

// A bullet of either side put on the field at a point.
template <typename Shot>
Shot* ShotAt(float x, float y, float z, float heading = 0.0f) {
  auto* shot = new Shot();
  shot->m_X = x;
  shot->m_Y = y;
  shot->m_Z = z;
  shot->m_Heading = heading;
  return shot;
}

class StageOnDevice : public ScreenOnDevice {
 protected:
  void SetUp() override {
    ScreenOnDevice::SetUp();
    g_Score = 0;
    g_HiScore = 0;
    g_Lives = 3;
    g_ViewMode = 0;
  }

  void TearDown() override {
    compat::SetTraceFileForTesting("");
    CCharacterSystem().DeleteAll();  // as the next scene does
    // A stage deleted while it runs reports nothing; the next test starts its steps afresh.
    std::fill(std::begin(g_StageStepState), std::end(g_StageStepState), 0);
    g_Score = 0;
    g_HiScore = 0;
    g_Lives = 3;
    g_ViewMode = 0;
    g_StageMusicPath[0] = '\0';
    ScreenOnDevice::TearDown();  // shutdown lets go of the tables' meshes too
  }

  // Stage n's map, part meshes, enemy list and music, read by its loader on this thread.
  static void LoadTables(int stage) {
    CStageLoadThread loader(stage);
    loader.Run();
    EXPECT_TRUE(Boxes().empty()) << Boxes()[0];
  }

  // Loads stage n and builds it through its step; the stage object.
  static CStageBase* Build(int stage) {
    LoadTables(stage);
    EXPECT_EQ(StepStage(stage), 0);
    return TheStage();
  }

  // No enemy left to come.
  static void EmptySpawnList() {
    CStageBase::ReleaseEnemyMeshes();
    g_EnemySpawnList.clear();
    g_EnemiesToSpawn = 0;
  }

  // The stage in the character list, or null.
  static CStageBase* TheStage() {
    for (CCharacter* c : g_CharacterList)
      if (auto* stage = dynamic_cast<CStageBase*>(c)) return stage;
    return nullptr;
  }

  // Frames of updates and sweeps without drawing, as the frame driver runs them.
  static void Tick(int frames = 1) {
    for (int i = 0; i < frames; ++i) {
      g_CharacterSystem->UpdateAll();
      g_CharacterSystem->Sweep();
    }
  }

  // Starts a trace of the data files opened (the sounds played among them).
  void StartTrace() {
    tracePath_ = TestTempPath("trace.txt");
    std::remove(tracePath_.c_str());
    compat::SetTraceFileForTesting(tracePath_);
  }
  // How many times the trace names the file.
  int TracedOpens(const std::string& file) const {
    std::ifstream in(tracePath_);
    int count = 0;
    for (std::string line; std::getline(in, line);) count += line.find(file) != std::string::npos ? 1 : 0;
    return count;
  }

  std::string tracePath_;
};

// Stage 1 built from the real data, for the tests of its rules, hit tests and drawing.
class StageOneOnDevice : public StageOnDevice {
 protected:
  void SetUp() override {
    StageOnDevice::SetUp();
    if (HasFatalFailure()) return;
    stage_ = Build(1);
    ASSERT_NE(stage_, nullptr);
  }

  CStageBase* stage_ = nullptr;
};
