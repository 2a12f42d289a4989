// The warning banner.
#include "stage/effects/warning.h"

#include "common/game_state.h"
#include "framework/graphics/directx9.h"
#include "framework/graphics/screen_quad.h"
#include "framework/sound/sound.h"

namespace {

// Frames the banner lives; the band's fade-out counts down to it, so age 165 gives grey (180 −
// 165) × 16 = 240 and age 179 gives 16.
constexpr int kWarningLife = 180;
constexpr int kSpriteLife = 60;

}  // namespace

// Age 0 gives 0, age 15 gives 240, and 255 holds through 164; the ramps stop short of 256, so the
// grey stays within a byte.
int WarningBandGrey(int age) {
  if (age < 16) return age * 16;
  if (age > 164) return (kWarningLife - age) * 16;
  return 255;
}

// Ten sprites a burst: ages 0, 3, …, 27 and 81, 84, …, 108, twenty in all.
bool WarningSpawnsSprite(int age) { return ((age >= 0 && age <= 29) || (age >= 81 && age <= 109)) && age % 3 == 0; }

float WarningSpriteZoom(int age) {
  // Age 0 gives k = 30 and a zoom of 30 × 1/30 + 1 = 2.0; age 15 gives 1.5; from age 30 on, 1.0.
  const int k = age < 30 ? 30 - age : 0;
  return static_cast<float>(k) * 0.033333335f + 1.0f;
}

D3DCOLOR WarningSpriteColour(int age) {
  // Age 31 gives grey 232, age 45 gives 120 and age 59 gives 8.
  if (age < 31) return 0xFFFFFFFF;
  return OpaqueGrey(((60 - age) * 8) & 255);
}

CWarning::CWarning(CD3DSafeTexture* texture) : m_Texture(texture) {
  SetLife(kWarningLife);
  m_Layer = 2;
}

int CWarning::Update() {
  // The alarm sounds twice, 60 frames apart, and only with sound on.
  if ((m_Age == 45 || m_Age == 105) && g_SoundOn) PlayEffect(".\\data\\sound\\warning.wav", 0, 0);
  // The banner keeps no pointer to the sprite it creates.
  if (WarningSpawnsSprite(m_Age)) new CWarningSprite(m_Texture);
  return 1;
}

int CWarning::Draw() {
  // Blended as grey × (1 - picture) + picture × (1 - grey): at full grey the band shows the
  // picture inverted; at grey 0 it leaves the picture as it is.
  D3DXMATRIX identity;
  D3DXMatrixIdentity(&identity);
  CDirectX9::SafeSetTransform(D3DTS_WORLD, &identity);
  g_Device->SetFVF(kScreenVertexFvf);
  CDirectX9::SafeSetTexture(0, nullptr);
  CDirectX9::SafeSetRenderState(D3DRS_ZWRITEENABLE, FALSE);
  CDirectX9::SafeSetRenderState(D3DRS_SRCBLEND, D3DBLEND_INVDESTCOLOR);
  CDirectX9::SafeSetRenderState(D3DRS_DESTBLEND, D3DBLEND_INVSRCCOLOR);
  CDirectX9::SafeSetRenderState(D3DRS_CULLMODE, D3DCULL_CCW);
  ScreenVertex band[4];
  // The band covers y 180 to 300 across the full width, so it is centred on the same middle line
  // as the sprites.
  MakeQuad(band, {0, 180, 640, 300}, OpaqueGrey(WarningBandGrey(m_Age)), QuadOrder::Fan);
  DrawPrimitiveUP20(D3DPT_TRIANGLEFAN, 2, band, sizeof(ScreenVertex));
  return 1;
}

CWarningSprite::CWarningSprite(CD3DSafeTexture* texture) : m_Texture(texture) {
  m_Translucent = true;
  m_Layer = 2;
  SetLife(kSpriteLife);
}

int CWarningSprite::Draw() {
  // Shrinks from twice its size to its own in 30 frames, holds, and fades to black (nothing,
  // added to the picture) in its last 30.
  const float s = WarningSpriteZoom(m_Age);
  // At zoom 2.0 the picture is 672 × 96 with its corner at (−16, 192); at 1.0 it is 336 × 48 at
  // (152, 216); either way it is centred on (320, 240).
  const float w = 336.0f * s;
  const float h = 48.0f * s;
  const float left = (640.0f - w) * 0.5f;
  const float top = (480.0f - h) * 0.5f;
  ScreenTexVertex quad[4];
  MakeQuad(quad, {left, top, left + w, top + h}, {0.0f, 0.625f, 0.5f, 0.75f}, WarningSpriteColour(m_Age),
           QuadOrder::Fan);
  g_Device->SetFVF(kScreenTexVertexFvf);
  CDirectX9::SafeSetTexture(0, m_Texture);
  CDirectX9::SafeSetRenderState(D3DRS_SRCBLEND, D3DBLEND_ONE);
  CDirectX9::SafeSetRenderState(D3DRS_DESTBLEND, D3DBLEND_ONE);
  CDirectX9::SafeSetRenderState(D3DRS_ZWRITEENABLE, FALSE);
  CDirectX9::SafeSetRenderState(D3DRS_CULLMODE, D3DCULL_CCW);
  DrawPrimitiveUP28(D3DPT_TRIANGLEFAN, 2, quad, sizeof(ScreenTexVertex));
  return 1;
}
