// The stage files' readers on small files of the test's own, every malformed input refused with
// its message and nothing read or written outside the tables; the map queries and the cell of a
// point; and the real data's part meshes on the device.
#include <gtest/gtest.h>

#include <climits>
#include <cstdlib>
#include <cstring>

#include "framework/graphics/mesh/d3dx_object.h"
#include "stage/stage_files_fixture.h"
#include "stage/stage_play_fixture.h"

namespace {

using StageFiles = StageFilesInScratch;

constexpr const char* kMapPath = ".\\data\\stage\\stage01.dat";
constexpr const char* kEnemyPath = ".\\data\\stage\\stage01Enemy.dat";
constexpr const char* kMapError = "FAILED CStageBase::LoadMap MapDataFile Error";
constexpr const char* kEnemyError = "FAILED CStageBase::LoadEnemy EnemyDataFile Error";
constexpr const char* kPartTableError = "FAILED CStageBase::LoadMap PartsStatusFile Error";

}  // namespace

TEST_F(StageFiles, PartRecordsSkipCommentsCarryMissingFieldsAndTakeOnlyExactFlags) {
  Write("partsstatus.dat",
        "# comment before part 0\n"
        "0,1\n"                                  // 0: a short first record, the rest 0
        "1,120,120,140,1,1,0,0,0,0,1500\n"       // 1
        "# comment in between\n"
        "5\n"                                    // 2: kind 5, the rest from part 1
        "3,300,2,1,2,1,1,1,11,50,700,99,98\n"    // 3: low bytes of the colour; flag 2 is off
        "4,,7,abc, 9\n" +                        // 4: runs of commas, a non-number, a blank
            OpenRecords(507) + "#after\n7,7,7,7,7,7,7,7,7,7,7\n");
  Write("stage01.dat", EmptyMap());
  ASSERT_EQ(Thrown([] { CStageBase::LoadMap(kMapPath); }), "");

  EXPECT_EQ(g_PartStatus[0].kind, 0);
  EXPECT_EQ(g_PartStatus[0].colour, 0xFF010000u);
  EXPECT_EQ(g_PartStatus[0].height, 0);
  EXPECT_EQ(g_PartStatus[1].colour, 0xFF78788Cu);
  EXPECT_EQ(g_PartStatus[1].fade, 1);
  EXPECT_EQ(g_PartStatus[1].height, 1500);
  EXPECT_EQ(g_PartStatus[2].kind, 5);
  EXPECT_EQ(g_PartStatus[2].colour, g_PartStatus[1].colour);
  EXPECT_EQ(g_PartStatus[2].cull, 1);
  EXPECT_EQ(g_PartStatus[2].height, 1500);
  const PartStatus& p3 = g_PartStatus[3];
  EXPECT_EQ(p3.kind, kPartBreakable);
  EXPECT_EQ(p3.colour, 0xFF2C0201u);
  EXPECT_EQ(p3.fade, 0);
  EXPECT_EQ(p3.cull + p3.noCullWhenTranslucent + p3.translucent, 3);
  EXPECT_EQ(p3.next, 11);
  EXPECT_EQ(p3.points, 50);
  EXPECT_EQ(p3.height, 700);
  // "4,,7,abc, 9": kind 4, red 7, green 0, blue 9, the rest from part 3.
  EXPECT_EQ(g_PartStatus[4].kind, kPartGuard);
  EXPECT_EQ(g_PartStatus[4].colour, 0xFF070009u);
  EXPECT_EQ(g_PartStatus[4].next, 11);
  EXPECT_EQ(g_PartStatus[511].kind, 0);  // the line after the 512th record is not read
}

