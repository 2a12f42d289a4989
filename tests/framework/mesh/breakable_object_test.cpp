// Breakable meshes: every triangle a rigid piece that spins about its centre and flies along its
// first vertex's disturbed normal, in proportion to the time.
#include <cstdlib>
#include <string>
#include <vector>

#include "framework/graphics/mesh/breakable_object.h"
#include "framework/mesh/mesh_fixture.h"

namespace {

// Two triangles and one whose corners coincide, each with its own three vertices.
const char* kPieces = R"(xof 0303txt 0032
Frame Debris { Mesh {
 9; 0;0;0;, 0;1;0;, 1;0;0;,  2;0;0;, 2;1;0;, 3;0;1;,  5;5;5;, 5;5;5;, 5;5;5;;
 3; 3;0,1,2;, 3;3,4,5;, 3;6,7,8;;
 MeshNormals { 2; 0;0;-1;, 0;1;0;; 3; 3;0,0,0;, 3;0,0,0;, 3;1,1,1;; }
 MeshMaterialList { 1; 1; 0;; Material { 1;1;1;1;; 0; 0;0;0;; 0;0;0;; } } } })";

float Offset() { return static_cast<float>(rand()) / 32767.0f - 0.5f; }

std::vector<float> Positions(CD3DXBreakableObject& object) {
  ID3DXMesh* mesh = object.GetRoot()->pMeshContainer->MeshData.pMesh;
  float* v = nullptr;
  mesh->LockVertexBuffer(D3DLOCK_READONLY, reinterpret_cast<void**>(&v));
  std::vector<float> out;
  for (DWORD i = 0; i < mesh->GetNumVertices(); ++i) out.insert(out.end(), v + i * 6, v + i * 6 + 3);
  mesh->UnlockVertexBuffer();
  return out;
}

TEST_F(MeshFixture, BreakablePiecesAtTimeZeroAndTen) {
  const float loaded[9][3] = {{0, 0, 0}, {0, 1, 0}, {1, 0, 0}, {2, 0, 0}, {2, 1, 0},
                              {3, 0, 1}, {5, 5, 5}, {5, 5, 5}, {5, 5, 5}};
  const float normals[9][3] = {{0, 0, -1}, {0, 0, -1}, {0, 0, -1}, {0, 0, -1}, {0, 0, -1},
                               {0, 0, -1}, {0, 1, 0},  {0, 1, 0},  {0, 1, 0}};
  srand(7);
  CD3DXBreakableObject object(0.05f, 0.4f);
  object.Load(Write("debris.x", kPieces).c_str());

  // The same draws, in the same order: three for the normal, three for the axis, per vertex.
  srand(7);
  D3DXVECTOR3 disturbed[9], axis[9];
  for (int i = 0; i < 9; ++i) {
    disturbed[i] = D3DXVECTOR3(normals[i][0], normals[i][1], normals[i][2]);
    disturbed[i].x += Offset();
    disturbed[i].y += Offset();
    disturbed[i].z += Offset();
    axis[i].x = Offset();
    axis[i].y = Offset();
    axis[i].z = Offset();
    D3DXVec3Normalize(&axis[i], &axis[i]);
  }

  object.SetTime(0.0);
  object.Update();
  std::vector<float> at0 = Positions(object);
  for (int i = 0; i < 9; ++i)
    for (int c = 0; c < 3; ++c) EXPECT_FLOAT_EQ(at0[i * 3 + c], loaded[i][c]) << i;

  object.SetTime(10.0);
  object.Update();
  std::vector<float> at10 = Positions(object);
  for (int k = 0; k < 3; ++k) {
    D3DXVECTOR3 p[3];
    for (int i = 0; i < 3; ++i) p[i] = D3DXVECTOR3(loaded[k * 3 + i][0], loaded[k * 3 + i][1], loaded[k * 3 + i][2]);
    const D3DXVECTOR3 centre = (p[2] + p[1] + p[0]) * 0.33333334f;
    D3DXMATRIX r;
    D3DXMatrixRotationAxis(&r, &axis[k * 3], 4.0f);  // 10 × 0.4 radians
    const D3DXVECTOR3 move = disturbed[k * 3] * 0.5f;  // 10 × 0.05 along the disturbed normal
    for (int i = 0; i < 3; ++i) {
      const D3DXVECTOR3 d = p[i] - centre;
      // The offset turned as a column vector.
      const D3DXVECTOR3 turned(r._11 * d.x + r._12 * d.y + r._13 * d.z, r._21 * d.x + r._22 * d.y + r._23 * d.z,
                               r._31 * d.x + r._32 * d.y + r._33 * d.z);
      const D3DXVECTOR3 expect = centre + turned + move;
      const float* got = &at10[(k * 3 + i) * 3];
      EXPECT_NEAR(got[0], expect.x, 1e-5) << k << "/" << i;
      EXPECT_NEAR(got[1], expect.y, 1e-5) << k << "/" << i;
      EXPECT_NEAR(got[2], expect.z, 1e-5) << k << "/" << i;
    }
  }
  // The coinciding triangle stays a point that moved along its normal.
  EXPECT_NEAR(at10[18], 5.0f + disturbed[6].x * 0.5f, 1e-5);
  EXPECT_NEAR(at10[19], 5.0f + disturbed[6].y * 0.5f, 1e-5);
  EXPECT_EQ(at10[18], at10[21]);
  EXPECT_EQ(at10[19], at10[25]);

  // The same time again gives the same positions; going back restores the rest positions.
  object.Update();
  EXPECT_EQ(Positions(object), at10);
  object.SetTime(0.0);
  object.Update();
  EXPECT_EQ(Positions(object), at0);
}

TEST_F(MeshFixture, BreakableRefusesMeshesItCannotRead) {
  const std::string textured = R"(xof 0303txt 0032
Frame F { Mesh { 3; 0;0;0;, 0;1;0;, 1;0;0;; 1; 3;0,1,2;;
 MeshNormals { 1; 0;0;-1;; 1; 3;0,0,0;; } MeshTextureCoords { 3; 0;0;, 0;1;, 1;0;; } } })";
  const std::string shared = R"(xof 0303txt 0032
Frame F { Mesh { 4; 0;0;0;, 0;1;0;, 1;0;0;, 1;1;0;; 2; 3;0,1,2;, 3;2,1,3;; MeshNormals { 1; 0;0;-1;; 2; 3;0,0,0;, 3;0,0,0;; } } })";
  for (const std::string& text : {textured, shared}) {
    std::string path = Write("unreadable.x", text);
    CD3DXBreakableObject object(0.05f, 0.4f);
    try {
      object.Load(path.c_str());
      ADD_FAILURE() << text;
    } catch (const char* message) {
      EXPECT_EQ(std::string(message), "Failed CD3DXBreakableObject::Load " + path);
    }
  }
}

}  // namespace
