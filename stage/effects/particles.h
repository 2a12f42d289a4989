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

// A spark thrown back from a point one unit ahead of (x, y, z) along the heading; 30 frames.
class CSpark : public CCharacter {
 public:
  CSpark(float x, float y, float z, float heading);
  int Update() override;
  int Draw() override;

  ParticleMotion m_Motion;
  float m_Scale;
};

// A puff kicked up backwards by a footstep; 30 frames.
class CFootstepPuff : public CCharacter {
 public:
  CFootstepPuff(float x, float y, float z, float heading);
  int Update() override;
  int Draw() override;

  ParticleMotion m_Motion;
  float m_Scale;
};

// A white flash over the whole screen, fading in 15 frames.
class CScreenFlash : public CCharacter {
 public:
  CScreenFlash();
  int Update() override { return DoNothing(); }
  int Draw() override;
};

// Draws a spark or a puff: a camera-facing quad shrinking with age, added to the picture.
void DrawSparkQuad(const ParticleMotion& motion, float scale, int age);
