// Sparks, footstep puffs and the screen flash.
#include "stage/effects/particles.h"

#include <cmath>
#include <cstdlib>

#include "stage/effects/billboard.h"
#include "ui/fades.h"

namespace {

// This matches kStopIn30, so a particle's drift ends in the same frame its life does.
constexpr int kParticleLife = 30;
// -1/30 in single precision: the drift that stops a particle in its 30th frame.
constexpr float kStopIn30 = -0.033333335f;

}  // namespace

float RandomUnit() { return static_cast<float>(std::rand()) / 32767.0f; }
float RandomSigned() { return RandomUnit() - 0.5f; }

CSpark::CSpark(float x, float y, float z, float heading) {
  // Every term draws its own number, in this order.
  m_Motion.x = x + 0.1f * RandomSigned() + std::sin(heading + 0.1f);
  m_Motion.y = y + 0.1f * RandomSigned() + 0.7f;
  m_Motion.z = z + 0.1f * RandomSigned() + std::cos(heading + 0.1f);
  m_Motion.vx = 0.1f * RandomSigned() - 0.1f * std::sin(heading);
  m_Motion.vy = 0.1f * RandomSigned();
  m_Motion.vz = 0.1f * RandomSigned() - 0.1f * std::cos(heading);
  // Step adds the acceleration before moving. With vx = 0.03, ax = -0.001: the first frame moves
  // 0.029, and the 30th moves 0.
  m_Motion.ax = m_Motion.vx * kStopIn30;
  m_Motion.ay = m_Motion.vy * kStopIn30;
  m_Motion.az = m_Motion.vz * kStopIn30;
  // RandomUnit gives 0..1, so the scale runs from 1 to 2.
  m_Scale = 1.0f + RandomUnit();
  m_Translucent = true;
  SetLife(kParticleLife);
}

int CSpark::Update() {
  m_Motion.Step();
  return 1;
}

int CSpark::Draw() {
  DrawSparkQuad(m_Motion, m_Scale, m_Age);
  return 1;
}

CFootstepPuff::CFootstepPuff(float x, float y, float z, float heading) {
  m_Motion.x = x + 0.1f * RandomSigned();
  m_Motion.y = y + 0.1f * RandomSigned();
  m_Motion.z = z + 0.1f * RandomSigned();
  m_Motion.vx = 0.05f * RandomSigned() - 0.05f * std::sin(heading);
  m_Motion.vy = 0.1f * RandomSigned() + 0.08f;
  m_Motion.vz = 0.05f * RandomSigned() - 0.05f * std::cos(heading);
  m_Motion.ax = m_Motion.vx * kStopIn30;
  // The extra -0.002 is gravity. With vy = 0.08, ay ≈ -0.00467 and the rise stops after about 17
  // frames.
  m_Motion.ay = m_Motion.vy * kStopIn30 - 0.002f;
  m_Motion.az = m_Motion.vz * kStopIn30;
  m_Scale = 1.0f + RandomUnit();
  m_Translucent = true;
  SetLife(kParticleLife);
}

int CFootstepPuff::Update() {
  m_Motion.Step();
  return 1;
}

int CFootstepPuff::Draw() {
  DrawSparkQuad(m_Motion, m_Scale, m_Age);
  return 1;
}

// 0.0016129032 is 1/620. Age 0 gives 31/620 = 0.05 × scale, and age 30 gives 1/620 × scale.
float SparkSize(int age, float scale) { return static_cast<float>(31 - age) * 0.0016129032f * scale; }

void DrawSparkQuad(const ParticleMotion& motion, float scale, int age) {
  const float size = SparkSize(age, scale);
  // Only the colours and texture coordinates are set here: a 0.0625-wide square of the effect
  // texture starting at v = 0.125. MakeBillboard fills in the positions.
  EffectVertex quad[4] = {
      {0, 0, 0, 0xFFFFFFFF, 0.0f, 0.125f},
      {0, 0, 0, 0xFFFFFFFF, 0.0f, 0.1875f},
      {0, 0, 0, 0xFFFFFFFF, 0.0625f, 0.125f},
      {0, 0, 0, 0xFFFFFFFF, 0.0625f, 0.1875f},
  };
  // The billboard is not rotated, and its width and height are equal.
  MakeBillboard(motion.x, motion.y, motion.z, size, size, 0.0f, quad);
  DrawEffectQuad(quad, EffectBlend::Add, true);
}

CScreenFlash::CScreenFlash() {
  m_Translucent = true;
  // At 15 frames the last age drawn is 14, where the alpha is still 4.
  SetLife(15);
}

// 4.266667 is 64/15. Age 7 gives 64 − 29.87 = 34.13, truncated to 34.
int ScreenFlashAlpha(int age) { return static_cast<int>(64.0f - static_cast<float>(age) * 4.266667f); }

int CScreenFlash::Draw() {
  // The fades' own quad: 640 × 512 over the whole screen, blended with its alpha, no texture.
  DrawFadeQuad((static_cast<DWORD>(ScreenFlashAlpha(m_Age)) << 24) + 0xFFFFFF);
  return 1;
}
