// The player: states, damage, power-up timers, drawing, barrier and shadow.
#include "stage/actors/player.h"

#include <cstring>

#include "common/game_state.h"
#include "framework/graphics/directx9.h"
#include "framework/graphics/mesh/d3dx_object.h"
#include "framework/sound/sound.h"
#include "stage/effects/billboard.h"
#include "stage/hud/life_display.h"
#include "stage/stage_base.h"

int g_PlayerStepCounter = 0;
int g_PlayerLastStepFrame = 0;

namespace {

constexpr int kBlinkFrames = 180;
constexpr int kRespawnWait = 120;
constexpr float kStartX = 0.0f;
constexpr float kStartZ = -12.0f;
constexpr int kShotWarningFrames = 120;  // the shot kind flashes in its last 120 frames
const char kPowerDownSound[] = ".\\data\\sound\\powdown.wav";

D3DMATERIAL9 FlashMaterial(float colour, float alpha, float power) {
  D3DMATERIAL9 m{};
  m.Diffuse = m.Ambient = m.Specular = m.Emissive = D3DCOLORVALUE{colour, colour, colour, alpha};
  m.Power = power;
  return m;
}

// Both power-ups that end with a sound and no warning flash.
void CountDownPowerUp(int& timer) {
  if (timer <= 0) return;
  if (--timer == 0 && g_SoundOn) PlayEffect(kPowerDownSound, 0, 0);
}

// A position and colour: the barrier's wire vertices.
struct LineVertex {
  float x, y, z;
  D3DCOLOR colour;
};
static_assert(sizeof(LineVertex) == 16, "the device reads it as it is");

// The corners of a tetrahedron of edge 1 centred on the origin, and its six edges.
constexpr float kTetrahedron[4][3] = {
    {0.0f, 0.0f, -0.61237244f},
    {0.0f, 0.57735027f, 0.20412415f},
    {-0.5f, -0.28867513f, 0.20412415f},
    {0.5f, -0.28867513f, 0.20412415f},
};
constexpr int kEdges[6][2] = {{0, 1}, {0, 2}, {0, 3}, {1, 2}, {1, 3}, {2, 3}};

}  // namespace

CPlayer::CPlayer(CStageBase* stage, bool useSSMesh) : m_Stage(stage) {
  m_DepthKey = -9999.0f;
  m_Lives = g_Lives;
  m_Mesh = new CD3DXObject();
  try {
    m_Mesh->Load(useSSMesh ? ".\\data\\xfile\\game4gouSS.x" : ".\\data\\xfile\\game4gou.x");
  } catch (...) {
    delete m_Mesh;
    m_Mesh = nullptr;
    m_Life = 0;  // leaves the list through the base destructor without the live-deletion report
    throw;
  }
  m_Shadow = new CPlayerShadow(this);
  m_LifeDisplay = new CLifeDisplay();
  m_X = kStartX;
  m_Y = 0.0f;
  m_Z = kStartZ;
  m_Mesh->SetAnimation(kTrackStand, 0.0f);
  // Each update draws the body where the update before placed it: placed now, the first frame
  // shows it at its start rather than at the origin.
  PlaceMesh();
  m_Mesh->Update();
  std::strcpy(m_FootstepSound, ".\\data\\sound\\walk.wav");
}

CPlayer::~CPlayer() {
  if (m_Mesh != nullptr) {
    m_Mesh->Release();
    delete m_Mesh;
  }
  if (IsInCharacterList(m_LifeDisplay)) m_LifeDisplay->Kill();
  if (IsInCharacterList(m_Shadow)) m_Shadow->Kill();
}

void CPlayer::Flash(bool white) {
  m_Mesh->BlendAllMaterials(white ? FlashMaterial(1.0f, 1.0f, 0.5f) : FlashMaterial(0.0f, 1.0f, 1.0f),
                            white ? 0.9f : 0.0f);
}

// The flash shows only in the drawn materials, so the texture stage's colour argument needs no
// switching while it runs; the ends put it back to the texture in case anything left it else.
int CPlayer::Update() {
  if (m_Frozen) return 1;

  // On the snow stages the stencil shadow takes the blob's place.
  if (g_StencilEffectOn && m_Stage->m_StageNumber >= 10 && m_Stage->m_StageNumber <= 12 && m_Shadow != nullptr) {
    if (IsInCharacterList(m_Shadow)) m_Shadow->Kill();
    m_Shadow = nullptr;
  }

  m_Mesh->Update();

  if (m_State == kPlayerBlinking) {
    Flash(m_Age % 5 < 2);
    if (--m_BlinkTimer == 0) {
      Flash(false);
      CDirectX9::SafeSetTextureStageState(0, D3DTSS_COLORARG1, D3DTA_TEXTURE);
      m_State = kPlayerNormal;
    }
  }
  if (m_State == kPlayerDown && --m_RespawnWait < 0) {
    m_State = kPlayerBlinking;
    m_BlinkTimer = kBlinkFrames;
    m_X = kStartX;
    m_Z = kStartZ;
    m_Heading = 0.0f;
  }
  if (m_State == kPlayerNormal || m_State == kPlayerBlinking) UpdateControl();

  // The timers run in every state, also while the player is down.
  CountDownPowerUp(m_BarrierTimer);
  CountDownPowerUp(m_SmallTimer);
  if (m_ShotTimer > 0) {
    if (m_ShotTimer < kShotWarningFrames) Flash(m_ShotTimer % 5 < 2);
    if (--m_ShotTimer == 0) {
      m_ShotKind = kShotSingle;
      Flash(false);
      CDirectX9::SafeSetTextureStageState(0, D3DTSS_COLORARG1, D3DTA_TEXTURE);
      if (g_SoundOn) PlayEffect(kPowerDownSound, 0, 0);
    }
  }
  return 1;
}

