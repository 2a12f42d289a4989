// The map drawing and the translucent parts.
#include "stage/map_drawing.h"

#include <algorithm>
#include <cmath>

#include "common/game_state.h"
#include "common/snow_effect.h"
#include "framework/graphics/directx9.h"
#include "framework/graphics/mesh/d3dx_object.h"
#include "stage/actors/player.h"
#include "stage/stage_base.h"
#include "stage/stage_files.h"

namespace {

constexpr float kQuarterTurn = 1.5707964f;

// The parts drawn in layer 1, through the snow effect where the snow path runs.
bool IsSnowEffectPart(int part) { return part == 24 || part == 25 || part == 28; }

// Places a part's mesh in its cell: turned about y by its quarter turns, then moved to the
// cell's centre.
void PlacePart(CD3DXObject& mesh, const MapCell& cell, float cx, float cz) {
  D3DXMATRIX world;
  D3DXMatrixTranslation(&world, cx, 0.0f, cz);
  if (cell.rot != 0) {
    D3DXMATRIX turn;
    D3DXMatrixRotationY(&turn, static_cast<float>(cell.rot) * kQuarterTurn);
    world = turn * world;
  }
  *mesh.GetMatrix() = world;
  mesh.Update();
}

}  // namespace

float PartFadeAlpha(float playerX, float playerZ, float cellX, float cellZ) {
  const float dx = std::fabs(playerX - cellX);
  const float dz = std::fabs(playerZ - cellZ);
  const float alpha = 1.0f - 1.0f / (0.5f * std::sqrt(36.0f * dx * dx + dz * dz) + 1.0f);
  return std::clamp(alpha, 0.0f, 1.0f);
}

CAlphaMesh::CAlphaMesh() { D3DXMatrixIdentity(&m_World); }

CAlphaMesh::~CAlphaMesh() = default;

void CAlphaMesh::Set(const std::shared_ptr<CD3DXObject>& mesh) {
  m_Mesh = mesh;
  m_World = *mesh->GetMatrix();
  m_Layer = 1;
  m_Translucent = true;
  m_Set = true;
  // The view-space depth of the part's origin.
  const D3DXMATRIX& view = *CDirectX9::GetViewMatrix();
  m_DepthKey = m_World._41 * view._13 + m_World._42 * view._23 + m_World._43 * view._33 + view._43;
}

void CAlphaMesh::SetWithColor(const std::shared_ptr<CD3DXObject>& mesh, float alpha, bool noCull) {
  Set(mesh);
  m_Layer = 0;
  m_Alpha = alpha;
  m_NoCull = noCull;
}

int CAlphaMesh::Draw() {
  if (!m_Set) return 0;
  if (m_Layer == 0) {
    if (m_Alpha < 0.999f) {
      CDirectX9::SafeSetRenderState(D3DRS_ZWRITEENABLE, FALSE);
      CDirectX9::SafeSetRenderState(D3DRS_CULLMODE, m_NoCull ? D3DCULL_NONE : D3DCULL_CCW);
    } else {
      // Fully opaque translucent-flagged parts hide what lies behind, except from high above.
      CDirectX9::SafeSetRenderState(D3DRS_ZWRITEENABLE, g_ViewMode == 1 ? FALSE : TRUE);
      CDirectX9::SafeSetRenderState(D3DRS_CULLMODE, D3DCULL_NONE);
    }
    m_Mesh->SetAlpha(m_Alpha);
  } else {
    CDirectX9::SafeSetRenderState(D3DRS_ZENABLE, TRUE);
    CDirectX9::SafeSetRenderState(D3DRS_ZWRITEENABLE, FALSE);
    CDirectX9::SafeSetRenderState(D3DRS_ALPHABLENDENABLE, TRUE);
    CDirectX9::SafeSetRenderState(D3DRS_SRCBLEND, D3DBLEND_SRCALPHA);
    CDirectX9::SafeSetRenderState(D3DRS_DESTBLEND, D3DBLEND_INVSRCALPHA);
    CDirectX9::SafeSetRenderState(D3DRS_CULLMODE, D3DCULL_NONE);
    // The snow effect reads the layer drawn so far through its own texture; without the effect
    // the part shows its material alone.
    if (g_PresentParams.AutoDepthStencilFormat == D3DFMT_D24S8 && g_SnowEffect) {
      const D3DXMATRIX worldView = m_World * *CDirectX9::GetViewMatrix();
      const D3DXMATRIX worldViewProjection = worldView * *CDirectX9::GetProjectionMatrix();
      g_SnowEffect->SetMatrix(g_hWorldViewProjection, &worldViewProjection);
      g_SnowEffect->SetMatrix(g_hWorldView, &worldView);
    } else {
      CDirectX9::SafeSetTexture(0, nullptr);
    }
  }
  *m_Mesh->GetMatrix() = m_World;
  m_Mesh->Update();
  m_Mesh->Render();
  m_Set = false;
  m_Layer = 0;
  return 1;
}

int CStageBase::Draw() {
  DrawMap(m_Player->m_X, m_Player->m_Z);
  return 1;
}

void CStageBase::DrawMap(float playerX, float playerZ) {
  CDirectX9::SafeSetRenderState(D3DRS_LIGHTING, TRUE);
  CDirectX9::SafeSetRenderState(D3DRS_ZWRITEENABLE, TRUE);
  std::size_t used = 0;
  for (int row = kMapSize - 1; row >= 0; --row) {
    for (int col = 0; col < kMapSize; ++col) {
      const MapCell& cell = g_MapGrid[row][col];
      if (cell.part == kPartNone || cell.part == kPartHidden) continue;
      const std::shared_ptr<CD3DXObject>& mesh = g_PartMeshes[cell.part];
      if (!mesh) continue;  // a part whose mesh never loaded
      const PartStatus& status = g_PartStatus[cell.part];
      const float cx = CellCentreX(col), cz = CellCentreZ(row);
      PlacePart(*mesh, cell, cx, cz);
      if (!mesh->IsVisible()) continue;

      // In view mode 0 the parts between the camera and the player fade out.
      float alpha = 1.0f;
      if (g_ViewMode == 0 && status.fade && cz + 1.0f < playerZ) alpha = PartFadeAlpha(playerX, playerZ, cx, cz);

      if (alpha < 1.0f || status.translucent) {
        if (used == m_AlphaMeshes.size()) m_AlphaMeshes.push_back(new CAlphaMesh());
        CAlphaMesh* pooled = m_AlphaMeshes[used++];
        if (IsSnowEffectPart(cell.part)) pooled->Set(mesh);
        else pooled->SetWithColor(mesh, alpha, status.noCullWhenTranslucent != 0);
        continue;
      }
      mesh->SetAlpha(1.0f);
      CDirectX9::SafeSetRenderState(D3DRS_CULLMODE, status.cull ? D3DCULL_CCW : D3DCULL_NONE);
      mesh->Render();
    }
  }
}
