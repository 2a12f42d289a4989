// The snow field on the real device: rest heights from noise, footprints and where they land,
// snow filling them up again, the cap over part 27, the shadow casters, and the pictures of the
// stencil shadows and of the plain plane without the option.
#include <gtest/gtest.h>

#include <algorithm>

#include "stage/effects/snow_field.h"
#include "stage/environment_fixture.h"
#include "stage/stage_files.h"
#include "stage/stages/snow_stages.h"

namespace {

class SnowFieldTest : public EnvironmentOnDevice {
 protected:
  void SetUp() override {
    EnvironmentOnDevice::SetUp();
    // As the snow stages do: the shadow counts start from 0 in every frame.
    ClearParam clear;
    clear.Flags = D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER | D3DCLEAR_STENCIL;
    CDirectX9::SetClearParam(clear);
  }
  void TearDown() override {
    CDirectX9::SetClearParam(ClearParam{});
    g_StencilEffectOn = true;
    for (auto& row : g_MapGrid)
      for (MapCell& cell : row) cell = MapCell{0, 0};
    EnvironmentOnDevice::TearDown();
  }

  static int Point(int row, int col) { return row * kSnowGrid + col; }
  // The world position of a grid point.
  static float X(int col) { return 0.25f * col - 17.0f; }
  static float Z(int row) { return 17.0f - 0.25f * row; }

  // Looking straight down on the middle of the field.
  static void LookDown() { LookFrom(D3DXVECTOR3(0.0f, 12.0f, -0.01f), D3DXVECTOR3(0.0f, 0.0f, 0.0f)); }
};

}  // namespace

TEST_F(SnowFieldTest, RestHeightsComeFromNoiseAndTheVerticesStandOnThem) {
  auto* snow = new CSnowField(false);
  ASSERT_EQ(snow->m_Vertices.size(), static_cast<size_t>(kSnowVertices));
  float lowest = 1.0f, highest = 0.0f;
  for (int k = 0; k < kSnowVertices; ++k) {
    ASSERT_EQ(snow->m_Vertices[k].y, snow->m_RestHeights[k]);
    lowest = std::min(lowest, snow->m_RestHeights[k]);
    highest = std::max(highest, snow->m_RestHeights[k]);
  }
  EXPECT_EQ(lowest, 0.0f);
  EXPECT_GT(highest, 0.3f);
  EXPECT_LT(highest, 0.7f);
  // The noise is 0 at its lattice points: every 11th column of every 9th row.
  EXPECT_FLOAT_EQ(snow->m_RestHeights[Point(9, 11)], 0.25f);
  EXPECT_FLOAT_EQ(snow->m_Vertices[Point(136, 136)].x, 17.0f);
  EXPECT_FLOAT_EQ(snow->m_Vertices[Point(136, 136)].z, -17.0f);
  EXPECT_EQ(snow->m_Indices.size(), static_cast<size_t>(kSnowIndices));
  EXPECT_EQ(*std::max_element(snow->m_Indices.begin(), snow->m_Indices.end()), kSnowVertices - 1);
}

