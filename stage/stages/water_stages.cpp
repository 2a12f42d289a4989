// The water stages.
#include "stage/stages/water_stages.h"

#include <cmath>
#include <cstdlib>
#include <cstring>

#include "common/game_state.h"
#include "framework/graphics/directx9.h"
#include "stage/actors/enemy_base.h"
#include "stage/actors/player.h"
#include "stage/effects/water_surface.h"
#include "stage/effects/world_draw.h"

namespace {

constexpr int kRippleInterval = 24;  // frames between two ripples of one walker

// A walker leaves a ripple in every 24th frame of its life while it walks and is not frozen.
bool MakesRipple(int animation, int age, bool frozen) {
  return animation == kTrackWalk && age % kRippleInterval == 0 && !frozen;
}

// A ripple height from 0.3 to 0.4.
float RippleHeight() { return 0.3f + rand() * 3.051851e-6f; }

// One of the two water layers: a 38 × 38 square at height 0.1 centred on (cx, cz), added to the
// picture in the grey `brightness`, its texture scrolled by `scroll` and repeated `repeat` times.
void DrawWaterLayer(float cx, float cz, int brightness, float scroll, float repeat) {
  EffectVertex quad[4];
  MakeGroundQuad(quad, cx, cz, 19.0f, 0.1f, static_cast<D3DCOLOR>(brightness) * 0x01010101u, scroll, scroll, repeat);
  g_Device->DrawPrimitiveUP(D3DPT_TRIANGLESTRIP, 2, quad, sizeof(EffectVertex));
}

}  // namespace

CWaterStage::CWaterStage(const StageLook& look) : CStageCommon(look) {
  try {
    CDirectX9::CreateTexture(".\\data\\graphics\\sand.bmp", &m_Sand);
    CDirectX9::CreateTexture(".\\data\\graphics\\water.bmp", &m_Water);
    m_Effect = new CWaterSurface;
  } catch (...) {
    // The bases' destructors take back the rest; marked dead, the stage leaves the list without
    // being reported as a live character deleted.
    ReleaseEnvironment();
    m_Life = 0;
    throw;
  }
  std::strcpy(m_Player->m_FootstepSound, ".\\data\\sound\\water.wav");
}

CWaterStage::~CWaterStage() { ReleaseEnvironment(); }

void CWaterStage::ReleaseEnvironment() {
  if (IsInCharacterList(m_Effect)) m_Effect->Kill();
  m_Effect = nullptr;
  CDirectX9::ReleaseTexture(&m_Sand);
  CDirectX9::ReleaseTexture(&m_Water);
}

int CWaterStage::Update() {
  if (g_WaterEffectOn) {
    if (MakesRipple(m_Player->m_Animation, m_Player->m_Age, m_Player->m_Frozen))
      m_Effect->AddRipple(m_Player->m_X, m_Player->m_Z, RippleHeight());
    for (CEnemyBase* e : g_Enemies)
      if (MakesRipple(e->m_Animation, e->m_Age, e->m_Frozen)) m_Effect->AddRipple(e->m_X, e->m_Z, RippleHeight());
  }
  CStageBase::Update();
  return 1;
}

int CWaterStage::Draw() {
  CStageBase::Draw();
  // The sand: its picture repeated 200 times each way over 100 × 100.
  EffectVertex sand[4];
  MakeGroundQuad(sand, 0.0f, 0.0f, 50.0f, 0.0f, 0xFFFFFFFF, 0.0f, 0.0f, 200.0f);
  SetUnlitSurfaceStates(kEffectVertexFvf, D3DBLEND_SRCALPHA, D3DBLEND_INVSRCALPHA, &m_Sand, TRUE);
  g_Device->DrawPrimitiveUP(D3DPT_TRIANGLESTRIP, 2, sand, sizeof(EffectVertex));
  if (g_WaterEffectOn) {
    // Two layers circle the origin in opposite directions at different speeds, pulse out of step
    // and scroll their texture at different rates and scales.
    const float a = static_cast<float>(m_Age);
    SetUnlitSurfaceStates(kEffectVertexFvf, D3DBLEND_ONE, D3DBLEND_ONE, &m_Water, FALSE);
    DrawWaterLayer(0.3f * std::cos(0.0125f * a), 0.3f * std::sin(0.0125f * a),
                   static_cast<int>(50.0f * (std::sin(0.01f * a) + 2.0f)), -0.002f * a, 40.0f);
    DrawWaterLayer(0.4f * std::cos(-0.01f * a), 0.4f * std::sin(-0.01f * a),
                   static_cast<int>(50.0f * (std::cos(a / 60.0f) + 2.0f)), -0.003f * a, 60.0f);
  }
  CDirectX9::SafeSetRenderState(D3DRS_LIGHTING, TRUE);
  DrawSky();
  return 1;
}

CStage07::CStage07() : CWaterStage(StageLookOf(7)) {}
CStage08::CStage08() : CWaterStage(StageLookOf(8)) {}
CStage09::CStage09() : CWaterStage(StageLookOf(9)) {}
