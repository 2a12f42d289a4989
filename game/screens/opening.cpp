// The opening scene.
#include "game/screens/opening.h"

#include <cmath>

#include "framework/graphics/directx9.h"
#include "framework/graphics/mesh/d3dx_object.h"
#include "framework/graphics/screen_quad.h"
#include "framework/sound/sound.h"
#include "game/globals.h"
#include "game/screen_steps.h"
#include "ui/fades.h"

namespace {

// Turns a 0 to 255 level into a 0 to 1 alpha for SetAlpha.
constexpr float kInv255 = 0.003921569f;

}  // namespace

// Caption k shows for the 328 ages before 528 + 443k. Its level rises 4 a frame to 252, holds at
// 255, then falls from 251 at t 265 to 3 at t 327; -1 means the caption is not drawn. Caption 0
// shows from age 200 to 527.
int OpeningCaptionLevel(int caption, int age) {
  const int end = 528 + 443 * caption;
  if (age < end - 328 || age >= end) return -1;
  const int t = age - end + 328;
  if (t < 64) return 4 * t;
  if (t > 264) return 1311 - 4 * t;
  return 255;
}

// The columns step 114 leftward: caption 0 at 516, caption 2 at 288.
float OpeningCaptionX(int caption) { return static_cast<float>(516 - 114 * caption); }

// An alpha of -1 leaves a mesh's alpha as it was. In a crossfade the two alphas sum to 255/255: at
// age 600 the first mesh gets 127/255 and the second 128/255. From 536 to 539 mesh 0 is added
// twice, so up to three passes are listed.
OpeningMeshPlan OpeningMeshesAt(int a) {
  OpeningMeshPlan plan{0, {}};
  auto add = [&plan](int mesh, float alpha) { plan.passes[plan.count++] = {mesh, alpha}; };
  if (a < 540) add(0, -1.0f);
  if (a >= 536 && a <= 663) {
    add(0, static_cast<float>(1327 - 2 * a) * kInv255);
    add(1, static_cast<float>(2 * a - 1072) * kInv255);
  } else if (a >= 664 && a <= 1165) {
    add(1, -1.0f);
  } else if (a >= 1166 && a <= 1293) {
    add(1, static_cast<float>(2587 - 2 * a) * kInv255);
    add(2, static_cast<float>(2 * a - 2332) * kInv255);
  } else if (a >= 1294) {
    add(2, -1.0f);
  }
  return plan;
}

COpening::COpening() : m_Height(-1.6f), m_RiseSpeed(0.0115f), m_RiseAccel(-2.1e-06f), m_MusicSlot(-1) {
  AddCallback(OnOpeningFinished);
  try {
    g_DirectX9.SetPerspective(D3DX_PI / 4.0f, 0.5f, 500.0f);
    CDirectX9::SafeSetRenderState(D3DRS_AMBIENT, 0x44444444);
    CDirectX9::SafeSetRenderState(D3DRS_LIGHTING, TRUE);

    D3DLIGHT9 light{};
    light.Type = D3DLIGHT_DIRECTIONAL;
    light.Diffuse = {1.0f, 1.0f, 1.0f, 0.0f};
    light.Ambient = {0.2f, 0.2f, 0.4f, 0.0f};
    light.Direction = {1.0f, -1.0f, 1.0f};
    m_Light = std::make_unique<CD3DLight>();
    m_Light->Create(light);

    m_First = std::make_unique<CD3DXObject>();
    m_First->Load(".\\data\\xfile\\momorod.x");
    m_Second = std::make_unique<CD3DXObject>();
    m_Second->Load(".\\data\\xfile\\ccsrod.x");
    m_Third = std::make_unique<CD3DXObject>();
    m_Third->Load(".\\data\\xfile\\zorvil.x");
    m_Sky = std::make_unique<CD3DXObject>();
    m_Sky->Load(".\\data\\xfile\\mapparts\\sky.x");
    // The sky's matrix never changes again, so it is updated once here.
    D3DXMatrixTranslation(m_Sky->GetMatrix(), 0.0f, -45.0f, 0.0f);
    m_Sky->Update();

    CDirectX9::CreateTexture(".\\data\\graphics\\opencomt.bmp", &m_Captions);
    g_DirectX9.SetCamera(D3DXVECTOR3(0.0f, 0.0f, -1.5f), D3DXVECTOR3(0.0f, 0.0f, 0.0f), D3DXVECTOR3(0.0f, 1.0f, 0.0f));
    if (g_SoundOn) m_MusicSlot = SafeLoadAndPlayMusic(".\\data\\sound\\opening.ogg", 0, 1.0f);
    new CFadeInBlack(180);
  } catch (...) {
    // A screen that could not be built gives back what it took and is marked dead, so that the
    // base destructor takes it out of the list without reporting a live character's deletion.
    ReleaseResources();
    m_Life = 0;
    throw;
  }
}

COpening::~COpening() {
  ReleaseResources();
  FireCallbacks(-1);
}

