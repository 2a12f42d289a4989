// Items of every kind taken in play, each with its effect: a new game played by the pilot from
// stage 1 on, stage after stage, until it has taken one of each kind. The air raid is followed
// through: the caption of its high pass, the player frozen while it flies, and the enemies on
// the field bombed before it ends.
#include <cmath>
#include <set>

#include "framework/graphics/mesh/d3dx_object.h"
#include "pilot/picture_checks.h"
#include "pilot/play_fixture.h"
#include "pilot/tactics.h"
#include "stage/actors/enemy_base.h"
#include "stage/actors/items.h"
#include "stage/actors/player.h"
#include "stage/actors/shots.h"
#include "stage/effects/bomber.h"
#include "stage/stage_base.h"
#include "stage/stage_files.h"

namespace pilot {
namespace {

constexpr long kGameFrameLimit = 60L * 60 * 60;

// The air raid's caption, yellow letters, lies in the lower left of the screen during its high
// pass.
constexpr Area kRaidCaption{24, 316, 256, 64};

template <typename T>
int CountOf() {
  int n = 0;
  for (CCharacter* c : g_CharacterList) n += dynamic_cast<T*>(c) != nullptr ? 1 : 0;
  return n;
}

bool EveryEnemyFrozen() {
  for (CEnemyBase* enemy : g_Enemies)
    if (IsAlive(enemy) && !enemy->m_Frozen) return false;
  return true;
}

class ItemsTaken : public PilotPlay {
 protected:
  // The effect of an item of `kind` taken in the frame just run; `livesBefore` as it was before.
  void CheckEffect(int kind, int livesBefore) {
    CStageBase& stage = *CurrentStage();
    CPlayer& player = *stage.m_Player;
    SCOPED_TRACE(kind);
    switch (kind) {
      case kItemClock:
        EXPECT_GE(stage.m_ClockTimer, kClockTime - 2);
        EXPECT_TRUE(EveryEnemyFrozen());
        break;
      case kItemBomb:
        FollowAirRaid();
        break;
      case kItemBaseWall: {
        EXPECT_GE(stage.m_BaseWallTimer, kBaseWallTime - 2);
        // Every cell around the base that nobody stands in is a wall now.
        int walls = 0;
        for (const auto& [col, row] : {std::pair{8, 17}, {8, 16}, {9, 16}, {10, 16}, {10, 17}})
          walls += g_MapGrid[row][col].part == kPartBaseWall ? 1 : 0;
        EXPECT_GE(walls + static_cast<int>(g_Enemies.size()) + 1, 5);
        EXPECT_GE(walls, 1);
        break;
      }
      case kItemExtraLife:
        EXPECT_EQ(g_Lives, livesBefore + 1);
        EXPECT_EQ(player.m_Lives, g_Lives);
        break;
      case kItemBarrier:
        EXPECT_GE(player.m_BarrierTimer, 998);
        break;
      case kItemSmall: {
        EXPECT_GE(player.m_SmallTimer, 998);
        const D3DXMATRIX& world = *player.m_Mesh->GetMatrix();
        EXPECT_NEAR(std::sqrt(world._11 * world._11 + world._13 * world._13), 0.7f, 1e-3f) << "drawn smaller";
        break;
      }
      case kItemTwinShot:
        EXPECT_EQ(player.m_ShotKind, kShotTwin);
        EXPECT_GE(player.m_ShotTimer, 998);
        break;
      case kItemFourWayShot:
        EXPECT_EQ(player.m_ShotKind, kShotFourWay);
        EXPECT_GE(player.m_ShotTimer, 998);
        break;
    }
  }

  // The air raid from its start to its end.
  void FollowAirRaid() {
    CStageBase& stage = *CurrentStage();
    EXPECT_GE(stage.m_BombTimer, kBombTime - 2);
    EXPECT_TRUE(stage.m_Player->m_Frozen);
    EXPECT_EQ(CountOf<CBomber>(), 1);
    EXPECT_TRUE(EveryEnemyFrozen());
    for (CEnemyShotBase* shot : g_EnemyShots) EXPECT_TRUE(shot->IsDead()) << "the raid clears the enemies' bullets";
    const int scoreBefore = g_Score;
    const int onField = stage.m_EnemiesAlive;
    PlayFrames(300);
    EXPECT_GE(ShareNear(Screenshot(), kRaidCaption, 255, 217, 38, 60), 0.1) << "the raid's caption";
    PlayUntil([&] { return stage.m_BombTimer == 0; }, kBombTime);
    EXPECT_FALSE(stage.m_Player->m_Frozen);
    EXPECT_EQ(CountOf<CBomber>(), 0);
    // The bombs destroy the enemies on the field, one every 20 frames of the last 200.
    EXPECT_GE(g_Score - scoreBefore, 2000 * std::min(onField, 10));
  }
};

TEST_F(ItemsTaken, EveryKindInPlayWithItsEffect) {
  StartSession({.seed = 7});
  EnterStage(1);
  std::set<int> kinds;
  // Bullets per launch, by the shot kind of the press that made the launcher.
  std::vector<std::pair<int, int>> launches;
  int pressedKind = kShotSingle;
  for (long frame = 0; kinds.size() < kItemKinds && frame < kGameFrameLimit; ++frame) {
    const int livesBefore = g_Lives;
    if (!Play() || g_GameMode == kTitleMode) break;
    for (int kind : log_.TakenNow())
      if (kinds.insert(kind).second) CheckEffect(kind, livesBefore);
    // Characters made in this frame have had their first update: their age is 1.
    int bullets = 0;
    for (CCharacter* c : g_CharacterList) {
      if (c->m_Age != 1) continue;
      if (dynamic_cast<CShotLauncher*>(c) && CurrentStage()) pressedKind = CurrentStage()->m_Player->m_ShotKind;
      if (dynamic_cast<CPlayerShot*>(c)) ++bullets;
    }
    if (bullets > 0) launches.push_back({pressedKind, bullets});
  }
  EXPECT_EQ(kinds.size(), static_cast<std::size_t>(kItemKinds)) << log_.Items().size() << " items taken";
  for (const auto& [kind, bullets] : launches) {
    const int expected = kind == kShotTwin ? 2 : kind == kShotFourWay ? 4 : 1;
    EXPECT_EQ(bullets, expected) << "a launch of shot kind " << kind;
  }
  for (int kind = 0; kind < kItemKinds; ++kind) std::printf("item %d taken %d times\n", kind, log_.Taken(kind));
  std::printf("%zu items taken up to stage %d\n", log_.Items().size(), log_.Items().empty() ? 0 : log_.Items().back().stage);
}

}  // namespace
}  // namespace pilot
