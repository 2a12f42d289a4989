// The explosion: a fading blast mesh for 90 frames with a flash and its sound; kinds 3 and 4 add
// the flying wreckage of a broken part and the breaking sound instead of the bomb sound.
#pragma once

#include <memory>

#include "framework/character/character.h"
#include "stage/effects/particles.h"

class CD3DXObject;
class CD3DXBreakableObject;

// Every explosion shares its blast mesh with the others: each sets the mesh's material, matrix
// and time before it renders it.
class CBombExplosion : public CCharacter {
 public:
  CBombExplosion(float x, float y, float z, const std::shared_ptr<CD3DXObject>& blast,
                 const std::shared_ptr<CD3DXBreakableObject>& wreck, int kind);
  int Update() override { return DoNothing(); }
  int Draw() override;

 private:
  std::shared_ptr<CD3DXObject> m_Blast;
  float m_X, m_Y, m_Z;
};

// The wreckage: rises about 0.8 units in 23 frames and falls after, for 80 frames, while its
// triangles fly apart; turned by a random angle about the vertical.
class CDebris : public CCharacter {
 public:
  CDebris(float x, float y, float z, const std::shared_ptr<CD3DXBreakableObject>& wreck);
  int Update() override;
  int Draw() override;

 private:
  std::shared_ptr<CD3DXBreakableObject> m_Wreck;
  ParticleMotion m_Motion;
  float m_Turn;
};

// How bright the blast is at an age: 1 at age 0, fading to nothing at age 90.
float BlastBrightness(int age);
