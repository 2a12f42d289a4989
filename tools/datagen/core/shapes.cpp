/*
 * Builds indexed triangle meshes and the operations that reshape and combine them. Lathe sweeps a
 * (radius, y) profile around y and underlies Frustum, Cylinder, Cone and Sphere. Extrude
 * triangulates a polygon by ear clipping and walls it in; Box is an extruded rectangle, and Torus
 * fills its grid directly. Vertices are added only through AddVertex and faces only through
 * AddFace, which keeps positions, normals and uvs aligned and gives one material per face.
 */
#include "core/shapes.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>

namespace datagen {
namespace {

// Returns the new vertex's index. Lathe and Extrude later replace the default up normal through
// Smooth or Flat.
std::uint32_t AddVertex(Geometry& g, Vec3 p, Vec2 uv, Vec3 n = {0, 1, 0}) {
  g.positions.push_back(p);
  g.normals.push_back(n);
  g.uvs.push_back(uv);
  return static_cast<std::uint32_t>(g.positions.size() - 1);
}

// Every face starts in material slot 0 until WithMaterial or the three-argument Append reassigns
// it.
void AddFace(Geometry& g, std::uint32_t a, std::uint32_t b, std::uint32_t c) {
  g.faces.push_back({a, b, c});
  g.faceMaterials.push_back(0);
}

Vec3 FaceNormal(const Geometry& g, const std::array<std::uint32_t, 3>& f) {
  const Vec3& a = g.positions[f[0]];
  return Normalize(Cross(g.positions[f[1]] - a, g.positions[f[2]] - a));
}

// Twice the signed area by the shoelace sum, positive for counter-clockwise order:
// (0,0),(1,0),(1,1),(0,1) gives 0+1+1+0 = 2.
float Area2(const std::vector<Vec2>& poly) {
  float a = 0;
  for (size_t i = 0; i < poly.size(); ++i) {
    const Vec2& p = poly[i];
    const Vec2& q = poly[(i + 1) % poly.size()];
    a += p.u * q.v - q.u * p.v;
  }
  return a;
}

}  // namespace

Geometry Lathe(const std::vector<Vec2>& profile, int segments, float startAngle) {
  if (profile.size() < 2 || segments < 3) throw std::runtime_error("Lathe needs 2 points and 3 segments");
  Geometry g;
  const int rings = static_cast<int>(profile.size());
  std::vector<std::vector<std::uint32_t>> ring(rings);
  for (int i = 0; i < rings; ++i) {
    const float r = profile[i].u, y = profile[i].v;
    // v runs from 1 at the first profile point to 0 at the last; three points give 1, 0.5, 0.
    const float v = 1.0f - static_cast<float>(i) / static_cast<float>(rings - 1);
    // A radius of 0 or less collapses the ring to one pole vertex, and the face loop fans to it
    // instead of building quads.
    if (r <= 0.0f) {
      ring[i].push_back(AddVertex(g, {0, y, 0}, {0.5f, v}));
      continue;
    }
    for (int j = 0; j <= segments; ++j) {
      // The last column repeats the first one's position exactly (only its u differs), so the
      // seam closes.
      const float t = startAngle + 2.0f * kPi * static_cast<float>(j % segments) / static_cast<float>(segments);
      ring[i].push_back(
          AddVertex(g, {r * std::cos(t), y, r * std::sin(t)}, {static_cast<float>(j) / segments, v}));
    }
  }
  for (int i = 0; i + 1 < rings; ++i) {
    const auto& lo = ring[i];
    const auto& hi = ring[i + 1];
    for (int j = 0; j < segments; ++j) {
      if (lo.size() == 1 && hi.size() == 1) continue;
      if (lo.size() == 1) {
        AddFace(g, lo[0], hi[j], hi[j + 1]);
      } else if (hi.size() == 1) {
        AddFace(g, lo[j], hi[0], lo[j + 1]);
      } else {
        AddFace(g, lo[j], hi[j], lo[j + 1]);
        AddFace(g, hi[j], hi[j + 1], lo[j + 1]);
      }
    }
  }
  // Flat caps on open ends.
  auto cap = [&](int i, bool bottom) {
    // Pole ends get no cap. Cap vertices are new rather than shared with the sides, so Smooth
    // gives them the cap's own normal and the rim stays a hard edge. Their u and v map x and z
    // over the radius to 0..1.
    if (ring[i].size() == 1) return;
    const float y = profile[i].v;
    std::uint32_t c = AddVertex(g, {0, y, 0}, {0.5f, 0.5f});
    std::vector<std::uint32_t> rim;
    for (int j = 0; j <= segments; ++j) {
      const Vec3 p = g.positions[ring[i][j]];
      rim.push_back(AddVertex(g, p, {0.5f + 0.5f * p.x / profile[i].u, 0.5f - 0.5f * p.z / profile[i].u}));
    }
    for (int j = 0; j < segments; ++j) {
      // The top cap reverses the bottom's order because it faces the other way.
      if (bottom)
        AddFace(g, c, rim[j], rim[j + 1]);
      else
        AddFace(g, c, rim[j + 1], rim[j]);
    }
  };
  cap(0, true);
  cap(rings - 1, false);
  return Smooth(g);
}

Geometry Box(Vec3 s) {
  // The rectangle is centred in x-y and extruded by s.z, so the box spans half the size each way
  // on every axis and comes back flat-shaded.
  return Extrude({{-s.x / 2, -s.y / 2}, {s.x / 2, -s.y / 2}, {s.x / 2, s.y / 2}, {-s.x / 2, s.y / 2}}, s.z);
}

Geometry Cylinder(float radius, float height, int segments) {
  return Frustum(radius, radius, height, segments);
}

Geometry Cone(float radius, float height, int segments) { return Frustum(radius, 0.0f, height, segments); }

Geometry Frustum(float bottomRadius, float topRadius, float height, int segments) {
  // A two-point profile from -h/2 to h/2. A top radius of 0 makes Cone's tip a pole with no cap.
  return Lathe({{bottomRadius, -height / 2}, {topRadius, height / 2}}, segments);
}

Geometry Sphere(float radius, int slices, int stacks) {
  std::vector<Vec2> profile;
  for (int i = 0; i <= stacks; ++i) {
    // stacks = 4 gives angles -90, -45, 0, 45 and 90 degrees and radii 0, 0.707r, r, 0.707r, 0.
    const float a = -kPi / 2 + kPi * static_cast<float>(i) / static_cast<float>(stacks);
    // The ends are forced to exactly 0 so Lathe makes them single pole vertices instead of relying
    // on a float cosine.
    profile.push_back({i == 0 || i == stacks ? 0.0f : radius * std::cos(a), radius * std::sin(a)});
  }
  return Lathe(profile, slices);
}

Geometry Torus(float ringRadius, float tubeRadius, int ringSegments, int tubeSegments) {
  Geometry g;
  // The grid is (ringSegments + 1) by (tubeSegments + 1). The last row and column repeat the first
  // positions with u or v of 1, so the texture wraps without a jump.
  for (int i = 0; i <= ringSegments; ++i) {
    const float t = 2.0f * kPi * static_cast<float>(i % ringSegments) / static_cast<float>(ringSegments);
    for (int j = 0; j <= tubeSegments; ++j) {
      const float p = 2.0f * kPi * static_cast<float>(j % tubeSegments) / static_cast<float>(tubeSegments);
      const float r = ringRadius + tubeRadius * std::cos(p);
      const Vec3 n{std::cos(p) * std::cos(t), std::sin(p), std::cos(p) * std::sin(t)};
      AddVertex(g, {r * std::cos(t), tubeRadius * std::sin(p), r * std::sin(t)},
                {static_cast<float>(i) / ringSegments, static_cast<float>(j) / tubeSegments}, n);
    }
  }
  // Row-major grid index: with tubeSegments = 8, at(2, 3) = 2 * 9 + 3 = 21.
  const auto at = [&](int i, int j) { return static_cast<std::uint32_t>(i * (tubeSegments + 1) + j); };
  for (int i = 0; i < ringSegments; ++i)
    for (int j = 0; j < tubeSegments; ++j) {
      AddFace(g, at(i, j), at(i, j + 1), at(i + 1, j));
      AddFace(g, at(i, j + 1), at(i + 1, j + 1), at(i + 1, j));
    }
  // Make sure the winding faces out (checked on the first face against its analytic normal).
  if (Dot(FaceNormal(g, g.faces[0]), g.normals[g.faces[0][0]]) < 0) return Inverted(g);
  return g;
}

std::vector<std::array<std::uint32_t, 3>> Triangulate(const std::vector<Vec2>& polygon) {
  std::vector<std::array<std::uint32_t, 3>> out;
  const size_t n = polygon.size();
  if (n < 3) return out;
  // A clockwise polygon's indices are reversed, so the ear tests below always see
  // counter-clockwise corners.
  const bool ccw = Area2(polygon) > 0;
  std::vector<std::uint32_t> idx(n);
  for (size_t i = 0; i < n; ++i) idx[i] = static_cast<std::uint32_t>(ccw ? i : n - 1 - i);
  auto cross = [](Vec2 a, Vec2 b, Vec2 c) { return (b.u - a.u) * (c.v - a.v) - (b.v - a.v) * (c.u - a.u); };
  size_t guard = 0;
  while (idx.size() > 3 && guard++ < n * n) {
    bool clipped = false;
    for (size_t i = 0; i < idx.size(); ++i) {
      const size_t ip = (i + idx.size() - 1) % idx.size(), in = (i + 1) % idx.size();
      const Vec2 a = polygon[idx[ip]], b = polygon[idx[i]], c = polygon[idx[in]];
      // A corner that turns clockwise or is nearly straight (cross at most 1e-9) is not an ear.
      if (cross(a, b, c) <= 1e-9f) continue;
      bool inside = false;
      for (size_t k = 0; k < idx.size() && !inside; ++k) {
        if (k == ip || k == i || k == in) continue;
        const Vec2 p = polygon[idx[k]];
        // Any other remaining vertex inside or on the candidate triangle blocks it, since clipping
        // would cut across that part of the outline.
        inside = cross(a, b, p) >= 0 && cross(b, c, p) >= 0 && cross(c, a, p) >= 0;
      }
      if (inside) continue;
      out.push_back({idx[ip], idx[i], idx[in]});
      idx.erase(idx.begin() + static_cast<std::ptrdiff_t>(i));
      clipped = true;
      break;
    }
    if (!clipped) throw std::runtime_error("Triangulate: polygon is not simple");
  }
  out.push_back({idx[0], idx[1], idx[2]});
  if (!ccw)
    for (auto& t : out) std::swap(t[1], t[2]);
  return out;
}

Geometry Extrude(const std::vector<Vec2>& polygonIn, float depth) {
  std::vector<Vec2> poly = polygonIn;
  // After this, Triangulate sees counter-clockwise input and returns indices into poly, which
  // match front and back below.
  if (Area2(poly) < 0) std::reverse(poly.begin(), poly.end());  // counter-clockwise in x-y
  const size_t n = poly.size();
  const float h = depth / 2;
  float minX = poly[0].u, maxX = minX, minY = poly[0].v, maxY = minY;
  for (const Vec2& p : poly) {
    minX = std::min(minX, p.u);
    maxX = std::max(maxX, p.u);
    minY = std::min(minY, p.v);
    maxY = std::max(maxY, p.v);
  }
  auto uvOf = [&](Vec2 p) {
    // Maps the bounding box to 0..1 with v flipped so the polygon's top is v = 0. The 1e-6 floor
    // stops a division by zero for a polygon with no width or height.
    return Vec2{(p.u - minX) / std::max(1e-6f, maxX - minX), (maxY - p.v) / std::max(1e-6f, maxY - minY)};
  };
  Geometry g;
  const auto tris = Triangulate(poly);
  std::vector<std::uint32_t> front(n), back(n);
  for (size_t i = 0; i < n; ++i) {
    front[i] = AddVertex(g, {poly[i].u, poly[i].v, -h}, uvOf(poly[i]));
    back[i] = AddVertex(g, {poly[i].u, poly[i].v, h}, uvOf(poly[i]));
  }
  for (const auto& t : tris) {
    // The back cap at +h keeps the triangle order and the front cap at -h reverses it, so they
    // face opposite ways.
    AddFace(g, back[t[0]], back[t[1]], back[t[2]]);
    AddFace(g, front[t[0]], front[t[2]], front[t[1]]);
  }
  for (size_t k = 0; k < n; ++k) {
    const Vec2 p = poly[k], q = poly[(k + 1) % n];
    const float len = std::hypot(q.u - p.u, q.v - p.v);
    // Each wall gets four vertices of its own, so u runs along the edge in world units (0 to its
    // length) and v runs from 1 at -h to 0 at +h.
    std::uint32_t a = AddVertex(g, {p.u, p.v, -h}, {0, 1});
    std::uint32_t b = AddVertex(g, {q.u, q.v, -h}, {len, 1});
    std::uint32_t c = AddVertex(g, {q.u, q.v, h}, {len, 0});
    std::uint32_t d = AddVertex(g, {p.u, p.v, h}, {0, 0});
    AddFace(g, a, b, d);
    AddFace(g, b, c, d);
  }
  return Flat(g);
}

Geometry Flat(const Geometry& g) {
  Geometry out;
  // Each face gets three new vertices carrying the face normal. Vertices used by no face are
  // dropped, and missing uvs become zero.
  for (size_t f = 0; f < g.faces.size(); ++f) {
    const Vec3 n = FaceNormal(g, g.faces[f]);
    std::array<std::uint32_t, 3> tri{};
    for (int k = 0; k < 3; ++k) {
      const std::uint32_t i = g.faces[f][k];
      tri[k] = AddVertex(out, g.positions[i], g.uvs.empty() ? Vec2{} : g.uvs[i], n);
    }
    out.faces.push_back(tri);
    out.faceMaterials.push_back(g.faceMaterials[f]);
  }
  return out;
}

Geometry Smooth(const Geometry& g) {
  Geometry out = g;
  std::vector<Vec3> sum(g.positions.size());
  for (const auto& f : g.faces) {
    const Vec3& a = g.positions[f[0]];
    // The unnormalised cross product has a length of twice the triangle's area, so larger faces
    // pull the vertex normal harder.
    const Vec3 n = Cross(g.positions[f[1]] - a, g.positions[f[2]] - a);  // area-weighted
    for (auto i : f) sum[i] = sum[i] + n;
  }
  for (size_t i = 0; i < sum.size(); ++i) out.normals[i] = Normalize(sum[i]);
  return out;
}

Geometry Transformed(const Geometry& g, const Matrix& m) {
  Geometry out = g;
  for (auto& p : out.positions) p = m.TransformPoint(p);
  for (auto& n : out.normals) n = Normalize(m.TransformNormal(n));
  // A negative determinant mirrors the shape and reverses the apparent winding; swapping two
  // corners restores the outward-facing front.
  if (m.Determinant3() < 0)
    for (auto& f : out.faces) std::swap(f[1], f[2]);
  return out;
}

Geometry Inverted(const Geometry& g) {
  Geometry out = g;
  for (auto& n : out.normals) n = -n;
  for (auto& f : out.faces) std::swap(f[1], f[2]);
  return out;
}

Geometry WithMaterial(Geometry g, std::uint32_t material) {
  for (auto& m : g.faceMaterials) m = material;
  return g;
}

void Append(Geometry& into, const Geometry& g) {
  // g's indices are shifted by the vertex count already in into: with 8 there, g's face {0, 1, 2}
  // becomes {8, 9, 10}.
  const auto base = static_cast<std::uint32_t>(into.positions.size());
  into.positions.insert(into.positions.end(), g.positions.begin(), g.positions.end());
  into.normals.insert(into.normals.end(), g.normals.begin(), g.normals.end());
  // Pads with default uvs when g lacks them, so uvs stays aligned with positions for later
  // appends.
  if (g.uvs.size() == g.positions.size())
    into.uvs.insert(into.uvs.end(), g.uvs.begin(), g.uvs.end());
  else
    into.uvs.resize(into.positions.size());
  for (size_t f = 0; f < g.faces.size(); ++f) {
    into.faces.push_back({g.faces[f][0] + base, g.faces[f][1] + base, g.faces[f][2] + base});
    into.faceMaterials.push_back(g.faceMaterials[f]);
  }
}

void Append(Geometry& into, const Geometry& g, std::uint32_t material) { Append(into, WithMaterial(g, material)); }

Geometry BoxMapped(Geometry g, float scale) {
  // Flat first, so all three corners of a face carry the same normal and pick the same projection.
  Geometry flat = Flat(g);
  for (size_t i = 0; i < flat.positions.size(); ++i) {
    const Vec3 p = flat.positions[i] * (1.0f / scale), n = flat.normals[i];
    const float ax = std::fabs(n.x), ay = std::fabs(n.y), az = std::fabs(n.z);
    // The dominant normal axis picks the plane, with ties favouring y and then x. With scale 2, x
    // = 3 maps to u = 1.5.
    if (ay >= ax && ay >= az)
      flat.uvs[i] = {p.x, -p.z};
    else if (ax >= az)
      flat.uvs[i] = {p.z, -p.y};
    else
      flat.uvs[i] = {p.x, -p.y};
  }
  return flat;
}

XMesh ToXMesh(const std::string& name, const Geometry& g, std::vector<XMaterial> materials) {
  XMesh m;
  m.name = name;
  m.positions = g.positions;
  m.normals = g.normals;
  bool textured = false;
  for (const auto& mat : materials) textured = textured || !mat.texture.empty();
  // Texture coordinates are written only when some material has a texture, and they are padded to
  // the vertex count.
  if (textured) {
    m.uvs = g.uvs;
    m.uvs.resize(g.positions.size());
  }
  m.faces = g.faces;
  m.faceMaterials = g.faceMaterials;
  m.materials = std::move(materials);
  return m;
}

XMaterial Solid(float r, float g, float b, float a) {
  XMaterial m;
  m.diffuse = {r, g, b, a};
  return m;
}

XMaterial Glowing(float r, float g, float b, float emissive) {
  XMaterial m = Solid(r, g, b);
  // Emission is the colour times the factor: (1, 0.5, 0) at 0.4 gives (0.4, 0.2, 0).
  m.emissive = {r * emissive, g * emissive, b * emissive};
  return m;
}

XMaterial Textured(const std::string& texture, float emissive) {
  XMaterial m = Solid(1, 1, 1);
  m.texture = texture;
  m.emissive = {emissive, emissive, emissive};
  return m;
}

}  // namespace datagen
