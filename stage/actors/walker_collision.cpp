// Wall collision and corner sliding of the walkers.
#include "stage/actors/walker_collision.h"

#include <cmath>

#include "stage/stage_files.h"

namespace {

constexpr float kCornerSlide = 0.02f;

bool IsOpen(int col, int row) { return PartKindAt(col, row) == kPartOpen; }

// +1 when floor(v) is even (the point lies in the + half of its 2-unit cell), else -1.
int HalfOfCell(float v) { return (static_cast<int>(std::floor(v)) & 1) == 0 ? 1 : -1; }

// The sideways step of the corner slide for a step along one axis, or 0 when none applies.
// `across` is the coordinate across the motion, `ahead` (+1 or -1) the motion's sign in cell
// steps, and the two callables name the cell beside-ahead and straight ahead.
template <typename CellAt>
float CornerSlide(float across, CellAt isOpenAt, int ahead) {
  const int side = HalfOfCell(across);
  const float fraction = across - std::floor(across);
  const bool nearEdge = (fraction < 0.5f && side == -1) || (fraction > 0.5f && side == 1);
  if (nearEdge && isOpenAt(ahead, side)) return kCornerSlide * static_cast<float>(side);
  if (isOpenAt(ahead, 0)) return -kCornerSlide * static_cast<float>(side);
  return 0.0f;
}

}  // namespace

bool IsWallInTheWay(WalkerCell cell, float px, float pz, float halfSize) {
  for (int j = -1; j <= 1; ++j) {
    for (int i = -1; i <= 1; ++i) {
      if (i == 0 && j == 0) continue;
      const int col = cell.col + i;
      const int row = cell.row + j;
      if (IsOpen(col, row)) continue;
      const float cx = CellCentreX(col);
      const float cz = CellCentreZ(row);
      if (cx - 1.0f < px + halfSize && px - halfSize < cx + 1.0f && pz - halfSize < cz + 1.0f &&
          cz - 1.0f < pz + halfSize)
        return true;
    }
  }
  return false;
}

void MoveWithWalls(WalkerCell cell, float halfSize, float dx, float dz, float& x, float& z) {
  for (;;) {
    const bool xFree = !IsWallInTheWay(cell, x + dx, z, halfSize);
    const bool zFree = !IsWallInTheWay(cell, x, z + dz, halfSize);
    const float oldX = x, oldZ = z;
    if (xFree) x += dx;
    if (zFree) z += dz;
    if (x != oldX || z != oldZ) return;
    if ((dx != 0.0f) == (dz != 0.0f)) return;  // diagonal or no step: no corner slide
    if (dx != 0.0f) {
      // Along x: rows run against z, so the side toward +z is the row above (r - 1).
      const int ax = dx > 0.0f ? 1 : -1;
      dz = CornerSlide(z, [&](int a, int s) { return IsOpen(cell.col + a, cell.row - s); }, ax);
      if (dz == 0.0f) return;
    } else {
      const int az = dz > 0.0f ? 1 : -1;
      dx = CornerSlide(x, [&](int a, int s) { return IsOpen(cell.col + s, cell.row - a); }, az);
      if (dx == 0.0f) return;
    }
  }
}

float StandingHeightAt(WalkerCell cell) {
  if (!IsOnMap(cell.col, cell.row)) return 0.0f;
  return static_cast<float>(g_PartStatus[g_MapGrid[cell.row][cell.col].part].height) * 0.001f;
}
