// What goes with the enemies: the warp-in with its streaks, the ground glow, the marker and the
// enemy fire that lets the bullet go at its frame 24.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

#include "stage/actors/shots.h"
#include "stage/effects/billboard.h"
#include "stage/effects/enemy_fire.h"
#include "stage/effects/enemy_marker.h"
#include "stage/effects/particles.h"
#include "stage/effects/warp_in.h"
#include "stage/enemy_fixture.h"

namespace {

// Effects drawn on a recording device: the vertices each draw sent and the state left behind.
class EffectsOnRecorder : public OnRecordingDevice {
 protected:
  // at() makes a missing draw throw instead of reading past the recorded draws.
  std::vector<EffectVertex> Drawn(std::size_t draw) const {
    const auto& bytes = device_.drawnVertices.at(draw);
    std::vector<EffectVertex> v(bytes.size() / sizeof(EffectVertex));
    std::memcpy(v.data(), bytes.data(), v.size() * sizeof(EffectVertex));
    return v;
  }
  // Reads the state cache, not the recording device.
  DWORD State(D3DRENDERSTATETYPE s) { return CDirectX9::GetCachedRenderState(s); }
};

// Positions are checked within 1e-5, the colour exactly and u and v as floats; `what` labels each
// failure.
void ExpectVertex(const EffectVertex& v, float x, float y, float z, D3DCOLOR colour, float u, float w,
                  const char* what) {
  EXPECT_NEAR(v.x, x, 1e-5) << what;
  EXPECT_NEAR(v.y, y, 1e-5) << what;
  EXPECT_NEAR(v.z, z, 1e-5) << what;
  EXPECT_EQ(v.colour, colour) << what;
  EXPECT_FLOAT_EQ(v.u, u) << what;
  EXPECT_FLOAT_EQ(v.v, w) << what;
}

TEST_F(EffectsOnRecorder, GroundGlowTurnsAndGrowsFlatAboveItsPoint) {
  for (int age : {0, 1, 32}) {
    device_.drawnVertices.clear();
    // Lighting is set on before each draw so the test can see that the glow puts it back.
    CDirectX9::SafeSetRenderState(D3DRS_LIGHTING, TRUE);
    DrawGroundGlow(1.0f, 2.0f, 3.0f, age);
    ASSERT_EQ(device_.drawnVertices.size(), 1u);
    const std::vector<EffectVertex> v = Drawn(0);
    ASSERT_EQ(v.size(), 4u);
    // Turn 0.02 and reach 0.05 per frame from 0.5: age 32 gives a turn of 0.64 and a reach of 2.1;
    // every vertex sits 0.1 above the point's y.
    const float turn = age * 0.02f, reach = 0.5f + age * 0.05f;
    const float angles[4] = {turn, turn - 1.5707964f, turn + 1.5707964f, turn + 3.1415927f};
    // The glow's atlas cell spans u 0 to 0.25 and v 0.375 to 0.625.
    const float u[4] = {0, 0, 0.25f, 0.25f}, w[4] = {0.375f, 0.625f, 0.375f, 0.625f};
    for (int i = 0; i < 4; ++i)
      ExpectVertex(v[i], 1 + reach * std::cos(angles[i]), 2.1f, 3 + reach * std::sin(angles[i]), 0xFFFFFFFF, u[i],
                   w[i], "glow");
    EXPECT_EQ(State(D3DRS_SRCBLEND), static_cast<DWORD>(D3DBLEND_ONE));
    EXPECT_EQ(State(D3DRS_DESTBLEND), static_cast<DWORD>(D3DBLEND_ONE));
    EXPECT_EQ(State(D3DRS_ZWRITEENABLE), static_cast<DWORD>(FALSE));
    EXPECT_EQ(State(D3DRS_LIGHTING), static_cast<DWORD>(TRUE)) << "lighting on again after the glow";
  }
}

TEST_F(EffectsOnRecorder, StreaksHangAsTwoCrossedUprightQuads) {
  auto* streak = new CWarpSparkle(0.0f, 0.0f, 0.0f, 0.0f);
  streak->m_Motion.x = 4.0f;
  streak->m_Motion.y = 5.0f;
  streak->m_Motion.z = 6.0f;
  streak->m_Age = 6;  // hangs 6 / 3 + 1 = 3 units down
  CDirectX9::SafeSetRenderState(D3DRS_LIGHTING, TRUE);
  streak->Draw();
  ASSERT_EQ(device_.drawnVertices.size(), 2u);
  // u0 and u1 bound the cell on both axes, so the same pair serves as u and v.
  const float u0 = 0.375625f, u1 = 0.499375f;
  const std::vector<EffectVertex> across = Drawn(0), along = Drawn(1);
  // The across quad spans x ± 0.5 at fixed z, the along quad z ± 0.5 at fixed x; both run from y 5
  // down to 2.
  ExpectVertex(across[0], 3.5f, 5, 6, 0xFFFFFFFF, u0, u0, "across 0");
  ExpectVertex(across[1], 4.5f, 5, 6, 0xFFFFFFFF, u1, u0, "across 1");
  ExpectVertex(across[2], 3.5f, 2, 6, 0xFFFFFFFF, u0, u1, "across 2");
  ExpectVertex(across[3], 4.5f, 2, 6, 0xFFFFFFFF, u1, u1, "across 3");
  ExpectVertex(along[0], 4, 5, 5.5f, 0xFFFFFFFF, u0, u0, "along 0");
  ExpectVertex(along[3], 4, 2, 6.5f, 0xFFFFFFFF, u1, u1, "along 3");
  EXPECT_EQ(State(D3DRS_CULLMODE), static_cast<DWORD>(D3DCULL_NONE)) << "both faces";
  EXPECT_EQ(State(D3DRS_LIGHTING), static_cast<DWORD>(TRUE));
}

TEST_F(EffectsOnRecorder, MarkerLiesUnderItsEnemyAndLeavesTheLightingAsItFoundIt) {
  auto* enemy = new StubEnemy();
  for (DWORD lighting : {FALSE, TRUE}) {
    enemy->m_X = 3.0f;
    enemy->m_Y = 0.5f;
    enemy->m_Z = -2.0f;
    device_.drawnVertices.clear();
    CDirectX9::SafeSetRenderState(D3DRS_LIGHTING, lighting);
    enemy->m_Marker->Draw();
    ASSERT_EQ(device_.drawnVertices.size(), 1u);
    const std::vector<EffectVertex> v = Drawn(0);
    // A 1 × 1 quad centred under the enemy, 0.01 above its y, drawn at half alpha 0x80.
    ExpectVertex(v[0], 2.5f, 0.51f, -1.5f, 0x80FFFFFF, 0.005f, 0.005f, "marker 0");
    ExpectVertex(v[1], 3.5f, 0.51f, -1.5f, 0x80FFFFFF, 0.12f, 0.005f, "marker 1");
    ExpectVertex(v[2], 2.5f, 0.51f, -2.5f, 0x80FFFFFF, 0.005f, 0.12f, "marker 2");
    ExpectVertex(v[3], 3.5f, 0.51f, -2.5f, 0x80FFFFFF, 0.12f, 0.12f, "marker 3");
    EXPECT_EQ(State(D3DRS_SRCBLEND), static_cast<DWORD>(D3DBLEND_SRCALPHA));
    EXPECT_EQ(State(D3DRS_DESTBLEND), static_cast<DWORD>(D3DBLEND_INVSRCALPHA));
    // Lighting comes back as it was before the draw, whether it was off or on.
    EXPECT_EQ(State(D3DRS_LIGHTING), lighting);
  }
  // A blinking enemy's marker is drawn in every frame.
  enemy->m_Blink = true;
  for (int age = 0; age < 10; ++age) {
    enemy->m_Age = age;
    enemy->m_Marker->m_Age = age;
    device_.drawnVertices.clear();
    enemy->m_Marker->Draw();
    EXPECT_EQ(device_.drawnVertices.size(), 1u) << age;
  }
}

TEST_F(EffectsOnRecorder, WarpInRaisesThirteenStreaksRoundItsPoint) {
  auto* warp = new CEnemyWarpIn(2.0f, 0.0f, 3.0f);
  CCharacterSystem system;
  struct Made {
    int age;
    CWarpSparkle* streak;
  };
  std::vector<Made> made;
  std::vector<CWarpSparkle*> seen;
  bool warpAlive = true;
  for (int frame = 0; frame < 100; ++frame) {
    system.UpdateAll();
    // A streak whose age is 1 just after UpdateAll was made in this frame.
    for (CCharacter* c : g_CharacterList)
      if (auto* s = dynamic_cast<CWarpSparkle*>(c); s != nullptr && s->m_Age == 1) made.push_back({frame, s});
    if (frame == 0) {
      // After one update: on the circle of radius 1, risen by its first step (0.1 + 0.012).
      ASSERT_EQ(made.size(), 1u);
      EXPECT_NEAR(made[0].streak->m_Motion.x, 3.0f, 1e-6);
      EXPECT_NEAR(made[0].streak->m_Motion.y, 0.112f, 1e-6);
    }
    if (frame == 9) {
      // Ten updates: 0.1 × 10 + 0.006 × 10 × 11 above the ground.
      EXPECT_NEAR(made[0].streak->m_Motion.y, 1.66f, 1e-5);
    }
    if (frame == 23) {
      for (std::size_t k = 0; k < made.size(); ++k) {
        // Streak k stands at angle 2k × π/12; the 12 made by frame 23 are 30 degrees apart and go
        // once round the circle.
        const float angle = static_cast<float>(2 * k) * 0.2617994f;
        EXPECT_NEAR(made[k].streak->m_Motion.x, 2.0f + std::cos(angle), 1e-5) << k;
        EXPECT_NEAR(made[k].streak->m_Motion.z, 3.0f + std::sin(angle), 1e-5) << k;
      }
    }
    if (frame == 24) {
      // The thirteenth starts on the first one's bearing.
      EXPECT_NEAR(made.back().streak->m_Motion.x, 3.0f, 1e-5);
      EXPECT_NEAR(made.back().streak->m_Motion.z, 3.0f, 1e-5);
    }
    system.Sweep();
    // The warp-in is looked for after each Sweep; it must drop out after frame 31.
    const bool listed = std::find(g_CharacterList.begin(), g_CharacterList.end(), warp) != g_CharacterList.end();
    if (warpAlive && !listed) {
      EXPECT_EQ(frame, 31) << "32 frames";
      warpAlive = false;
    }
    if (frame == 82 || frame == 83) {
      const auto streaks = std::count_if(g_CharacterList.begin(), g_CharacterList.end(),
                                         [](CCharacter* c) { return dynamic_cast<CWarpSparkle*>(c) != nullptr; });
      EXPECT_EQ(streaks, frame == 82 ? 1 : 0) << "the last streak lives 60 frames";
    }
  }
  // Thirteen streaks, one every second frame from frame 0 to frame 24.
  ASSERT_EQ(made.size(), 13u);
  for (std::size_t k = 0; k < made.size(); ++k) EXPECT_EQ(made[k].age, static_cast<int>(2 * k));
  // Nothing is left listed once every streak has run out.
  EXPECT_TRUE(g_CharacterList.empty());
}

// The enemy fire on the device, with enemies that have meshes.
class EnemyFireOnDevice : public EnemyOnDevice {};

TEST_F(EnemyFireOnDevice, BulletLeavesAt24OnlyWhileTheEnemyIsListed) {
  struct Case {
    const char* what;
    int killAt;  // fire age at which the enemy is killed before the frame; -1 never
    bool frozen;
    bool inView;
    int shots, flashes, sparks;
  };
  const Case cases[] = {
      {"listed and in view: bullet, flash and sparks", -1, false, true, 1, 1, 20},
      {"out of view: no sparks", -1, false, false, 1, 1, 0},
      {"destroyed before frame 24: nothing", 10, false, true, 0, 0, 0},
      {"destroyed in the very frame: still listed, still fires", 24, false, true, 1, 1, 20},
      {"frozen after the attack began: fires on time", -1, true, true, 1, 1, 20},
  };
  // Another enemy stays listed throughout: only the attacker's own id lets the bullet go.
  MakeEnemy<CEnemySherman>(8, 8)->m_Frozen = true;
  for (const Case& c : cases) {
    auto* enemy = MakeEnemy<CEnemySherman>(0, 0);
    enemy->m_Heading = 1.0f;
    // Moving the mesh 50 units back takes it out of view; Update applies the new matrix.
    if (!c.inView) D3DXMatrixTranslation(enemy->m_Mesh->GetMatrix(), 0.0f, 0.0f, -50.0f);
    enemy->m_Mesh->Update();
    // The position before the fire starts is what the bullet must leave from.
    const float x = enemy->m_X, z = enemy->m_Z;
    new CEnemyFire(enemy);
    // The fire keeps where the enemy stood and how it faced.
    enemy->m_X += 5.0f;
    enemy->m_Heading = 2.0f;
    enemy->m_Frozen = c.frozen;
    int shotAge = -1;
    for (int age = 0; age < 32; ++age) {
      // The kill comes before that age's Step, so killAt 24 kills the enemy in the frame the
      // bullet leaves.
      if (age == c.killAt) enemy->Kill();
      const std::size_t shots = g_EnemyShots.size();
      Step();
      // A new entry in g_EnemyShots marks the frame the bullet left.
      if (g_EnemyShots.size() > shots) {
        shotAge = age;
        EXPECT_EQ(CountOf<CScreenFlash>(), c.flashes) << c.what;
        EXPECT_EQ(CountOf<CSpark>(), c.sparks) << c.what;
        const CEnemyShotBase* shot = g_EnemyShots.back();
        EXPECT_EQ(shot->m_Heading, 1.0f) << c.what;
        // The bullet takes the heading of 1 and leaves within 1.5 of where the enemy stood, not
        // from its moved place.
        EXPECT_LT(std::hypot(shot->m_X - x, shot->m_Z - z), 1.5f) << c.what;
      }
      // The fire is listed after steps 0 to 30 and gone after step 31.
      EXPECT_EQ(CountOf<CEnemyFire>(), age < 31 ? 1 : 0) << "the glow plays out 32 frames: " << c.what;
    }
    EXPECT_EQ(g_EnemyShots.size(), static_cast<std::size_t>(c.shots)) << c.what;
    EXPECT_EQ(shotAge, c.shots ? 24 : -1) << c.what;
    for (CEnemyShotBase* shot : g_EnemyShots) shot->Kill();
    // The enemy is killed only if it is still the last enemy listed.
    if (g_Enemies.back() == enemy) enemy->Kill();
    // Steps on so the flashes and sparks of this case end before the next one starts.
    Step(31);  // the flashes and sparks end
  }
}

}  // namespace
