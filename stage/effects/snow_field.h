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
  std::vector<D3DVECTOR> m_ShadowCasters;  // emptied by every draw; its storage stays for the next
  int m_ChangedFirstRow = 0;              // rows whose normals are out of date; none when first > last
  int m_ChangedLastRow = kSnowGrid - 1;
  CD3DSafeTexture m_SnowTexture;          // ".\data\graphics\snowfield.bmp"

 private:
  // The vertex nearest to (x, z): row × 137 + column, or -1 off the grid or without it.
  int PointOf(float x, float z) const;
  // Heights of these rows changed since the normals were last computed.
  void MarkRowsChanged(int first, int last);
  // The normals of the rows that changed heights touch.
  void UpdateNormals();
  void DrawHeightField();
  void DrawShadowVolumes();
  void DrawShadowPass(D3DCULL cullMode, D3DSTENCILOP stencilPass);
  // What the destructor gives back, also for a constructor that fails midway.
  void ReleaseParts();
};
