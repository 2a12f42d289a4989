// The snow field.
#include "stage/effects/snow_field.h"

#include <algorithm>
#include <cstdlib>
#include <memory>

#include <d3dx9.h>

#include "common/game_state.h"
#include "framework/graphics/directx9.h"
#include "framework/graphics/mesh/d3dx_object.h"
#include "framework/graphics/screen_quad.h"
#include "framework/graphics/virtual_screen.h"
#include "stage/effects/billboard.h"
#include "stage/effects/height_grid.h"
#include "stage/effects/noise.h"
#include "stage/effects/world_draw.h"

namespace {

constexpr float kSpacing = 0.25f;  // the grid spans -17..+17 in x and z
constexpr float kHalfSpan = 17.0f;
constexpr float kPointOrigin = 17.125f;  // half a spacing out: the nearest point, not the cell
constexpr float kRecoveryPerFrame = 0.001f;
constexpr DWORD kSnowVertexFvf = D3DFVF_XYZ | D3DFVF_NORMAL | D3DFVF_DIFFUSE;
constexpr D3DCOLOR kShadowColour = 0x30000000;  // black at alpha 48

// The rest height of a grid point: gradient noise with one lattice step every 11 columns and 9
// rows, lifted and halved, never below 0 (about 0 to 0.6).
float RestHeightAt(int row, int col) {
  const float at[2] = {col / 11.0f, row / 9.0f};
  const float h = static_cast<float>((Noise2D(at) + 0.5) * 0.5);
  return h < 0.0f ? 0.0f : h;
}

void CopyNormal(SnowVertex& to, const SnowVertex& from) {
  to.nx = from.nx;
  to.ny = from.ny;
  to.nz = from.nz;
}

}  // namespace

CSnowField::CSnowField(bool recover) : m_Recover(recover) {
  try {
    if (g_StencilEffectOn) {
      m_Vertices.resize(kSnowVertices);
      m_RestHeights.resize(kSnowVertices);
      for (int row = 0; row < kSnowGrid; ++row) {
        for (int col = 0; col < kSnowGrid; ++col) {
          const int k = row * kSnowGrid + col;
          m_RestHeights[k] = RestHeightAt(row, col);
          m_Vertices[k] = SnowVertex{kSpacing * col - kHalfSpan, m_RestHeights[k], kHalfSpan - kSpacing * row,
                                     0.0f, 0.0f, 0.0f, 0xFFFFFFFF};
        }
      }
      m_Indices.resize(kSnowIndices);
      BuildSerpentineStrip(kSnowGrid, m_Indices.data());
      auto mesh = std::make_unique<CD3DXObject>();
      mesh->Load(".\\data\\xfile\\shadow.x");
      m_ShadowMesh = mesh.release();
    }
    CDirectX9::CreateTexture(".\\data\\graphics\\snowfield.bmp", &m_SnowTexture);
  } catch (...) {
    // The destructor does not run for a field that could not be built: the shadow mesh and the
    // picture's handle (which holds the failed load's entry) go here, and marked dead, the field
    // leaves the list without being reported as a live character deleted.
    ReleaseParts();
    m_Life = 0;
    throw;
  }
}

CSnowField::~CSnowField() { ReleaseParts(); }

void CSnowField::ReleaseParts() {
  if (m_ShadowMesh) {
    m_ShadowMesh->Release();
    delete m_ShadowMesh;
    m_ShadowMesh = nullptr;
  }
  CDirectX9::ReleaseTexture(&m_SnowTexture);
}

int CSnowField::PointOf(float x, float z) const {
  if (m_Vertices.empty()) return -1;
  return GridPointOf(x, z, kPointOrigin, 4.0f, kSnowGrid);
}

void CSnowField::MarkRowsChanged(int first, int last) {
  m_ChangedFirstRow = std::min(m_ChangedFirstRow, first);
  m_ChangedLastRow = std::max(m_ChangedLastRow, last);
}

int CSnowField::Update() {
  if (!g_StencilEffectOn || !m_Recover) return 1;
  for (int row = 0; row < kSnowGrid; ++row) {
    bool changed = false;
    for (int k = row * kSnowGrid; k < (row + 1) * kSnowGrid; ++k) {
      const float rest = m_RestHeights[k];
      float& y = m_Vertices[k].y;
      if (y == rest) continue;
      y = std::min(y + kRecoveryPerFrame, rest);
      changed = true;
    }
    if (changed) MarkRowsChanged(row, row);
  }
  return 1;
}

