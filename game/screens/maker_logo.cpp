// The maker-logo screen. Everything but the scan lines is drawn as untransformed 3D through the
// screen's own camera, straight to the device (no virtual-screen scaling applies to it).
#include "game/screens/maker_logo.h"

#include <algorithm>
#include <cmath>

#include "framework/graphics/directx9.h"
#include "framework/graphics/screen_quad.h"
#include "framework/sound/sound.h"
#include "game/globals.h"
#include "game/screen_steps.h"
#include "ui/fades.h"

namespace {

// A textured, coloured 3D vertex (24 bytes) and a coloured one (16 bytes).
struct LogoTexVertex {
  // The field order has to match kTexFvf: position, diffuse colour and one texture pair.
  float x, y, z;
  D3DCOLOR colour;
  float u, v;
};
// Matches kColourFvf; used only for the black masks.
struct LogoColourVertex {
  float x, y, z;
  D3DCOLOR colour;
};

// Matches LogoRibbonVertex: position, normal and diffuse colour.
constexpr DWORD kRibbonFvf = D3DFVF_XYZ | D3DFVF_NORMAL | D3DFVF_DIFFUSE;
constexpr DWORD kTexFvf = D3DFVF_XYZ | D3DFVF_DIFFUSE | D3DFVF_TEX1;
constexpr DWORD kColourFvf = D3DFVF_XYZ | D3DFVF_DIFFUSE;

// Colour is added to the picture already there; the glowing ribbons use this.
void SetAdditive() {
  CDirectX9::SafeSetRenderState(D3DRS_SRCBLEND, D3DBLEND_ONE);
  CDirectX9::SafeSetRenderState(D3DRS_DESTBLEND, D3DBLEND_ONE);
}

// Ordinary alpha blending, used for the masks, scan lines, bands and squares.
void SetSourceAlpha() {
  CDirectX9::SafeSetRenderState(D3DRS_SRCBLEND, D3DBLEND_SRCALPHA);
  CDirectX9::SafeSetRenderState(D3DRS_DESTBLEND, D3DBLEND_INVSRCALPHA);
}

// A strip quad in the order left-top, left-bottom, right-top, right-bottom.
void DrawTexQuad(float left, float top, float right, float bottom, const ScreenRect& uv, D3DCOLOR colour) {
  // At z 1, in front of the camera at z -3; callers pass a top above the bottom because world y
  // runs upward.
  const LogoTexVertex quad[4] = {
      {left, top, 1.0f, colour, uv.left, uv.top},
      {left, bottom, 1.0f, colour, uv.left, uv.bottom},
      {right, top, 1.0f, colour, uv.right, uv.top},
      {right, bottom, 1.0f, colour, uv.right, uv.bottom},
  };
  g_Device->DrawPrimitiveUP(D3DPT_TRIANGLESTRIP, 2, quad, sizeof(LogoTexVertex));
}

// Draws 3 or 4 corners in opaque black as a strip of count - 2 triangles; the array holds four
// corners, so count may not exceed four.
void DrawBlackStrip(const float (*corners)[2], int count) {
  LogoColourVertex v[4];
  for (int i = 0; i < count; ++i) v[i] = {corners[i][0], corners[i][1], 1.0f, 0xFF000000};
  g_Device->DrawPrimitiveUP(D3DPT_TRIANGLESTRIP, static_cast<UINT>(count - 2), v, sizeof(LogoColourVertex));
}

}  // namespace

