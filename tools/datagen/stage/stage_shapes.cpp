/*
 * Helpers that place shapes on the ground, roughen spheres into rocks and wrap a mesh in a
 * two-frame layout. Block and Post lift a centred shape so its base sits at `bottom`, Rock scales
 * a unit sphere's corners by a seeded per-corner factor, and StaticModel recentres a mesh on its
 * vertical middle.
 */
#include "stage/stage_shapes.h"

#include <algorithm>
#include <cmath>

namespace datagen::stage {

Geometry At(const Geometry& g, float x, float y, float z) {
  return Transformed(g, Matrix::Translation(x, y, z));
}

Geometry Block(Vec3 size, float x, float bottom, float z) {
  // The shape is centred, so its centre goes half a height above the base: size.y 0.4 with bottom
  // 0.1 puts it at 0.3, spanning 0.1 to 0.5.
  return At(Flat(Box(size)), x, bottom + size.y * 0.5f, z);
}

Geometry Post(float bottomRadius, float topRadius, float height, int sides, float x, float bottom,
              float z) {
  return At(Flat(Frustum(bottomRadius, topRadius, height, sides)), x, bottom + height * 0.5f, z);
}

Geometry Rock(Vec3 radii, float rough, std::uint32_t seed, int slices, int stacks) {
  Geometry g = Sphere(1.0f, slices, stacks);
  for (Vec3& p : g.positions) {
    // Hash the rounded position so that the seam's duplicate corners move together.
    auto q = [](float v) { return static_cast<std::int32_t>(std::lround(v * 1000.0f)); };
    // Rounding to thousandths makes corners at the same place hash alike; the products wrap modulo
    // 2^32.
    std::uint32_t h = seed * 73856093u ^ static_cast<std::uint32_t>(q(p.x)) * 19349663u ^
                      static_cast<std::uint32_t>(q(p.y)) * 83492791u ^
                      static_cast<std::uint32_t>(q(p.z)) * 2971215073u;
    Random r(h);
    // The factor lies in [1 - rough, 1 + rough): rough 0.25 gives 0.75 to 1.25.
    float k = 1.0f + rough * (2.0f * r.Uniform() - 1.0f);
    p = {p.x * radii.x * k, p.y * radii.y * k, p.z * radii.z * k};
  }
  return Flat(g);
}

XFile StaticModel(const std::string& name, Geometry g, std::vector<XMaterial> materials) {
  float lo = 1e9f, hi = -1e9f;
  for (const Vec3& p : g.positions) {
    lo = std::min(lo, p.y);
    hi = std::max(hi, p.y);
  }
  // Empty geometry would leave lo and hi at their sentinels, so mid falls back to 0.
  float mid = g.positions.empty() ? 0.0f : 0.5f * (lo + hi);
  XFrame body;
  body.name = name + "_Body";
  body.transform = Matrix::Translation(0, mid, 0);
  // The mesh moves down by mid while its frame moves up by mid: for y from 0 to 2, both shifts are
  // 1 and the shape stays put.
  body.meshes.push_back(ToXMesh(name, At(g, 0, -mid, 0), std::move(materials)));
  XFrame root;
  root.name = name;
  root.children.push_back(std::move(body));
  XFile file;
  file.frames.push_back(std::move(root));
  return file;
}

}  // namespace datagen::stage
