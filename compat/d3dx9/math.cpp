// The utility library's math, with row vectors and left-handed view space.
#include "compat/d3dx9/d3dx9_math.h"

#include <algorithm>
#include <cstring>

namespace {

// Computes the row-major product a·b element by element into a local result, so an output that is
// also an input is read in full before it is overwritten. With row vectors, v·(a·b) applies a
// first and then b.
D3DXMATRIX Multiply(const D3DXMATRIX& a, const D3DXMATRIX& b) {
  D3DXMATRIX r;
  for (int i = 0; i < 4; ++i)
    for (int j = 0; j < 4; ++j)
      r.m[i][j] = a.m[i][0] * b.m[0][j] + a.m[i][1] * b.m[1][j] + a.m[i][2] * b.m[2][j] + a.m[i][3] * b.m[3][j];
  return r;
}

}  // namespace

// Right-multiplies, so m *= b appends b as the transform that runs after m.
D3DXMATRIX& D3DXMATRIX::operator*=(const D3DXMATRIX& b) { return *this = Multiply(*this, b); }
D3DXMATRIX& D3DXMATRIX::operator+=(const D3DXMATRIX& b) {
  // The flat index walks all 16 elements row by row, for example i = 6 gives m[1][2].
  for (int i = 0; i < 16; ++i) m[i / 4][i % 4] += b.m[i / 4][i % 4];
  return *this;
}
D3DXMATRIX& D3DXMATRIX::operator-=(const D3DXMATRIX& b) {
  for (int i = 0; i < 16; ++i) m[i / 4][i % 4] -= b.m[i / 4][i % 4];
  return *this;
}
D3DXMATRIX& D3DXMATRIX::operator*=(float f) {
  for (int i = 0; i < 16; ++i) m[i / 4][i % 4] *= f;
  return *this;
}
D3DXMATRIX D3DXMATRIX::operator*(const D3DXMATRIX& b) const { return Multiply(*this, b); }
D3DXMATRIX D3DXMATRIX::operator+(const D3DXMATRIX& b) const { D3DXMATRIX r = *this; return r += b; }
D3DXMATRIX D3DXMATRIX::operator-(const D3DXMATRIX& b) const { D3DXMATRIX r = *this; return r -= b; }
D3DXMATRIX D3DXMATRIX::operator*(float f) const { D3DXMATRIX r = *this; return r *= f; }
// Exact float comparison: +0 and -0 compare equal, and a matrix holding NaN is never equal to
// anything, including itself.
bool D3DXMATRIX::operator==(const D3DXMATRIX& b) const {
  for (int i = 0; i < 16; ++i)
    if (m[i / 4][i % 4] != b.m[i / 4][i % 4]) return false;
  return true;
}

D3DXQUATERNION D3DXQUATERNION::operator*(const D3DXQUATERNION& q) const {
  D3DXQUATERNION r;
  D3DXQuaternionMultiply(&r, this, &q);
  return r;
}

// Each channel is clamped to [0, 1], scaled to 255 and rounded half up, for example 0.5 gives
// 127.5 + 0.5 = 128. The four channels are packed with alpha in the top byte, then red, green and
// blue.
D3DXCOLOR::operator DWORD() const {
  auto byte = [](float f) -> DWORD {
    f = std::clamp(f, 0.0f, 1.0f);
    return static_cast<DWORD>(f * 255.0f + 0.5f);
  };
  return (byte(a) << 24) | (byte(r) << 16) | (byte(g) << 8) | byte(b);
}

// A zero-length vector yields (0, 0) instead of a division by zero.
D3DXVECTOR2* D3DXVec2Normalize(D3DXVECTOR2* out, const D3DXVECTOR2* v) {
  float len = D3DXVec2Length(v);
  *out = len > 0 ? *v / len : D3DXVECTOR2(0, 0);
  return out;
}

// The result goes into a temporary before it is stored, so out may be the same object as a or b.
D3DXVECTOR3* D3DXVec3Cross(D3DXVECTOR3* out, const D3DXVECTOR3* a, const D3DXVECTOR3* b) {
  D3DXVECTOR3 r(a->y * b->z - a->z * b->y, a->z * b->x - a->x * b->z, a->x * b->y - a->y * b->x);
  *out = r;
  return out;
}

