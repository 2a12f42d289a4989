// What the water surface and the snow field share: square grids of points over the map, rows
// from far (+z) to near, columns from -x to +x, drawn as one serpentine triangle strip.
#pragma once

#include <cstdint>

// The strip over a grid × grid points: 2 × grid × (grid - 1) indices. Even rows run from -x to
// +x, odd rows back again; the turn at each row's end makes degenerate triangles that draw
// nothing.
void BuildSerpentineStrip(int grid, std::uint16_t* indices);

// The point of a world position (x, z) on a grid whose column is floor((x + origin) × perUnit)
// and whose row is floor((origin - z) × perUnit): row × grid + column, or -1 when the row or the
// column falls outside 0..grid - 1.
int GridPointOf(float x, float z, float origin, float perUnit, int grid);
