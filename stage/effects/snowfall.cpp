// The snowfall.
#include "stage/effects/snowfall.h"

#include <cmath>
#include <cstdlib>

#include "framework/graphics/directx9.h"
#include "stage/stage_base.h"
#include "stage/effects/world_draw.h"

namespace {

constexpr float kSpread = 47.5f;       // side of the square over the map where flakes come in
constexpr float kWindLimit = 0.05f;
constexpr float kDriftStep = 0.00001f;
constexpr int kFlakesPerGroup = 50;    // each group sways on its own slow periods

// rand() / 32767: 0 to 1.
float R() { return rand() * 3.0518509e-5f; }

float Centred(float scale) { return (R() - 0.5f) * scale; }

float Clamp(float v) { return v > kWindLimit ? kWindLimit : v < -kWindLimit ? -kWindLimit : v; }

}  // namespace

CSnowFall::CSnowFall() {
  m_Flakes.reserve(kSnowFlakes);
  for (int i = 0; i < kSnowFlakes; ++i) {
    SnowFlake f;
    f.x = Centred(kSpread);
    f.z = Centred(kSpread);
    f.y = R() * 10.0f + 2.0f;
    f.size = R() * 0.06666667f + 0.06f;
    m_Flakes.push_back(f);
  }
  m_Vertices.resize(6 * kSnowFlakes);
  m_Wind[0] = Centred(0.05f);
  m_Wind[1] = 0.0f;
  m_Wind[2] = Centred(0.05f);
  m_WindDrift[0] = Centred(kDriftStep);
  m_WindDrift[1] = 0.0f;
  m_WindDrift[2] = Centred(kDriftStep);
}

int CSnowFall::Update() {
  for (int i = 0; i < 3; ++i) m_Wind[i] += m_WindDrift[i];
  // The drift is a random walk without bounds; the wind it moves is held within ±0.05.
  m_WindDrift[0] += Centred(kDriftStep);
  m_WindDrift[2] += Centred(kDriftStep);
  m_Wind[0] = Clamp(m_Wind[0]);
  m_Wind[2] = Clamp(m_Wind[2]);
  const double age = m_Age;
  for (int i = 0; i < kSnowFlakes; ++i) {
    SnowFlake& f = m_Flakes[i];
    const int group = i / kFlakesPerGroup;
    f.x -= m_Wind[0];
    f.z -= m_Wind[2];
    f.y -= f.size * 0.5f;
    f.x += static_cast<float>(std::cos(age / (group + 50)) * 0.01);
    f.z += static_cast<float>(std::sin(age / (group + 100)) * 0.01);
    if (f.y < 0.0f) {
      // It comes in again 10 to 15 units high somewhere else, as large as before.
      f.x = Centred(kSpread);
      f.z = Centred(kSpread);
      f.y = R() * 5.0f + 10.0f;
    }
  }
  return 1;
}

int CSnowFall::Draw() {
  // The flake's cell of the atlas.
  EffectVertex quad[4] = {{0, 0, 0, 0xFFFFFFFF, 0.0f, 0.125f},
                          {0, 0, 0, 0xFFFFFFFF, 0.0f, 0.1875f},
                          {0, 0, 0, 0xFFFFFFFF, 0.0625f, 0.125f},
                          {0, 0, 0, 0xFFFFFFFF, 0.0625f, 0.1875f}};
  EffectVertex* out = m_Vertices.data();
  for (const SnowFlake& f : m_Flakes) {
    MakeBillboard(f.x, f.y, f.z, f.size, f.size, 0.0f, quad);
    // Two triangles of a list: corners 0, 1, 2 and 1, 3, 2.
    for (int corner : {0, 1, 2, 1, 3, 2}) *out++ = quad[corner];
  }
  // Alpha blending stays as the device's standing state has it: on.
  SetUnlitSurfaceStates(kEffectVertexFvf, D3DBLEND_ONE, D3DBLEND_ONE, &g_CommonTexture, FALSE);
  g_Device->DrawPrimitiveUP(D3DPT_TRIANGLELIST, 2 * kSnowFlakes, m_Vertices.data(), sizeof(EffectVertex));
  CDirectX9::SafeSetRenderState(D3DRS_LIGHTING, TRUE);
  return 1;
}
