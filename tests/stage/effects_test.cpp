// The stage effects: gradient noise, camera-facing quads and the one way effect quads are drawn,
// sparks, puffs and the flash, explosions and their wreckage, camera shakes and the warning.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "common/game_state.h"
#include "framework/character/character.h"
#include "framework/graphics/directx9.h"
#include "framework/graphics/recording_device.h"
#include "framework/graphics/safe_texture.h"
#include "framework/graphics/virtual_screen.h"
#include "stage/actors/player.h"
#include "stage/actors/shots.h"
#include "stage/effects/billboard.h"
#include "stage/effects/camera_shake.h"
#include "stage/effects/explosion.h"
#include "stage/effects/noise.h"
#include "stage/effects/particles.h"
#include "stage/effects/warning.h"

namespace {

// Counts the characters in g_CharacterList whose dynamic type is T or derives from T; after a
// Sweep it shows which effects are still listed.
template <typename T>
int CountOf() {
  return static_cast<int>(std::count_if(g_CharacterList.begin(), g_CharacterList.end(),
                                        [](CCharacter* c) { return dynamic_cast<T*>(c) != nullptr; }));
}

// Noise2D takes its point as an array of two floats, so the pair is packed here.
double NoiseAt(float x, float y) {
  const float p[2] = {x, y};
  return Noise2D(p);
}

// Tables built from a given seed.
void RebuildNoise(unsigned seed) {
  // Seeding first, then raising g_NoiseNeedsInit and taking one sample, makes the tables be built
  // now, from the draws that follow this seed, and not on a later call when rand has moved on.
  std::srand(seed);
  g_NoiseNeedsInit = 1;
  NoiseAt(0.5f, 0.5f);
}

// Noise is exactly zero at every integer lattice point, a step of 1e-3 changes it by less than
// 3e-3, and its largest value on the walk lies between 0.1 and 1.
TEST(Noise, ZeroOnTheLatticeContinuousAndBounded) {
  RebuildNoise(11);
  for (int y = -20; y <= 20; y += 3)
    for (int x = -300; x <= 300; x += 37) EXPECT_EQ(NoiseAt(static_cast<float>(x), static_cast<float>(y)), 0.0) << x << "," << y;
  // Across cell borders and inside cells alike, a small step makes a small change.
  double largest = 0.0;
  // The walk runs x from -40 to about 34.2 and y from 7 to about -17.6, so it crosses many cell
  // borders as well as cell insides.
  for (int i = 0; i < 2000; ++i) {
    const float x = -40.0f + 0.0371f * i, y = 7.0f - 0.0123f * i;
    const double here = NoiseAt(x, y);
    largest = std::max(largest, std::fabs(here));
    EXPECT_NEAR(NoiseAt(x + 1e-3f, y), here, 3e-3) << x << "," << y;
    EXPECT_NEAR(NoiseAt(x, y + 1e-3f), here, 3e-3) << x << "," << y;
  }
  // Samples just either side of each integer x = k check continuity exactly on the border where
  // the lattice cell changes.
  for (int k = -3; k <= 3; ++k) EXPECT_NEAR(NoiseAt(k - 1e-4f, 0.4f), NoiseAt(k + 1e-4f, 0.4f), 1e-3) << k;
  EXPECT_LT(largest, 1.0);
  EXPECT_GT(largest, 0.1);
}

// The same seed gives identical values, a later rand() does not rebuild the tables, and a
// different seed gives fewer than 5 of the 49 samples equal.
TEST(Noise, TheSameSeedBuildsTheSameTablesForTheRun) {
  RebuildNoise(5);
  std::vector<double> first;
  for (int i = 0; i < 50; ++i) first.push_back(NoiseAt(0.37f * i, -0.53f * i));
  // The extra draw sits between the two sample runs, so equal results show the tables are not
  // redrawn on each call.
  std::rand();  // later draws leave the tables alone
  for (int i = 0; i < 50; ++i) EXPECT_EQ(NoiseAt(0.37f * i, -0.53f * i), first[i]);
  RebuildNoise(5);
  for (int i = 0; i < 50; ++i) EXPECT_EQ(NoiseAt(0.37f * i, -0.53f * i), first[i]);
  RebuildNoise(6);
  int same = 0;
  // The loop starts at 1 because point 0 is the origin, a lattice point, where every seed gives
  // zero.
  for (int i = 1; i < 50; ++i) same += NoiseAt(0.37f * i, -0.53f * i) == first[i] ? 1 : 0;
  EXPECT_LT(same, 5);
}

TEST(Noise, AZeroGradientDrawIsDrawnAgain) {
  // A seed whose first two draws give x = y = 0 for the first gradient.
  unsigned seed = 0;
  // Scans seeds for one whose first two rand() values, masked to 0..511, are both 256, which the
  // comment above takes as x = y = 0; the bound keeps the search finite, and the assertion below
  // fails the test if no seed turns up.
  for (unsigned s = 1; s < 50000000 && seed == 0; ++s) {
    std::srand(s);
    const int x = std::rand() & 511;
    if (x == 256 && (std::rand() & 511) == 256) seed = s;
  }
  ASSERT_NE(seed, 0u);
  RebuildNoise(seed);
  // Each of the 514 gradients read here must have unit length, so the zero draw cannot have been
  // kept or left unnormalised.
  for (int i = 0; i < 514; ++i) {
    const float length = std::hypot(g_NoiseGradients[i][0], g_NoiseGradients[i][1]);
    ASSERT_NEAR(length, 1.0f, 1e-5f) << i;
  }
  // (0.5, 0.5) is not a lattice point, so this sample depends on the gradients around the first
  // cell.
  EXPECT_TRUE(std::isfinite(NoiseAt(0.5f, 0.5f)));
}

// A recording device behind g_Device with the state cache on it; it notes the lighting in force
// at each draw.
class DrawStateDevice : public RecordingDevice {
 public:
  // Lighting is put back after an unlit draw, so the final render state cannot show it was off;
  // this list keeps D3DRS_LIGHTING as it stood at each DrawPrimitiveUP.
  std::vector<DWORD> lightingAtDraw;
  // Records first and then forwards, so the base class still stores the drawn vertices.
  HRESULT DrawPrimitiveUP(D3DPRIMITIVETYPE type, UINT count, const void* data, UINT stride) override {
    lightingAtDraw.push_back(renderStates[D3DRS_LIGHTING]);
    types.push_back(type);
    return RecordingDevice::DrawPrimitiveUP(type, count, data, stride);
  }
  // The primitive type of each draw, in the same order as lightingAtDraw.
  std::vector<D3DPRIMITIVETYPE> types;
};

// Puts the recording device behind g_Device with a back buffer 640 wide, resets the state cache
// with lighting on and turns sound off; TearDown puts all of these back.
class EffectsOnRecordingDevice : public ::testing::Test {
 protected:
  void SetUp() override {
    saved_ = g_Device;
    g_Device = &device_;
    savedWidth_ = g_PresentParams.BackBufferWidth;
    g_PresentParams.BackBufferWidth = 640;
    // The cache is reset after the swap so that values cached against the previous device do not
    // make SafeSet calls skip the recorder.
    CDirectX9::InitSafeSetState();
    // Lighting on is the known starting state that the effect tests expect to find again after an
    // unlit draw.
    CDirectX9::SafeSetRenderState(D3DRS_LIGHTING, TRUE);
    soundOn_ = g_SoundOn;
    g_SoundOn = false;
  }
  void TearDown() override {
    // Characters are deleted while the recorder is still g_Device, before the saved device is
    // restored.
    system_.DeleteAll();
    g_SoundOn = soundOn_;
    g_Device = saved_;
    g_PresentParams.BackBufferWidth = savedWidth_;
    // Bound texture entries from this test are dropped so the next test does not find them bound.
    for (CD3DSafeTexture& slot : g_BoundTextures) slot.entry = nullptr;
  }
  // The view of a camera as a row vector times the view matrix.
  static D3DXVECTOR3 InView(const EffectVertex& v) {
    D3DXVECTOR3 out;
    const D3DXVECTOR3 p(v.x, v.y, v.z);
    D3DXVec3TransformCoord(&out, &p, CDirectX9::GetViewMatrix());
    return out;
  }
  // Reads the bytes of draw i back as EffectVertex records; trailing bytes shorter than one vertex
  // are ignored.
  std::vector<EffectVertex> Drawn(std::size_t i) const {
    const auto& bytes = device_.drawnVertices[i];
    std::vector<EffectVertex> v(bytes.size() / sizeof(EffectVertex));
    std::memcpy(v.data(), bytes.data(), v.size() * sizeof(EffectVertex));
    return v;
  }