// A zero-length vector yields (0, 0, 0), which callers such as the rotation builders then feed on
// unchanged.
D3DXVECTOR3* D3DXVec3Normalize(D3DXVECTOR3* out, const D3DXVECTOR3* v) {
  float len = D3DXVec3Length(v);
  *out = len > 0 ? *v / len : D3DXVECTOR3(0, 0, 0);
  return out;
}

D3DXVECTOR3* D3DXVec3Add(D3DXVECTOR3* out, const D3DXVECTOR3* a, const D3DXVECTOR3* b) {
  *out = *a + *b;
  return out;
}
D3DXVECTOR3* D3DXVec3Subtract(D3DXVECTOR3* out, const D3DXVECTOR3* a, const D3DXVECTOR3* b) {
  *out = *a - *b;
  return out;
}
D3DXVECTOR3* D3DXVec3Scale(D3DXVECTOR3* out, const D3DXVECTOR3* v, float s) {
  *out = *v * s;
  return out;
}
D3DXVECTOR3* D3DXVec3Lerp(D3DXVECTOR3* out, const D3DXVECTOR3* a, const D3DXVECTOR3* b, float t) {
  *out = *a + (*b - *a) * t;
  return out;
}
D3DXVECTOR3* D3DXVec3Minimize(D3DXVECTOR3* out, const D3DXVECTOR3* a, const D3DXVECTOR3* b) {
  *out = D3DXVECTOR3(std::min(a->x, b->x), std::min(a->y, b->y), std::min(a->z, b->z));
  return out;
}
D3DXVECTOR3* D3DXVec3Maximize(D3DXVECTOR3* out, const D3DXVECTOR3* a, const D3DXVECTOR3* b) {
  *out = D3DXVECTOR3(std::max(a->x, b->x), std::max(a->y, b->y), std::max(a->z, b->z));
  return out;
}

// Row vector times matrix: each output component is the dot product of v with one column of m.
D3DXVECTOR4* D3DXVec4Transform(D3DXVECTOR4* out, const D3DXVECTOR4* v, const D3DXMATRIX* m) {
  D3DXVECTOR4 r(v->x * m->_11 + v->y * m->_21 + v->z * m->_31 + v->w * m->_41,
                v->x * m->_12 + v->y * m->_22 + v->z * m->_32 + v->w * m->_42,
                v->x * m->_13 + v->y * m->_23 + v->z * m->_33 + v->w * m->_43,
                v->x * m->_14 + v->y * m->_24 + v->z * m->_34 + v->w * m->_44);
  *out = r;
  return out;
}

// The input is widened with w = 1, so the bottom row (_41.._43) adds its translation.
D3DXVECTOR4* D3DXVec3Transform(D3DXVECTOR4* out, const D3DXVECTOR3* v, const D3DXMATRIX* m) {
  D3DXVECTOR4 p(*v, 1.0f);
  return D3DXVec4Transform(out, &p, m);
}

// Divides by the transformed w for a projective result. A w of exactly 0 scales the output to the
// zero vector instead of infinity.
D3DXVECTOR3* D3DXVec3TransformCoord(D3DXVECTOR3* out, const D3DXVECTOR3* v, const D3DXMATRIX* m) {
  D3DXVECTOR4 r;
  D3DXVec3Transform(&r, v, m);
  float inv = r.w != 0 ? 1.0f / r.w : 0.0f;
  *out = D3DXVECTOR3(r.x * inv, r.y * inv, r.z * inv);
  return out;
}

// Uses only the upper 3×3 block, so translation has no effect. Any scaling in m changes the
// result's length, and the result is not renormalized.
D3DXVECTOR3* D3DXVec3TransformNormal(D3DXVECTOR3* out, const D3DXVECTOR3* v, const D3DXMATRIX* m) {
  D3DXVECTOR3 r(v->x * m->_11 + v->y * m->_21 + v->z * m->_31, v->x * m->_12 + v->y * m->_22 + v->z * m->_32,
                v->x * m->_13 + v->y * m->_23 + v->z * m->_33);
  *out = r;
  return out;
}

