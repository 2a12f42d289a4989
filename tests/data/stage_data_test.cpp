// The stage files of the data tree: the part table, the thirteen maps and enemy lists, and the
// fixtures that show each map and enemy check catching the fault it is there for.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <map>
#include <string>

#include "data/stage_data_checks.h"
#include "stage/hud/enemy_gauge.h"

namespace fs = std::filesystem;
using namespace stagecheck;

namespace {

const fs::path kStageDir = fs::path(BRISVANE_GAME_DIR) / "data" / "stage";

std::string Load(const fs::path& path) {
  bool ok = false;
  std::string text = LoadText(path.string(), &ok);
  EXPECT_TRUE(ok) << "missing " << path;
  return text;
}

std::string MapName(int stage) {
  char name[32];
  std::snprintf(name, sizeof name, "stage%02d.dat", stage);
  return name;
}

std::string EnemyName(int stage) {
  char name[32];
  std::snprintf(name, sizeof name, "stage%02dEnemy.dat", stage);
  return name;
}

std::string Joined(const std::vector<std::string>& problems) {
  std::string all;
  for (const auto& p : problems) all += "\n  " + p;
  return all;
}

bool Mentions(const std::vector<std::string>& problems, const std::string& what) {
  for (const auto& p : problems) {
    if (p.find(what) != std::string::npos) return true;
  }
  return false;
}

int HitPoints(const std::string& name) {
  static const std::map<std::string, int> kPoints = {
      {"Sherman", 1}, {"3goutyan", 1}, {"Panzer", 3}, {"6gousan", 6}};
  auto it = kPoints.find(name);
  return it == kPoints.end() ? 0 : it->second;
}

class StageData : public ::testing::Test {
 protected:
  void SetUp() override { table_ = ReadPartTable(Load(kStageDir / "partsstatus.dat")); }
  PartTable table_;
};

TEST_F(StageData, PartTableHoldsEveryRecordAndFollowsTheRules) {
  EXPECT_EQ(table_.records.size(), 512u);
  EXPECT_TRUE(table_.problems.empty()) << Joined(table_.problems);
  auto problems = CheckPartTable(table_);
  EXPECT_TRUE(problems.empty()) << Joined(problems);
}

TEST_F(StageData, EveryMapIsPlayable) {
  for (int stage = 1; stage <= 13; ++stage) {
    MapFile map = ReadMap(Load(kStageDir / MapName(stage)));
    auto problems = map.problems;
    auto rules = CheckMap(stage, map.grid, table_);
    problems.insert(problems.end(), rules.begin(), rules.end());
    EXPECT_TRUE(problems.empty()) << MapName(stage) << Joined(problems);
  }
}

TEST_F(StageData, EveryEnemyEntersOnOpenGroundThatLeadsToTheStartAndTheBase) {
  for (int stage = 1; stage <= 13; ++stage) {
    MapFile map = ReadMap(Load(kStageDir / MapName(stage)));
    EnemyFile enemies = ReadEnemies(Load(kStageDir / EnemyName(stage)));
    auto problems = CheckEnemies(enemies, map.grid, table_);
    EXPECT_TRUE(problems.empty()) << EnemyName(stage) << Joined(problems);
  }
}

TEST_F(StageData, StagesGrowHarderAndEachFamilyHasItsOwnParts) {
  size_t lastCount = 0;
  int lastPoints = 0;
  std::map<int, std::set<int>> familyParts;  // 0 sky, 1 water, 2 snow
  for (int stage = 1; stage <= 13; ++stage) {
    EnemyFile enemies = ReadEnemies(Load(kStageDir / EnemyName(stage)));
    int points = 0;
    for (const auto& e : enemies.enemies) points += HitPoints(e.name);
    EXPECT_GE(enemies.enemies.size(), lastCount) << EnemyName(stage);
    EXPECT_GE(points, lastPoints) << EnemyName(stage);
    lastCount = enemies.enemies.size();
    lastPoints = points;

    int family = stage >= 7 && stage <= 9 ? 1 : stage >= 10 && stage <= 12 ? 2 : 0;
    MapFile map = ReadMap(Load(kStageDir / MapName(stage)));
    for (int part : UsedParts(map.grid, table_)) familyParts[family].insert(part);
  }
  // Apart from the ring and the base, no two families build from the same parts.
  for (int a = 0; a < 3; ++a) {
    for (int b = a + 1; b < 3; ++b) {
      for (int part : familyParts[a]) {
        if (part == 1 || part == 6 || part == 7 || part == 8) continue;
        EXPECT_FALSE(familyParts[b].count(part)) << "part " << part << " in families " << a
                                                 << " and " << b;
      }
    }
  }
}

// Each fixture breaks stage 1 in one way; the checks must name the fault.
TEST_F(StageData, MapChecksCatchUnplayableMaps) {
  struct Edit {
    const char* what;
    int col, row, part;
    int stage;
    const char* expected;
  };
  const Edit kEdits[] = {
      {"hole in the ring", 0, 5, 0, 1, "outer ring open"},
      {"breakable ring", 18, 9, 10, 1, "outer ring open"},
      {"base moved", 9, 17, 1, 1, "the base is not at"},
      {"second base", 4, 4, 8, 1, "a second base"},
      {"start walled in", 9, 15, 12, 1, "closed"},
      {"side of the base closed", 7, 17, 12, 1, "by the base or start is closed"},
      {"base wall missing", 10, 16, 0, 1, "no base-guard wall"},
      {"guard wall in the field", 5, 5, 6, 1, "away from the base"},
      {"ice off the snow stages", 5, 1, 24, 1, "off the snow stages"},
      {"snow cap off the snow stages", 5, 1, 27, 1, "part 27"},
      {"part out of range", 5, 1, 512, 1, "outside 0..511"},
  };
  const std::string text = Load(kStageDir / MapName(1));
  for (const Edit& e : kEdits) {
    MapFile map = ReadMap(text);
    map.grid[e.row][e.col].part = e.part;
    // A part number out of range shows when the file is read, so rewrite the file's text.
    std::string rewritten;
    for (const auto& row : map.grid) {
      for (int c = 0; c < kMapSize; ++c) {
        rewritten += std::to_string(row[c].part) + "," + std::to_string(row[c].rot);
        rewritten += c + 1 < kMapSize ? "," : "\n";
      }
    }
    MapFile reread = ReadMap(rewritten);
    auto problems = reread.problems;
    auto rules = CheckMap(e.stage, reread.grid, table_);
    problems.insert(problems.end(), rules.begin(), rules.end());
    EXPECT_TRUE(Mentions(problems, e.expected)) << e.what << Joined(problems);
  }

  // An open cell boxed in on all four sides by walls, and a pocket of two sealed cells.
  MapFile boxed = ReadMap(text);
  for (auto [c, r] : {std::pair{3, 9}, std::pair{5, 9}, std::pair{4, 8}, std::pair{4, 10}}) {
    boxed.grid[r][c].part = 12;
  }
  boxed.grid[9][4].part = 0;
  EXPECT_TRUE(Mentions(CheckMap(1, boxed.grid, table_), "closed on all sides"));
  EXPECT_TRUE(Mentions(CheckMap(1, boxed.grid, table_), "sealed off"));

  const std::pair<std::string, std::string> kBadFiles[] = {
      {"eighteen lines", text.substr(0, text.rfind('\n', text.size() - 2) + 1)},
      {"short row", "1,0\n" + text.substr(text.find('\n') + 1)},
  };
  for (const auto& [what, bad] : kBadFiles) {
    EXPECT_FALSE(ReadMap(bad).problems.empty()) << what;
  }
}

TEST_F(StageData, EnemyChecksCatchStagesThatCannotBeCleared) {
  MapFile map = ReadMap(Load(kStageDir / MapName(1)));
  // Wall off the top-right corner cell (17, 1) so that an enemy entering there is sealed in.
  map.grid[1][16].part = 12;
  map.grid[2][17].part = 12;
  struct Case {
    const char* file;
    const char* expected;
  };
  const Case kCases[] = {
      {"", "no enemy"},
      {"Sherman,0,16\n\nSherman,0,16\n", "blank line"},
      {"sherman,0,16\n", "unknown name"},
      {"Sherman,0\n", "fields, not 3"},
      {"Sherman,1,16\n", "not the centre"},
      {"Sherman,0,18\n", "not the centre"},
      {"Sherman,-12,12\n", "starts on a wall"},
      {"Sherman,16,16\n", "cannot reach"},
      {"Sherman,0,-14\n", "starts on a wall"},
  };
  for (const Case& c : kCases) {
    auto problems = CheckEnemies(ReadEnemies(c.file), map.grid, table_);
    EXPECT_TRUE(Mentions(problems, c.expected)) << c.file << Joined(problems);
  }
  // As many as the gauge shows above its label pass; one more covers the label.
  std::string many;
  for (int i = 0; i < kGaugeIconsAboveLabel; ++i) many += "Sherman,0,16\n";
  EXPECT_FALSE(Mentions(CheckEnemies(ReadEnemies(many), map.grid, table_), "gauge"));
  many += "Sherman,0,16\n";
  EXPECT_TRUE(Mentions(CheckEnemies(ReadEnemies(many), map.grid, table_), "gauge"));
}

// The snow path looks up one technique and three parameters by name; the technique needs a pass
// with both shaders, and the vertex shader must reach the device's clip space.
TEST(StageDataEffect, SnowEffectOffersTheNamesTheSnowPathUses) {
  std::string fx = Load(kStageDir / "snow.fx");
  for (const char* line : {"parameter matrix g_mWorldViewProjection", "parameter matrix g_mWorldView\n",
                           "parameter texture g_Texture", "technique RenderScene", "\npass ", "vertex {{",
                           "fragment {{", "ToDeviceClip(", "fragColor"}) {
    EXPECT_NE(fx.find(line), std::string::npos) << line;
  }
  EXPECT_LT(fx.find("parameter texture g_Texture"), fx.find("technique RenderScene"));
  EXPECT_LT(fx.find("technique RenderScene"), fx.find("\npass "));
}

TEST(StageDataReading, PartTableReadsLikeTheLoader) {
  // Comments do not count; a short line or a blank line takes a part number of its own.
  std::string text = "# a comment\n0,0,0,0,0,0,0,0,0,0,0\n";
  for (int i = 1; i < 512; ++i) text += "1,1,1,1,0,1,0,0,0,0,1000\n";
  PartTable sound = ReadPartTable(text);
  EXPECT_EQ(sound.records.size(), 512u);
  EXPECT_TRUE(sound.problems.empty()) << Joined(sound.problems);
  EXPECT_EQ(sound.records[5].height, 1000);

  struct Case {
    const char* what;
    std::string text;
    const char* expected;
  };
  const Case kCases[] = {
      {"blank line", "0,0,0,0,0,0,0,0,0,0,0\n\n" + text.substr(text.find("1,1")), "blank line"},
      {"short record", "0,0,0,0,0,0,0,0,0,0\n" + text.substr(text.find("1,1")), "not 11"},
      {"too few records", "0,0,0,0,0,0,0,0,0,0,0\n", "records, not 512"},
      {"stray text", "0,0,0,0,0,0,0,0,0,0,0 # ground\n" + text.substr(text.find("1,1")),
       "not an integer"},
  };
  for (const Case& c : kCases) {
    EXPECT_TRUE(Mentions(ReadPartTable(c.text).problems, c.expected)) << c.what;
  }
  // Though the game's data should not hold them, blank, short and comma-ended lines read as the
  // loader reads them: the line end is a field of 0 when it stands alone, and the missing fields
  // come from the record before.
  const PartTable carried =
      ReadPartTable("1,2,3,4,0,1,0,0,5,6,700\n\n9,8\n7,\n" + text.substr(text.find("1,1")));
  ASSERT_EQ(carried.records.size(), 512u);
  EXPECT_EQ(carried.records[1].kind, 0);
  EXPECT_EQ(carried.records[1].red, 2);
  EXPECT_EQ(carried.records[1].height, 700);
  EXPECT_EQ(carried.records[1].next, 5);
  EXPECT_EQ(carried.records[2].kind, 9);
  EXPECT_EQ(carried.records[2].red, 8);
  EXPECT_EQ(carried.records[2].green, 3);
  EXPECT_EQ(carried.records[2].points, 6);
  EXPECT_EQ(carried.records[3].kind, 7);
  EXPECT_EQ(carried.records[3].red, 0);
  EXPECT_EQ(carried.records[3].green, 3);
  EXPECT_TRUE(Mentions(ReadPartTable("1,2,3,4,0,1,0,0,5,6,700,\n").problems, "12 fields"));

  PartTable bad = sound;
  bad.records[0].kind = 1;
  bad.records[20].next = 512;
  bad.records[21] = {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 300};
  bad.records[22].fade = 2;
  bad.records[6].kind = 4;
  bad.records[6].next = 21;
  auto problems = CheckPartTable(bad);
  for (const char* expected : {"record 0 is not open ground", "outside 0..511", "common",
                               "flag 2", "another kind", "translucent flag"}) {
    EXPECT_TRUE(Mentions(problems, expected)) << expected << Joined(problems);
  }
}

}  // namespace
