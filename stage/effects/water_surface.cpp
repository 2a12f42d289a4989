// The water surface.
#include "stage/effects/water_surface.h"

#include <bit>
#include <cstdlib>

#include "common/game_state.h"
#include "framework/graphics/directx9.h"
#include "stage/effects/height_grid.h"
#include "stage/effects/world_draw.h"

namespace {

constexpr float kSpacing = 0.4f;  // the grid spans -17..+17 in x and z
constexpr float kHalfSpan = 17.0f;
// The float just above 17: a point on a cell's far or left edge belongs to that cell.
constexpr float kRippleOrigin = 17.000002f;
static_assert(std::bit_cast<std::uint32_t>(kRippleOrigin) == 0x41880001u);
constexpr D3DCOLOR kWaterColour = 0xB4FFFFFF;  // white at alpha 180

// The damped wave step of one interior cell: 2·cur − old + 0.0225 × (sum of the four neighbours
// − 4·cur), times a random factor from 0.88 to 1.03.
float WaveStep(const float* old, const float* cur, int k) {
  float h = (cur[k - kWaterGrid] + cur[k + kWaterGrid] + cur[k - 1] + cur[k + 1]) * 0.0225f + cur[k] * 1.91f - old[k];
  return h * (rand() * 4.5777765e-6f + 0.88f);
}

}  // namespace

CWaterSurface::CWaterSurface() : m_Heights{} {
  m_DepthKey = 10000.0f;  // first among the sorted translucent characters
  m_Translucent = true;
  for (int row = 0; row < kWaterGrid; ++row) {
    for (int col = 0; col < kWaterGrid; ++col) {
      // The outer ring's texture coordinates are never computed: they keep the flat value.
      m_Vertices[row * kWaterGrid + col] =
          EffectVertex{kSpacing * col - kHalfSpan, 0.0f, kHalfSpan - kSpacing * row, kWaterColour, 0.5f, 0.5f};
    }
  }
  BuildSerpentineStrip(kWaterGrid, m_Indices);
  try {
    CDirectX9::CreateTexture(".\\data\\graphics\\envmap.bmp", &m_EnvMap);
  } catch (...) {
    // The destructor does not run: the handle gives back the failed load's entry here. Marked
    // dead, a surface that could not be built leaves the list without being reported as a live
    // character deleted.
    CDirectX9::ReleaseTexture(&m_EnvMap);
    m_Life = 0;
    throw;
  }
}

CWaterSurface::~CWaterSurface() { CDirectX9::ReleaseTexture(&m_EnvMap); }

void CWaterSurface::AddRipple(float x, float z, float h) {
  const int k = GridPointOf(x, z, kRippleOrigin, 2.5f, kWaterGrid);
  if (k >= 0) OldHeights()[k] = h;
}

int CWaterSurface::Update() {
  if (!g_WaterEffectOn) return 1;
  const float* old = OldHeights();
  const float* cur = CurrentHeights();
  float* next = NewHeights();
  for (int row = 1; row < kWaterGrid - 1; ++row)
    for (int col = 1; col < kWaterGrid - 1; ++col) next[row * kWaterGrid + col] = WaveStep(old, cur, row * kWaterGrid + col);
  for (int k = 0; k < kWaterVertices; ++k) {
    const float y = next[k] + kWaterLevel;
    m_Vertices[k].y = y < 0.0f ? 0.0f : y;
  }
  // The slope's normal, halved and moved into 0..1, picks the texel: on this grid that is
  // 0.5 + 0.1 × the height difference across the point, in x for u and in z for v.
  for (int row = 1; row < kWaterGrid - 1; ++row) {
    for (int col = 1; col < kWaterGrid - 1; ++col) {
      EffectVertex* v = &m_Vertices[row * kWaterGrid + col];
      v->u = 0.5f + 0.1f * (v[1].y - v[-1].y);
      v->v = 0.5f + 0.1f * (v[-kWaterGrid].y - v[kWaterGrid].y);
    }
  }
  return 1;
}

int CWaterSurface::Draw() {
  if (g_WaterEffectOn) {
    SetUnlitSurfaceStates(kEffectVertexFvf, D3DBLEND_SRCALPHA, D3DBLEND_INVSRCALPHA, &m_EnvMap, FALSE);
    g_Device->DrawIndexedPrimitiveUP(D3DPT_TRIANGLESTRIP, 0, kWaterVertices, kWaterIndices - 2, m_Indices,
                                     D3DFMT_INDEX16, m_Vertices, sizeof(EffectVertex));
  } else {
    struct FlatVertex {
      float x, y, z;
      D3DCOLOR colour;
    };
    constexpr D3DCOLOR kPaleBlue = 0x80AAFFFF;
    const FlatVertex square[4] = {{-38.0f, kWaterLevel, 38.0f, kPaleBlue},
                                  {38.0f, kWaterLevel, 38.0f, kPaleBlue},
                                  {-38.0f, kWaterLevel, -38.0f, kPaleBlue},
                                  {38.0f, kWaterLevel, -38.0f, kPaleBlue}};
    SetUnlitSurfaceStates(D3DFVF_XYZ | D3DFVF_DIFFUSE, D3DBLEND_SRCALPHA, D3DBLEND_INVSRCALPHA, nullptr, FALSE);
    g_Device->DrawPrimitiveUP(D3DPT_TRIANGLESTRIP, 2, square, sizeof(FlatVertex));
  }
  CDirectX9::SafeSetRenderState(D3DRS_LIGHTING, TRUE);
  return 1;
}
