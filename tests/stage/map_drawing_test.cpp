// The map drawing on stage 1's meshes: which parts fade between the camera and the player, how
// the translucent parts go through the pool of CAlphaMesh characters and the states they draw
// with.
#include <gtest/gtest.h>

#include "framework/graphics/directx9.h"
#include "framework/graphics/mesh/d3dx_object.h"
#include "framework/graphics/safe_texture.h"
#include "stage/actors/player.h"
#include "stage/map_drawing.h"
#include "stage/stage_play_fixture.h"

namespace {

constexpr int kWall = kPartBaseWall;  // stage 1 holds its mesh
constexpr int kSnowPart = 24;

class MapDrawing : public StageOneOnDevice {
 protected:
  void SetUp() override {
    StageOneOnDevice::SetUp();
    if (HasFatalFailure()) return;
    EmptySpawnList();
    for (auto& row : g_MapGrid)
      for (MapCell& cell : row) cell = MapCell{0, 0};
    g_PartStatus[kWall] = PartStatus{kPartSolid, 0, 1, 1, 0, 0, 0, 0, 1500};  // fades, culls
    stage_->m_Player->m_X = 0.0f;
    stage_->m_Player->m_Z = -12.0f;
  }

  // Places the camera of the view mode, then sets up the map's parts as a frame's draw does.
  void DrawMapFrom(int viewMode) {
    g_ViewMode = viewMode;
    Tick();
    ASSERT_TRUE(g_DirectX9.BeginRender());
    stage_->DrawMap(stage_->m_Player->m_X, stage_->m_Player->m_Z);
    g_DirectX9.EndRender();
  }

  int SetEntries() const {
    int n = 0;
    for (const CAlphaMesh* mesh : stage_->m_AlphaMeshes) n += mesh->m_Set ? 1 : 0;
    return n;
  }
};

}  // namespace

TEST(PartFade, RisesSixTimesFasterAcrossTheColumnsThanAlongTheRows) {
  EXPECT_NEAR(PartFadeAlpha(0.0f, -12.0f, 0.0f, -15.0f), 0.6f, 1e-6f);   // 3 straight south
  EXPECT_NEAR(PartFadeAlpha(0.0f, -12.0f, 1.0f, -12.0f), 0.75f, 1e-6f);  // 1 aside counts as 6
  EXPECT_FLOAT_EQ(PartFadeAlpha(2.0f, 2.0f, 2.0f, 2.0f), 0.0f);
  EXPECT_LE(PartFadeAlpha(0.0f, 0.0f, 1e20f, 1e20f), 1.0f);
}

TEST_F(MapDrawing, OnlyInViewModeZeroDoFadingPartsNearerTheCameraThanThePlayerFade) {
  g_MapGrid[16][9].part = kWall;  // z -14, between the camera and the player
  g_MapGrid[15][8].part = kWall;  // z -12, the player's own row: stays
  g_MapGrid[13][9].part = kWall;  // z -8, beyond the player
  for (int view : {0, 1, 2}) {
    DrawMapFrom(view);
    ASSERT_EQ(SetEntries(), view == 0 ? 1 : 0) << view;
    if (view == 0) {
      EXPECT_NEAR(stage_->m_AlphaMeshes[0]->m_Alpha, PartFadeAlpha(0.0f, -12.0f, 0.0f, -14.0f), 1e-6f);
      EXPECT_EQ(stage_->m_AlphaMeshes[0]->m_Layer, 0);
      EXPECT_TRUE(stage_->m_AlphaMeshes[0]->m_Translucent);
      EXPECT_EQ(stage_->m_AlphaMeshes[0]->Draw(), 1);  // consumes the set-up
    }
  }
}

