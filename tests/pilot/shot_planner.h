// Shots worked out ahead: walk one way for a few frames (or wait), turn to one of the eight
// directions of fire, press Z and stand for the shot, chosen so that a bullet meets a target and
// no enemy bullet meets the player meanwhile (counting those the player's bullets cancel).
#pragma once

#include <vector>

#include "pilot/game_session.h"
#include "pilot/targets.h"

class CPlayer;

namespace pilot {

constexpr float kNoShot = 1e9f;

struct ShotPlan {
  int walk = -1;        // the direction held first (-1: wait)
  int walkFrames = 0;   // for this many frames
  int direction = -1;   // then the line of fire, 0..7
  float score = kNoShot;  // the frame of the hit less the target's worth: lower is better
  int target = -1;      // the enemy it hits (-1: one still to come, or a bullet)
};

// The frames until the player can be hit: while it blinks or its barrier holds, nothing harms it.
int VulnerableFrom(const CPlayer& player);

class ShotPlanner {
 public:
  ShotPlanner(const CPlayer& player, const std::vector<Target>& targets, const std::vector<Flight>& enemyBullets);
  // The plan's score and target as things stand now; kNoShot when it hits no one or gets the
  // player hit.
  ShotPlan Rate(ShotPlan plan) const;
  // The best of the plans within reach, or one with score kNoShot.
  ShotPlan Best() const;
  // The keys of the plan's first frame. `zFree`: Z was up in the last frame.
  Keys FirstKeys(const ShotPlan& plan, bool zFree) const;

 private:
  const CPlayer& player_;
  const std::vector<Target>& targets_;
  const std::vector<Flight>& bullets_;
  int vulnerableFrom_;
};

}  // namespace pilot
