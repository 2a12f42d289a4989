/*
 * Implements the CPU mesh helpers: vertex layouts from FVF codes, a parsed X-file mesh turned into
 * indexed triangles, format conversion, sorting and compaction, normals and adjacency.
 * BuildFromFile ends with Optimize using attribute sort and compaction, so every file mesh arrives
 * sorted with its table built. BuildTable is reached only through that sort. Vertices are raw
 * bytes, addressed through the offsets that LayoutOf returns.
 */
#include "compat/d3dx9/mesh/mesh_data.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <map>
#include <tuple>

namespace compat::meshdata {

// 0 for codes LayoutOf rejects, whose Layout has stride 0.
std::uint32_t FvfVertexSize(std::uint32_t fvf) { return LayoutOf(fvf).stride; }

// Elements are laid out in the order position, normal, point size, diffuse, specular, texture
// sets; only position, normal, diffuse and the first texture set get offsets. XYZ with a normal,
// diffuse and one 2D set gives position 0, normal 12, diffuse 24, tex0 28 and stride 36.
Layout LayoutOf(std::uint32_t fvf) {
  Layout l;
  std::uint32_t size = 0;
  switch (fvf & kFvfPositionMask) {
    case 0: break;
    case 0x002: size = 12; break;  // XYZ
    case 0x004: size = 16; break;  // XYZRHW
    case 0x006: size = 16; break;  // XYZB1
    case 0x008: size = 20; break;
    case 0x00A: size = 24; break;
    case 0x00C: size = 28; break;
    case 0x00E: size = 32; break;  // XYZB5
    case 0x4002: size = 16; break;  // XYZW
    // An unknown position code makes the whole format unlayable.
    default: return Layout{};
  }
  // position stays -1 when the code has no position bits.
  if (size) l.position = 0;
  if (fvf & kFvfNormal) {
    l.normal = static_cast<int>(size);
    size += 12;
  }
  if (fvf & kFvfPSize) size += 4;
  if (fvf & kFvfDiffuse) {
    l.diffuse = static_cast<int>(size);
    size += 4;
  }
  if (fvf & kFvfSpecular) size += 4;
  std::uint32_t texCount = (fvf & kFvfTexCountMask) >> 8;
  // More than eight texture sets is unlayable.
  if (texCount > 8) return Layout{};
  for (std::uint32_t i = 0; i < texCount; ++i) {
    if (i == 0) l.tex0 = static_cast<int>(size);
    static const std::uint32_t kFloats[4] = {2, 3, 4, 1};
    // Two bits per set, starting at bit 16, pick its float count from kFloats.
    size += 4 * kFloats[(fvf >> (16 + 2 * i)) & 3];
  }
  l.stride = size;
  return l;
}

namespace {

// Clamps each channel to [0, 1], rounds it to 0..255 and packs it with alpha in the top byte, then
// red, green and blue. (1, 0.5, 0, 1) packs to 0xFFFF8000.
std::uint32_t PackColor(const xfile::Vec4& c) {
  auto ch = [](float v) { return static_cast<std::uint32_t>(std::lround(std::clamp(v, 0.0f, 1.0f) * 255.0f)); };
  return (ch(c[3]) << 24) | (ch(c[0]) << 16) | (ch(c[1]) << 8) | ch(c[2]);
}

// Makes one range per run of equal attributes, so faces must be sorted for one range per
// attribute. Each range spans its smallest to largest vertex index: faces using 2, 9 and 5 give
// vertexStart 2 and vertexCount 8.
void BuildTable(MeshData& m) {
  m.table.clear();
  const std::uint32_t faces = m.NumFaces();
  for (std::uint32_t f = 0; f < faces;) {
    AttributeRange r;
    r.attribId = m.attributes[f];
    r.faceStart = f;
    std::uint32_t lo = UINT32_MAX, hi = 0;
    while (f < faces && m.attributes[f] == r.attribId) {
      for (int k = 0; k < 3; ++k) {
        lo = std::min(lo, m.indices[f * 3 + k]);
        hi = std::max(hi, m.indices[f * 3 + k]);
      }
      ++f;
    }
    r.faceCount = f - r.faceStart;
    r.vertexStart = lo;
    r.vertexCount = hi - lo + 1;
    m.table.push_back(r);
  }
}

}  // namespace

MeshData BuildFromFile(const xfile::Mesh& mesh, std::vector<std::uint32_t>* origin) {
  MeshData m;
  m.fvf = kFvfXyz | (mesh.hasNormals ? kFvfNormal : 0) | (mesh.hasVertexColors ? kFvfDiffuse : 0) |
          (mesh.hasTexCoords ? kFvfTex1 : 0);
  const Layout l = LayoutOf(m.fvf);
  m.stride = l.stride;

  // Keyed by position and normal index; without normals the normal is always 0, so positions alone
  // decide.
  std::map<std::pair<std::uint32_t, std::uint32_t>, std::uint32_t> vertexOf;
  std::vector<std::uint32_t> from;
  // Returns the vertex for the pair, writing its bytes on first use. Colour and texture
  // coordinates follow the position index, not the normal.
  auto vertex = [&](std::uint32_t pos, std::uint32_t nrm) {
    auto [it, inserted] = vertexOf.try_emplace({pos, nrm}, static_cast<std::uint32_t>(from.size()));
    if (inserted) {
      from.push_back(pos);
      std::size_t at = m.vertices.size();
      m.vertices.resize(at + m.stride);
      std::uint8_t* v = &m.vertices[at];
      std::memcpy(v + l.position, mesh.positions[pos].data(), 12);
      if (l.normal >= 0) std::memcpy(v + l.normal, mesh.normals[nrm].data(), 12);
      if (l.diffuse >= 0) {
        std::uint32_t c = PackColor(mesh.vertexColors[pos]);
        std::memcpy(v + l.diffuse, &c, 4);
      }
      if (l.tex0 >= 0) std::memcpy(v + l.tex0, mesh.texCoords[pos].data(), 8);
    }
    return it->second;
  };

  for (std::size_t f = 0; f < mesh.faces.size(); ++f) {
    const auto& face = mesh.faces[f];
    // Fan triangulation: a quad 0, 1, 2, 3 gives (0, 1, 2) and (0, 2, 3). Polygons with fewer than
    // three corners give no triangle.
    for (std::size_t i = 1; i + 1 < face.size(); ++i) {
      const std::size_t corner[3] = {0, i, i + 1};
      for (std::size_t c : corner) {
        std::uint32_t nrm = mesh.hasNormals ? mesh.normalFaces[f][c] : 0;
        m.indices.push_back(vertex(face[c], nrm));
      }
      // Every triangle of a fan takes its polygon's material.
      m.attributes.push_back(mesh.hasMaterialList ? mesh.faceMaterials[f] : 0);
    }
  }
  std::vector<std::uint32_t> remap;
  Optimize(m, kOptAttrSort | kOptCompact, &remap);
  if (origin) {
    origin->resize(remap.size());
    // Composes the two maps: each new vertex maps to its old vertex, and that to its file
    // position.
    for (std::size_t i = 0; i < remap.size(); ++i) (*origin)[i] = from[remap[i]];
  }
  return m;
}

// Vertex count, indices, attributes and table stay the same. Only position, normal, diffuse and
// the first eight bytes of tex0 are copied; point size, specular and further sets stay zero.
MeshData ConvertFvf(const MeshData& src, std::uint32_t fvf) {
  MeshData d;
  d.fvf = fvf;
  d.stride = FvfVertexSize(fvf);
  d.indices = src.indices;
  d.attributes = src.attributes;
  d.table = src.table;
  const Layout a = LayoutOf(src.fvf), b = LayoutOf(fvf);
  const std::uint32_t n = src.NumVertices();
  d.vertices.assign(static_cast<std::size_t>(n) * d.stride, 0);
  for (std::uint32_t v = 0; v < n; ++v) {
    const std::uint8_t* s = &src.vertices[v * src.stride];
    std::uint8_t* t = &d.vertices[v * d.stride];
    if (a.position >= 0 && b.position >= 0) std::memcpy(t + b.position, s + a.position, 12);
    if (a.normal >= 0 && b.normal >= 0) std::memcpy(t + b.normal, s + a.normal, 12);
    if (a.diffuse >= 0 && b.diffuse >= 0) std::memcpy(t + b.diffuse, s + a.diffuse, 4);
    if (a.tex0 >= 0 && b.tex0 >= 0) std::memcpy(t + b.tex0, s + a.tex0, 8);
  }
  return d;
}

void Optimize(MeshData& m, std::uint32_t flags, std::vector<std::uint32_t>* vertexRemap) {
  const std::uint32_t faces = m.NumFaces();
  const std::uint32_t verts = m.NumVertices();
  if (flags & kOptAttrSort) {
    std::vector<std::uint32_t> order(faces);
    for (std::uint32_t f = 0; f < faces; ++f) order[f] = f;
    // The stable sort keeps the file order of faces inside each attribute.
    std::stable_sort(order.begin(), order.end(),
                     [&](std::uint32_t x, std::uint32_t y) { return m.attributes[x] < m.attributes[y]; });
    std::vector<std::uint32_t> idx(m.indices.size()), attr(faces);
    for (std::uint32_t i = 0; i < faces; ++i) {
      attr[i] = m.attributes[order[i]];
      for (int k = 0; k < 3; ++k) idx[i * 3 + k] = m.indices[order[i] * 3 + k];
    }
    m.indices.swap(idx);
    m.attributes.swap(attr);
  }
  std::vector<std::uint32_t> remap;
  if (flags & (kOptAttrSort | kOptCompact)) {
    // New number of each old vertex, by first use.
    std::vector<std::uint32_t> newOf(verts, UINT32_MAX);
    for (std::uint32_t& i : m.indices) {
      if (newOf[i] == UINT32_MAX) {
        newOf[i] = static_cast<std::uint32_t>(remap.size());
        remap.push_back(i);
      }
      i = newOf[i];
    }
    // Without compaction, unused vertices follow the used ones in old order. If 5 vertices are
    // used as 3 then 1, remap is [3, 1, 0, 2, 4].
    if (!(flags & kOptCompact)) {
      for (std::uint32_t v = 0; v < verts; ++v)
        if (newOf[v] == UINT32_MAX) {
          newOf[v] = static_cast<std::uint32_t>(remap.size());
          remap.push_back(v);
        }
    }
    std::vector<std::uint8_t> data(remap.size() * m.stride);
    for (std::size_t nv = 0; nv < remap.size(); ++nv)
      std::memcpy(&data[nv * m.stride], &m.vertices[remap[nv] * m.stride], m.stride);
    m.vertices.swap(data);
  } else {
    // The identity is used when neither flag is set, for example kOptVertexCache alone.
    remap.resize(verts);
    for (std::uint32_t v = 0; v < verts; ++v) remap[v] = v;
  }
  // Without sorting, any existing table is left unchanged.
  if (flags & kOptAttrSort) BuildTable(m);
  if (vertexRemap) *vertexRemap = std::move(remap);
}

// Face normals are normalised before summing, so each face counts equally whatever its area.
// Degenerate faces add nothing. A vertex used by no face, or whose sum cancels, gets a zero
// normal.
void ComputeNormals(MeshData& m) {
  const Layout l = LayoutOf(m.fvf);
  if (l.normal < 0 || l.position < 0) return;
  const std::uint32_t n = m.NumVertices();
  std::vector<float> sum(static_cast<std::size_t>(n) * 3, 0.0f);
  for (std::uint32_t f = 0; f < m.NumFaces(); ++f) {
    const float* p0 = m.Position(m.indices[f * 3]);
    const float* p1 = m.Position(m.indices[f * 3 + 1]);
    const float* p2 = m.Position(m.indices[f * 3 + 2]);
    const float e1[3] = {p1[0] - p0[0], p1[1] - p0[1], p1[2] - p0[2]};
    const float e2[3] = {p2[0] - p0[0], p2[1] - p0[1], p2[2] - p0[2]};
    // Clockwise front faces in a left-handed space: e1 × e2 points out of the front.
    float c[3] = {e1[1] * e2[2] - e1[2] * e2[1], e1[2] * e2[0] - e1[0] * e2[2], e1[0] * e2[1] - e1[1] * e2[0]};
    float len = std::sqrt(c[0] * c[0] + c[1] * c[1] + c[2] * c[2]);
    if (len <= 0) continue;
    for (int k = 0; k < 3; ++k)
      for (int a = 0; a < 3; ++a) sum[m.indices[f * 3 + k] * 3 + a] += c[a] / len;
  }
  for (std::uint32_t v = 0; v < n; ++v) {
    float* s = &sum[v * 3];
    float len = std::sqrt(s[0] * s[0] + s[1] * s[1] + s[2] * s[2]);
    float out[3] = {0, 0, 0};
    if (len > 0)
      for (int a = 0; a < 3; ++a) out[a] = s[a] / len;
    std::memcpy(&m.vertices[v * m.stride + l.normal], out, 12);
  }
}

// Each directed edge is stored by position id, and a face's neighbour across an edge is the face
// holding the reverse edge. For (0, 1, 2) and (2, 1, 3), edge 1-2 of face 0 finds 2-1 in face 1.
// Positions must match exactly.
std::vector<std::uint32_t> ComputeAdjacency(const MeshData& m) {
  const std::uint32_t faces = m.NumFaces();
  std::vector<std::uint32_t> adj(static_cast<std::size_t>(faces) * 3, 0xFFFFFFFFu);
  // Vertices with the same position count as one for adjacency.
  using P = std::tuple<float, float, float>;
  std::map<P, std::uint32_t> posId;
  std::vector<std::uint32_t> id(m.NumVertices());
  for (std::uint32_t v = 0; v < m.NumVertices(); ++v) {
    const float* p = m.Position(v);
    id[v] = posId.try_emplace(P{p[0], p[1], p[2]}, static_cast<std::uint32_t>(posId.size())).first->second;
  }
  std::map<std::pair<std::uint32_t, std::uint32_t>, std::uint32_t> edgeFace;
  for (std::uint32_t f = 0; f < faces; ++f)
    for (int e = 0; e < 3; ++e)
      edgeFace.try_emplace({id[m.indices[f * 3 + e]], id[m.indices[f * 3 + (e + 1) % 3]]}, f);
  for (std::uint32_t f = 0; f < faces; ++f)
    for (int e = 0; e < 3; ++e) {
      auto it = edgeFace.find({id[m.indices[f * 3 + (e + 1) % 3]], id[m.indices[f * 3 + e]]});
      // A face that finds only itself gets no neighbour on that edge.
      if (it != edgeFace.end() && it->second != f) adj[f * 3 + e] = it->second;
    }
  return adj;
}

}  // namespace compat::meshdata