// Ring k sits at height y0, from -0.9 (k 0) to 0.9 (k 9), and sqrt(1 - y0²) shrinks it toward the
// poles like circles on a sphere. Thirty-six points step 2π/35, so the last repeats the first and
// the ribbon closes. Each point gives a white vertex and a red one 0.04 above it. At age 0, ring
// 0, point 0: swell is 1, r = 3 × 0.436 × 0.5 ≈ 0.654, y = 1.5 × -0.9 = -1.35, and no turn
// applies.
void BuildLogoRing(int age, int ring, LogoRibbonVertex out[2 * kLogoRingPoints]) {
  const float a = static_cast<float>(age);
  const float y0 = 0.2f * static_cast<float>(ring) - 0.9f;
  const float swell = std::sin((a + 10.0f * static_cast<float>(ring)) * 0.025541404f) * 0.5f + 1.0f;
  const float ca = std::cos(a * 0.010309278f), sa = std::sin(a * 0.010309278f);
  const float cb = std::cos(a * 0.007194245f), sb = std::sin(a * 0.007194245f);
  for (int i = 0; i < kLogoRingPoints; ++i) {
    const float theta = static_cast<float>(i) * 0.17951958f;
    const float ct = std::cos(theta), st = std::sin(theta);
    const float r = (std::cos(a * 0.018867925f + theta) + 2.0f) * std::sqrt(1.0f - y0 * y0) * swell * 0.5f;
    const float y = (std::cos((a + 50.0f * static_cast<float>(ring)) * 0.0056497175f + theta) * 0.5f + 1.0f) * y0;
    const float x = r * ct, z = r * st;
    out[2 * i] = {x, y, z, ct, st, 0.0f, 0xFFFFFFFF};
    out[2 * i + 1] = {x, y + 0.04f, z, ct, st, 0.0f, 0xFFFF0000};
  }
  // Turn the positions (not the normals) about x, then about z.
  for (int n = 0; n < 2 * kLogoRingPoints; ++n) {
    LogoRibbonVertex& v = out[n];
    const float y1 = sa * v.z + ca * v.y;
    const float z1 = ca * v.z - sa * v.y;
    const float x2 = sb * y1 + cb * v.x;
    const float y2 = cb * y1 - sb * v.x;
    v.x = x2;
    v.y = y2;
    v.z = z1;
  }
}

// Ages 71 to 119 of each 120: at age 200 (remainder 80) the ribbons are drawn as wire.
bool LogoWireframe(int age) { return age % 120 > 70; }

// Drawn from age 91, where the alpha is 2, and 255 from age 218 on.
int LogoPictureAlpha(int age) { return std::min(2 * age - 180, 255); }

// Capped before halving: at age 361 the alpha is 1, at 420 it is 90, and from 445 on it is 127.
int LogoSquaresAlpha(int age) { return std::min(3 * age - 1080, 255) / 2; }

// For rand values 0 to 32767 the scale maps each to about 0 to 0.025, which the subtraction
// centres on zero; rand1 0 gives -0.0125. When rand3 is a multiple of five both axes grow
// fivefold, to at most about 0.0625.
void LogoJitter(int rand1, int rand2, int rand3, float* jx, float* jy) {
  *jx = static_cast<float>(rand1) * 7.629627e-7f - 0.0125f;
  *jy = static_cast<float>(rand2) * 7.629627e-7f - 0.0125f;
  if (rand3 % 5 == 0) {
    *jx *= 5.0f;
    *jy *= 5.0f;
  }
}

// The slots start at -1 so ReleaseResources can run after a failure at any step; the jitter is
// zero until the first update.
CLogo::CLogo() : m_JingleSlot(-1), m_NoiseSlot(-1), m_JitterX(0.0f), m_JitterY(0.0f) {
  AddCallback(OnLogoFinished);
  try {
    CDirectX9::CreateTexture(".\\data\\graphics\\quenz.tga", &m_Sheet);

    // Black once; from here on only depth is cleared and every frame draws over the last.
    g_Device->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0xFF000000, 1.0f, 0);
    // ReleaseResources restores the colour clear, so later screens are cleared as usual.
    g_DirectX9.SetClearParam(ClearParam{0, nullptr, D3DCLEAR_ZBUFFER, 0xFF000000, 1.0f, 0});

    CDirectX9::SafeSetRenderState(D3DRS_LIGHTING, FALSE);
    g_DirectX9.SetPerspective(D3DX_PI / 4.0f, 0.5f, 5.0f);
    D3DXMATRIX identity;
    D3DXMatrixIdentity(&identity);
    // The world transform is set once here; every 3D vertex of this screen is given in world
    // space.
    g_Device->SetTransform(D3DTS_WORLD, &identity);

    D3DMATERIAL9 material{};
    material.Diffuse = {0.5f, 0.5f, 0.5f, 1.0f};
    material.Ambient = {0.7f, 0.7f, 0.7f, 0.0f};
    CDirectX9::SafeSetMaterial(&material);

    g_DirectX9.SetCamera(D3DXVECTOR3(0.0f, 0.0f, -3.0f), D3DXVECTOR3(0.0f, 0.0f, 0.0f), D3DXVECTOR3(0.0f, 1.0f, 0.0f));

    if (g_SoundOn) {
      // The jingle loops; the noise is only loaded here, and Update starts it at kLogoNoiseAge.
      m_JingleSlot = SafeLoadAndPlayMusic(".\\data\\sound\\quenz.ogg", -1, 1.0f);
      m_NoiseSlot = SafeLoadMusic(".\\data\\sound\\noize.ogg");
    }
  } catch (...) {
    // A screen that could not be built gives back what it took and is marked dead, so that the
    // base destructor takes it out of the list without reporting a live character's deletion.
    ReleaseResources();
    m_Life = 0;
    throw;
  }
}