// The line end belongs to a record's last field: a blank line (or one of nothing but commas) is
// a single field that reads 0, so kind 0 with the other fields from the line before, and a line
// that ends in a comma has one field more, the line end, which reads 0. Every such line takes a
// part number. Points take the whole int range.
TEST_F(StageFiles, BlankLinesAndFinalCommasGiveAFieldOfZeroAndPointsTakeTheWholeIntRange) {
  Write("partsstatus.dat",
        "0,0,0,0,0,0,0,0,0,0,0\n"
        "1,120,120,140,1,1,0,0,0,0,1500\n"          // 1
        "\n"                                         // 2: kind 0, the rest from part 1
        ",,,\r\n"                                    // 3: the same
        "3,1,2,3,0,1,0,0,7,2147483647,900\n"        // 4
        "4,5,\n"                                     // 5: green 0, the rest from part 4
        "3,1,2,3,0,1,0,0,7,-2147483648,900\n"       // 6
        "3,1,2,3,0,1,0,0,7,99999999999,900\n" +     // 7: past the range, its end
            OpenRecords(503) + "1,0,0,0,0,0,0,0,0,0,0\n");  // 8..510, 511
  Write("stage01.dat", EmptyMap());
  ASSERT_EQ(Thrown([] { CStageBase::LoadMap(kMapPath); }), "");
  auto same = [](const PartStatus& a, const PartStatus& b) { return std::memcmp(&a, &b, sizeof a) == 0; };
  EXPECT_EQ(g_PartStatus[1].kind, kPartSolid);
  EXPECT_EQ(g_PartStatus[1].height, 1500);
  PartStatus zeroKind = g_PartStatus[1];
  zeroKind.kind = kPartOpen;
  EXPECT_TRUE(same(g_PartStatus[2], zeroKind));
  EXPECT_TRUE(same(g_PartStatus[3], zeroKind));
  PartStatus noGreen = g_PartStatus[4];
  noGreen.kind = kPartGuard;
  noGreen.colour = 0xFF050003u;
  EXPECT_TRUE(same(g_PartStatus[5], noGreen));
  EXPECT_EQ(g_PartStatus[4].points, INT_MAX);
  EXPECT_EQ(g_PartStatus[6].points, INT_MIN);
  EXPECT_EQ(g_PartStatus[7].points, INT_MAX);
  EXPECT_EQ(g_PartStatus[8].kind, kPartOpen);
  EXPECT_EQ(g_PartStatus[511].kind, kPartSolid);
}

// A table of nothing but zeros, or of words that read as zeros, is a table of open ground.
TEST_F(StageFiles, ATableOfZerosIsReadAsItIs) {
  std::string words;
  for (int i = 0; i < kPartCount; ++i) words += "no table here\n";
  Write("stage01.dat", EmptyMap());
  for (const std::string& table : {OpenRecords(kPartCount), words}) {
    Write("partsstatus.dat", table);
    g_PartStatus[300].kind = kPartSolid;  // what an earlier load left
    ASSERT_EQ(Thrown([] { CStageBase::LoadMap(kMapPath); }), "") << table.substr(0, 14);
    for (const PartStatus& s : g_PartStatus) {
      EXPECT_EQ(s.kind, kPartOpen);
      EXPECT_EQ(s.colour, 0xFF000000u);
      EXPECT_EQ(s.fade + s.cull + s.noCullWhenTranslucent + s.translucent, 0);
      EXPECT_EQ(s.next + s.points + s.height, 0);
    }
  }
}

