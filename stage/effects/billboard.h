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
// camera and angle 0: upper-left, upper-right, lower-left, lower-right as seen on screen, so the
// strip's first triangle is clockwise and survives counter-clockwise culling. Colours and
// texture coordinates are left as they are. Not for a point on the eye itself.
void MakeBillboard(float x, float y, float z, float width, float height, float angle, EffectVertex* quad);

// The blend pairs of effect quads: glows add (one, one), marks on the ground blend with source
// alpha.
enum class EffectBlend { Add, Alpha };

// Draws one quad (a strip of two triangles) from the atlas: identity world, the blend pair, the
// atlas on stage 0, no z writes and the given culling through the state cache; the vertex format
// on the device; lighting off around the draw when `unlit` (and on again after it). The depth
// test stays on, so walls hide effects, but effects never hide one another.
//
// The world goes through the cache too: a transform set behind the cache's back would let a
// later mesh that asks for the cached matrix again be drawn with the identity instead.
void DrawEffectQuad(const EffectVertex quad[4], EffectBlend blend, bool unlit, DWORD cullMode = D3DCULL_CCW);
// The states of DrawEffectQuad but lighting, without a draw: for a quad hidden in this frame
// whose states the drawings after it still find.
void SetEffectQuadStates(EffectBlend blend, DWORD cullMode = D3DCULL_CCW);

// A glowing square lying flat 0.1 above (x, y, z) and turning on the ground, added to the picture:
// at age a it is turned by 0.02 a radians and its corners lie 0.5 + 0.05 a from its centre. The
// atlas rectangle runs from (u0, v0) to (u1, v1). The shot launcher, the warp-in and the enemy
// fire draw it.
void DrawTurningGlow(float x, float y, float z, int age, float u0, float v0, float u1, float v1);
