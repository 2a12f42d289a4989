// The utility library's math: vectors, matrices, quaternions and colours with the platform's
// conventions: row vectors (a point transforms as (x, y, z, 1) × M, translation in the fourth
// row), A × B applies A first, left-handed view space with +z forward, depth 0..1 after the
// projection. Functions return their output pointer, as the platform's do.
#pragma once

#include <cmath>

#include "compat/d3d9/d3d9_types.h"

// Float approximation of pi, used by the degree and radian macros below.
constexpr float D3DX_PI = 3.141592654f;
// The argument is parenthesised before multiplying, so D3DXToRadian(90 + 90) gives pi, not 90 +
// pi/2.
#define D3DXToRadian(degree) ((degree) * (D3DX_PI / 180.0f))
// The inverse scale: D3DXToDegree(D3DX_PI) gives 180.
#define D3DXToDegree(radian) ((radian) * (180.0f / D3DX_PI))

// Two floats, zero by default.
struct D3DXVECTOR2 {
  float x = 0, y = 0;
  D3DXVECTOR2() = default;
  D3DXVECTOR2(float fx, float fy) : x(fx), y(fy) {}
  // Treats x and y as a float array of two, which relies on the members being adjacent.
  operator float*() { return &x; }
  operator const float*() const { return &x; }
  D3DXVECTOR2& operator+=(const D3DXVECTOR2& v) { x += v.x; y += v.y; return *this; }
  D3DXVECTOR2& operator-=(const D3DXVECTOR2& v) { x -= v.x; y -= v.y; return *this; }
  // Scales in place; dividing by 0 yields infinities or NaN, following float rules.
  D3DXVECTOR2& operator*=(float f) { x *= f; y *= f; return *this; }
  D3DXVECTOR2& operator/=(float f) { x /= f; y /= f; return *this; }
  D3DXVECTOR2 operator+() const { return *this; }
  // Negation flips both components, so the result plus the original is the zero vector.
  D3DXVECTOR2 operator-() const { return {-x, -y}; }
  D3DXVECTOR2 operator+(const D3DXVECTOR2& v) const { return {x + v.x, y + v.y}; }
  D3DXVECTOR2 operator-(const D3DXVECTOR2& v) const { return {x - v.x, y - v.y}; }
  D3DXVECTOR2 operator*(float f) const { return {x * f, y * f}; }
  D3DXVECTOR2 operator/(float f) const { return {x / f, y / f}; }
  bool operator==(const D3DXVECTOR2& v) const { return x == v.x && y == v.y; }
  bool operator!=(const D3DXVECTOR2& v) const { return !(*this == v); }
};
// Lets a scalar stand on the left: 2 * v equals v * 2.
inline D3DXVECTOR2 operator*(float f, const D3DXVECTOR2& v) { return v * f; }

// Derives from D3DVECTOR, so it passes wherever a D3DVECTOR is expected. Its x, y and z are the
// base's members.
struct D3DXVECTOR3 : D3DVECTOR {
  D3DXVECTOR3() : D3DVECTOR{0, 0, 0} {}
  D3DXVECTOR3(float fx, float fy, float fz) : D3DVECTOR{fx, fy, fz} {}
  // Converts back implicitly from the plain struct, for example from a D3DVECTOR field of a light.
  D3DXVECTOR3(const D3DVECTOR& v) : D3DVECTOR(v) {}  // NOLINT: implicit as on the platform
  // Exposes x, y and z as three adjacent floats.
  operator float*() { return &x; }
  operator const float*() const { return &x; }
  D3DXVECTOR3& operator+=(const D3DXVECTOR3& v) { x += v.x; y += v.y; z += v.z; return *this; }
  D3DXVECTOR3& operator-=(const D3DXVECTOR3& v) { x -= v.x; y -= v.y; z -= v.z; return *this; }
  D3DXVECTOR3& operator*=(float f) { x *= f; y *= f; z *= f; return *this; }
  D3DXVECTOR3& operator/=(float f) { x /= f; y /= f; z /= f; return *this; }
  D3DXVECTOR3 operator+() const { return *this; }
  D3DXVECTOR3 operator-() const { return {-x, -y, -z}; }
  // Component-wise sum: (1, 2, 3) + (4, 5, 6) gives (5, 7, 9).
  D3DXVECTOR3 operator+(const D3DXVECTOR3& v) const { return {x + v.x, y + v.y, z + v.z}; }
  D3DXVECTOR3 operator-(const D3DXVECTOR3& v) const { return {x - v.x, y - v.y, z - v.z}; }
  D3DXVECTOR3 operator*(float f) const { return {x * f, y * f, z * f}; }
  D3DXVECTOR3 operator/(float f) const { return {x / f, y / f, z / f}; }
  // Exact float comparison; no tolerance is applied.
  bool operator==(const D3DXVECTOR3& v) const { return x == v.x && y == v.y && z == v.z; }
  bool operator!=(const D3DXVECTOR3& v) const { return !(*this == v); }
};
// Scalar on the left, the same as v * f.
inline D3DXVECTOR3 operator*(float f, const D3DXVECTOR3& v) { return v * f; }

