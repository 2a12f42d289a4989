// 2D drawing in the coordinates of a 640×480 virtual screen: pre-transformed vertices whose x,
// y and z the wrappers scale in place by the back-buffer width over 640 just before they draw.
// The arrays are changed by the call, so callers build them afresh for every draw.
#pragma once

#include <d3d9.h>

// 20 bytes, vertex format D3DFVF_XYZRHW | D3DFVF_DIFFUSE (0x44).
struct ScreenVertex {
  float x;      // pixels from the left
  float y;      // pixels from the top
  float z;      // depth 0..1
  float rhw;    // reciprocal w, 1.0 in every use
  D3DCOLOR colour;
};

// 28 bytes, vertex format D3DFVF_XYZRHW | D3DFVF_DIFFUSE | D3DFVF_TEX1 (0x144).
struct ScreenTexVertex {
  float x;
  float y;
  float z;
  float rhw;
  D3DCOLOR colour;
  float u;
  float v;
};

static_assert(sizeof(ScreenVertex) == 20 && sizeof(ScreenTexVertex) == 28, "the device reads them as they are");

constexpr DWORD kScreenVertexFvf = D3DFVF_XYZRHW | D3DFVF_DIFFUSE;
constexpr DWORD kScreenTexVertexFvf = D3DFVF_XYZRHW | D3DFVF_DIFFUSE | D3DFVF_TEX1;

// The factor the wrappers scale by: the back-buffer width × 1/640.
float VirtualScreenScale();

// Scale the vertices the primitives use (a count the type does not know scales nothing) and
// draw with the device's user-pointer call, whose result they return.
HRESULT DrawPrimitiveUP20(D3DPRIMITIVETYPE type, UINT primitiveCount, ScreenVertex* vertices, UINT stride);
HRESULT DrawPrimitiveUP28(D3DPRIMITIVETYPE type, UINT primitiveCount, ScreenTexVertex* vertices, UINT stride);
// Scales the numVertices vertices from minVertexIndex on.
HRESULT DrawIndexedPrimitiveUP28(D3DPRIMITIVETYPE type, UINT minVertexIndex, UINT numVertices, UINT primitiveCount,
                                 const void* indices, D3DFORMAT indexFormat, ScreenTexVertex* vertices, UINT stride);
