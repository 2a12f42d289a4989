// The water and snow stages, and stage 13's red/cyan picture, played by the frame driver on the
// real device after their loader has read the real stage files: ripples and footprints under the
// walking player, the snow's shadows, snowfall and render paths, and the options that turn them
// off.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>

#include "compat/win32/keyboard.h"
#include "framework/graphics/mesh/d3dx_object.h"
#include "framework/graphics/safe_texture.h"
#include "game/damaged_data.h"
#include "game/game_main.h"
#include "game/screen_fixture.h"
#include "stage/actors/player.h"
#include "stage/effects/snow_field.h"
#include "stage/effects/snowfall.h"
#include "stage/effects/water_surface.h"
#include "stage/stage_loader.h"
#include "stage/stages/stage_steps.h"
#include "support/saved_screen.h"

namespace {

class StagePlayTest : public ScreenOnDevice {
 protected:
  void TearDown() override {
    compat::SetKeyDown(VK_RIGHT, false);
    ReleaseStageRenderPath(stage_);
    delete g_StageLoader;
    g_StageLoader = nullptr;
    ScreenOnDevice::TearDown();  // deletes the stage, which reports nothing while still running
    g_StageStepState[stage_ - 1] = 0;
    g_GameMode = 0;
    g_WaterEffectOn = true;
    g_StencilEffectOn = true;
    g_ScreenW = 640;
    g_ScreenH = 480;
  }

  // Loads stage N on its loader thread and enters its play mode, as the stage title leaves it.
  void Play(int stage) {
    stage_ = stage;
    g_StageLoader = new CStageLoadThread(stage);
    g_StageLoader->Start();
    while (g_StageLoader->GetState() != 2) Sleep(1);
    g_GameMode = 16 + stage;
  }

  void Frames(int n) {
    for (int i = 0; i < n; ++i) GameMain();
  }

  // The player walks right for a while and stops.
  void WalkRight(int frames) {
    compat::SetKeyDown(VK_RIGHT, true);
    Frames(frames);
    compat::SetKeyDown(VK_RIGHT, false);
  }

  // Plays the test again on a device started with the settings as they are now.
  void Restart() {
    ScreenOnDevice::TearDown();
    ScreenOnDevice::SetUp();
  }

  template <typename T>
  static T* Find() {
    for (CCharacter* c : g_CharacterList)
      if (auto* t = dynamic_cast<T*>(c)) return t;
    return nullptr;
  }

  int stage_ = 1;
};

// How many grid points lie below their rest height: the footprints not yet filled up.
int Footprints(const CSnowField& snow) {
  int n = 0;
  for (std::size_t k = 0; k < snow.m_Vertices.size(); ++k) n += snow.m_Vertices[k].y < snow.m_RestHeights[k] - 1e-6f;
  return n;
}

bool StillWater(const CWaterSurface& water) {
  for (const auto& buffer : water.m_Heights)
    if (std::any_of(std::begin(buffer), std::end(buffer), [](float h) { return h != 0.0f; })) return false;
  return true;
}

}  // namespace

TEST_F(StagePlayTest, AnEnvironmentThatCannotBeBuiltShowsOnlyItsFailureAndLeavesNothing) {
  struct Case {
    int stage;
    const char* file;
  };
  // The snow field's picture fails after its shadow mesh has loaded.
  for (const Case& c : {Case{7, "graphics/sand.bmp"}, Case{8, "graphics/water.bmp"}, Case{9, "graphics/envmap.bmp"},
                        Case{10, "xfile/shadow.x"}, Case{11, "graphics/snowfield.bmp"}}) {
    Play(c.stage);  // the loader reads the real stage files
    DamagedData data("damaged-environment", {c.file});
    const std::filesystem::path gameDir = std::filesystem::current_path();
    std::filesystem::current_path(data.Root());
    // The first try takes over the loader's enemy meshes, which the failed stage gives back;
    // from then on every try must leave as much as the one before.
    Boxes().clear();
    Frames(1);
    ASSERT_EQ(Boxes().size(), 2u) << c.file << (Boxes().empty() ? "" : ": " + Boxes()[0]);
    EXPECT_EQ(Boxes()[0].rfind("Error: ", 0), 0u) << c.file << ": " << Boxes()[0];
    EXPECT_EQ(Boxes()[1], "注意: 今後エラーメッセージ(Game)の表示を抑制しますか？") << c.file;
    g_CharacterSystem->DeleteAll();
    const std::size_t textures = g_TextureList.size();
    const int meshes = g_D3DXObjectCount;
    Boxes().clear();
    Frames(2);  // the stage fails to be built in each, and is tried again in the next
    std::filesystem::current_path(gameDir);
    EXPECT_TRUE(Boxes().empty()) << c.file << ": the same failure shown again: " << Boxes()[0];
    // What the failed stage had made is gone once the killed characters are deleted.
    g_CharacterSystem->DeleteAll();
    EXPECT_TRUE(g_CharacterList.empty()) << c.file;
    EXPECT_EQ(g_TextureList.size(), textures) << c.file;
    EXPECT_EQ(g_D3DXObjectCount, meshes) << c.file;
    EXPECT_EQ(g_StageStepState[c.stage - 1], 0) << c.file;
    Boxes().clear();
    ReleaseStageRenderPath(c.stage);
    delete g_StageLoader;
    g_StageLoader = nullptr;
  }
}

