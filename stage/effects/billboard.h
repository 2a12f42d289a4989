// The world-space effect quads drawn from the shared atlas g_CommonTexture: the 24-byte vertex,
// the corners of a camera-facing quad, and the one way every such quad is drawn.
#pragma once

#include <d3d9.h>

// Vertex format XYZ | DIFFUSE | TEX1.
struct EffectVertex {
  float x, y, z;
  D3DCOLOR colour;
  float u, v;
};
static_assert(sizeof(EffectVertex) == 24, "the device reads it as it is");
constexpr DWORD kEffectVertexFvf = D3DFVF_XYZ | D3DFVF_DIFFUSE | D3DFVF_TEX1;

// Positions of the four corners, in triangle-strip order, of a width × height quad centred on
// (x, y, z) that faces the camera, turned by angle radians in the view plane. With an upright
// camera and angle 0: upper-left, upper-right, lower-left, lower-right as seen on screen.
void MakeBillboard(float x, float y, float z, float width, float height, float angle, EffectVertex* quad);

// The blend pairs of effect quads: glows add, marks on the ground blend with source alpha.
enum class EffectBlend { Add, Alpha };

// Draws one quad (a strip of two triangles) from the atlas: identity world and the vertex format
// on the device, the blend pair and the texture through the state cache, no z writes, the given
// culling, lighting off around the draw when `unlit` (and on again after it).
void DrawEffectQuad(const EffectVertex quad[4], EffectBlend blend, bool unlit, DWORD cullMode = D3DCULL_CCW);
