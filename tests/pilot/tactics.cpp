// The pilot's play inside a stage (see tactics.h).
#include "pilot/tactics.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "compat/win32/keyboard.h"
#include "framework/character/character.h"
#include "pilot/forecast.h"
#include "pilot/pilot.h"
#include "pilot/routes.h"
#include "stage/actors/enemy_base.h"
#include "stage/actors/items.h"
#include "stage/actors/player.h"
#include "stage/stage_base.h"

namespace pilot {
namespace {

constexpr int kHorizon = 240;
constexpr int kLookAhead = 45;       // frames of a walk checked against the bullets
constexpr float kHitReach = 0.8f;    // a forecast hit must pass this close (the game's reach is 1.0)
constexpr float kFramesPerCell = 40.0f;  // 2 units at 0.05 a frame
constexpr int kSpawnInterval = 180;
constexpr int kMaxEnemiesOnField = 5;
constexpr int kEnemyWaitFrames = 30;
constexpr int kItemLife = 900;
constexpr float kItemWorth = 4.0f;   // cells of walking that an item is worth
constexpr float kStandOff = 0.35f;   // how far from its cell's centre the player can stand anywhere

// Something to shoot: an enemy on the field, the one about to enter, or an enemy bullet on its
// way to the base or the player.
struct Target {
  int id = -1;  // the enemy's id; -1 for the one still to come and for bullets
  float y = 0.0f;
  std::vector<Spot> track;  // track[f]: where the hit test after frame f finds it
  int from = 0;             // the first frame in which it can be hit
  float worth = 0.0f;       // in frames: how much sooner it should be shot than others
  bool bullet = false;
  int flight = -1;          // for a bullet: its index among the enemy bullets
};

bool IsAlive(const CEnemyBase* enemy) { return enemy->m_HitPoints > 0 && !enemy->IsDead(); }

// The base and the five cells of walls around it.
bool IsBaseArea(const Spot& spot) {
  const Cell cell = CellOf(spot);
  return cell.col >= 8 && cell.col <= 10 && cell.row >= 16 && cell.row <= 17;
}

bool EndsAtBase(const Flight& flight) { return !flight.path.empty() && IsBaseArea(flight.path.back()); }

float EnemyWorth(const CEnemyBase& enemy) {
  // The nearer an enemy comes to the base, the more it matters, and most when it faces the base
  // with nothing between.
  const int row = CellRowOf(enemy.m_Z);
  float worth = row > 9 ? static_cast<float>(row - 9) * 40.0f : 0.0f;
  if (EndsAtBase(BulletFrom(enemy.m_X, enemy.m_Y, enemy.m_Z, enemy.m_Heading, 0, 400))) worth += 600.0f;
  return worth;
}

float SpawnSpeed(const std::string& name) {
  if (name == "3goutyan") return 0.06f;
  if (name == "6gousan") return 0.032f;
  return 0.04f;
}

std::vector<Target> Targets(const CStageBase& stage, const std::vector<Flight>& bullets) {
  std::vector<Target> targets;
  for (CEnemyBase* enemy : g_Enemies) {
    if (!IsAlive(enemy)) continue;
    Target t;
    t.id = enemy->m_Id;
    t.y = enemy->m_Y;
    t.track = ForecastEnemy(*enemy, kHorizon + 1);
    t.track.erase(t.track.begin());
    t.worth = EnemyWorth(*enemy);
    targets.push_back(std::move(t));
  }
  // The next enemy enters when the stage's age is a multiple of 180 (the first at 180) with
  // fewer than five on the field; it takes one step down and waits there.
  if (!g_EnemySpawnList.empty() && stage.m_EnemiesAlive < kMaxEnemiesOnField) {
    const int age = std::max(stage.m_Age, kSpawnInterval);
    const int spawn = (age + kSpawnInterval - 1) / kSpawnInterval * kSpawnInterval - stage.m_Age;
    const EnemyEntry& entry = g_EnemySpawnList.front();
    Target t;
    t.from = spawn;
    const Spot at{entry.x, entry.z - SpawnSpeed(entry.name)};
    t.y = GroundAt(at.x, at.z);
    t.track.assign(kHorizon + 1, at);
    t.worth = 20.0f;
    if (spawn <= kHorizon) targets.push_back(std::move(t));
  }
  // Bullets bound for the base.
  for (std::size_t i = 0; i < bullets.size(); ++i) {
    const Flight& flight = bullets[i];
    if (!EndsAtBase(flight)) continue;
    Target t;
    t.bullet = true;
    t.flight = static_cast<int>(i);
    t.y = flight.y;
    t.from = flight.appears;
    t.track.assign(static_cast<std::size_t>(flight.appears), flight.path.front());
    t.track.insert(t.track.end(), flight.path.begin(), flight.path.end());
    t.worth = 150.0f;
    targets.push_back(std::move(t));
  }
  return targets;
}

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
    const int met = HitFrame(mine, t, 0.9f);
    if (met >= 0) bullet.path.resize(static_cast<std::size_t>(met + 1 - bullet.appears));
  }
  return left;
}