// The length comes from the 4D dot product. A zero-length input leaves the output
// default-constructed.
D3DXVECTOR4* D3DXVec4Normalize(D3DXVECTOR4* out, const D3DXVECTOR4* v) {
  float len = std::sqrt(D3DXVec4Dot(v, v));
  *out = len > 0 ? *v * (1.0f / len) : D3DXVECTOR4();
  return out;
}

D3DXMATRIX* D3DXMatrixIdentity(D3DXMATRIX* out) {
  *out = D3DXMATRIX(1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1);
  return out;
}

// Uses exact equality, so any rounding error in m makes this false.
bool D3DXMatrixIsIdentity(const D3DXMATRIX* m) {
  D3DXMATRIX id;
  D3DXMatrixIdentity(&id);
  return *m == id;
}

D3DXMATRIX* D3DXMatrixMultiply(D3DXMATRIX* out, const D3DXMATRIX* a, const D3DXMATRIX* b) {
  *out = Multiply(*a, *b);
  return out;
}

D3DXMATRIX* D3DXMatrixTranspose(D3DXMATRIX* out, const D3DXMATRIX* m) {
  D3DXMATRIX r;
  for (int i = 0; i < 4; ++i)
    for (int j = 0; j < 4; ++j) r.m[i][j] = m->m[j][i];
  *out = r;
  return out;
}

namespace {

// Cofactor expansion; returns the adjugate in `adj` and the determinant.
float Adjugate(const D3DXMATRIX& a, D3DXMATRIX* adj) {
  // Reads the 16 floats as one flat array in row order, which relies on _11.._44 being laid out
  // contiguously. Each inv[k] receives a cofactor in transposed position, so inv as a whole is the
  // adjugate.
  const float* m = &a._11;
  float inv[16];
  inv[0] = m[5] * m[10] * m[15] - m[5] * m[11] * m[14] - m[9] * m[6] * m[15] + m[9] * m[7] * m[14] +
           m[13] * m[6] * m[11] - m[13] * m[7] * m[10];
  inv[4] = -m[4] * m[10] * m[15] + m[4] * m[11] * m[14] + m[8] * m[6] * m[15] - m[8] * m[7] * m[14] -
           m[12] * m[6] * m[11] + m[12] * m[7] * m[10];
  inv[8] = m[4] * m[9] * m[15] - m[4] * m[11] * m[13] - m[8] * m[5] * m[15] + m[8] * m[7] * m[13] +
           m[12] * m[5] * m[11] - m[12] * m[7] * m[9];
  inv[12] = -m[4] * m[9] * m[14] + m[4] * m[10] * m[13] + m[8] * m[5] * m[14] - m[8] * m[6] * m[13] -
            m[12] * m[5] * m[10] + m[12] * m[6] * m[9];
  inv[1] = -m[1] * m[10] * m[15] + m[1] * m[11] * m[14] + m[9] * m[2] * m[15] - m[9] * m[3] * m[14] -
           m[13] * m[2] * m[11] + m[13] * m[3] * m[10];
  inv[5] = m[0] * m[10] * m[15] - m[0] * m[11] * m[14] - m[8] * m[2] * m[15] + m[8] * m[3] * m[14] +
           m[12] * m[2] * m[11] - m[12] * m[3] * m[10];
  inv[9] = -m[0] * m[9] * m[15] + m[0] * m[11] * m[13] + m[8] * m[1] * m[15] - m[8] * m[3] * m[13] -
           m[12] * m[1] * m[11] + m[12] * m[3] * m[9];
  inv[13] = m[0] * m[9] * m[14] - m[0] * m[10] * m[13] - m[8] * m[1] * m[14] + m[8] * m[2] * m[13] +
            m[12] * m[1] * m[10] - m[12] * m[2] * m[9];
  inv[2] = m[1] * m[6] * m[15] - m[1] * m[7] * m[14] - m[5] * m[2] * m[15] + m[5] * m[3] * m[14] +
           m[13] * m[2] * m[7] - m[13] * m[3] * m[6];
  inv[6] = -m[0] * m[6] * m[15] + m[0] * m[7] * m[14] + m[4] * m[2] * m[15] - m[4] * m[3] * m[14] -
           m[12] * m[2] * m[7] + m[12] * m[3] * m[6];
  inv[10] = m[0] * m[5] * m[15] - m[0] * m[7] * m[13] - m[4] * m[1] * m[15] + m[4] * m[3] * m[13] +
            m[12] * m[1] * m[7] - m[12] * m[3] * m[5];
  inv[14] = -m[0] * m[5] * m[14] + m[0] * m[6] * m[13] + m[4] * m[1] * m[14] - m[4] * m[2] * m[13] -
            m[12] * m[1] * m[6] + m[12] * m[2] * m[5];
  inv[3] = -m[1] * m[6] * m[11] + m[1] * m[7] * m[10] + m[5] * m[2] * m[11] - m[5] * m[3] * m[10] -
           m[9] * m[2] * m[7] + m[9] * m[3] * m[6];
  inv[7] = m[0] * m[6] * m[11] - m[0] * m[7] * m[10] - m[4] * m[2] * m[11] + m[4] * m[3] * m[10] +
           m[8] * m[2] * m[7] - m[8] * m[3] * m[6];
  inv[11] = -m[0] * m[5] * m[11] + m[0] * m[7] * m[9] + m[4] * m[1] * m[11] - m[4] * m[3] * m[9] -
            m[8] * m[1] * m[7] + m[8] * m[3] * m[5];
  inv[15] = m[0] * m[5] * m[10] - m[0] * m[6] * m[9] - m[4] * m[1] * m[10] + m[4] * m[2] * m[9] +
            m[8] * m[1] * m[6] - m[8] * m[2] * m[5];
  *adj = D3DXMATRIX(inv);
  // Expands the determinant along the first row, reusing that row's cofactors, which sit in
  // inv[0], inv[4], inv[8] and inv[12].
  return m[0] * inv[0] + m[1] * inv[4] + m[2] * inv[8] + m[3] * inv[12];
}

}  // namespace

