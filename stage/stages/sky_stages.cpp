// The sky stages.
#include "stage/stages/sky_stages.h"

#include <bit>

#include "common/game_state.h"
#include "framework/graphics/directx9.h"
#include "stage/caution.h"
#include "stage/effects/world_draw.h"
#include "stage/hud/radar.h"

namespace {

constexpr int kCautionAge = 270;

}  // namespace

int CSkyStage::Draw() {
  CStageBase::Draw();
  DrawGround();
  DrawSky();
  return 1;
}

// One cell of the atlas stretched over a 100 × 100 square just below the map; it writes depth
// as the map does, so the sky drawn after it stays behind it.
void CSkyStage::DrawGround() {
  EffectVertex ground[4];
  MakeGroundQuad(ground, 0.0f, 0.0f, 50.0f, -0.01f, 0xFFFFFFFF, 0.375f, 0.0f, 0.125f);
  SetUnlitSurfaceStates(kEffectVertexFvf, D3DBLEND_SRCALPHA, D3DBLEND_INVSRCALPHA, &g_CommonTexture, TRUE);
  g_Device->DrawPrimitiveUP(D3DPT_TRIANGLESTRIP, 2, ground, sizeof(EffectVertex));
  CDirectX9::SafeSetRenderState(D3DRS_LIGHTING, TRUE);
}

CStage01::CStage01() : CSkyStage(StageLookOf(1)) {}
CStage02::CStage02() : CSkyStage(StageLookOf(2)) {}
CStage03::CStage03() : CSkyStage(StageLookOf(3)) {}
CStage04::CStage04() : CSkyStage(StageLookOf(4)) {}
CStage05::CStage05() : CSkyStage(StageLookOf(5)) {}

// The dark stage: linear fog from 5 to 10 units, no radar, and the camera behind the player.
CStage06::CStage06() : CSkyStage(StageLookOf(6)) {
  CDirectX9::SafeSetRenderState(D3DRS_FOGENABLE, TRUE);
  CDirectX9::SafeSetRenderState(D3DRS_FOGCOLOR, 0xFF111130);
  CDirectX9::SafeSetRenderState(D3DRS_FOGTABLEMODE, D3DFOG_LINEAR);
  CDirectX9::SafeSetRenderState(D3DRS_FOGSTART, std::bit_cast<DWORD>(5.0f));
  CDirectX9::SafeSetRenderState(D3DRS_FOGEND, std::bit_cast<DWORD>(10.0f));
  if (IsInCharacterList(m_Radar)) m_Radar->Kill();
  m_Radar = nullptr;
  g_ViewMode = 0;
}

CStage06::~CStage06() { CDirectX9::SafeSetRenderState(D3DRS_FOGENABLE, FALSE); }

CStage13::CStage13() : CSkyStage(StageLookOf(13)) {}

int CStage13::Update() {
  CStageBase::Update();
  if (m_Age == kCautionAge) new CCaution();
  return 1;
}
