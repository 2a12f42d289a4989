// The water surface: the damped wave step on its ring of three buffers, ripples and where they
// land, the texture coordinates that follow the slope, and the flat square without the option.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>

#include "stage/effects/water_surface.h"
#include "stage/environment_fixture.h"

namespace {

class WaterSurfaceTest : public EnvironmentOnDevice {
 protected:
  void TearDown() override {
    g_WaterEffectOn = true;
    EnvironmentOnDevice::TearDown();
  }

  // One frame of updates (the surface's age goes up by one).
  void Step(int frames = 1) {
    for (int i = 0; i < frames; ++i) g_CharacterSystem->UpdateAll();
  }

  static float Height(const CWaterSurface& water, int row, int col) {
    return water.m_Vertices[row * kWaterGrid + col].y;
  }
};

}  // namespace

TEST_F(WaterSurfaceTest, RestsFlatAndSamplesTheMiddleOfThePicture) {
  auto* water = new CWaterSurface;
  Step(5);
  for (int k = 0; k < kWaterVertices; ++k) {
    ASSERT_FLOAT_EQ(water->m_Vertices[k].y, kWaterLevel) << k;
    ASSERT_FLOAT_EQ(water->m_Vertices[k].u, 0.5f) << k;
    ASSERT_FLOAT_EQ(water->m_Vertices[k].v, 0.5f) << k;
  }
  // The grid spans -17..+17 from far to near, 0.4 apart.
  EXPECT_FLOAT_EQ(water->m_Vertices[0].x, -17.0f);
  EXPECT_FLOAT_EQ(water->m_Vertices[0].z, 17.0f);
  EXPECT_FLOAT_EQ(water->m_Vertices[kWaterVertices - 1].x, 17.0f);
  EXPECT_FLOAT_EQ(water->m_Vertices[kWaterVertices - 1].z, -17.0f);
  EXPECT_EQ(water->m_Vertices[0].colour, 0xB4FFFFFFu);
}

TEST_F(WaterSurfaceTest, RipplesLandInTheCellUnderThePointAndOffTheGridNowhere) {
  struct Case { float x, z; int row, col; };
  const Case cases[] = {
      {-17.0f, 17.0f, 0, 0},     // the far-left corner
      {0.0f, 0.0f, 42, 42},
      {0.2f, -0.2f, 43, 43},     // exactly on a cell's edge: the cell beyond
      {17.3f, -17.3f, 85, 85},   // the grid reaches a little past +17
      {-17.5f, 0.0f, -1, -1},    // beyond the left edge
      {0.0f, 17.5f, -1, -1},     // beyond the far edge
      {19.0f, 0.0f, -1, -1},     // a column past 85 would run into the next row
      {0.0f, -19.0f, -1, -1},    // a row past 85 would run past the buffers
  };
  auto* water = new CWaterSurface;
  for (const Case& c : cases) {
    float* buffer = water->OldHeights();
    water->AddRipple(c.x, c.z, 0.35f);
    for (int k = 0; k < kWaterVertices; ++k) {
      const bool hit = k == c.row * kWaterGrid + c.col;
      ASSERT_EQ(buffer[k], hit ? 0.35f : 0.0f) << c.x << ", " << c.z << ": " << k;
    }
    buffer[c.row < 0 ? 0 : c.row * kWaterGrid + c.col] = 0.0f;
    for (const auto& other : water->m_Heights)
      for (float h : other) ASSERT_EQ(h, 0.0f) << c.x << ", " << c.z;
  }
}

