// Vertex layouts from format bits.
#include "compat/d3d9/fvf.h"

namespace compat {

// Offsets follow the format's fixed order: position, normal, point size, diffuse, specular, then
// texture coordinates. For example, XYZ with DIFFUSE and one two-float set puts diffuse at 12 and
// texCoord0 at 16, with a stride of 24.
FvfLayout DescribeFvf(DWORD fvf) {
  FvfLayout l;
  int offset = 0;
  switch (fvf & D3DFVF_POSITION_MASK) {
    case D3DFVF_XYZ: l.position = 0; offset = 12; break;
    case D3DFVF_XYZRHW: l.position = 0; l.pretransformed = true; offset = 16; break;
    case D3DFVF_XYZW: l.position = 0; offset = 16; break;
    case D3DFVF_XYZB1: l.position = 0; offset = 16; break;
    case D3DFVF_XYZB2: l.position = 0; offset = 20; break;
    case D3DFVF_XYZB3: l.position = 0; offset = 24; break;
    case D3DFVF_XYZB4: l.position = 0; offset = 28; break;
    case D3DFVF_XYZB5: l.position = 0; offset = 32; break;
    default: break;
  }
  if (fvf & D3DFVF_NORMAL) { l.normal = offset; offset += 12; }
  // Point size takes 4 bytes but no offset is recorded.
  if (fvf & D3DFVF_PSIZE) offset += 4;
  if (fvf & D3DFVF_DIFFUSE) { l.diffuse = offset; offset += 4; }
  if (fvf & D3DFVF_SPECULAR) { l.specular = offset; offset += 4; }
  // The texture set count is read from its bit field; only the first set's offset and size are
  // kept.
  l.texCoordSets = static_cast<int>((fvf & D3DFVF_TEXCOUNT_MASK) >> D3DFVF_TEXCOUNT_SHIFT);
  for (int i = 0; i < l.texCoordSets; ++i) {
    // Two bits per set from bit 16: 0 two floats, 1 three, 2 four, 3 one.
    static constexpr int kFloats[4] = {2, 3, 4, 1};
    int floats = kFloats[(fvf >> (16 + 2 * i)) & 3];
    if (i == 0) { l.texCoord0 = offset; l.texCoord0Size = floats; }
    offset += 4 * floats;
  }
  l.stride = static_cast<UINT>(offset);
  return l;
}

// Returns the vertex count the primitive count needs; an unknown type gives 0.
UINT VerticesForPrimitives(D3DPRIMITIVETYPE type, UINT count) {
  switch (type) {
    case D3DPT_POINTLIST: return count;
    case D3DPT_LINELIST: return 2 * count;
    case D3DPT_LINESTRIP: return count + 1;
    case D3DPT_TRIANGLELIST: return 3 * count;
    case D3DPT_TRIANGLESTRIP:
    case D3DPT_TRIANGLEFAN: return count + 2;
  }
  return 0;
}

}  // namespace compat
