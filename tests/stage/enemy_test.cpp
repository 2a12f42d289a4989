// The enemies: thinking with known random sequences, the headings and sides of the diagonals,
// steps per kind, walking into walls and past corners, the attack's timing, tints, freezing,
// blinking, markers and footsteps.
#include <gtest/gtest.h>

#include <cstdlib>
#include <utility>
#include <vector>

#include "common/game_state.h"
#include "stage/effects/enemy_fire.h"
#include "stage/effects/enemy_marker.h"
#include "stage/effects/particles.h"
#include "stage/actors/player.h"
#include "stage/actors/shots.h"
#include "stage/enemy_fixture.h"

namespace {

// The heading each direction turns to, and the side its heading tests (0 north, 1 east, 2
// south, 3 west).
constexpr float kHeading[8] = {0.0f, 0.7853982f, 1.5707964f, 2.3561945f, 3.1415927f, 3.926991f, 4.712389f, 5.4977875f};
// Indexed by direction in the order of kHeading. Each diagonal shares its side with one axis
// direction: direction 3 (heading 3π/4, stepping +x and −z) tests side 1, east, as direction 2
// does, and direction 7 tests north with direction 0.
constexpr int kSideOfDirection[8] = {0, 0, 1, 1, 2, 3, 3, 0};
// The neighbours of cell (9, 9), the cell of the origin, by side.
constexpr std::pair<int, int> kNeighbour[4] = {{9, 8}, {10, 9}, {9, 10}, {8, 9}};

// Each case starts on a freshly reset map. The teardown also requires that sweeping every
// character leaves g_Enemies empty, so an enemy that stays listed after its sweep fails the test
// that made it.
class EnemyThinking : public ::testing::Test {
 protected:
  void SetUp() override { ResetTestMap(); }
  void TearDown() override {
    SweepEverything();
    EXPECT_TRUE(g_Enemies.empty());
    ResetTestMap();
  }
};

TEST_F(EnemyThinking, StandsThirtyFramesThenDrawsADirection) {
  struct Case {
    unsigned seed;
    int direction;
    int draws;
  };
  // Seed 4 draws 51 (51 mod 8 = 3); seed 3 draws 48 then 7196 (even: +z); seed 25 draws 120
  // then 14285 (odd: -z).
  for (Case c : {Case{4, 3, 1}, Case{3, 0, 2}, Case{25, 4, 2}}) {
    // The stub has no mesh and steps at its own speed, so Think and GetStep run without the
    // device.
    auto* enemy = new StubEnemy();
    enemy->m_Direction = 2;
    // Age 29 is one frame short of the thirty-frame stand. Think must set the stand direction
    // without consuming a random value, so the first rand() after srand is still the sequence's
    // first value.
    enemy->m_Age = 29;
    srand(c.seed);
    enemy->Think();
    EXPECT_EQ(enemy->m_Direction, kEnemyStand) << c.seed;
    EXPECT_EQ(rand(), RandAfter(c.seed, 1)[0]) << "no draw while standing";

    // At age 30 the direction is drawn. The number of values Think consumed is checked by the next
    // rand(), which must equal the value at index c.draws. For seed 3, two values go to the
    // direction and the third is left for the test.
    enemy->m_Age = 30;
    srand(c.seed);
    enemy->Think();
    EXPECT_EQ(enemy->m_Direction, c.direction) << c.seed;
    // The turn counter counts the frame of the turn itself, so it reads 1 right after the draw,
    // not 0.
    EXPECT_EQ(enemy->m_FramesSinceTurn, 1);
    EXPECT_EQ(rand(), RandAfter(c.seed, c.draws + 1)[c.draws]) << c.seed;
    enemy->Kill();
  }
}

TEST_F(EnemyThinking, TurnsAwayFromWallsAfterItsHoldAndAlwaysEnds) {
  struct Case {
    const char* what;
    std::vector<std::pair<int, int>> walls;
    float x, z;
    int direction;
    unsigned seed;
    int framesBefore;
    int direction2;
    int frames2;
    int draws;
  };
  // The four neighbour cells named by compass side, so that each case's walls read as the sides
  // they block.
  const std::pair<int, int> n = kNeighbour[0], e = kNeighbour[1], s = kNeighbour[2], w = kNeighbour[3];
  // Seed 24 draws 116, 3537, 23994, 22900: mod 4 that is north, east, south; 116 mod 97 = 19.
  // Seed 18 draws 97 first: mod 97 that is 0.
  const Case cases[] = {
      {"within its hold it walks on", {n}, 0, 0, 0, 24, 38, 0, 39, 0},
      {"a wall ahead: draws until a free side", {n, e}, 0, 0, 0, 24, 39, 4, 0, 4},
      {"a wall only beside it", {w}, 0, 0, 0, 24, 39, 0, 40, 1},
      {"anywhere in its cell", {n, e}, 0.9f, -0.9f, 0, 24, 39, 4, 0, 4},
      {"walled in on four sides: keeps its way", {n, e, s, w}, 0, 0, 0, 24, 39, 0, 0, 1},
      {"the rim of the map is a wall", {}, -18, 0, 6, 24, 39, 0, 0, 2},
      {"off every cell: no wall to turn from", {}, 30, 0, 2, 24, 39, 2, 40, 1},
      {"stops to attack", {}, 0, 0, 2, 18, 39, kEnemyStand, 40, 1},
  };
  // Traced through the table, the side draws come first and one more value follows for the attack
  // check. For walls north and east with seed 24, the draws are 116 (north, walled), 3537 (east,
  // walled), 23994 (south, free, so direction 4), then the attack draw: four in all.
  for (const Case& c : cases) {
    ResetTestMap();
    for (auto [col, row] : c.walls) PutPart(col, row, kTestWall);
    auto* enemy = new StubEnemy();
    enemy->m_X = c.x;
    enemy->m_Z = c.z;
    // Age 100 is well past the opening stand, so Think takes the walking path.
    enemy->m_Age = 100;
    enemy->m_Direction = c.direction;
    enemy->m_Heading = kHeading[c.direction];
    // At 38 the enemy is still within its hold: it walks on, counts to 39 and draws nothing. At 39
    // the walls are looked at. A turn resets the count to 0; walking on counts to 40.
    enemy->m_FramesSinceTurn = c.framesBefore;
    srand(c.seed);
    enemy->Think();
    EXPECT_EQ(enemy->m_Direction, c.direction2) << c.what;
    EXPECT_EQ(enemy->m_FramesSinceTurn, c.frames2) << c.what;
    // Comparing the next rand() with the sequence value at index draws pins down exactly how many
    // values this Think consumed.
    EXPECT_EQ(rand(), RandAfter(c.seed, c.draws + 1)[c.draws]) << c.what;
    enemy->Kill();
  }
}

// The fully turned diagonal headings are single-precision values held against double-precision
// bounds: north-east and north-west test north, south-east east, south-west west.
TEST_F(EnemyThinking, FullyTurnedHeadingsTestTheSideTheyFallOn) {
  auto* enemy = new StubEnemy();
  for (int d = 0; d < 8; ++d) {
    for (int side = 0; side < 4; ++side) {
      ResetTestMap();
      PutPart(kNeighbour[side].first, kNeighbour[side].second, kTestWall);
      enemy->m_X = enemy->m_Z = 0.0f;
      enemy->m_Heading = 0.0f;
      enemy->m_Direction = d;
      float dx = 0, dz = 0;
      // Twenty calls are enough to finish the turn toward every target. The ASSERT checks the
      // exact final heading before the side test relies on it.
      for (int i = 0; i < 20; ++i) enemy->GetStep(dx, dz);
      ASSERT_EQ(enemy->m_Heading, kHeading[d]) << "direction " << d;
      enemy->m_Age = 100;
      enemy->m_FramesSinceTurn = 39;
      // The hold is at 39, and with seed 24 the first draw is north. The counter drops to 0 only
      // when the one wall sits on the side this heading tests; a wall on any other side leaves the
      // way free.
      srand(24);
      enemy->Think();
      EXPECT_EQ(enemy->m_FramesSinceTurn == 0, side == kSideOfDirection[d]) << "direction " << d << " side " << side;
    }
  }
}

TEST_F(EnemyThinking, StepsGoAtOnceWhileTheHeadingFollows) {
  struct Speed {
    float axis, diagonal;
  };
  constexpr float kKeep = 7.0f;  // what the caller left in dx and dz
  constexpr float kOneTurn = 0.19634955f;
  for (Speed s : {Speed{0.06f, 0.04242640733718872f}, Speed{0.032f, 0.022627418860793114f},
                  Speed{0.04f, 0.02828427031636238f}}) {
    auto* enemy = new StubEnemy();
    enemy->speed = s.axis;
    // Where a direction has no part on an axis (north's x, east's z, both for standing), GetStep
    // leaves that output untouched, so kKeep must come back there.
    const float stepX[9] = {kKeep, s.diagonal, s.axis, s.diagonal, kKeep, -s.diagonal, -s.axis, -s.diagonal, kKeep};
    const float stepZ[9] = {s.axis, s.diagonal, kKeep, -s.diagonal, -s.axis, -s.diagonal, kKeep, s.diagonal, kKeep};
    // From heading 0 the first turn goes up for the targets up to π (π itself included), down
    // past 2π for the others.
    const float turned[9] = {0, kOneTurn, kOneTurn, kOneTurn, kOneTurn, 6.2831855f - kOneTurn, 6.2831855f - kOneTurn,
                             6.2831855f - kOneTurn, 0};
    // kEnemyStand indexes the ninth entry of the tables. For it GetStep returns false and leaves
    // both outputs and the heading as they were.
    for (int d = 0; d <= kEnemyStand; ++d) {
      enemy->m_Direction = d;
      enemy->m_Heading = 0.0f;
      float dx = kKeep, dz = kKeep;
      // The step is the full one for the new direction at once, although the heading has only
      // moved one turn toward it.
      EXPECT_EQ(enemy->GetStep(dx, dz), d != kEnemyStand) << d;
      EXPECT_EQ(dx, stepX[d]) << "speed " << s.axis << " direction " << d;
      EXPECT_EQ(dz, stepZ[d]) << "speed " << s.axis << " direction " << d;
      // The diagonal step is the axis speed times √2/2 in single precision. For example, 0.06
      // gives 0.0424264, and each diagonal sign follows stepX and stepZ.
      EXPECT_NEAR(enemy->m_Heading, turned[d], 1e-6) << "direction " << d;
    }
    enemy->Kill();
  }
}

// Enemies with their meshes on the device.
using EnemyWalking = EnemyOnDevice;

// The first material of the first mesh container of a mesh, and its loaded value.
std::pair<D3DMATERIAL9, D3DMATERIAL9> FirstMaterial(CD3DXObject* mesh) {
  // A depth-first walk over the frame tree, kept on an explicit stack. Siblings and children are
  // both pushed, and null links are skipped when popped.
  std::vector<D3DXFRAME*> frames{mesh->GetRoot()};
  while (!frames.empty()) {
    D3DXFRAME* f = frames.back();
    frames.pop_back();
    if (f == nullptr) continue;
    // The first container with any material gives the material as it is now, which tints rewrite,
    // together with its copy as loaded, against which the tests compare.
    if (auto* c = static_cast<MeshContainerEx*>(f->pMeshContainer); c != nullptr && c->NumMaterials > 0)
      return {c->pMaterials[0].MatD3D, c->loadedMaterials[0]};
    frames.push_back(f->pFrameSibling);
    frames.push_back(f->pFrameFirstChild);
  }
  ADD_FAILURE() << "no material";
  return {};
}

TEST_F(EnemyWalking, ArrivalTakesAnIdAMarkerAndAFirstStepOnThePartsHeight) {
  struct Kind {
    const char* name;
    CEnemyBase* (*make)(EnemyWalking*);
    int hitPoints;
    float speed;
    double rate;
  };
  const Kind kinds[] = {
      {"3goutyan", [](EnemyWalking* t) -> CEnemyBase* { return t->MakeEnemy<CEnemy3goutyan>(2, 4); }, 1, 0.06f, 1.1},
      {"6gousan", [](EnemyWalking* t) -> CEnemyBase* { return t->MakeEnemy<CEnemy6gousan>(2, 4); }, 6, 0.032f, 0.9},
      {"Panzer", [](EnemyWalking* t) -> CEnemyBase* { return t->MakeEnemy<CEnemyPanzer>(2, 4); }, 3, 0.04f, 1.0},
      {"Sherman", [](EnemyWalking* t) -> CEnemyBase* { return t->MakeEnemy<CEnemySherman>(2, 4); }, 1, 0.04f, 1.0},
  };
  // The raised part has height 500 in its status, which the enemy stands on as y 0.5.
  PutPart(10, 7, kTestRaised);  // the cell of (2, 4)
  for (const Kind& k : kinds) {
    // Each construction takes the current id and raises the counter by one, so the four kinds get
    // consecutive ids.
    const int id = g_NextEnemyId;
    CEnemyBase* enemy = k.make(this);
    EXPECT_EQ(enemy->m_Id, id) << k.name;
    EXPECT_EQ(g_NextEnemyId, id + 1);
    EXPECT_EQ(g_Enemies.back(), enemy);
    ASSERT_NE(enemy->m_Marker, nullptr);
    EXPECT_EQ(g_CharacterList.back(), enemy->m_Marker) << "the marker stands behind its enemy";
    EXPECT_EQ(enemy->m_HitPoints, k.hitPoints) << k.name;
    // The first walk: one step toward -z, a first turn toward it, the walk track.
    EXPECT_EQ(enemy->m_Direction, 4);
    EXPECT_EQ(enemy->m_X, 2.0f);
    // Construction already walks once: a single axis step of the kind's speed toward −z. For
    // 3goutyan that is 4 − 0.06.
    EXPECT_EQ(enemy->m_Z, 4.0f - k.speed) << k.name;
    EXPECT_EQ(enemy->m_Y, 0.5f);
    EXPECT_NEAR(enemy->m_Heading, 0.19634955f, 1e-6);
    EXPECT_EQ(enemy->m_Animation, kTrackWalk);
    // The first walk advanced the mesh time by the kind's animation rate once, for example 1.1 for
    // 3goutyan. The next update doubles it.
    EXPECT_DOUBLE_EQ(enemy->m_Mesh->GetTime(), k.rate) << k.name;

    // Its first update stands it still on the stand track.
    Step();
    EXPECT_EQ(enemy->m_Direction, kEnemyStand);
    EXPECT_EQ(enemy->m_Animation, kTrackStand);
    EXPECT_EQ(enemy->m_Z, 4.0f - k.speed);
    EXPECT_DOUBLE_EQ(enemy->m_Mesh->GetTime(), 2 * k.rate) << k.name;
  }
}

TEST_F(EnemyWalking, EarliestAttackAtFrame69AndItsShotLeaves24FramesLater) {
  // Seed 4: 51 at frame 30 (direction 3), then 17945 = 97 × 185 at frame 69, the first thinking
  // step that may stop.
  srand(4);
  auto* enemy = MakeEnemy<CEnemySherman>(0, 0);
  int attackAge = -1, shotAge = -1, endAge = -1;
  float x = 0, z = 0;
  // Each loop pass is one Step of every character. The age read before the Step is the frame on
  // which any change is recorded.
  while (enemy->m_Age < 120) {
    const int age = enemy->m_Age;
    const bool wasAttacking = enemy->m_Attacking != 0;
    const std::size_t shots = g_EnemyShots.size();
    Step();
    // The attack begins on the frame m_Attacking turns on. The fire effect exists from that frame
    // and the shoot track is already set.
    if (!wasAttacking && enemy->m_Attacking) {
      attackAge = age;
      x = enemy->m_X;
      z = enemy->m_Z;
      EXPECT_EQ(CountOf<CEnemyFire>(), 1);
      EXPECT_EQ(enemy->m_Animation, kTrackShoot);
    }
    if (wasAttacking && !enemy->m_Attacking) endAge = age;
    // A shot counts as fired on the Step that makes g_EnemyShots grow.
    if (g_EnemyShots.size() > shots) shotAge = age;
    if (enemy->m_Attacking) {
      EXPECT_EQ(enemy->m_X, x) << "no steps during the attack, age " << age;
      EXPECT_EQ(enemy->m_Z, z) << "age " << age;
    }
  }
  // With seed 4 every frame is fixed. The attack starts at age 69, the shot leaves 24 frames later
  // at 93, and the attack ends at 109, 40 frames after its start.
  EXPECT_EQ(attackAge, 69);
  EXPECT_EQ(shotAge, 93);
  EXPECT_EQ(endAge, 109) << "the starting step and 40 more";
  EXPECT_EQ(enemy->m_Animation, kTrackWalk) << "the direction drawn meanwhile is taken up";
  EXPECT_EQ(g_EnemyShots.size(), 1u);
}

TEST_F(EnemyWalking, WallsStopItWithinOneStepAndCornersSlideItByTwoHundredths) {
  struct Case {
    const char* what;
    int direction;
    float x, z;
    std::vector<std::pair<int, int>> walls;
    float dx, dz;
    bool diagonal;  // the step along x is the kind's diagonal step
  };
  const Case cases[] = {
      {"along +z beside an open diagonal: toward the gap", 0, 0.7f, 0.39f, {{9, 8}}, 0.02f, 0, false},
      {"along +z, diagonal closed, ahead open: toward the middle", 0, 0.7f, 0.39f, {{10, 8}}, -0.02f, 0, false},
      {"along +z near the middle with a wall ahead: stays", 0, 0.3f, 0.39f, {{9, 8}}, 0, 0, false},
      {"along -z beside an open diagonal on the -x side", 4, -0.7f, -0.39f, {{9, 10}}, -0.02f, 0, false},
      {"along +x beside an open diagonal", 2, 0.39f, 0.7f, {{10, 9}}, 0, 0.02f, false},
      {"diagonal into a wall: only the free axis", 1, 0, 0.39f, {{9, 8}}, 0, 0, true},
  };
  struct Kind {
    CEnemyBase* enemy;
    float diagonal;
  };
  // The slow and the fast kind slide past corners equally fast.
  const Kind kinds[] = {{MakeEnemy<CEnemy6gousan>(0, 0, ".\\data\\xfile\\game6gou.x"), 0.022627418860793114f},
                        {MakeEnemy<CEnemy3goutyan>(0, 0, ".\\data\\xfile\\game3gou.x"), 0.04242640733718872f}};
  for (const Kind& k : kinds) {
    for (const Case& c : cases) {
      ResetTestMap();
      for (auto [col, row] : c.walls) PutPart(col, row, kTestWall);
      k.enemy->m_X = c.x;
      k.enemy->m_Z = c.z;
      k.enemy->m_Direction = c.direction;
      k.enemy->m_Heading = kHeading[c.direction];
      // A single Walk. A corner slides the enemy by 0.02 whatever the kind's speed. A diagonal
      // into a wall keeps only its x part, the kind's full diagonal step.
      k.enemy->Walk();
      EXPECT_NEAR(k.enemy->m_X - c.x, c.diagonal ? k.diagonal : c.dx, 1e-6) << c.what;
      EXPECT_NEAR(k.enemy->m_Z - c.z, c.dz, 1e-6) << c.what;
      EXPECT_EQ(k.enemy->m_Animation, kTrackWalk) << "pressing on a wall keeps the walk track: " << c.what;
    }

    // Straight into the wall east of the cell: the square stops touching its face to within a
    // step.
    ResetTestMap();
    PutPart(10, 9, kTestWall);
    k.enemy->m_X = k.enemy->m_Z = 0.0f;
    k.enemy->m_Direction = 2;
    for (int i = 0; i < 60; ++i) k.enemy->Walk();
    // The two kinds are told apart by hit points: 6gousan starts with 6, and 3goutyan with 1, at
    // speeds 0.032 and 0.06.
    const float speed = k.enemy->m_HitPoints == 6 ? 0.032f : 0.06f;
    // The square reaches 0.6 from its centre, and the wall's face is at x 1.0. After 60 walks the
    // square's edge must be at or before the face, but less than one step short of it.
    EXPECT_LE(k.enemy->m_X + 0.6f, 1.0f);
    EXPECT_GT(k.enemy->m_X + speed + 0.6f, 1.0f);
    EXPECT_EQ(k.enemy->m_Heading, 1.5707964f);
  }
}

TEST_F(EnemyWalking, RedTintFollowsHitPointsAlsoWhileFrozen) {
  struct Case {
    int kind;  // 0 6gousan, 1 Panzer, 2 Sherman, 3 3goutyan
    int hitPoints;
    float weight;  // -1: no tint at all
  };
  // Per the table, the weight runs from 0 at full hit points to 1 at one hit point. For 6gousan it
  // is (6 − hp) / 5, so 4 hit points give 0.4.
  const Case cases[] = {{0, 6, 0.0f}, {0, 5, 0.2f}, {0, 4, 0.4f}, {0, 3, 0.6f}, {0, 2, 0.8f}, {0, 1, 1.0f},
                        {1, 3, 0.0f}, {1, 2, 0.5f}, {1, 1, 1.0f}, {2, 1, -1},   {3, 1, -1}};
  CEnemyBase* enemies[4] = {MakeEnemy<CEnemy6gousan>(0, 0, ".\\data\\xfile\\game6gou.x"),
                            MakeEnemy<CEnemyPanzer>(4, 0, ".\\data\\xfile\\gamepanz.x"),
                            MakeEnemy<CEnemySherman>(-4, 0, ".\\data\\xfile\\gamesher.x"),
                            MakeEnemy<CEnemy3goutyan>(0, 4, ".\\data\\xfile\\game3gou.x")};
  for (const Case& c : cases) {
    CEnemyBase* enemy = enemies[c.kind];
    enemy->m_HitPoints = c.hitPoints;
    enemy->m_Frozen = true;
    const float x = enemy->m_X, z = enemy->m_Z;
    const double time = enemy->m_Mesh->GetTime();
    // A frozen update neither moves the enemy nor advances its mesh time, yet it still sets the
    // tint from the hit points.
    enemy->Update();
    EXPECT_EQ(enemy->m_X, x) << "frozen";
    EXPECT_EQ(enemy->m_Z, z);
    EXPECT_EQ(enemy->m_Mesh->GetTime(), time) << "no animation while frozen";
    const auto [now, loaded] = FirstMaterial(enemy->m_Mesh);
    // Sherman and 3goutyan carry −1, so their material must stay as loaded, which is weight 0 in
    // the checks below.
    const float t = c.weight < 0 ? 0.0f : c.weight;
    // Diffuse red, emissive red and power blend toward 1 by the weight, and diffuse green toward
    // 0. For example, weight 0.5 takes a loaded red of 0.4 to 0.7.
    EXPECT_NEAR(now.Diffuse.r, loaded.Diffuse.r * (1 - t) + t, 1e-5) << c.kind << " " << c.hitPoints;
    EXPECT_NEAR(now.Diffuse.g, loaded.Diffuse.g * (1 - t), 1e-5) << c.kind << " " << c.hitPoints;
    EXPECT_NEAR(now.Emissive.r, loaded.Emissive.r * (1 - t) + t, 1e-5) << c.kind << " " << c.hitPoints;
    EXPECT_NEAR(now.Power, loaded.Power * (1 - t) + t, 1e-5) << c.kind << " " << c.hitPoints;
  }
}

TEST_F(EnemyWalking, BlinkingEnemiesShowFiveFramesInTen) {
  auto* enemy = MakeEnemy<CEnemySherman>(0, 0);
  ASSERT_TRUE(g_DirectX9.BeginRender());
  for (bool blink : {false, true}) {
    enemy->m_Blink = blink;
    for (int age = 0; age < 20; ++age) {
      enemy->m_Age = age;
      // Whether Draw drew anything is seen from the cached cull mode, which a drawn enemy leaves
      // at D3DCULL_NONE. The mode is therefore reset to CCW before every call.
      CDirectX9::SafeSetRenderState(D3DRS_CULLMODE, D3DCULL_CCW);
      enemy->Draw();
      const bool drawn = CDirectX9::GetCachedRenderState(D3DRS_CULLMODE) == D3DCULL_NONE;
      // A blinking enemy is drawn at ages 0 to 4 of each ten and hidden at 5 to 9: age 7 is hidden
      // and age 13 is shown.
      EXPECT_EQ(drawn, !blink || age % 10 < 5) << "age " << age;
    }
  }
  g_DirectX9.EndRender();
}

TEST_F(EnemyWalking, MarkersLeaveWithTheirEnemyOrOnTheSnowStages) {
  auto* enemy = MakeEnemy<CEnemySherman>(0, 0);
  enemy->Kill();
  // Kill only marks the enemy. Its g_Enemies entry stays until the next sweep, which also deletes
  // its marker.
  EXPECT_EQ(g_Enemies.size(), 1u) << "listed until the sweep";
  Step();
  EXPECT_TRUE(g_Enemies.empty());
  EXPECT_EQ(CountOf<CEnemyMarker>(), 0) << "the same sweep deletes the marker";

  struct Case {
    int stage;
    bool stencil, frozen, kept;
  };
  // The stencil flag is global, so it is saved here and restored after the cases.
  const bool stencil = g_StencilEffectOn;
  // After one Step, the marker is gone only for stage 11 with the stencil effect on and the enemy
  // not frozen. A frozen enemy, the stencil effect off, or stage 9 keep it.
  for (Case c : {Case{11, true, false, false}, Case{10, true, true, true}, Case{12, false, false, true},
                 Case{9, true, false, true}}) {
    stage_->m_StageNumber = c.stage;
    g_StencilEffectOn = c.stencil;
    auto* e = MakeEnemy<CEnemySherman>(0, 0);
    e->m_Frozen = c.frozen;
    Step();
    EXPECT_EQ(e->m_Marker != nullptr, c.kept) << "stage " << c.stage;
    EXPECT_EQ(CountOf<CEnemyMarker>(), c.kept ? 1 : 0) << "stage " << c.stage;
    e->Kill();
    Step();
  }
  g_StencilEffectOn = stencil;
}

TEST_F(EnemyWalking, FootstepPuffsOnTheWaterStagesAtTheirAnimationTimes) {
  struct Case {
    const char* what;
    int stage;
    int animation;
    double time;
    int counter, last;
    int puffs, counterAfter, lastAfter;
  };
  const Case cases[] = {
      {"a step at time 10", 7, kTrackWalk, 10.5, 20, 0, 20, 21, 20},
      {"a step at time 34 of the next cycle", 9, kTrackWalk, 82.0, 20, 10, 20, 21, 20},
      {"not between the steps", 8, kTrackWalk, 11.0, 20, 0, 0, 21, 0},
      {"not within ten walking updates of the last", 7, kTrackWalk, 10.0, 20, 11, 0, 21, 11},
      {"counted but not shown off the water stages", 1, kTrackWalk, 10.0, 20, 0, 0, 21, 20},
      {"standing counts nothing", 7, kTrackStand, 10.0, 20, 0, 0, 20, 0},
  };
  auto* enemy = MakeEnemy<CEnemySherman>(0, 0);
  // The mesh is visible only after one update, and the footstep check needs a visible mesh.
  enemy->m_Mesh->Update();
  ASSERT_TRUE(enemy->m_Mesh->IsVisible());
  for (const Case& c : cases) {
    stage_->m_StageNumber = c.stage;
    enemy->m_Animation = c.animation;
    enemy->m_Mesh->SetTime(c.time);
    // These two globals are shared by all enemies. The counter grows by one on each walking
    // update. On a step time, the last-step frame takes the counter's value from before that
    // growth, on every stage, even where no puff is shown.
    g_EnemyStepCounter = c.counter;
    g_EnemyLastStepFrame = c.last;
    const int before = CountOf<CFootstepPuff>();
    // The base Update is called directly, so the footstep logic runs without the kind's own
    // update.
    enemy->CEnemyBase::Update();
    EXPECT_EQ(CountOf<CFootstepPuff>() - before, c.puffs) << c.what;
    EXPECT_EQ(g_EnemyStepCounter, c.counterAfter) << c.what;
    EXPECT_EQ(g_EnemyLastStepFrame, c.lastAfter) << c.what;
  }
}

}  // namespace
