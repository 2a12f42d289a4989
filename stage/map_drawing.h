// Translucent map parts: the map drawing hands the parts that must be seen through (parts with
// the translucent flag; in view mode 0 the parts between the camera and the player, which fade)
// to pooled CAlphaMesh characters, which the character system draws among the translucent
// characters, far to near. Parts 24, 25 and 28 draw in layer 1, through the snow effect where
// the snow path runs.
#pragma once

#include <memory>

#include <d3dx9.h>

#include "framework/character/character.h"

class CD3DXObject;

// The fade of a part with the fade flag in view mode 0 that lies nearer the camera than the
// player: 1 - 1 / (0.5 × sqrt(36 dx² + dz²) + 1), kept in 0..1.
float PartFadeAlpha(float playerX, float playerZ, float cellX, float cellZ);

class CAlphaMesh : public CCharacter {
 public:
  CAlphaMesh();
  ~CAlphaMesh() override;
  int Update() override { return DoNothing(); }
  // Draws the part once if set up since the last draw; 0 when not set.
  int Draw() override;

  // Parts 24, 25 and 28: layer 1, the mesh's world matrix and the view-space depth kept.
  void Set(const std::shared_ptr<CD3DXObject>& mesh);
  // Every other translucent part: as Set, with its alpha and no-cull flag, in layer 0.
  void SetWithColor(const std::shared_ptr<CD3DXObject>& mesh, float alpha, bool noCull);

  bool m_Set = false;
  std::shared_ptr<CD3DXObject> m_Mesh;
  D3DXMATRIX m_World;
  float m_Alpha = 1.0f;
  bool m_NoCull = false;
};
