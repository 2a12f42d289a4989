// The ending.
#include "game/screens/ending.h"

#include <algorithm>

#include "framework/graphics/directx9.h"
#include "framework/graphics/mesh/d3dx_object.h"
#include "framework/graphics/screen_quad.h"
#include "framework/sound/sound.h"
#include "game/globals.h"
#include "game/screen_steps.h"
#include "ui/fades.h"

namespace {

// The floor under the model: world-space position, colour, texture coordinates (24 bytes).
struct FloorVertex {
  // The field order has to match D3DFVF_XYZ | D3DFVF_DIFFUSE | D3DFVF_TEX1, which DrawModel sets
  // before it draws the floor from these vertices.
  float x, y, z;
  D3DCOLOR colour;
  float u, v;
};

// Both models are posed at age times this rate, so the shadow and the visible model stay at the
// same point of their animation; at age 240 the time is about 100.
constexpr float kAnimationRate = 0.41666666f;  // animation time units a frame

// Sets only the two blend factors: colour is added to what is already there, so black parts of a
// picture leave the scene unchanged.
void SetAdditive() {
  CDirectX9::SafeSetRenderState(D3DRS_SRCBLEND, D3DBLEND_ONE);
  CDirectX9::SafeSetRenderState(D3DRS_DESTBLEND, D3DBLEND_ONE);
}

}  // namespace

// Integer halving: at age 3601 the alpha is 0, at 3800 it is 100, and from 4110 on it stays at
// 255.
int EndingVeilAlpha(int age) { return std::min(age / 2 - 1800, 255); }

// The logo rises a third of a unit a frame from 1570 and comes to rest at top 180 at age 4170, so
// the 128-high logo then spans 180 to 308.
float EndingLogoTop(int age) { return 1570.0f - static_cast<float>(std::min(age, kEndingLogoRestAge)) * 0.33333334f; }

// A third of a unit a frame: the first entry, at y 512, reaches the top edge near age 1536, and
// the last, at 1112, near 3336.
float EndingTelopScroll(int age) { return static_cast<float>(age) * 0.33333334f; }

UINT EndingShadowSize(int screenWidth) { return screenWidth == 320 ? 128 : 256; }

// The slot and the back-buffer pointer start at -1 and null so that ReleaseResources can run after
// a failure at any step below.
CEnding::CEnding() : m_BackBuffer(nullptr), m_MusicSlot(-1) {
  AddCallback(OnEndingFinished);
  try {
    CDirectX9::SafeSetRenderState(D3DRS_CULLMODE, D3DCULL_CCW);
    CDirectX9::SafeSetRenderState(D3DRS_LIGHTING, TRUE);

    D3DLIGHT9 light{};
    light.Type = D3DLIGHT_DIRECTIONAL;
    light.Diffuse = {1.0f, 1.0f, 1.0f, 0.0f};
    light.Ambient = {0.2f, 0.2f, 0.4f, 0.0f};
    light.Direction = {1.0f, -1.0f, 1.0f};
    m_Light = std::make_unique<CD3DLight>();
    m_Light->Create(light);

    g_DirectX9.SetPerspective(D3DX_PI / 4.0f, 0.5f, 50.0f);
    CDirectX9::CreateTexture(".\\data\\graphics\\telop.bmp", &m_Telop);
    CDirectX9::CreateTexture(".\\data\\graphics\\quenzlogo.bmp", &m_MakerLogo);

    // GetRenderTarget adds a reference; it is kept so each shadow pass can switch back, and it is
    // given up in ReleaseResources.
    if (FAILED(g_Device->GetRenderTarget(0, &m_BackBuffer))) throw "FAILED CEnding::CEnding GetRenderTarget";
    D3DSURFACE_DESC desc{};
    if (FAILED(m_BackBuffer->GetDesc(&desc))) throw "FAILED CEnding::CEnding GetDesc";
    const UINT size = EndingShadowSize(g_ScreenW);
    // The shadow target takes the back buffer's format and lives in the default pool, as render
    // targets must.
    CDirectX9::CreatePlaneTexture(size, size, 1, D3DUSAGE_RENDERTARGET, desc.Format, D3DPOOL_DEFAULT, &m_Shadow);

    // Two loads of the same file: one is drawn white into the shadow texture every frame, and the
    // other is lit on screen.
    m_Model = std::make_unique<CD3DXObject>();
    m_Model->Load(".\\data\\xfile\\ending.x");
    m_ShadowModel = std::make_unique<CD3DXObject>();
    m_ShadowModel->Load(".\\data\\xfile\\ending.x");
    D3DXMatrixRotationY(m_Model->GetMatrix(), 0.2f);

    if (g_SoundOn) m_MusicSlot = SafeLoadAndPlayMusic(".\\data\\sound\\ending.ogg", 0, 1.0f);
  } catch (...) {
    // A screen that could not be built gives back what it took and is marked dead, so that the
    // base destructor takes it out of the list without reporting a live character's deletion.
    // The frame driver shows the message and the step tries again in the next frame.
    ReleaseResources();
    m_Life = 0;
    throw;
  }
  // The life is set only once everything has been built.
  SetLife(kEndingLife);
}

