// The caution banner.
#include "stage/caution.h"

#include "framework/graphics/directx9.h"
#include "framework/graphics/screen_quad.h"
#include "framework/graphics/virtual_screen.h"
#include "stage/effects/world_draw.h"

CCaution::CCaution() {
  // The life is set before the texture load, which may throw.
  SetLife(kCautionLife);
  try {
    CDirectX9::CreateTexture(".\\data\\graphics\\caution.tga", &m_Picture);
  } catch (...) {
    // On a failed load the texture is released and m_Life zeroed before the exception goes on to
    // the caller.
    CDirectX9::ReleaseTexture(&m_Picture);
    m_Life = 0;
    throw;
  }
  m_Layer = 2;
}

CCaution::~CCaution() { CDirectX9::ReleaseTexture(&m_Picture); }

int CCaution::Draw() {
  SetWorldIdentity(kScreenTexVertexFvf);
  CDirectX9::SafeSetTexture(0, &m_Picture);
  CDirectX9::SafeSetRenderState(D3DRS_ZWRITEENABLE, FALSE);
  // Source-alpha blending lets the picture's alpha channel show the scene through the banner.
  CDirectX9::SafeSetRenderState(D3DRS_SRCBLEND, D3DBLEND_SRCALPHA);
  CDirectX9::SafeSetRenderState(D3DRS_DESTBLEND, D3DBLEND_INVSRCALPHA);
  CDirectX9::SafeSetRenderState(D3DRS_CULLMODE, D3DCULL_CCW);
  ScreenTexVertex banner[4];
  // Screen rectangle from (64, 176) to (576, 304), that is 512 × 128, with the whole texture
  // mapped onto it.
  MakeQuad(banner, {64.0f, 176.0f, 576.0f, 304.0f}, {0.0f, 0.0f, 1.0f, 1.0f}, 0xFFFFFFFF, QuadOrder::Fan);
  DrawPrimitiveUP28(D3DPT_TRIANGLEFAN, 2, banner, sizeof(ScreenTexVertex));
  return 1;
}
