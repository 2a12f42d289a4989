// What the player and the enemies share: turning toward a heading, moving with wall collision and
// corner sliding, and the tracks of their meshes (shoot, stand, walk, changed with a cross-fade of
// 10 time units). A heading h (radians in [0, 2π)) faces (sin h, 0, cos h).
#pragma once

class CD3DXObject;

// One turn step of π/16 from `heading` toward `target` the short way (increasing when the two
// are exactly opposite), landing on the target; both in [0, 2π).
float TurnHeadingToward(float heading, float target);

// One frame's step (dx, dz) of a square of half-size halfSize at (*x, *z) whose cell at the start
// of the frame is (col, row): each axis moves unless the square would overlap a wall among the
// eight neighbours of that cell (cells off the map are walls). When a step along one axis is
// stopped altogether, the square slides 0.02 sideways, toward a free diagonal gap when it is
// near that edge of its cell, else toward the middle of its cell if the cell ahead is open.
void MoveWithWalls(int col, int row, float halfSize, float dx, float dz, float* x, float* z);

constexpr int kTrackShoot = 0;
constexpr int kTrackStand = 1;
constexpr int kTrackWalk = 2;

// One step of the pose. While `acting` (a shot or an attack under way), the first step starts the
// shoot track and the step after the 40th ends the action on the stand track; otherwise the walk
// track while `moving`, the stand track while not, each started only when it is not playing.
void StepPose(CD3DXObject* mesh, int& acting, float& actCounter, int& animation, bool moving);
