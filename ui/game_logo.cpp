// The game's logo line: wave-in grid, steady quad and fade-out.
#include "ui/game_logo.h"

#include <algorithm>
#include <cmath>

#include "framework/graphics/directx9.h"
#include "framework/graphics/screen_quad.h"

namespace {

// Per-mode timing, looked up through TimingOf. Update tests fadeFromAge against the age before its
// increment, while Draw tests steadyUntil against the age after it. So the first fade-out frame,
// age 181 for stage start, still has the counter at 0 and draws fully opaque.
struct ModeTiming {
  int life;           // frames, or -9999 for unlimited
  int steadyUntil;    // last age drawn steady; later ages fade out (none for the continue logo)
  int fadeFromAge;    // updates at this age (before the increment) or later count the fade
};

// Rows follow the mode constants 0..3. The continue row's steadyUntil is INT_MAX, so
// GameLogoPhaseAt never returns FadeOut for it; its counter still advances from age 601 but is
// never drawn.
constexpr ModeTiming kTiming[4] = {
    {244, 180, 181},
    {664, 600, 601},
    {664, 600, 601},
    {-9999, 0x7FFFFFFF, 601},
};

// Modes outside 0..3 take the nearest row's timing.
const ModeTiming& TimingOf(GameLogoMode mode) { return kTiming[std::clamp(mode, 0, 3)]; }

constexpr float kLineHeightV = 0.25f;
constexpr float kLeft = 120.0f;
constexpr float kTop = 192.0f;
constexpr float kWidth = 400.0f;
constexpr float kHeight = 96.0f;

// The v coordinate of the top of the mode's line on the sheet; mode 2 spans v 0.5 to 0.75.
float LineTop(GameLogoMode mode) { return static_cast<float>(mode) * kLineHeightV; }

}  // namespace

int GameLogoLife(GameLogoMode mode) { return TimingOf(mode).life; }

GameLogoPhase GameLogoPhaseAt(GameLogoMode mode, int age) {
  // The wave ends exactly when the amplitude 60 - age used by BuildGameLogoWave reaches 0.
  if (age < kGameLogoWaveFrames) return GameLogoPhase::WaveIn;
  if (age <= TimingOf(mode).steadyUntil) return GameLogoPhase::Steady;
  return GameLogoPhase::FadeOut;
}

bool GameLogoCountsFade(GameLogoMode mode, int age) { return age >= TimingOf(mode).fadeFromAge; }

D3DCOLOR GameLogoFadeColour(int fadeCounter) {
  // For example, counter 10 gives alpha 255 - 40 = 215; from counter 64 on the alpha clamps to 0.
  return AlphaOver(std::clamp(255 - 4 * fadeCounter, 0, 255), 0xFFFFFF);
}

void BuildGameLogoQuad(GameLogoMode mode, int yOffset, D3DCOLOR colour, ScreenTexVertex out[4]) {
  const float top = LineTop(mode);
  const float y = kTop + static_cast<float>(yOffset);
  // A 400 x 96 rectangle at (120, 192 + yOffset), the same footprint the wave grid settles into.
  MakeQuad(out, {kLeft, y, kLeft + kWidth, y + kHeight}, {0.0f, top, 1.0f, top + kLineHeightV}, colour);
}

void BuildGameLogoWave(GameLogoMode mode, int yOffset, int age, ScreenTexVertex out[kGameLogoGridVertices]) {
  // The amplitude drops by one per frame, from 60 at age 0 to 1 at age 59, so the last wave frame
  // nearly matches the steady quad.
  const float amp = static_cast<float>(60 - age);
  const float phase = static_cast<float>(age) * 0.05f;
  const float top = LineTop(mode);
  for (int j = 0; j < kGameLogoGridLines; ++j) {
    // With amp 0 the shift is 120 = kLeft, and columns 0..25 at 16 apart span 400 = kWidth.
    const float shift = std::sin(static_cast<float>(j) * 0.7249829f + phase) * amp + 120.0f;
    const float v = static_cast<float>(j * 8) * 0.0026041667f + top;
    for (int i = 0; i < kGameLogoGridColumns; ++i) {
      const float x = static_cast<float>(16 * i) + shift;
      const float y = std::cos(static_cast<float>(i) * 0.60415244f + phase) * amp + static_cast<float>(yOffset) +
                      192.0f + static_cast<float>(8 * j);
      out[j * kGameLogoGridColumns + i] =
          ScreenTexVertex{x, y, 0.0f, 1.0f, 0xFFFFFFFF, static_cast<float>(16 * i) * 0.0025f, v};
    }
  }
}

