// Triangle building, vertex splitting, attribute sorting and compaction on plain mesh data.
#include "compat/d3dx9/mesh/mesh_data.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

namespace {

using namespace compat::meshdata;
using compat::xfile::Parse;

// A four-sided polygon is fanned from its first corner. Corners 0 and 1 use normal 0, and corners
// 2 and 3 use normal 1. Each position meets only one normal, so the vertices stay at 4 and origin
// is the identity.
TEST(MeshData, PolygonsBecomeFansAndVerticesSplitByNormal) {
  auto f = Parse(R"(xof 0303txt 0032
Mesh Quad { 4; 0;0;0;, 1;0;0;, 1;1;0;, 0;1;0;; 1; 4;0,1,2,3;;
 MeshNormals { 2; 0;0;-1;, 0;0;1;; 1; 4;0,0,1,1;; } })");
  std::vector<std::uint32_t> origin;
  MeshData m = BuildFromFile(f.frames[0].meshes[0], &origin);
  EXPECT_EQ(m.fvf, kFvfXyz | kFvfNormal);
  // Three floats of position and three floats of normal.
  EXPECT_EQ(m.stride, 24u);
  ASSERT_EQ(m.NumFaces(), 2u);
  EXPECT_EQ(m.indices, (std::vector<std::uint32_t>{0, 1, 2, 0, 2, 3}));
  EXPECT_EQ(origin, (std::vector<std::uint32_t>{0, 1, 2, 3}));
  // Position 0 used once with normal 0 and once more with normal 0: no split here; a position
  // used with two normals splits.
  auto g = Parse(R"(xof 0303txt 0032
Mesh Two { 3; 0;0;0;, 1;0;0;, 0;1;0;; 2; 3;0,1,2;, 3;0,2,1;;
 MeshNormals { 2; 0;0;-1;, 0;0;1;; 2; 3;0,0,0;, 3;1,1,1;; } })");
  MeshData two = BuildFromFile(g.frames[0].meshes[0], &origin);
  // Face 0 uses normal 0 everywhere and face 1 uses normal 1 everywhere. Each of the 3 positions
  // therefore meets two normals and becomes two vertices.
  EXPECT_EQ(two.NumVertices(), 6u);
  // The whole vector is expected to be replaced, not appended to. Copies are added in the order
  // face 1 meets positions 0, 2 and 1.
  EXPECT_EQ(origin, (std::vector<std::uint32_t>{0, 1, 2, 0, 2, 1}));
  // Vertex 3 starts at byte 72, and its normal at 12 bytes further in. z equal to 1 means vertex 3
  // is position 0 split off for normal 1.
  EXPECT_FLOAT_EQ(reinterpret_cast<const float*>(&two.vertices[3 * 24 + 12])[2], 1.0f);
}

TEST(MeshData, AttributeSortKeepsFaceOrderAndSeparateTriangles) {
  // Three separate triangles with materials 1, 0, 1: sorted stably to 0, 1, 1 and each keeps
  // its own three consecutive vertices.
  auto f = Parse(R"(xof 0303txt 0032
Mesh T { 9; 0;0;0;,1;0;0;,0;1;0;, 2;0;0;,3;0;0;,2;1;0;, 4;0;0;,5;0;0;,4;1;0;;
 3; 3;0,1,2;, 3;3,4,5;, 3;6,7,8;;
 MeshMaterialList { 2; 3; 1,0,1;;
  Material { 1;0;0;1;; 0; 0;0;0;; 0;0;0;; } Material { 0;1;0;1;; 0; 0;0;0;; 0;0;0;; } } })");
  std::vector<std::uint32_t> origin;
  MeshData m = BuildFromFile(f.frames[0].meshes[0], &origin);
  EXPECT_EQ(m.attributes, (std::vector<std::uint32_t>{0, 1, 1}));
  EXPECT_EQ(m.indices, (std::vector<std::uint32_t>{0, 1, 2, 3, 4, 5, 6, 7, 8}));
  // Face 1 moves to the front. Each face's vertices are renumbered in the new face order, so
  // origin lists old vertex numbers in that order.
  EXPECT_EQ(origin, (std::vector<std::uint32_t>{3, 4, 5, 0, 1, 2, 6, 7, 8}));
  ASSERT_EQ(m.table.size(), 2u);
  EXPECT_EQ(m.table[0].attribId, 0u);
  EXPECT_EQ(m.table[0].faceCount, 1u);
  EXPECT_EQ(m.table[0].vertexCount, 3u);
  EXPECT_EQ(m.table[1].attribId, 1u);
  // The attribute 1 range covers faces 1 and 2 and vertices 3 to 8.
  EXPECT_EQ(m.table[1].faceStart, 1u);
  EXPECT_EQ(m.table[1].faceCount, 2u);
  EXPECT_EQ(m.table[1].vertexStart, 3u);
  EXPECT_EQ(m.table[1].vertexCount, 6u);
}

TEST(MeshData, CompactDropsUnusedVertices) {
  MeshData m;
  m.fvf = kFvfXyz;
  m.stride = 12;
  // The vertices are (0,0,0), (9,9,9), (1,0,0) and (0,1,0). Only the second one is unused.
  std::vector<float> pos = {0, 0, 0, 9, 9, 9, 1, 0, 0, 0, 1, 0};
  m.vertices.resize(pos.size() * 4);
  std::memcpy(m.vertices.data(), pos.data(), m.vertices.size());
  m.indices = {3, 0, 2};
  m.attributes = {0};
  std::vector<std::uint32_t> remap;
  Optimize(m, kOptCompact, &remap);
  EXPECT_EQ(m.NumVertices(), 3u);
  EXPECT_EQ(m.indices, (std::vector<std::uint32_t>{0, 1, 2}));
  // Vertices are kept in the order of first use, and remap gives the old number of each new
  // vertex: new 0 was old 3, new 1 was old 0, new 2 was old 2.
  EXPECT_EQ(remap, (std::vector<std::uint32_t>{3, 0, 2}));
  // The new vertex 0 is old vertex 3, (0,1,0).
  EXPECT_FLOAT_EQ(m.Position(0)[1], 1.0f);
}

TEST(MeshData, ComputedNormalsFaceTheClockwiseSide) {
  // Clockwise as seen from -z (the viewer of a left-handed view looking down +z).
  auto f = Parse("xof 0303txt 0032\nMesh T { 3; 0;0;0;, 0;1;0;, 1;0;0;; 1; 3;0,1,2;; }");
  // ConvertFvf adds the normal slot that ComputeNormals fills.
  MeshData m = ConvertFvf(BuildFromFile(f.frames[0].meshes[0], nullptr), kFvfXyz | kFvfNormal);
  ComputeNormals(m);
  // Vertex 0's normal starts after its 12 bytes of position. The cross product (0,1,0) × (1,0,0)
  // is (0,0,-1).
  const float* n = reinterpret_cast<const float*>(&m.vertices[12]);
  EXPECT_FLOAT_EQ(n[0], 0.0f);
  EXPECT_FLOAT_EQ(n[1], 0.0f);
  EXPECT_FLOAT_EQ(n[2], -1.0f);
}

TEST(MeshData, VertexSizes) {
  struct Case {
    std::uint32_t fvf, size;
  } cases[] = {{kFvfXyz, 12}, {kFvfXyz | kFvfNormal, 24}, {kFvfXyz | kFvfNormal | kFvfTex1, 32},
               {kFvfXyz | kFvfDiffuse | kFvfTex1, 24}, {kFvfXyzRhw | kFvfDiffuse | kFvfTex1, 28},
               {kFvfXyz | kFvfNormal | kFvfDiffuse, 28}, {kFvfXyz | kFvfTex1 | (1u << 16), 24}};
  // The value is printed in hex on failure, to match the flag bits.
  for (const Case& c : cases) EXPECT_EQ(FvfVertexSize(c.fvf), c.size) << std::hex << c.fvf;
}

}  // namespace
