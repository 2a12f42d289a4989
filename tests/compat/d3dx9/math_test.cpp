// The utility math against the element layouts the game relies on (row vectors, left-handed).
#include <gtest/gtest.h>

#include <cmath>

#include <d3dx9.h>

namespace {

// Compares element by element with a tolerance of 1e-5 and reports the indices of any element that
// differs.
void ExpectMatrixNear(const D3DXMATRIX& a, const D3DXMATRIX& b, const char* what) {
  for (int i = 0; i < 4; ++i)
    for (int j = 0; j < 4; ++j) EXPECT_NEAR(a.m[i][j], b.m[i][j], 1e-5f) << what << " [" << i << "][" << j << "]";
}

TEST(D3DXMath, RotationsHaveTheDocumentedLayouts) {
  // With row vectors, RotationX sends +y (0,1,0) to its second row (0,c,s), which is why s sits at
  // [1][2] and -s at [2][1].
  const float a = 0.7f, c = std::cos(a), s = std::sin(a);
  D3DXMATRIX m;
  ExpectMatrixNear(*D3DXMatrixRotationX(&m, a), D3DXMATRIX(1, 0, 0, 0, 0, c, s, 0, 0, -s, c, 0, 0, 0, 0, 1), "X");
  ExpectMatrixNear(*D3DXMatrixRotationY(&m, a), D3DXMATRIX(c, 0, -s, 0, 0, 1, 0, 0, s, 0, c, 0, 0, 0, 0, 1), "Y");
  ExpectMatrixNear(*D3DXMatrixRotationZ(&m, a), D3DXMATRIX(c, s, 0, 0, -s, c, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1), "Z");
  // The axis form agrees with the three for the coordinate axes, whatever the axis length.
  struct Axis { D3DXVECTOR3 v; D3DXMATRIX* (*f)(D3DXMATRIX*, float); const char* name; };
  // The axes have lengths 2, 1 and 0.5, so the match shows that RotationAxis normalises its axis.
  for (const Axis& ax : {Axis{{2, 0, 0}, D3DXMatrixRotationX, "x"}, Axis{{0, 1, 0}, D3DXMatrixRotationY, "y"},
                         Axis{{0, 0, 0.5f}, D3DXMatrixRotationZ, "z"}}) {
    D3DXMATRIX byAxis, byName;
    D3DXMatrixRotationAxis(&byAxis, &ax.v, a);
    ExpectMatrixNear(byAxis, *ax.f(&byName, a), ax.name);
  }
}

TEST(D3DXMath, HeadingFacesSinCos) {
  // RotationY(h) takes +z to (sin h, 0, cos h).
  for (float h : {0.0f, 0.5f, 1.5707964f, 3.0f}) {
    D3DXMATRIX r;
    D3DXMatrixRotationY(&r, h);
    D3DXVECTOR3 z(0, 0, 1), out;
    // TransformNormal ignores translation and takes +z to the third row of RotationY, (s,0,c); for
    // h near π/2 that is about (1,0,0).
    D3DXVec3TransformNormal(&out, &z, &r);
    EXPECT_NEAR(out.x, std::sin(h), 1e-6f);
    EXPECT_NEAR(out.z, std::cos(h), 1e-6f);
  }
}

TEST(D3DXMath, ProductAppliesTheLeftMatrixFirst) {
  D3DXMATRIX s, t, st, ts;
  D3DXMatrixScaling(&s, 2, 2, 2);
  D3DXMatrixTranslation(&t, 1, 0, 0);
  // Multiply(s,t) is s*t, so p*s*t scales first: 1*2+1 = 3, while t*s gives (1+1)*2 = 4.
  D3DXMatrixMultiply(&st, &s, &t);
  ts = t * s;
  D3DXVECTOR3 p(1, 0, 0), a, b;
  D3DXVec3TransformCoord(&a, &p, &st);
  D3DXVec3TransformCoord(&b, &p, &ts);
  EXPECT_FLOAT_EQ(a.x, 3.0f);  // scale, then move
  EXPECT_FLOAT_EQ(b.x, 4.0f);  // move, then scale
  // Squaring st scales by 2*2 = 4 and moves by 1*2+1 = 3.
  D3DXMatrixMultiply(&st, &st, &st);  // output may alias an input
  EXPECT_FLOAT_EQ(st._11, 4.0f);
  EXPECT_FLOAT_EQ(st._41, 3.0f);
}

TEST(D3DXMath, LookAtAndPerspectiveLayouts) {
  D3DXVECTOR3 eye(0, 3, -3), at(0, 0, 0), up(0, 1, 0);
  D3DXMATRIX v;
  D3DXMatrixLookAtLH(&v, &eye, &at, &up);
  // The point looked at lies on +z in view space at the eye's distance.
  D3DXVECTOR3 p;
  D3DXVec3TransformCoord(&p, &at, &v);
  EXPECT_NEAR(p.x, 0, 1e-5f);
  EXPECT_NEAR(p.y, 0, 1e-5f);
  EXPECT_NEAR(p.z, std::sqrt(18.0f), 1e-5f);
  const float r = std::sqrt(0.5f);
  // The view direction is (0,-1,1)/√2, which gives the √0.5 entries, and the origin ends √18 ≈
  // 4.24 ahead of the eye.
  ExpectMatrixNear(v, D3DXMATRIX(1, 0, 0, 0, 0, r, -r, 0, 0, r, r, 0, 0, 0, std::sqrt(18.0f), 1), "view");

  D3DXMATRIX proj;
  D3DXMatrixPerspectiveFovLH(&proj, 0.78539819f, 4.0f / 3.0f, 1.0f, 500.0f);
  // ys is cot(fov/2); x is scaled by ys/aspect = ys*0.75; q = zf/(zf-zn) = 500/499; the last row
  // holds -zn*q.
  float ys = 1.0f / std::tan(0.78539819f / 2), q = 500.0f / 499.0f;
  ExpectMatrixNear(proj, D3DXMATRIX(ys * 0.75f, 0, 0, 0, 0, ys, 0, 0, 0, 0, q, 1, 0, 0, -q, 0), "projection");
  // Near maps to depth 0 and far to depth 1.
  D3DXVECTOR3 nearPoint(0, 0, 1), farPoint(0, 0, 500), out;
  // At z=1, depth is (q-q)/1 = 0; at z=500 it is (500q-q)/500 = 499q/500 = 1.
  EXPECT_NEAR(D3DXVec3TransformCoord(&out, &nearPoint, &proj)->z, 0.0f, 1e-6f);
  EXPECT_NEAR(D3DXVec3TransformCoord(&out, &farPoint, &proj)->z, 1.0f, 1e-6f);
}

TEST(D3DXMath, InverseQuaternionAndDecompose) {
  D3DXMATRIX r, t, m, inv, id;
  D3DXVECTOR3 axis(1, 2, 3);
  D3DXMatrixRotationAxis(&r, &axis, 0.8f);
  D3DXMatrixTranslation(&t, 4, 5, 6);
  m = r * t;
  ASSERT_NE(D3DXMatrixInverse(&inv, nullptr, &m), nullptr);
  ExpectMatrixNear(m * inv, *D3DXMatrixIdentity(&id), "m × inverse");
  D3DXMATRIX zero;
  EXPECT_EQ(D3DXMatrixInverse(&inv, nullptr, &zero), nullptr);

  D3DXQUATERNION q;
  D3DXQuaternionRotationAxis(&q, &axis, 0.8f);
  D3DXMATRIX fromQ;
  ExpectMatrixNear(*D3DXMatrixRotationQuaternion(&fromQ, &q), r, "quaternion");
  D3DXVECTOR3 scale, move;
  D3DXQUATERNION rot;
  D3DXMATRIX s;
  D3DXMatrixScaling(&s, 2, 3, 4);
  // Scale, then rotate, then translate, so Decompose should give the scale (2,3,4) and the move
  // (4,5,6).
  D3DXMATRIX srt = s * r * t;
  ASSERT_EQ(D3DXMatrixDecompose(&scale, &rot, &move, &srt), D3D_OK);
  EXPECT_NEAR(scale.y, 3, 1e-5f);
  EXPECT_NEAR(move.z, 6, 1e-5f);
  // Absolute value because q and -q give the same rotation.
  EXPECT_NEAR(std::fabs(D3DXQuaternionDot(&rot, &q)), 1.0f, 1e-5f);
  // Halfway between identity and q is half the angle.
  D3DXQUATERNION idq, half, want;
  D3DXQuaternionIdentity(&idq);
  D3DXQuaternionSlerp(&half, &idq, &q, 0.5f);
  D3DXQuaternionRotationAxis(&want, &axis, 0.4f);
  EXPECT_NEAR(D3DXQuaternionDot(&half, &want), 1.0f, 1e-5f);
}

TEST(D3DXMath, ColourConversions) {
  // ARGB packing: alpha 0x80 is 128/255 and red 0xFF is 1.
  D3DXCOLOR c(0x80FF4000u);
  EXPECT_FLOAT_EQ(c.r, 1.0f);
  EXPECT_NEAR(c.a, 128 / 255.0f, 1e-6f);
  EXPECT_EQ(static_cast<DWORD>(c), 0x80FF4000u);
  // Red 2 clamps to FF, green -1 to 00, blue 0.5 rounds to 80, and alpha 1 gives FF, read in ARGB
  // order.
  EXPECT_EQ(static_cast<DWORD>(D3DXCOLOR(2.0f, -1.0f, 0.5f, 1.0f)), 0xFFFF0080u);  // clamped
}

}  // namespace
