// World-space surface states.
#include "stage/effects/world_draw.h"

#include <d3dx9.h>

#include "framework/graphics/directx9.h"

void SetWorldIdentity(DWORD fvf) {
  D3DXMATRIX identity;
  D3DXMatrixIdentity(&identity);
  // Through the cache, like every effect quad: a transform set behind the cache's back would make
  // it skip the next mesh placed where it believes the world already stands.
  CDirectX9::SafeSetTransform(D3DTS_WORLD, &identity);
  g_Device->SetFVF(fvf);
}

void SetUnlitSurfaceStates(DWORD fvf, D3DBLEND sourceBlend, D3DBLEND destBlend, CD3DSafeTexture* texture,
                           BOOL zWrite) {
  SetWorldIdentity(fvf);
  CDirectX9::SafeSetRenderState(D3DRS_SRCBLEND, sourceBlend);
  CDirectX9::SafeSetRenderState(D3DRS_DESTBLEND, destBlend);
  CDirectX9::SafeSetTexture(0, texture);
  CDirectX9::SafeSetRenderState(D3DRS_ZWRITEENABLE, zWrite);
  CDirectX9::SafeSetRenderState(D3DRS_CULLMODE, D3DCULL_CCW);
  CDirectX9::SafeSetRenderState(D3DRS_LIGHTING, FALSE);
}

void MakeGroundQuad(EffectVertex out[4], float cx, float cz, float half, float y, D3DCOLOR colour, float u0, float v0,
                    float repeat) {
  for (int i = 0; i < 4; ++i) {
    const bool right = i % 2 == 1, near = i >= 2;
    out[i] = EffectVertex{right ? cx + half : cx - half, y, near ? cz - half : cz + half, colour,
                          right ? u0 + repeat : u0, near ? v0 + repeat : v0};
  }
}
