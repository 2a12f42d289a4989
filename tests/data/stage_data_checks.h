// Checks of the stage files (part table, maps, enemy lists) as the stage loader reads them:
// fgets into a 1023-byte buffer, '#' comment lines only in the part table, fields split with
// strtok on ",", converted with atoi / atof. Every check returns readable problems; an empty
// list means the data is sound.
#pragma once

#include <array>
#include <set>
#include <string>
#include <vector>

namespace stagecheck {

constexpr int kMapSize = 19;
constexpr int kPartCount = 512;

struct PartRecord {
  int kind = 0, red = 0, green = 0, blue = 0;
  int fade = 0, cull = 0, noCullWhenTranslucent = 0, translucent = 0;
  int next = 0, points = 0, height = 0;
};

struct PartTable {
  std::vector<PartRecord> records;  // as many as the file holds (512 when sound)
  std::vector<std::string> problems;
};

struct Cell {
  int part = 0, rot = 0;
};
using Grid = std::array<std::array<Cell, kMapSize>, kMapSize>;  // [row][column]

struct MapFile {
  Grid grid{};
  std::vector<std::string> problems;
};

struct EnemyLine {
  std::string name;
  float x = 0, z = 0;
};

struct EnemyFile {
  std::vector<EnemyLine> enemies;
  std::vector<std::string> problems;
};

// The file's whole text, or an empty string with ok = false.
std::string LoadText(const std::string& path, bool* ok);

PartTable ReadPartTable(const std::string& text);
MapFile ReadMap(const std::string& text);
EnemyFile ReadEnemies(const std::string& text);

// Rules every part record must follow, whatever map uses it.
std::vector<std::string> CheckPartTable(const PartTable& table);

// The parts a map loads: those it places and everything their next chains reach (not part 0).
std::set<int> UsedParts(const Grid& grid, const PartTable& table);

// A playable map for stage 1..13: closed ring, base and its walls, start cell, no enclosed or
// sealed open cells, the stage family's own parts.
std::vector<std::string> CheckMap(int stage, const Grid& grid, const PartTable& table);

// Every enemy enters on open ground that leads to the player's start and the base.
std::vector<std::string> CheckEnemies(const EnemyFile& file, const Grid& grid,
                                      const PartTable& table);

}  // namespace stagecheck