// Four floats, all zero by default, so w is 0 unless it is given.
struct D3DXVECTOR4 {
  float x = 0, y = 0, z = 0, w = 0;
  D3DXVECTOR4() = default;
  D3DXVECTOR4(float fx, float fy, float fz, float fw) : x(fx), y(fy), z(fz), w(fw) {}
  // Widens a 3-vector with a chosen w; w = 1 makes a point, w = 0 a direction.
  D3DXVECTOR4(const D3DVECTOR& v, float fw) : x(v.x), y(v.y), z(v.z), w(fw) {}
  operator float*() { return &x; }
  operator const float*() const { return &x; }
  D3DXVECTOR4& operator+=(const D3DXVECTOR4& v) { x += v.x; y += v.y; z += v.z; w += v.w; return *this; }
  D3DXVECTOR4& operator-=(const D3DXVECTOR4& v) { x -= v.x; y -= v.y; z -= v.z; w -= v.w; return *this; }
  D3DXVECTOR4& operator*=(float f) { x *= f; y *= f; z *= f; w *= f; return *this; }
  D3DXVECTOR4 operator-() const { return {-x, -y, -z, -w}; }
  D3DXVECTOR4 operator+(const D3DXVECTOR4& v) const { return {x + v.x, y + v.y, z + v.z, w + v.w}; }
  D3DXVECTOR4 operator-(const D3DXVECTOR4& v) const { return {x - v.x, y - v.y, z - v.z, w - v.w}; }
  D3DXVECTOR4 operator*(float f) const { return {x * f, y * f, z * f, w * f}; }
  // Exact comparison of all four components.
  bool operator==(const D3DXVECTOR4& v) const { return x == v.x && y == v.y && z == v.z && w == v.w; }
  bool operator!=(const D3DXVECTOR4& v) const { return !(*this == v); }
};

// Derives from D3DMATRIX, so it passes to device calls that take the plain matrix.
struct D3DXMATRIX : D3DMATRIX {
  // The empty braces zero every element. A default matrix is all zeros, not the identity;
  // D3DXMatrixIdentity gives that.
  D3DXMATRIX() : D3DMATRIX{} {}
  D3DXMATRIX(const D3DMATRIX& m) : D3DMATRIX(m) {}  // NOLINT: implicit as on the platform
  // Reads 16 floats row by row. f[6] lands at row 1, column 2, which is _23.
  explicit D3DXMATRIX(const float* f) : D3DMATRIX{} {
    for (int i = 0; i < 16; ++i) m[i / 4][i % 4] = f[i];
  }
  // Arguments are in row order, _11 through _44, filled after zeroing.
  D3DXMATRIX(float f11, float f12, float f13, float f14, float f21, float f22, float f23, float f24,
             float f31, float f32, float f33, float f34, float f41, float f42, float f43, float f44)
      : D3DMATRIX{} {
    _11 = f11; _12 = f12; _13 = f13; _14 = f14;
    _21 = f21; _22 = f22; _23 = f23; _24 = f24;
    _31 = f31; _32 = f32; _33 = f33; _34 = f34;
    _41 = f41; _42 = f42; _43 = f43; _44 = f44;
  }
  // Zero-based indices: (3, 0) is _41, the x translation in the fourth row under the row-vector
  // convention.
  float& operator()(UINT row, UINT col) { return m[row][col]; }
  float operator()(UINT row, UINT col) const { return m[row][col]; }
  // The 16 elements as one float array in row order, starting at _11.
  operator float*() { return &_11; }
  operator const float*() const { return &_11; }
  // Declared only; the arithmetic operators defined elsewhere follow the convention that A × B
  // applies A first.
  D3DXMATRIX& operator*=(const D3DXMATRIX& b);
  D3DXMATRIX& operator+=(const D3DXMATRIX& b);
  D3DXMATRIX& operator-=(const D3DXMATRIX& b);
  D3DXMATRIX& operator*=(float f);
  D3DXMATRIX operator*(const D3DXMATRIX& b) const;
  D3DXMATRIX operator+(const D3DXMATRIX& b) const;
  D3DXMATRIX operator-(const D3DXMATRIX& b) const;
  D3DXMATRIX operator*(float f) const;
  bool operator==(const D3DXMATRIX& b) const;
  // Inequality is the negation of the exact comparison.
  bool operator!=(const D3DXMATRIX& b) const { return !(*this == b); }
};
using LPD3DXMATRIX = D3DXMATRIX*;