// The frames until the player can be hit: while it blinks or its barrier holds, nothing harms it.
int VulnerableFrom(const CPlayer& player) {
  int from = player.m_BarrierTimer;
  if (player.m_State == kPlayerBlinking) from = std::max(from, player.m_BlinkTimer);
  return from;
}

struct ShotPlan {
  int direction = -1;
  int turn = 0;
  float score = 1e9f;
  int target = -1;
};

// The best press of Z from here: turning to one of the eight directions (which walks along the
// line of fire), then standing for the shot without being hit, with a bullet that meets someone.
ShotPlan BestShot(const CPlayer& player, const std::vector<Target>& targets, const std::vector<Flight>& bullets,
                  int vulnerableFrom) {
  ShotPlan best;
  for (int k = 0; k < 8; ++k) {
    const int turn = TurnFrames(player.m_Heading, k);
    std::vector<Spot> track = ForecastWalk(player, turn > 0 ? k : -1, turn);
    const Spot shooter = track.back();
    track.insert(track.end(), kShotStance, shooter);
    const int appears = (turn > 0 ? turn - 1 : 0) + kShotDelay;
    const std::vector<Flight> flights = PlayerBullets(player, shooter, DirectionHeading(k), appears);
    float score = 1e9f;
    int target = -1;
    for (const Target& t : targets) {
      const int hit = HitFrame(flights, t, t.bullet ? 0.9f : kHitReach);
      if (hit >= 0 && static_cast<float>(hit) - t.worth < score) {
        score = static_cast<float>(hit) - t.worth;
        target = t.id;
      }
    }
    if (score >= best.score) continue;
    if (FirstHit(track, AfterCancelling(bullets, flights), vulnerableFrom) >= 0) continue;
    best = {k, turn, score, target};
  }
  return best;
}

bool LineStopsShots(const Spot& from, const Spot& to) {
  const float length = std::sqrt(DistanceSquared(from, to));
  const int steps = static_cast<int>(length / 0.25f) + 1;
  for (int i = 1; i <= steps; ++i) {
    const float t = static_cast<float>(i) / static_cast<float>(steps);
    const float x = from.x + (to.x - from.x) * t, z = from.z + (to.z - from.z) * t;
    int col = 0, row = 0;
    if (!FindCellOf(x, z, &col, &row)) return true;
    const PartKind kind = g_PartStatus[g_MapGrid[row][col].part].kind;
    if (kind == kPartSolid || kind == kPartBreakable || kind == kPartGuard) return true;
  }
  return false;
}

struct Goal {
  Cell cell;
  Spot point;
  float cost = kUnreachable;
  int target = -1;
};

// Where to go: an item worth the walk, or a place in line with a target with nothing between.
Goal ChooseGoal(const std::vector<Target>& targets, const Routes& routes, int keptTarget) {
  Goal best;
  for (CItemBase* item : g_Items) {
    if (item->IsDead()) continue;
    const Spot at{item->m_X, item->m_Z};
    const Cell cell = CellOf(at);
    const float cost = routes.CostTo(cell);
    if (cost >= kUnreachable || cost * kFramesPerCell + 30.0f > static_cast<float>(kItemLife - item->m_Age)) continue;
    if (cost - kItemWorth < best.cost) best = {cell, at, cost - kItemWorth, -1};
  }
  for (const Target& target : targets) {
    if (target.bullet) {
      // Into the bullet's way, early enough to turn and shoot it head-on.
      for (int frame = target.from; frame < static_cast<int>(target.track.size()); frame += 4) {
        const Spot at = target.track[static_cast<std::size_t>(frame)];
        const Cell cell = CellOf(at);
        if (!IsWalkable(cell)) continue;
        const float cost = routes.CostTo(cell);
        if (cost * kFramesPerCell + kShotDelay + 40.0f > static_cast<float>(frame)) continue;
        if (cost - target.worth / kFramesPerCell < best.cost) best = {cell, at, cost - target.worth / kFramesPerCell, -1};
      }
      continue;
    }
    // Where the target will be by the time the pilot is there and its bullet arrives, roughly.
    const Spot anchor = target.track[std::min<std::size_t>(target.id < 0 ? 0 : 40, target.track.size() - 1)];
    for (int k = 0; k < 8; ++k) {
      const Spot step = DirectionStep(k);
      const float heading = DirectionHeading(k);
      const float cellLength = k % 2 == 0 ? 2.0f : 2.8284271f;
      Spot previous = anchor;
      for (int i = 1; i <= 9; ++i) {
        const float along = cellLength * static_cast<float>(i);
        const Spot q{anchor.x - step.x * along, anchor.z - step.z * along};
        if (LineStopsShots(q, previous)) break;
        previous = q;
        const Cell cell = CellOf(q);
        if (i < 2 || !IsWalkable(cell)) continue;
        // The bullet leaves a tenth of a radian right of the heading: stand that much left.
        Spot stand{q.x - 0.1f * std::cos(heading), q.z + 0.1f * std::sin(heading)};
        const Spot centre = CentreOf(cell);
        const Spot clamped{std::clamp(stand.x, centre.x - kStandOff, centre.x + kStandOff),
                           std::clamp(stand.z, centre.z - kStandOff, centre.z + kStandOff)};
        if (DistanceSquared(clamped, stand) > 0.3f * 0.3f) continue;
        float cost = routes.CostTo(cell) + 0.3f * static_cast<float>(i) - target.worth / kFramesPerCell;
        if (target.id >= 0 && target.id == keptTarget) cost -= 1.0f;
        if (cost < best.cost) best = {cell, clamped, cost, target.id};
      }
    }
  }
  return best;
}