TEST_F(StageFiles, APartTableThatCannotBeReadWhollyOrLeadsOffTheTableIsRefused) {
  struct Case {
    const char* what;
    std::string table;  // empty: no file
    const char* message;
  };
  auto withRecord = [](int part, const std::string& line) { return OpenRecords(part) + line + OpenRecords(511 - part); };
  const Case cases[] = {
      {"blank lines after the 512th record", PartTable() + "\n\n", ""},
      {"no file", "", "FAILED CEnding::CStage00 fopen[partsstatus.dat]"},
      {"511 records", OpenRecords(511), "FAILED CStageBase::LoadMap fgets[partsstatus.dat]"},
      {"511 records and comments", "#\n" + OpenRecords(511) + "#\n", "FAILED CStageBase::LoadMap fgets[partsstatus.dat]"},
      {"a next part off the table", "0,0,0,0,0,0,0,0,512,0,0\n" + OpenRecords(511), kPartTableError},
      {"a negative next part", withRecord(300, "3,0,0,0,0,0,0,0,-1,0,0\n"), kPartTableError},
      {"a huge number", withRecord(300, "3,0,0,0,0,0,0,0,99999999999999,0,0\n"), kPartTableError},
  };
  Write("stage01.dat", EmptyMap());
  for (const Case& c : cases) {
    std::filesystem::remove("data/stage/partsstatus.dat");
    if (!c.table.empty()) Write("partsstatus.dat", c.table);
    EXPECT_EQ(Thrown([] { CStageBase::LoadMap(kMapPath); }), c.message) << c.what;
  }
}

TEST_F(StageFiles, MapsAreReadRowByRowAndRefusedOnAnyRowTheyCannotFill) {
  Write("partsstatus.dat", PartTable());
  std::string longLine = MapLine();
  longLine.pop_back();
  longLine += std::string(1100, ' ') + "\n";  // 38 fields, then more than the buffer holds
  struct Case {
    const char* what;
    std::string map;  // empty: no file
    std::string message;
    int rowsRead;  // rows whose column 3 holds the marker, part 0 turned 5 times, afterwards
  };
  const std::string marked = MapLine(3, 0, 5);
  auto rows = [&](int n) {
    std::string text;
    for (int i = 0; i < n; ++i) text += marked;
    return text;
  };
  const Case cases[] = {
      {"no file", "", "FAILED CStageBase::LoadMap fopen", 0},
      {"18 lines", rows(18), "FAILED CStageBase::LoadMap fgets", 18},
      {"20 lines, the last not read", rows(19) + "garbage\n", "", 19},
      {"part 512", rows(4) + MapLine(7, 512) + rows(14), kMapError, 4},
      {"part -1", rows(4) + MapLine(0, -1), kMapError, 4},
      {"a short line", rows(2) + "0,0,0,0\n" + rows(16), kMapError, 2},
      {"a blank line", rows(2) + "\n" + rows(16), kMapError, 2},
      {"an overlong line", rows(2) + longLine + rows(16), kMapError, 2},
      {"part 511, whose mesh the tree lacks", rows(1) + MapLine(18, 511) + rows(17),
       "Failed CD3DXObject::Load D3DXLoadMeshHierarchyFromX[.\\data\\xfile\\mapparts\\parts511.x]", 18},
  };
  for (const Case& c : cases) {
    std::filesystem::remove("data/stage/stage01.dat");
    if (!c.map.empty()) Write("stage01.dat", c.map);
    EXPECT_EQ(Thrown([] { CStageBase::LoadMap(kMapPath); }), c.message) << c.what;
    int read = 0;
    for (int row = 0; row < kMapSize; ++row) read += g_MapGrid[row][3].rot == 5 ? 1 : 0;
    EXPECT_EQ(read, c.rowsRead) << c.what;
    for (int row = 0; row < kMapSize; ++row)
      for (int col = 0; col < kMapSize; ++col) {
        const int part = g_MapGrid[row][col].part;
        ASSERT_TRUE(part >= 0 && part < kPartCount) << c.what;
      }
  }
}

TEST_F(StageFiles, EveryPartAShotCanCreateIsMarkedUsedAlsoOnChainsThatLoop) {
  g_PartStatus[12].next = 13;
  g_PartStatus[13].next = 40;
  g_PartStatus[40].next = 0;
  g_PartStatus[50].next = 51;
  g_PartStatus[51].next = 50;
  g_PartStatus[60].next = 61;  // not used: its chain stays unmarked
  bool used[kPartCount] = {};
  used[12] = used[50] = true;
  CloseOverNextParts(used);
  for (int part = 0; part < kPartCount; ++part) {
    const bool expected = part == 12 || part == 13 || part == 40 || part == 50 || part == 51;
    EXPECT_EQ(used[part], expected) << part;
  }
}