  DrawStateDevice device_;
  CCharacterSystem system_;

 private:
  IDirect3DDevice9* saved_ = nullptr;
  UINT savedWidth_ = 0;
  bool soundOn_ = true;
};

TEST_F(EffectsOnRecordingDevice, BillboardsFaceTheCameraUprightOrTurned) {
  g_DirectX9.SetCamera(D3DXVECTOR3(3, 4, -5), D3DXVECTOR3(1, 0, 2), D3DXVECTOR3(0, 1, 0));
  EffectVertex quad[4] = {};
  MakeBillboard(1, 0, 2, 2.0f, 2.0f, 0.0f, quad);
  D3DXVECTOR3 v[4];
  // A 2 × 2 quad centred on the look-at point lands at ±1 in view x and y.
  for (int i = 0; i < 4; ++i) v[i] = InView(quad[i]);
  // Upper-left, upper-right, lower-left, lower-right on the screen, all at one depth.
  EXPECT_NEAR(v[0].x, -1.0f, 1e-4f);
  EXPECT_NEAR(v[0].y, 1.0f, 1e-4f);
  EXPECT_NEAR(v[1].x, 1.0f, 1e-4f);
  EXPECT_NEAR(v[1].y, 1.0f, 1e-4f);
  EXPECT_NEAR(v[2].x, -1.0f, 1e-4f);
  EXPECT_NEAR(v[2].y, -1.0f, 1e-4f);
  EXPECT_NEAR(v[3].x, 1.0f, 1e-4f);
  EXPECT_NEAR(v[3].y, -1.0f, 1e-4f);
  for (int i = 1; i < 4; ++i) EXPECT_NEAR(v[i].z, v[0].z, 1e-4f);

  // A quarter turn in the screen plane about the centre: a quad 2 wide and 1 high now runs 2
  // up the screen and 1 across.
  MakeBillboard(1, 0, 2, 2.0f, 1.0f, 3.14159265f / 2, quad);
  for (int i = 0; i < 4; ++i) v[i] = InView(quad[i]);
  // Width 2 now runs along view y and height 1 along view x, so corners sit at x = ±0.5 and y =
  // ±1.
  const float turned[4][2] = {{0.5f, 1.0f}, {0.5f, -1.0f}, {-0.5f, 1.0f}, {-0.5f, -1.0f}};
  for (int i = 0; i < 4; ++i) {
    EXPECT_NEAR(v[i].x, turned[i][0], 1e-4f) << i;
    EXPECT_NEAR(v[i].y, turned[i][1], 1e-4f) << i;
  }
  // Colours and texture coordinates stay as they were.
  EXPECT_EQ(quad[0].colour, 0u);
  EXPECT_EQ(quad[3].u, 0.0f);
}

// DrawEffectQuad turns lighting off only for unlit quads and on again afterwards, maps Add to
// ONE/ONE and Alpha to SRCALPHA/INVSRCALPHA, turns z-writes off, uses the given cull mode, draws a
// triangle strip in kEffectVertexFvf and leaves an identity world matrix.
TEST_F(EffectsOnRecordingDevice, EffectQuadsDrawOneWay) {
  D3DXMATRIX moved;
  D3DXMatrixTranslation(&moved, 5, 0, 0);
  struct Case {
    EffectBlend blend;
    bool unlit;
    DWORD cull;
    DWORD source, dest;
  };
  for (Case c : {Case{EffectBlend::Add, true, D3DCULL_CCW, D3DBLEND_ONE, D3DBLEND_ONE},
                 Case{EffectBlend::Alpha, true, D3DCULL_CCW, D3DBLEND_SRCALPHA, D3DBLEND_INVSRCALPHA},
                 Case{EffectBlend::Add, false, D3DCULL_NONE, D3DBLEND_ONE, D3DBLEND_ONE}}) {
    // The world translation and z-write are set again in each case, so every draw has to change
    // both.
    CDirectX9::SafeSetTransform(D3DTS_WORLD, &moved);
    CDirectX9::SafeSetRenderState(D3DRS_ZWRITEENABLE, TRUE);
    device_.lightingAtDraw.clear();
    // The fourth field of each vertex is its colour, 1 to 4, so the last vertex sent can be picked
    // out.
    const EffectVertex quad[4] = {{0, 0, 0, 1, 0, 0}, {1, 0, 0, 2, 1, 0}, {0, 1, 0, 3, 0, 1}, {1, 1, 0, 4, 1, 1}};
    DrawEffectQuad(quad, c.blend, c.unlit, c.cull);
    ASSERT_EQ(device_.lightingAtDraw.size(), 1u);
    EXPECT_EQ(device_.lightingAtDraw[0], c.unlit ? FALSE : TRUE);
    EXPECT_EQ(device_.renderStates[D3DRS_LIGHTING], static_cast<DWORD>(TRUE)) << "on again after the draw";
    EXPECT_EQ(device_.renderStates[D3DRS_SRCBLEND], c.source);
    EXPECT_EQ(device_.renderStates[D3DRS_DESTBLEND], c.dest);
    EXPECT_EQ(device_.renderStates[D3DRS_ZWRITEENABLE], static_cast<DWORD>(FALSE));
    EXPECT_EQ(device_.renderStates[D3DRS_CULLMODE], c.cull);
    EXPECT_EQ(device_.fvf, kEffectVertexFvf);
    EXPECT_EQ(device_.types.back(), D3DPT_TRIANGLESTRIP);
    EXPECT_TRUE(D3DXMatrixIsIdentity(reinterpret_cast<const D3DXMATRIX*>(&device_.transforms[D3DTS_WORLD])));
    // The cache knows the identity too: a mesh at the old place is sent again.
    CDirectX9::SafeSetTransform(D3DTS_WORLD, &moved);
    EXPECT_FLOAT_EQ(device_.transforms[D3DTS_WORLD]._41, 5.0f);
    const std::vector<EffectVertex> drawn = Drawn(device_.drawnVertices.size() - 1);
    ASSERT_EQ(drawn.size(), 4u);
    EXPECT_EQ(drawn[3].colour, 4u);
  }
}

TEST_F(EffectsOnRecordingDevice, SparksFlyBackSlowToAStopAndShrink) {
  g_DirectX9.SetCamera(D3DXVECTOR3(0, 5, -10), D3DXVECTOR3(0, 0, 0), D3DXVECTOR3(0, 1, 0));
  // A fixed seed makes the sparks' random spread repeat from run to run.
  std::srand(3);
  for (float heading : {0.0f, 1.0f, 4.0f}) {
    auto* spark = new CSpark(1, 2, 3, heading);
    const ParticleMotion start = spark->m_Motion;
    // Each spark starts about one unit out along heading + 0.1 and 0.7 above its point, within
    // 0.05.
    EXPECT_LE(std::fabs(start.x - 1 - std::sin(heading + 0.1f)), 0.05f);
    EXPECT_LE(std::fabs(start.y - 2.7f), 0.05f);
    EXPECT_LE(std::fabs(start.z - 3 - std::cos(heading + 0.1f)), 0.05f);
    // The velocity, projected on the heading direction (sin, cos), points backwards.
    EXPECT_LT(start.vx * std::sin(heading) + start.vz * std::cos(heading), 0.0f) << "thrown back";
    EXPECT_GE(spark->m_Scale, 1.0f);
    EXPECT_LE(spark->m_Scale, 2.0f);
    // The size stays positive through all 30 ages; after them the horizontal speed is zero and one
    // Sweep removes the spark.
    for (int age = 0; age < 30; ++age) {
      ASSERT_GT(SparkSize(age, spark->m_Scale), 0.0f);
      system_.UpdateAll();
    }
    EXPECT_NEAR(spark->m_Motion.vx, 0.0f, 1e-6f);
    EXPECT_NEAR(spark->m_Motion.vz, 0.0f, 1e-6f);
    system_.Sweep();
    EXPECT_EQ(CountOf<CSpark>(), 0) << "30 frames";
  }
  // A spark of scale 1 starts 0.05 across.
  EXPECT_NEAR(SparkSize(0, 1.0f), 0.05f, 1e-6f);

  // Drawn from the atlas's spark cell as a camera-facing quad of that size.
  auto* spark = new CSpark(0, 0, 0, 0.0f);
  spark->Draw();
  const std::vector<EffectVertex> q = Drawn(device_.drawnVertices.size() - 1);
  ASSERT_EQ(q.size(), 4u);
  // The atlas cell spans u 0 to 0.0625 and v 0.125 to 0.1875, and vertex 0 to vertex 1 runs down
  // one edge.
  const float uv[4][2] = {{0, 0.125f}, {0, 0.1875f}, {0.0625f, 0.125f}, {0.0625f, 0.1875f}};
  for (int i = 0; i < 4; ++i) {
    EXPECT_EQ(q[i].u, uv[i][0]);
    EXPECT_EQ(q[i].v, uv[i][1]);
    EXPECT_EQ(q[i].colour, 0xFFFFFFFFu);
  }
  // The edge from vertex 0 to vertex 1 is as long as the spark's size at age 0.
  EXPECT_NEAR(std::hypot(q[1].x - q[0].x, q[1].y - q[0].y, q[1].z - q[0].z), SparkSize(0, spark->m_Scale), 1e-5f);
  EXPECT_EQ(device_.renderStates[D3DRS_SRCBLEND], static_cast<DWORD>(D3DBLEND_ONE));
}

TEST_F(EffectsOnRecordingDevice, FootstepPuffsRiseThenFall) {
  std::srand(9);
  auto* puff = new CFootstepPuff(0, 0, 0, 0.0f);
  EXPECT_GT(puff->m_Motion.vy, 0.0f);
  EXPECT_LT(puff->m_Motion.vz, 0.0f) << "kicked backwards";
  for (int age = 0; age < 30; ++age) system_.UpdateAll();
  EXPECT_NEAR(puff->m_Motion.vz, 0.0f, 1e-6f);
  // Forward speed dies out while the vertical speed turns from rising to -0.06 after 30 updates.
  EXPECT_NEAR(puff->m_Motion.vy, -0.06f, 1e-5f);
}

TEST_F(EffectsOnRecordingDevice, TheFlashFadesInFifteenFramesOverTheWholeScreen) {
  struct Case {
    int age, alpha;
  };
  // The expected alphas follow 64 × (15 − age) / 15 rounded down; age 7 gives 34.13, so 34.
  for (Case c : {Case{0, 64}, Case{1, 59}, Case{7, 34}, Case{14, 4}}) EXPECT_EQ(ScreenFlashAlpha(c.age), c.alpha) << c.age;
  auto* flash = new CScreenFlash();
  flash->m_Age = 1;
  flash->Draw();
  ScreenVertex v[4];
  std::memcpy(v, device_.drawnVertices.back().data(), sizeof v);
  // Alpha 0x3B is 59, the value for age 1, over white.
  EXPECT_EQ(v[0].colour, 0x3BFFFFFFu);
  // Vertex 2 reaches x = 640, the back buffer width set in SetUp.
  EXPECT_EQ(v[2].x, 640.0f);
  EXPECT_EQ(v[2].y, 512.0f);
  // Fifteen updates and sweeps end the flash.
  for (int i = 0; i < 15; ++i) {
    system_.UpdateAll();
    system_.Sweep();
  }
  EXPECT_EQ(CountOf<CScreenFlash>(), 0);
}

TEST_F(EffectsOnRecordingDevice, ExplosionsOfBrokenPartsThrowWreckage) {
  struct Case {
    int kind;
    int debris;
  };
  // Kinds 3 and 4 throw one piece of debris and kinds 0 and 1 none; every kind starts one screen
  // flash.
  for (Case c : {Case{1, 0}, Case{3, 1}, Case{4, 1}, Case{0, 0}}) {
    new CBombExplosion(1, 0, 1, nullptr, nullptr, c.kind);
    EXPECT_EQ(CountOf<CDebris>(), c.debris) << c.kind;
    EXPECT_EQ(CountOf<CScreenFlash>(), 1) << c.kind;
    // After 89 frames the explosion is still listed and the debris is gone; the 90th frame removes
    // the explosion.
    for (int frame = 0; frame < 89; ++frame) {
      system_.UpdateAll();
      system_.Sweep();
    }
    EXPECT_EQ(CountOf<CBombExplosion>(), 1) << c.kind;
    EXPECT_EQ(CountOf<CDebris>(), 0) << "80 frames";
    system_.UpdateAll();
    system_.Sweep();
    EXPECT_EQ(CountOf<CBombExplosion>(), 0) << "90 frames";
  }
  // Brightness falls as 1 − age / 90: age 45 gives 0.5 and age 89 gives 1/90.
  EXPECT_FLOAT_EQ(BlastBrightness(0), 1.0f);
  EXPECT_NEAR(BlastBrightness(45), 0.5f, 1e-6f);
  EXPECT_NEAR(BlastBrightness(89), 1.0f / 90, 1e-6f);
}

TEST_F(EffectsOnRecordingDevice, CameraShakesStayWithinTheirShrinkingReachAndEndAtZero) {
  std::srand(1);
  new CCameraShake(1.0f, 60);
  for (int age = 0; age < 60; ++age) {
    system_.UpdateAll();
    // Each offset stays between 0 and the shrinking reach (60 − age) / 60; at age 30 a shake of 1
    // reaches at most 0.5.
    for (float offset : g_ShakeOffset) {
      ASSERT_GE(offset, 0.0f) << age;
      ASSERT_LE(offset, (60 - age) / 60.0f + 1e-6f) << age;
    }
    system_.Sweep();
  }
  for (float offset : g_ShakeOffset) EXPECT_EQ(offset, 0.0f);

  // Two at once: the first to end clears the offset, the other writes it again.
  new CCameraShake(0.5f, 10);
  new CCameraShake(0.5f, 20);
  for (int frame = 0; frame < 10; ++frame) {
    system_.UpdateAll();
    system_.Sweep();
  }
  // The shorter one's end has just zeroed the offset although the longer one is still listed.
  for (float offset : g_ShakeOffset) EXPECT_EQ(offset, 0.0f);
  // The longer shake's next update writes a non-zero offset again.
  system_.UpdateAll();
  EXPECT_GT(g_ShakeOffset[0] + g_ShakeOffset[1] + g_ShakeOffset[2], 0.0f);
  for (int frame = 0; frame < 10; ++frame) {
    system_.UpdateAll();
    system_.Sweep();
  }
  // Once the 20-frame shake ends too, nothing writes again and the offset stays zero.
  for (float offset : g_ShakeOffset) EXPECT_EQ(offset, 0.0f);
}

TEST_F(EffectsOnRecordingDevice, TheWarningFlashesItsBandAndSendsTwoBurstsOfSprites) {
  struct Grey {
    int age, grey;
  };
  // The grey rises by 16 a frame, clamps at 255 from age 16, holds until age 164 and then falls by
  // 16 a frame, ending at 16 at age 179.
  for (Grey g : {Grey{0, 0}, Grey{1, 16}, Grey{15, 240}, Grey{16, 255}, Grey{164, 255}, Grey{165, 240}, Grey{179, 16}})
    EXPECT_EQ(WarningBandGrey(g.age), g.grey) << g.age;

  new CWarning(nullptr);
  std::vector<int> spriteAges;
  int sprites = 0;
  // The count after UpdateAll is compared with the count after the previous Sweep, so a new sprite
  // is noticed even in a frame where an old one is swept.
  for (int age = 0; age < 180; ++age) {
    system_.UpdateAll();
    const int now = CountOf<CWarningSprite>();
    if (now > sprites) spriteAges.push_back(age);
    sprites = now;
    system_.Sweep();
    sprites = CountOf<CWarningSprite>();
  }
  // Two bursts of ten sprites, one every 3 frames: ages 0 to 27 and 81 to 108.
  EXPECT_EQ(spriteAges, (std::vector<int>{0, 3, 6, 9, 12, 15, 18, 21, 24, 27, 81, 84, 87, 90, 93, 96, 99, 102, 105, 108}));
  EXPECT_EQ(CountOf<CWarning>(), 0) << "180 frames";

  // Zoom falls from 2 to 1 by age 30 and holds there; after age 30 the grey follows 8 × (60 −
  // age), so age 31 gives 0xE8 and age 59 gives 0x08.
  EXPECT_FLOAT_EQ(WarningSpriteZoom(0), 2.0f);
  EXPECT_FLOAT_EQ(WarningSpriteZoom(30), 1.0f);
  EXPECT_FLOAT_EQ(WarningSpriteZoom(59), 1.0f);
  EXPECT_EQ(WarningSpriteColour(30), 0xFFFFFFFFu);
  EXPECT_EQ(WarningSpriteColour(31), 0xFFE8E8E8u);
  EXPECT_EQ(WarningSpriteColour(59), 0xFF080808u);
}

// The launcher glow's radius is 0.5 + 0.05 × age and it turns 0.02 radians per frame; age 20 gives
// radius 1.5 and a turn of 0.4.
TEST_F(EffectsOnRecordingDevice, TheLauncherGlowTurnsAndGrowsOnTheGround) {
  auto* launcher = new CShotLauncher(kShotSingle, 1, 0.5f, -2, 0.0f, nullptr);
  for (int age : {0, 20}) {
    launcher->m_Age = age;
    launcher->Draw();
    const std::vector<EffectVertex> q = Drawn(device_.drawnVertices.size() - 1);
    ASSERT_EQ(q.size(), 4u);
    const float r = 0.05f * age + 0.5f, b = 0.02f * age;
    // The strip order puts vertex 0 on the turn angle, 1 and 2 a quarter turn either side and 3
    // opposite.
    const float angles[4] = {b, b - 1.5707964f, b + 1.5707964f, b + 3.1415927f};
    for (int i = 0; i < 4; ++i) {
      EXPECT_NEAR(q[i].x, 1 + r * std::cos(angles[i]), 1e-5f) << age << " " << i;
      EXPECT_NEAR(q[i].z, -2 + r * std::sin(angles[i]), 1e-5f) << age << " " << i;
      // Vertex y is 0.6, which is 0.1 above the launcher's y of 0.5.
      EXPECT_FLOAT_EQ(q[i].y, 0.6f);
    }
    EXPECT_FLOAT_EQ(q[0].u, 0.13f);
    EXPECT_FLOAT_EQ(q[3].v, 0.245f);
  }
}

}  // namespace
