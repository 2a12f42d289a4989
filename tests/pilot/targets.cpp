// Whom the pilot may shoot (see targets.h).
#include "pilot/targets.h"

#include <algorithm>
#include <string>

#include "pilot/routes.h"
#include "stage/actors/enemy_base.h"
#include "stage/stage_base.h"
#include "stage/stage_files.h"

namespace pilot {
namespace {

constexpr int kSpawnInterval = 180;
constexpr int kMaxEnemiesOnField = 5;

// The base and the five cells of walls around it.
bool IsBaseArea(const Spot& spot) {
  const Cell cell = CellOf(spot);
  return cell.col >= 8 && cell.col <= 10 && cell.row >= 16 && cell.row <= 17;
}

// Whether a bullet shot from the cell in one of the eight directions would reach the base.
bool CanShootBase(const Cell& cell) {
  const Spot at = CentreOf(cell);
  for (int k = 0; k < 8; ++k)
    if (EndsAtBase(BulletFrom(at.x, 0.0f, at.z, DirectionHeading(k), 0, 320))) return true;
  return false;
}

float EnemyWorth(const CEnemyBase& enemy) {
  // The nearer an enemy comes to the base, the more it matters; more where it can shoot at the
  // base, most when it faces it with nothing between.
  const int row = CellRowOf(enemy.m_Z);
  float worth = row > 9 ? static_cast<float>(row - 9) * 40.0f : 0.0f;
  if (CanShootBase(CellOf({enemy.m_X, enemy.m_Z}))) worth += 400.0f;
  if (EndsAtBase(BulletFrom(enemy.m_X, enemy.m_Y, enemy.m_Z, enemy.m_Heading, 0, 400))) worth += 600.0f;
  return worth;
}

float SpawnSpeed(const std::string& name) {
  if (name == "3goutyan") return 0.06f;
  if (name == "6gousan") return 0.032f;
  return 0.04f;
}

}  // namespace

bool IsAlive(const CEnemyBase* enemy) { return enemy->m_HitPoints > 0 && !enemy->IsDead(); }

bool EndsAtBase(const Flight& flight) { return !flight.path.empty() && IsBaseArea(flight.path.back()); }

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
  for (const Flight& flight : bullets) {
    if (!EndsAtBase(flight)) continue;
    Target t;
    t.bullet = true;
    t.y = flight.y;
    t.from = flight.appears;
    t.track.assign(static_cast<std::size_t>(flight.appears), flight.path.front());
    t.track.insert(t.track.end(), flight.path.begin(), flight.path.end());
    t.worth = 1000.0f;
    targets.push_back(std::move(t));
  }
  return targets;
}

}  // namespace pilot
