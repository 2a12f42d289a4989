// How the walkers (the player and the enemies) meet the map: a square of half-size h around the
// walker's position collides with the wall cells among the eight neighbours of the cell it
// stood in at the start of the frame, each axis on its own; a walker that cannot move at all
// slides 0.02 a frame past the corner of a wall cell. Every cell kind but open ground is a wall,
// and cells off the map count as walls, so no read leaves the grid.
#pragma once

// The cell of the walker at the start of the frame, by rounding down (CellColumnOf, CellRowOf).
struct WalkerCell {
  int col;
  int row;
};

// Whether the square of half-size h at (px, pz) overlaps a wall among the eight neighbours of
// `cell` (its own cell is never tested). Scans rows first and stops at the first wall.
bool IsWallInTheWay(WalkerCell cell, float px, float pz, float halfSize);

// Moves (x, z) by (dx, dz): each axis that is free moves, both tested from the unmoved point.
// When neither moves and the step runs along one axis only, the corner slide adds a sideways
// 0.02 (toward an open diagonal cell when the walker is in that outer half of its cell, else
// back toward its cell's centre line when the cell ahead is open) and tries once more.
void MoveWithWalls(WalkerCell cell, float halfSize, float dx, float dz, float& x, float& z);

// The height (units) at which a walker stands in a cell: the part's height × 0.001; 0 off the map.
float StandingHeightAt(WalkerCell cell);
