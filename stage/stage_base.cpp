// The stage base: set-up and teardown.
#include "stage/stage_base.h"

#include <cstdio>

#include "common/game_state.h"
#include "framework/graphics/directx9.h"
#include "framework/graphics/mesh/breakable_object.h"
#include "framework/graphics/mesh/d3dx_object.h"
#include "framework/sound/sound.h"
#include "stage/actors/enemy_base.h"
#include "stage/actors/player.h"
#include "stage/actors/shots.h"
#include "stage/effects/base_figure.h"
#include "stage/hud/enemy_gauge.h"
#include "stage/hud/radar.h"
#include "stage/hud/score_display.h"
#include "stage/map_drawing.h"
#include "stage/stage_loader.h"

CD3DSafeTexture g_CommonTexture;

namespace {

constexpr const char* kCommonTextureFile = ".\\data\\graphics\\common.tga";

// The files of the resident meshes 0 to 4; the items follow as "item\item%02d.x".
constexpr const char* kResidentFiles[kMeshFirstItem] = {
    ".\\data\\xfile\\bomb.x", ".\\data\\xfile\\bomb_r.x", ".\\data\\xfile\\fire.x",
    ".\\data\\xfile\\fire_r.x", ".\\data\\xfile\\break.x",
};

// Kills a child that is still in the character list and forgets it.
template <typename T>
void KillIfListed(T*& child) {
  if (IsInCharacterList(child)) child->Kill();
  child = nullptr;
}

}  // namespace

CStageBase::CStageBase() {
  try {
    D3DMATERIAL9 material = {};
    material.Diffuse = D3DCOLORVALUE{1.0f, 1.0f, 1.0f, 1.0f};
    material.Ambient = D3DCOLORVALUE{1.0f, 1.0f, 1.0f, 1.0f};
    material.Power = 1.0f;
    CDirectX9::SafeSetMaterial(&material);
    CDirectX9::CreateTexture(kCommonTextureFile, &g_CommonTexture);
    LoadResidentMeshes();

    m_ScoreDisplay = new CScoreDisplay();
    m_ScoreDisplay->IsOwned = true;
    m_EnemyGauge = new CEnemyGauge(&g_CommonTexture);
    m_EnemyGauge->IsOwned = true;
    m_Radar = new CRadar();
    m_Radar->IsOwned = true;
    m_Player = new CPlayer(this, g_UseSSMeshes != 0);
    m_Player->IsOwned = true;
    m_BaseObject = new CHiyoko();
    m_BaseObject->IsOwned = true;

    g_DirectX9.SetPerspective(0.7853982f, 0.5f, 500.0f);
    CDirectX9::SafeSetRenderState(D3DRS_CULLMODE, D3DCULL_CCW);
  } catch (...) {
    // A stage that could not be built gives back what it took and is marked dead, so that the
    // base destructor takes it out of the list without reporting a live character's deletion.
    // The tables stay as the loader left them for the next try.
    CDirectX9::ReleaseTexture(&g_CommonTexture);
    KillChildren();
    m_Life = 0;
    throw;
  }
  m_Result = kStageRunning;
  StartMusic();
}

// Items lying on the field and the effects stay: the next scene's delete-all takes them.
CStageBase::~CStageBase() {
  if (g_SoundOn) StopMusic(m_MusicSlot);
  CDirectX9::ReleaseTexture(&g_CommonTexture);
  for (CEnemyBase* enemy : g_Enemies) enemy->Kill();
  KillChildren();
  for (CAlphaMesh*& mesh : m_AlphaMeshes) KillIfListed(mesh);
  ReleaseEnemyMeshes();
  for (CPlayerShotBase* shot : g_PlayerShots) shot->Kill();
  for (CEnemyShotBase* shot : g_EnemyShots) shot->Kill();
  std::vector<EnemyEntry>().swap(g_EnemySpawnList);
  for (auto& mesh : m_ResidentMeshes) mesh.reset();
  std::vector<CAlphaMesh*>().swap(m_AlphaMeshes);
}

// The stage's own characters, each only if still listed (stage 6 has removed its radar).
void CStageBase::KillChildren() {
  KillIfListed(m_BaseObject);
  KillIfListed(m_Radar);
  KillIfListed(m_EnemyGauge);
  KillIfListed(m_ScoreDisplay);
  KillIfListed(m_Player);
}

void CStageBase::LoadResidentMeshes() {
  for (int i = 0; i < kResidentMeshCount; ++i) {
    if (i == kMeshBreak) {
      auto debris = std::make_shared<CD3DXBreakableObject>(0.05f, 0.4f);
      m_ResidentMeshes[i] = debris;
      debris->Load(kResidentFiles[i]);
    } else {
      char file[64];
      if (i < kMeshFirstItem) std::snprintf(file, sizeof file, "%s", kResidentFiles[i]);
      else std::snprintf(file, sizeof file, ".\\data\\xfile\\item\\item%02d.x", i - kMeshFirstItem);
      m_ResidentMeshes[i] = std::make_shared<CD3DXObject>();
      m_ResidentMeshes[i]->Load(file);
    }
    // Blasts, bullets and debris glow (one, one); items blend by their alpha.
    if (i < kMeshFirstItem) m_ResidentMeshes[i]->SetBlend(D3DBLEND_ONE, D3DBLEND_ONE);
    else m_ResidentMeshes[i]->SetBlend(D3DBLEND_SRCALPHA, D3DBLEND_INVSRCALPHA);
  }
}

// A stage whose music cannot be played (a failed load leaves no music file named, or the file
// is missing or damaged) plays without it rather than failing to start again frame after frame.
void CStageBase::StartMusic() {
  m_MusicSlot = -1;
  if (!g_SoundOn || g_StageMusicPath[0] == '\0') return;
  m_MusicSlot = SafeLoadAndPlayMusic(g_StageMusicPath, 0xFFFFFFFF, 1.0f);
}

std::shared_ptr<CD3DXObject> CStageBase::GetMesh(int index) const {
  return index >= 0 && index < kResidentMeshCount ? m_ResidentMeshes[index] : nullptr;
}

std::shared_ptr<CD3DXBreakableObject> CStageBase::GetDebrisMesh() const {
  return std::static_pointer_cast<CD3DXBreakableObject>(m_ResidentMeshes[kMeshBreak]);
}
