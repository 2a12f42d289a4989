// The air raid: the camera and the bomber at the key frames of its two passes, the cut through
// black, the two exhaust puffs of every frame, the caption of the high pass and the raid's end.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

#include "stage/effects/billboard.h"
#include "stage/effects/bomber.h"
#include "stage/enemy_fixture.h"
#include "ui/fades.h"

namespace {

// Each component must match within 1e-4; the label and age in the message show which key frame and
// which vector failed.
void ExpectVector(const D3DXVECTOR3& v, float x, float y, float z, const char* what, int age) {
  EXPECT_NEAR(v.x, x, 1e-4) << what << " at " << age;
  EXPECT_NEAR(v.y, y, 1e-4) << what << " at " << age;
  EXPECT_NEAR(v.z, z, 1e-4) << what << " at " << age;
}

// The chase pass moves linearly from age 0. The bomber's z gains 0.05 a frame, so at 863 it is -75
// + 43.15 = -31.85. The look-at point's z gains 0.005 a frame, giving -45.685. The eye falls 1/60
// a frame along the diagonal, giving 47.5 - 14.3833 = 33.1167. At 864 the camera jumps to a fixed
// low shot. The bomber then climbs 0.25 a frame: 285 frames later, at 1149, it is at -40 + 71.25 =
// 31.25.
TEST(AirRaidShots, ChaseCameraUntil863ThenTheLowPass) {
  struct Case {
    int age;
    float eye[3], at[3], bomber[3];
  };
  const Case cases[] = {
      {0, {47.5f, 47.5f, -47.5f}, {50, 50, -50}, {50, 50, -75}},
      {800, {34.166666f, 34.166666f, -34.166666f}, {50, 50, -46}, {50, 50, -35}},
      {863, {33.116665f, 33.116665f, -33.116665f}, {50, 50, -45.685f}, {50, 50, -31.85f}},
      {864, {0, 20, -15}, {0, 0, -5}, {0, 15, -40}},
      {1149, {0, 20, -15}, {0, 0, -5}, {0, 15, 31.25f}},
  };
  for (const Case& c : cases) {
    const BomberShot shot = BomberShotAt(c.age);
    ExpectVector(shot.eye, c.eye[0], c.eye[1], c.eye[2], "eye", c.age);
    ExpectVector(shot.at, c.at[0], c.at[1], c.at[2], "look-at point", c.age);
    ExpectVector(shot.bomber, c.bomber[0], c.bomber[1], c.bomber[2], "bomber", c.age);
  }
}

using AirRaidExhaust = OnRecordingDevice;

TEST_F(AirRaidExhaust, DriftsBackAndShrinksFromSixUnits) {
  g_DirectX9.SetCamera(D3DXVECTOR3(0, 0, -10), D3DXVECTOR3(0, 0, 0), D3DXVECTOR3(0, 1, 0));
  auto* puff = new CBomberExhaust(1.0f, 2.0f, 3.0f);
  EXPECT_TRUE(puff->m_Translucent);
  EXPECT_EQ(puff->m_DepthKey, -9999.0f);
  for (int age : {0, 29}) {
    puff->m_Age = age;
    device_.drawnVertices.clear();
    puff->Draw();
    ASSERT_EQ(device_.drawnVertices.size(), 1u);
    EffectVertex v[4];
    std::memcpy(v, device_.drawnVertices[0].data(), sizeof v);
    // The quad's side shrinks 0.2 a frame from 6 units at age 0 to 0.2 at age 29. Sides 0-1 and
    // 0-2 are both checked, so it must stay square.
    const float size = (30 - age) * 0.2f;
    const auto side = [&](int a, int b) {
      return std::sqrt((v[a].x - v[b].x) * (v[a].x - v[b].x) + (v[a].y - v[b].y) * (v[a].y - v[b].y) +
                       (v[a].z - v[b].z) * (v[a].z - v[b].z));
    };
    EXPECT_NEAR(side(0, 1), size, 1e-4) << age;
    EXPECT_NEAR(side(0, 2), size, 1e-4) << age;
    EXPECT_FLOAT_EQ(v[0].u, 0.25f);
    EXPECT_FLOAT_EQ(v[3].v, 0.625f);
    // Additive blending with lighting left on is what each draw must leave cached.
    EXPECT_EQ(CDirectX9::GetCachedRenderState(D3DRS_SRCBLEND), static_cast<DWORD>(D3DBLEND_ONE));
    EXPECT_EQ(CDirectX9::GetCachedRenderState(D3DRS_LIGHTING), static_cast<DWORD>(TRUE));
  }
  // With age reset to 0, the puff must survive each of 30 update-and-sweep rounds and be gone
  // after the last one.
  puff->m_Age = 0;
  CCharacterSystem system;
  for (int frame = 0; frame < 30; ++frame) {
    EXPECT_EQ(g_CharacterList.size(), 1u) << "30 frames";
    system.UpdateAll();
    if (frame == 1) {
      // After two updates the z position has moved back 0.3988 and then 0.3976.
      EXPECT_NEAR(puff->m_Motion.z, 3.0f - 0.3988f - 0.3976f, 1e-5);
    }
    system.Sweep();
  }
  EXPECT_TRUE(g_CharacterList.empty());
}

class AirRaidOnDevice : public EnemyOnDevice {};

TEST_F(AirRaidOnDevice, RunsItsPassesCameraExhaustAndCaptionForItsWholeLife) {
  // The common atlas is loaded only when no earlier test left it loaded. It is released at the end
  // only in that case, so a shared atlas stays valid.
  const bool ownAtlas = g_CommonTexture.entry == nullptr;
  if (ownAtlas) CDirectX9::CreateTexture(".\\data\\graphics\\common.tga", &g_CommonTexture);
  auto* raid = new CBomber();
  EXPECT_EQ(CountOf<CFadeInBlack>(), 1);
  EXPECT_EQ(raid->m_Life, kBomberLife);
  int fadeOutAge = -1;
  for (int age = 0; age < kBomberLife; ++age) {
    const int fadesBefore = CountOf<CFadeOutBlack>();
    Step();
    if (CountOf<CFadeOutBlack>() > fadesBefore) fadeOutAge = age;
    int newPuffs = 0;
    for (CCharacter* c : g_CharacterList)
      if (auto* p = dynamic_cast<CBomberExhaust*>(c); p != nullptr && p->m_Age == 1) {
        ++newPuffs;
        // Just behind an engine, jittered by up to half a unit, after its first drift.
        const BomberShot shot = BomberShotAt(age);
        EXPECT_NEAR(std::fabs(p->m_Motion.x - shot.bomber.x), 1.5f, 0.5f) << age;
        EXPECT_NEAR(p->m_Motion.y, shot.bomber.y - 1.2f, 0.5f) << age;
        EXPECT_NEAR(p->m_Motion.z, shot.bomber.z - 12.0f - 0.3988f, 0.5f) << age;
      }
    ASSERT_EQ(newPuffs, 2) << "two puffs every frame, age " << age;
    // 863 is the chase camera's last frame and 864 the low pass's first, so the live camera is
    // checked across the cut.
    if (age == 863 || age == 864) {
      D3DXVECTOR3 eye, at, up;
      g_DirectX9.GetCamera(&eye, &at, &up);
      const BomberShot shot = BomberShotAt(age);
      ExpectVector(eye, shot.eye.x, shot.eye.y, shot.eye.z, "camera eye", age);
      ExpectVector(at, shot.at.x, shot.at.y, shot.at.z, "camera look-at point", age);
      ExpectVector(up, 0, 1, 0, "camera up", age);

    }
    // The caption is drawn from the atlas during the high pass only: the draw after an update
    // sees the age already counted on. (The raid is read only while it lives: the last frame's
    // sweep deletes it.)
    const int drawAge = age + 1;
    if (drawAge == 863 || drawAge == 864) {
      ASSERT_EQ(raid->m_Age, drawAge);
      CD3DSafeTexture none;
      CDirectX9::SafeSetTexture(0, &none);
      ASSERT_TRUE(g_DirectX9.BeginRender());
      raid->Draw();
      g_DirectX9.EndRender();
      EXPECT_EQ(g_BoundTextures[0].entry == g_CommonTexture.entry, drawAge == 863) << drawAge;
    }
    // On the final age the sweep deletes the raid, so its count is checked only before then.
    if (age < kBomberLife - 1) {
      ASSERT_EQ(CountOf<CBomber>(), 1) << age;
    }
  }
  EXPECT_EQ(fadeOutAge, 800) << "the cut's fade to black";
  EXPECT_EQ(CountOf<CBomber>(), 0) << "1150 frames";
  if (ownAtlas) CDirectX9::ReleaseTexture(&g_CommonTexture);
}

}  // namespace
