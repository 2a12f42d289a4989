// The thirteen stages built from the real data on the device: each draws from every view mode,
// a stage's end gives back everything it took, the step reports a stage's end once, and the
// stages of their own kind (the dark stage 6, the last stage 13) do what sets them apart.
#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <filesystem>
#include <fstream>

#include "common/game_state.h"
#include "framework/graphics/directx9.h"
#include "framework/graphics/light.h"
#include "framework/graphics/mesh/d3dx_object.h"
#include "framework/graphics/safe_texture.h"
#include "stage/actors/player.h"
#include "stage/caution.h"
#include "stage/hud/radar.h"
#include "stage/stage_fixture.h"
#include "stage/stage_play_fixture.h"
#include "support/temp_path.h"

namespace {

class StagePlay : public StageOnDevice {
 protected:
  static Picture DrawnFrame() {
    DrawCharacters();
    return ReadBackBuffer();
  }
};

// The share of pixels that differ clearly between two pictures of one size.
double ChangedShare(const Picture& a, const Picture& b) {
  int changed = 0;
  for (std::size_t i = 0; i < a.pixels.size(); ++i) {
    const DWORD p = a.pixels[i], q = b.pixels[i];
    int d = 0;
    for (int shift = 0; shift < 24; shift += 8) d += std::abs(static_cast<int>((p >> shift) & 0xFF) - static_cast<int>((q >> shift) & 0xFF));
    changed += d > 30 ? 1 : 0;
  }
  return static_cast<double>(changed) / static_cast<double>(a.pixels.size());
}

}  // namespace

TEST_F(StagePlay, EveryStageLoadsBuildsAndDrawsFromEachViewMode) {
  for (int stage = 1; stage <= 13; ++stage) {
    CStageBase* built = Build(stage);
    ASSERT_NE(built, nullptr) << stage;
    EXPECT_EQ(built->m_StageNumber, stage);
    EXPECT_GT(g_EnemiesToSpawn, 0) << stage;
    Picture views[3];
    for (int view = 0; view < 3; ++view) {
      g_ViewMode = view;
      Tick();  // the camera of this view mode
      views[view] = DrawnFrame();
    }
    for (int view = 0; view < 3; ++view) {
      EXPECT_GT(ChangedShare(views[view], views[(view + 1) % 3]), 0.1) << "stage " << stage << " view " << view;
    }
    // First person looks over the map at the sky: blue along the top; the ground and the map
    // below. The snow stages' flakes fall across the sky, and the odd one covers a few pixels of
    // the top row (up to 3 % of it); without the sky none of the row would be blue.
    const Picture& ahead = views[2];
    int blue = 0;
    for (int x = 0; x < static_cast<int>(ahead.width); ++x) blue += ahead.Blue(x, 10) > ahead.Red(x, 10) ? 1 : 0;
    EXPECT_GT(blue, static_cast<int>(ahead.width) * 9 / 10) << stage;
    EXPECT_TRUE(Boxes().empty()) << stage << ": " << Boxes()[0];
    CCharacterSystem().DeleteAll();
    g_StageStepState[stage - 1] = 0;
  }
}

TEST_F(StagePlay, AStagesEndGivesBackWhatItTookAndFreesTheUnspawnedEnemiesOnce) {
  const std::size_t texturesAtStart = g_TextureList.size();  // the font's
  for (bool sound : {false, true}) {
    g_SoundOn = sound;
    LoadTables(1);
    const int entries = static_cast<int>(g_EnemySpawnList.size());
    const int meshesBefore = g_D3DXObjectCount;
    CStageBase* stage = Build(1);
    ASSERT_NE(stage, nullptr);
    EXPECT_EQ(stage->m_MusicSlot >= 0, sound) << sound;
    Tick(181);  // the first enemy enters at frame 180 and takes its entry's mesh
    ASSERT_EQ(static_cast<int>(g_EnemySpawnList.size()), entries - 1);
    CCharacterSystem().DeleteAll();  // the stage goes, then what it killed
    CCharacterSystem().DeleteAll();
    EXPECT_TRUE(g_CharacterList.empty()) << sound;
    EXPECT_TRUE(g_EnemySpawnList.empty());
    EXPECT_TRUE(g_Enemies.empty());
    EXPECT_TRUE(g_PlayerShots.empty() && g_EnemyShots.empty());
    // Only the part meshes stay: every entry's mesh went exactly once, the spawned one with its
    // enemy.
    EXPECT_EQ(g_D3DXObjectCount, meshesBefore - entries) << sound;
    EXPECT_TRUE(g_LightList.empty());
    ReleaseStageMeshes();
    EXPECT_EQ(g_D3DXObjectCount, 0);
    EXPECT_EQ(g_TextureList.size(), texturesAtStart);
    g_StageStepState[0] = 0;
  }
}