// Extra route costs where the enemies' bullets will pass.
void MarkBulletPaths(const std::vector<Flight>& bullets, float (*extra)[kMapSize]) {
  for (const Flight& bullet : bullets) {
    for (std::size_t i = 0; i < bullet.path.size() && i < 90; ++i) {
      const Cell cell = CellOf(bullet.path[i]);
      if (IsOnMap(cell.col, cell.row)) extra[cell.row][cell.col] = std::max(extra[cell.row][cell.col], 3.0f);
    }
  }
}

int AngleBetween(int a, int b) {
  if (a < 0 || b < 0) return a == b ? 0 : 2;
  const int d = std::abs(a - b) % 8;
  return std::min(d, 8 - d);
}

// `wanted` if walking it keeps clear of the bullets for a while, else the way out that is safe
// and closest to it, else the one that puts the hit off longest.
int SafeDirection(const CPlayer& player, const std::vector<Flight>& bullets, int vulnerableFrom, int wanted) {
  if (FirstHit(ForecastWalk(player, wanted, kLookAhead), bullets, vulnerableFrom) < 0) return wanted;
  int best = wanted;
  int bestScore = 1 << 20;
  for (int option = -1; option < 8; ++option) {
    const int hit = FirstHit(ForecastWalk(player, option, kLookAhead), bullets, vulnerableFrom);
    const int score = hit < 0 ? AngleBetween(option, wanted) : 100 + kLookAhead - hit;
    if (score < bestScore) {
      bestScore = score;
      best = option;
    }
  }
  return best;
}

}  // namespace

CStageBase* CurrentStage() {
  for (CCharacter* c : g_CharacterList)
    if (auto* stage = dynamic_cast<CStageBase*>(c)) return stage;
  return nullptr;
}

Keys DirectionKeys(int direction) {
  switch (direction) {
    case 0: return {VK_UP};
    case 1: return {VK_UP, VK_RIGHT};
    case 2: return {VK_RIGHT};
    case 3: return {VK_DOWN, VK_RIGHT};
    case 4: return {VK_DOWN};
    case 5: return {VK_DOWN, VK_LEFT};
    case 6: return {VK_LEFT};
    case 7: return {VK_UP, VK_LEFT};
    default: return {};
  }
}

Keys StageTactics::Decide(CStageBase& stage, Aim aim, bool zFree) {
  CPlayer* player = stage.m_Player;
  if (!player || player->m_Frozen || player->m_Shooting || player->m_State == kPlayerDown ||
      player->m_State == kPlayerOutOfLives || stage.GetResult() != kStageRunning)
    return {};
  switch (aim) {
    case Aim::kLoseBase: return LoseBase(stage);
    case Aim::kLoseLives: return LoseLives(stage);
    default: return Win(stage, zFree);
  }
}