TEST_F(MapDrawing, TranslucentPartsDrawThroughThePoolWhoseSpareEntriesDrawNothing) {
  g_PartStatus[kWall].translucent = 1;
  const int cols[5] = {5, 7, 9, 11, 13};
  for (int col : cols) g_MapGrid[12][col].part = kWall;
  DrawMapFrom(1);
  ASSERT_EQ(stage_->m_AlphaMeshes.size(), 5u);
  EXPECT_EQ(SetEntries(), 5);
  for (CAlphaMesh* mesh : stage_->m_AlphaMeshes) EXPECT_EQ(mesh->Draw(), 1);
  g_MapGrid[12][5].part = g_MapGrid[12][13].part = 0;
  DrawMapFrom(1);
  EXPECT_EQ(stage_->m_AlphaMeshes.size(), 5u);  // kept, not grown
  EXPECT_EQ(SetEntries(), 3);
  EXPECT_EQ(stage_->m_AlphaMeshes[3]->Draw(), 0);
  EXPECT_EQ(stage_->m_AlphaMeshes[4]->Draw(), 0);
  // Far parts sort before near ones.
  EXPECT_GT(stage_->m_AlphaMeshes[0]->m_DepthKey, 0.0f);
}

TEST_F(MapDrawing, TranslucentPartsDrawWithTheStatesOfTheirAlphaAndViewMode) {
  struct Case {
    int view;
    bool translucent, noCull;
    int row;  // 16 fades in view mode 0
    DWORD zWrite, cull;
  };
  const Case cases[] = {
      {0, true, false, 12, TRUE, D3DCULL_NONE},   // whole: hides what is behind it
      {1, true, false, 12, FALSE, D3DCULL_NONE},  // from high above: no z writes
      {0, false, false, 16, FALSE, D3DCULL_CCW},  // fading
      {0, false, true, 16, FALSE, D3DCULL_NONE},  // fading, back faces too
  };
  for (const Case& c : cases) {
    for (auto& row : g_MapGrid)
      for (MapCell& cell : row) cell.part = 0;
    g_PartStatus[kWall].translucent = c.translucent ? 1 : 0;
    g_PartStatus[kWall].noCullWhenTranslucent = c.noCull ? 1 : 0;
    g_MapGrid[c.row][9].part = kWall;
    DrawMapFrom(c.view);
    ASSERT_EQ(SetEntries(), 1) << c.view << "/" << c.row;
    ASSERT_TRUE(g_DirectX9.BeginRender());
    EXPECT_EQ(stage_->m_AlphaMeshes[0]->Draw(), 1);
    g_DirectX9.EndRender();
    EXPECT_EQ(CDirectX9::GetCachedRenderState(D3DRS_ZWRITEENABLE), c.zWrite) << c.view << "/" << c.row;
    EXPECT_EQ(CDirectX9::GetCachedRenderState(D3DRS_CULLMODE), c.cull) << c.view << "/" << c.row;
  }
}

TEST_F(MapDrawing, SnowEffectPartsDrawInLayerOneWithoutATextureWhereNoEffectRuns) {
  auto mesh = std::make_shared<CD3DXObject>();
  mesh->Load(".\\data\\xfile\\mapparts\\parts024.x");
  mesh->m_NoTexture = true;
  g_PartMeshes[kSnowPart] = mesh;
  g_PartStatus[kSnowPart] = PartStatus{kPartSolid, 0, 0, 0, 1, 1, 0, 0, 1100};
  g_MapGrid[12][9].part = kSnowPart;
  DrawMapFrom(0);
  ASSERT_EQ(SetEntries(), 1);
  CAlphaMesh* pooled = stage_->m_AlphaMeshes[0];
  EXPECT_EQ(pooled->m_Layer, 1);
  ASSERT_TRUE(g_DirectX9.BeginRender());
  CDirectX9::SafeSetTexture(0, &g_CommonTexture);
  EXPECT_EQ(pooled->Draw(), 1);
  g_DirectX9.EndRender();
  EXPECT_EQ(g_BoundTextures[0].entry, nullptr);
  EXPECT_EQ(CDirectX9::GetCachedRenderState(D3DRS_ZWRITEENABLE), static_cast<DWORD>(FALSE));
  EXPECT_EQ(CDirectX9::GetCachedRenderState(D3DRS_SRCBLEND), static_cast<DWORD>(D3DBLEND_SRCALPHA));
  EXPECT_EQ(pooled->m_Layer, 0);
}
