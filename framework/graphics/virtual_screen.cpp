// The virtual-screen drawing wrappers.
#include "framework/graphics/virtual_screen.h"

#include "framework/graphics/directx9.h"

namespace {

// Returns how many vertices a non-indexed draw reads for count primitives: 4 primitives read 6
// vertices as a strip and 12 as a list. An unknown type gives 0, so Scale changes nothing.
UINT VertexCount(D3DPRIMITIVETYPE type, UINT count) {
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

// Multiplies x, y and z in place and leaves rhw, colour and texture coordinates as they are, so
// drawing the same array twice scales it twice.
template <typename Vertex>
void Scale(Vertex* vertices, UINT first, UINT count) {
  float s = VirtualScreenScale();
  for (UINT i = first; i < first + count; ++i) {
    vertices[i].x *= s;
    vertices[i].y *= s;
    vertices[i].z *= s;
  }
}

}  // namespace

// The factor is 1/640 of the back-buffer width: at a width of 1280 it is 2.0, so virtual (320,
// 240) lands at (640, 480).
float VirtualScreenScale() { return static_cast<float>(*CDirectX9::GetWidth()) * 0.0015625f; }

HRESULT DrawPrimitiveUP20(D3DPRIMITIVETYPE type, UINT primitiveCount, ScreenVertex* vertices, UINT stride) {
  Scale(vertices, 0, VertexCount(type, primitiveCount));
  return g_Device->DrawPrimitiveUP(type, primitiveCount, vertices, stride);
}

HRESULT DrawPrimitiveUP28(D3DPRIMITIVETYPE type, UINT primitiveCount, ScreenTexVertex* vertices, UINT stride) {
  Scale(vertices, 0, VertexCount(type, primitiveCount));
  return g_Device->DrawPrimitiveUP(type, primitiveCount, vertices, stride);
}

HRESULT DrawIndexedPrimitiveUP28(D3DPRIMITIVETYPE type, UINT minVertexIndex, UINT numVertices, UINT primitiveCount,
                                 const void* indices, D3DFORMAT indexFormat, ScreenTexVertex* vertices, UINT stride) {
  // Only the vertex range the indices may refer to is scaled; vertices outside it keep their
  // values.
  Scale(vertices, minVertexIndex, numVertices);
  return g_Device->DrawIndexedPrimitiveUP(type, minVertexIndex, numVertices, primitiveCount, indices, indexFormat,
                                          vertices, stride);
}
