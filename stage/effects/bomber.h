// The air raid of the bomb item: the bomber crosses the sky for 1150 frames, first from a chase
// camera high above the map, then after a cut through black low over the map, with its engines,
// its exhaust and a caption during the high pass. The bombs themselves are the stage's.
#pragma once

#include <d3dx9.h>

#include "framework/character/character.h"
#include "stage/effects/particles.h"

class CD3DXObject;

constexpr int kBomberLife = 1150;
constexpr int kBomberCutAge = 864;  // the low pass begins

// Where the camera stands and looks and where the bomber flies at an age of the raid.
struct BomberShot {
  D3DXVECTOR3 eye;
  D3DXVECTOR3 at;
  D3DXVECTOR3 bomber;
};
BomberShot BomberShotAt(int age);

class CBomber : public CCharacter {
 public:
  CBomber();
  ~CBomber() override;
  int Update() override;
  int Draw() override;

 private:
  CD3DXObject* m_Mesh = nullptr;
  int m_EngineSound0 = -1;
  int m_EngineSound1 = -1;
};

// A puff behind an engine: drifts back and shrinks over 30 frames.
class CBomberExhaust : public CCharacter {
 public:
  CBomberExhaust(float x, float y, float z);
  int Update() override;
  int Draw() override;

  ParticleMotion m_Motion;
};
