// The player's states and timers frame by frame: the blink after appearing, a hit and the
// respawn, the last life, the frozen player, the power-ups and their ends, and what is drawn.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>

#include "common/game_state.h"
#include "stage/actors/player.h"
#include "stage/hud/life_display.h"
#include "stage/stage_fixture.h"

namespace {

// Searches the character list by pointer alone; the tests use it to see that a killed character
// has been swept off the list after two ticks.
bool IsListed(const CCharacter* c) {
  return std::find(g_CharacterList.begin(), g_CharacterList.end(), c) != g_CharacterList.end();
}

class PlayerStates : public PlayerOnStage {
 protected:
  // The player's own update as the character system runs it.
  void Step(int frames = 1) {
    // The age is raised after each update, so the first Step runs with the age the player was
    // created with, and the blink pattern below counts from there.
    for (int i = 0; i < frames; ++i) {
      player_->Update();
      ++player_->m_Age;
    }
  }
  // Whether the player's materials are flashed white rather than as loaded.
  bool Flashed() const {
    // Only the first mesh container's first material is compared, byte for byte, with the copy
    // kept at load, so a flash on any other container or material goes unseen.
    const auto* c = static_cast<MeshContainerEx*>(FirstContainer(player_->m_Mesh->GetRoot()));
    return std::memcmp(&c->pMaterials[0].MatD3D, &c->loadedMaterials[0], sizeof(D3DMATERIAL9)) != 0;
  }
  // Depth first: the frame's own container, then the first found among its children, then among
  // its later siblings; an empty tree gives null.
  static D3DXMESHCONTAINER* FirstContainer(D3DXFRAME* frame) {
    if (frame == nullptr) return nullptr;
    if (frame->pMeshContainer) return frame->pMeshContainer;
    if (auto* c = FirstContainer(frame->pFrameFirstChild)) return c;
    return FirstContainer(frame->pFrameSibling);
  }
};

TEST_F(PlayerStates, AppearsBlinkingFor180FramesAtTheStart) {
  EXPECT_EQ(player_->m_Lives, 3);
  EXPECT_FLOAT_EQ(player_->m_X, 0.0f);
  EXPECT_FLOAT_EQ(player_->m_Z, -12.0f);
  EXPECT_STREQ(player_->m_FootstepSound, ".\\data\\sound\\walk.wav");
  EXPECT_TRUE(IsListed(player_->m_Shadow));
  EXPECT_TRUE(IsListed(player_->m_LifeDisplay));
  ASSERT_NE(FirstContainer(player_->m_Mesh->GetRoot()), nullptr);
  // Drawn before its first update, the body stands at the start, not at the origin.
  EXPECT_FLOAT_EQ(player_->m_Mesh->GetRoot()->CombinedTransformationMatrix._43, -12.0f);
  // Steps 1 to 179 keep the blink; the 180th step, below, ends it.
  for (int frame = 0; frame < 179; ++frame) {
    Step();
    ASSERT_EQ(player_->m_State, kPlayerBlinking) << frame;
    // White in two frames of every five (ages 0 and 1, 5 and 6, ...).
    ASSERT_EQ(Flashed(), frame % 5 < 2) << frame;
  }
  Step();
  EXPECT_EQ(player_->m_State, kPlayerNormal);
  EXPECT_FALSE(Flashed());
}

TEST_F(PlayerStates, AHitTakesALifeAndTheRespawnComes121FramesLater) {
  // 180 steps clear the opening blink, so the hit lands on a normal player.
  Step(180);
  ASSERT_EQ(player_->m_State, kPlayerNormal);
  player_->m_X = 4.0f;
  player_->m_Z = -4.0f;
  player_->m_Heading = 1.0f;
  player_->m_ShotKind = kShotTwin;
  player_->m_ShotTimer = 500;
  player_->m_SmallTimer = 300;
  player_->m_BarrierTimer = 300;
  player_->Damage();
  EXPECT_EQ(player_->m_Lives, 2);
  EXPECT_EQ(g_Lives, 2);
  EXPECT_EQ(player_->m_State, kPlayerDown);
  EXPECT_EQ(player_->m_ShotKind, kShotSingle);
  EXPECT_EQ(player_->m_ShotTimer, 0);
  EXPECT_EQ(player_->m_SmallTimer, 0);
  EXPECT_EQ(player_->m_BarrierTimer, 0);

  // The timers run on while the player is down; the controls do not.
  player_->m_BarrierTimer = 50;
  // Up is held through the down time to show that the controls are off: z stays at -4. The
  // barrier, set to 50, runs to 0 within the 120 frames, showing that the timers still count.
  Hold({INPUT_UP});
  for (int frame = 1; frame <= 120; ++frame) {
    Step();
    ASSERT_EQ(player_->m_State, kPlayerDown) << frame;
  }
  EXPECT_EQ(player_->m_BarrierTimer, 0);
  EXPECT_FLOAT_EQ(player_->m_Z, -4.0f);
  Hold({});
  // The 121st step respawns the player at the start, facing 0, with a fresh blink of 180.
  Step();
  EXPECT_EQ(player_->m_State, kPlayerBlinking);
  EXPECT_FLOAT_EQ(player_->m_X, 0.0f);
  EXPECT_FLOAT_EQ(player_->m_Z, -12.0f);
  EXPECT_FLOAT_EQ(player_->m_Heading, 0.0f);
  EXPECT_EQ(player_->m_BlinkTimer, 180);
  // 179 steps keep the blink and one more ends it, as at the start.
  Step(179);
  EXPECT_EQ(player_->m_State, kPlayerBlinking);
  Step();
  EXPECT_EQ(player_->m_State, kPlayerNormal);
}

TEST_F(PlayerStates, TheLastLifeEndsInTheFinalState) {
  g_Lives = 1;
  player_->m_Lives = 1;
  player_->m_State = kPlayerNormal;
  player_->m_ShotKind = kShotFourWay;
  player_->m_ShotTimer = 400;
  player_->Damage();
  EXPECT_EQ(player_->m_State, kPlayerOutOfLives);
  EXPECT_EQ(player_->m_Lives, 0);
  EXPECT_EQ(g_Lives, 0);
  // 300 steps with up held bring no respawn and no movement.
  Hold({INPUT_UP});
  Step(300);
  EXPECT_EQ(player_->m_State, kPlayerOutOfLives);
  EXPECT_FLOAT_EQ(player_->m_Z, -12.0f);
  EXPECT_EQ(player_->m_ShotKind, kShotSingle);
  EXPECT_EQ(player_->m_Lives, 0);
}

TEST_F(PlayerStates, AFrozenPlayerCountsNothingDown) {
  player_->m_Frozen = true;
  player_->m_BarrierTimer = 10;
  player_->m_SmallTimer = 10;
  player_->m_ShotKind = kShotTwin;
  player_->m_ShotTimer = 10;
  Hold({INPUT_UP});
  // Thirty frozen steps leave every timer as set: the blink stays at 180, and timers of 10 do not
  // reach 0.
  Step(30);
  EXPECT_EQ(player_->m_State, kPlayerBlinking);
  EXPECT_EQ(player_->m_BlinkTimer, 180);
  EXPECT_EQ(player_->m_BarrierTimer, 10);
  EXPECT_EQ(player_->m_SmallTimer, 10);
  EXPECT_EQ(player_->m_ShotTimer, 10);
  EXPECT_FLOAT_EQ(player_->m_Z, -12.0f);
  player_->m_Frozen = false;
  // Unfrozen, ten steps run the timers of 10 to 0 and the shot kind falls back to single.
  Step(10);
  EXPECT_EQ(player_->m_BarrierTimer, 0);
  EXPECT_EQ(player_->m_SmallTimer, 0);
  EXPECT_EQ(player_->m_ShotKind, kShotSingle);
}

TEST_F(PlayerStates, OnlyTheShotKindWarnsWithAFlashInItsLast120Frames) {
  player_->m_State = kPlayerNormal;
  player_->m_BlinkTimer = 0;
  player_->m_BarrierTimer = 130;
  player_->m_SmallTimer = 130;
  player_->m_ShotKind = kShotFourWay;
  player_->m_ShotTimer = 130;
  // The flash is keyed to the timer's value before each step: at 119, 119 % 5 is 4, so no flash;
  // at 116 it is 1, so a flash. The barrier and small timers end alongside with no flash of their
  // own.
  for (int timer = 130; timer > 1; --timer) {
    Step();
    ASSERT_EQ(Flashed(), timer < 120 && timer % 5 < 2) << timer;
    ASSERT_EQ(player_->m_ShotKind, kShotFourWay) << timer;
  }
  // The step at timer 1 ends the shot kind.
  Step();
  EXPECT_EQ(player_->m_ShotKind, kShotSingle);
  EXPECT_EQ(player_->m_ShotTimer, 0);
  EXPECT_EQ(player_->m_BarrierTimer, 0);
  EXPECT_EQ(player_->m_SmallTimer, 0);
  EXPECT_FALSE(Flashed());
}

TEST_F(PlayerStates, TheSnowStagesWithStencilShadowsDropTheBlob) {
  const bool stencil = g_StencilEffectOn;
  struct Case {
    int stage;
    bool stencilOn, blobKept;
  };
  // Stage 9 keeps the blob either way and stage 10 keeps it with stencils off; with stencils on,
  // stages 10 and 12 kill it during the first update and null the player's pointer to it.
  for (Case c : {Case{9, true, true}, Case{10, false, true}, Case{10, true, false}, Case{12, true, false}}) {
    stage_->m_StageNumber = c.stage;
    g_StencilEffectOn = c.stencilOn;
    CPlayer* player = new CPlayer(stage_, false);
    // The shadow is taken before the update so that its death can still be checked after m_Shadow
    // is cleared.
    CPlayerShadow* shadow = player->m_Shadow;
    player->Update();
    EXPECT_EQ(player->m_Shadow != nullptr, c.blobKept) << c.stage;
    EXPECT_EQ(shadow->IsDead(), !c.blobKept) << c.stage;
    player->Kill();
    Tick();
    Tick();
    EXPECT_FALSE(IsListed(player)) << c.stage;
  }
  g_StencilEffectOn = stencil;
}

TEST_F(PlayerStates, ItsEndTakesTheLifeDisplayAndTheShadowAlong) {
  CLifeDisplay* lives = player_->m_LifeDisplay;
  CPlayerShadow* shadow = player_->m_Shadow;
  // The life display shows the lives it was handed by the last draw.
  player_->Draw();
  EXPECT_EQ(lives->m_Lives, 3);
  player_->Kill();
  Tick();
  Tick();
  EXPECT_FALSE(IsListed(player_));
  EXPECT_FALSE(IsListed(lives));
  EXPECT_FALSE(IsListed(shadow));
  // The player is off the list, so the fixture's pointer is cleared.
  player_ = nullptr;
}

}  // namespace
