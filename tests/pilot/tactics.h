// The pilot's play inside a stage: whom to shoot and when, where to go, and how to keep out of
// the way of the enemies' bullets, worked out afresh each frame from the stage's state.
#pragma once

#include <random>

#include "pilot/game_session.h"
#include "pilot/shot_planner.h"

class CStageBase;

namespace pilot {

enum class Aim;

class StageTactics {
 public:
  // The keys for the coming frame. `zFree` tells whether Z was up in the last frame, so that
  // pressing it now starts a shot.
  Keys Decide(CStageBase& stage, Aim aim, bool zFree);

 private:
  Keys Win(CStageBase& stage, bool zFree);
  Keys LoseBase(CStageBase& stage);
  Keys LoseLives(CStageBase& stage);
  // Holds `direction` (-1: nothing), or a detour while the player has been stuck.
  Keys Walk(int direction, float x, float z);

  ShotPlan plan_;         // the shot under way
  int planAge_ = 0;       // frames since the best plan was last sought
  int targetEnemy_ = -1;  // the enemy the pilot went for, kept while it lives
  float lastX_ = 0.0f, lastZ_ = 0.0f;
  int stuckFrames_ = 0;
  int detour_ = -1;
  int detourFrames_ = 0;
  std::minstd_rand random_;  // the pilot's own, apart from the game's rand
};

// The stage being played, or null.
CStageBase* CurrentStage();

// The virtual keys of the eight directions, 0 up clockwise to 7 up-left.
Keys DirectionKeys(int direction);

}  // namespace pilot