TEST_F(WaterSurfaceTest, ARippleIsTheOldestHeightOfTheNextDampedWaveStep) {
  auto* water = new CWaterSurface;
  Step(7);  // any age: the ring turns with it
  const int row = 42, col = 42, k = row * kWaterGrid + col;
  water->AddRipple(0.0f, 0.0f, 0.35f);
  // The step draws one damping factor per interior cell, row by row.
  srand(1234);
  float factor = 0.0f;
  for (int i = 0; i <= (row - 1) * (kWaterGrid - 2) + (col - 1); ++i) factor = rand() * 4.5777765e-6f + 0.88f;
  srand(1234);
  Step();
  // new = 0.0225 × neighbours + 1.91 × current − old, damped: the cell dips by about the ripple.
  EXPECT_FLOAT_EQ(water->CurrentHeights()[k], -0.35f * factor);
  EXPECT_EQ(Height(*water, row, col), 0.0f);  // clamped at 0
  EXPECT_FLOAT_EQ(Height(*water, row, col + 1), kWaterLevel);

  // The wave travels one cell a frame and fades: the damping factor averages 0.955 a frame.
  Step(10);
  EXPECT_NE(water->CurrentHeights()[k + 10], 0.0f);
  EXPECT_EQ(water->CurrentHeights()[k + 11], 0.0f);
  EXPECT_EQ(water->CurrentHeights()[k + 11 * kWaterGrid], 0.0f);
  // The texture coordinates follow the slope: 0.5 + 0.1 × the height difference across the point.
  const EffectVertex* v = &water->m_Vertices[(row + 2) * kWaterGrid + col + 1];
  EXPECT_FLOAT_EQ(v->u, 0.5f + 0.1f * (v[1].y - v[-1].y));
  EXPECT_FLOAT_EQ(v->v, 0.5f + 0.1f * (v[-kWaterGrid].y - v[kWaterGrid].y));
  EXPECT_NE(v->u, 0.5f);

  Step(400);
  float largest = 0.0f;
  for (int i = 0; i < kWaterVertices; ++i) largest = std::max(largest, std::fabs(water->m_Vertices[i].y - kWaterLevel));
  EXPECT_LT(largest, 0.001f);
  // The outer ring's texture coordinates never move.
  for (int i = 0; i < kWaterGrid; ++i) EXPECT_EQ(water->m_Vertices[i].u, 0.5f) << i;
}

TEST_F(WaterSurfaceTest, AnEdgeRippleStaysInItsBufferAndShowsEveryThirdFrame) {
  auto* water = new CWaterSurface;
  water->AddRipple(-17.0f, 0.0f, 0.35f);  // row 42, column 0: the step never writes it
  const int row = 42;
  // The vertex shows the buffer the step just wrote: the ripple's buffer comes round every third
  // frame, first in the frame after the next.
  const bool shown[] = {false, true, false, false, true, false, false, true};
  for (bool s : shown) {
    Step();
    EXPECT_FLOAT_EQ(Height(*water, row, 0), s ? kWaterLevel + 0.35f : kWaterLevel) << water->m_Age;
  }
}

TEST_F(WaterSurfaceTest, WithoutTheWaterOptionItStandsStillAsAFlatPaleSquare) {
  auto* water = new CWaterSurface;
  water->AddRipple(0.0f, 0.0f, 0.35f);
  g_WaterEffectOn = false;
  srand(99);
  Step(3);
  const int next = rand();
  srand(99);
  EXPECT_EQ(next, rand()) << "the step drew random numbers";
  for (int k = 0; k < kWaterVertices; ++k) ASSERT_EQ(water->m_Vertices[k].y, 0.0f) << k;

  // Looking down at it over black: the pale blue (0xAA, 0xFF, 0xFF) at alpha 128.
  LookFrom(D3DXVECTOR3(0.0f, 10.0f, -0.1f), D3DXVECTOR3(0.0f, 0.0f, 0.0f));
  const bmp::Image flat = Picture();
  const uint8_t* p = flat.At(320, 240);
  EXPECT_NEAR(p[0], 85, 3);
  EXPECT_NEAR(p[1], 128, 3);
  EXPECT_NEAR(p[2], 128, 3);
  EXPECT_LT(bmp::MeanDifference(flat, Picture()), 0.01);

  // With the option the rippled surface shows the environment picture instead.
  g_WaterEffectOn = true;
  Step(3);
  const bmp::Image rippled = Picture();
  EXPECT_GT(bmp::MeanDifference(flat, rippled), 5.0);
  EXPECT_GT(bmp::LitShare(rippled), 0.9);
}
