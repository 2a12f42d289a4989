// The game logo: timing by mode, the fade counter over a whole life, the wave grid and its strip.
#include <gtest/gtest.h>

#include <cmath>
#include <set>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <initializer_list>
#include <string>
#include <vector>

#include "compat/win32/test_env.h"
#include "framework/character/character.h"
#include "framework/graphics/directx9.h"
#include "framework/input/input.h"
#include "game/globals.h"
#include "game/screen_fixture.h"
#include "support/temp_path.h"
#include "game/startup.h"
#include "ui/game_logo.h"
#include "ui/game_over.h"
#include "ui/stage_clear.h"

namespace {

// The fade counter as seen by Draw at age a: one step for every earlier update that counted.
int CounterAtDrawAge(GameLogoMode mode, int age) {
  // Draw at age a sees only updates 0 to a - 1, so the update at age a itself is not counted.
  int counter = 0;
  for (int u = 0; u < age; ++u) counter += GameLogoCountsFade(mode, u) ? 1 : 0;
  return counter;
}

// The alpha is the top byte of the 32-bit ARGB colour.
int AlphaOf(D3DCOLOR colour) { return static_cast<int>(colour >> 24); }

class OverlayOnDevice : public ScreenOnDevice {};

}  // namespace

// A continue-mode logo's life of -9999 never ends it by age, which is why age 100000 is still
// steady. The cases put the start of the fade-out 64 ages before the end of life: 181 to 244, and
// 601 to 664.
TEST(GameLogo, LifeAndPhaseByMode) {
  EXPECT_EQ(GameLogoLife(kGameLogoStageStart), 244);
  EXPECT_EQ(GameLogoLife(kGameLogoStageClear), 664);
  EXPECT_EQ(GameLogoLife(kGameLogoGameOver), 664);
  EXPECT_EQ(GameLogoLife(kGameLogoContinue), -9999);

  struct Case {
    GameLogoMode mode;
    int age;
    GameLogoPhase phase;
  };
  const Case cases[] = {
      {0, 1, GameLogoPhase::WaveIn},     {0, 59, GameLogoPhase::WaveIn},    {0, 60, GameLogoPhase::Steady},
      {0, 180, GameLogoPhase::Steady},   {0, 181, GameLogoPhase::FadeOut},  {1, 600, GameLogoPhase::Steady},
      {1, 601, GameLogoPhase::FadeOut},  {2, 664, GameLogoPhase::FadeOut},  {3, 59, GameLogoPhase::WaveIn},
      {3, 100000, GameLogoPhase::Steady},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(GameLogoPhaseAt(c.mode, c.age), c.phase) << "mode " << c.mode << " age " << c.age;
  }
}

// Over the 64 draw ages of a fade, the counter runs from 0 to 63, and the alpha drops 4 per step:
// 255 - 4 × 63 = 3. At a count of 64 or more the alpha stays at 0 rather than wrapping around to a
// high value. The colour part stays white throughout.
TEST(GameLogo, FadeCounterRunsFrom255To3WithoutWrapping) {
  struct Case {
    GameLogoMode mode;
    int firstFadeAge, lastAge;
  };
  for (const Case& c : {Case{0, 181, 244}, Case{1, 601, 664}, Case{2, 601, 664}}) {
    EXPECT_EQ(CounterAtDrawAge(c.mode, c.firstFadeAge), 0) << "mode " << c.mode;
    EXPECT_EQ(AlphaOf(GameLogoFadeColour(CounterAtDrawAge(c.mode, c.firstFadeAge))), 255) << "mode " << c.mode;
    EXPECT_EQ(CounterAtDrawAge(c.mode, c.lastAge), 63) << "mode " << c.mode;
    EXPECT_EQ(AlphaOf(GameLogoFadeColour(CounterAtDrawAge(c.mode, c.lastAge))), 3) << "mode " << c.mode;
    // Starting previous at 256 lets the first alpha, 255, pass the check. The check alpha <
    // previous + 1 means each alpha is no greater than the one before it.
    int previous = 256;
    for (int a = c.firstFadeAge; a <= c.lastAge; ++a) {
      const int alpha = AlphaOf(GameLogoFadeColour(CounterAtDrawAge(c.mode, a)));
      EXPECT_LT(alpha, previous + 1) << "mode " << c.mode << " age " << a;
      previous = alpha;
    }
  }
  EXPECT_EQ(GameLogoFadeColour(0) & 0xFFFFFF, 0xFFFFFFu);
  EXPECT_EQ(AlphaOf(GameLogoFadeColour(64)), 0);
  EXPECT_EQ(AlphaOf(GameLogoFadeColour(200)), 0);
}

