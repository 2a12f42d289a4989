// Camera-facing quads and the drawing of effect quads.
#include "stage/effects/billboard.h"

#include <cmath>

#include <d3dx9.h>

#include "framework/graphics/directx9.h"
#include "stage/stage_base.h"

void MakeBillboard(float x, float y, float z, float width, float height, float angle, EffectVertex* quad) {
  D3DXVECTOR3 eye, at, up;
  g_DirectX9.GetCamera(&eye, &at, &up);
  const D3DXVECTOR3 p(x, y, z);
  D3DXVECTOR3 toEye = eye - p;
  D3DXVECTOR3 forward, right, upward;
  D3DXVec3Normalize(&forward, &toEye);
  // Normalized so that a has length width / 2 even when the camera's up vector is not
  // perpendicular to the line of sight.
  D3DXVec3Cross(&right, &up, &forward);
  D3DXVec3Normalize(&right, &right);
  // Forward and right are perpendicular unit vectors, so this is already of unit length.
  D3DXVec3Cross(&upward, &forward, &right);

  D3DXVECTOR3 a, b;
  // Angle 0 takes a shortcut that gives the same corners as cos 1 and sin 0.
  if (angle == 0.0f) {
    a = right * (width * 0.5f);
    b = upward * (height * 0.5f);
  } else {
    const float s = std::sin(angle);
    const float c = std::cos(angle);
    // Both half-axes turn by the same angle within the view plane, so the quad keeps its size and
    // right angles.
    a = (right * c + upward * s) * (width * 0.5f);
    b = (upward * c - right * s) * (height * 0.5f);
  }
  const D3DXVECTOR3 corners[4] = {p + a + b, p - a + b, p + a - b, p - a - b};
  for (int i = 0; i < 4; ++i) {
    quad[i].x = corners[i].x;
    quad[i].y = corners[i].y;
    quad[i].z = corners[i].z;
  }
}

void SetEffectQuadStates(EffectBlend blend, DWORD cullMode) {
  D3DXMATRIX identity;
  D3DXMatrixIdentity(&identity);
  CDirectX9::SafeSetTransform(D3DTS_WORLD, &identity);
  // Add uses (one, one); any other blend uses (source alpha, inverse source alpha).
  const DWORD source = blend == EffectBlend::Add ? D3DBLEND_ONE : D3DBLEND_SRCALPHA;
  const DWORD dest = blend == EffectBlend::Add ? D3DBLEND_ONE : D3DBLEND_INVSRCALPHA;
  CDirectX9::SafeSetRenderState(D3DRS_SRCBLEND, source);
  CDirectX9::SafeSetRenderState(D3DRS_DESTBLEND, dest);
  CDirectX9::SafeSetTexture(0, &g_CommonTexture);
  // The vertex format goes to the device directly rather than through the state cache.
  g_Device->SetFVF(kEffectVertexFvf);
  CDirectX9::SafeSetRenderState(D3DRS_ZWRITEENABLE, FALSE);
  CDirectX9::SafeSetRenderState(D3DRS_CULLMODE, cullMode);
}

void DrawEffectQuad(const EffectVertex quad[4], EffectBlend blend, bool unlit, DWORD cullMode) {
  SetEffectQuadStates(blend, cullMode);
  if (unlit) CDirectX9::SafeSetRenderState(D3DRS_LIGHTING, FALSE);
  g_Device->DrawPrimitiveUP(D3DPT_TRIANGLESTRIP, 2, quad, sizeof(EffectVertex));
  // Lighting is switched back on so later meshes are lit as usual.
  if (unlit) CDirectX9::SafeSetRenderState(D3DRS_LIGHTING, TRUE);
}

void DrawTurningGlow(float x, float y, float z, int age, float u0, float v0, float u1, float v1) {
  constexpr float kHalfPi = 1.5707964f;
  constexpr float kPi = 3.1415927f;
  const float turn = static_cast<float>(age) * 0.02f;
  // Age 10 gives a turn of 0.2 radian and a reach of 1.0.
  const float reach = 0.5f + static_cast<float>(age) * 0.05f;
  // In strip order, corners 0 and 3 lie opposite each other, as do 1 and 2, so the strip's two
  // triangles cover the square.
  const float angles[4] = {turn, turn - kHalfPi, turn + kHalfPi, turn + kPi};
  const float us[4] = {u0, u0, u1, u1};
  // Each corner takes the atlas corner that matches its place, so opposite quad corners get
  // opposite corners of the rectangle.
  const float vs[4] = {v0, v1, v0, v1};
  EffectVertex quad[4];
  for (int i = 0; i < 4; ++i) {
    quad[i] = {x + reach * std::cos(angles[i]), y + 0.1f, z + reach * std::sin(angles[i]), 0xFFFFFFFF, us[i], vs[i]};
  }
  DrawEffectQuad(quad, EffectBlend::Add, true);
}