CLogo::~CLogo() {
  ReleaseResources();
  FireCallbacks(-1);
}

// Undoes the states that Draw changes (depth writes, culling), the lighting and the depth-only
// clear, so the next screen starts from the usual device state.
void CLogo::ReleaseResources() {
  if (g_SoundOn) {
    StopMusic(m_JingleSlot);
    StopMusic(m_NoiseSlot);
  }
  CDirectX9::SafeSetRenderState(D3DRS_LIGHTING, TRUE);
  CDirectX9::SafeSetRenderState(D3DRS_ZWRITEENABLE, TRUE);
  CDirectX9::SafeSetRenderState(D3DRS_CULLMODE, D3DCULL_CCW);
  CDirectX9::ReleaseTexture(&m_Sheet);
  g_DirectX9.SetClearParam(ClearParam{0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0xFF000000, 1.0f, 0});
}

// The three numbers go into locals first because the order in which call arguments are evaluated
// is unspecified; this keeps fixed which value goes to which axis.
int CLogo::Update() {
  const int r1 = rand();
  const int r2 = rand();
  const int r3 = rand();
  LogoJitter(r1, r2, r3, &m_JitterX, &m_JitterY);
  const int u = m_Age;
  // At age 360 the jingle fades out while the noise starts silent and fades in, so the two cross.
  if (u == kLogoNoiseAge && g_SoundOn) {
    SetMusicVolume(m_JingleSlot, 0.0f, 1200);
    SafePlayMusic(m_NoiseSlot, -1, 0.0f);
    SetMusicVolume(m_NoiseSlot, 1.0f, 1600);
  }
  if (u == kLogoFadeAge && g_SoundOn) SetMusicVolume(m_NoiseSlot, 0.0f, 800);
  // The screen ends itself at 520; DrawSquares started the white fade at 420.
  if (u == kLogoEndAge) Kill();
  return 1;
}

// Depth writes and culling are off for the whole frame, so the layers stack in painter's order.
// The bands are drawn while 7 - a/20 > -2.5, which holds up to age 189.
int CLogo::Draw() {
  const int a = m_Age;
  CDirectX9::SafeSetRenderState(D3DRS_ZWRITEENABLE, 0);
  CDirectX9::SafeSetRenderState(D3DRS_CULLMODE, D3DCULL_NONE);
  DrawRibbons(a);
  DrawMasks();
  if (a > 90) DrawPicture(a);
  if (7.0f - static_cast<float>(a) * 0.05f > -2.5f) DrawBands(a);
  DrawSquares(a);
  return 1;
}

