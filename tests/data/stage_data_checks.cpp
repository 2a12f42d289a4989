/*
 * Parses the stage's part table, map and enemy list as fgets with a 1023-byte buffer would deliver
 * their lines, and checks them against the game's rules, collecting every problem as a message
 * instead of stopping at the first. ReadPartTable, ReadMap and ReadEnemies turn text into
 * structures that carry their parsing problems, and CheckPartTable, CheckMap and CheckEnemies then
 * judge the parsed data. A cell's kind, height and break chain all come from its part's record
 * through RecordOf, so the map and enemy checks need the part table. A breadth-first Reach over
 * open cells decides whether cells and enemy starts connect to the player's start at (9, 15) and
 * to the base.
 */
#include "data/stage_data_checks.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <fstream>
#include <iterator>
#include <sstream>

#include "stage/hud/enemy_gauge.h"

namespace stagecheck {
namespace {

// Lines exactly as fgets(buffer, 1023, file) delivers them: a longer line arrives in pieces.
struct Line {
  std::string text;  // without the line end
  std::string raw;   // as delivered, line end included
  bool cut = false;  // the buffer filled before the line ended
  bool blank = false;
};

std::vector<Line> ReadLines(const std::string& text) {
  std::vector<Line> lines;
  // fmemopen presents the string as a FILE so that fgets splits it exactly as it would split the
  // game's file on disk; empty text gives no lines.
  FILE* f = fmemopen(const_cast<char*>(text.data()), text.size(), "r");
  if (text.empty() || !f) return lines;
  // One fgets call takes at most 1022 characters plus the terminating NUL, so a longer line
  // becomes several Line entries, the first of them marked cut.
  char buffer[1023];
  while (std::fgets(buffer, sizeof buffer, f)) {
    Line line;
    line.text = line.raw = buffer;
    bool ended = !line.text.empty() && line.text.back() == '\n';
    // A final line without a newline ends at end of file and is not cut; a piece that stops short
    // of the newline with data still left is cut.
    line.cut = !ended && !std::feof(f);
    // Both '\n' and '\r' are stripped, so CRLF and LF files give the same text, while raw keeps
    // them for the part table's last field.
    while (!line.text.empty() && (line.text.back() == '\n' || line.text.back() == '\r')) {
      line.text.pop_back();
    }
    line.blank = line.text.empty();
    lines.push_back(line);
  }
  std::fclose(f);
  return lines;
}

std::vector<std::string> SplitFields(const std::string& line) {
  std::vector<std::string> fields;
  std::string copy = line;
  // strtok merges runs of commas and skips leading and trailing ones, so "1,,2" gives two fields,
  // not three, and ",," gives none.
  for (char* t = std::strtok(copy.data(), ","); t; t = std::strtok(nullptr, ",")) {
    fields.emplace_back(t);
  }
  return fields;
}

bool IsInteger(const std::string& s) {
  // Accepts an optional leading minus and then one or more digits only: "", "-", "+1" and " 1" all
  // fail, and overflow is not checked.
  size_t i = (!s.empty() && s[0] == '-') ? 1 : 0;
  if (i == s.size()) return false;
  for (; i < s.size(); ++i) {
    if (s[i] < '0' || s[i] > '9') return false;
  }
  return true;
}

std::string Where(int col, int row) {
  return "(" + std::to_string(col) + ", " + std::to_string(row) + ")";
}

const PartRecord& RecordOf(const PartTable& table, int part) {
  static const PartRecord kNone{};
  // An out-of-range part number yields one shared default-constructed record, so callers never
  // index past the table.
  return part >= 0 && part < static_cast<int>(table.records.size()) ? table.records[part] : kNone;
}

bool IsBaseWallCell(int col, int row) {
  // These five cells are the ring around the base at (9, 17): (8, 16), (9, 16), (10, 16), (8, 17)
  // and (10, 17).
  return (row == 17 && (col == 8 || col == 10)) || (row == 16 && col >= 8 && col <= 10);
}

// Open for movement: kind 0 and not one of the five cells the base-wall item can close.
bool IsOpen(const Grid& grid, const PartTable& table, int col, int row) {
  // Off-grid coordinates count as closed, so Reach and the neighbour checks stop at the edges
  // without bounds checks of their own.
  if (col < 0 || col >= kMapSize || row < 0 || row >= kMapSize) return false;
  if (IsBaseWallCell(col, row)) return false;
  return RecordOf(table, grid[row][col].part).kind == 0;
}

// The order is north, east, south, west; rows grow southward, so {0, 1} is the step south.
constexpr int kSides[4][2] = {{0, -1}, {1, 0}, {0, 1}, {-1, 0}};

// Open cells reachable from (col, row) by side steps, as [row][col] flags.
std::array<std::array<bool, kMapSize>, kMapSize> Reach(const Grid& grid, const PartTable& table,
                                                       int col, int row) {
  std::array<std::array<bool, kMapSize>, kMapSize> seen{};
  // A closed starting cell reaches nothing, and every flag stays false.
  if (!IsOpen(grid, table, col, row)) return seen;
  std::deque<std::pair<int, int>> queue{{col, row}};
  // Cells are marked when queued, not when taken out, so each cell enters the queue at most once.
  seen[row][col] = true;
  while (!queue.empty()) {
    auto [c, r] = queue.front();
    queue.pop_front();
    for (const auto& s : kSides) {
      int nc = c + s[0], nr = r + s[1];
      if (IsOpen(grid, table, nc, nr) && !seen[nr][nc]) {
        seen[nr][nc] = true;
        queue.emplace_back(nc, nr);
      }
    }
  }
  return seen;
}

}  // namespace

std::string LoadText(const std::string& path, bool* ok) {
  std::ifstream in(path, std::ios::binary);
  *ok = static_cast<bool>(in);
  if (!in) return {};
  return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

PartTable ReadPartTable(const std::string& text) {
  PartTable table;
  // Starts at zero, so fields that are missing before any full record has been read are 0. For
  // example, "3,10,20" after a full record keeps fields 3 to 10 of that record.
  int carried[11] = {};  // a record short of fields takes the rest from the one before
  int lineNo = 0;
  for (const Line& line : ReadLines(text)) {
    ++lineNo;
    // Only the first kPartCount records are read; later lines are neither parsed nor checked.
    if (static_cast<int>(table.records.size()) == kPartCount) break;  // the rest is not read
    std::string at = "line " + std::to_string(lineNo);
    if (line.cut) table.problems.push_back(at + ": longer than 1022 characters");
    if (line.blank) {
      table.problems.push_back(at + ": blank line (kind 0, the rest from the record before)");
    }
    // Comment lines still count toward lineNo and the cut check, but blank lines are not skipped:
    // a blank line becomes a record.
    if (!line.text.empty() && line.text[0] == '#') continue;
    // The line end belongs to the last field: after a final comma, or alone, it is a field of 0.
    std::vector<std::string> fields = SplitFields(line.raw);
    if (fields.size() != 11) {
      table.problems.push_back(at + ": " + std::to_string(fields.size()) + " fields, not 11");
    }
    for (std::string f : fields) {
      while (!f.empty() && (f.back() == '\n' || f.back() == '\r')) f.pop_back();
      if (!IsInteger(f)) table.problems.push_back(at + ": field \"" + f + "\" is not an integer");
    }
    // atoi gives 0 for text that is not a number, so a field reported above still stores 0; fields
    // past the eleventh are ignored.
    for (size_t i = 0; i < fields.size() && i < 11; ++i) carried[i] = std::atoi(fields[i].c_str());
    PartRecord r;
    // This is the order of the fields on each line of the file.
    int* out[11] = {&r.kind, &r.red,  &r.green, &r.blue,   &r.fade,  &r.cull,
                    &r.noCullWhenTranslucent, &r.translucent, &r.next, &r.points, &r.height};
    for (int i = 0; i < 11; ++i) *out[i] = carried[i];
    table.records.push_back(r);
  }
  if (static_cast<int>(table.records.size()) < kPartCount) {
    table.problems.push_back(std::to_string(table.records.size()) + " records, not " +
                             std::to_string(kPartCount));
  }
  return table;
}

MapFile ReadMap(const std::string& text) {
  MapFile map;
  std::vector<Line> lines = ReadLines(text);
  // A missing row is reported here and its cells keep the grid's default values; rows past
  // kMapSize are ignored.
  if (lines.size() != kMapSize) {
    map.problems.push_back(std::to_string(lines.size()) + " lines, not " +
                           std::to_string(kMapSize));
  }
  for (int row = 0; row < kMapSize && row < static_cast<int>(lines.size()); ++row) {
    std::string at = "row " + std::to_string(row);
    if (lines[row].cut) map.problems.push_back(at + ": longer than 1022 characters");
    // Splits the text without its line end, unlike the part table, so a trailing comma adds no
    // field.
    std::vector<std::string> fields = SplitFields(lines[row].text);
    if (fields.size() != 2 * kMapSize) {
      map.problems.push_back(at + ": " + std::to_string(fields.size()) + " fields, not 38");
    }
    // Each cell is the pair part,rotation in fields 2*col and 2*col+1; a short row leaves its
    // remaining cells untouched.
    for (int col = 0; col < kMapSize && 2 * col + 1 < static_cast<int>(fields.size()); ++col) {
      const std::string& p = fields[2 * col];
      const std::string& q = fields[2 * col + 1];
      if (!IsInteger(p) || !IsInteger(q)) {
        map.problems.push_back(at + ": cell " + Where(col, row) + " is not two integers");
      }
      // A malformed cell is still stored, as part 0 wherever atoi finds no number, after the
      // problem is recorded.
      Cell cell{std::atoi(p.c_str()), std::atoi(q.c_str())};
      if (cell.part < 0 || cell.part >= kPartCount) {
        map.problems.push_back("part " + std::to_string(cell.part) + " at " + Where(col, row) +
                               " outside 0..511");
      }
      if (cell.rot < 0 || cell.rot > 3) {
        map.problems.push_back("rotation " + std::to_string(cell.rot) + " at " + Where(col, row));
      }
      map.grid[row][col] = cell;
    }
  }
  return map;
}

EnemyFile ReadEnemies(const std::string& text) {
  EnemyFile file;
  int lineNo = 0;
  for (const Line& line : ReadLines(text)) {
    ++lineNo;
    std::string at = "line " + std::to_string(lineNo);
    if (line.blank) {
      // A blank line is reported and not added, so it never counts toward the enemy total.
      file.problems.push_back(at + ": blank line (an enemy that never comes)");
      continue;
    }
    std::vector<std::string> fields = SplitFields(line.text);
    EnemyLine e;
    e.name = fields.empty() ? "" : fields[0];
    if (fields.size() != 3) {
      file.problems.push_back(at + ": " + std::to_string(fields.size()) + " fields, not 3");
    }
    // atof accepts fractions here; CheckEnemies later rejects any start that is not an even
    // integer.
    if (fields.size() > 1) e.x = static_cast<float>(std::atof(fields[1].c_str()));
    if (fields.size() > 2) e.z = static_cast<float>(std::atof(fields[2].c_str()));
    file.enemies.push_back(e);
  }
  return file;
}

std::vector<std::string> CheckPartTable(const PartTable& table) {
  std::vector<std::string> problems;
  // With no records there is no ground record to compare heights against, so checking stops here.
  if (table.records.empty()) return {"no records"};
  const PartRecord& ground = table.records[0];
  if (ground.kind != 0) problems.push_back("record 0 is not open ground");
  for (int n = 0; n < static_cast<int>(table.records.size()); ++n) {
    const PartRecord& r = table.records[n];
    std::string at = "part " + std::to_string(n);
    if (r.kind < 0 || r.kind > 4) problems.push_back(at + ": kind " + std::to_string(r.kind));
    for (int v : {r.red, r.green, r.blue}) {
      if (v < 0 || v > 255) problems.push_back(at + ": radar colour outside 0..255");
    }
    for (int v : {r.fade, r.cull, r.noCullWhenTranslucent, r.translucent}) {
      if (v != 0 && v != 1) problems.push_back(at + ": flag " + std::to_string(v));
    }
    if (r.next < 0 || r.next >= kPartCount) {
      problems.push_back(at + ": next " + std::to_string(r.next) + " outside 0..511");
    } else if (r.next == n && n != 0) {
      problems.push_back(at + ": breaks into itself");
    }
    if (r.points < 0) problems.push_back(at + ": negative points");
    // Every kind-0 part must share record 0's height, which CheckEnemies also takes as the floor
    // height.
    if (r.kind == 0 && r.height != ground.height) {
      problems.push_back(at + ": open ground at height " + std::to_string(r.height) +
                         ", not the common " + std::to_string(ground.height));
    }
    // A base-guard wall must stay a base-guard wall or open up when it breaks.
    if (r.kind == 4 && r.next != 0 && RecordOf(table, r.next).kind != 4) {
      problems.push_back(at + ": base-guard wall breaks into a part of another kind");
    }
  }
  for (int special : {24, 25, 28}) {
    if (RecordOf(table, special).translucent != 1) {
      problems.push_back("part " + std::to_string(special) + " lacks the translucent flag");
    }
  }
  for (int wall : {1, 8}) {
    int kind = RecordOf(table, wall).kind;
    if (kind != 1 && kind != 4) {
      problems.push_back("part " + std::to_string(wall) + " must stop shots (kind 1 or 4)");
    }
  }
  if (RecordOf(table, 6).kind != 4) problems.push_back("part 6 is not a base-guard wall");
  return problems;
}

// Collects the nonzero parts on the map and then follows next links until nothing new is added;
// for example, a map holding 5, with 5 breaking into 7 and 7 into 9, gives {5, 7, 9}.
std::set<int> UsedParts(const Grid& grid, const PartTable& table) {
  std::set<int> used;
  for (const auto& row : grid) {
    for (const Cell& c : row) {
      if (c.part > 0 && c.part < kPartCount) used.insert(c.part);
    }
  }
  for (bool grew = true; grew;) {
    grew = false;
    // Each pass iterates over a copy, so parts inserted during the pass are followed only in the
    // next one; the loop ends because the set cannot grow past kPartCount.
    for (int p : std::set<int>(used)) {
      int q = RecordOf(table, p).next;
      if (q > 0 && q < kPartCount && used.insert(q).second) grew = true;
    }
  }
  return used;
}

std::vector<std::string> CheckMap(int stage, const Grid& grid, const PartTable& table) {
  std::vector<std::string> problems;
  // Assumes in-range coordinates, which every caller below passes.
  auto kindAt = [&](int col, int row) { return RecordOf(table, grid[row][col].part).kind; };
  bool snowStage = stage >= 10 && stage <= 12;

  for (int i = 0; i < kMapSize; ++i) {
    // Each i checks one cell on each edge of the grid; the four corners are visited twice, so an
    // open corner is reported twice.
    for (auto [col, row] : {std::pair{i, 0}, std::pair{i, 18}, std::pair{0, i}, std::pair{18, i}}) {
      if (kindAt(col, row) != 1) problems.push_back("outer ring open at " + Where(col, row));
    }
  }
  for (int row = 0; row < kMapSize; ++row) {
    for (int col = 0; col < kMapSize; ++col) {
      int part = grid[row][col].part;
      const PartRecord& r = RecordOf(table, part);
      if (part == 8 && !(col == 9 && row == 17)) {
        problems.push_back("a second base at " + Where(col, row));
      }
      if (r.kind == 4 && !IsBaseWallCell(col, row)) {
        problems.push_back("base-guard wall away from the base at " + Where(col, row));
      }
      if ((part == 24 || part == 25 || part == 28) && !snowStage) {
        problems.push_back("translucent ice part " + std::to_string(part) + " off the snow stages");
      }
      if (part == 27 && !snowStage) problems.push_back("snow-capped part 27 off the snow stages");
    }
  }
  if (grid[17][9].part != 8) problems.push_back("the base is not at (9, 17)");
  for (int col = 8; col <= 10; ++col) {
    for (int row = 16; row <= 17; ++row) {
      // IsBaseWallCell filters the 3-by-2 block down to the five wall cells; the base itself at
      // (9, 17) is skipped.
      if (IsBaseWallCell(col, row) && kindAt(col, row) != 4) {
        problems.push_back("no base-guard wall at " + Where(col, row));
      }
    }
  }
  std::set<int> used = UsedParts(grid, table);
  // A part also counts as loaded when it is only reached by breaking another part, as UsedParts
  // follows next chains.
  for (int needed : {1, 6}) {
    if (!used.count(needed)) {
      problems.push_back("part " + std::to_string(needed) + " is never loaded");
    }
  }
  // The player's start at (9, 15), its neighbours, and the cells beside the base wall must all be
  // open.
  for (auto [col, row] : {std::pair{9, 15}, std::pair{7, 17}, std::pair{11, 17},
                          std::pair{7, 16}, std::pair{11, 16}, std::pair{8, 15},
                          std::pair{10, 15}}) {
    if (!IsOpen(grid, table, col, row)) {
      problems.push_back("the cell " + Where(col, row) + " by the base or start is closed");
    }
  }
  auto reach = Reach(grid, table, 9, 15);
  for (int row = 0; row < kMapSize; ++row) {
    for (int col = 0; col < kMapSize; ++col) {
      if (!IsOpen(grid, table, col, row)) continue;
      bool side = false;
      // An open cell with no open side is also sealed off, so it gets both messages.
      for (const auto& s : kSides) side = side || IsOpen(grid, table, col + s[0], row + s[1]);
      if (!side) problems.push_back("open cell " + Where(col, row) + " closed on all sides");
      if (!reach[row][col]) {
        problems.push_back("open cell " + Where(col, row) + " sealed off from the start");
      }
    }
  }
  return problems;
}

std::vector<std::string> CheckEnemies(const EnemyFile& file, const Grid& grid,
                                      const PartTable& table) {
  static const std::set<std::string> kNames = {"Sherman", "3goutyan", "Panzer", "6gousan"};
  std::vector<std::string> problems = file.problems;
  if (file.enemies.empty()) problems.push_back("no enemy: the stage can never be cleared");
  // The gauge draws one icon for each enemy still to come; past what fits above its "RD" label
  // the icons cover the label.
  if (file.enemies.size() > static_cast<size_t>(kGaugeIconsAboveLabel)) {
    problems.push_back(std::to_string(file.enemies.size()) + " enemies, more than the gauge shows above its label (" +
                       std::to_string(kGaugeIconsAboveLabel) + ")");
  }
  // Reach is computed once from the player's start and shared by every enemy.
  auto fromStart = Reach(grid, table, 9, 15);
  for (size_t i = 0; i < file.enemies.size(); ++i) {
    const EnemyLine& e = file.enemies[i];
    std::string at = "enemy " + std::to_string(i + 1) + " (" + e.name + ")";
    if (!kNames.count(e.name)) problems.push_back(at + ": unknown name");
    int ix = static_cast<int>(e.x), iz = static_cast<int>(e.z);
    // x and z must be even integers from -16 to 16, which are the centres of the inner cells; a
    // fraction truncates to a different ix and fails the equality test.
    if (ix != e.x || iz != e.z || ix % 2 != 0 || iz % 2 != 0 || ix < -16 || ix > 16 ||
        iz < -16 || iz > 16) {
      problems.push_back(at + ": start is not the centre of an inner cell");
      continue;
    }
    // For example, x = -16 maps to column 1 and x = 16 to column 17, and z = 16 maps to row 1 and
    // z = -16 to row 17, so z grows northward.
    int col = ix / 2 + 9, row = 9 - iz / 2;
    const PartRecord& r = RecordOf(table, grid[row][col].part);
    // An open cell at a height other than the ground's also counts as a wall here.
    if (!IsOpen(grid, table, col, row) || r.height != RecordOf(table, 0).height) {
      problems.push_back(at + ": starts on a wall at " + Where(col, row));
      continue;
    }
    // Its first steps go south.
    if (!IsOpen(grid, table, col, row + 1)) {
      problems.push_back(at + ": the cell south of its start is closed");
    }
    auto reach = Reach(grid, table, col, row);
    // Cells (7, 17) and (11, 17) lie either side of the base wall, so the enemy must be able to
    // reach the base from both sides as well as the player's start.
    if (!fromStart[row][col] || !reach[17][7] || !reach[17][11]) {
      problems.push_back(at + ": cannot reach the player's start and the base from " +
                         Where(col, row));
    }
  }
  return problems;
}

}  // namespace stagecheck
