// The falling snow of stages 11 and 12: 2,000 flakes that drift with a wandering wind, sway, fall
// by their size and start again above the map; one draw of 4,000 triangles.
#pragma once

#include <vector>

#include "framework/character/character.h"
#include "stage/effects/billboard.h"

constexpr int kSnowFlakes = 2000;

struct SnowFlake {
  float x, y, z;
  float size;  // edge of its quad; it falls size × 0.5 a frame
};

class CSnowFall : public CCharacter {
 public:
  CSnowFall();
  int Update() override;
  int Draw() override;

  std::vector<SnowFlake> m_Flakes;
  std::vector<EffectVertex> m_Vertices;  // six a flake, rebuilt by every draw
  float m_Wind[3];
  float m_WindDrift[3];
};