TEST_F(StagePlay, AStageIsBuiltAndPlaysOnWhateverAFailedLoadLeftInTheTables) {
  LoadTables(1);
  // As a load that failed part way leaves them: a part whose mesh file would not load (an empty
  // mesh), a part never reached (no mesh), no enemy list, and no music named yet.
  g_PartMeshes[kPartBaseWall] = std::make_shared<CD3DXObject>();
  g_PartMeshes[kPartBaseWallEnd].reset();
  EmptySpawnList();
  g_StageMusicPath[0] = '\0';
  g_SoundOn = true;
  ASSERT_EQ(StepStage(1), 0);
  CStageBase* stage = TheStage();
  ASSERT_NE(stage, nullptr);
  EXPECT_EQ(stage->m_MusicSlot, -1);
  for (int view = 0; view < 3; ++view) {
    g_ViewMode = view;
    Tick(100);
    DrawnFrame();
  }
  EXPECT_EQ(TheStage(), stage);
  EXPECT_EQ(stage->GetResult(), kStageRunning);
  EXPECT_TRUE(Boxes().empty()) << Boxes()[0];
}

// A part table of nothing but zeros follows the format: every part is open ground without
// points, next part or height. Stage 1's own map and enemies are built and played on it.
TEST_F(StagePlay, AStageIsBuiltAndPlaysOnAPartTableOfZeros) {
  namespace fs = std::filesystem;
  const ScratchFolder scratch;  // the runnable folder's data with a table of its own
  const fs::path game = scratch.previous();
  fs::create_directories(fs::path("data") / "stage");
  for (const auto& entry : fs::directory_iterator(game / "data")) {
    const fs::path name = entry.path().filename();
    if (name != "stage") fs::create_directory_symlink(entry.path(), fs::path("data") / name);
  }
  for (const auto& entry : fs::directory_iterator(game / "data" / "stage")) {
    const fs::path name = entry.path().filename();
    if (name != "partsstatus.dat") fs::create_symlink(entry.path(), fs::path("data") / "stage" / name);
  }
  {
    std::ofstream table(fs::path("data") / "stage" / "partsstatus.dat");
    for (int part = 0; part < kPartCount; ++part) table << "0,0,0,0,0,0,0,0,0,0,0\n";
  }
  CStageBase* stage = Build(1);
  ASSERT_NE(stage, nullptr);
  for (const PartStatus& s : g_PartStatus) ASSERT_EQ(s.kind + s.next + s.points + s.height, 0);
  EXPECT_GT(g_EnemiesToSpawn, 0);
  for (int view = 0; view < 3; ++view) {
    g_ViewMode = view;
    Tick(100);
    DrawnFrame();
  }
  EXPECT_EQ(TheStage(), stage);
  EXPECT_TRUE(Boxes().empty()) << Boxes()[0];
}

TEST_F(StagePlay, TheStepReportsTheResultOnceAndThenBuildsAFreshStage) {
  struct Case {
    StageResult result;
    int reported;
    int scoreAfter;  // a lost stage resets the score before it reports
  };
  for (const Case& c : {Case{kStageCleared, 1, 5000}, Case{kStageLost, 2, 0}}) {
    CStageBase* stage = Build(2);
    ASSERT_NE(stage, nullptr);
    g_Score = 5000;
    EXPECT_EQ(StepStage02(), 0);
    stage->m_Result = c.result;
    stage->m_EndCountdown = 1;
    Tick();  // the countdown ends: the stage kills itself and the sweep deletes it
    EXPECT_EQ(TheStage(), nullptr);
    EXPECT_EQ(g_Score, c.scoreAfter);
    EXPECT_EQ(StepStage02(), c.reported);
    LoadTables(2);
    EXPECT_EQ(StepStage02(), 0);
    EXPECT_NE(TheStage(), nullptr);
    CCharacterSystem().DeleteAll();
    g_StageStepState[1] = 0;
  }
  // A stage deleted while it runs reports nothing.
  Build(2);
  CCharacterSystem().DeleteAll();
  EXPECT_EQ(g_StageStepState[1], 1);
  EXPECT_EQ(StepStage02(), 0);
}

