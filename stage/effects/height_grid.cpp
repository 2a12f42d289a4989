// Serpentine strips and grid points.
#include "stage/effects/height_grid.h"

#include <cmath>

void BuildSerpentineStrip(int grid, std::uint16_t* indices) {
  for (int r = 0; r < grid - 1; ++r) {
    for (int k = 0; k < grid; ++k) {
      // With grid 3 the strip reads 3,0,4,1,5,2, then 5,8,4,7,3,6. Each odd row starts with the
      // upper point, where the even row ended.
      const int col = r % 2 == 0 ? k : grid - 1 - k;
      const int at = 2 * (r * grid + k);
      const int near = (r + 1) * grid + col, far = r * grid + col;
      indices[at] = static_cast<std::uint16_t>(r % 2 == 0 ? near : far);
      indices[at + 1] = static_cast<std::uint16_t>(r % 2 == 0 ? far : near);
    }
  }
}

int GridPointOf(float x, float z, float origin, float perUnit, int grid) {
  const float col = std::floor((x + origin) * perUnit);
  const float row = std::floor((origin - z) * perUnit);
  // The negated test also returns -1 for a NaN coordinate, since every comparison with NaN is
  // false.
  if (!(col >= 0.0f && col < grid && row >= 0.0f && row < grid)) return -1;
  return static_cast<int>(row) * grid + static_cast<int>(col);
}