// Defaults to (0, 0, 0, 1), the identity rotation.
struct D3DXQUATERNION {
  float x = 0, y = 0, z = 0, w = 1;
  D3DXQUATERNION() = default;
  D3DXQUATERNION(float fx, float fy, float fz, float fw) : x(fx), y(fy), z(fz), w(fw) {}
  operator float*() { return &x; }
  operator const float*() const { return &x; }
  // Component-wise. Sums and scalings are not normalised, so the result may stop being a unit
  // rotation.
  D3DXQUATERNION operator+(const D3DXQUATERNION& q) const { return {x + q.x, y + q.y, z + q.z, w + q.w}; }
  D3DXQUATERNION operator-(const D3DXQUATERNION& q) const { return {x - q.x, y - q.y, z - q.z, w - q.w}; }
  D3DXQUATERNION operator*(float f) const { return {x * f, y * f, z * f, w * f}; }
  // q1 * q2 is the rotation q1 followed by q2, as D3DXQuaternionMultiply.
  D3DXQUATERNION operator*(const D3DXQUATERNION& q) const;
  // Exact comparison. q and −q, which are the same rotation, compare unequal.
  bool operator==(const D3DXQUATERNION& q) const { return x == q.x && y == q.y && z == q.z && w == q.w; }
  bool operator!=(const D3DXQUATERNION& q) const { return !(*this == q); }
};

// The coefficients of ax + by + cz + d = 0, all zero by default.
struct D3DXPLANE {
  float a = 0, b = 0, c = 0, d = 0;
  D3DXPLANE() = default;
  D3DXPLANE(float fa, float fb, float fc, float fd) : a(fa), b(fb), c(fc), d(fd) {}
};

// A colour of four floats; converts to and from D3DCOLOR (0xAARRGGBB) and D3DCOLORVALUE.
struct D3DXCOLOR {
  // Defaults to transparent black: every channel is 0, alpha included.
  float r = 0, g = 0, b = 0, a = 0;
  D3DXCOLOR() = default;
  // Splits 0xAARRGGBB into channels scaled to 0..1. 0xFF336699 gives r 0.2, g 0.4, b 0.6 and a 1.
  D3DXCOLOR(DWORD argb)  // NOLINT: implicit as on the platform
      : r(((argb >> 16) & 0xFF) / 255.0f),
        g(((argb >> 8) & 0xFF) / 255.0f),
        b((argb & 0xFF) / 255.0f),
        a(((argb >> 24) & 0xFF) / 255.0f) {}
  // Channels are stored as given, with no clamping to 0..1.
  D3DXCOLOR(float fr, float fg, float fb, float fa) : r(fr), g(fg), b(fb), a(fa) {}
  D3DXCOLOR(const D3DCOLORVALUE& c) : r(c.r), g(c.g), b(c.b), a(c.a) {}  // NOLINT
  operator DWORD() const;
  // Copies the four floats in r, g, b, a order.
  operator D3DCOLORVALUE() const { return {r, g, b, a}; }
  // Component-wise, unclamped, so sums can exceed 1.
  D3DXCOLOR operator+(const D3DXCOLOR& c) const { return {r + c.r, g + c.g, b + c.b, a + c.a}; }
  D3DXCOLOR operator-(const D3DXCOLOR& c) const { return {r - c.r, g - c.g, b - c.b, a - c.a}; }
  D3DXCOLOR operator*(float f) const { return {r * f, g * f, b * f, a * f}; }
  bool operator==(const D3DXCOLOR& c) const { return r == c.r && g == c.g && b == c.b && a == c.a; }
  bool operator!=(const D3DXCOLOR& c) const { return !(*this == c); }
};