// At offset 0 the quad spans x 120 to 520 and y 192 to 288, and an offset of -64 moves it up to
// 128 to 224. Each mode samples a band a quarter of the picture high, starting at vTop.
TEST(GameLogo, SteadyQuadByModeAndOffset) {
  struct Case {
    GameLogoMode mode;
    int yOffset;
    float top, bottom, vTop;
  };
  for (const Case& c : {Case{0, 0, 192, 288, 0.0f}, Case{2, 0, 192, 288, 0.5f}, Case{3, -64, 128, 224, 0.75f}}) {
    ScreenTexVertex q[4];
    BuildGameLogoQuad(c.mode, c.yOffset, 0xFFFFFFFF, q);
    // Strip order: top-left, top-right, bottom-left, bottom-right.
    EXPECT_FLOAT_EQ(q[0].x, 120.0f);
    EXPECT_FLOAT_EQ(q[1].x, 520.0f);
    EXPECT_FLOAT_EQ(q[2].x, 120.0f);
    EXPECT_FLOAT_EQ(q[0].y, c.top) << "mode " << c.mode;
    EXPECT_FLOAT_EQ(q[3].y, c.bottom) << "mode " << c.mode;
    EXPECT_FLOAT_EQ(q[0].v, c.vTop) << "mode " << c.mode;
    EXPECT_FLOAT_EQ(q[3].v, c.vTop + 0.25f) << "mode " << c.mode;
    EXPECT_FLOAT_EQ(q[3].u, 1.0f);
  }
}

// Age 60 is the first steady age. The wave grid's corners must match the steady quad there, so the
// switch between the two phases does not jump.
TEST(GameLogo, WaveGridSettlesOnTheSteadyQuad) {
  for (int yOffset : {0, -64}) {
    ScreenTexVertex grid[kGameLogoGridVertices];
    ScreenTexVertex quad[4];
    BuildGameLogoWave(kGameLogoGameOver, yOffset, 60, grid);
    BuildGameLogoQuad(kGameLogoGameOver, yOffset, 0xFFFFFFFF, quad);
    const ScreenTexVertex& first = grid[0];
    const ScreenTexVertex& last = grid[kGameLogoGridVertices - 1];
    EXPECT_NEAR(first.x, quad[0].x, 1e-4);
    EXPECT_NEAR(first.y, quad[0].y, 1e-4);
    EXPECT_NEAR(last.x, quad[3].x, 1e-4);
    EXPECT_NEAR(last.y, quad[3].y, 1e-4);
    EXPECT_NEAR(first.u, 0.0f, 1e-6);
    EXPECT_NEAR(first.v, quad[0].v, 1e-6);
    EXPECT_NEAR(last.u, 1.0f, 1e-6);
    EXPECT_NEAR(last.v, quad[3].v, 1e-5);
  }
}

TEST(GameLogo, WaveGridSwingsByItsAmplitude) {
  // At age 1 the amplitude is 59: each line's shift and each column's lift stay within it and
  // come close to it somewhere in the grid.
  ScreenTexVertex grid[kGameLogoGridVertices];
  BuildGameLogoWave(kGameLogoStageStart, 0, 1, grid);
  float maxShift = 0.0f, maxLift = 0.0f;
  for (int j = 0; j < kGameLogoGridLines; ++j) {
    for (int i = 0; i < kGameLogoGridColumns; ++i) {
      const ScreenTexVertex& v = grid[j * kGameLogoGridColumns + i];
      // At rest, the grid's columns lie 16 pixels apart from x = 120, and its lines lie 8 pixels
      // apart from y = 192. Across the 400 × 96 quad that gives 26 columns and 13 lines.
      const float shift = v.x - (120.0f + 16.0f * static_cast<float>(i));
      const float lift = v.y - (192.0f + 8.0f * static_cast<float>(j));
      EXPECT_LE(std::fabs(shift), 59.0f + 1e-3f);
      EXPECT_LE(std::fabs(lift), 59.0f + 1e-3f);
      maxShift = std::max(maxShift, std::fabs(shift));
      maxLift = std::max(maxLift, std::fabs(lift));
      EXPECT_EQ(v.colour, 0xFFFFFFFFu);
    }
  }
  EXPECT_GT(maxShift, 50.0f);
  EXPECT_GT(maxLift, 50.0f);
}

