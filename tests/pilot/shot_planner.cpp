// Shots worked out ahead (see shot_planner.h).
#include "pilot/shot_planner.h"

#include <algorithm>
#include <cmath>

#include "pilot/tactics.h"
#include "stage/actors/player.h"

namespace pilot {
namespace {

constexpr float kHitReach = 0.8f;     // a forecast hit must pass this close (the game's reach is 1.0)
constexpr float kCancelReach = 0.9f;  // and a bullet meeting a bullet this close (the game's: 1.0)
constexpr int kWalkFrames[] = {0, 3, 6, 10, 15, 21, 28, 36, 45};

// The player's bullets of a press: one, two side by side, or four at right angles.
std::vector<Flight> PlayerBullets(const CPlayer& player, const Spot& at, float heading, int appears) {
  const float y = GroundAt(at.x, at.z);
  std::vector<Flight> flights;
  if (player.m_ShotKind == kShotTwin) {
    const float c = 0.3f * std::cos(heading), s = 0.3f * std::sin(heading);
    flights.push_back(BulletFrom(at.x - c, y, at.z + s, heading, appears, kHorizon));
    flights.push_back(BulletFrom(at.x + c, y, at.z - s, heading, appears, kHorizon));
  } else if (player.m_ShotKind == kShotFourWay) {
    for (int quarter = 0; quarter < 4; ++quarter)
      flights.push_back(BulletFrom(at.x, y, at.z, heading + static_cast<float>(quarter) * kPi / 2.0f, appears, kHorizon));
  } else {
    flights.push_back(BulletFrom(at.x, y, at.z, heading, appears, kHorizon));
  }
  return flights;
}

// The first frame in which one of the flights meets the target within `reach`, or -1.
int HitFrame(const std::vector<Flight>& flights, const Target& target, float reach) {
  int first = -1;
  for (const Flight& flight : flights) {
    for (std::size_t i = 0; i < flight.path.size(); ++i) {
      const int frame = flight.appears + static_cast<int>(i);
      if (frame >= static_cast<int>(target.track.size()) || (first >= 0 && frame >= first)) break;
      if (frame < target.from) continue;
      const float dy = flight.y - target.y;
      if (DistanceSquared(flight.path[i], target.track[static_cast<std::size_t>(frame)]) + dy * dy < reach * reach) {
        first = frame;
        break;
      }
    }
  }
  return first;
}

// The enemy bullets as they will fly once the player's bullets have cancelled those they meet.
std::vector<Flight> AfterCancelling(const std::vector<Flight>& bullets, const std::vector<Flight>& mine) {
  std::vector<Flight> left = bullets;
  for (Flight& bullet : left) {
    Target t;
    t.y = bullet.y;
    t.from = bullet.appears;
    t.track.assign(static_cast<std::size_t>(bullet.appears), Spot{1e6f, 1e6f});
    t.track.insert(t.track.end(), bullet.path.begin(), bullet.path.end());
    const int met = HitFrame(mine, t, kCancelReach);
    if (met >= 0) bullet.path.resize(static_cast<std::size_t>(met + 1 - bullet.appears));
  }
  return left;
}

// Whether a bullet along `heading` from `shooter`, appearing at frame `appears`, comes anywhere
// near the target on the way (walls aside): a cheap test before the flight is worked out.
bool MayMeet(const Spot& shooter, float heading, int appears, const Target& target, float width) {
  const float ux = std::sin(heading), uz = std::cos(heading);
  const int first = std::max(appears, target.from);
  for (int frame = first; frame < static_cast<int>(target.track.size()); frame += 3) {
    const Spot& p = target.track[static_cast<std::size_t>(frame)];
    const float rx = p.x - shooter.x, rz = p.z - shooter.z;
    const float along = rx * ux + rz * uz;
    const float across = std::fabs(rx * uz - rz * ux);
    const float flown = 1.0f + static_cast<float>(frame - appears + 1) * kBulletSpeed;
    if (across < width && std::fabs(along - flown) < 1.5f) return true;
  }
  return false;
}

}  // namespace

int VulnerableFrom(const CPlayer& player) {
  int from = player.m_BarrierTimer;
  if (player.m_State == kPlayerBlinking) from = std::max(from, player.m_BlinkTimer);
  return from;
}

ShotPlanner::ShotPlanner(const CPlayer& player, const std::vector<Target>& targets,
                         const std::vector<Flight>& enemyBullets)
    : player_(player), targets_(targets), bullets_(enemyBullets), vulnerableFrom_(VulnerableFrom(player)) {}

ShotPlan ShotPlanner::Rate(ShotPlan plan) const {
  plan.score = kNoShot;
  plan.target = -1;
  if (plan.direction < 0 || plan.walkFrames < 0) return plan;
  std::vector<Spot> track = ForecastWalk({player_.m_X, player_.m_Z}, player_.m_SmallTimer, plan.walk, plan.walkFrames);
  const float heading = HeadingAfter(player_.m_Heading, plan.walk, plan.walkFrames);
  const int turn = TurnFrames(heading, plan.direction);
  if (turn > 0) {
    const std::vector<Spot> turning =
        ForecastWalk(track.back(), player_.m_SmallTimer - plan.walkFrames, plan.direction, turn);
    track.insert(track.end(), turning.begin() + 1, turning.end());
  }
  const Spot shooter = track.back();
  const int appears = plan.walkFrames + (turn > 0 ? turn - 1 : 0) + kShotDelay;
  const float fire = DirectionHeading(plan.direction);
  const float width = player_.m_ShotKind == kShotSingle ? 1.2f : 1.6f;
  std::vector<const Target*> near;
  for (const Target& t : targets_)
    if (player_.m_ShotKind == kShotFourWay || MayMeet(shooter, fire, appears, t, width)) near.push_back(&t);
  if (near.empty()) return plan;

  const std::vector<Flight> flights = PlayerBullets(player_, shooter, fire, appears);
  float score = kNoShot;
  int target = -1;
  for (const Target* t : near) {
    const int hit = HitFrame(flights, *t, t->bullet ? kCancelReach : kHitReach);
    if (hit >= 0 && static_cast<float>(hit) - t->worth < score) {
      score = static_cast<float>(hit) - t->worth;
      target = t->id;
    }
  }
  if (score >= kNoShot) return plan;
  track.insert(track.end(), kShotStance, shooter);
  if (FirstHit(track, AfterCancelling(bullets_, flights), vulnerableFrom_) >= 0) return plan;
  plan.score = score;
  plan.target = target;
  return plan;
}

ShotPlan ShotPlanner::Best() const {
  ShotPlan best;
  for (int walkFrames : kWalkFrames) {
    for (int walk = -1; walk < (walkFrames == 0 ? 0 : 8); ++walk) {
      for (int direction = 0; direction < 8; ++direction) {
        const ShotPlan plan = Rate({walk, walkFrames, direction});
        if (plan.score < best.score) best = plan;
      }
    }
  }
  return best;
}

Keys ShotPlanner::FirstKeys(const ShotPlan& plan, bool zFree) const {
  if (plan.walkFrames > 0) return DirectionKeys(plan.walk);
  const int turn = TurnFrames(player_.m_Heading, plan.direction);
  Keys keys = turn > 0 ? DirectionKeys(plan.direction) : Keys{};
  // The heading lands on the line in the last frame of the turn; Z in that frame shoots along it.
  if (turn <= 1 && zFree) keys.push_back('Z');
  return keys;
}

}  // namespace pilot