TEST_F(StagePlayTest, TheWaterStageRipplesUnderTheWalkingPlayer) {
  Play(7);
  Frames(2);
  auto* water = Find<CWaterSurface>();
  auto* player = Find<CPlayer>();
  ASSERT_NE(water, nullptr);
  ASSERT_NE(player, nullptr);
  EXPECT_FALSE(g_SnowReady || g_StereoReady);
  EXPECT_STREQ(player->m_FootstepSound, ".\\data\\sound\\water.wav");
  EXPECT_TRUE(StillWater(*water));
  WalkRight(60);
  EXPECT_FALSE(StillWater(*water));
  const bmp::Image picture = SavedScreen();
  EXPECT_GT(bmp::LitShare(picture), 0.95);
}

TEST_F(StagePlayTest, WithoutTheWaterOptionTheWaterStageHasNoRipples) {
  g_WaterEffectOn = false;
  Play(8);
  WalkRight(60);
  auto* water = Find<CWaterSurface>();
  ASSERT_NE(water, nullptr);
  EXPECT_TRUE(StillWater(*water));
  EXPECT_GT(bmp::LitShare(SavedScreen()), 0.95);
}

TEST_F(StagePlayTest, SnowStagesKeepFootprintsOrFillThemAndCastShadowsThroughTheSnowPath) {
  Play(10);
  Frames(2);
  ASSERT_TRUE(g_SnowReady) << "a D24S8 depth buffer: the snow path";
  EXPECT_EQ(g_ClearParam.Flags, static_cast<DWORD>(D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER | D3DCLEAR_STENCIL));
  auto* snow = Find<CSnowField>();
  ASSERT_NE(snow, nullptr);
  EXPECT_FALSE(snow->m_Recover);
  EXPECT_EQ(Find<CSnowFall>(), nullptr);
  WalkRight(40);
  const int pressed = Footprints(*snow);
  EXPECT_GT(pressed, 9);
  Frames(60);
  EXPECT_EQ(Footprints(*snow), pressed) << "stage 10 keeps its footprints";
  EXPECT_GT(bmp::LitShare(SavedScreen()), 0.95);
}

TEST_F(StagePlayTest, SnowFallsAndFootprintsFillUpAgainAtHalfSize) {
  g_ScreenW = 320;
  g_ScreenH = 240;
  Restart();
  Play(11);
  Frames(2);
  ASSERT_TRUE(g_SnowReady);
  auto* snow = Find<CSnowField>();
  ASSERT_NE(snow, nullptr);
  EXPECT_TRUE(snow->m_Recover);
  EXPECT_NE(Find<CSnowFall>(), nullptr);
  WalkRight(40);
  EXPECT_GT(Footprints(*snow), 9);
  // The deepest print fills up by 0.001 a frame (before any enemy arrives to tread on it).
  const auto deepest = std::min_element(snow->m_Vertices.begin(), snow->m_Vertices.end(),
                                        [](const SnowVertex& a, const SnowVertex& b) { return a.y < b.y; });
  const std::size_t k = deepest - snow->m_Vertices.begin();
  const float before = deepest->y;
  Frames(100);
  EXPECT_NEAR(snow->m_Vertices[k].y, std::min(before + 0.1f, snow->m_RestHeights[k]), 0.0005f);
  const bmp::Image picture = SavedScreen();
  EXPECT_EQ(picture.width, 320);
  EXPECT_GT(bmp::LitShare(picture), 0.95);
}

TEST_F(StagePlayTest, WithoutAStencilBufferTheSnowStageDrawsOnThePlainPath) {
  g_StencilEffectOn = false;  // the start-up asks for a 16-bit depth buffer
  Restart();
  Play(12);
  Frames(30);
  EXPECT_FALSE(g_SnowReady);
  EXPECT_EQ(g_ClearParam.Flags, static_cast<DWORD>(D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER));
  auto* snow = Find<CSnowField>();
  ASSERT_NE(snow, nullptr);
  EXPECT_TRUE(snow->m_Vertices.empty());
  EXPECT_GT(bmp::LitShare(SavedScreen()), 0.95);
}

TEST_F(StagePlayTest, TheLastStageIsDrawnInRedAndCyan) {
  Play(13);
  Frames(3);
  ASSERT_TRUE(g_StereoReady);
  const bmp::Image picture = SavedScreen();
  // Each eye's tint adds half of a full channel: in the scene (below the logo, above the lives
  // and left of the radar, which the overlays draw afterwards) no channel is darker than half.
  int dark = 0, redOnly = 0;
  for (int y = 340; y < 410; ++y) {
    for (int x = 130; x < 460; ++x) {
      const uint8_t* p = picture.At(x, y);
      dark += p[0] < 124 || p[1] < 124 || p[2] < 124;
      redOnly += p[0] > p[1] + 20;
    }
  }
  EXPECT_EQ(dark, 0);
  EXPECT_GT(redOnly, 50) << "the two eyes see the scene apart";
}
