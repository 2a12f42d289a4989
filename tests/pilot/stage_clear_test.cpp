// Every stage cleared by the pilot from its own start.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <map>

#include "common/game_state.h"
#include "game/globals.h"
#include "pilot/game_session.h"
#include "pilot/pilot.h"
#include "stage/actors/enemy_base.h"
#include "stage/actors/player.h"
#include "stage/actors/shots.h"
#include "stage/stage_base.h"
#include "stage/stage_files.h"
#include "support/temp_path.h"

namespace pilot {
namespace {

class StageClear : public ::testing::TestWithParam<int> {};

TEST_P(StageClear, PilotClearsTheStage) {
  const int stage = GetParam();
  const std::string folder = TestTempPath("stage");
  std::filesystem::remove_all(folder);
  {
    SessionOptions opts;
    if (getenv("PILOT_SEED")) opts.seed = atoi(getenv("PILOT_SEED"));
    GameSession session(folder, opts);
    ASSERT_TRUE(session.Started());
    g_GameMode = 3 + stage;
    if (getenv("PILOT_NODRAW")) g_DrawInterval = 100000;
    g_Lives = 3;
    Pilot pilot;
    while (g_GameMode == 3 + stage && session.Frames() < 2000) session.Frame(pilot.Decide());
    ASSERT_EQ(g_GameMode, 16 + stage);
    const long start = session.Frames();
    long decided = -1;
    int guards[5];
    const int cells[5][2] = {{8, 17}, {8, 16}, {9, 16}, {10, 16}, {10, 17}};
    for (int i = 0; i < 5; ++i) guards[i] = g_MapGrid[cells[i][1]][cells[i][0]].part;
    while (g_GameMode == 16 + stage && session.Frames() - start < 60 * 60 * 10) {
      static std::map<const void*, std::pair<float,float>> origin;
      for (CEnemyShotBase* sh : g_EnemyShots) if (!origin.count(sh)) origin[sh] = {sh->m_X, sh->m_Z};
      std::vector<std::pair<const void*, std::array<float,4>>> before;
      for (CEnemyShotBase* sh : g_EnemyShots) before.push_back({sh, {origin[sh].first, origin[sh].second, sh->m_X, sh->m_Z}});
      session.Frame(pilot.Decide());
      if (getenv("PILOT_MAP") && CurrentStage() && CurrentStage()->m_Age % 30 == 0) {
        CStageBase* st = CurrentStage();
        char grid[19][20];
        for (int r = 0; r < 19; ++r) { for (int c = 0; c < 19; ++c) { int k = g_PartStatus[g_MapGrid[r][c].part].kind; grid[r][c] = k == 0 ? '.' : k == 1 ? '#' : k == 2 ? '~' : k == 3 ? 'b' : 'g'; } grid[r][19] = 0; }
        grid[17][9] = 'B';
        auto put = [&](float x, float z, char ch) { int c = CellColumnOf(x), r = CellRowOf(z); if (c >= 0 && c < 19 && r >= 0 && r < 19) grid[r][c] = ch; };
        for (CEnemyShotBase* sh : g_EnemyShots) put(sh->m_X, sh->m_Z, '*');
        for (CPlayerShotBase* sh : g_PlayerShots) put(sh->m_X, sh->m_Z, 'o');
        for (CEnemyBase* e : g_Enemies) { const char* arrows = "^/>\\v/<\\"; int d = static_cast<int>(std::lround(e->m_Heading / 0.785398f)) % 8; put(e->m_X, e->m_Z, e->m_Attacking ? "AAAAAAAA"[d] : arrows[d]); }
        put(st->m_Player->m_X, st->m_Player->m_Z, 'P');
        for (CPlayerShotBase* sh : g_PlayerShots) std::printf("  pshot %.2f %.2f %.2f\n", sh->m_X, sh->m_Y, sh->m_Z);
        for (CEnemyBase* e : g_Enemies) std::printf("  enemy %.2f %.2f %.2f hp %d frozen %d\n", e->m_X, e->m_Y, e->m_Z, e->m_HitPoints, e->m_Frozen);
        std::printf("  player %.2f %.2f %.2f\n", st->m_Player->m_X, st->m_Player->m_Y, st->m_Player->m_Z);
        std::printf("age %d alive %d tospawn %d list %zu enemies %zu\n", st->m_Age, st->m_EnemiesAlive, g_EnemiesToSpawn, g_EnemySpawnList.size(), g_Enemies.size());
        for (int r = 0; r < 19; ++r) std::printf("  %s\n", grid[r]);
      }
      if (CStageBase* st = CurrentStage(); st && st->GetResult() != 0 && decided < 0) decided = st->m_Age;
      for (auto& b : before) {
        bool gone = std::find(g_EnemyShots.begin(), g_EnemyShots.end(), b.first) == g_EnemyShots.end();
        if (gone && b.second[3] < -12.5f && std::fabs(b.second[2]) < 3.5f && getenv("PILOT_SHOTS"))
          std::printf("BASEHIT stage %d from %.1f %.1f to %.1f %.1f\n", stage, b.second[0], b.second[1], b.second[2], b.second[3]);
      }
      for (int i = 0; i < 5; ++i) {
        if (g_MapGrid[cells[i][1]][cells[i][0]].part != guards[i]) {
          guards[i] = g_MapGrid[cells[i][1]][cells[i][0]].part;
          CStageBase* st = CurrentStage();
          if (getenv("PILOT_DEBUG")) std::printf("frame %ld: guard (%d,%d) now %d; player %.2f %.2f\n", session.Frames() - start, cells[i][0], cells[i][1], guards[i], st ? st->m_Player->m_X : 0.f, st ? st->m_Player->m_Z : 0.f);
          if (getenv("PILOT_DEBUG")) for (CEnemyBase* e : g_Enemies) std::printf("   enemy %d at %.2f %.2f heading %.2f att %d hp %d\n", e->m_Id, e->m_X, e->m_Z, e->m_Heading, e->m_Attacking, e->m_HitPoints);
        }
      }
    }
    long frames = session.Frames() - start;
    frames = decided;
    std::printf("stage %d: mode %d after %ld frames (%.1f s), score %d, lives %d\n", stage, g_GameMode, frames,
                frames / 60.0, g_Score, g_Lives);
    EXPECT_EQ(g_GameMode, stage == 13 ? 32 : 4 + stage);
  }
  std::filesystem::remove_all(folder);
}

INSTANTIATE_TEST_SUITE_P(Stages, StageClear, ::testing::Range(1, 14));

}  // namespace
}  // namespace pilot
