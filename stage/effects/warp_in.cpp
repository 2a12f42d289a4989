// The warp-in glow and its rising streaks.
#include "stage/effects/warp_in.h"

#include <cmath>

#include "stage/effects/billboard.h"

namespace {

constexpr float kTwelfthPi = 0.2617994f;
constexpr D3DCOLOR kWhite = 0xFFFFFFFF;
constexpr int kLastStreakAge = 24;

// The streak's cell of the atlas.
constexpr float kStreakU0 = 0.375625f;
constexpr float kStreakU1 = 0.499375f;

}  // namespace

void DrawGroundGlow(float x, float y, float z, int age) { DrawTurningGlow(x, y, z, age, 0.0f, 0.375f, 0.25f, 0.625f); }

CEnemyWarpIn::CEnemyWarpIn(float x, float y, float z) : m_X(x), m_Y(y), m_Z(z) {
  m_Translucent = true;
  SetLife(32);
}

int CEnemyWarpIn::Update() {
  // Thirteen streaks, every other frame, a twelfth of a turn apart: the last on the first's bearing.
  if (m_Age % 2 == 0 && m_Age <= kLastStreakAge)
    new CWarpSparkle(m_X, m_Y, m_Z, static_cast<float>(m_Age) * kTwelfthPi);
  return 1;
}

int CEnemyWarpIn::Draw() {
  DrawGroundGlow(m_X, m_Y, m_Z, m_Age);
  return 1;
}

CWarpSparkle::CWarpSparkle(float x, float y, float z, float angle)
    : m_Motion{x + std::cos(angle), y, z + std::sin(angle), 0.0f, 0.1f, 0.0f, 0.0f, 0.012f, 0.0f} {
  m_Translucent = true;
  SetLife(60);
}

int CWarpSparkle::Update() {
  m_Motion.Step();
  return 1;
}

// Two crossed upright quads hanging down from the particle, growing longer with age.
int CWarpSparkle::Draw() {
  const float x = m_Motion.x, y = m_Motion.y, z = m_Motion.z;
  const float length = static_cast<float>(m_Age) * 0.33333334f + 1.0f;
  const EffectVertex across[4] = {{x - 0.5f, y, z, kWhite, kStreakU0, kStreakU0},
                                  {x + 0.5f, y, z, kWhite, kStreakU1, kStreakU0},
                                  {x - 0.5f, y - length, z, kWhite, kStreakU0, kStreakU1},
                                  {x + 0.5f, y - length, z, kWhite, kStreakU1, kStreakU1}};
  const EffectVertex along[4] = {{x, y, z - 0.5f, kWhite, kStreakU0, kStreakU0},
                                 {x, y, z + 0.5f, kWhite, kStreakU1, kStreakU0},
                                 {x, y - length, z - 0.5f, kWhite, kStreakU0, kStreakU1},
                                 {x, y - length, z + 0.5f, kWhite, kStreakU1, kStreakU1}};
  DrawEffectQuad(across, EffectBlend::Add, true, D3DCULL_NONE);
  DrawEffectQuad(along, EffectBlend::Add, true, D3DCULL_NONE);
  return 1;
}
