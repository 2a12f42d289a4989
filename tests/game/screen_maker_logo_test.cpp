// The maker logo's animation arithmetic: ribbons, fill mode, fades and jitter.
#include <gtest/gtest.h>

#include <cmath>

#include "game/screens/maker_logo.h"

TEST(MakerLogo, TimedLevels) {
  struct Case {
    int age;
    bool wireframe;
  };
  for (const Case& c : {Case{0, false}, Case{70, false}, Case{71, true}, Case{119, true}, Case{120, false},
                        Case{191, true}, Case{419, false}}) {
    EXPECT_EQ(LogoWireframe(c.age), c.wireframe) << "age " << c.age;
  }
  struct Alpha {
    int age, alpha;
  };
  for (const Alpha& c : {Alpha{91, 2}, Alpha{217, 254}, Alpha{218, 255}, Alpha{519, 255}}) {
    EXPECT_EQ(LogoPictureAlpha(c.age), c.alpha) << "age " << c.age;
  }
  for (const Alpha& c : {Alpha{361, 1}, Alpha{400, 60}, Alpha{444, 126}, Alpha{445, 127}, Alpha{520, 127}}) {
    EXPECT_EQ(LogoSquaresAlpha(c.age), c.alpha) << "age " << c.age;
  }
}

TEST(MakerLogo, JitterRange) {
  struct Case {
    int r1, r2, r3;
    float jx, jy;
  };
  const Case cases[] = {
      {0, 32767, 1, -0.0125f, 0.0125f},
      {16384, 0, 4, 0.0f, -0.0125f},
      {0, 32767, 5, -0.0625f, 0.0625f},
      {32767, 32767, 0, 0.0625f, 0.0625f},
  };
  for (const Case& c : cases) {
    float jx, jy;
    LogoJitter(c.r1, c.r2, c.r3, &jx, &jy);
    EXPECT_NEAR(jx, c.jx, 1e-4) << c.r1 << " " << c.r3;
    EXPECT_NEAR(jy, c.jy, 1e-4) << c.r2 << " " << c.r3;
  }
}

TEST(MakerLogo, RingAtRest) {
  // At age 0 nothing is turned: ring 0 lies at y0 = -0.9 with radius 0.5 x 3 x sqrt(0.19) at
  // point 0, white below and red 0.04 above.
  LogoRibbonVertex ring[2 * kLogoRingPoints];
  BuildLogoRing(0, 0, ring);
  const float r0 = 1.5f * std::sqrt(1.0f - 0.81f);
  EXPECT_NEAR(ring[0].x, r0, 1e-5);
  EXPECT_NEAR(ring[0].y, -1.35f, 1e-5);
  EXPECT_NEAR(ring[0].z, 0.0f, 1e-6);
  EXPECT_NEAR(ring[1].y - ring[0].y, 0.04f, 1e-6);
  EXPECT_EQ(ring[0].colour, 0xFFFFFFFFu);
  EXPECT_EQ(ring[1].colour, 0xFFFF0000u);
  EXPECT_NEAR(ring[18].nx, std::cos(9 * 0.17951958f), 1e-6);
  EXPECT_NEAR(ring[18].ny, std::sin(9 * 0.17951958f), 1e-6);
}

TEST(MakerLogo, TurningKeepsTheRibbonsShape) {
  // The two turns are rotations: the pair of vertices of a point stay 0.04 apart at any age,
  // and the normals are not turned.
  for (int age : {1, 97, 250, 519}) {
    for (int k : {0, 5, 9}) {
      LogoRibbonVertex ring[2 * kLogoRingPoints];
      BuildLogoRing(age, k, ring);
      for (int i = 0; i < kLogoRingPoints; ++i) {
        const LogoRibbonVertex& a = ring[2 * i];
        const LogoRibbonVertex& b = ring[2 * i + 1];
        const float d = std::sqrt((a.x - b.x) * (a.x - b.x) + (a.y - b.y) * (a.y - b.y) + (a.z - b.z) * (a.z - b.z));
        EXPECT_NEAR(d, 0.04f, 1e-5) << "age " << age << " ring " << k << " point " << i;
        EXPECT_FLOAT_EQ(a.nz, 0.0f);
      }
    }
  }
}
