// A mesh whose triangles fly apart: at load every vertex is kept with a slightly disturbed
// normal and a random spin axis; each Update moves every triangle as a rigid piece, spinning it
// about its centre and pushing it along its first vertex's disturbed normal, both in proportion
// to the object's time. The file must be a plain triangle list of 24-byte vertices (position and
// normal): vertices 3k, 3k + 1, 3k + 2 of each mesh container form triangle k.
#pragma once

#include <vector>

#include "framework/graphics/mesh/d3dx_object.h"

class CD3DXBreakableObject : public CD3DXObject {
 public:
  CD3DXBreakableObject(float flightSpeed, float spinSpeed);
  ~CD3DXBreakableObject() override;

  // CD3DXObject::Load, then the pieces. Throws as CD3DXObject::Load does, and
  // "Failed CD3DXBreakableObject::Load <file>" for a mesh that is not such a triangle list.
  void Load(const char* file);
  // CD3DXObject::Update, then every triangle placed for the object's time.
  void Update();

 private:
  struct Piece {
    D3DXVECTOR3 position;
    D3DXVECTOR3 normal;  // disturbed, not normalised
  };
  void MakePieces(const char* file);
  void MovePieces();

  std::vector<Piece> m_Pieces;
  std::vector<D3DXVECTOR3> m_Axes;
  float m_FlightSpeed;
  float m_SpinSpeed;
};