TEST_F(StageFiles, EnemyListsKeepFileOrderWithTheMeshOfEachKind) {
  WriteEnemyMeshes();
  Write("stage01Enemy.dat", "Panzer,-16,16\nSherman,0.5,16\r\n6gousan,2,-4\n3goutyan,0,0");
  ASSERT_EQ(Thrown([] { CStageBase::LoadEnemy(kEnemyPath); }), "");
  ASSERT_EQ(g_EnemySpawnList.size(), 4u);
  EXPECT_EQ(g_EnemiesToSpawn, 4);
  EXPECT_EQ(g_EnemySpawnList[0].name, "Panzer");
  EXPECT_EQ(g_EnemySpawnList[1].name, "Sherman");
  EXPECT_FLOAT_EQ(g_EnemySpawnList[1].x, 0.5f);
  EXPECT_EQ(g_EnemySpawnList[2].name, "6gousan");
  EXPECT_FLOAT_EQ(g_EnemySpawnList[2].z, -4.0f);
  EXPECT_EQ(g_EnemySpawnList[3].name, "3goutyan");
  for (const EnemyEntry& entry : g_EnemySpawnList) {
    ASSERT_NE(entry.mesh, nullptr);
    EXPECT_NE(entry.mesh->GetRoot(), nullptr) << entry.name;
  }
  // A second load replaces the list; the meshes of the first go exactly once.
  const int meshes = g_D3DXObjectCount;
  Write("stage01Enemy.dat", "Sherman,0,0\n");
  ASSERT_EQ(Thrown([] { CStageBase::LoadEnemy(kEnemyPath); }), "");
  EXPECT_EQ(g_EnemySpawnList.size(), 1u);
  EXPECT_EQ(g_EnemiesToSpawn, 1);
  EXPECT_EQ(g_D3DXObjectCount, meshes - 3);
  CStageBase::ReleaseEnemyMeshes();
  EXPECT_EQ(g_EnemySpawnList[0].mesh, nullptr);
  CStageBase::ReleaseEnemyMeshes();  // nothing is freed twice
}

// An enemy of no known kind (the name is compared exactly) is left out of the list, so that no
// stage is won by entries that bring no enemy; the file's first one is named in the message the
// reader returns, and a file with no known kind at all is refused as a file without an enemy.
TEST_F(StageFiles, EnemiesOfNoKnownKindAreLeftOutAndTheFirstIsNamed) {
  WriteEnemyMeshes();
  constexpr const char* kNamed = "FAILED CStageBase::LoadEnemy EnemyName[stage01Enemy.dat]";
  struct Case {
    const char* what;
    const char* file;
    const char* thrown;
    std::string returned;
    std::vector<std::string> listed;
  };
  const Case cases[] = {
      {"all known", "Sherman,0,16\nPanzer,2,16\n", "", "", {"Sherman", "Panzer"}},
      {"a mix", "sherman,0,16\nSherman,1,16\nTiger,0,0\nsherman,0,0\nPanzer,2,16\n", "",
       std::string(kNamed) + "[sherman]", {"Sherman", "Panzer"}},
      {"a comment is no kind", "#,2,-4\nSherman,1,16\n", "", std::string(kNamed) + "[#]", {"Sherman"}},
      {"only unknown kinds", "sherman,0,16\nTiger,0,0\n#,2,-4\n", kEnemyError, "", {}},
  };
  for (const Case& c : cases) {
    Write("stage01Enemy.dat", c.file);
    std::string returned = "(not returned)";
    EXPECT_EQ(Thrown([&] { returned = CStageBase::LoadEnemy(kEnemyPath); }), c.thrown) << c.what;
    if (!*c.thrown) {
      EXPECT_EQ(returned, c.returned) << c.what;
    }
    std::vector<std::string> listed;
    for (const EnemyEntry& entry : g_EnemySpawnList) listed.push_back(entry.name);
    EXPECT_EQ(listed, c.listed) << c.what;
    EXPECT_EQ(g_EnemiesToSpawn, static_cast<int>(c.listed.size())) << c.what;
  }
}