float D3DXMatrixDeterminant(const D3DXMATRIX* m) {
  D3DXMATRIX adj;
  return Adjugate(*m, &adj);
}

// Divides the adjugate by the determinant. The determinant is reported even on failure. A zero or
// non-finite determinant returns nullptr and leaves out untouched.
D3DXMATRIX* D3DXMatrixInverse(D3DXMATRIX* out, float* determinant, const D3DXMATRIX* m) {
  D3DXMATRIX adj;
  float det = Adjugate(*m, &adj);
  if (determinant) *determinant = det;
  if (det == 0.0f || !std::isfinite(det)) return nullptr;
  *out = adj * (1.0f / det);
  return out;
}

// The offset goes in the bottom row because a row vector (x, y, z, 1) picks up that row as an
// addition.
D3DXMATRIX* D3DXMatrixTranslation(D3DXMATRIX* out, float x, float y, float z) {
  D3DXMatrixIdentity(out);
  out->_41 = x;
  out->_42 = y;
  out->_43 = z;
  return out;
}

D3DXMATRIX* D3DXMatrixScaling(D3DXMATRIX* out, float sx, float sy, float sz) {
  *out = D3DXMATRIX(sx, 0, 0, 0, 0, sy, 0, 0, 0, 0, sz, 0, 0, 0, 0, 1);
  return out;
}

// Example with angle π/2: the y axis (0, 1, 0) times this matrix is row 1, (0, c, s), which equals
// (0, 0, 1). So y turns toward z.
D3DXMATRIX* D3DXMatrixRotationX(D3DXMATRIX* out, float angle) {
  float c = std::cos(angle), s = std::sin(angle);
  *out = D3DXMATRIX(1, 0, 0, 0, 0, c, s, 0, 0, -s, c, 0, 0, 0, 0, 1);
  return out;
}

// Example with angle π/2: the z axis maps to row 2, (s, 0, c), which equals (1, 0, 0). So z turns
// toward x.
D3DXMATRIX* D3DXMatrixRotationY(D3DXMATRIX* out, float angle) {
  float c = std::cos(angle), s = std::sin(angle);
  *out = D3DXMATRIX(c, 0, -s, 0, 0, 1, 0, 0, s, 0, c, 0, 0, 0, 0, 1);
  return out;
}

