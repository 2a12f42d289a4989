// Stage 1's map parts as its real part table has them: the base's walls and pedestal fade out of
// the way of the view from behind at the start, and a part turned on the map is drawn turned.
#include <gtest/gtest.h>

#include <cmath>

#include "framework/graphics/directx9.h"
#include "framework/graphics/mesh/d3dx_object.h"
#include "stage/actors/player.h"
#include "stage/map_drawing.h"
#include "stage/stage_play_fixture.h"

namespace {

constexpr int kBaseGuardWall = 6;
constexpr int kBrokenGuardWall = 7;

class MapPartsView : public StageOneOnDevice {
 protected:
  // The map's parts set up as a frame's draw does, from the camera of the view mode, after the
  // translucent parts of the frame before have been drawn.
  void DrawMapFrom(int viewMode) {
    g_ViewMode = viewMode;
    Tick();
    ASSERT_TRUE(g_DirectX9.BeginRender());
    for (CAlphaMesh* mesh : stage_->m_AlphaMeshes) mesh->Draw();
    stage_->DrawMap(stage_->m_Player->m_X, stage_->m_Player->m_Z);
    g_DirectX9.EndRender();
  }

  // The pool entry set up this frame for the cell, or null when the cell was drawn opaque.
  const CAlphaMesh* PooledAt(int row, int col) const {
    for (const CAlphaMesh* mesh : stage_->m_AlphaMeshes)
      if (mesh->m_Set && mesh->m_World._41 == CellCentreX(col) && mesh->m_World._43 == CellCentreZ(row)) return mesh;
    return nullptr;
  }
};

TEST_F(MapPartsView, TheBaseFadesBetweenTheCameraAndThePlayerAtTheStart) {
  for (int part : {kBaseGuardWall, kBrokenGuardWall, kPartBase}) EXPECT_EQ(g_PartStatus[part].fade, 1) << part;
  const float px = stage_->m_Player->m_X, pz = stage_->m_Player->m_Z;
  ASSERT_FLOAT_EQ(pz, -12.0f);
  struct Cell {
    int row, col, part;
  };
  // The guard walls in front of the pedestal and at its sides, and the pedestal.
  const Cell base[] = {{16, 8, kBaseGuardWall}, {16, 9, kBaseGuardWall}, {16, 10, kBaseGuardWall},
                       {17, 8, kBaseGuardWall}, {17, 9, kPartBase},      {17, 10, kBaseGuardWall}};
  DrawMapFrom(0);
  for (const Cell& c : base) {
    ASSERT_EQ(g_MapGrid[c.row][c.col].part, c.part) << c.row << "," << c.col;
    const CAlphaMesh* pooled = PooledAt(c.row, c.col);
    ASSERT_NE(pooled, nullptr) << c.row << "," << c.col << " stays opaque";
    EXPECT_NEAR(pooled->m_Alpha, PartFadeAlpha(px, pz, CellCentreX(c.col), CellCentreZ(c.row)), 1e-6f);
    EXPECT_LT(pooled->m_Alpha, 0.9f);
  }
  // Straight in front of the player the wall is half see-through.
  EXPECT_NEAR(PooledAt(16, 9)->m_Alpha, 0.5f, 1e-6f);
  // From high above nothing fades.
  DrawMapFrom(1);
  for (const Cell& c : base) EXPECT_EQ(PooledAt(c.row, c.col), nullptr) << c.row << "," << c.col;
}

TEST_F(MapPartsView, APartTurnedOnTheMapIsDrawnTurned) {
  for (auto& row : g_MapGrid)
    for (MapCell& cell : row) cell = MapCell{0, 0};
  constexpr int kRow = 12, kCol = 11;
  const std::shared_ptr<CD3DXObject>& mesh = g_PartMeshes[kBaseGuardWall];
  ASSERT_NE(mesh, nullptr);
  for (int rot = 0; rot < 4; ++rot) {
    g_MapGrid[kRow][kCol] = MapCell{kBaseGuardWall, rot};
    DrawMapFrom(1);  // opaque: drawn at once, its mesh placed for it
    const D3DXMATRIX& world = *mesh->GetMatrix();
    const float turn = static_cast<float>(rot) * 1.5707964f;
    // A turn about y carries the part's x axis to (cos, 0, -sin).
    EXPECT_NEAR(world._11, std::cos(turn), 1e-5f) << rot;
    EXPECT_NEAR(world._13, -std::sin(turn), 1e-5f) << rot;
    EXPECT_NEAR(world._22, 1.0f, 1e-6f) << rot;
    EXPECT_FLOAT_EQ(world._41, CellCentreX(kCol)) << rot;
    EXPECT_FLOAT_EQ(world._43, CellCentreZ(kRow)) << rot;
  }
}

}  // namespace
