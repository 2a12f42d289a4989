// The maker logo: its animation arithmetic (ribbons, fill mode, fades, jitter) and its run on the
// real device (the white fade, the end report and the device state it leaves).
#include <gtest/gtest.h>

#include <cmath>

#include "game/screen_fixture.h"
#include "game/screen_steps.h"
#include "game/screens/maker_logo.h"
#include "ui/fades.h"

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

namespace {

class MakerLogoOnDevice : public ScreenOnDevice {
 protected:
  // A frame whose drawing is skipped, as with a frame skip of 2 or 4.
  void UndrawnFrame() {
    g_Input.GetStatus();
    g_CharacterSystem->UpdateAll();
    g_CharacterSystem->Sweep();
  }
};

}  // namespace

TEST_F(MakerLogoOnDevice, RunsItsCourseAndPutsTheDeviceBack) {
  struct Case {
    const char* name;
    bool draw420;
    int whiteFades;  // created by drawing age 420
  };
  for (const Case& c : {Case{"every frame drawn", true, 1}, Case{"age 420 not drawn", false, 0}}) {
    g_LogoStepState = 1;
    new CLogo();
    int fadesSeen = 0;
    for (int frame = 1; frame <= 521; ++frame) {
      if (frame == 420 && !c.draw420) {
        UndrawnFrame();
      } else {
        Frame();
      }
      // The wireframe ages draw the ribbons as lines but leave the fill mode solid.
      ASSERT_EQ(CDirectX9::GetCachedRenderState(D3DRS_FILLMODE), static_cast<DWORD>(D3DFILL_SOLID)) << frame;
      if (frame == 421) fadesSeen = CountOf<CFadeOutWhite>();
      if (frame < 521) {
        ASSERT_EQ(g_LogoStepState, 1) << c.name << " frame " << frame;
      }
    }
    EXPECT_EQ(fadesSeen, c.whiteFades) << c.name;
    EXPECT_EQ(g_LogoStepState, 2) << c.name;
    EXPECT_EQ(g_ClearParam.Flags, static_cast<DWORD>(D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER)) << c.name;
    EXPECT_EQ(CDirectX9::GetCachedRenderState(D3DRS_LIGHTING), static_cast<DWORD>(TRUE)) << c.name;
    EXPECT_EQ(CDirectX9::GetCachedRenderState(D3DRS_ZWRITEENABLE), static_cast<DWORD>(TRUE)) << c.name;
    EXPECT_EQ(CDirectX9::GetCachedRenderState(D3DRS_CULLMODE), static_cast<DWORD>(D3DCULL_CCW)) << c.name;
    CCharacterSystem().DeleteAll();  // the white fade outlives the logo until the next step
    g_LogoStepState = 0;
  }
}