// Example with angle π/2: the x axis maps to row 0, (c, s, 0), which equals (0, 1, 0). So x turns
// toward y.
D3DXMATRIX* D3DXMatrixRotationZ(D3DXMATRIX* out, float angle) {
  float c = std::cos(angle), s = std::sin(angle);
  *out = D3DXMATRIX(c, s, 0, 0, -s, c, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1);
  return out;
}

// The axis is normalized first, so its length never scales the result. A zero axis gives diag(c,
// c, c, 1).
D3DXMATRIX* D3DXMatrixRotationAxis(D3DXMATRIX* out, const D3DXVECTOR3* axis, float angle) {
  D3DXVECTOR3 v;
  D3DXVec3Normalize(&v, axis);
  float c = std::cos(angle), s = std::sin(angle), t = 1.0f - c;
  float x = v.x, y = v.y, z = v.z;
  *out = D3DXMATRIX(t * x * x + c, t * x * y + s * z, t * x * z - s * y, 0,  //
                    t * x * y - s * z, t * y * y + c, t * y * z + s * x, 0,  //
                    t * x * z + s * y, t * y * z - s * x, t * z * z + c, 0,  //
                    0, 0, 0, 1);
  return out;
}

// Assumes a unit quaternion. No normalization happens here, so a non-unit q gives scale or shear
// as well as rotation.
D3DXMATRIX* D3DXMatrixRotationQuaternion(D3DXMATRIX* out, const D3DXQUATERNION* q) {
  float x = q->x, y = q->y, z = q->z, w = q->w;
  *out = D3DXMATRIX(1 - 2 * y * y - 2 * z * z, 2 * x * y + 2 * z * w, 2 * x * z - 2 * y * w, 0,  //
                    2 * x * y - 2 * z * w, 1 - 2 * x * x - 2 * z * z, 2 * y * z + 2 * x * w, 0,  //
                    2 * x * z + 2 * y * w, 2 * y * z - 2 * x * w, 1 - 2 * x * x - 2 * y * y, 0,  //
                    0, 0, 0, 1);
  return out;
}

// Because row vectors multiply left to right, roll about Z applies first, then pitch about X, then
// yaw about Y.
D3DXMATRIX* D3DXMatrixRotationYawPitchRoll(D3DXMATRIX* out, float yaw, float pitch, float roll) {
  D3DXMATRIX z, x, y;
  D3DXMatrixRotationZ(&z, roll);
  D3DXMatrixRotationX(&x, pitch);
  D3DXMatrixRotationY(&y, yaw);
  *out = z * x * y;
  return out;
}

// Builds an orthonormal camera basis: z points from eye toward at, x = up × z, and y = z × x.
// Placing the basis vectors in columns makes the 3×3 block the transpose, that is the inverse, of
// the camera rotation. The bottom row moves the eye to the origin. If up is parallel to the view
// direction, x normalizes to zero and the matrix degenerates.
D3DXMATRIX* D3DXMatrixLookAtLH(D3DXMATRIX* out, const D3DXVECTOR3* eye, const D3DXVECTOR3* at,
                               const D3DXVECTOR3* up) {
  D3DXVECTOR3 z, x, y;
  D3DXVECTOR3 d = *at - *eye;
  D3DXVec3Normalize(&z, &d);
  D3DXVec3Cross(&x, up, &z);
  D3DXVec3Normalize(&x, &x);
  D3DXVec3Cross(&y, &z, &x);
  *out = D3DXMATRIX(x.x, y.x, z.x, 0,  //
                    x.y, y.y, z.y, 0,  //
                    x.z, y.z, z.z, 0,  //
                    -D3DXVec3Dot(&x, eye), -D3DXVec3Dot(&y, eye), -D3DXVec3Dot(&z, eye), 1);
  return out;
}

