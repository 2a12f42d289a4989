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
#include "pilot/shot_planner.h"
#include "pilot/targets.h"
#include "stage/actors/enemy_base.h"
#include "stage/actors/items.h"
#include "stage/actors/player.h"
#include "stage/stage_base.h"

namespace pilot {
namespace {

constexpr int kLookAhead = 45;       // frames of a walk checked against the bullets
constexpr float kFramesPerCell = 40.0f;  // 2 units at 0.05 a frame
constexpr int kItemLife = 900;
constexpr int kReplanFrames = 6;     // a kept shot plan is compared with the best one this often
constexpr float kClearlyBetter = 60.0f;  // frames
constexpr float kItemWorth = 4.0f;   // cells of walking that an item is worth
constexpr float kStandOff = 0.35f;   // how far from its cell's centre the player can stand anywhere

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

// The pilot keeps to the lower half of the map, near the base, unless something is worth more.
float HomeBias(const Cell& cell) { return cell.row < 13 ? 1.5f * static_cast<float>(13 - cell.row) : 0.0f; }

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
    const float value = cost - kItemWorth + HomeBias(cell);
    if (value < best.cost) best = {cell, at, value, -1};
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
        if (i < 2) continue;
        // The bullet leaves a tenth of a radian right of the heading: stand that much left, or
        // as near as the walls let the player come.
        const Spot stand{q.x - 0.1f * std::cos(heading), q.z + 0.1f * std::sin(heading)};
        const Cell cell = CellOf(stand);
        if (!IsWalkable(cell)) continue;
        Spot spot = stand;
        if (!CanStand(spot)) {
          const Spot centre = CentreOf(cell);
          spot = {std::clamp(stand.x, centre.x - kStandOff, centre.x + kStandOff),
                  std::clamp(stand.z, centre.z - kStandOff, centre.z + kStandOff)};
          if (DistanceSquared(spot, stand) > 0.3f * 0.3f) continue;
        }
        float cost = routes.CostTo(cell) + 0.3f * static_cast<float>(i) - target.worth / kFramesPerCell + HomeBias(cell);
        if (target.id >= 0 && target.id == keptTarget) cost -= 1.0f;
        if (cost < best.cost) best = {cell, spot, cost, target.id};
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

  // A shot plan is kept while it still works (one frame further on); now and then, and whenever
  // it fails, the best plan is sought afresh.
  const ShotPlanner planner(player, targets, bullets);
  if (plan_.walkFrames > 0) --plan_.walkFrames;
  if (plan_.direction >= 0) plan_ = planner.Rate(plan_);
  // A plan far from its shot gives way to one clearly better; one about to shoot is seen through.
  if (plan_.score >= kNoShot || (++planAge_ >= kReplanFrames && plan_.walkFrames > kReplanFrames)) {
    const ShotPlan best = planner.Best();
    if (best.score < plan_.score - kClearlyBetter || plan_.score >= kNoShot) plan_ = best;
    planAge_ = 0;
  }

  float extra[kMapSize][kMapSize] = {};
  MarkBulletPaths(bullets, extra);
  const Spot here{player.m_X, player.m_Z};
  const Routes routes(CellOf(here), extra);
  const Goal goal = ChooseGoal(targets, routes, targetEnemy_);
  if (getenv("PILOT_TRACE")) printf("age %d: plan score %.0f walk %d x%d dir %d target %d; goal cost %.1f cell %d %d target %d\n", stage.m_Age, plan_.score, plan_.walk, plan_.walkFrames, plan_.direction, plan_.target, goal.cost, goal.cell.col, goal.cell.row, goal.target);
  // The shot at hand, unless going for something worth more is quicker all told.
  if (plan_.score < kNoShot && plan_.score <= goal.cost * kFramesPerCell + 30.0f) {
    targetEnemy_ = plan_.target;
    const Keys keys = planner.FirstKeys(plan_, zFree);
    if (std::find(keys.begin(), keys.end(), 'Z') != keys.end()) plan_ = {};
    return keys;
  }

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