TEST_F(StageFiles, EnemyLinesWithoutAPlaceOnTheMapAreRefusedAfterTheLinesBefore) {
  WriteEnemyMeshes();
  std::string tooMany;
  for (int i = 0; i <= kMaxEnemyEntries; ++i) tooMany += "Sherman,0,0\n";
  // Lines of no known kind are no entries but still lines: the bound holds the reading too.
  std::string tooManyLines = "Sherman,0,0\n";
  for (int i = 0; i < kMaxEnemyEntries; ++i) tooManyLines += "Tiger,0,0\n";
  struct Case {
    const char* what;
    std::string file;  // empty: no file
    const char* message;
    std::size_t entries;
  };
  const Case cases[] = {
      {"no file", "", "FAILED CStageBase::LoadEnemy fopen", 0},
      {"no comma", "Sherman,0,0\nSherman\n", kEnemyError, 1},
      {"no z", "Sherman,0,0\nSherman,4\n", kEnemyError, 1},
      {"an empty z", "Sherman,4,\n", kEnemyError, 0},
      {"a blank line", "Sherman,0,0\n\nSherman,0,0\n", kEnemyError, 1},
      {"off the map", "Sherman,0,0\nSherman,0,20\n", kEnemyError, 1},
      {"not a number", "Sherman,nan,0\n", kEnemyError, 0},
      {"more than the list takes", tooMany, kEnemyError, kMaxEnemyEntries},
      {"more lines than the list takes, of no known kind", tooManyLines, kEnemyError, 1},
  };
  for (const Case& c : cases) {
    std::filesystem::remove("data/stage/stage01Enemy.dat");
    if (!c.file.empty()) Write("stage01Enemy.dat", c.file);
    EXPECT_EQ(Thrown([] { CStageBase::LoadEnemy(kEnemyPath); }), c.message) << c.what;
    EXPECT_EQ(g_EnemySpawnList.size(), c.entries) << c.what;
    EXPECT_EQ(g_EnemiesToSpawn, static_cast<int>(c.entries)) << c.what;
  }
}

// An enemy file without a line is refused (its stage could be neither cleared nor lost) and
// leaves the flag as it was.
TEST_F(StageFiles, OnlyTheEnemyFilesOfStagesSevenToNineChooseTheSSMeshes) {
  WriteEnemyMeshes();
  struct Case {
    const char* file;
    const char* text;
    std::uint8_t before, after;
  };
  const Case cases[] = {
      {"stage08Enemy.dat", "Sherman,0,0\n", 0, 1},
      {"stage10Enemy.dat", "Sherman,0,0\n", 1, 0},
      {"stage07Enemy.dat", "", 0, 0},  // no line: the flag stays as it was
      {"stage12Enemy.dat", "", 1, 1},
  };
  for (const Case& c : cases) {
    Write(c.file, c.text);
    g_UseSSMeshes = c.before;
    const std::string path = std::string(".\\data\\stage\\") + c.file;
    EXPECT_EQ(Thrown([&] { CStageBase::LoadEnemy(path.c_str()); }), *c.text ? "" : kEnemyError) << c.file;
    EXPECT_EQ(g_UseSSMeshes, c.after) << c.file;
    EXPECT_EQ(g_EnemiesToSpawn, *c.text ? 1 : 0) << c.file;
  }
  g_UseSSMeshes = 0;
}