void CSnowField::Dent(float x, float z) {
  const int k = PointOf(x, z);
  if (k < 0) return;
  const int row = k / kSnowGrid, col = k % kSnowGrid;
  for (int dr = -1; dr <= 1; ++dr) {
    for (int dc = -1; dc <= 1; ++dc) {
      // Neighbours off the grid are left out rather than wrapped into the next row.
      const int r = row + dr, c = col + dc;
      if (r < 0 || r >= kSnowGrid || c < 0 || c >= kSnowGrid) continue;
      // The centre drops to 0, the sides keep 0.375..0.5 of their height, the corners 0.75..1.
      m_Vertices[r * kSnowGrid + c].y *= (0.75f + rand() * 7.629627e-6f) * (dc * dc + dr * dr) * 0.5f;
    }
  }
  MarkRowsChanged(std::max(row - 1, 0), std::min(row + 1, kSnowGrid - 1));
}

void CSnowField::AddShadowCaster(float x, float z) {
  for (const D3DVECTOR& c : m_ShadowCasters)
    if (c.x == x && c.y == 0.0f && c.z == z) return;
  m_ShadowCasters.push_back(D3DVECTOR{x, 0.0f, z});
}

float CSnowField::GetHeight(float x, float z) const {
  const int k = PointOf(x, z);
  return k < 0 ? 0.0f : m_Vertices[k].y;
}

void CSnowField::SetHeight(float x, float z, float h) {
  const int k = PointOf(x, z);
  if (k < 0) return;
  m_Vertices[k].y = h;
  MarkRowsChanged(k / kSnowGrid, k / kSnowGrid);
}

void CSnowField::SetRestHeight(float x, float z, float h) {
  const int k = PointOf(x, z);
  if (k >= 0) m_RestHeights[k] = h;
}

void CSnowField::UpdateNormals() {
  if (m_ChangedFirstRow > m_ChangedLastRow) return;
  // An interior normal reads the rows above and below; the outer rows and columns copy their
  // inner neighbours.
  const int first = std::max(m_ChangedFirstRow - 1, 1), last = std::min(m_ChangedLastRow + 1, kSnowGrid - 2);
  constexpr float kStep = 2.0f * kSpacing;  // between the two neighbours a normal is taken across
  for (int row = first; row <= last; ++row) {
    SnowVertex* line = &m_Vertices[row * kSnowGrid];
    for (int col = 1; col < kSnowGrid - 1; ++col) {
      // (point above − point below) × (right − left), unnormalised: length 0.25 on flat snow.
      const float across = line[col + 1].y - line[col - 1].y;
      const float along = line[col - kSnowGrid].y - line[col + kSnowGrid].y;
      line[col].nx = -kStep * across;
      line[col].ny = kStep * kStep;
      line[col].nz = -kStep * along;
    }
    CopyNormal(line[0], line[1]);
    CopyNormal(line[kSnowGrid - 1], line[kSnowGrid - 2]);
  }
  if (first == 1)
    for (int col = 0; col < kSnowGrid; ++col) CopyNormal(m_Vertices[col], m_Vertices[kSnowGrid + col]);
  if (last == kSnowGrid - 2) {
    SnowVertex* inner = &m_Vertices[(kSnowGrid - 2) * kSnowGrid];
    for (int col = 0; col < kSnowGrid; ++col) CopyNormal(inner[kSnowGrid + col], inner[col]);
  }
  m_ChangedFirstRow = kSnowGrid;
  m_ChangedLastRow = -1;
}

int CSnowField::Draw() {
  // The plane: 100 × 100 just under the ground, the picture repeated 8 times each way.
  EffectVertex plane[4];
  MakeGroundQuad(plane, 0.0f, 0.0f, 50.0f, -0.01f, 0xFFFFFFFF, 0.0f, 0.0f, 8.0f);
  SetUnlitSurfaceStates(kEffectVertexFvf, D3DBLEND_SRCALPHA, D3DBLEND_INVSRCALPHA, &m_SnowTexture, TRUE);
  CDirectX9::SafeSetRenderState(D3DRS_ZENABLE, TRUE);
  g_Device->DrawPrimitiveUP(D3DPT_TRIANGLESTRIP, 2, plane, sizeof(EffectVertex));
  CDirectX9::SafeSetRenderState(D3DRS_LIGHTING, TRUE);
  if (g_StencilEffectOn) {
    UpdateNormals();
    DrawHeightField();
    if (g_PresentParams.AutoDepthStencilFormat == D3DFMT_D24S8) DrawShadowVolumes();
    m_ShadowCasters.clear();
  }
  return 1;
}

