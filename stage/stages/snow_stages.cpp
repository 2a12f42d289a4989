// The snow stages.
#include "stage/stages/snow_stages.h"

#include <cstring>

#include "common/game_state.h"
#include "framework/graphics/directx9.h"
#include "stage/actors/enemy_base.h"
#include "stage/actors/player.h"
#include "stage/effects/snow_field.h"
#include "stage/effects/snowfall.h"

namespace {

constexpr int kFootprintInterval = 4;  // frames between two footprints of one walker
constexpr float kSnowCap = 0.34f;

// A walker presses a footprint in every 4th frame of its life while it walks and is not frozen.
bool MakesFootprint(int animation, int age, bool frozen) {
  return animation == kTrackWalk && age % kFootprintInterval == 0 && !frozen;
}

// The frame's clear: colour and depth, and with a stencil buffer the stencil too, so that the
// shadow counts start from 0 in every frame.
void SetClearFlags(DWORD flags) {
  ClearParam clear;
  clear.Flags = flags;
  CDirectX9::SetClearParam(clear);
}

bool HasStencilBuffer() { return g_PresentParams.AutoDepthStencilFormat == D3DFMT_D24S8; }

}  // namespace

CSnowStage::CSnowStage(const StageLook& look, bool recover, bool snowfall) : CStageCommon(look) {
  try {
    m_Effect = new CSnowField(recover);
    CapSnow(*m_Effect);
    if (HasStencilBuffer()) SetClearFlags(D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER | D3DCLEAR_STENCIL);
    // Not kept: it falls on until the next scene deletes every character.
    if (snowfall) new CSnowFall;
  } catch (...) {
    // The bases' destructors take back the rest; marked dead, the stage leaves the list without
    // being reported as a live character deleted.
    ReleaseEnvironment();
    m_Life = 0;
    throw;
  }
  std::strcpy(m_Player->m_FootstepSound, ".\\data\\sound\\snow.wav");
}

CSnowStage::~CSnowStage() { ReleaseEnvironment(); }

void CSnowStage::ReleaseEnvironment() {
  if (IsInCharacterList(m_Effect)) m_Effect->Kill();
  m_Effect = nullptr;
  if (HasStencilBuffer()) SetClearFlags(D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER);
}

void CSnowStage::CapSnow(CSnowField& field) {
  for (int row = 0; row < kMapSize; ++row) {
    const float cz = CellCentreZ(row);
    for (int col = 0; col < kMapSize; ++col) {
      if (GetMapPart(col, row) != kPartSnowCap) continue;
      const float cx = CellCentreX(col);
      // A square of 2.5 × 2.5 around the cell's centre: a quarter unit into the neighbours.
      for (int i = -50; i < 50; ++i) {
        for (int j = -50; j < 50; ++j) {
          const float x = cx + 0.025f * j, z = cz - 0.025f * i;
          if (field.GetHeight(x, z) <= kSnowCap) continue;
          field.SetHeight(x, z, kSnowCap);
          field.SetRestHeight(x, z, kSnowCap);
        }
      }
    }
  }
}

int CSnowStage::Update() {
  if (g_StencilEffectOn) {
    if (MakesFootprint(m_Player->m_Animation, m_Player->m_Age, m_Player->m_Frozen))
      m_Effect->Dent(m_Player->m_X, m_Player->m_Z);
    // A player who is down or out of lives casts no shadow; an enemy always does.
    const bool playerShown = m_Player->m_State == kPlayerNormal || m_Player->m_State == kPlayerBlinking;
    if (g_ViewMode != 2 && playerShown) m_Effect->AddShadowCaster(m_Player->m_X, m_Player->m_Z);
    for (CEnemyBase* e : g_Enemies) {
      if (MakesFootprint(e->m_Animation, e->m_Age, e->m_Frozen)) m_Effect->Dent(e->m_X, e->m_Z);
      if (g_ViewMode != 2) m_Effect->AddShadowCaster(e->m_X, e->m_Z);
    }
  }
  CStageBase::Update();
  return 1;
}

int CSnowStage::Draw() {
  CStageBase::Draw();
  DrawSky();
  return 1;
}

CStage10::CStage10() : CSnowStage(StageLookOf(10), false, false) {}
CStage11::CStage11() : CSnowStage(StageLookOf(11), true, true) {}
CStage12::CStage12() : CSnowStage(StageLookOf(12), true, true) {}