// ys = cot(fovy/2). For example, fovy = π/2 gives ys = 1, and aspect 2 then gives xs = 0.5. The 1
// at _34 copies view z into w. After the divide, z = zn maps to 0 and z = zf maps to q(zf − zn)/zf
// = 1.
D3DXMATRIX* D3DXMatrixPerspectiveFovLH(D3DXMATRIX* out, float fovy, float aspect, float zn, float zf) {
  float ys = 1.0f / std::tan(fovy * 0.5f);
  float xs = ys / aspect;
  float q = zf / (zf - zn);
  *out = D3DXMATRIX(xs, 0, 0, 0, 0, ys, 0, 0, 0, 0, q, 1, 0, 0, -zn * q, 0);
  return out;
}

// Maps x in [−w/2, w/2] and y in [−h/2, h/2] to [−1, 1], and z in [zn, zf] to [0, 1]. Check: z =
// zn gives zn/(zf − zn) + zn/(zn − zf) = 0.
D3DXMATRIX* D3DXMatrixOrthoLH(D3DXMATRIX* out, float w, float h, float zn, float zf) {
  *out = D3DXMATRIX(2 / w, 0, 0, 0, 0, 2 / h, 0, 0, 0, 0, 1 / (zf - zn), 0, 0, 0, zn / (zn - zf), 1);
  return out;
}

// Each scale is the length of one of the first three rows. Translation is written before the
// zero-scale check, so it is filled in even when the call fails.
HRESULT D3DXMatrixDecompose(D3DXVECTOR3* outScale, D3DXQUATERNION* outRotation, D3DXVECTOR3* outTranslation,
                            const D3DXMATRIX* m) {
  D3DXVECTOR3 r0(m->_11, m->_12, m->_13), r1(m->_21, m->_22, m->_23), r2(m->_31, m->_32, m->_33);
  D3DXVECTOR3 s(D3DXVec3Length(&r0), D3DXVec3Length(&r1), D3DXVec3Length(&r2));
  if (outTranslation) *outTranslation = D3DXVECTOR3(m->_41, m->_42, m->_43);
  if (s.x == 0 || s.y == 0 || s.z == 0) return D3DERR_INVALIDCALL;
  // A mirrored matrix keeps its sign in the x scale.
  D3DXVECTOR3 c;
  D3DXVec3Cross(&c, &r0, &r1);
  // The triple product (r0 × r1)·r2 is negative only for a reflection. Moving that sign into x
  // leaves a proper rotation once the rows are divided.
  if (D3DXVec3Dot(&c, &r2) < 0) s.x = -s.x;
  if (outScale) *outScale = s;
  // Dividing each row by its signed scale leaves the pure rotation block for the quaternion
  // conversion.
  D3DXMATRIX rot(r0.x / s.x, r0.y / s.x, r0.z / s.x, 0, r1.x / s.y, r1.y / s.y, r1.z / s.y, 0, r2.x / s.z,
                 r2.y / s.z, r2.z / s.z, 0, 0, 0, 0, 1);
  if (outRotation) D3DXQuaternionRotationMatrix(outRotation, &rot);
  return D3D_OK;
}

D3DXQUATERNION* D3DXQuaternionIdentity(D3DXQUATERNION* out) {
  *out = D3DXQUATERNION(0, 0, 0, 1);
  return out;
}

// A zero quaternion stays all zeros rather than becoming the identity.
D3DXQUATERNION* D3DXQuaternionNormalize(D3DXQUATERNION* out, const D3DXQUATERNION* q) {
  float len = std::sqrt(D3DXQuaternionDot(q, q));
  *out = len > 0 ? *q * (1.0f / len) : D3DXQUATERNION(0, 0, 0, 0);
  return out;
}

// The product applies a first, then b, matching the matrix product of their rotations.
D3DXQUATERNION* D3DXQuaternionMultiply(D3DXQUATERNION* out, const D3DXQUATERNION* a, const D3DXQUATERNION* b) {
  // The operands are swapped so that r is the Hamilton product b·a. Under the row-vector
  // convention this means a's rotation applies first.
  const D3DXQUATERNION& p = *b;
  const D3DXQUATERNION& q = *a;
  D3DXQUATERNION r(p.w * q.x + p.x * q.w + p.y * q.z - p.z * q.y, p.w * q.y - p.x * q.z + p.y * q.w + p.z * q.x,
                   p.w * q.z + p.x * q.y - p.y * q.x + p.z * q.w, p.w * q.w - p.x * q.x - p.y * q.y - p.z * q.z);
  *out = r;
  return out;
}

