// Shape helpers shared by the stage meshes: placing shapes on the ground, rough rocks, and the
// frame layout every stage mesh uses.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "core/math3d.h"
#include "core/shapes.h"
#include "core/xfile_writer.h"

namespace datagen::stage {

// g moved by (x, y, z).
Geometry At(const Geometry& g, float x, float y, float z);
// A flat-shaded box of the given size standing on y = bottom, centred on (x, z).
Geometry Block(Vec3 size, float x, float bottom, float z);
// A flat-shaded upright prism or frustum standing on y = bottom.
Geometry Post(float bottomRadius, float topRadius, float height, int sides, float x, float bottom,
              float z);
// A lumpy, flat-shaded rock: a sphere of the given radii whose corners are pushed in and out by
// up to `rough` of the radius, the same for every run with the same seed.
Geometry Rock(Vec3 radii, float rough, std::uint32_t seed, int slices = 7, int stacks = 5);

// The frame layout of a static stage mesh: a root frame at the model's origin and, under it, a
// frame lifted to the middle of the geometry that holds the mesh (centred on its own frame, so
// that the visibility test's sphere sits on the shape and not on its base).
XFile StaticModel(const std::string& name, Geometry g, std::vector<XMaterial> materials);

// A small deterministic random generator for shapes and pictures.
class Random {
 public:
  explicit Random(std::uint32_t seed) : state_(seed * 2654435761u + 12345u) {}
  std::uint32_t Next() {
    state_ ^= state_ << 13;
    state_ ^= state_ >> 17;
    state_ ^= state_ << 5;
    return state_;
  }
  float Uniform() { return static_cast<float>(Next() % 1000000u) / 1000000.0f; }
  float Range(float a, float b) { return a + (b - a) * Uniform(); }

 private:
  std::uint32_t state_;
};

}  // namespace datagen::stage