void COpening::ReleaseResources() {
  if (g_SoundOn) StopMusic(m_MusicSlot);
  if (m_Light) m_Light->Off();
  m_Light.reset();
  m_First.reset();
  m_Second.reset();
  m_Third.reset();
  m_Sky.reset();
  CDirectX9::ReleaseTexture(&m_Captions);
}

// The camera and its target rise by a/120, which is 10 units by age 1200.
int COpening::Update() {
  const int u = m_Age;
  if (u == kOpeningFadeOutAge) {
    new CFadeOutWhite(180);
    SetLife(179);
  }
  const float y = static_cast<float>(u) * 0.008333334f;
  g_DirectX9.SetCamera(D3DXVECTOR3(0.0f, y, -1.5f), D3DXVECTOR3(0.0f, y, 0.0f), D3DXVECTOR3(0.0f, 1.0f, 0.0f));
  // The speed changes before the height, so each update moves the meshes by the new speed.
  m_RiseSpeed += m_RiseAccel;
  m_Height += m_RiseSpeed;
  if (u % kOpeningSwishPeriod == 10 && g_SoundOn) PlayEffect(".\\data\\sound\\swing.wav", 0, 0);
  return 1;
}

// The depth and source-alpha states are set at every draw because the captions at the end of the
// previous draw left additive blending.
int COpening::Draw() {
  const int a = m_Age;
  CDirectX9::SafeSetRenderState(D3DRS_CULLMODE, D3DCULL_CCW);
  CDirectX9::SafeSetRenderState(D3DRS_ZWRITEENABLE, TRUE);
  CDirectX9::SafeSetRenderState(D3DRS_SRCBLEND, D3DBLEND_SRCALPHA);
  CDirectX9::SafeSetRenderState(D3DRS_DESTBLEND, D3DBLEND_INVSRCALPHA);
  m_Sky->Render();

  D3DXMATRIX ry, rz, t;
  D3DXMatrixRotationY(&ry, static_cast<float>(a) * 0.005f);
  D3DXMatrixRotationZ(&rz, static_cast<float>(a) * 0.016666668f);
  D3DXMatrixTranslation(&t, 0.0f, m_Height, 0.0f);
  // Turned about y, then about z, then raised to m_Height; all three meshes share this pose, so a
  // crossfade shows one shape turning into another.
  const D3DXMATRIX world = ry * rz * t;
  CD3DXObject* meshes[3] = {m_First.get(), m_Second.get(), m_Third.get()};
  for (CD3DXObject* mesh : meshes) *mesh->GetMatrix() = world;

  const OpeningMeshPlan plan = OpeningMeshesAt(a);
  const bool firstToSecond = a >= 536 && a <= 663;
  const bool secondToThird = a >= 1166 && a <= 1293;
  for (int p = 0; p < plan.count; ++p) {
    const OpeningMeshPass& pass = plan.passes[p];
    CD3DXObject* mesh = meshes[pass.mesh];
    if (pass.alpha >= 0.0f) mesh->SetAlpha(pass.alpha);
    mesh->Update();
    if (firstToSecond && pass.mesh == 1) {
      // The incoming mesh is drawn once without depth, so that it shows through the outgoing
      // one, and once with depth, so that it hides its own back.
      CDirectX9::SafeSetRenderState(D3DRS_ZENABLE, FALSE);
      mesh->Render();
      CDirectX9::SafeSetRenderState(D3DRS_ZENABLE, TRUE);
      mesh->Render();
    } else if (secondToThird && pass.mesh == 1 && a > 1230) {
      CDirectX9::SafeSetRenderState(D3DRS_ZWRITEENABLE, FALSE);
      mesh->Render();
      CDirectX9::SafeSetRenderState(D3DRS_ZWRITEENABLE, TRUE);
    } else {
      mesh->Render();
    }
  }

  g_Device->SetFVF(kScreenTexVertexFvf);
  CDirectX9::SafeSetTexture(0, &m_Captions);
  CDirectX9::SafeSetRenderState(D3DRS_SRCBLEND, D3DBLEND_ONE);
  CDirectX9::SafeSetRenderState(D3DRS_DESTBLEND, D3DBLEND_ONE);
  for (int k = 0; k < kOpeningCaptions; ++k) {
    const int level = OpeningCaptionLevel(k, a);
    if (level < 0) continue;
    const float x = OpeningCaptionX(k);
    const float u = static_cast<float>(k) * 0.125f;
    // Additive: the level goes into every byte, so level 128 gives 0x80808080 and a half-bright
    // caption.
    const D3DCOLOR colour = static_cast<D3DCOLOR>(level) * 0x01010101u;
    ScreenTexVertex quad[4];
    MakeQuad(quad, {x, 48.0f, x + 48.0f, 432.0f}, {u, 0.0f, u + 0.125f, 1.0f}, colour);
    DrawPrimitiveUP28(D3DPT_TRIANGLESTRIP, 2, quad, sizeof(ScreenTexVertex));
  }
  return 1;
}