TEST_F(SnowFieldTest, AFootprintPressesTheNearestPointAndItsNeighboursOnTheGridOnly) {
  auto* snow = new CSnowField(false);
  for (float& h : snow->m_RestHeights) h = 0.4f;
  struct Case { float x, z; int row, col; };
  const Case cases[] = {
      {X(60) + 0.1f, Z(70) - 0.1f, 70, 60},  // the nearest point, not the cell's corner
      {X(60) + 0.13f, Z(70), 70, 61},
      {X(0), Z(40), 40, 0},                 // the left edge: nothing wraps into the row above
      {X(136), Z(136), 136, 136},           // the near right corner: nothing past the arrays
      {-17.5f, 0.0f, -1, -1},               // off the grid: nothing
      {18.0f, 0.0f, -1, -1},
      {0.0f, -18.0f, -1, -1},
  };
  for (const Case& c : cases) {
    for (int k = 0; k < kSnowVertices; ++k) snow->m_Vertices[k].y = 0.4f;
    snow->Dent(c.x, c.z);
    for (int row = 0; row < kSnowGrid; ++row) {
      for (int col = 0; col < kSnowGrid; ++col) {
        const float y = snow->m_Vertices[Point(row, col)].y;
        const int dr = c.row < 0 ? 9 : std::abs(row - c.row), dc = c.row < 0 ? 9 : std::abs(col - c.col);
        if (dr > 1 || dc > 1) {
          ASSERT_EQ(y, 0.4f) << c.x << ", " << c.z << " at " << row << ", " << col;
        } else if (dr + dc == 0) {
          EXPECT_EQ(y, 0.0f);
        } else if (dr + dc == 1) {
          EXPECT_GE(y, 0.4f * 0.375f);
          EXPECT_LE(y, 0.4f * 0.5f);
        } else {
          EXPECT_GE(y, 0.4f * 0.75f);
          EXPECT_LE(y, 0.4f);
        }
      }
    }
  }
}

TEST_F(SnowFieldTest, FootprintsFillUpAgainOnlyWhenTheFieldRecovers) {
  for (bool recover : {false, true}) {
    auto* snow = new CSnowField(recover);
    const int k = Point(68, 68);
    snow->m_RestHeights[k] = 0.0105f;
    snow->Dent(X(68), Z(68));
    ASSERT_EQ(snow->m_Vertices[k].y, 0.0f);
    g_CharacterSystem->UpdateAll();
    EXPECT_FLOAT_EQ(snow->m_Vertices[k].y, recover ? 0.001f : 0.0f);
    for (int i = 0; i < 20; ++i) g_CharacterSystem->UpdateAll();
    EXPECT_FLOAT_EQ(snow->m_Vertices[k].y, recover ? 0.0105f : 0.0f) << "no higher than its rest height";
    // Snow set above its rest height goes back down at once.
    snow->SetHeight(X(68), Z(68), 0.5f);
    g_CharacterSystem->UpdateAll();
    EXPECT_FLOAT_EQ(snow->m_Vertices[k].y, recover ? 0.0105f : 0.5f);
    snow->Kill();
    g_CharacterSystem->Sweep();
  }
}

TEST_F(SnowFieldTest, TheSnowIsCappedOverAndAroundPart27ForGood) {
  auto* snow = new CSnowField(true);
  for (int k = 0; k < kSnowVertices; ++k) snow->m_Vertices[k].y = snow->m_RestHeights[k] = 0.5f;
  g_MapGrid[9][9].part = kPartSnowCap;  // the cell around the origin: -1..1 in x and z
  CSnowStage::CapSnow(*snow);
  for (int row = 0; row < kSnowGrid; ++row) {
    for (int col = 0; col < kSnowGrid; ++col) {
      // The square of 2.5 around the cell's centre reaches a quarter unit into the neighbours.
      const bool capped = std::max(std::abs(X(col)), std::abs(Z(row))) <= 1.25f;
      const int k = Point(row, col);
      ASSERT_EQ(snow->m_Vertices[k].y, capped ? 0.34f : 0.5f) << row << ", " << col;
      ASSERT_EQ(snow->m_RestHeights[k], capped ? 0.34f : 0.5f) << row << ", " << col;
    }
  }
  snow->Dent(0.0f, 0.0f);
  for (int i = 0; i < 400; ++i) g_CharacterSystem->UpdateAll();
  EXPECT_FLOAT_EQ(snow->GetHeight(0.0f, 0.0f), 0.34f);
}

