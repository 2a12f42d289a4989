// The snow and red/cyan render paths and their resources.
#include "game/render_paths.h"

#include <cstdio>

#include <d3dx9.h>

#include "common/snow_effect.h"
#include "framework/character/character.h"
#include "framework/graphics/directx9.h"
#include "framework/graphics/screen_quad.h"
#include "game/globals.h"

IDirect3DTexture9* lpDirect3DTextureFirst = nullptr;
IDirect3DTexture9* lpDirect3DTextureSecond = nullptr;
IDirect3DSurface9* lpDirect3DSurfaceFirst = nullptr;
IDirect3DSurface9* lpDirect3DSurfaceSecond = nullptr;
IDirect3DSurface9* lpDirect3DDepthFirst = nullptr;
IDirect3DSurface9* lpDirect3DSurfaceBack = nullptr;
IDirect3DSurface9* lpDirect3DDepthBack = nullptr;

namespace {

constexpr UINT kTargetSide = 512;            // in virtual-screen units, which fill it at 640 wide
constexpr UINT kLowResolutionWidth = 320;
constexpr D3DCOLOR kWhite = 0xFFFFFFFF;
constexpr D3DCOLOR kCyan = 0xFF00FFFF;       // added to the left eye: it keeps only its red
constexpr D3DCOLOR kRed = 0xFFFF0000;        // added to the right eye: it keeps green and blue
constexpr D3DCOLOR kHalf = 0x80808080;       // each eye adds half of itself onto the screen
constexpr DWORD kClearAll = D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER | D3DCLEAR_STENCIL;

// Formatted failure texts stay readable until the frame's handler has shown them.
char g_Message[1024];

[[noreturn]] void Fail(const char* setUp, const char* call) {
  std::snprintf(g_Message, sizeof g_Message, "Failed %s %s", setUp, call);
  throw static_cast<const char*>(g_Message);
}

void Check(HRESULT hr, const char* message) {
  if (FAILED(hr)) throw message;
}

template <typename T>
void ReleaseAndClear(T*& object) {
  if (object) {
    object->Release();
    object = nullptr;
  }
}

void ReleaseTargets() {
  ReleaseAndClear(lpDirect3DSurfaceBack);
  ReleaseAndClear(lpDirect3DDepthBack);
  ReleaseAndClear(lpDirect3DDepthFirst);
  ReleaseAndClear(lpDirect3DSurfaceSecond);
  ReleaseAndClear(lpDirect3DTextureSecond);
  ReleaseAndClear(lpDirect3DSurfaceFirst);
  ReleaseAndClear(lpDirect3DTextureFirst);
}

// The clear of the layered targets: with a 16-bit depth buffer there is no stencil to clear.
DWORD TargetClearFlags() {
  return g_PresentParams.AutoDepthStencilFormat == D3DFMT_D16 ? D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER : kClearAll;
}

// Keeps the device's target and depth surface, makes the two square targets of the back buffer's
// format and a depth surface of `depthFormat`, and clears the first. `setUp` names the set-up in
// the failure texts.
void CreateTargets(const char* setUp, D3DFORMAT depthFormat, DWORD clearFlags) {
  if (FAILED(g_Device->GetRenderTarget(0, &lpDirect3DSurfaceBack))) Fail(setUp, "GetRenderTarget");
  if (FAILED(g_Device->GetDepthStencilSurface(&lpDirect3DDepthBack))) Fail(setUp, "GetDepthStencilSurface");
  D3DSURFACE_DESC desc;
  if (FAILED(lpDirect3DSurfaceBack->GetDesc(&desc))) Fail(setUp, "GetDesc");
  const UINT side = RenderTargetSide(*CDirectX9::GetWidth());
  for (IDirect3DTexture9** texture : {&lpDirect3DTextureFirst, &lpDirect3DTextureSecond}) {
    if (FAILED(g_Device->CreateTexture(side, side, 1, D3DUSAGE_RENDERTARGET, desc.Format, D3DPOOL_DEFAULT, texture,
                                       nullptr)))
      Fail(setUp, "CreateTexture");
  }
  if (FAILED(g_Device->CreateDepthStencilSurface(side, side, depthFormat, desc.MultiSampleType, 0, FALSE,
                                                 &lpDirect3DDepthFirst, nullptr)))
    Fail(setUp, "CreateDepthStencilSurface");
  if (FAILED(lpDirect3DTextureFirst->GetSurfaceLevel(0, &lpDirect3DSurfaceFirst)) ||
      FAILED(lpDirect3DTextureSecond->GetSurfaceLevel(0, &lpDirect3DSurfaceSecond)))
    Fail(setUp, "GetSurfaceLevel");
  if (FAILED(g_Device->SetRenderTarget(0, lpDirect3DSurfaceFirst))) Fail(setUp, "SetRenderTarget[lpDirect3DSurfaceFirst]");
  if (FAILED(g_Device->Clear(0, nullptr, clearFlags, 0xFF000000, 1.0f, 0))) Fail(setUp, "Clear");
  if (FAILED(g_Device->SetRenderTarget(0, lpDirect3DSurfaceBack))) Fail(setUp, "SetRenderTarget[lpDirect3DSurfaceBack]");
}

void LoadSnowEffect() {
  ID3DXBuffer* errors = nullptr;
  if (FAILED(D3DXCreateEffectFromFileA(g_Device, ".\\data\\stage\\snow.fx", nullptr, nullptr,
                                       D3DXSHADER_DEBUG | D3DXSHADER_SKIPOPTIMIZATION, nullptr, &g_SnowEffect,
                                       &errors))) {
    const char* text = errors ? static_cast<const char*>(errors->GetBufferPointer()) : "";
    std::snprintf(g_Message, sizeof g_Message, "Failed InitSnowShader D3DXCreateEffectFromFile\n%s", text);
    if (errors) errors->Release();
    throw static_cast<const char*>(g_Message);
  }
  if (errors) errors->Release();
  g_hRenderScene = g_SnowEffect->GetTechniqueByName("RenderScene");
  g_hWorldViewProjection = g_SnowEffect->GetParameterByName(nullptr, "g_mWorldViewProjection");
  g_hWorldView = g_SnowEffect->GetParameterByName(nullptr, "g_mWorldView");
  g_hTexture = g_SnowEffect->GetParameterByName(nullptr, "g_Texture");
}

// Binds a target's picture to texture stage 0. The state cache is told that stage 0 holds none
// of its textures, so that the next cached bind reaches the device.
void BindTarget(IDirect3DTexture9* texture) {
  CDirectX9::SafeSetTexture(0, nullptr);
  g_Device->SetTexture(0, texture);
}

// Draws to `surface` with the layered paths' depth surface and clears both.
void BeginTarget(IDirect3DSurface9* surface, const char* message) {
  Check(g_Device->SetRenderTarget(0, surface), message);
  Check(g_Device->SetDepthStencilSurface(lpDirect3DDepthFirst), "Failed GameMain SetDepthStencilSurface");
  Check(g_Device->Clear(0, nullptr, TargetClearFlags(), 0xFF000000, 1.0f, 0), "Failed GameMain Clear");
}

void BeginBackBuffer() {
  Check(g_Device->SetRenderTarget(0, lpDirect3DSurfaceBack), "Failed GameMain SetRenderTarget[lpDirect3DSurfaceBack]");
  g_Device->SetDepthStencilSurface(lpDirect3DDepthBack);
}

// A target stretched over the whole screen, without depth test, blended or not.
void DrawTargetOnScreen(IDirect3DTexture9* texture, D3DCOLOR colour, BOOL blend) {
  ScreenTexVertex quad[4];
  MakeTargetScreenQuad(quad, colour, *CDirectX9::GetWidth());
  BindTarget(texture);
  g_Device->SetFVF(kScreenTexVertexFvf);
  CDirectX9::SafeSetRenderState(D3DRS_ZENABLE, FALSE);
  CDirectX9::SafeSetRenderState(D3DRS_ALPHABLENDENABLE, blend);
  DrawPrimitiveUP28(D3DPT_TRIANGLEFAN, 2, quad, sizeof(ScreenTexVertex));
}

void SetTargetFilters(D3DTEXTUREFILTERTYPE filter) {
  for (D3DSAMPLERSTATETYPE type : {D3DSAMP_MIPFILTER, D3DSAMP_MAGFILTER, D3DSAMP_MINFILTER})
    g_Device->SetSamplerState(0, type, filter);
}

// The scene texture copied texel for texel into the second target.
void CopySceneTexture() {
  ScreenTexVertex quad[4];
  MakeTargetCopyQuad(quad, *CDirectX9::GetWidth());
  BindTarget(lpDirect3DTextureFirst);
  g_Device->SetFVF(kScreenTexVertexFvf);
  CDirectX9::SafeSetRenderState(D3DRS_ZENABLE, FALSE);
  CDirectX9::SafeSetRenderState(D3DRS_ALPHABLENDENABLE, FALSE);
  SetTargetFilters(D3DTEXF_POINT);
  DrawPrimitiveUP28(D3DPT_TRIANGLEFAN, 2, quad, sizeof(ScreenTexVertex));
  SetTargetFilters(D3DTEXF_LINEAR);
  CDirectX9::SafeSetRenderState(D3DRS_ZENABLE, TRUE);
  CDirectX9::SafeSetRenderState(D3DRS_ALPHABLENDENABLE, TRUE);
}

// The translucent layer through the effect, which reads the scene from the first target.
void DrawThroughSnowEffect() {
  Check(g_SnowEffect->SetTechnique(g_hRenderScene), "Failed GameMain SetTechnique");
  g_SnowEffect->SetTexture(g_hTexture, lpDirect3DTextureFirst);
  UINT passes = 0;
  Check(g_SnowEffect->Begin(&passes, 0), "Failed GameMain Begin");
  for (UINT i = 0; i < passes; ++i) {
    g_SnowEffect->Pass(i);
    g_CharacterSystem->DrawLayer(1);
  }
  Check(g_SnowEffect->End(), "Failed GameMain End");
}

// Adds a colour over the whole of the current target.
void TintTarget(D3DCOLOR colour) {
  ScreenVertex quad[4];
  MakeQuad(quad, ScreenRect{0.0f, 0.0f, kTargetSide, kTargetSide}, colour, QuadOrder::Fan);
  CDirectX9::SafeSetTexture(0, nullptr);
  g_Device->SetFVF(kScreenVertexFvf);
  CDirectX9::SafeSetRenderState(D3DRS_ZENABLE, TRUE);
  CDirectX9::SafeSetRenderState(D3DRS_ALPHABLENDENABLE, TRUE);
  CDirectX9::SafeSetRenderState(D3DRS_SRCBLEND, D3DBLEND_ONE);
  CDirectX9::SafeSetRenderState(D3DRS_DESTBLEND, D3DBLEND_ONE);
  DrawPrimitiveUP20(D3DPT_TRIANGLEFAN, 2, quad, sizeof(ScreenVertex));
}

// One eye: the scene seen from `eye` into `surface`, tinted.
void DrawEye(const D3DXVECTOR3& eye, const D3DXVECTOR3& at, const D3DXVECTOR3& up, IDirect3DSurface9* surface,
             const char* message, D3DCOLOR tint) {
  g_DirectX9.SetCamera(eye, at, up);
  BeginTarget(surface, message);
  g_CharacterSystem->DrawLayer(0);
  g_CharacterSystem->DrawLayer(1);
  TintTarget(tint);
}

}  // namespace

