// The explosion: a fading blast mesh for 90 frames with a flash and its sound; kinds 3 and 4 add
// the flying wreckage of a broken part and the breaking sound.
#pragma once

#include <memory>

#include "framework/character/character.h"

class CD3DXObject;
class CD3DXBreakableObject;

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

// The wreckage: rises and falls for 80 frames while its triangles fly apart.
class CDebris : public CCharacter {
 public:
  CDebris(float x, float y, float z, const std::shared_ptr<CD3DXBreakableObject>& wreck);
  int Update() override;
  int Draw() override;

 private:
  std::shared_ptr<CD3DXBreakableObject> m_Wreck;
  float m_X, m_Y, m_Z;
  float m_VX, m_VY, m_VZ;
  float m_AX, m_AY, m_AZ;
  float m_Turn;
};
