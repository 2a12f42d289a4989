// The four fade characters share one quad and differ in colour and direction.
#include "ui/fades.h"

#include <d3d9.h>

#include "framework/graphics/directx9.h"
#include "framework/graphics/safe_texture.h"
#include "framework/graphics/virtual_screen.h"

namespace {

constexpr DWORD kBlack = 0x000000;
constexpr DWORD kWhite = 0xFFFFFF;

// Sets a fade's fields on its character: no depth, translucent, alive for `frames` updates.
void SetUpFade(CCharacter& fade, int frames) {
  fade.m_DepthKey = CCharacter::kNoDepth;
  fade.m_Translucent = true;
  fade.SetLife(frames);
}

// Every caller passes a positive length; a length of 0 or less would leave the fade immortal and
// divide by zero, so it is taken as a single frame.
int FadeLength(int frames) { return frames > 0 ? frames : 1; }

DWORD WithAlpha(int alpha, DWORD rgb) { return (static_cast<DWORD>(alpha) << 24) | rgb; }

}  // namespace

int FadeInAlpha(int age, int frames) {
  return static_cast<int>(255.0 - static_cast<double>(age) / frames * 255.0);
}

int FadeOutAlpha(int age, int frames) {
  return static_cast<int>(static_cast<double>(age) / frames * 255.0);
}

void DrawFadeQuad(DWORD colour) {
  // 512 high: the quad covers the 640 x 480 virtual screen and more.
  ScreenVertex quad[4] = {
      {0.0f, 0.0f, 0.0f, 1.0f, colour},
      {640.0f, 0.0f, 0.0f, 1.0f, colour},
      {640.0f, 512.0f, 0.0f, 1.0f, colour},
      {0.0f, 512.0f, 0.0f, 1.0f, colour},
  };
  g_Device->SetFVF(D3DFVF_XYZRHW | D3DFVF_DIFFUSE);
  CD3DSafeTexture none;  // an empty handle unbinds the stage
  CDirectX9::SafeSetTexture(0, &none);
  CDirectX9::SafeSetRenderState(D3DRS_ZWRITEENABLE, FALSE);
  CDirectX9::SafeSetRenderState(D3DRS_SRCBLEND, D3DBLEND_SRCALPHA);
  CDirectX9::SafeSetRenderState(D3DRS_DESTBLEND, D3DBLEND_INVSRCALPHA);
  CDirectX9::SafeSetRenderState(D3DRS_CULLMODE, D3DCULL_CCW);
  DrawPrimitiveUP20(D3DPT_TRIANGLEFAN, 2, quad, sizeof(ScreenVertex));
}

CFadeInBlack::CFadeInBlack(int length) : frames(FadeLength(length)) { SetUpFade(*this, frames); }
int CFadeInBlack::Update() { return DoNothing(); }
int CFadeInBlack::Draw() {
  DrawFadeQuad(WithAlpha(FadeInAlpha(m_Age, frames), kBlack));
  return 1;
}

CFadeOutBlack::CFadeOutBlack(int length) : frames(FadeLength(length)) { SetUpFade(*this, frames); }
int CFadeOutBlack::Update() { return DoNothing(); }
int CFadeOutBlack::Draw() {
  DrawFadeQuad(WithAlpha(FadeOutAlpha(m_Age, frames), kBlack));
  return 1;
}

CFadeInWhite::CFadeInWhite(int length) : frames(FadeLength(length)) { SetUpFade(*this, frames); }
int CFadeInWhite::Update() { return DoNothing(); }
int CFadeInWhite::Draw() {
  DrawFadeQuad(WithAlpha(FadeInAlpha(m_Age, frames), kWhite));
  return 1;
}

CFadeOutWhite::CFadeOutWhite(int length) : frames(FadeLength(length)) { SetUpFade(*this, frames); }
int CFadeOutWhite::Update() { return DoNothing(); }
int CFadeOutWhite::Draw() {
  DrawFadeQuad(WithAlpha(FadeOutAlpha(m_Age, frames), kWhite));
  return 1;
}