TEST_F(SnowFieldTest, HeightsAreReadAndSetAtTheNearestPointAndNowhereOffTheGrid) {
  auto* snow = new CSnowField(false);
  snow->SetHeight(X(20) + 0.12f, Z(30), 0.7f);
  EXPECT_EQ(snow->m_Vertices[Point(30, 20)].y, 0.7f);
  EXPECT_EQ(snow->GetHeight(X(20) - 0.12f, Z(30) + 0.12f), 0.7f);
  snow->SetRestHeight(X(20), Z(30), 0.2f);
  EXPECT_EQ(snow->m_RestHeights[Point(30, 20)], 0.2f);
  const std::vector<SnowVertex> before = snow->m_Vertices;
  const std::vector<float> rest = snow->m_RestHeights;
  for (auto [x, z] : {std::pair{0.0f, 17.2f}, std::pair{17.2f, 0.0f}, std::pair{0.0f, -17.2f}, std::pair{-19.0f, 0.0f}}) {
    EXPECT_EQ(snow->GetHeight(x, z), 0.0f) << x << ", " << z;
    snow->SetHeight(x, z, 0.9f);
    snow->SetRestHeight(x, z, 0.9f);
  }
  EXPECT_TRUE(std::equal(before.begin(), before.end(), snow->m_Vertices.begin(),
                         [](const SnowVertex& a, const SnowVertex& b) { return a.y == b.y; }));
  EXPECT_EQ(rest, snow->m_RestHeights);
}

TEST_F(SnowFieldTest, ShadowsDarkenUnderTheirCastersOnceHoweverManyOverlap) {
  auto* snow = new CSnowField(false);
  for (int k = 0; k < kSnowVertices; ++k) snow->m_Vertices[k].y = 0.0f;
  LookDown();
  const bmp::Image bare = Picture();
  // Listed once however often it is added; the draw empties the list.
  snow->AddShadowCaster(-4.0f, 0.0f);
  snow->AddShadowCaster(-4.0f, 0.0f);
  EXPECT_EQ(snow->m_ShadowCasters.size(), 1u);
  const bmp::Image one = Picture();
  EXPECT_TRUE(snow->m_ShadowCasters.empty());
  EXPECT_LT(bmp::MeanDifference(bare, Picture()), 0.01) << "no casters, no shadows";

  snow->AddShadowCaster(-4.0f, 0.0f);
  snow->AddShadowCaster(-3.9f, 0.0f);
  const bmp::Image two = Picture();
  // Under the caster, left of the middle, the snow darkens by black at alpha 48; where the two
  // volumes overlap it darkens no further.
  int shaded = 0, elsewhere = 0, twice = 0;
  for (int y = 0; y < 480; ++y) {
    for (int x = 0; x < 640; ++x) {
      const int b = bare.At(x, y)[1], o = one.At(x, y)[1], t = two.At(x, y)[1];
      if (o + 4 < b) {
        ++shaded;
        elsewhere += x >= 320;
        EXPECT_NEAR(o, b * (255 - 48) / 255.0, 3) << x << ", " << y;
      }
      twice += t + 4 < o && o + 4 < b;
    }
  }
  EXPECT_GT(shaded, 300);
  EXPECT_EQ(elsewhere, 0);
  EXPECT_EQ(twice, 0);
}

TEST_F(SnowFieldTest, WithoutTheStencilOptionOnlyThePlainPlaneIsDrawn) {
  g_StencilEffectOn = false;
  auto* snow = new CSnowField(true);
  EXPECT_TRUE(snow->m_Vertices.empty());
  EXPECT_EQ(snow->m_ShadowMesh, nullptr);
  snow->Dent(0.0f, 0.0f);
  EXPECT_EQ(snow->GetHeight(0.0f, 0.0f), 0.0f);
  g_CharacterSystem->UpdateAll();
  snow->AddShadowCaster(0.0f, 0.0f);
  LookDown();
  const bmp::Image plane = Picture();
  EXPECT_GT(bmp::LitShare(plane), 0.99);
  // The same picture with the caster gone: it cast no shadow.
  snow->m_ShadowCasters.clear();
  EXPECT_LT(bmp::MeanDifference(plane, Picture()), 0.01);
}
