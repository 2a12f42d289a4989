// The player's control: turning the short way, walls with their margin, corner slides, the two
// control schemes, the shot press and the size flicker.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <initializer_list>
#include <utility>

#include "stage/actors/player.h"
#include "stage/actors/shots.h"
#include "stage/stage_files.h"
#include "stage/stage_fixture.h"

namespace {

constexpr float kPi = 3.14159265f;
constexpr float kStep = kPi / 16;

TEST(PlayerTurn, ClosesOnTheTargetTheShortWay) {
  struct Case {
    const char* name;
    float start, target;
    std::initializer_list<std::pair<int, float>> headings;  // (frames turned, heading afterwards)
  };
  const Case cases[] = {
      {"quarter turn right", 0, kPi / 2, {{1, kStep}, {7, 7 * kStep}, {8, kPi / 2}, {9, kPi / 2}}},
      // Exactly opposite: the heading increases.
      {"opposite turns upward", 0, kPi, {{1, kStep}, {2, 2 * kStep}, {15, 15 * kStep}, {16, kPi}}},
      {"quarter turn left across 0", 0, 3 * kPi / 2, {{1, 2 * kPi - kStep}, {8, 3 * kPi / 2}}},
      {"back to 0 from below 2π", 2 * kPi - 2 * kStep, 0, {{1, 2 * kPi - kStep}, {2, 0}, {3, 0}}},
  };
  for (const Case& c : cases) {
    float heading = c.start;
    int turned = 0;
    for (const auto& [frames, expected] : c.headings) {
      for (; turned < frames; ++turned) heading = TurnHeadingToward(heading, c.target);
      EXPECT_NEAR(heading, expected, 1e-5f) << c.name << ", frame " << frames;
      EXPECT_GE(heading, 0.0f) << c.name;
      EXPECT_LT(heading, 2 * kPi) << c.name;
    }
  }
}

// The map tables, open everywhere but the listed walls, and put back afterwards.
class MapTables : public ::testing::Test {
 protected:
  void SetUp() override {
    std::memcpy(savedStatus_, g_PartStatus, sizeof savedStatus_);
    std::memcpy(savedGrid_, g_MapGrid, sizeof savedGrid_);
    g_PartStatus[0] = PartStatus{kPartOpen, 0, 0, 0, 0, 0, 0, 0, 0};
    g_PartStatus[1] = PartStatus{kPartSolid, 0, 0, 0, 0, 0, 0, 0, 0};
  }
  void TearDown() override {
    std::memcpy(g_PartStatus, savedStatus_, sizeof savedStatus_);
    std::memcpy(g_MapGrid, savedGrid_, sizeof savedGrid_);
  }
  static void Walls(std::initializer_list<std::pair<int, int>> cells) {
    for (auto& row : g_MapGrid)
      for (MapCell& cell : row) cell = MapCell{0, 0};
    for (auto [col, row] : cells) g_MapGrid[row][col] = MapCell{1, 0};
  }
  // Steps as the player does: the cell of the point at the start of each frame.
  static void Walk(float dx, float dz, int frames, float* x, float* z) {
    for (int i = 0; i < frames; ++i) MoveWithWalls(CellColumnOf(*x), CellRowOf(*z), 0.6f, dx, dz, x, z);
  }

