// Forecasts of walkers and bullets (see forecast.h).
#include "pilot/forecast.h"

#include <algorithm>
#include <cmath>

#include "framework/character/character.h"
#include "stage/actors/enemy_base.h"
#include "stage/actors/enemy_kinds.h"
#include "stage/actors/player.h"
#include "stage/actors/shots.h"
#include "stage/stage_files.h"

namespace pilot {
namespace {

// The sine of 45 degrees, so a diagonal step in DirectionStep is as long as a straight one.
constexpr float kDiagonal = 0.70710678f;
constexpr float kWalkerHalfSize = 0.6f;
constexpr float kBulletStartTurn = 0.1f;  // the bullet starts this far right of the heading
// An enemy younger than this many frames is forecast as standing for its whole track, not only
// until the wait runs out.
constexpr int kEnemyWaitFrames = 30;

// A point outside every cell counts as open, so a bullet that leaves the grid flies on until the
// horizon.
bool StopsShots(float x, float z) {
  int col = 0, row = 0;
  return FindCellOf(x, z, &col, &row) && ::StopsShots(g_PartStatus[g_MapGrid[row][col].part].kind);
}

// Speeds per frame by enemy kind, tested in this order; every other kind walks at 0.04.
float SpeedOf(const CEnemyBase& enemy) {
  if (dynamic_cast<const CEnemy3goutyan*>(&enemy)) return 0.06f;
  if (dynamic_cast<const CEnemy6gousan*>(&enemy)) return 0.032f;
  return 0.04f;
}

// One frame of a walker's step, with the game's own wall rule; false when it did not move.
bool Step(Spot& at, const Spot& step) {
  const Spot before = at;
  // The wall rule works from the cell of the starting point; the move counts as blocked when
  // neither coordinate changed.
  MoveWithWalls(CellColumnOf(at.x), CellRowOf(at.z), kWalkerHalfSize, step.x, step.z, &at.x, &at.z);
  return at.x != before.x || at.z != before.z;
}

}  // namespace

float DistanceSquared(const Spot& a, const Spot& b) {
  const float dx = a.x - b.x, dz = a.z - b.z;
  return dx * dx + dz * dz;
}

float GroundAt(float x, float z) { return StandingHeightAt(CellColumnOf(x), CellRowOf(z)); }

Spot DirectionStep(int direction) {
  static constexpr float kX[8] = {0, kDiagonal, 1, kDiagonal, 0, -kDiagonal, -1, -kDiagonal};
  static constexpr float kZ[8] = {1, kDiagonal, 0, -kDiagonal, -1, -kDiagonal, 0, kDiagonal};
  // Any direction outside 0..7 (for example -1) gives a zero step, so the walker stays put.
  if (direction < 0 || direction > 7) return {};
  return {kX[direction], kZ[direction]};
}

// Direction 2, for example, gives π/2.
float DirectionHeading(int direction) { return static_cast<float>(direction) * (kPi / 4.0f); }

int TurnFrames(float heading, int direction) {
  const float target = DirectionHeading(direction);
  int frames = 0;
  // At most 20 frames are counted, so the result never exceeds 20.
  while (heading != target && frames < 20) {
    heading = TurnHeadingToward(heading, target);
    ++frames;
  }
  return frames;
}

bool Flight::At(int frame, Spot* spot) const {
  // The path is indexed from the bullet's first frame: with appears 5, frame 7 reads path[2].
  const int i = frame - appears;
  if (i < 0 || i >= static_cast<int>(path.size())) return false;
  *spot = path[static_cast<std::size_t>(i)];
  return true;
}

Flight BulletFrom(float x, float y, float z, float heading, int appears, int horizon) {
  Flight flight;
  flight.appears = appears;
  flight.y = y + kShotHeight;
  // The start lies one unit from the shooter, turned kBulletStartTurn to the right of the heading,
  // while the velocity follows the heading itself.
  Spot at{x + std::sin(heading + kBulletStartTurn), z + std::cos(heading + kBulletStartTurn)};
  const Spot velocity{kBulletSpeed * std::sin(heading), kBulletSpeed * std::cos(heading)};
  // path[0] is already one velocity step past the start, as the first frame's update leaves it;
  // frames appears..horizon give at most horizon - appears + 1 points, and none when appears >
  // horizon.
  for (int frame = appears; frame <= horizon; ++frame) {
    at.x += velocity.x;
    at.z += velocity.z;
    flight.path.push_back(at);
    // The point inside a part that stops shots is kept, then the flight ends.
    if (StopsShots(at.x, at.z)) break;
  }
  return flight;
}

std::vector<Flight> EnemyBullets(int horizon) {
  std::vector<Flight> bullets;
  for (CEnemyShotBase* shot : g_EnemyShots) {
    if (shot->IsDead()) continue;
    Flight flight;
    flight.y = shot->m_Y;
    Spot at{shot->m_X, shot->m_Z};
    // The test runs before each move, so the point that reaches a stopping part is kept as the
    // last one; these bullets are already in the air and appear at 0.
    for (int frame = 0; frame <= horizon && !StopsShots(at.x, at.z); ++frame) {
      at.x += shot->m_VX;
      at.z += shot->m_VZ;
      flight.path.push_back(at);
    }
    bullets.push_back(std::move(flight));
  }
  // An attack releases its bullet 24 frames after it began, while the enemy stands; a frozen
  // enemy's counter stands still but its bullet comes on time, so it may come at once.
  for (CEnemyBase* enemy : g_Enemies) {
    if (enemy->m_HitPoints < 1 || !enemy->m_Attacking) continue;
    const int counter = static_cast<int>(enemy->m_AttackCounter);
    // A counter past kShotDelay means the bullet is already out and among g_EnemyShots.
    if (counter > kShotDelay) continue;
    // With counter 10 the bullet appears in 25 - 10 = 15 frames; with counter 24, in 1.
    const int appears = enemy->m_Frozen ? 0 : std::max(0, kShotDelay + 1 - counter);
    bullets.push_back(BulletFrom(enemy->m_X, enemy->m_Y, enemy->m_Z, enemy->m_Heading, appears, horizon));
  }
  return bullets;
}

std::vector<Spot> ForecastEnemy(const CEnemyBase& enemy, int frames) {
  std::vector<Spot> track{{enemy.m_X, enemy.m_Z}};
  Spot at = track.front();
  int wait = 0;
  // Age 10, for example, gives a wait of 20.
  if (enemy.m_Age < kEnemyWaitFrames) wait = kEnemyWaitFrames - enemy.m_Age;
  const bool walking = !enemy.m_Frozen && !enemy.m_Attacking && enemy.m_Direction != kEnemyStand;
  const float speed = SpeedOf(enemy);
  Spot step = DirectionStep(enemy.m_Direction);
  step.x *= speed;
  step.z *= speed;
  bool moving = walking && wait == 0;
  for (int frame = 1; frame <= frames; ++frame) {
    // Once a wall stops it, the enemy stands for the rest of the track, since its new direction is
    // unknown.
    if (moving) moving = Step(at, step);
    track.push_back(at);
  }
  return track;
}

std::vector<Spot> ForecastWalk(const Spot& from, int smallTimer, int direction, int frames) {
  std::vector<Spot> track{from};
  Spot at = from;
  for (int frame = 1; frame <= frames; ++frame) {
    if (direction >= 0) {
      // The speed is chosen per frame as the timer counts down: with smallTimer 3, frames 1..3 go
      // at 0.06 and frame 4 on at 0.05.
      const float speed = smallTimer > 0 ? 0.06f : 0.05f;
      Spot step = DirectionStep(direction);
      step.x *= speed;
      step.z *= speed;
      // A blocked step is ignored; the player tries again from the same spot next frame.
      Step(at, step);
    }
    --smallTimer;
    track.push_back(at);
  }
  return track;
}

std::vector<Spot> ForecastWalk(const CPlayer& player, int direction, int frames) {
  return ForecastWalk({player.m_X, player.m_Z}, player.m_SmallTimer, direction, frames);
}

float HeadingAfter(float heading, int direction, int frames) {
  if (direction < 0) return heading;
  for (int frame = 0; frame < frames; ++frame) heading = TurnHeadingToward(heading, DirectionHeading(direction));
  return heading;
}

bool TouchesPlayer(const Spot& bullet, float bulletY, const Spot& body) {
  // The height difference is measured from the ground under the player, and the hit needs a 3D
  // distance under 1.
  const float dy = bulletY - GroundAt(body.x, body.z);
  return DistanceSquared(bullet, body) + dy * dy < 1.0f;
}

int FirstHit(const std::vector<Spot>& track, const std::vector<Flight>& bullets, int vulnerableFrom) {
  int first = -1;
  for (const Flight& bullet : bullets) {
    // A bullet is checked only while it flies and the track still has entries.
    const int end = std::min(bullet.appears + static_cast<int>(bullet.path.size()), static_cast<int>(track.size()));
    for (int frame = std::max(bullet.appears, vulnerableFrom); frame < end; ++frame) {
      // Once a hit is known, a later frame of another bullet cannot be the first one.
      if (first >= 0 && frame >= first) break;
      // The hit test of the next frame sees the bullet and the player as this frame left them.
      Spot spot;
      bullet.At(frame, &spot);
      // The bullet at `frame` meets the player after frame + 1 updates, clamped to the last track
      // entry.
      if (TouchesPlayer(spot, bullet.y, track[std::min(static_cast<std::size_t>(frame) + 1, track.size() - 1)])) {
        first = frame;
        break;
      }
    }
  }
  return first;
}

}  // namespace pilot
