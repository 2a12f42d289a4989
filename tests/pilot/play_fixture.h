// A game played by the pilot in the test's process: the session in a scratch folder of the
// test's own, the pilot choosing every frame's keys, and the log of what the game went through.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <memory>

#include "common/game_state.h"
#include "pilot/game_modes.h"
#include "pilot/game_session.h"
#include "pilot/pilot.h"
#include "pilot/play_log.h"
#include "pilot/tactics.h"
#include "stage/stage_base.h"
#include "support/game_globals.h"
#include "support/temp_path.h"

namespace pilot {

class PilotPlay : public ::testing::Test {
 protected:
  void SetUp() override {
    folder_ = TestTempPath("game");
    std::filesystem::remove_all(folder_);
  }

  void TearDown() override {
    EndSession();
    std::filesystem::remove_all(folder_);
  }

  // Starts the game (a first or a later run in the same folder).
  void StartSession(const SessionOptions& options) {
    EndSession();
    session_ = std::make_unique<GameSession>(folder_, options);
    ASSERT_TRUE(session_->Started()) << (session_->Boxes().empty() ? "" : session_->Boxes()[0]);
  }

  // Closes the window as the player would; the next run starts as a fresh program would.
  void EndSession() {
    if (!session_) return;
    session_->Close();
    EXPECT_TRUE(session_->Boxes().empty()) << session_->Boxes()[0];
    session_.reset();
    ResetGameGlobals();
  }

  // Test set-up: a new game at stage n's loading, as the title leads to stage 1's.
  static void EnterStage(int stage) {
    g_GameMode = LoadingMode(stage);
    g_Lives = 3;
    g_Score = 0;
  }

  // The age of the stage in play; -1 while there is none.
  static int StageAge() {
    const CStageBase* stage = CurrentStage();
    return stage ? stage->m_Age : -1;
  }

  // One frame with the pilot's keys.
  bool Play() {
    const bool ran = session_->Frame(pilot_.Decide());
    log_.Observe(session_->Frames());
    return ran;
  }

  // Plays until `done` holds or `limit` frames have run; the frames run.
  long PlayUntil(const std::function<bool()>& done, long limit) {
    long frames = 0;
    while (!done() && frames < limit && Play()) ++frames;
    return frames;
  }

  void PlayFrames(long frames) {
    PlayUntil([] { return false; }, frames);
  }

  // Plays until the game mode is no longer `mode`.
  long PlayWhileIn(int mode, long limit) {
    return PlayUntil([mode] { return g_GameMode != mode; }, limit);
  }

  // A frame of play whose picture is saved through F8 (that of the last drawn frame).
  bmp::Image Screenshot() {
    bmp::Image picture = session_->Screenshot(pilot_.Decide());
    log_.Observe(session_->Frames());
    return picture;
  }

  // Whether a picture of play shows what `shows` looks for, in one of `pictures` screenshots 15
  // frames apart (a flash of a shot may wash one of them out).
  bool SeenInPlay(const std::function<bool(const bmp::Image&)>& shows, int pictures = 4) {
    for (int i = 0; i < pictures; ++i) {
      if (shows(Screenshot())) return true;
      PlayFrames(15);
    }
    return false;
  }

  std::filesystem::path folder_;
  std::unique_ptr<GameSession> session_;
  Pilot pilot_;
  PlayLog log_;
};

}  // namespace pilot
