// The mesh object: subsets drawn through the device, clones, normals, bounding spheres.
#include <gtest/gtest.h>

#include <cstring>

#include "compat/d3dx9_mesh/fake_device.h"

namespace {

// Two triangles: face 0 attribute 2, face 1 attribute 0.
ID3DXMesh* MakeMesh(FakeDevice& device) {
  ID3DXMesh* mesh = nullptr;
  // Four vertices and no 32-bit flag, so the index buffer holds 16-bit WORD values.
  EXPECT_EQ(D3DXCreateMeshFVF(2, 4, D3DXMESH_MANAGED, D3DFVF_XYZ, &device, &mesh), D3D_OK);
  float* v = nullptr;
  mesh->LockVertexBuffer(0, reinterpret_cast<void**>(&v));
  // The vertices are (0,0,0), (0,1,0), (1,0,0) and (5,5,5). Face 0 is 3,0,1 and face 1 is 0,1,2.
  const float pos[] = {0, 0, 0, 0, 1, 0, 1, 0, 0, 5, 5, 5};
  std::memcpy(v, pos, sizeof(pos));
  mesh->UnlockVertexBuffer();
  WORD* idx = nullptr;
  mesh->LockIndexBuffer(0, reinterpret_cast<void**>(&idx));
  const WORD ind[] = {3, 0, 1, 0, 1, 2};
  std::memcpy(idx, ind, sizeof(ind));
  mesh->UnlockIndexBuffer();
  DWORD* attr = nullptr;
  mesh->LockAttributeBuffer(0, &attr);
  attr[0] = 2;
  attr[1] = 0;
  mesh->UnlockAttributeBuffer();
  return mesh;
}

TEST(Mesh, DrawSubsetDrawsTheFacesOfOneAttribute) {
  FakeDevice device;
  ID3DXMesh* mesh = MakeMesh(device);
  // The second pass draws after OptimizeInplace has sorted and compacted the mesh. Each subset
  // must still draw the same triangles.
  for (int pass = 0; pass < 2; ++pass) {  // before and after sorting
    device.draws.clear();
    EXPECT_EQ(mesh->DrawSubset(2), D3D_OK);
    EXPECT_EQ(mesh->DrawSubset(1), D3D_OK);  // no faces: nothing drawn
    EXPECT_EQ(mesh->DrawSubset(0), D3D_OK);
    // Only subsets 2 and 0 have faces, so only two draws are recorded, in the order the subsets
    // were asked for.
    ASSERT_EQ(device.draws.size(), 2u);
    EXPECT_EQ(device.draws[0].fvf, static_cast<DWORD>(D3DFVF_XYZ));
    EXPECT_EQ(device.draws[0].primitives, 1u);
    EXPECT_FLOAT_EQ(device.draws[0].verts[0][0], 5.0f);  // face 0 starts at (5, 5, 5)
    EXPECT_FLOAT_EQ(device.draws[1].verts[2][0], 1.0f);  // face 1 ends at (1, 0, 0)
    mesh->OptimizeInplace(D3DXMESHOPT_ATTRSORT | D3DXMESHOPT_COMPACT | D3DXMESHOPT_VERTEXCACHE, nullptr, nullptr,
                          nullptr, nullptr);
  }
  DWORD n = 0;
  mesh->GetAttributeTable(nullptr, &n);
  // One range each for attributes 0 and 2. Attribute 1 has no faces and gets no range.
  EXPECT_EQ(n, 2u);
  mesh->Release();
  // Releasing the mesh must return every reference it took on the device.
  EXPECT_EQ(device.refs, 1u);
}

TEST(Mesh, CloneAddsZeroNormalsThatComputeNormalsFills) {
  FakeDevice device;
  ID3DXMesh* mesh = MakeMesh(device);
  ID3DXMesh* clone = nullptr;
  ASSERT_EQ(mesh->CloneMeshFVF(mesh->GetOptions(), mesh->GetFVF() | D3DFVF_NORMAL, &device, &clone), D3D_OK);
  // Twelve bytes of position plus twelve bytes of normal.
  EXPECT_EQ(clone->GetNumBytesPerVertex(), 24u);
  EXPECT_EQ(clone->GetNumFaces(), 2u);
  float* v = nullptr;
  clone->LockVertexBuffer(D3DLOCK_READONLY, reinterpret_cast<void**>(&v));
  // Each vertex is 6 floats, so vertex 1 starts at index 6. Index 7 is its y, which is 1.
  EXPECT_FLOAT_EQ(v[6 + 1], 1.0f);  // vertex 1's position kept
  EXPECT_FLOAT_EQ(v[6 + 5], 0.0f);  // new normal zero
  clone->UnlockVertexBuffer();
  ASSERT_EQ(D3DXComputeNormals(clone, nullptr), D3D_OK);
  clone->LockVertexBuffer(D3DLOCK_READONLY, reinterpret_cast<void**>(&v));
  // Vertex 2 belongs only to face 1, (0,0,0) (0,1,0) (1,0,0): clockwise from -z.
  EXPECT_FLOAT_EQ(v[12 + 3], 0.0f);
  EXPECT_FLOAT_EQ(v[12 + 5], -1.0f);
  clone->UnlockVertexBuffer();
  clone->Release();
  mesh->Release();
}

TEST(Mesh, BoundingSphereIsMeanCentreAndFarthestDistance) {
  // The stride is 24 bytes, and the trailing 9s must be skipped.
  const float v[][6] = {{0, 0, 0, 9, 9, 9}, {2, 0, 0, 9, 9, 9}, {1, 3, 0, 9, 9, 9}};
  D3DXVECTOR3 c;
  float r = 0;
  ASSERT_EQ(D3DXComputeBoundingSphere(reinterpret_cast<const D3DXVECTOR3*>(v), 3, 24, &c, &r), D3D_OK);
  EXPECT_FLOAT_EQ(c.x, 1.0f);
  EXPECT_FLOAT_EQ(c.y, 1.0f);
  // The mean of the three points is (1,1,0). The first two lie about 1.414 from it and (1,3,0)
  // lies 2 from it, so the radius is 2.
  EXPECT_FLOAT_EQ(r, 2.0f);
  // 12 for position, 12 for the normal and 8 for one set of two texture coordinates.
  EXPECT_EQ(D3DXGetFVFVertexSize(D3DFVF_XYZ | D3DFVF_NORMAL | D3DFVF_TEX1), 32u);
}

TEST(Mesh, SphereHasOutwardNormalsAndRadius) {
  FakeDevice device;
  ID3DXMesh* sphere = nullptr;
  ASSERT_EQ(D3DXCreateSphere(&device, 1.0f, 12, 6, &sphere, nullptr), D3D_OK);
  // 12 slices and 6 stacks give 5 rings of 12 vertices plus 2 poles, which is 62. Each
  // ring-to-ring or pole band has 12 × 2 triangles, which is 120.
  EXPECT_EQ(sphere->GetNumVertices(), 2u + 5u * 12u);
  EXPECT_EQ(sphere->GetNumFaces(), 2u * 12u * 5u);
  float* v = nullptr;
  sphere->LockVertexBuffer(D3DLOCK_READONLY, reinterpret_cast<void**>(&v));
  for (DWORD i = 0; i < sphere->GetNumVertices(); ++i) {
    const float* p = v + i * 6;
    // Each position lies on the unit sphere. A dot product of 1 with a unit normal means the
    // normal equals the position.
    EXPECT_NEAR(p[0] * p[0] + p[1] * p[1] + p[2] * p[2], 1.0f, 1e-5);
    EXPECT_NEAR(p[0] * p[3] + p[1] * p[4] + p[2] * p[5], 1.0f, 1e-5);
  }
  sphere->UnlockVertexBuffer();
  // Faces are clockwise seen from outside, so computed normals point outwards too.
  ID3DXMesh* copy = nullptr;
  sphere->CloneMeshFVF(0, D3DFVF_XYZ | D3DFVF_NORMAL, &device, &copy);
  D3DXComputeNormals(copy, nullptr);
  copy->LockVertexBuffer(D3DLOCK_READONLY, reinterpret_cast<void**>(&v));
  for (DWORD i = 0; i < copy->GetNumVertices(); ++i) {
    const float* p = v + i * 6;
    // Computed normals average face normals, so the test allows for them to fall short of 1 while
    // still pointing outward.
    EXPECT_GT(p[0] * p[3] + p[1] * p[4] + p[2] * p[5], 0.9f);
  }
  copy->UnlockVertexBuffer();
  copy->Release();
  sphere->Release();
}

}  // namespace