void BuildGameLogoIndices(std::uint16_t out[kGameLogoGridIndices]) {
  constexpr int n = kGameLogoGridColumns;
  int k = 0;
  // 12 bands of 26 index pairs each give the 624 indices.
  for (int r = 0; r < kGameLogoGridLines - 1; ++r) {
    for (int c = 0; c < n; ++c) {
      // Even bands run left to right and odd bands right to left. Each band starts at the column
      // where the previous one stopped, so a single strip covers every band.
      if (r % 2 == 0) {
        out[k++] = static_cast<std::uint16_t>((r + 1) * n + c);
        out[k++] = static_cast<std::uint16_t>(r * n + c);
      } else {
        out[k++] = static_cast<std::uint16_t>(r * n + n - 1 - c);
        out[k++] = static_cast<std::uint16_t>((r + 1) * n + n - 1 - c);
      }
    }
  }
}

CGameLogo::CGameLogo(GameLogoMode mode, int yOffset) : m_Mode(mode), m_YOffset(yOffset), m_FadeCounter(0) {
  m_DepthKey = -10000.0f;
  m_Translucent = true;
  m_Layer = 2;
  SetLife(GameLogoLife(mode));
  try {
    CDirectX9::CreateTexture(kGameLogoSheet, &m_Sheet);
  } catch (...) {
    // The handle holds an empty entry to give back; marked dead, so that the base destructor
    // takes the logo out of the list without reporting a live character's deletion.
    CDirectX9::ReleaseTexture(&m_Sheet);
    m_Life = 0;
    throw;
  }
}

CGameLogo::~CGameLogo() { CDirectX9::ReleaseTexture(&m_Sheet); }

int CGameLogo::Update() {
  // m_Age here is the age before this frame's increment.
  if (GameLogoCountsFade(m_Mode, m_Age)) ++m_FadeCounter;
  return 1;
}

int CGameLogo::Draw() {
  // The fade-out reuses the steady quad; only its vertex colour changes.
  switch (GameLogoPhaseAt(m_Mode, m_Age)) {
    case GameLogoPhase::WaveIn:
      DrawWave();
      break;
    case GameLogoPhase::Steady:
      DrawSteady(0xFFFFFFFF);
      break;
    case GameLogoPhase::FadeOut:
      DrawSteady(GameLogoFadeColour(m_FadeCounter));
      break;
  }
  return 1;
}

namespace {

void SetLogoStates(CD3DSafeTexture* sheet) {
  // Both pictures use the same states: no depth writes and blending by source alpha, with the
  // sheet on stage 0.
  CDirectX9::SafeSetRenderState(D3DRS_CULLMODE, D3DCULL_CCW);
  CDirectX9::SafeSetRenderState(D3DRS_ZWRITEENABLE, 0);
  CDirectX9::SafeSetRenderState(D3DRS_SRCBLEND, D3DBLEND_SRCALPHA);
  CDirectX9::SafeSetRenderState(D3DRS_DESTBLEND, D3DBLEND_INVSRCALPHA);
  g_Device->SetFVF(kScreenTexVertexFvf);
  CDirectX9::SafeSetTexture(0, sheet);
}

}  // namespace

void CGameLogo::DrawSteady(D3DCOLOR colour) {
  ScreenTexVertex quad[4];
  BuildGameLogoQuad(m_Mode, m_YOffset, colour, quad);
  SetLogoStates(&m_Sheet);
  // Two triangles from the four strip-ordered vertices.
  DrawPrimitiveUP28(D3DPT_TRIANGLESTRIP, 2, quad, sizeof(ScreenTexVertex));
}

void CGameLogo::DrawWave() {
  ScreenTexVertex grid[kGameLogoGridVertices];
  std::uint16_t indices[kGameLogoGridIndices];
  BuildGameLogoWave(m_Mode, m_YOffset, m_Age, grid);
  BuildGameLogoIndices(indices);
  SetLogoStates(&m_Sheet);
  // A strip of n indices draws n - 2 triangles: 622 here, including those that join the bands.
  DrawIndexedPrimitiveUP28(D3DPT_TRIANGLESTRIP, 0, kGameLogoGridVertices, kGameLogoGridIndices - 2, indices,
                           D3DFMT_INDEX16, grid, sizeof(ScreenTexVertex));
}
