// The byte layout of a flexible vertex format: packed in the order position (xyz, or xyz and
// reciprocal w, plus blend weights), normal, point size, diffuse, specular, texture sets.
#pragma once

#include "compat/d3d9/d3d9_types.h"

namespace compat {

struct FvfLayout {
  static constexpr int kAbsent = -1;
  UINT stride = 0;             // bytes per vertex
  bool pretransformed = false; // x, y in pixels, z depth, reciprocal w (D3DFVF_XYZRHW)
  int position = kAbsent;      // offsets in bytes, or kAbsent
  int normal = kAbsent;
  int diffuse = kAbsent;
  int specular = kAbsent;
  int texCoord0 = kAbsent;
  int texCoord0Size = 0;       // floats in the first coordinate set
  int texCoordSets = 0;
};

FvfLayout DescribeFvf(DWORD fvf);

// Vertices read by `count` primitives of a type (0 for an unknown type).
UINT VerticesForPrimitives(D3DPRIMITIVETYPE type, UINT count);

}  // namespace compat