TEST_F(StagePlay, StageSixIsFoggyWithoutRadarFromBehind) {
  g_ViewMode = 2;
  CStageBase* stage = Build(6);
  ASSERT_NE(stage, nullptr);
  EXPECT_EQ(g_ViewMode, 0);
  EXPECT_EQ(stage->m_Radar, nullptr);
  EXPECT_EQ(CDirectX9::GetCachedRenderState(D3DRS_FOGENABLE), static_cast<DWORD>(TRUE));
  EXPECT_EQ(CDirectX9::GetCachedRenderState(D3DRS_FOGCOLOR), 0xFF111130u);
  EXPECT_EQ(CDirectX9::GetCachedRenderState(D3DRS_FOGTABLEMODE), static_cast<DWORD>(D3DFOG_LINEAR));
  EXPECT_EQ(std::bit_cast<float>(CDirectX9::GetCachedRenderState(D3DRS_FOGSTART)), 5.0f);
  EXPECT_EQ(std::bit_cast<float>(CDirectX9::GetCachedRenderState(D3DRS_FOGEND)), 10.0f);
  EXPECT_EQ(CDirectX9::GetCachedRenderState(D3DRS_AMBIENT), 0x44222244u);
  Tick();
  EXPECT_EQ(CountOf<CRadar>(), 0);
  CCharacterSystem().DeleteAll();
  EXPECT_EQ(CDirectX9::GetCachedRenderState(D3DRS_FOGENABLE), static_cast<DWORD>(FALSE));
}

TEST_F(StagePlay, StagesSetTheirLightAndTheirGroundsSound) {
  struct Case {
    int stage;
    float red, green, dirZ;
    const char* steps;
  };
  const Case cases[] = {
      {1, 1.0f, 1.0f, 1.0f, ".\\data\\sound\\walk.wav"},  {4, 1.0f, 1.0f, 1.0f, ".\\data\\sound\\walk2.wav"},
      {8, 1.0f, 1.0f, 1.0f, ".\\data\\sound\\water.wav"}, {11, 1.0f, 0.5f, 0.8f, ".\\data\\sound\\snow.wav"},
      {12, 1.0f, 1.0f, 0.8f, ".\\data\\sound\\snow.wav"},
  };
  for (const Case& c : cases) {
    CStageBase* stage = Build(c.stage);
    ASSERT_NE(stage, nullptr);
    EXPECT_STREQ(stage->m_Player->m_FootstepSound, c.steps) << c.stage;
    D3DLIGHT9 light = {};
    ASSERT_EQ(g_Device->GetLight(0, &light), D3D_OK);
    EXPECT_EQ(light.Type, D3DLIGHT_DIRECTIONAL);
    EXPECT_FLOAT_EQ(light.Diffuse.r, c.red) << c.stage;
    EXPECT_FLOAT_EQ(light.Diffuse.g, c.green) << c.stage;
    EXPECT_FLOAT_EQ(light.Ambient.r, 0.3f);
    EXPECT_FLOAT_EQ(light.Direction.z, c.dirZ) << c.stage;
    CCharacterSystem().DeleteAll();
    g_StageStepState[c.stage - 1] = 0;
  }
}

TEST_F(StagePlay, TheLastStageShowsOneCautionBannerFromItsFrame271For240Frames) {
  CStageBase* stage = Build(13);
  ASSERT_NE(stage, nullptr);
  Tick(270);
  EXPECT_EQ(CountOf<CCaution>(), 0);
  Tick();  // created and updated once in the stage's frame 271
  ASSERT_EQ(CountOf<CCaution>(), 1);
  Tick(238);
  EXPECT_EQ(CountOf<CCaution>(), 1);
  Tick();
  EXPECT_EQ(CountOf<CCaution>(), 0);
  Tick(300);
  EXPECT_EQ(CountOf<CCaution>(), 0);
}

TEST_F(StagePlay, TheCautionBannerCoversTheMiddleOfTheScreen) {
  new CCaution();
  g_DirectX9.SetClearParam(ClearParam{});  // black
  const Picture picture = DrawnFrame();
  auto litShare = [&](int x0, int y0, int x1, int y1) {
    int lit = 0;
    for (int y = y0; y < y1; ++y)
      for (int x = x0; x < x1; ++x) lit += picture.At(x, y) != 0 ? 1 : 0;
    return static_cast<double>(lit) / ((x1 - x0) * (y1 - y0));
  };
  EXPECT_GT(litShare(64, 176, 576, 304), 0.3);
  EXPECT_EQ(litShare(0, 0, 640, 170), 0.0);
  EXPECT_EQ(litShare(0, 310, 640, 480), 0.0);
}
