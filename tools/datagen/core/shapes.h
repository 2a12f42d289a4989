// Low-poly shape builders.
//
// A Geometry is an indexed triangle list with per-vertex normals and texture coordinates and a
// material slot per face. Builders return shared-vertex geometry centred on the origin; Flat()
// splits it into one vertex per face corner with the face normal (the faceted low-poly look),
// Smooth() averages normals over shared vertices. Every builder winds front faces clockwise seen
// from outside (Cross(b - a, c - a) points out); Transformed() keeps that under mirroring and
// Inverted() turns a closed shape inside out (a sky seen from within).
//
//   Geometry g = Flat(Box({1, 2, 1}));                   // a 1 x 2 x 1 box
//   Append(g, Transformed(Flat(Cylinder(0.2f, 1, 8)), Matrix::Translation(0, 1.5f, 0)), 1);
//   XMesh mesh = ToXMesh("Body", g, {redMaterial, greyMaterial});
#pragma once

#include <cstdint>
#include <vector>

#include "core/math3d.h"
#include "core/xfile_writer.h"

namespace datagen {

struct Geometry {
  std::vector<Vec3> positions;
  std::vector<Vec3> normals;
  std::vector<Vec2> uvs;
  std::vector<std::array<std::uint32_t, 3>> faces;
  std::vector<std::uint32_t> faceMaterials;
};

// Shapes. Profiles for Lathe run from bottom to top as (radius, y); a radius of 0 at either end
// closes the shape at a point, a radius above 0 gets a flat cap.
Geometry Lathe(const std::vector<Vec2>& profile, int segments, float startAngle = 0.0f);
Geometry Box(Vec3 size);
Geometry Cylinder(float radius, float height, int segments);              // y from -h/2 to h/2
Geometry Cone(float radius, float height, int segments);                  // tip at +h/2
Geometry Frustum(float bottomRadius, float topRadius, float height, int segments);
Geometry Sphere(float radius, int slices, int stacks);
Geometry Torus(float ringRadius, float tubeRadius, int ringSegments, int tubeSegments);  // around y
// A polygon in the x-y plane (any winding, simple, may be concave) extruded along z, centred.
Geometry Extrude(const std::vector<Vec2>& polygon, float depth);

// Operations.
Geometry Flat(const Geometry& g);
Geometry Smooth(const Geometry& g);
Geometry Transformed(const Geometry& g, const Matrix& m);
Geometry Inverted(const Geometry& g);
Geometry WithMaterial(Geometry g, std::uint32_t material);
void Append(Geometry& into, const Geometry& g, std::uint32_t material);  // sets g's faces to material
void Append(Geometry& into, const Geometry& g);                           // keeps g's materials
// Texture coordinates by projecting each face along its main axis, scaled (one unit = scale).
Geometry BoxMapped(Geometry g, float scale);

XMesh ToXMesh(const std::string& name, const Geometry& g, std::vector<XMaterial> materials);

// Triangulates a simple polygon (ear clipping); returns index triples wound like the input.
std::vector<std::array<std::uint32_t, 3>> Triangulate(const std::vector<Vec2>& polygon);

// Material helpers.
XMaterial Solid(float r, float g, float b, float a = 1.0f);
XMaterial Glowing(float r, float g, float b, float emissive);  // emissive = factor × colour
XMaterial Textured(const std::string& texture, float emissive = 0.0f);

}  // namespace datagen
