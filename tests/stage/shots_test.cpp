// Shots and the shot launcher: the bullets each kind fires at the launcher's frame 24, where
// they start and how they fly, the flash and sparks of every launch, and the shot lists.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "common/game_state.h"
#include "framework/character/character.h"
#include "stage/actors/player.h"
#include "stage/actors/shots.h"
#include "stage/effects/particles.h"

namespace {

constexpr float kPi = 3.14159265f;

template <typename T>
int CountOf() {
  return static_cast<int>(std::count_if(g_CharacterList.begin(), g_CharacterList.end(),
                                        [](CCharacter* c) { return dynamic_cast<T*>(c) != nullptr; }));
}

// Characters run by a character system of the test's own, without a device (nothing is drawn),
// with sound off; whatever is left is deleted afterwards.
class Shots : public ::testing::Test {
 protected:
  void SetUp() override {
    soundOn_ = g_SoundOn;
    g_SoundOn = false;
  }
  void TearDown() override {
    system_.DeleteAll();
    g_SoundOn = soundOn_;
  }
  void Tick() {
    system_.UpdateAll();
    system_.Sweep();
  }
  CCharacterSystem system_;

 private:
  bool soundOn_ = true;
};

TEST_F(Shots, EachKindFiresItsBulletsAtFrame24WithAFlashAndSparks) {
  struct Bullet {
    float startX, startZ, heading;  // before the bullet's own lead
  };
  struct Case {
    int kind;
    float heading;
    std::vector<Bullet> bullets;
  };
  const float x = 2.0f, y = 0.5f, z = -6.0f;
  const Case cases[] = {
      {kShotSingle, 0.0f, {{x, z, 0.0f}}},
      {kShotSingle, kPi / 2, {{x, z, kPi / 2}}},
      // Side by side, 0.3 to the left and 0.3 to the right of the heading.
      {kShotTwin, 0.0f, {{x - 0.3f, z, 0.0f}, {x + 0.3f, z, 0.0f}}},
      {kShotTwin, kPi / 2, {{x, z + 0.3f, kPi / 2}, {x, z - 0.3f, kPi / 2}}},
      // Ahead, to the right, behind and to the left.
      {kShotFourWay, 0.0f, {{x, z, 0.0f}, {x, z, kPi / 2}, {x, z, kPi}, {x, z, 3 * kPi / 2}}},
      // Any other kind fires nothing.
      {5, 0.0f, {}},
  };
  for (const Case& c : cases) {
    new CShotLauncher(c.kind, x, y, z, c.heading, nullptr);
    for (int frame = 0; frame < 24; ++frame) Tick();
    ASSERT_TRUE(g_PlayerShots.empty()) << c.kind;
    ASSERT_EQ(CountOf<CSpark>(), 0);
    Tick();  // the launcher's update at age 24
    ASSERT_EQ(g_PlayerShots.size(), c.bullets.size()) << c.kind;
    EXPECT_EQ(CountOf<CSpark>(), 20) << c.kind;
    EXPECT_EQ(CountOf<CScreenFlash>(), 1) << c.kind;
    for (std::size_t i = 0; i < c.bullets.size(); ++i) {
      // Made during the launcher's update and moved once by the same pass.
      const CPlayerShotBase& s = *g_PlayerShots[i];
      const Bullet& b = c.bullets[i];
      EXPECT_NEAR(s.m_Heading, b.heading, 1e-5f) << c.kind << " bullet " << i;
      EXPECT_NEAR(s.m_X, b.startX + std::sin(b.heading + 0.1f) + 0.125f * std::sin(b.heading), 1e-5f) << c.kind << " " << i;
      EXPECT_NEAR(s.m_Y, y + 0.7f, 1e-6f) << c.kind;
      EXPECT_NEAR(s.m_Z, b.startZ + std::cos(b.heading + 0.1f) + 0.125f * std::cos(b.heading), 1e-5f) << c.kind << " " << i;
    }
    // The launcher ends after its 32 frames; the bullets fly on until something kills them.
    for (int frame = 25; frame < 32; ++frame) Tick();
    EXPECT_EQ(CountOf<CShotLauncher>(), 0) << c.kind;
    for (CPlayerShotBase* s : g_PlayerShots) s->Kill();
    system_.DeleteAll();
  }
}

TEST_F(Shots, BulletsFlyStraightAndLeaveTheirListOnlyWhenDeleted) {
  auto* a = new CPlayerShot(0, 0, 0, 0.0f, nullptr);
  auto* b = new CEnemyShot(1, 0, 1, kPi, nullptr);
  auto* c = new CPlayerShot(0, 0, 0, kPi / 2, nullptr);
  ASSERT_EQ(g_PlayerShots, (std::vector<CPlayerShotBase*>{a, c}));
  ASSERT_EQ(g_EnemyShots, (std::vector<CEnemyShotBase*>{b}));
  const float startZ = a->m_Z;
  for (int frame = 0; frame < 100; ++frame) Tick();
  EXPECT_NEAR(a->m_Z, startZ + 12.5f, 1e-4f);
  EXPECT_NEAR(b->m_Z, 1.0f + std::cos(kPi + 0.1f) - 12.5f, 1e-4f);
  EXPECT_NEAR(c->m_X, std::sin(kPi / 2 + 0.1f) + 12.5f, 1e-4f);

  // A killed shot stays listed until the sweep deletes it.
  a->Kill();
  EXPECT_EQ(g_PlayerShots.size(), 2u);
  system_.Sweep();
  EXPECT_EQ(g_PlayerShots, (std::vector<CPlayerShotBase*>{c}));

  // A shot that is not in its list (never the case in play) leaves the list alone.
  g_PlayerShots.clear();
  auto* other = new CPlayerShot(0, 0, 0, 0.0f, nullptr);
  c->Kill();
  system_.Sweep();
  EXPECT_EQ(g_PlayerShots, (std::vector<CPlayerShotBase*>{other}));
  other->Kill();
  b->Kill();
  system_.Sweep();
  EXPECT_TRUE(g_PlayerShots.empty());
  EXPECT_TRUE(g_EnemyShots.empty());
}

}  // namespace
