/*
 * Provides the keyframe math behind animation sets. It samples key lists into a Pose, blends
 * several poses by weight, and converts between poses and 4×4 row-major matrices used with row
 * vectors. Quaternions are held as x, y, z, w, but rotation keys store w first, which KeyQuat
 * reorders. A Pose holds scale, rotation and translation until a matrix key is sampled into it.
 * After that, isMatrix marks it as a full matrix, which ComposePose returns unchanged.
 */
#include "compat/d3dx9/mesh/animation_keys.h"

#include <algorithm>
#include <cmath>

namespace compat::anim {

Quat Normalize(Quat q) {
  float len = std::sqrt(q.x * q.x + q.y * q.y + q.z * q.z + q.w * q.w);
  // A zero-length quaternion returns a default Quat rather than dividing by zero.
  if (len <= 0.0f) return Quat{};
  return Quat{q.x / len, q.y / len, q.z / len, q.w / len};
}

// Negating b when the dot product is negative takes the shorter arc. std::min keeps acos in range
// when rounding pushes cosom past 1. Near-equal inputs use linear weights, and the result is
// always renormalized.
Quat Slerp(Quat a, Quat b, float t) {
  float cosom = a.x * b.x + a.y * b.y + a.z * b.z + a.w * b.w;
  if (cosom < 0.0f) {
    cosom = -cosom;
    b = Quat{-b.x, -b.y, -b.z, -b.w};
  }
  float k0, k1;
  if (1.0f - cosom > 1e-5f) {
    float omega = std::acos(std::min(cosom, 1.0f));
    float sinom = std::sin(omega);
    k0 = std::sin((1.0f - t) * omega) / sinom;
    k1 = std::sin(t * omega) / sinom;
  } else {
    k0 = 1.0f - t;
    k1 = t;
  }
  return Normalize(Quat{k0 * a.x + k1 * b.x, k0 * a.y + k1 * b.y, k0 * a.z + k1 * b.z, k0 * a.w + k1 * b.w});
}

// Element m[row*4 + col] uses the same layout as the rotation matrices in math.cpp. The
// translation and last row stay at identity.
Mat4 QuatToMatrix(Quat q) {
  const float x = q.x, y = q.y, z = q.z, w = q.w;
  Mat4 m = xfile::IdentityMat4();
  m[0] = 1 - 2 * y * y - 2 * z * z;
  m[1] = 2 * x * y + 2 * z * w;
  m[2] = 2 * x * z - 2 * y * w;
  m[4] = 2 * x * y - 2 * z * w;
  m[5] = 1 - 2 * x * x - 2 * z * z;
  m[6] = 2 * y * z + 2 * x * w;
  m[8] = 2 * x * z + 2 * y * w;
  m[9] = 2 * y * z - 2 * x * w;
  m[10] = 1 - 2 * x * x - 2 * y * y;
  return m;
}

Quat MatrixToQuat(const Mat4& m) {
  // Inverse of QuatToMatrix above.
  const float m00 = m[0], m11 = m[5], m22 = m[10];
  float trace = m00 + m11 + m22;
  Quat q;
  // As in the math.cpp conversion, the branch is chosen by the largest of the trace and the three
  // diagonal entries, so s is never near zero.
  if (trace > 0.0f) {
    float s = std::sqrt(trace + 1.0f) * 2.0f;
    q.w = 0.25f * s;
    q.x = (m[6] - m[9]) / s;
    q.y = (m[8] - m[2]) / s;
    q.z = (m[1] - m[4]) / s;
  } else if (m00 > m11 && m00 > m22) {
    float s = std::sqrt(1.0f + m00 - m11 - m22) * 2.0f;
    q.w = (m[6] - m[9]) / s;
    q.x = 0.25f * s;
    q.y = (m[1] + m[4]) / s;
    q.z = (m[2] + m[8]) / s;
  } else if (m11 > m22) {
    float s = std::sqrt(1.0f + m11 - m00 - m22) * 2.0f;
    q.w = (m[8] - m[2]) / s;
    q.x = (m[1] + m[4]) / s;
    q.y = 0.25f * s;
    q.z = (m[6] + m[9]) / s;
  } else {
    float s = std::sqrt(1.0f + m22 - m00 - m11) * 2.0f;
    q.w = (m[1] - m[4]) / s;
    q.x = (m[2] + m[8]) / s;
    q.y = (m[6] + m[9]) / s;
    q.z = 0.25f * s;
  }
  return Normalize(q);
}

Mat4 Multiply(const Mat4& a, const Mat4& b) {
  Mat4 r{};
  for (int i = 0; i < 4; ++i)
    for (int j = 0; j < 4; ++j) {
      float s = 0;
      for (int k = 0; k < 4; ++k) s += a[i * 4 + k] * b[k * 4 + j];
      r[i * 4 + j] = s;
    }
  return r;
}

// Row r of the rotation is scaled by scale[r], so a point's coordinates are scaled before they are
// rotated. Translation fills the bottom row.
Mat4 ComposePose(const Pose& p) {
  if (p.isMatrix) return p.matrix;
  Mat4 m = QuatToMatrix(p.rotation);
  for (int row = 0; row < 3; ++row)
    for (int col = 0; col < 3; ++col) m[row * 4 + col] *= p.scale[row];
  m[12] = p.translation[0];
  m[13] = p.translation[1];
  m[14] = p.translation[2];
  return m;
}

// A zero-length row becomes an identity row, so MatrixToQuat still receives a valid basis.
Pose DecomposeMatrix(const Mat4& m) {
  Pose p;
  Mat4 r = xfile::IdentityMat4();
  for (int row = 0; row < 3; ++row) {
    float len = std::sqrt(m[row * 4] * m[row * 4] + m[row * 4 + 1] * m[row * 4 + 1] + m[row * 4 + 2] * m[row * 4 + 2]);
    p.scale[row] = len;
    for (int col = 0; col < 3; ++col) r[row * 4 + col] = len > 0 ? m[row * 4 + col] / len : (row == col ? 1.0f : 0.0f);
  }
  // A mirrored matrix keeps its reflection in the scale.
  float det = r[0] * (r[5] * r[10] - r[6] * r[9]) - r[1] * (r[4] * r[10] - r[6] * r[8]) +
              r[2] * (r[4] * r[9] - r[5] * r[8]);
  // Example: a matrix with scale (−1, 1, 1) has row 0 equal to (−1, 0, 0) and det = −1. Flipping
  // gives scale[0] = −1 and row 0 equal to (1, 0, 0), so the rotation becomes the identity.
  if (det < 0) {
    p.scale[0] = -p.scale[0];
    for (int col = 0; col < 3; ++col) r[col] = -r[col];
  }
  p.rotation = MatrixToQuat(r);
  p.translation = {m[12], m[13], m[14]};
  return p;
}

namespace {

Quat KeyQuat(const std::vector<float>& v) { return Quat{v[1], v[2], v[3], v[0]}; }

}  // namespace

// An empty key list leaves pose untouched. Only the component for this list's key type is written,
// so one pose can collect several lists.
void SampleKeys(const xfile::AnimationKeys& keys, double ticks, Pose& pose) {
  const auto& k = keys.keys;
  if (k.empty()) return;
  // The first key after the time (keys are sorted by time).
  const std::size_t hi = static_cast<std::size_t>(
      std::upper_bound(k.begin(), k.end(), ticks, [](double t, const xfile::Key& key) { return t < key.time; }) -
      k.begin());
  std::size_t a, b;
  float f = 0.0f;
  // Times before the first key clamp to it, and times after the last key clamp to the last.
  // Example with keys at 0 and 10 and ticks = 4: hi = 1, a = 0, b = 1, f = 0.4. Ticks landing
  // exactly on a key give f = 0, and zero-length spans also give f = 0.
  if (hi == 0) {
    a = b = 0;
  } else if (hi == k.size()) {
    a = b = k.size() - 1;
  } else {
    a = hi - 1;
    b = hi;
    double span = static_cast<double>(k[b].time) - k[a].time;
    f = span > 0 ? static_cast<float>((ticks - k[a].time) / span) : 0.0f;
  }
  const auto& va = k[a].values;
  const auto& vb = k[b].values;
  switch (keys.type) {
    case xfile::KeyType::Rotation:
      pose.rotation = Slerp(Normalize(KeyQuat(va)), Normalize(KeyQuat(vb)), f);
      break;
    case xfile::KeyType::Scale:
      for (int i = 0; i < 3; ++i) pose.scale[i] = va[i] + (vb[i] - va[i]) * f;
      break;
    case xfile::KeyType::Position:
      for (int i = 0; i < 3; ++i) pose.translation[i] = va[i] + (vb[i] - va[i]) * f;
      break;
    case xfile::KeyType::Matrix:
      pose.isMatrix = true;
      for (int i = 0; i < 16; ++i) pose.matrix[i] = va[i] + (vb[i] - va[i]) * f;
      break;
  }
}

// Weights are divided by their total, so weights 1 and 3 act as 0.25 and 0.75. With no poses the
// default Pose is returned; a non-positive total returns the first pose unchanged. If any pose is
// a matrix, every pose is composed and the matrices are averaged element by element.
Pose BlendPoses(const Pose* poses, const float* weights, std::size_t count) {
  Pose out;
  float total = 0;
  bool anyMatrix = false;
  for (std::size_t i = 0; i < count; ++i) {
    total += weights[i];
    anyMatrix = anyMatrix || poses[i].isMatrix;
  }
  if (count == 0 || total <= 0.0f) return count ? poses[0] : out;
  if (anyMatrix) {
    out.isMatrix = true;
    out.matrix = Mat4{};
    for (std::size_t i = 0; i < count; ++i) {
      Mat4 m = ComposePose(poses[i]);
      for (int e = 0; e < 16; ++e) out.matrix[e] += m[e] * weights[i] / total;
    }
    return out;
  }
  out.scale = {0, 0, 0};
  Quat sum{0, 0, 0, 0};
  const Quat& first = poses[0].rotation;
  for (std::size_t i = 0; i < count; ++i) {
    float w = weights[i] / total;
    for (int c = 0; c < 3; ++c) {
      out.scale[c] += poses[i].scale[c] * w;
      out.translation[c] += poses[i].translation[c] * w;
    }
    Quat q = poses[i].rotation;
    // Each rotation is sign-matched to the first pose's rotation before summing, then the sum is
    // normalized. This gives a normalized weighted average rather than a slerp.
    float dot = q.x * first.x + q.y * first.y + q.z * first.z + q.w * first.w;
    if (dot < 0) w = -w;
    sum.x += q.x * w;
    sum.y += q.y * w;
    sum.z += q.z * w;
    sum.w += q.w * w;
  }
  out.rotation = Normalize(sum);
  return out;
}

}  // namespace compat::anim
