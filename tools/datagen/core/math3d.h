// Small vector and matrix types in the game's conventions: left-handed, y up, front towards +z,
// row vectors multiplied on the left (v × M), matrices stored row by row as the X format writes
// them. Rotation(angle) turns as the game's RotationX/Y/Z do: RotationY(a) turns +z towards +x.
#pragma once

#include <array>
#include <cmath>

namespace datagen {

constexpr float kPi = 3.14159265358979323846f;

struct Vec2 {
  float u = 0, v = 0;
};

struct Vec3 {
  float x = 0, y = 0, z = 0;
  Vec3 operator+(const Vec3& o) const { return {x + o.x, y + o.y, z + o.z}; }
  Vec3 operator-(const Vec3& o) const { return {x - o.x, y - o.y, z - o.z}; }
  Vec3 operator*(float s) const { return {x * s, y * s, z * s}; }
  Vec3 operator-() const { return {-x, -y, -z}; }
};

inline float Dot(const Vec3& a, const Vec3& b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
inline Vec3 Cross(const Vec3& a, const Vec3& b) {
  return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}
inline float Length(const Vec3& a) { return std::sqrt(Dot(a, a)); }
inline Vec3 Normalize(const Vec3& a) {
  float l = Length(a);
  return l > 1e-12f ? a * (1.0f / l) : Vec3{0, 1, 0};
}

struct Color {
  float r = 1, g = 1, b = 1, a = 1;
};

// Row-major 4x4; m[row][column]; translation in row 3.
struct Matrix {
  std::array<std::array<float, 4>, 4> m{{{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}, {0, 0, 0, 1}}};

  static Matrix Identity() { return Matrix{}; }
  static Matrix Translation(float x, float y, float z) {
    Matrix r;
    r.m[3] = {x, y, z, 1};
    return r;
  }
  static Matrix Translation(const Vec3& v) { return Translation(v.x, v.y, v.z); }
  static Matrix Scaling(float x, float y, float z) {
    Matrix r;
    r.m[0][0] = x;
    r.m[1][1] = y;
    r.m[2][2] = z;
    return r;
  }
  static Matrix Scaling(float s) { return Scaling(s, s, s); }
  static Matrix RotationX(float a) {
    Matrix r;
    float c = std::cos(a), s = std::sin(a);
    r.m[1] = {0, c, s, 0};
    r.m[2] = {0, -s, c, 0};
    return r;
  }
  static Matrix RotationY(float a) {
    Matrix r;
    float c = std::cos(a), s = std::sin(a);
    r.m[0] = {c, 0, -s, 0};
    r.m[2] = {s, 0, c, 0};
    return r;
  }
  static Matrix RotationZ(float a) {
    Matrix r;
    float c = std::cos(a), s = std::sin(a);
    r.m[0] = {c, s, 0, 0};
    r.m[1] = {-s, c, 0, 0};
    return r;
  }

  // this then o (v × this × o).
  Matrix operator*(const Matrix& o) const {
    Matrix r;
    for (int i = 0; i < 4; ++i)
      for (int j = 0; j < 4; ++j) {
        float s = 0;
        for (int k = 0; k < 4; ++k) s += m[i][k] * o.m[k][j];
        r.m[i][j] = s;
      }
    return r;
  }

  Vec3 TransformPoint(const Vec3& v) const {
    return {v.x * m[0][0] + v.y * m[1][0] + v.z * m[2][0] + m[3][0],
            v.x * m[0][1] + v.y * m[1][1] + v.z * m[2][1] + m[3][1],
            v.x * m[0][2] + v.y * m[1][2] + v.z * m[2][2] + m[3][2]};
  }
  Vec3 TransformNormal(const Vec3& v) const {
    return {v.x * m[0][0] + v.y * m[1][0] + v.z * m[2][0], v.x * m[0][1] + v.y * m[1][1] + v.z * m[2][1],
            v.x * m[0][2] + v.y * m[1][2] + v.z * m[2][2]};
  }
  float Determinant3() const {
    return m[0][0] * (m[1][1] * m[2][2] - m[1][2] * m[2][1]) - m[0][1] * (m[1][0] * m[2][2] - m[1][2] * m[2][0]) +
           m[0][2] * (m[1][0] * m[2][1] - m[1][1] * m[2][0]);
  }
};

// A rotation as the X format's rotation keys store it: (w, x, y, z), in the sense of the
// platform's quaternion-to-matrix rule, so that FromAxisAngle(axis, a) gives the same matrix as a
// rotation by a about axis (FromAxisAngle({0,1,0}, a) == RotationY(a)).
struct Quaternion {
  float w = 1, x = 0, y = 0, z = 0;
  static Quaternion FromAxisAngle(Vec3 axis, float angle) {
    axis = Normalize(axis);
    float s = std::sin(angle * 0.5f);
    return {std::cos(angle * 0.5f), axis.x * s, axis.y * s, axis.z * s};
  }
  // this first, then o (matches Matrix multiplication order).
  Quaternion Then(const Quaternion& o) const {
    // Row-vector convention: matrix(q1) × matrix(q2) corresponds to the product q2·q1 (Hamilton)
    // written in the platform's order q1 × q2.
    const Quaternion& a = *this;
    const Quaternion& b = o;
    return {a.w * b.w - a.x * b.x - a.y * b.y - a.z * b.z, a.w * b.x + a.x * b.w + a.z * b.y - a.y * b.z,
            a.w * b.y + a.y * b.w + a.x * b.z - a.z * b.x, a.w * b.z + a.z * b.w + a.y * b.x - a.x * b.y};
  }
  Matrix ToMatrix() const {
    Matrix r;
    r.m[0] = {1 - 2 * y * y - 2 * z * z, 2 * x * y + 2 * z * w, 2 * x * z - 2 * y * w, 0};
    r.m[1] = {2 * x * y - 2 * z * w, 1 - 2 * x * x - 2 * z * z, 2 * y * z + 2 * x * w, 0};
    r.m[2] = {2 * x * z + 2 * y * w, 2 * y * z - 2 * x * w, 1 - 2 * x * x - 2 * y * y, 0};
    return r;
  }
};

}  // namespace datagen