// ---- Vectors ----------------------------------------------------------------------------
inline float D3DXVec2Length(const D3DXVECTOR2* v) { return std::sqrt(v->x * v->x + v->y * v->y); }
// (1, 2) · (3, 4) = 11.
inline float D3DXVec2Dot(const D3DXVECTOR2* a, const D3DXVECTOR2* b) { return a->x * b->x + a->y * b->y; }
D3DXVECTOR2* D3DXVec2Normalize(D3DXVECTOR2* out, const D3DXVECTOR2* v);

// (3, 4, 12) has length 13.
inline float D3DXVec3Length(const D3DXVECTOR3* v) { return std::sqrt(v->x * v->x + v->y * v->y + v->z * v->z); }
// 169 for the same vector. The square root is skipped, which is enough for comparing lengths.
inline float D3DXVec3LengthSq(const D3DXVECTOR3* v) { return v->x * v->x + v->y * v->y + v->z * v->z; }
inline float D3DXVec3Dot(const D3DXVECTOR3* a, const D3DXVECTOR3* b) {
  // Zero for perpendicular vectors, and the product of the lengths times the cosine of the angle
  // in general.
  return a->x * b->x + a->y * b->y + a->z * b->z;
}
D3DXVECTOR3* D3DXVec3Cross(D3DXVECTOR3* out, const D3DXVECTOR3* a, const D3DXVECTOR3* b);
// A zero vector stays zero.
D3DXVECTOR3* D3DXVec3Normalize(D3DXVECTOR3* out, const D3DXVECTOR3* v);
// The out-pointer forms return out so calls can nest, as stated at the top of the header.
D3DXVECTOR3* D3DXVec3Add(D3DXVECTOR3* out, const D3DXVECTOR3* a, const D3DXVECTOR3* b);
D3DXVECTOR3* D3DXVec3Subtract(D3DXVECTOR3* out, const D3DXVECTOR3* a, const D3DXVECTOR3* b);
D3DXVECTOR3* D3DXVec3Scale(D3DXVECTOR3* out, const D3DXVECTOR3* v, float s);
D3DXVECTOR3* D3DXVec3Lerp(D3DXVECTOR3* out, const D3DXVECTOR3* a, const D3DXVECTOR3* b, float t);
// Per-component minimum; with Maximize it builds bounding boxes.
D3DXVECTOR3* D3DXVec3Minimize(D3DXVECTOR3* out, const D3DXVECTOR3* a, const D3DXVECTOR3* b);
D3DXVECTOR3* D3DXVec3Maximize(D3DXVECTOR3* out, const D3DXVECTOR3* a, const D3DXVECTOR3* b);
// (x, y, z, 1) × M, divided by the resulting w.
D3DXVECTOR3* D3DXVec3TransformCoord(D3DXVECTOR3* out, const D3DXVECTOR3* v, const D3DXMATRIX* m);
// (x, y, z, 0) × M: the 3×3 part only.
D3DXVECTOR3* D3DXVec3TransformNormal(D3DXVECTOR3* out, const D3DXVECTOR3* v, const D3DXMATRIX* m);
// (x, y, z, 1) × M, all four components.
D3DXVECTOR4* D3DXVec3Transform(D3DXVECTOR4* out, const D3DXVECTOR3* v, const D3DXMATRIX* m);
// The 4-vector is multiplied as a row vector by the matrix.
D3DXVECTOR4* D3DXVec4Transform(D3DXVECTOR4* out, const D3DXVECTOR4* v, const D3DXMATRIX* m);
inline float D3DXVec4Dot(const D3DXVECTOR4* a, const D3DXVECTOR4* b) {
  // Sum of the four component products.
  return a->x * b->x + a->y * b->y + a->z * b->z + a->w * b->w;
}
D3DXVECTOR4* D3DXVec4Normalize(D3DXVECTOR4* out, const D3DXVECTOR4* v);

