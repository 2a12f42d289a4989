// The CPU-side content of a mesh: vertices in an FVF layout, three indices per triangle, one
// attribute per triangle and the attribute table. The mesh interface, the X-file loader and the
// geometry helpers all work on this; nothing here needs a device or a GL context, so meshes can be
// built on any thread.
#pragma once

#include <cstdint>
#include <vector>

#include "compat/d3dx9/mesh/x_file.h"

namespace compat::meshdata {

// Vertex format bits used by meshes (values of the platform's FVF codes).
constexpr std::uint32_t kFvfXyz = 0x002;
constexpr std::uint32_t kFvfXyzRhw = 0x004;
constexpr std::uint32_t kFvfPositionMask = 0x400E;
constexpr std::uint32_t kFvfNormal = 0x010;
constexpr std::uint32_t kFvfPSize = 0x020;
constexpr std::uint32_t kFvfDiffuse = 0x040;
constexpr std::uint32_t kFvfSpecular = 0x080;
constexpr std::uint32_t kFvfTexCountMask = 0xF00;
constexpr std::uint32_t kFvfTex1 = 0x100;

// Optimisation flags (values of the platform's mesh optimisation flags).
constexpr std::uint32_t kOptCompact = 0x01000000;
constexpr std::uint32_t kOptAttrSort = 0x02000000;
constexpr std::uint32_t kOptVertexCache = 0x04000000;

struct AttributeRange {
  std::uint32_t attribId = 0;
  std::uint32_t faceStart = 0;
  std::uint32_t faceCount = 0;
  std::uint32_t vertexStart = 0;
  std::uint32_t vertexCount = 0;
};

// Byte offsets of the elements of one vertex; -1 where the format has none.
struct Layout {
  std::uint32_t stride = 0;
  int position = -1;
  int normal = -1;
  int diffuse = -1;
  int tex0 = -1;
};

// Bytes per vertex of an FVF code (0 for a code this layer cannot lay out).
std::uint32_t FvfVertexSize(std::uint32_t fvf);
Layout LayoutOf(std::uint32_t fvf);

struct MeshData {
  std::uint32_t fvf = 0;
  std::uint32_t stride = 0;
  std::vector<std::uint8_t> vertices;
  std::vector<std::uint32_t> indices;     // 3 per face
  std::vector<std::uint32_t> attributes;  // 1 per face
  std::vector<AttributeRange> table;      // empty until sorted by attribute

  std::uint32_t NumVertices() const { return stride ? static_cast<std::uint32_t>(vertices.size() / stride) : 0; }
  std::uint32_t NumFaces() const { return static_cast<std::uint32_t>(attributes.size()); }
  float* Position(std::uint32_t v) { return reinterpret_cast<float*>(&vertices[v * stride]); }
  const float* Position(std::uint32_t v) const { return reinterpret_cast<const float*>(&vertices[v * stride]); }
};

// A mesh of the file as triangles: polygons become fans (0, i, i + 1); a vertex is made for each
// distinct pair of position and normal in the order of first use, so a file built as separate
// triangles keeps vertices 3k, 3k + 1, 3k + 2 for triangle k. `origin` receives, for each vertex,
// the index of the file position it came from (skin weights refer to those). The result is sorted
// by attribute and carries its attribute table.
MeshData BuildFromFile(const xfile::Mesh& mesh, std::vector<std::uint32_t>* origin);

// Copies the data into another vertex format: shared elements are copied, new ones are zero.
MeshData ConvertFvf(const MeshData& src, std::uint32_t fvf);

// In-place optimisation. kOptAttrSort sorts faces by attribute, keeping their order within an
// attribute, and builds the attribute table; kOptCompact drops vertices no face uses. Both
// renumber the vertices in the order the faces first use them. kOptVertexCache changes nothing
// more. `vertexRemap`, when given, receives the old index of every new vertex.
void Optimize(MeshData& mesh, std::uint32_t flags, std::vector<std::uint32_t>* vertexRemap = nullptr);

// Per-vertex normals: the normalised sum of the normals of the faces that use the vertex, with
// clockwise front faces. Does nothing without a normal element.
void ComputeNormals(MeshData& mesh);

// Adjacency: for each face edge (v0-v1, v1-v2, v2-v0) the face sharing it by position, or
// 0xFFFFFFFF.
std::vector<std::uint32_t> ComputeAdjacency(const MeshData& mesh);

}  // namespace compat::meshdata