 private:
  PartStatus savedStatus_[kPartCount];
  MapCell savedGrid_[kMapSize][kMapSize];
};

TEST_F(MapTables, WallsStopTheSquareAtItsMarginAndTheGridEdgeIsAWall) {
  struct Case {
    const char* name;
    std::initializer_list<std::pair<int, int>> walls;
    float x, z, dx, dz;
    float face;        // the wall face that stops it, on the axis of travel
    bool alongX;
  };
  const Case cases[] = {
      {"north wall", {{9, 14}}, 0, -12, 0, 0.05f, -11, false},
      {"south wall", {{9, 16}}, 0, -12, 0, -0.05f, -13, false},
      {"east wall", {{10, 15}}, 0, -12, 0.05f, 0, 1, true},
      {"west wall off the grid", {}, -18, 0, -0.05f, 0, -19, true},
      {"north edge off the grid", {}, 0, 18, 0, 0.05f, 19, false},
  };
  for (const Case& c : cases) {
    Walls(c.walls);
    float x = c.x, z = c.z;
    Walk(c.dx, c.dz, 200, &x, &z);
    const float distance = std::fabs((c.alongX ? x : z) - c.face);
    EXPECT_GE(distance, 0.6f - 1e-5f) << c.name;
    EXPECT_LE(distance, 0.65f + 1e-5f) << c.name;
    EXPECT_FLOAT_EQ(c.alongX ? z : x, c.alongX ? c.z : c.x) << c.name << ": no sideways slide";
  }
}

TEST_F(MapTables, StoppedStepsSlideRoundCorners) {
  struct Case {
    const char* name;
    std::initializer_list<std::pair<int, int>> walls;
    float x, z, dx, dz;
    float expectX, expectZ;
  };
  const float d = 0.05f * std::sqrt(0.5f);
  const Case cases[] = {
      // Along +x into the wall east; the point in the outer quarter toward +z of its cell and the
      // diagonal cell ahead open: 0.02 toward the gap.
      {"toward the gap", {{10, 15}}, 0.36f, -11.3f, 0.05f, 0, 0.36f, -11.28f},
      // Along +x past a wall on the diagonal with the cell ahead open: back toward the middle.
      {"back to the middle", {{10, 14}}, 0.36f, -11.3f, 0.05f, 0, 0.36f, -11.32f},
      // Along +z under a wall north-west: near that edge, but the gap is the wall; the cell
      // ahead is open, so back toward the middle in x.
      {"along z, near the edge but the gap walled", {{8, 14}}, -0.55f, -11.62f, 0, 0.05f, -0.53f, -11.62f},
      // Both ahead and the gap walled: nothing moves.
      {"no way on", {{10, 15}, {10, 14}}, 0.36f, -11.3f, 0.05f, 0, 0.36f, -11.3f},
      // A diagonal into a wall slides along the free axis only, with no corner shift.
      {"diagonal into a wall", {{9, 14}}, 0, -11.62f, d, d, d, -11.62f},
      {"diagonal into a corner", {{9, 14}, {10, 15}, {10, 14}}, 0.37f, -11.62f, d, d, 0.37f, -11.62f},
  };
  for (const Case& c : cases) {
    Walls(c.walls);
    float x = c.x, z = c.z;
    MoveWithWalls(CellColumnOf(x), CellRowOf(z), 0.6f, c.dx, c.dz, &x, &z);
    EXPECT_NEAR(x, c.expectX, 1e-5f) << c.name;
    EXPECT_NEAR(z, c.expectZ, 1e-5f) << c.name;
  }
}

TEST(PlayerScale, SmallAndFlickeringInTheLastFrames) {
  struct Case {
    int timer;
    float scale;
  };
  for (Case c : {Case{0, 1.0f}, Case{1000, 0.7f}, Case{120, 0.7f}, Case{119, 0.7f}, Case{116, 0.7f}, Case{115, 1.0f},
                 Case{112, 1.0f}, Case{111, 0.7f}, Case{4, 0.7f}, Case{3, 1.0f}, Case{1, 1.0f}})
    EXPECT_FLOAT_EQ(PlayerScale(c.timer), c.scale) << c.timer;
}

class PlayerControl : public PlayerOnStage {};

TEST_F(PlayerControl, EightWayWalksAtOnceWhileTheHeadingCatchesUp) {
  player_->m_State = kPlayerNormal;
  Hold({INPUT_UP, INPUT_RIGHT});
  player_->UpdateControl();
  const float step = 0.05f * std::sqrt(0.5f);
  EXPECT_NEAR(player_->m_X, step, 1e-6f);
  EXPECT_NEAR(player_->m_Z, -12.0f + step, 1e-6f);
  EXPECT_NEAR(player_->m_Heading, kStep, 1e-6f);
  EXPECT_EQ(player_->m_Animation, kTrackWalk);

  // Small: 0.06 a frame.
  player_->m_SmallTimer = 500;
  Hold({INPUT_LEFT});
  const float x = player_->m_X;
  player_->UpdateControl();
  EXPECT_NEAR(player_->m_X, x - 0.06f, 1e-6f);

  Hold({});
  player_->UpdateControl();
  EXPECT_EQ(player_->m_Animation, kTrackStand);
}

TEST_F(PlayerControl, TankControlTurnsOnTheSpotAndCountsAsWalking) {
  g_ViewMode = 2;
  player_->m_State = kPlayerNormal;
  const int steps = g_PlayerStepCounter;
  Hold({INPUT_RIGHT});
  for (int i = 0; i < 4; ++i) player_->UpdateControl();
  EXPECT_NEAR(player_->m_Heading, 4 * kPi / 32, 1e-5f);
  EXPECT_FLOAT_EQ(player_->m_X, 0.0f);
  EXPECT_FLOAT_EQ(player_->m_Z, -12.0f);
  EXPECT_EQ(player_->m_Animation, kTrackWalk);
  EXPECT_EQ(g_PlayerStepCounter, steps + 4);

  // Left past 0 wraps below 2π; up and down together go back along the heading before the turn.
  player_->m_Heading = 0.0f;
  Hold({INPUT_LEFT, INPUT_UP, INPUT_DOWN});
  player_->UpdateControl();
  EXPECT_NEAR(player_->m_Heading, 2 * kPi - kPi / 32, 1e-5f);
  EXPECT_NEAR(player_->m_Z, -12.05f, 1e-6f);
}

TEST_F(PlayerControl, AShotStartsOnlyOnANewPressAndHoldsThePlayerFor41Frames) {
  player_->m_State = kPlayerNormal;
  auto launchers = [] { return CountOf<CShotLauncher>(); };
  Hold({INPUT_Z, INPUT_UP}, true);
  player_->UpdateControl();
  EXPECT_EQ(launchers(), 1);
  EXPECT_EQ(player_->m_Shooting, 1);
  EXPECT_EQ(player_->m_Animation, kTrackShoot);
  const float z = player_->m_Z;
  // Held, and pressed anew within the shot: no second launch, no movement.
  for (int frame = 2; frame <= 41; ++frame) {
    Hold({INPUT_Z, INPUT_UP}, frame == 20);
    player_->UpdateControl();
    ASSERT_EQ(launchers(), 1) << frame;
    ASSERT_FLOAT_EQ(player_->m_Z, z) << frame;
  }
  EXPECT_EQ(player_->m_Shooting, 0);
  EXPECT_EQ(player_->m_Animation, kTrackStand);
  Hold({INPUT_Z, INPUT_UP});
  player_->UpdateControl();
  EXPECT_EQ(launchers(), 1) << "holding does not repeat";
  EXPECT_GT(player_->m_Z, z);
  Hold({INPUT_Z}, true);
  player_->UpdateControl();
  EXPECT_EQ(launchers(), 2);
}

TEST_F(PlayerControl, StandsOnThePartsHeightAndTakesTwoFootstepsAWalkCycle) {
  g_PartStatus[kTestOpenPart].height = 250;
  player_->m_State = kPlayerNormal;
  Hold({INPUT_UP});
  player_->UpdateControl();
  EXPECT_FLOAT_EQ(player_->m_Y, 0.25f);
  EXPECT_FLOAT_EQ(player_->m_Mesh->GetMatrix()->_42, 0.25f);

  // Footsteps at the animation times 10 and 34 of each 48, but only once ten walking frames
  // have passed since the last: a walk begun at time 1 skips the step at 10.
  g_PlayerStepCounter = 0;
  g_PlayerLastStepFrame = 0;
  std::vector<int> footsteps;
  for (int frame = 0; frame < 96; ++frame) {
    const int last = g_PlayerLastStepFrame;
    player_->UpdateControl();
    if (g_PlayerLastStepFrame != last) footsteps.push_back(static_cast<int>(player_->m_Mesh->GetTime()));
  }
  EXPECT_EQ(footsteps, (std::vector<int>{34, 58, 82}));
  EXPECT_EQ(g_PlayerStepCounter, 96);
}

}  // namespace