// Each ring's 72 vertices make a strip of 70 triangles. Its 35 sprites (the 36th point repeats the
// first) are cyan squares cut from the sheet at u 0 to 0.125 and v 0.75 to 1, with half-size 1/(z
// + 4), which is 0.25 at depth 0. The wireframe state covers the sprites too and is set back to
// solid at the end.
void CLogo::DrawRibbons(int a) {
  const bool wire = LogoWireframe(a);
  g_Device->SetFVF(kRibbonFvf);
  SetAdditive();
  CDirectX9::SafeSetTexture(0, nullptr);
  if (wire) CDirectX9::SafeSetRenderState(D3DRS_FILLMODE, D3DFILL_WIREFRAME);

  LogoRibbonVertex rings[kLogoRings][2 * kLogoRingPoints];
  for (int k = 0; k < kLogoRings; ++k) {
    BuildLogoRing(a, k, rings[k]);
    g_Device->DrawPrimitiveUP(D3DPT_TRIANGLESTRIP, 2 * kLogoRingPoints - 2, rings[k], sizeof(LogoRibbonVertex));
  }

  g_Device->SetFVF(kTexFvf);
  CDirectX9::SafeSetTexture(0, &m_Sheet);
  for (int k = 0; k < kLogoRings; ++k) {
    for (int i = 0; i < kLogoRingPoints - 1; ++i) {
      // The size follows the depth of vertex i, not of point i: the sprites of a ring grow and
      // shrink half a turn out of step with their points.
      const float h = 1.0f / (rings[k][i].z + 4.0f);
      const LogoRibbonVertex& c = rings[k][2 * i];
      const LogoTexVertex sprite[4] = {
          {c.x - h, c.y - h, c.z, 0xFF00FFFF, 0.0f, 0.75f},
          {c.x - h, c.y + h, c.z, 0xFF00FFFF, 0.0f, 1.0f},
          {c.x + h, c.y - h, c.z, 0xFF00FFFF, 0.125f, 0.75f},
          {c.x + h, c.y + h, c.z, 0xFF00FFFF, 0.125f, 1.0f},
      };
      g_Device->DrawPrimitiveUP(D3DPT_TRIANGLESTRIP, 2, sprite, sizeof(LogoTexVertex));
    }
  }
  if (wire) CDirectX9::SafeSetRenderState(D3DRS_FILLMODE, D3DFILL_SOLID);
}

// Opaque black bars cover the top and bottom of the ribbon cage. Two shorter bars and two single
// triangles form stepped edges, and the scan lines follow.
void CLogo::DrawMasks() {
  SetSourceAlpha();
  CDirectX9::SafeSetTexture(0, nullptr);
  g_Device->SetFVF(kColourFvf);
  static constexpr float kBars[4][4][2] = {
      {{-2.5f, 1.8f}, {-2.5f, 1.3f}, {2.5f, 1.8f}, {2.5f, 1.3f}},
      {{-2.5f, -1.3f}, {-2.5f, -1.8f}, {2.5f, -1.3f}, {2.5f, -1.8f}},
      {{-2.5f, 1.4f}, {-2.5f, 1.1f}, {0.8f, 1.4f}, {0.8f, 1.1f}},
      {{-0.8f, -1.1f}, {-0.8f, -1.4f}, {2.5f, -1.1f}, {2.5f, -1.4f}},
  };
  static constexpr float kCorners[2][3][2] = {
      {{0.795f, 1.4f}, {0.795f, 1.1f}, {1.2f, 1.4f}},
      {{-0.795f, -1.1f}, {-0.795f, -1.4f}, {-1.2f, -1.4f}},
  };
  for (const auto& bar : kBars) DrawBlackStrip(bar, 4);
  for (const auto& corner : kCorners) DrawBlackStrip(corner, 3);

  // Scan lines over the real back buffer, in real pixels.
  SetSourceAlpha();
  CDirectX9::SafeSetTexture(0, &m_Sheet);
  g_Device->SetFVF(kScreenTexVertexFvf);
  const float w = static_cast<float>(*g_DirectX9.GetWidth());
  const float h = static_cast<float>(*g_DirectX9.GetHeight());
  // Fifteen bands, each a fifteenth of the real height: at height 480, band 3 runs from 96 to 128.
  // The rhw of 1 keeps them out of the 3D transform.
  for (int b = 0; b < 15; ++b) {
    const float top = static_cast<float>(b) * h * 0.06666667f;
    const float bottom = static_cast<float>(b + 1) * h * 0.06666667f;
    const ScreenTexVertex band[4] = {
        {0.0f, top, 0.1f, 1.0f, 0xFFFFFFFF, 0.12890625f, 0.75f},
        {w, top, 0.1f, 1.0f, 0xFFFFFFFF, 0.24609375f, 0.75f},
        {0.0f, bottom, 0.1f, 1.0f, 0xFFFFFFFF, 0.12890625f, 1.0f},
        {w, bottom, 0.1f, 1.0f, 0xFFFFFFFF, 0.24609375f, 1.0f},
    };
    g_Device->DrawPrimitiveUP(D3DPT_TRIANGLESTRIP, 2, band, sizeof(ScreenTexVertex));
  }
}