CEnding::~CEnding() {
  if (g_SoundOn) StopMusic(m_MusicSlot);
  ReleaseResources();
  FireCallbacks(-1);
}

void CEnding::ReleaseResources() {
  if (m_Light) m_Light->Off();
  m_Light.reset();
  if (m_BackBuffer != nullptr) m_BackBuffer->Release();
  m_BackBuffer = nullptr;
  m_Model.reset();
  m_ShadowModel.reset();
  CDirectX9::ReleaseTexture(&m_Telop);
  CDirectX9::ReleaseTexture(&m_MakerLogo);
  CDirectX9::ReleaseTexture(&m_Shadow);
}

// The fade-out starts at 4572 and lasts 128 frames, so it ends at 4700, the screen's life.
int CEnding::Update() {
  if (m_Age == 0) new CFadeInBlack(128);
  if (m_Age == kEndingFadeOutAge) new CFadeOutBlack(128);
  return 1;
}

// The shadow pass goes first because it switches the render target and camera and restarts the
// scene; the veil comes before the staff roll and logo so that they stay bright while the model
// darkens.
int CEnding::Draw() {
  const int a = m_Age;
  Draw4goutyanShadow(a);
  DrawModel(a);
  if (a > kEndingVeilFromAge) {
    ScreenVertex veil[4];
    MakeQuad(veil, {0.0f, 0.0f, 640.0f, 480.0f}, AlphaOver(EndingVeilAlpha(a), 0x000000), QuadOrder::Fan);
    g_Device->SetFVF(kScreenVertexFvf);
    DrawPrimitiveUP20(D3DPT_TRIANGLEFAN, 2, veil, sizeof(ScreenVertex));
  }
  DrawTelop(a);
  DrawLogo(a);
  return 1;
}

// Draws the shadow model from a camera at (-2, 2, 0) looking at the origin into m_Shadow, cleared
// to opaque black. It then ends the scene, switches back to the saved back buffer, sets the main
// camera and begins a new scene, so the caller keeps drawing into an open scene.
void CEnding::Draw4goutyanShadow(int a) {
  g_DirectX9.SetCamera(D3DXVECTOR3(-2.0f, 2.0f, 0.0f), D3DXVECTOR3(0.0f, 0.0f, 0.0f), D3DXVECTOR3(0.0f, 1.0f, 0.0f));
  IDirect3DSurface9* surface = nullptr;
  // The surface reference taken here is released at the end of the pass, or before throwing if the
  // switch to it fails.
  if (FAILED(m_Shadow.GetTexture()->GetSurfaceLevel(0, &surface))) {
    throw "FAILED CEnding::Draw4goutyanShadow GetSurfaceLevel";
  }
  if (FAILED(g_Device->SetRenderTarget(0, surface))) {
    surface->Release();
    throw "FAILED CEnding::Draw4goutyanShadow SetRenderTarget";
  }
  g_Device->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0xFF000000, 1.0f, 0);

  D3DMATERIAL9 white;
  white.Diffuse = white.Ambient = white.Specular = white.Emissive = {1.0f, 1.0f, 1.0f, 1.0f};
  white.Power = 1.0f;
  m_ShadowModel->BlendAllMaterials(white, 1.0f);
  // Stage 0 takes its colour from the diffuse colour instead of the texture, so the model comes
  // out in its white material; the end of the pass makes the texture the source again.
  g_Device->SetTextureStageState(0, D3DTSS_COLORARG1, D3DTA_DIFFUSE);
  m_ShadowModel->SetTime(static_cast<double>(static_cast<float>(a) * kAnimationRate));
  m_ShadowModel->Update();
  m_ShadowModel->Render();

  surface->Release();
  g_Device->EndScene();
  if (FAILED(g_Device->SetRenderTarget(0, m_BackBuffer))) throw "FAILED CEnding::Draw4goutyanShadow SetRenderTarget[2]";
  g_DirectX9.SetCamera(D3DXVECTOR3(0.5f, 0.0f, 2.5f), D3DXVECTOR3(0.5f, 0.0f, 0.0f), D3DXVECTOR3(0.0f, 1.0f, 0.0f));
  g_Device->SetTextureStageState(0, D3DTSS_COLORARG1, D3DTA_TEXTURE);
  g_Device->BeginScene();
}

