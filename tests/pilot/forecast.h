// What the next frames will bring, as far as the pilot can tell from the game's state: where an
// enemy walks, where the bullets in the air and those that attacks under way are about to release
// will fly, where the player goes holding a direction, and whom a bullet of the player's would
// hit. Everything is counted in frames from now and uses the game's own movement and cell rules.
#pragma once

#include <vector>

class CEnemyBase;
class CPlayer;

namespace pilot {

constexpr float kPi = 3.1415927f;
constexpr int kShotDelay = 24;     // frames from the press of Z (or an attack's start) to the bullet
constexpr int kShotStance = 41;    // frames the player stands still while it shoots
constexpr float kBulletSpeed = 0.125f;
constexpr float kShotHeight = 0.7f;  // bullets fly this high above their shooter's ground

struct Spot {
  float x = 0.0f;
  float z = 0.0f;
};

float DistanceSquared(const Spot& a, const Spot& b);

// The ground height of the cell under a point.
float GroundAt(float x, float z);

// The unit step of walking direction 0..7 (clockwise from +z), and its heading.
Spot DirectionStep(int direction);
float DirectionHeading(int direction);

// Frames of turning from `heading` until it faces `direction`, π/16 a frame the short way.
int TurnFrames(float heading, int direction);

// A bullet's flight: where each frame's update leaves it, from the frame it appears in (index 0)
// until it reaches a part that stops shots, or the horizon.
struct Flight {
  int appears = 0;  // frames from now
  float y = 0.0f;
  std::vector<Spot> path;
  // The bullet's place `frame` frames from now; false before it appears or after it stopped.
  bool At(int frame, Spot* spot) const;
};

// A bullet shot from (x, y, z) along `heading` that appears `appears` frames from now: one unit
// ahead and a tenth of a radian to the right, flying 0.125 a frame; followed up to `horizon`.
Flight BulletFrom(float x, float y, float z, float heading, int appears, int horizon);

// The enemies' bullets in the air and those that attacks under way will release.
std::vector<Flight> EnemyBullets(int horizon);

// An enemy's positions in frames 0..frames from now: it walks on in its direction at its speed,
// and stands while it waits after entering, attacks, is frozen, has no direction or meets a wall
// (where it turns, no one can tell which way).
std::vector<Spot> ForecastEnemy(const CEnemyBase& enemy, int frames);

// The positions in frames 0..frames of a walker of the player's size setting out from `from`
// with walking direction 0..7 held (-1: none), at the player's speed: 0.06 a frame while
// `smallTimer` frames of the small item run, else 0.05.
std::vector<Spot> ForecastWalk(const Spot& from, int smallTimer, int direction, int frames);
// The same for the player as it stands.
std::vector<Spot> ForecastWalk(const CPlayer& player, int direction, int frames);
// The heading after holding walking direction 0..7 (-1: none) for `frames` frames.
float HeadingAfter(float heading, int direction, int frames);

// Whether a bullet of the enemies at `bullet` (flying at height y) touches the player at `body`.
bool TouchesPlayer(const Spot& bullet, float bulletY, const Spot& body);

// The first frame from now after which an enemy bullet would touch the player following `track`
// (track[i]: where the player stands after i frames) while it can be hit, from frame
// `vulnerableFrom` on; -1 when none does within the track.
int FirstHit(const std::vector<Spot>& track, const std::vector<Flight>& bullets, int vulnerableFrom);

}  // namespace pilot