UINT RenderTargetSide(UINT backBufferWidth) {
  return backBufferWidth == kLowResolutionWidth ? kTargetSide / 2 : kTargetSide;
}

float EyeSeparation(int stereoStep, int viewMode) {
  float d = stereoStep * 0.08f;
  if (viewMode == 1) d *= 2.0f;
  else if (viewMode == 2) d *= 0.25f;
  return d;
}

// Half a texel of the target, measured in screen pixels, doubles when the screen is halved.
void MakeTargetCopyQuad(ScreenTexVertex out[4], UINT backBufferWidth) {
  const float k = backBufferWidth == kLowResolutionWidth ? 2.0f : 1.0f;
  const float o = k * 0.0009765625f;
  MakeQuad(out, ScreenRect{0.0f, 0.0f, kTargetSide, kTargetSide}, ScreenRect{o, o, 1.0f + o, 1.0f + o}, kWhite,
           QuadOrder::Fan);
}

void MakeTargetScreenQuad(ScreenTexVertex out[4], D3DCOLOR colour, UINT backBufferWidth) {
  const float k = backBufferWidth == kLowResolutionWidth ? 2.0f : 1.0f;
  const float u = k * 0.00078125f, v = k * 0.0010416667f;
  MakeQuad(out, ScreenRect{0.0f, 0.0f, 640.0f, 480.0f}, ScreenRect{u, v, 1.0f + u, 1.0f + v}, colour, QuadOrder::Fan);
}