// ---- Matrices ---------------------------------------------------------------------------
D3DXMATRIX* D3DXMatrixIdentity(D3DXMATRIX* out);
// Reports whether the matrix is the identity.
bool D3DXMatrixIsIdentity(const D3DXMATRIX* m);
// out = a × b (a applied first); out may alias either input.
D3DXMATRIX* D3DXMatrixMultiply(D3DXMATRIX* out, const D3DXMATRIX* a, const D3DXMATRIX* b);
D3DXMATRIX* D3DXMatrixTranspose(D3DXMATRIX* out, const D3DXMATRIX* m);
// The inverse, or nullptr (out unchanged) when the matrix is singular.
D3DXMATRIX* D3DXMatrixInverse(D3DXMATRIX* out, float* determinant, const D3DXMATRIX* m);
float D3DXMatrixDeterminant(const D3DXMATRIX* m);
// Under the stated convention, the offset goes in the fourth row.
D3DXMATRIX* D3DXMatrixTranslation(D3DXMATRIX* out, float x, float y, float z);
D3DXMATRIX* D3DXMatrixScaling(D3DXMATRIX* out, float sx, float sy, float sz);
// Rows (1,0,0,0), (0,c,s,0), (0,-s,c,0), (0,0,0,1).
D3DXMATRIX* D3DXMatrixRotationX(D3DXMATRIX* out, float angle);
// Rows (c,0,-s,0), (0,1,0,0), (s,0,c,0), (0,0,0,1): +z turns towards +x.
D3DXMATRIX* D3DXMatrixRotationY(D3DXMATRIX* out, float angle);
// Rows (c,s,0,0), (-s,c,0,0), (0,0,1,0), (0,0,0,1).
D3DXMATRIX* D3DXMatrixRotationZ(D3DXMATRIX* out, float angle);
// The axis is normalised first; agrees with RotationX/Y/Z for the coordinate axes.
D3DXMATRIX* D3DXMatrixRotationAxis(D3DXMATRIX* out, const D3DXVECTOR3* axis, float angle);
D3DXMATRIX* D3DXMatrixRotationQuaternion(D3DXMATRIX* out, const D3DXQUATERNION* q);
// Angles in radians; D3DXToRadian converts from degrees.
D3DXMATRIX* D3DXMatrixRotationYawPitchRoll(D3DXMATRIX* out, float yaw, float pitch, float roll);
// z = normalise(at − eye), x = normalise(up × z), y = z × x; fourth row (−x·eye, −y·eye, −z·eye, 1).
D3DXMATRIX* D3DXMatrixLookAtLH(D3DXMATRIX* out, const D3DXVECTOR3* eye, const D3DXVECTOR3* at,
                               const D3DXVECTOR3* up);
// ys = cot(fovy/2), xs = ys/aspect; rows (xs,0,0,0), (0,ys,0,0), (0,0,zf/(zf−zn),1),
// (0,0,−zn·zf/(zf−zn),0).
D3DXMATRIX* D3DXMatrixPerspectiveFovLH(D3DXMATRIX* out, float fovy, float aspect, float zn, float zf);
// w and h are the view volume's width and height.
D3DXMATRIX* D3DXMatrixOrthoLH(D3DXMATRIX* out, float w, float h, float zn, float zf);
// Splits an affine matrix into scale, rotation and translation; fails on a zero scale.
HRESULT D3DXMatrixDecompose(D3DXVECTOR3* outScale, D3DXQUATERNION* outRotation, D3DXVECTOR3* outTranslation,
                            const D3DXMATRIX* m);

// ---- Quaternions ------------------------------------------------------------------------
D3DXQUATERNION* D3DXQuaternionIdentity(D3DXQUATERNION* out);
D3DXQUATERNION* D3DXQuaternionNormalize(D3DXQUATERNION* out, const D3DXQUATERNION* q);
// The same product as the member operator*, with a out-pointer to chain.
D3DXQUATERNION* D3DXQuaternionMultiply(D3DXQUATERNION* out, const D3DXQUATERNION* a, const D3DXQUATERNION* b);
D3DXQUATERNION* D3DXQuaternionRotationAxis(D3DXQUATERNION* out, const D3DXVECTOR3* axis, float angle);
D3DXQUATERNION* D3DXQuaternionRotationMatrix(D3DXQUATERNION* out, const D3DXMATRIX* m);
// Spherical interpolation along the shorter arc.
D3DXQUATERNION* D3DXQuaternionSlerp(D3DXQUATERNION* out, const D3DXQUATERNION* a, const D3DXQUATERNION* b,
                                    float t);
inline float D3DXQuaternionDot(const D3DXQUATERNION* a, const D3DXQUATERNION* b) {
  // For unit quaternions this is the cosine of half the angle between the two rotations. A
  // negative value means −b is on the nearer arc.
  return a->x * b->x + a->y * b->y + a->z * b->z + a->w * b->w;
}

// ---- Colours ----------------------------------------------------------------------------
D3DXCOLOR* D3DXColorLerp(D3DXCOLOR* out, const D3DXCOLOR* a, const D3DXCOLOR* b, float t);
// Multiplies each channel by its counterpart, alpha included.
D3DXCOLOR* D3DXColorModulate(D3DXCOLOR* out, const D3DXCOLOR* a, const D3DXCOLOR* b);