TEST(StageCells, TheShotsCellOfAPointOnABorderIsTheLowerRowAndColumn) {
  struct Case {
    float x, z;
    bool found;
    int col, row;            // by search
    int floorCol, floorRow;  // by rounding down
  };
  const Case cases[] = {
      {-17.0f, 0.0f, true, 0, 9, 1, 9},    {0.0f, 17.0f, true, 9, 0, 9, 1},  {-9.0f, 0.0f, true, 4, 9, 5, 9},
      {0.0f, 0.0f, true, 9, 9, 9, 9},      {19.0f, -19.0f, true, 18, 18, 19, 19},
      {-19.0f, 19.0f, true, 0, 0, 0, 0},   {19.5f, 0.0f, false, 0, 0, 19, 9}, {0.0f, -19.01f, false, 0, 0, 9, 19},
  };
  for (const Case& c : cases) {
    int col = -1, row = -1;
    EXPECT_EQ(FindCellOf(c.x, c.z, &col, &row), c.found) << c.x << "," << c.z;
    if (c.found) {
      EXPECT_EQ(col, c.col) << c.x << "," << c.z;
      EXPECT_EQ(row, c.row) << c.x << "," << c.z;
    }
    EXPECT_EQ(CellColumnOf(c.x), c.floorCol) << c.x;
    EXPECT_EQ(CellRowOf(c.z), c.floorRow) << c.z;
  }
}

TEST(StageCells, CellsOffTheMapAreWallsWithoutAPart) {
  for (int at : {-1, kMapSize}) {
    EXPECT_EQ(CStageBase::GetPartStatusAt(at, 5).kind, kPartSolid);
    EXPECT_EQ(CStageBase::GetPartStatusAt(5, at).kind, kPartSolid);
    EXPECT_EQ(CStageBase::GetMapPart(at, 5), kPartNone);
    EXPECT_EQ(PartKindAt(5, at), kPartSolid);
  }
}

TEST(StageCells, TheSearchForAnItemsCellEndsAlsoOnAMapWithoutOpenGround) {
  PartStatus saved[2] = {g_PartStatus[0], g_PartStatus[1]};
  g_PartStatus[1].kind = kPartSolid;
  for (auto& row : g_MapGrid)
    for (MapCell& cell : row) cell.part = 1;
  int col = -1, row = -1;
  srand(1);
  EXPECT_FALSE(DrawItemCell(&col, &row));
  g_MapGrid[14][3].part = 0;  // one open cell among 361
  g_PartStatus[0].kind = kPartOpen;
  EXPECT_TRUE(DrawItemCell(&col, &row));
  EXPECT_EQ(col, 3);
  EXPECT_EQ(row, 14);
  for (auto& mapRow : g_MapGrid)
    for (MapCell& cell : mapRow) cell.part = 0;
  g_PartStatus[0] = saved[0];
  g_PartStatus[1] = saved[1];
}

TEST_F(StageOnDevice, TheRealMapsLoadTheMeshOfEveryPartTheyCanComeToShow) {
  LoadTables(1);
  bool used[kPartCount] = {};
  for (const auto& row : g_MapGrid)
    for (const MapCell& cell : row)
      if (cell.part != kPartNone) used[cell.part] = true;
  used[kPartBaseWall] = used[kPartBaseWallEnd] = true;  // the base-wall item's parts
  CloseOverNextParts(used);
  for (int part = 1; part < kPartCount; ++part) {
    if (!used[part]) continue;
    ASSERT_NE(g_PartMeshes[part], nullptr) << part;
    EXPECT_NE(g_PartMeshes[part]->GetRoot(), nullptr) << part;
  }
  EXPECT_EQ(g_PartMeshes[0], nullptr);
  EXPECT_EQ(g_UseSSMeshes, 0);
  LoadTables(8);
  EXPECT_EQ(g_UseSSMeshes, 1);
  for (const EnemyEntry& entry : g_EnemySpawnList) EXPECT_NE(entry.mesh->GetRoot(), nullptr) << entry.name;
  EXPECT_STREQ(g_StageMusicPath, ".\\data\\sound\\stage_c.ogg");
  // Every stage of the game loads without a message under the readers' checks.
  for (int stage = 1; stage <= 13; ++stage) {
    LoadTables(stage);
    EXPECT_GT(g_EnemiesToSpawn, 0) << stage;
  }
}
