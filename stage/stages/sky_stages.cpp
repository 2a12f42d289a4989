// The sky stages.
#include "stage/stages/sky_stages.h"

#include <bit>

#include "common/game_state.h"
#include "framework/graphics/directx9.h"
#include "stage/caution.h"
#include "stage/effects/billboard.h"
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

// One cell of the atlas stretched over a 100 × 100 square just below the map.
void CSkyStage::DrawGround() {
  EffectVertex ground[4] = {
      {-50.0f, -0.01f, 50.0f, 0xFFFFFFFF, 0.375f, 0.0f},
      {50.0f, -0.01f, 50.0f, 0xFFFFFFFF, 0.5f, 0.0f},
      {-50.0f, -0.01f, -50.0f, 0xFFFFFFFF, 0.375f, 0.125f},
      {50.0f, -0.01f, -50.0f, 0xFFFFFFFF, 0.5f, 0.125f},
  };
  D3DXMATRIX identity;
  D3DXMatrixIdentity(&identity);
  g_Device->SetTransform(D3DTS_WORLD, &identity);
  CDirectX9::SafeSetRenderState(D3DRS_SRCBLEND, D3DBLEND_SRCALPHA);
  CDirectX9::SafeSetRenderState(D3DRS_DESTBLEND, D3DBLEND_INVSRCALPHA);
  CDirectX9::SafeSetTexture(0, &g_CommonTexture);
  g_Device->SetFVF(kEffectVertexFvf);
  CDirectX9::SafeSetRenderState(D3DRS_CULLMODE, D3DCULL_CCW);
  CDirectX9::SafeSetRenderState(D3DRS_LIGHTING, FALSE);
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
  if (m_Radar && IsInCharacterList(m_Radar)) m_Radar->Kill();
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