void CSnowField::DrawHeightField() {
  SetWorldIdentity(kSnowVertexFvf);
  CDirectX9::SafeSetRenderState(D3DRS_SRCBLEND, D3DBLEND_SRCALPHA);
  CDirectX9::SafeSetRenderState(D3DRS_DESTBLEND, D3DBLEND_INVSRCALPHA);
  CDirectX9::SafeSetRenderState(D3DRS_ALPHABLENDENABLE, FALSE);
  CDirectX9::SafeSetTexture(0, nullptr);
  CDirectX9::SafeSetRenderState(D3DRS_ZWRITEENABLE, TRUE);
  const D3DMATERIAL9 kept = CDirectX9::GetCachedMaterial();
  CDirectX9::SafeSetRenderState(D3DRS_CULLMODE, D3DCULL_CCW);
  // White snow, shaded by the stage's light and ambient.
  D3DMATERIAL9 snow = {};
  snow.Diffuse = snow.Ambient = D3DCOLORVALUE{1.0f, 1.0f, 1.0f, 1.0f};
  snow.Power = 1.0f;
  CDirectX9::SafeSetMaterial(&snow);
  CDirectX9::SafeSetRenderState(D3DRS_LIGHTING, TRUE);
  g_Device->DrawIndexedPrimitiveUP(D3DPT_TRIANGLESTRIP, 0, kSnowVertices, kSnowIndices - 2, m_Indices.data(),
                                   D3DFMT_INDEX16, m_Vertices.data(), sizeof(SnowVertex));
  CDirectX9::SafeSetMaterial(&kept);
}

// Depth-pass stencil volumes: the front faces in front of the scene count up, the back faces in
// front of it count down, so every pixel whose visible surface lies inside a volume keeps a count
// of one or more and is darkened once, however many volumes overlap there.
void CSnowField::DrawShadowVolumes() {
  CDirectX9::SafeSetRenderState(D3DRS_ZWRITEENABLE, FALSE);
  CDirectX9::SafeSetRenderState(D3DRS_STENCILENABLE, TRUE);
  CDirectX9::SafeSetRenderState(D3DRS_STENCILFUNC, D3DCMP_ALWAYS);
  CDirectX9::SafeSetRenderState(D3DRS_STENCILFAIL, D3DSTENCILOP_KEEP);
  CDirectX9::SafeSetRenderState(D3DRS_STENCILZFAIL, D3DSTENCILOP_KEEP);
  CDirectX9::SafeSetRenderState(D3DRS_STENCILREF, 1);
  CDirectX9::SafeSetRenderState(D3DRS_STENCILMASK, 0xFFFFFFFF);
  CDirectX9::SafeSetRenderState(D3DRS_STENCILWRITEMASK, 0xFFFFFFFF);
  CDirectX9::SafeSetRenderState(D3DRS_ALPHABLENDENABLE, TRUE);
  // Blended as (zero, one) the volumes leave the picture as it is and only count.
  m_ShadowMesh->SetBlend(D3DBLEND_ZERO, D3DBLEND_ONE);
  DrawShadowPass(D3DCULL_CCW, D3DSTENCILOP_INCR);
  DrawShadowPass(D3DCULL_CW, D3DSTENCILOP_DECR);

  CDirectX9::SafeSetRenderState(D3DRS_CULLMODE, D3DCULL_CCW);
  CDirectX9::SafeSetRenderState(D3DRS_ZENABLE, FALSE);
  CDirectX9::SafeSetRenderState(D3DRS_SRCBLEND, D3DBLEND_SRCALPHA);
  CDirectX9::SafeSetRenderState(D3DRS_DESTBLEND, D3DBLEND_INVSRCALPHA);
  CDirectX9::SafeSetTexture(0, nullptr);
  g_Device->SetFVF(kScreenVertexFvf);
  CDirectX9::SafeSetRenderState(D3DRS_STENCILREF, 1);
  CDirectX9::SafeSetRenderState(D3DRS_STENCILFUNC, D3DCMP_LESSEQUAL);
  CDirectX9::SafeSetRenderState(D3DRS_STENCILPASS, D3DSTENCILOP_KEEP);
  // The darkening covers the whole target: the screen, or the square scene texture of the snow
  // render path, which a 640 × 480 quad would leave undarkened along its bottom.
  D3DVIEWPORT9 viewport = {};
  g_Device->GetViewport(&viewport);
  const float scale = VirtualScreenScale();
  ScreenVertex quad[4];
  MakeQuad(quad, ScreenRect{0.0f, 0.0f, viewport.Width / scale, viewport.Height / scale}, kShadowColour);
  DrawPrimitiveUP20(D3DPT_TRIANGLESTRIP, 2, quad, sizeof(ScreenVertex));
  CDirectX9::SafeSetRenderState(D3DRS_ZENABLE, TRUE);
  CDirectX9::SafeSetRenderState(D3DRS_ZWRITEENABLE, TRUE);
  CDirectX9::SafeSetRenderState(D3DRS_STENCILENABLE, FALSE);
}

void CSnowField::DrawShadowPass(D3DCULL cullMode, D3DSTENCILOP stencilPass) {
  CDirectX9::SafeSetRenderState(D3DRS_CULLMODE, cullMode);
  CDirectX9::SafeSetRenderState(D3DRS_STENCILPASS, stencilPass);
  for (const D3DVECTOR& c : m_ShadowCasters) {
    D3DXMatrixTranslation(m_ShadowMesh->GetMatrix(), c.x, c.y, c.z);
    m_ShadowMesh->Update();
    m_ShadowMesh->Render();
  }
}
