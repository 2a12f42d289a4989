// Ways over the map for the pilot: the cheapest routes over open ground from the player's cell to
// every cell (eight neighbours; a diagonal only between two open cells, as the walkers' square
// cannot cut a wall's corner), with extra costs on cells to avoid, and the steering from a point
// toward a target point as one of the eight held directions.
#pragma once

#include <vector>

#include "pilot/forecast.h"
#include "stage/stage_files.h"

namespace pilot {

struct Cell {
  int col = 0;
  int row = 0;
  bool operator==(const Cell& other) const { return col == other.col && row == other.row; }
};

Cell CellOf(const Spot& spot);
Spot CentreOf(const Cell& cell);
bool IsWalkable(const Cell& cell);
// Whether the player's square fits at the spot without touching a wall.
bool CanStand(const Spot& spot);

constexpr float kUnreachable = 1e9f;

class Routes {
 public:
  // Costs are in cell lengths (a diagonal 1.414) plus `extra` of every cell entered
  // ([row][col]; may be null).
  Routes(const Cell& from, const float (*extra)[kMapSize]);
  float CostTo(const Cell& cell) const { return cost_[cell.row][cell.col]; }
  // The first cell after the start on the cheapest route to `to` (the start itself when `to` is
  // the start or out of reach).
  Cell NextStepTo(const Cell& to) const;

 private:
  Cell from_;
  float cost_[kMapSize][kMapSize];
  Cell previous_[kMapSize][kMapSize];
};

// The direction 0..7 to hold for going from `at` toward `target`, or -1 when it is within `near`
// on both axes. An axis whose distance is within `near` is left alone.
int SteerToward(const Spot& at, const Spot& target, float near);

}  // namespace pilot
