// Whom the pilot may shoot, with their tracks over the coming frames and what each is worth: the
// enemies on the field, the one about to enter, and enemy bullets on their way to the base.
#pragma once

#include <vector>

#include "pilot/forecast.h"

class CEnemyBase;
class CStageBase;

namespace pilot {

constexpr int kHorizon = 240;  // frames the pilot looks ahead

struct Target {
  int id = -1;  // the enemy's id; -1 for the one still to come and for bullets
  float y = 0.0f;
  std::vector<Spot> track;  // track[f]: where the hit test after frame f finds it
  int from = 0;             // the first frame in which it can be hit
  float worth = 0.0f;       // in frames: how much sooner it should be shot than others
  bool bullet = false;
};

bool IsAlive(const CEnemyBase* enemy);

// Whether a bullet flight ends at the base or the walls around it.
bool EndsAtBase(const Flight& flight);

std::vector<Target> Targets(const CStageBase& stage, const std::vector<Flight>& enemyBullets);

}  // namespace pilot
