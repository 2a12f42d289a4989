// What the player and the enemies share: the turn, the wall collision with corner sliding, and
// the pose.
#include "stage/actors/walker.h"

#include <cmath>

#include "framework/graphics/mesh/d3dx_object.h"
#include "stage/stage_files.h"

namespace {

constexpr float kTwoPi = 6.2831855f;
constexpr float kPi = 3.1415927f;
constexpr float kTurnStep = 0.19634955f;  // π/16 a frame toward the target
constexpr float kSlideStep = 0.02f;
constexpr float kCrossFade = 10.0f;
constexpr float kActionSteps = 40.0f;  // an action ends when its counter passes this: 41 steps

// Whether a square of half-size h centred on (px, pz) overlaps a wall among the eight neighbours
// of (col, row). Cells off the map count as walls.
bool IsBlocked(int col, int row, float px, float pz, float h) {
  for (int j = -1; j <= 1; ++j) {
    for (int i = -1; i <= 1; ++i) {
      if (i == 0 && j == 0) continue;
      if (PartKindAt(col + i, row + j) == kPartOpen) continue;
      const float cx = CellCentreX(col + i);
      const float cz = CellCentreZ(row + j);
      if (cx - 1.0f < px + h && px - h < cx + 1.0f && pz - h < cz + 1.0f && cz - 1.0f < pz + h) return true;
    }
  }
  return false;
}

// +1 when the coordinate lies in the positive half of its cell (cell centres are even), else -1.
int HalfOfCell(float v) { return static_cast<long>(std::floor(v)) % 2 == 0 ? 1 : -1; }

bool IsOpen(int col, int row) { return PartKindAt(col, row) == kPartOpen; }

}  // namespace

float TurnHeadingToward(float heading, float target) {
  float d = heading - target;
  if (d < 0.0f) d += kTwoPi;
  if (d < kPi) {
    d -= kTurnStep;
    if (d < 0.0f) d = 0.0f;
  } else {
    d += kTurnStep;
    if (d > kTwoPi) d = 0.0f;
  }
  float turned = target + d;
  if (turned >= kTwoPi) turned -= kTwoPi;
  return turned;
}

void MoveWithWalls(int col, int row, float halfSize, float dx, float dz, float* x, float* z) {
  // The second pass, after a corner slide, has both components set, so it moves or ends.
  for (;;) {
    const bool blockedX = IsBlocked(col, row, *x + dx, *z, halfSize);
    const bool blockedZ = IsBlocked(col, row, *x, *z + dz, halfSize);
    const float oldX = *x;
    const float oldZ = *z;
    if (!blockedX) *x += dx;
    if (!blockedZ) *z += dz;
    if (*x != oldX || *z != oldZ) return;
    if ((dx != 0.0f) == (dz != 0.0f)) return;

    const int sx = HalfOfCell(*x);
    const int sz = HalfOfCell(*z);
    if (dx != 0.0f) {
      // Sideways toward a free diagonal gap when near that edge of the cell, else back toward
      // the middle of the cell so as to fit the open cell ahead.
      const int ax = dx > 0.0f ? 1 : -1;
      const float fz = *z - std::floor(*z);
      const bool nearEdge = (fz < 0.5f && sz == -1) || (fz > 0.5f && sz == 1);
      if (nearEdge && IsOpen(col + ax, row - sz)) {
        dz = kSlideStep * static_cast<float>(sz);
      } else if (IsOpen(col + ax, row)) {
        dz = -kSlideStep * static_cast<float>(sz);
      } else {
        return;
      }
    } else {
      const int az = dz > 0.0f ? 1 : -1;
      const float fx = *x - std::floor(*x);
      const bool nearEdge = (fx < 0.5f && sx == -1) || (fx > 0.5f && sx == 1);
      if (nearEdge && IsOpen(col + sx, row - az)) {
        dx = kSlideStep * static_cast<float>(sx);
      } else if (IsOpen(col, row - az)) {
        dx = -kSlideStep * static_cast<float>(sx);
      } else {
        return;
      }
    }
  }
}

void StepPose(CD3DXObject* mesh, int& acting, float& actCounter, int& animation, bool moving) {
  if (acting) {
    if (actCounter == 0.0f) {
      mesh->SetAnimation(kTrackShoot, kCrossFade);
      animation = kTrackShoot;
    }
    actCounter += 1.0f;
    if (actCounter > kActionSteps) {
      acting = 0;
      mesh->SetAnimation(kTrackStand, kCrossFade);
      actCounter = 0.0f;
      animation = kTrackStand;
    }
    return;
  }
  const int track = moving ? kTrackWalk : kTrackStand;
  if (animation != track) {
    mesh->SetAnimation(track, kCrossFade);
    animation = track;
  }
}
