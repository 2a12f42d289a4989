// The opening's timelines: captions and the meshes' cross-fades.
#include <gtest/gtest.h>

#include "game/screens/opening.h"

// Caption k starts at age 200 + 443k. Its level is -1 outside its life, starts at 0, and climbs 4
// per age: 263 gives 252, and from 264 it holds at 255. From 465 it falls 4 per age (251), down to
// 3 at 527, and it is gone at 528.
TEST(OpeningScene, CaptionLevels) {
  struct Case {
    int caption, age, level;
  };
  const Case cases[] = {
      {0, 199, -1}, {0, 200, 0},   {0, 263, 252}, {0, 264, 255}, {0, 464, 255}, {0, 465, 251},
      {0, 527, 3},  {0, 528, -1},  {1, 642, -1},  {1, 643, 0},   {1, 970, 3},   {1, 971, -1},
      {2, 1086, 0}, {3, 1529, 0},  {4, 1972, 0},  {4, 2299, 3},  {4, 2300, -1}, {2, 100, -1},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(OpeningCaptionLevel(c.caption, c.age), c.level) << "caption " << c.caption << " age " << c.age;
  }
  // The captions step 114 pixels leftward, starting from 516.
  const float xs[kOpeningCaptions] = {516, 402, 288, 174, 60};
  for (int k = 0; k < kOpeningCaptions; ++k) EXPECT_FLOAT_EQ(OpeningCaptionX(k), xs[k]) << "caption " << k;
}

// kPlain is the alpha expected of a pass outside a cross-fade. Each cross-fade moves 2/255 per age
// over 128 ages: at 539, 255 - 2 × 3 = 249 and 6 for the incoming mesh. In the first fade, the old
// mesh is also drawn plain underneath for ages 536 to 539.
TEST(OpeningScene, MeshTimeline) {
  constexpr float kPlain = -1.0f;
  struct Case {
    int age;
    int count;
    OpeningMeshPass passes[3];
  };
  const Case cases[] = {
      {1, 1, {{0, kPlain}}},
      {535, 1, {{0, kPlain}}},
      {536, 3, {{0, kPlain}, {0, 1.0f}, {1, 0.0f}}},
      {539, 3, {{0, kPlain}, {0, 249.0f / 255}, {1, 6.0f / 255}}},
      {540, 2, {{0, 247.0f / 255}, {1, 8.0f / 255}}},
      {663, 2, {{0, 1.0f / 255}, {1, 254.0f / 255}}},
      {664, 1, {{1, kPlain}}},
      {1165, 1, {{1, kPlain}}},
      {1166, 2, {{1, 1.0f}, {2, 0.0f}}},
      {1293, 2, {{1, 1.0f / 255}, {2, 254.0f / 255}}},
      {1294, 1, {{2, kPlain}}},
      {2578, 1, {{2, kPlain}}},
  };
  for (const Case& c : cases) {
    const OpeningMeshPlan plan = OpeningMeshesAt(c.age);
    ASSERT_EQ(plan.count, c.count) << "age " << c.age;
    for (int p = 0; p < c.count; ++p) {
      EXPECT_EQ(plan.passes[p].mesh, c.passes[p].mesh) << "age " << c.age << " pass " << p;
      EXPECT_NEAR(plan.passes[p].alpha, c.passes[p].alpha, 1e-6) << "age " << c.age << " pass " << p;
    }
  }
}
