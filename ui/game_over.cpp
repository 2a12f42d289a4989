// The game-over overlay.
#include "ui/game_over.h"

#include <cstdlib>

#include "common/game_state.h"
#include "framework/graphics/directx9.h"
#include "framework/graphics/screen_quad.h"
#include "framework/sound/sound.h"
#include "ui/game_logo.h"

CGameOver::CGameOver(GameOverKind kind) : m_MusicSlot(-1), m_Kind(kind) {
  m_DepthKey = -10000.0f;
  m_Translucent = true;
  SetLife(kGameOverLife);
  try {
    CDirectX9::CreateTexture(kGameLogoSheet, &m_LogoSheet);
    if (g_SoundOn) m_MusicSlot = SafeLoadMusic(".\\data\\sound\\gameover.ogg");
  } catch (...) {
    // The holder gives back what it holds (an empty entry after a failed load). Marked dead, so
    // that the base destructor takes it out of the list without reporting a live character's
    // deletion.
    CDirectX9::ReleaseTexture(&m_LogoSheet);
    m_Life = 0;
    throw;
  }
}

CGameOver::~CGameOver() {
  if (g_SoundOn) StopMusic(m_MusicSlot);
  CDirectX9::ReleaseTexture(&m_LogoSheet);
}

int CGameOver::Update() {
  // One frame in five on average; with sound off no random number is drawn at all.
  if (m_Kind == kGameOverBaseDestroyed && m_Age < kGameOverBlastFrames && g_SoundOn && rand() % 5 == 0) {
    PlayEffect(".\\data\\sound\\dokan.wav", 0, 0);
  }
  if (m_Age == kGameOverLogoAge) {
    new CGameLogo(kGameLogoGameOver, 0);
    if (g_SoundOn) SafePlayMusic(m_MusicSlot, 0, 1.0f);
  }
  return 1;
}

int CGameOver::Draw() {
  ScreenVertex tint[4];
  MakeQuad(tint, {0.0f, 0.0f, 640.0f, 512.0f}, 0x20FF0000, QuadOrder::Fan);
  g_Device->SetFVF(kScreenVertexFvf);
  CDirectX9::SafeSetTexture(0, nullptr);
  CDirectX9::SafeSetRenderState(D3DRS_ZWRITEENABLE, 0);
  CDirectX9::SafeSetRenderState(D3DRS_SRCBLEND, D3DBLEND_SRCALPHA);
  CDirectX9::SafeSetRenderState(D3DRS_DESTBLEND, D3DBLEND_INVSRCALPHA);
  CDirectX9::SafeSetRenderState(D3DRS_CULLMODE, D3DCULL_CCW);
  DrawPrimitiveUP20(D3DPT_TRIANGLEFAN, 2, tint, sizeof(ScreenVertex));
  return 1;
}