void CPlayer::Damage() {
  --m_Lives;
  --g_Lives;
  if (m_Lives > 0) {
    m_State = kPlayerDown;
    m_RespawnWait = kRespawnWait;
    m_Mesh->SetAnimation(kTrackStand, 0.0f);
    m_Animation = kTrackStand;
  } else {
    m_State = kPlayerOutOfLives;
  }
  m_BarrierTimer = 0;
  m_SmallTimer = 0;
  m_SpareTimer = 0;
  m_ShotTimer = 0;
  m_ShotKind = kShotSingle;
}

int CPlayer::Draw() {
  // In first-person view the body is hidden, except while the air raid's camera runs.
  if (!(g_ViewMode == 2 && m_Stage->m_BombTimer == 0)) {
    CDirectX9::SafeSetRenderState(D3DRS_ZWRITEENABLE, TRUE);
    CDirectX9::SafeSetRenderState(D3DRS_CULLMODE, D3DCULL_NONE);
    if (m_State == kPlayerNormal || m_State == kPlayerBlinking) m_Mesh->Render();
  }
  if (m_BarrierTimer > 0) DrawBarrier();
  m_LifeDisplay->SetLives(m_Lives);
  return 1;
}

void CPlayer::DrawBarrier() {
  D3DXMATRIX identity;
  D3DXMatrixIdentity(&identity);
  CDirectX9::SafeSetTransform(D3DTS_WORLD, &identity);
  g_Device->SetFVF(D3DFVF_XYZ | D3DFVF_DIFFUSE);
  CDirectX9::SafeSetTexture(0, nullptr);
  CDirectX9::SafeSetRenderState(D3DRS_SRCBLEND, D3DBLEND_ONE);
  CDirectX9::SafeSetRenderState(D3DRS_DESTBLEND, D3DBLEND_ONE);
  CDirectX9::SafeSetRenderState(D3DRS_ZWRITEENABLE, FALSE);
  CDirectX9::SafeSetRenderState(D3DRS_LIGHTING, FALSE);

  // Three groups of a bright lead and a fading trail of 19, dimming as the barrier runs out.
  const float f = static_cast<float>(m_BarrierTimer) * 0.001f;
  for (int group = 0; group < 60; group += 20) {
    for (int i = 0; i < 20; ++i) {
      const int k = group + i;
      const float a = static_cast<float>(k + m_Age) * 0.03141593f;
      D3DXMATRIX rx, rz, m;
      D3DXMatrixRotationX(&rx, a);
      D3DXMatrixRotationZ(&rz, a);
      D3DXMatrixMultiply(&m, &rx, &rz);
      const int red = static_cast<int>((i == 0 ? 80.0f : static_cast<float>(25 - i)) * f);
      const int blue = static_cast<int>((i == 0 ? 255.0f : static_cast<float>(100 - 2 * i)) * f);
      const D3DCOLOR colour = D3DCOLOR_ARGB(0xFF, red, red, blue);
      D3DXVECTOR3 corners[4];
      for (int c = 0; c < 4; ++c) {
        const D3DXVECTOR3 unit(kTetrahedron[c][0], kTetrahedron[c][1], kTetrahedron[c][2]);
        D3DXVec3TransformNormal(&corners[c], &unit, &m);
        corners[c] = corners[c] * 2.5f + D3DXVECTOR3(m_X, m_Y + 0.7f, m_Z);
      }
      LineVertex lines[12];
      for (int e = 0; e < 6; ++e) {
        for (int end = 0; end < 2; ++end) {
          const D3DXVECTOR3& p = corners[kEdges[e][end]];
          lines[2 * e + end] = LineVertex{p.x, p.y, p.z, colour};
        }
      }
      g_Device->DrawPrimitiveUP(D3DPT_LINELIST, 6, lines, sizeof(LineVertex));
    }
  }
  CDirectX9::SafeSetRenderState(D3DRS_LIGHTING, TRUE);
}

CPlayerShadow::CPlayerShadow(CPlayer* owner) : m_Owner(owner) { m_Translucent = true; }

int CPlayerShadow::Draw() {
  if (m_Owner->m_State != kPlayerNormal && m_Owner->m_State != kPlayerBlinking) return 1;
  const float x = m_Owner->m_X;
  const float y = m_Owner->m_Y + 0.01f;
  const float z = m_Owner->m_Z;
  const EffectVertex quad[4] = {
      {x - 0.5f, y, z + 0.5f, 0x80FFFFFF, 0.005f, 0.005f},
      {x + 0.5f, y, z + 0.5f, 0x80FFFFFF, 0.12f, 0.005f},
      {x - 0.5f, y, z - 0.5f, 0x80FFFFFF, 0.005f, 0.12f},
      {x + 0.5f, y, z - 0.5f, 0x80FFFFFF, 0.12f, 0.12f},
  };
  DrawEffectQuad(quad, EffectBlend::Alpha, true);
  return 1;
}
