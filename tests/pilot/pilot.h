// The pilot: a player for the tests, who chooses each frame's keys from the game's state as it
// stands after the last frame, and plays through the real frame driver. On the title it starts a
// game; in a stage it walks over open ground to a place in line with an enemy (or with the place
// where the next one will enter), turns to face it and shoots, picks up items, and keeps out of
// the way of the enemies' bullets; on the continue screen it takes the choice it was given.
// It can also play to lose a stage, by its base or by its lives, for the tests of defeat.
#pragma once

#include "pilot/game_session.h"
#include "pilot/tactics.h"

namespace pilot {

enum class Aim {
  kWin,        // clear the stage
  kLoseBase,   // stay away from the enemies and their bullets, never shoot: the base falls
  kLoseLives,  // walk into the enemies' bullets until no life is left
};

struct PilotOptions {
  Aim aim = Aim::kWin;
  bool continueAfterLoss = true;  // the choice on the continue screen
};

class Pilot {
 public:
  explicit Pilot(const PilotOptions& options = {}) : options_(options) {}
  void SetOptions(const PilotOptions& options) { options_ = options; }

  // The keys to hold in the coming frame.
  Keys Decide();

 private:
  Keys OnTitle();
  Keys OnContinue();

  PilotOptions options_;
  StageTactics tactics_;
  Keys last_;  // the keys of the last frame
};

}  // namespace pilot
