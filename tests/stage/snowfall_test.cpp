// The snowfall: where the flakes start, the wandering wind and its bounds, flakes that reach the
// ground coming in again high up, and the one draw of all flakes, against a recording device.
#include <gtest/gtest.h>

#include <cmath>

#include "framework/graphics/directx9.h"
#include "framework/graphics/recording_device.h"
#include "framework/graphics/safe_texture.h"
#include "stage/effects/snowfall.h"

namespace {

// Each test gets a fresh snowfall drawn on a recording device that stands in as g_Device; teardown
// kills and sweeps the snowfall, then clears every bound texture slot so that no entry is left
// pointing into this test's device.
class SnowFallTest : public ::testing::Test {
 protected:
  void SetUp() override {
    g_Device = &device_;
    CDirectX9::InitSafeSetState();
    snow_ = new CSnowFall;
  }
  void TearDown() override {
    snow_->Kill();
    system_.Sweep();
    g_Device = nullptr;
    for (CD3DSafeTexture& slot : g_BoundTextures) slot.entry = nullptr;
  }

  RecordingDevice device_;
  CCharacterSystem system_;
  CSnowFall* snow_ = nullptr;
};

// The flakes' x and z stay within 23.75 of the centre on both axes.
void ExpectInSpread(const SnowFlake& f) {
  EXPECT_LE(std::fabs(f.x), 23.75f);
  EXPECT_LE(std::fabs(f.z), 23.75f);
}

}  // namespace

TEST_F(SnowFallTest, FlakesStartOverTheMapWithAGentleWind) {
  ASSERT_EQ(snow_->m_Flakes.size(), 2000u);
  for (const SnowFlake& f : snow_->m_Flakes) {
    ExpectInSpread(f);
    EXPECT_GE(f.y, 2.0f);
    EXPECT_LE(f.y, 12.0f);
    EXPECT_GE(f.size, 0.06f);
    EXPECT_LE(f.size, 0.12666667f);
  }
  EXPECT_LE(std::fabs(snow_->m_Wind[0]), 0.025f);
  EXPECT_LE(std::fabs(snow_->m_Wind[2]), 0.025f);
  EXPECT_LE(std::fabs(snow_->m_WindDrift[0]), 0.000005f);
  EXPECT_EQ(snow_->m_Wind[1], 0.0f);
  EXPECT_EQ(snow_->m_WindDrift[1], 0.0f);
}

TEST_F(SnowFallTest, TheWindStaysWithinBoundsWhileItsDriftWanders) {
  // Each sign in turn: a drift of 0.01 per frame covers the at most 0.075 from the starting wind
  // to the bound in 8 frames, well inside the 20, so the wind must end clamped at the bound while
  // the drift keeps its value.
  for (float drift : {0.01f, -0.01f}) {
    snow_->m_WindDrift[0] = snow_->m_WindDrift[2] = drift;
    for (int frame = 0; frame < 20; ++frame) {
      system_.UpdateAll();
      ASSERT_LE(std::fabs(snow_->m_Wind[0]), 0.05f);
      ASSERT_LE(std::fabs(snow_->m_Wind[2]), 0.05f);
    }
    EXPECT_EQ(snow_->m_Wind[0], std::copysign(0.05f, drift));
    EXPECT_EQ(snow_->m_Wind[2], std::copysign(0.05f, drift));
    EXPECT_NEAR(snow_->m_WindDrift[0], drift, 0.0001f) << "the drift itself is not bounded";
  }
}

// After one update the flake at 0.01 has reached the ground and comes back between 10 and 15 up,
// with its size kept; the flake at 5 falls by half its size, e.g. 4.95 for a size of 0.1.
TEST_F(SnowFallTest, AFlakeThatReachesTheGroundComesInAgainHighUpAsLargeAsBefore) {
  SnowFlake& low = snow_->m_Flakes[0];
  low.y = 0.01f;
  low.size = 0.1f;
  SnowFlake& high = snow_->m_Flakes[1];
  high.y = 5.0f;
  const float highSize = high.size;
  system_.UpdateAll();
  EXPECT_GE(low.y, 10.0f);
  EXPECT_LE(low.y, 15.0f);
  EXPECT_EQ(low.size, 0.1f);
  ExpectInSpread(low);
  EXPECT_FLOAT_EQ(high.y, 5.0f - highSize * 0.5f);
}

// Two triangles per flake: 2000 flakes give 4000 triangles, or 12000 vertices, in a single
// DrawPrimitiveUP, blended additively (ONE, ONE) without depth writes.
TEST_F(SnowFallTest, AllFlakesAreOneDrawOfFourThousandTrianglesAddedToThePicture) {
  device_.ResetCounts();
  snow_->Draw();
  EXPECT_EQ(device_.Count("DrawPrimitiveUP"), 1);
  ASSERT_EQ(device_.drawnVertices.size(), 1u);
  ASSERT_EQ(device_.drawnVertices[0].size(), 12000u * sizeof(EffectVertex));
  EXPECT_EQ(device_.fvf, kEffectVertexFvf);
  EXPECT_EQ(device_.renderStates[D3DRS_SRCBLEND], static_cast<DWORD>(D3DBLEND_ONE));
  EXPECT_EQ(device_.renderStates[D3DRS_DESTBLEND], static_cast<DWORD>(D3DBLEND_ONE));
  EXPECT_EQ(device_.renderStates[D3DRS_ZWRITEENABLE], static_cast<DWORD>(FALSE));
  EXPECT_EQ(device_.renderStates[D3DRS_LIGHTING], static_cast<DWORD>(TRUE));
  // Flake 7: corners 0, 1, 2 and 1, 3, 2 of its quad, centred on the flake, in the flake's cell.
  const auto* v = reinterpret_cast<const EffectVertex*>(device_.drawnVertices[0].data()) + 6 * 7;
  const SnowFlake& f = snow_->m_Flakes[7];
  // Vertices 0 and 4 are the quad's opposite corners 0 and 3, so their midpoint is the quad's
  // centre.
  EXPECT_NEAR((v[0].x + v[4].x) / 2, f.x, 1e-5f);
  EXPECT_NEAR((v[0].y + v[4].y) / 2, f.y, 1e-5f);
  EXPECT_NEAR((v[0].z + v[4].z) / 2, f.z, 1e-5f);
  // The flake's texture cell is 0.0625 on a side, from u 0 and v 0.125.
  const float uv[6][2] = {{0, 0.125f}, {0, 0.1875f}, {0.0625f, 0.125f}, {0, 0.1875f}, {0.0625f, 0.1875f},
                          {0.0625f, 0.125f}};
  for (int i = 0; i < 6; ++i) {
    EXPECT_EQ(v[i].u, uv[i][0]) << i;
    EXPECT_EQ(v[i].v, uv[i][1]) << i;
    EXPECT_EQ(v[i].colour, 0xFFFFFFFFu);
  }
}
