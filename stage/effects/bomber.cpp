// The air raid: the bomber's two passes, its camera, engines, exhaust and caption.
#include "stage/effects/bomber.h"

#include <cstdlib>

#include "common/game_state.h"
#include "framework/graphics/directx9.h"
#include "framework/graphics/mesh/d3dx_object.h"
#include "framework/graphics/screen_quad.h"
#include "framework/sound/sound.h"
#include "stage/effects/billboard.h"
#include "stage/stage_base.h"
#include "ui/fades.h"

namespace {

constexpr int kCutFadeAge = 800;  // the fade to black before the cut
constexpr float kSixtieth = 0.016666668f;
constexpr float kRandUnit = 3.051851e-05f;
constexpr int kExhaustLife = 30;

const D3DXVECTOR3 kUp(0.0f, 1.0f, 0.0f);

// A fresh rand() scaled to 0..1.
float Fresh() { return static_cast<float>(rand()) * kRandUnit; }

// Two puffs behind the engines, 1.5 either side of x, each jittered by up to half a unit; each
// puff draws its numbers z first, then y, then x.
void LeaveExhaust(float x, float y, float z) {
  for (float side : {-1.5f, 1.5f}) {
    const float rz = Fresh();
    const float ry = Fresh();
    const float rx = Fresh();
    new CBomberExhaust(x + side + rx - 0.5f, y + ry - 0.5f, z + rz - 0.5f);
  }
}

}  // namespace

BomberShot BomberShotAt(int age) {
  const float a = static_cast<float>(age);
  if (age < kBomberCutAge) {
    // High pass: a chase camera above and behind, drifting with the bomber.
    const float t = a * kSixtieth;
    const float z = 0.05f * a - 75.0f;
    return {D3DXVECTOR3(47.5f - t, 47.5f - t, t - 47.5f), D3DXVECTOR3(50.0f, 50.0f, 0.005f * a - 50.0f),
            D3DXVECTOR3(50.0f, 50.0f, z)};
  }
  // Low pass: a fixed camera over the map while the bomber flies low along +z.
  const float z = 0.25f * static_cast<float>(age - kBomberCutAge) - 40.0f;
  return {D3DXVECTOR3(0.0f, 20.0f, -15.0f), D3DXVECTOR3(0.0f, 0.0f, -5.0f), D3DXVECTOR3(0.0f, 15.0f, z)};
}

CBomber::CBomber() {
  try {
    m_Mesh = new CD3DXObject();
    m_Mesh->Load(".\\data\\xfile\\bscarf.x");
  } catch (...) {
    delete m_Mesh;
    m_Mesh = nullptr;
    m_Life = 0;  // leaves the list without the warning about deleting a live character
    throw;
  }
  if (g_SoundOn) {
    m_EngineSound0 = PlayEffect(".\\data\\sound\\bengine0.wav", static_cast<DWORD>(-1), 0);
    m_EngineSound1 = PlayEffect(".\\data\\sound\\bengine1.wav", static_cast<DWORD>(-1), 0);
  }
  new CFadeInBlack(128);
  SetLife(kBomberLife);
}

CBomber::~CBomber() {
  if (g_SoundOn) {
    StopEffect(m_EngineSound0);
    StopEffect(m_EngineSound1);
  }
  if (m_Mesh != nullptr) {
    m_Mesh->Release();
    delete m_Mesh;
  }
}

int CBomber::Update() {
  if (m_Age == kCutFadeAge) new CFadeOutBlack(64);
  const BomberShot shot = BomberShotAt(m_Age);
  g_DirectX9.SetCamera(shot.eye, shot.at, kUp);
  D3DXMatrixTranslation(m_Mesh->GetMatrix(), shot.bomber.x, shot.bomber.y, shot.bomber.z);
  LeaveExhaust(shot.bomber.x, shot.bomber.y - 1.2f, shot.bomber.z - 12.0f);
  return 1;
}

int CBomber::Draw() {
  CDirectX9::SafeSetRenderState(D3DRS_ZWRITEENABLE, TRUE);
  m_Mesh->Update();
  m_Mesh->Render();
  if (m_Age >= kBomberCutAge) return 1;

  // The caption in the lower left corner during the high pass.
  ScreenTexVertex caption[4];
  MakeQuad(caption, {24.0f, 316.0f, 280.0f, 380.0f}, {0.005f, 0.755f, 0.495f, 0.87f}, 0xFFFFFFFF, QuadOrder::Fan);
  g_Device->SetFVF(kScreenTexVertexFvf);
  CDirectX9::SafeSetTexture(0, &g_CommonTexture);
  CDirectX9::SafeSetRenderState(D3DRS_ZWRITEENABLE, TRUE);
  CDirectX9::SafeSetRenderState(D3DRS_SRCBLEND, D3DBLEND_SRCALPHA);
  CDirectX9::SafeSetRenderState(D3DRS_DESTBLEND, D3DBLEND_INVSRCALPHA);
  CDirectX9::SafeSetRenderState(D3DRS_CULLMODE, D3DCULL_CCW);
  DrawPrimitiveUP28(D3DPT_TRIANGLEFAN, 2, caption, sizeof(ScreenTexVertex));
  return 1;
}

CBomberExhaust::CBomberExhaust(float x, float y, float z) : m_Motion{x, y, z, 0.0f, 0.0f, -0.4f, 0.0f, 0.0f, 0.0012f} {
  m_Translucent = true;
  m_DepthKey = -9999.0f;
  SetLife(kExhaustLife);
}

int CBomberExhaust::Update() {
  m_Motion.Step();
  return 1;
}

// A white puff facing the camera, 6 units wide at birth and shrinking to 0.2.
int CBomberExhaust::Draw() {
  const float size = static_cast<float>(kExhaustLife - m_Age) * 0.2f;
  EffectVertex quad[4] = {{0, 0, 0, 0xFFFFFFFF, 0.25f, 0.5f},
                          {0, 0, 0, 0xFFFFFFFF, 0.25f, 0.625f},
                          {0, 0, 0, 0xFFFFFFFF, 0.375f, 0.5f},
                          {0, 0, 0, 0xFFFFFFFF, 0.375f, 0.625f}};
  MakeBillboard(m_Motion.x, m_Motion.y, m_Motion.z, size, size, 0.0f, quad);
  DrawEffectQuad(quad, EffectBlend::Add, true);
  return 1;
}
