// The ground of the snow stages: a textured snow plane, and with the snow and stencil option a
// lit 137 × 137 height field from noise that keeps footprints (filling up again when `recover`),
// and stencil shadow volumes under the casters the stage adds each frame.
#pragma once

#include <cstdint>
#include <vector>

#include <d3d9.h>

#include "framework/character/character.h"
#include "framework/graphics/safe_texture.h"

class CD3DXObject;

constexpr int kSnowGrid = 137;
constexpr int kSnowVertices = kSnowGrid * kSnowGrid;           // 18,769
constexpr int kSnowIndices = 2 * kSnowGrid * (kSnowGrid - 1);  // 37,264

// Vertex format XYZ | NORMAL | DIFFUSE.
struct SnowVertex {
  float x, y, z;
  float nx, ny, nz;
  D3DCOLOR colour;
};
static_assert(sizeof(SnowVertex) == 28, "the device reads it as it is");

class CSnowField : public CCharacter {
 public:
  explicit CSnowField(bool recover);
  ~CSnowField() override;
  int Update() override;  // footprints grow back (recover)
  int Draw() override;

  // Presses a footprint around the vertex nearest to (x, z).
  void Dent(float x, float z);
  // Adds (x, 0, z) to this frame's shadow casters unless already listed.
  void AddShadowCaster(float x, float z);
  // Height of the nearest vertex; 0 off the grid.
  float GetHeight(float x, float z) const;
  // Set the nearest vertex's height or rest height; nothing off the grid.
  void SetHeight(float x, float z, float h);
  void SetRestHeight(float x, float z, float h);

  bool m_Recover;
  std::vector<SnowVertex> m_Vertices;     // empty without the stencil option
  std::vector<std::uint16_t> m_Indices;
  std::vector<float> m_RestHeights;
  CD3DXObject* m_ShadowMesh = nullptr;    // ".\data\xfile\shadow.x"
  std::vector<D3DVECTOR> m_ShadowCasters;
  CD3DSafeTexture m_SnowTexture;          // ".\data\graphics\snowfield.bmp"
};
