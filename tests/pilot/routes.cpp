// Routes over open ground and steering (see routes.h).
#include "pilot/routes.h"

#include <cmath>
#include <queue>

#include "stage/actors/player.h"

namespace pilot {

Cell CellOf(const Spot& spot) { return {CellColumnOf(spot.x), CellRowOf(spot.z)}; }

Spot CentreOf(const Cell& cell) { return {CellCentreX(cell.col), CellCentreZ(cell.row)}; }

bool IsWalkable(const Cell& cell) { return PartKindAt(cell.col, cell.row) == kPartOpen; }

// A nudge of kTiny on both axes; the spot counts only when MoveWithWalls changed both coordinates,
// so a wall that stops either axis rules it out.
bool CanStand(const Spot& spot) {
  // A step of nothing moves only where the square is free.
  constexpr float kTiny = 1e-3f;
  Spot at = spot;
  const Cell cell = CellOf(spot);
  if (!IsWalkable(cell)) return false;
  MoveWithWalls(cell.col, cell.row, 0.6f, kTiny, kTiny, &at.x, &at.z);
  return at.x != spot.x && at.z != spot.z;
}

// Dijkstra's search from `from` over the eight neighbours, filling every reachable cell's cost and
// predecessor.
Routes::Routes(const Cell& from, const float (*extra)[kMapSize]) : from_(from) {
  for (auto& row : cost_)
    for (float& c : row) c = kUnreachable;
  // Every predecessor starts as the start cell, so a walk back from any cell ends there.
  for (auto& row : previous_)
    for (Cell& c : row) c = from;
  // A start off the map leaves every cell at kUnreachable.
  if (!IsOnMap(from.col, from.row)) return;
  struct Entry {
    float cost;
    Cell cell;
    bool operator>(const Entry& other) const { return cost > other.cost; }
  };
  std::priority_queue<Entry, std::vector<Entry>, std::greater<Entry>> open;
  cost_[from.row][from.col] = 0.0f;
  open.push({0.0f, from});
  while (!open.empty()) {
    const Entry entry = open.top();
    open.pop();
    const Cell at = entry.cell;
    // A stale queue entry, pushed before a cheaper cost was found for its cell, is skipped.
    if (entry.cost > cost_[at.row][at.col]) continue;
    for (int dr = -1; dr <= 1; ++dr) {
      for (int dc = -1; dc <= 1; ++dc) {
        if (dr == 0 && dc == 0) continue;
        const Cell next{at.col + dc, at.row + dr};
        if (!IsWalkable(next)) continue;
        const bool diagonal = dr != 0 && dc != 0;
        // A diagonal needs both side cells open, so the route never cuts a wall's corner.
        if (diagonal && (!IsWalkable({at.col + dc, at.row}) || !IsWalkable({at.col, at.row + dr}))) continue;
        float cost = entry.cost + (diagonal ? 1.4142f : 1.0f);
        if (extra) cost += extra[next.row][next.col];
        // An equal cost keeps the route found first.
        if (cost >= cost_[next.row][next.col]) continue;
        cost_[next.row][next.col] = cost;
        previous_[next.row][next.col] = at;
        open.push({cost, next});
      }
    }
  }
}

Cell Routes::NextStepTo(const Cell& to) const {
  if (!IsOnMap(to.col, to.row) || cost_[to.row][to.col] >= kUnreachable || to == from_) return from_;
  Cell at = to;
  // The guard caps the walk back at one step per map cell.
  for (int guard = 0; guard < kMapSize * kMapSize; ++guard) {
    const Cell before = previous_[at.row][at.col];
    // The cell whose predecessor is the start is the first step.
    if (before == from_) return at;
    at = before;
  }
  return from_;
}

int SteerToward(const Spot& at, const Spot& target, float near) {
  const float dx = target.x - at.x, dz = target.z - at.z;
  const int sx = std::fabs(dx) <= near ? 0 : (dx > 0 ? 1 : -1);
  const int sz = std::fabs(dz) <= near ? 0 : (dz > 0 ? 1 : -1);
  // Directions clockwise from +z: 0 up, 1 up-right, 2 right ... 7 up-left.
  static constexpr int kDirection[3][3] = {
      {5, 6, 7},   // sx -1: sz -1, 0, +1
      {4, -1, 0},  // sx 0
      {3, 2, 1},   // sx +1
  };
  // Example: dx = 2 and dz = 0.1 with near 0.5 give sx +1 and sz 0, so kDirection[2][1] = 2
  // (right).
  return kDirection[sx + 1][sz + 1];
}

}  // namespace pilot