TEST(GameLogo, StripIndicesTurnAtEachBand) {
  std::uint16_t idx[kGameLogoGridIndices];
  BuildGameLogoIndices(idx);
  struct Case {
    int position, index;
  };
  const Case cases[] = {
      {0, 26},  {1, 0},    {2, 27},    {50, 51},   {51, 25},   // band 0 left to right
      {52, 51}, {53, 77},  {103, 52},                           // band 1 right to left
      {104, 78}, {105, 52},                                      // band 2 left to right again
      {622, 286}, {623, 312},                                    // band 11 ends at the bottom-left
  };
  for (const Case& c : cases) EXPECT_EQ(idx[c.position], c.index) << "position " << c.position;
  // Every vertex is used, and the largest index is the last vertex, so no index falls outside the
  // grid.
  std::set<int> used(idx, idx + kGameLogoGridIndices);
  EXPECT_EQ(used.size(), static_cast<size_t>(kGameLogoGridVertices));
  EXPECT_EQ(*used.rbegin(), kGameLogoGridVertices - 1);
}

// The game-over overlay brings up its logo during frame 141, and stage clear does so during frame
// 1. Either logo is present for 663 frame checks. The list holds the overlay plus any logo until
// it empties at frame 804.
TEST_F(OverlayOnDevice, OverlaysBringUpTheirLogoAndEndOnTime) {
  struct Case {
    const char* name;
    bool gameOver;
    int logoFromFrame;  // the first frame after which the logo exists; it lives 664 updates
    GameLogoMode mode;
  };
  for (const Case& c : {Case{"game over", true, 141, kGameLogoGameOver},
                        Case{"stage clear", false, 1, kGameLogoStageClear}}) {
    if (c.gameOver) {
      new CGameOver(kGameOverBaseDestroyed);
    } else {
      new CStageClear();
    }
    for (int frame = 1; frame <= 804; ++frame) {
      Frame();
      const int logos = CountOf<CGameLogo>();
      const bool logoExpected = frame >= c.logoFromFrame && frame < c.logoFromFrame + 663;
      ASSERT_EQ(logos, logoExpected ? 1 : 0) << c.name << " frame " << frame;
      for (CCharacter* ch : g_CharacterList) {
        if (auto* logo = dynamic_cast<CGameLogo*>(ch)) {
          ASSERT_EQ(logo->Mode(), c.mode) << c.name;
        }
      }
      // The overlay itself lives to the end of frame 804.
      const size_t expected = frame < 804 ? static_cast<size_t>(1 + logos) : 0;
      ASSERT_EQ(g_CharacterList.size(), expected) << c.name << " frame " << frame;
    }
    EXPECT_TRUE(g_CharacterList.empty()) << c.name;
  }
}

// The overlay holds the logo's picture from its first frame, so that the logo it brings up at
// age 140 finds the picture loaded: the file is read once, when the overlay is made.
TEST_F(OverlayOnDevice, GameOverReadsTheLogoPictureWhenItIsMade) {
  // The trace file logs file reads, so lines that name the logo picture count its loads.
  const std::string trace = TestTempPath("overlay_trace.txt");
  std::remove(trace.c_str());
  compat::SetTraceFileForTesting(trace);
  auto reads = [&trace] {
    std::ifstream in(trace);
    int count = 0;
    for (std::string line; std::getline(in, line);) count += line.find("gamelogo.tga") != std::string::npos;
    return count;
  };
  new CGameOver(kGameOverNoLives);
  // The picture is read during construction, before any frame runs. Bringing up the logo at age
  // 140 must not read it again.
  EXPECT_EQ(reads(), 1);
  for (int frame = 1; frame <= 145; ++frame) Frame();
  EXPECT_EQ(CountOf<CGameLogo>(), 1);
  EXPECT_EQ(reads(), 1);
  compat::SetTraceFileForTesting("");
  std::remove(trace.c_str());
}
