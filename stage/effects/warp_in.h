// An enemy's arrival: a turning, growing glow on the ground for 32 frames and thirteen streaks of
// light that rise around it.
#pragma once

#include "framework/character/character.h"
#include "stage/effects/particles.h"

// The turning square glow on the ground of a warp-in and of an enemy's fire, at age `age`.
void DrawGroundGlow(float x, float y, float z, int age);

class CEnemyWarpIn : public CCharacter {
 public:
  CEnemyWarpIn(float x, float y, float z);
  int Update() override;
  int Draw() override;

 private:
  float m_X, m_Y, m_Z;
};

// One rising streak, on the circle of radius 1 about the arrival point; 60 frames.
class CWarpSparkle : public CCharacter {
 public:
  CWarpSparkle(float x, float y, float z, float angle);
  int Update() override;
  int Draw() override;

  ParticleMotion m_Motion;
};