void InitSnowShader() {
  try {
    LoadSnowEffect();
    CreateTargets("InitSnowShader", D3DFMT_D24S8, kClearAll);
  } catch (...) {
    ReleaseSnowShader();
    throw;
  }
  g_SnowReady = true;
}

void InitFinalStage() {
  g_StereoStep = 2;
  try {
    CreateTargets("InitFinalStage", g_PresentParams.AutoDepthStencilFormat, TargetClearFlags());
  } catch (...) {
    ReleaseFinalStage();
    throw;
  }
}

void ReleaseSnowShader() {
  ReleaseAndClear(g_SnowEffect);
  g_hRenderScene = g_hWorldViewProjection = g_hWorldView = g_hTexture = nullptr;
  ReleaseTargets();
  g_SnowReady = false;
}

void ReleaseFinalStage() { ReleaseTargets(); }

void DrawSnowPath() {
  BeginTarget(lpDirect3DSurfaceFirst, "Failed GameMain SetRenderTarget[lpDirect3DSurfaceFirst]");
  g_CharacterSystem->DrawLayer(0);
  g_Device->EndScene();
  g_Device->BeginScene();
  // The second target keeps the first's depth surface, which holds the depth of layer 0.
  Check(g_Device->SetRenderTarget(0, lpDirect3DSurfaceSecond), "Failed GameMain SetRenderTarget[lpDirect3DSurface]");
  CopySceneTexture();
  DrawThroughSnowEffect();
  BeginBackBuffer();
  DrawTargetOnScreen(lpDirect3DTextureSecond, kWhite, FALSE);
  CDirectX9::SafeSetRenderState(D3DRS_ZENABLE, TRUE);
  CDirectX9::SafeSetRenderState(D3DRS_ALPHABLENDENABLE, TRUE);
  g_CharacterSystem->DrawLayer(2);
}

void DrawStereoPath() {
  D3DXVECTOR3 eye, at, up;
  g_DirectX9.GetCamera(&eye, &at, &up);
  const D3DXVECTOR3 offset(EyeSeparation(g_StereoStep, g_ViewMode), 0.0f, 0.0f);
  DrawEye(eye - offset, at, up, lpDirect3DSurfaceFirst, "Failed GameMain SetRenderTarget[lpDirect3DSurfaceFirst]",
          kCyan);
  DrawEye(eye + offset, at, up, lpDirect3DSurfaceSecond, "Failed GameMain SetRenderTarget[lpDirect3DSurfaceSecond]",
          kRed);
  BeginBackBuffer();
  // The blend pair is still (one, one): each eye adds half of itself onto the cleared screen.
  DrawTargetOnScreen(lpDirect3DTextureFirst, kHalf, TRUE);
  DrawTargetOnScreen(lpDirect3DTextureSecond, kHalf, TRUE);
  CDirectX9::SafeSetRenderState(D3DRS_ZENABLE, TRUE);
  g_DirectX9.SetCamera(eye, at, up);
  g_CharacterSystem->DrawLayer(2);
}