// The floor is textured with the shadow picture. It is drawn without depth writes, so it never
// hides the model, and without lighting, so its vertex colour with alpha 0xC8 (200) applies as
// given.
void CEnding::DrawModel(int a) {
  CDirectX9::SafeSetTexture(0, &m_Shadow);
  g_Device->SetFVF(D3DFVF_XYZ | D3DFVF_DIFFUSE | D3DFVF_TEX1);
  CDirectX9::SafeSetRenderState(D3DRS_ZWRITEENABLE, FALSE);
  CDirectX9::SafeSetRenderState(D3DRS_LIGHTING, FALSE);
  // The floor is given in world space; the meshes leave the world transform at whichever of
  // their frames they drew last, so it is set here.
  D3DXMATRIX identity;
  D3DXMatrixIdentity(&identity);
  CDirectX9::SafeSetTransform(D3DTS_WORLD, &identity);
  // No blend state here: the floor blends as the pass before it left the device.
  const FloorVertex floor[4] = {
      {-0.7f, -0.6f, 1.6f, 0xC8FFFFFF, 0.0f, 1.0f},
      {1.7f, -0.6f, 1.6f, 0xC8FFFFFF, 0.0f, 0.0f},
      {1.7f, -0.6f, -0.8f, 0xC8FFFFFF, 1.0f, 0.0f},
      {-0.7f, -0.6f, -0.8f, 0xC8FFFFFF, 1.0f, 1.0f},
  };
  // u runs along z and v along x: the corner at x -0.7, z 1.6 takes (0, 1), and the one at x 1.7,
  // z -0.8 takes (1, 0).
  g_Device->DrawPrimitiveUP(D3DPT_TRIANGLEFAN, 2, floor, sizeof(FloorVertex));
  // Lighting and depth writes come back before the model, which needs both.
  CDirectX9::SafeSetRenderState(D3DRS_LIGHTING, TRUE);
  CDirectX9::SafeSetRenderState(D3DRS_ZWRITEENABLE, TRUE);

  m_Model->SetTime(static_cast<double>(static_cast<float>(a) * kAnimationRate));
  m_Model->Update();
  m_Model->Render();
}

// Each entry is a 256 x 32 band at its left edge and at its top minus the scroll, cut from line/8
// of the picture. For example, entry {30, 672, 2} at age 600 sits at y 472 and takes v 0.25 to
// 0.375.
void CEnding::DrawTelop(int a) {
  g_Device->SetFVF(kScreenTexVertexFvf);
  CDirectX9::SafeSetTexture(0, &m_Telop);
  SetAdditive();
  const float scroll = EndingTelopScroll(a);
  for (const EndingTelopEntry& e : kEndingTelop) {
    const float x = static_cast<float>(e.x);
    const float y = static_cast<float>(e.y) - scroll;
    const float v = static_cast<float>(e.line) * 0.125f;
    ScreenTexVertex quad[4];
    MakeQuad(quad, {x, y, x + 256.0f, y + 32.0f}, {0.0f, v, 1.0f, v + 0.125f}, 0xFFFFFFFF, QuadOrder::Fan);
    DrawPrimitiveUP28(D3DPT_TRIANGLEFAN, 2, quad, sizeof(ScreenTexVertex));
  }
}

// The logo is 256 x 128 at x 192 to 448, centred on the 640-wide virtual screen, and is drawn
// additively like the staff roll.
void CEnding::DrawLogo(int a) {
  const float top = EndingLogoTop(a);
  ScreenTexVertex quad[4];
  MakeQuad(quad, {192.0f, top, 448.0f, top + 128.0f}, {0.0f, 0.0f, 1.0f, 1.0f}, 0xFFFFFFFF, QuadOrder::Fan);
  g_Device->SetFVF(kScreenTexVertexFvf);
  CDirectX9::SafeSetTexture(0, &m_MakerLogo);
  SetAdditive();
  DrawPrimitiveUP28(D3DPT_TRIANGLEFAN, 2, quad, sizeof(ScreenTexVertex));
}