// No blend state or texture is set here: the picture relies on DrawMasks having left source-alpha
// blending and the sheet on stage 0. Each picture is drawn in dark grey, then in white 0.02 to the
// left and 0.02 lower, so the grey shows as an offset shadow; one jitter moves all four quads.
void CLogo::DrawPicture(int a) {
  const int alpha = LogoPictureAlpha(a);
  const float jx = m_JitterX, jy = m_JitterY;
  g_Device->SetFVF(kTexFvf);
  const ScreenRect wordUv{0.0f, 0.375f, 0.8125f, 0.75f};
  const ScreenRect lineUv{0.26f, 0.75f, 0.5525f, 1.0f};
  DrawTexQuad(jx - 1.0f, jy + 0.33076924f, jx + 1.0f, jy - 0.13076922f, wordUv, AlphaOver(alpha, 0x333333));
  DrawTexQuad(jx - 1.02f, jy + 0.31076924f, jx + 0.98f, jy - 0.15076922f, wordUv, AlphaOver(alpha, 0xFFFFFF));
  DrawTexQuad(jx - 0.4f, jy - 0.14f, jx + 0.4f, jy - 0.46f, lineUv, AlphaOver(alpha, 0x333333));
  DrawTexQuad(jx - 0.42f, jy - 0.16f, jx + 0.38f, jy - 0.48f, lineUv, AlphaOver(alpha, 0xFFFFFF));
}

// Two bands slide left, the second twice as fast and twice as long: at age 100 the first spans x
// -2 to 2 and the second -7 to 3.
void CLogo::DrawBands(int a) {
  const float fa = static_cast<float>(a);
  SetSourceAlpha();
  CDirectX9::SafeSetTexture(0, &m_Sheet);
  g_Device->SetFVF(kTexFvf);
  const ScreenRect uv{0.0f, 0.0f, 1.0f, 0.375f};
  DrawTexQuad(3.0f - 0.05f * fa, 0.375f, 7.0f - 0.05f * fa, -0.375f, uv, 0xBBFFFFFF);
  DrawTexQuad(3.0f - 0.1f * fa, 0.9375f, 13.0f - 0.1f * fa, -0.9375f, uv, 0xBBFFFFFF);
}

// The white fade starts when age 420 is drawn. The squares use the texture and vertex format left
// by the passes before them. Each square's corners lie on a circle of radius 4.5, and the order
// phi, +90°, +270°, +180° lets the strip's two triangles fill the square. The two squares turn in
// opposite directions, 1/150 radian a frame.
void CLogo::DrawSquares(int a) {
  if (a == kLogoFadeAge) new CFadeOutWhite(103);
  if (a <= kLogoNoiseAge) return;
  const D3DCOLOR colour = AlphaOver(LogoSquaresAlpha(a), 0xFFFFFF);
  SetSourceAlpha();
  const float phi = static_cast<float>(a) * 0.006666667f;
  const float quarter = D3DX_PI / 2.0f;
  const float angles[2][4] = {
      {phi, phi + quarter, phi + 3.0f * quarter, phi + 2.0f * quarter},
      {-phi, -phi - quarter, -phi - 3.0f * quarter, -phi - 2.0f * quarter},
  };
  static constexpr float kU[4] = {0.5625f, 0.5625f, 0.6875f, 0.6875f};
  static constexpr float kV[4] = {0.75f, 1.0f, 0.75f, 1.0f};
  for (const auto& square : angles) {
    LogoTexVertex v[4];
    for (int i = 0; i < 4; ++i) {
      v[i] = {4.5f * std::cos(square[i]), 4.5f * std::sin(square[i]), 1.0f, colour, kU[i], kV[i]};
    }
    g_Device->DrawPrimitiveUP(D3DPT_TRIANGLESTRIP, 2, v, sizeof(LogoTexVertex));
  }
}
