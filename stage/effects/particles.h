// Short-lived decorations of hits, shots and steps. A particle's own fields begin with position,
// velocity and acceleration; its update adds the acceleration to the velocity, then the velocity
// to the position. Every one is made with new and belongs to the character system.
#pragma once

#include "framework/character/character.h"

// Position, velocity and acceleration, and the shared update.
struct ParticleMotion {
  float x, y, z;
  float vx, vy, vz;
  float ax, ay, az;
  void Step() {
    vx += ax; vy += ay; vz += az;
    x += vx; y += vy; z += vz;
  }
};

// A random number 0..1 from the runtime's generator (rand() / 32767), and the same less 0.5.
float RandomUnit();
float RandomSigned();

// A spark thrown back from a point one unit ahead of (x, y, z) along the heading, at muzzle
// height; it slows evenly to a stop in its 30th frame.
class CSpark : public CCharacter {
 public:
  CSpark(float x, float y, float z, float heading);
  int Update() override;
  int Draw() override;

  ParticleMotion m_Motion;
  float m_Scale;  // 1..2
};

// A puff kicked up backwards by a footstep; its drift stops in 30 frames while gravity turns
// its rise into a fall.
class CFootstepPuff : public CCharacter {
 public:
  CFootstepPuff(float x, float y, float z, float heading);
  int Update() override;
  int Draw() override;

  ParticleMotion m_Motion;
  float m_Scale;  // 1..2
};

// A white flash over the whole screen, fading in 15 frames.
class CScreenFlash : public CCharacter {
 public:
  CScreenFlash();
  int Update() override { return DoNothing(); }
  int Draw() override;
};

// The flash's alpha at an age: 64 at age 0 down to 4 at age 14, truncated.
int ScreenFlashAlpha(int age);

// The side of a spark's or puff's quad: 0.05 × scale at age 0, shrinking linearly, still
// positive at age 30.
float SparkSize(int age, float scale);

// Draws a spark or a puff: a camera-facing quad shrinking with age, added to the picture.
void DrawSparkQuad(const ParticleMotion& motion, float scale, int age);
