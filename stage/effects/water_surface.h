// The rippling water of the water stages: an 86 × 86 height field over the map, animated by a
// damped wave equation on three rotating buffers, drawn as one indexed strip whose texture
// coordinates follow the slope so that the environment picture seems reflected. With the water
// option off it stands still as one flat translucent square.
#pragma once

#include <cstdint>

#include "framework/character/character.h"
#include "framework/graphics/safe_texture.h"
#include "stage/effects/billboard.h"

constexpr int kWaterGrid = 86;
constexpr int kWaterVertices = kWaterGrid * kWaterGrid;             // 7,396
constexpr int kWaterIndices = 2 * kWaterGrid * (kWaterGrid - 1);    // 14,620
constexpr float kWaterLevel = 0.3f;                                 // height of the surface at rest

class CWaterSurface : public CCharacter {
 public:
  CWaterSurface();
  ~CWaterSurface() override;
  int Update() override;  // one wave step (water option on)
  int Draw() override;

  // Sets one cell of the buffer numbered age mod 3 to h; a point off the grid is ignored.
  void AddRipple(float x, float z, float h);

  // The buffers of the ring at this age: the oldest heights, the current ones, and the one the
  // next wave step writes.
  float* OldHeights() { return m_Heights[m_Age % 3]; }
  float* CurrentHeights() { return m_Heights[(m_Age + 1) % 3]; }
  float* NewHeights() { return m_Heights[(m_Age + 2) % 3]; }

  CD3DSafeTexture m_EnvMap;  // ".\data\graphics\envmap.bmp"
  float m_Heights[3][kWaterVertices];
  EffectVertex m_Vertices[kWaterVertices];
  std::uint16_t m_Indices[kWaterIndices];
};
