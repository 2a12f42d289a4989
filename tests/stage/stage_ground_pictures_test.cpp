// The grounds of the water and snow stages on the real device, built from their real files: the
// water stage's sand under two drifting water layers (the sand alone without the water option),
// and the shadows that the snow stage's player casts on the snow path.
#include <gtest/gtest.h>

#include "game/game_main.h"
#include "stage/actors/player.h"
#include "stage/effects/snow_field.h"
#include "stage/stage_fixture.h"
#include "stage/stage_play_fixture.h"

namespace {

class StageGround : public StageOnDevice {
 protected:
  void TearDown() override {
    if (renderPath_ != 0) ReleaseStageRenderPath(renderPath_);
    g_WaterEffectOn = true;
    StageOnDevice::TearDown();
  }

  static void ClearMap() {
    for (auto& row : g_MapGrid)
      for (MapCell& cell : row) cell = MapCell{0, 0};
  }

  // The stage's own draw at an age, looking down steeply on the middle of the map.
  static Picture DrawStageAt(CStageBase* stage, int age) {
    stage->m_Age = age;
    g_DirectX9.SetCamera(D3DXVECTOR3(0.0f, 4.0f, -1.0f), D3DXVECTOR3(0.0f, 0.0f, 0.0f), D3DXVECTOR3(0, 1, 0));
    if (g_DirectX9.BeginRender()) {
      stage->Draw();
      g_DirectX9.EndRender();
    }
    return ReadBackBuffer();
  }

  // One frame of the game's characters; `beforeDraw` runs between the updates and the draw.
  template <typename F>
  static Picture PlayFrame(F beforeDraw) {
    g_CharacterSystem->UpdateAll();
    beforeDraw();
    DrawCharacters();
    g_CharacterSystem->Sweep();
    return ReadBackBuffer();
  }

  static double MeanLevel(const Picture& p) {
    double sum = 0.0;
    for (DWORD c : p.pixels) sum += ((c >> 16) & 0xFF) + ((c >> 8) & 0xFF) + (c & 0xFF);
    return sum / (3.0 * static_cast<double>(p.pixels.size()));
  }
  static double ShareDiffering(const Picture& a, const Picture& b) {
    int n = 0;
    for (std::size_t i = 0; i < a.pixels.size(); ++i) n += (a.pixels[i] & 0xFFFFFF) != (b.pixels[i] & 0xFFFFFF);
    return static_cast<double>(n) / static_cast<double>(a.pixels.size());
  }

  int renderPath_ = 0;
};

TEST_F(StageGround, TheWaterStagesSandLiesUnderTwoDriftingLayersUnlessTheWaterIsOff) {
  CStageBase* stage = Build(7);
  ASSERT_NE(stage, nullptr);
  EmptySpawnList();
  ClearMap();
  g_WaterEffectOn = false;
  const Picture sand = DrawStageAt(stage, 0);
  EXPECT_LT(ShareDiffering(sand, DrawStageAt(stage, 100)), 0.001) << "the sand lies still";
  EXPECT_GT(MeanLevel(sand), 20.0) << "the sand is drawn";

  g_WaterEffectOn = true;
  const Picture water = DrawStageAt(stage, 0);
  // The layers add to the sand, and circle, pulse and scroll as the stage ages.
  EXPECT_GT(MeanLevel(water), MeanLevel(sand) + 10.0);
  EXPECT_GT(ShareDiffering(water, DrawStageAt(stage, 100)), 0.5);
  EXPECT_GT(ShareDiffering(DrawStageAt(stage, 100), DrawStageAt(stage, 200)), 0.5);
}

TEST_F(StageGround, TheSnowStagesPlayerCastsItsShadowOnTheSnowPathOnlyWhileShown) {
  CStageBase* stage = Build(10);
  ASSERT_NE(stage, nullptr);
  SetUpStageRenderPath(10);
  renderPath_ = 10;
  ASSERT_TRUE(g_SnowReady) << "a D24S8 depth buffer: the snow path";
  EmptySpawnList();
  CSnowField* snow = nullptr;
  for (CCharacter* c : g_CharacterList)
    if (auto* s = dynamic_cast<CSnowField*>(c)) snow = s;
  ASSERT_NE(snow, nullptr);
  Tick(400);  // past the stage's opening pictures, which move from frame to frame
  g_ViewMode = 1;  // from high above, the shadow beside the body
  // (a blinking body flashes from frame to frame; its shadow follows the same rule as a normal one)
  CPlayer* player = stage->m_Player;
  struct Case {
    PlayerState state;
    bool shadow;
  };
  for (Case c : {Case{kPlayerNormal, true}, Case{kPlayerDown, false}}) {
    player->m_State = c.state;
    player->m_RespawnWait = 1000;  // a down player stays down during the frames
    const Picture cast = PlayFrame([] {});
    const Picture bare = PlayFrame([snow] { snow->m_ShadowCasters.clear(); });
    int darker = 0;
    for (std::size_t i = 0; i < cast.pixels.size(); ++i) {
      const int g = static_cast<int>((cast.pixels[i] >> 8) & 0xFF), b = static_cast<int>((bare.pixels[i] >> 8) & 0xFF);
      darker += g + 6 < b;
    }
    if (c.shadow) EXPECT_GT(darker, 200) << c.state;
    else EXPECT_EQ(darker, 0) << c.state;
  }
}

}  // namespace