// Uses half angles. For example, angle π gives w = 0 and xyz equal to the normalized axis.
D3DXQUATERNION* D3DXQuaternionRotationAxis(D3DXQUATERNION* out, const D3DXVECTOR3* axis, float angle) {
  D3DXVECTOR3 v;
  D3DXVec3Normalize(&v, axis);
  float s = std::sin(angle * 0.5f);
  *out = D3DXQUATERNION(v.x * s, v.y * s, v.z * s, std::cos(angle * 0.5f));
  return out;
}

// The branch is chosen by the largest of the trace, _11, _22 and _33, which keeps s well away from
// zero before dividing. For the identity matrix the trace is 3, so s = 4, w = 1, and x, y and z
// are 0.
D3DXQUATERNION* D3DXQuaternionRotationMatrix(D3DXQUATERNION* out, const D3DXMATRIX* m) {
  float trace = m->_11 + m->_22 + m->_33;
  D3DXQUATERNION q;
  if (trace > 0) {
    float s = std::sqrt(trace + 1.0f) * 2.0f;
    q.w = 0.25f * s;
    q.x = (m->_23 - m->_32) / s;
    q.y = (m->_31 - m->_13) / s;
    q.z = (m->_12 - m->_21) / s;
  } else if (m->_11 > m->_22 && m->_11 > m->_33) {
    float s = std::sqrt(1.0f + m->_11 - m->_22 - m->_33) * 2.0f;
    q.w = (m->_23 - m->_32) / s;
    q.x = 0.25f * s;
    q.y = (m->_12 + m->_21) / s;
    q.z = (m->_31 + m->_13) / s;
  } else if (m->_22 > m->_33) {
    float s = std::sqrt(1.0f + m->_22 - m->_11 - m->_33) * 2.0f;
    q.w = (m->_31 - m->_13) / s;
    q.x = (m->_12 + m->_21) / s;
    q.y = 0.25f * s;
    q.z = (m->_23 + m->_32) / s;
  } else {
    float s = std::sqrt(1.0f + m->_33 - m->_11 - m->_22) * 2.0f;
    q.w = (m->_12 - m->_21) / s;
    q.x = (m->_31 + m->_13) / s;
    q.y = (m->_23 + m->_32) / s;
    q.z = 0.25f * s;
  }
  *out = q;
  return out;
}

D3DXQUATERNION* D3DXQuaternionSlerp(D3DXQUATERNION* out, const D3DXQUATERNION* a, const D3DXQUATERNION* b,
                                    float t) {
  float dot = D3DXQuaternionDot(a, b);
  D3DXQUATERNION end = *b;
  // q and −q are the same rotation. Negating end when the dot product is negative makes the blend
  // take the shorter arc.
  if (dot < 0) {
    dot = -dot;
    end = end * -1.0f;
  }
  float wa, wb;
  // Nearly parallel quaternions use linear weights, which avoids dividing by a sin θ close to
  // zero.
  if (dot > 0.9995f) {
    wa = 1 - t;
    wb = t;
  } else {
    float theta = std::acos(dot);
    float sinTheta = std::sin(theta);
    wa = std::sin((1 - t) * theta) / sinTheta;
    wb = std::sin(t * theta) / sinTheta;
  }
  *out = *a * wa + end * wb;
  return out;
}

// t = 0 gives a and t = 1 gives b. t is not clamped, so values outside [0, 1] extrapolate.
D3DXCOLOR* D3DXColorLerp(D3DXCOLOR* out, const D3DXCOLOR* a, const D3DXCOLOR* b, float t) {
  *out = *a + (*b - *a) * t;
  return out;
}

// Multiplies component by component, alpha included.
D3DXCOLOR* D3DXColorModulate(D3DXCOLOR* out, const D3DXCOLOR* a, const D3DXCOLOR* b) {
  *out = D3DXCOLOR(a->r * b->r, a->g * b->g, a->b * b->b, a->a * b->a);
  return out;
}