Keys StageTactics::Win(CStageBase& stage, bool zFree) {
  const CPlayer& player = *stage.m_Player;
  const std::vector<Flight> bullets = EnemyBullets(kHorizon);
  const int vulnerableFrom = VulnerableFrom(player);
  const std::vector<Target> targets = Targets(stage, bullets);

  const ShotPlan shot = BestShot(player, targets, bullets, vulnerableFrom);
  if (shot.direction >= 0) {
    targetEnemy_ = shot.target;
    Keys keys = shot.turn > 0 ? DirectionKeys(shot.direction) : Keys{};
    // The heading lands on the line in the last frame of the turn; Z in that frame shoots along it.
    if (shot.turn <= 1 && zFree) keys.push_back('Z');
    return keys;
  }

  float extra[kMapSize][kMapSize] = {};
  MarkBulletPaths(bullets, extra);
  const Spot here{player.m_X, player.m_Z};
  const Routes routes(CellOf(here), extra);
  const Goal goal = ChooseGoal(targets, routes, targetEnemy_);
  int direction = -1;
  if (goal.cost < kUnreachable) {
    targetEnemy_ = goal.target;
    const Cell next = routes.NextStepTo(goal.cell);
    direction = next == CellOf(here) ? SteerToward(here, goal.point, 0.03f) : SteerToward(here, CentreOf(next), 0.1f);
  }
  return Walk(SafeDirection(player, bullets, vulnerableFrom, direction), player.m_X, player.m_Z);
}

Keys StageTactics::LoseBase(CStageBase& stage) {
  const CPlayer& player = *stage.m_Player;
  const std::vector<Flight> bullets = EnemyBullets(kHorizon);
  // Away from the enemies: to the open cell that lies farthest from the nearest of them.
  const Spot here{player.m_X, player.m_Z};
  const Routes routes(CellOf(here), nullptr);
  Cell best = CellOf(here);
  float bestDistance = -1.0f;
  for (int row = 0; row < kMapSize; ++row) {
    for (int col = 0; col < kMapSize; ++col) {
      if (routes.CostTo({col, row}) >= kUnreachable) continue;
      float nearest = 1e9f;
      for (CEnemyBase* enemy : g_Enemies)
        if (IsAlive(enemy)) nearest = std::min(nearest, DistanceSquared(CentreOf({col, row}), {enemy->m_X, enemy->m_Z}));
      if (nearest > bestDistance + 8.0f) {
        bestDistance = nearest;
        best = {col, row};
      }
    }
  }
  const Cell next = routes.NextStepTo(best);
  const int direction = SteerToward(here, CentreOf(next), 0.1f);
  return Walk(SafeDirection(player, bullets, VulnerableFrom(player), direction), player.m_X, player.m_Z);
}

Keys StageTactics::LoseLives(CStageBase& stage) {
  const CPlayer& player = *stage.m_Player;
  const std::vector<Flight> bullets = EnemyBullets(kHorizon);
  const int vulnerableFrom = VulnerableFrom(player);
  // Into the first bullet that can be reached.
  int into = -2;
  int soonest = 1 << 20;
  for (int option = -1; option < 8; ++option) {
    const int hit = FirstHit(ForecastWalk(player, option, 90), bullets, vulnerableFrom);
    if (hit >= 0 && hit < soonest) {
      soonest = hit;
      into = option;
    }
  }
  if (into > -2) return Walk(into, player.m_X, player.m_Z);
  // Else in front of the nearest enemy, where its next bullet will fly.
  const Spot here{player.m_X, player.m_Z};
  const Routes routes(CellOf(here), nullptr);
  Cell best = CellOf(here);
  float bestCost = kUnreachable;
  for (CEnemyBase* enemy : g_Enemies) {
    if (!IsAlive(enemy)) continue;
    const Spot ahead{enemy->m_X + 4.0f * std::sin(enemy->m_Heading), enemy->m_Z + 4.0f * std::cos(enemy->m_Heading)};
    const Cell cell = CellOf(ahead);
    if (IsOnMap(cell.col, cell.row) && routes.CostTo(cell) < bestCost) {
      bestCost = routes.CostTo(cell);
      best = cell;
    }
  }
  const Cell next = routes.NextStepTo(best);
  return Walk(SteerToward(here, CentreOf(next), 0.1f), player.m_X, player.m_Z);
}

Keys StageTactics::Walk(int direction, float x, float z) {
  // Held against something for a while: a few frames some other way.
  const bool still = std::fabs(x - lastX_) < 1e-4f && std::fabs(z - lastZ_) < 1e-4f;
  lastX_ = x;
  lastZ_ = z;
  stuckFrames_ = direction >= 0 && still ? stuckFrames_ + 1 : 0;
  if (stuckFrames_ > 20) {
    detour_ = static_cast<int>(random_() % 8);
    detourFrames_ = 15;
    stuckFrames_ = 0;
  }
  if (detourFrames_ > 0) {
    --detourFrames_;
    return DirectionKeys(detour_);
  }
  return DirectionKeys(direction);
}

}  // namespace pilot
