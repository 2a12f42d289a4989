// Key interpolation of X-file animations, on plain arrays.
//
// A rotation key (w, x, y, z) stands for the row-vector matrix
//   (1-2y²-2z², 2xy+2zw,   2xz-2yw)
//   (2xy-2zw,   1-2x²-2z², 2yz+2xw)
//   (2xz+2yw,   2yz-2xw,   1-2x²-2y²)
// that is, the quaternion is used as the file stores it. Rotations interpolate spherically along
// the shorter arc; scale and position interpolate linearly. Animation sets split matrix keys into
// these three at load; SampleKeys itself mixes matrix keys element-wise.
// A frame's local matrix is Scale × Rotation × Translation (row vectors: scale applied first).
#pragma once

#include "compat/d3dx9/mesh/x_file.h"

namespace compat::anim {

using xfile::Mat4;
using xfile::Vec3;

struct Quat {
  float x = 0, y = 0, z = 0, w = 1;
};

Quat Normalize(Quat q);
// Spherical interpolation from a to b along the shorter arc; t in [0, 1].
Quat Slerp(Quat a, Quat b, float t);
Mat4 QuatToMatrix(Quat q);
Quat MatrixToQuat(const Mat4& m);  // of the 3×3 part, which must be a pure rotation
Mat4 Multiply(const Mat4& a, const Mat4& b);  // a × b, a applied first

// The parts of a local transform.
struct Pose {
  bool isMatrix = false;  // matrix keys: `matrix` holds the pose, the rest is unused
  Mat4 matrix = xfile::IdentityMat4();
  Vec3 scale{1, 1, 1};
  Quat rotation;
  Vec3 translation{0, 0, 0};
};

Mat4 ComposePose(const Pose& p);
// Splits a matrix without shear into scale, rotation and translation.
Pose DecomposeMatrix(const Mat4& m);

// Samples one key list at `ticks` (not wrapped here): before the first key its value, after the
// last key the last value, between keys the interpolation above. Writes the part of `pose` that
// the key type stands for. An empty list writes nothing.
void SampleKeys(const xfile::AnimationKeys& keys, double ticks, Pose& pose);

// Blends poses by weight: scale and translation as weighted means, rotations as the normalised
// weighted sum of the quaternions (each turned to the first one's hemisphere), matrices
// element-wise. Weights are normalised by their total, so a single track at any weight above 0
// gives its own pose. When any pose is a matrix, all are blended as matrices.
Pose BlendPoses(const Pose* poses, const float* weights, std::size_t count);

}  // namespace compat::anim
