// The map-part meshes "xfile/mapparts/partsNNN.x": every part a stage map places or can come to
// show when a wall breaks. Each stands on the ground at its cell's centre; walls fill the 2 x 2
// footprint, low floor pieces lie flat. Flat-coloured materials give the faceted low-poly look;
// masonry, wood and steel carry small tiled textures (part_textures.h).
#include <cmath>
#include <cstdio>
#include <functional>
#include <string>

#include "core/registry.h"
#include "stage/part_textures.h"
#include "stage/stage_shapes.h"

namespace datagen::stage {
namespace {

struct Part {
  Geometry g;
  // Materials in index order; Append's last argument selects one, so reordering this list
  // recolours pieces.
  std::vector<XMaterial> m;
};

// Divides 0..255 channels by 255 to get the 0..1 values Solid takes, so 245 becomes about 0.96;
// alpha passes through unchanged.
XMaterial Rgb(int r, int g, int b, float a = 1.0f) { return Solid(r / 255.0f, g / 255.0f, b / 255.0f, a); }

// 1: the unbreakable block of the outer ring (also what the base-wall item raises).
Part Block1() {
  Part p{{}, {Rgb(92, 98, 122), Rgb(130, 138, 165), Rgb(70, 74, 94)}};
  Append(p.g, Block({2.0f, 1.2f, 2.0f}, 0, 0, 0), 0);
  Append(p.g, Block({1.8f, 0.3f, 1.8f}, 0, 1.2f, 0), 1);
  // A thin band at 0.35, as wide as the body and wider than the cap, in the darker third material.
  Append(p.g, Block({2.0f, 0.12f, 2.0f}, 0, 0.35f, 0), 2);
  return p;
}

// 6 and 7: the base-guard wall, whole and damaged: amber with a dark hazard band.
Part BaseWall(bool damaged) {
  Part p{{}, {Rgb(245, 170, 30), Rgb(60, 50, 40), Rgb(255, 210, 90)}};
  // Damage lowers the wall from 1.0 to 0.7, and every piece above it is placed relative to h.
  float h = damaged ? 0.7f : 1.0f;
  Append(p.g, Block({1.9f, h, 1.9f}, 0, 0, 0), 0);
  // The band sits at 45% of the height, 0.45 whole and 0.315 damaged, and is 0.06 wider than the
  // body so it shows on every side.
  Append(p.g, Block({1.96f, 0.16f, 1.96f}, 0, h * 0.45f, 0), 1);
  if (!damaged) {
    Append(p.g, Block({1.6f, 0.1f, 1.6f}, 0, h, 0), 2);
  } else {
    // Rubble rests on the lowered top at h; the first chunk takes the body colour, the second the
    // light top colour.
    Append(p.g, Block({0.5f, 0.25f, 0.4f}, 0.55f, h, -0.5f), 0);
    Append(p.g, Block({0.4f, 0.15f, 0.5f}, -0.6f, h, 0.4f), 2);
  }
  return p;
}

// 8: the base's pedestal; the figure stands on its top at 0.7.
Part Base() {
  Part p{{}, {Rgb(255, 214, 60), Rgb(250, 250, 240), Rgb(210, 120, 40)}};
  // Octagonal tiers: a 0.2 foot, a 0.4 body from 0.2 and a 0.1 rim from 0.6, which ends at 0.7.
  Append(p.g, Post(0.98f, 0.9f, 0.2f, 8, 0, 0, 0), 2);
  Append(p.g, Post(0.8f, 0.7f, 0.4f, 8, 0, 0.2f, 0), 0);
  Append(p.g, Post(0.85f, 0.85f, 0.1f, 8, 0, 0.6f, 0), 1);
  return p;
}

Part Brick(bool cracked) {
  // Only the body takes the cracked texture; material 1 stays plain brick, so the chunks carry the
  // uncracked pattern.
  Part p{{}, {Textured(cracked ? kCrackedBrickTexture : kBrickTexture), Textured(kBrickTexture)}};
  if (!cracked) {
    Append(p.g, BoxMapped(Block({2.0f, 1.0f, 2.0f}, 0, 0, 0), 1.0f), 0);
  } else {
    // The cracked brick drops from 1.0 to 0.7 and carries two chunks on its top.
    Append(p.g, BoxMapped(Block({2.0f, 0.7f, 2.0f}, 0, 0, 0), 1.0f), 0);
    Append(p.g, BoxMapped(Block({0.5f, 0.25f, 0.5f}, 0.55f, 0.7f, 0.3f), 1.0f), 1);
    Append(p.g, BoxMapped(Block({0.4f, 0.2f, 0.45f}, -0.6f, 0.7f, -0.4f), 1.0f), 1);
  }
  return p;
}

Part Stone() {
  Part p{{}, {Textured(kStoneTexture), Rgb(172, 170, 160)}};
  Append(p.g, BoxMapped(Block({2.0f, 1.2f, 2.0f}, 0, 0, 0), 1.0f), 0);
  // An untextured 1.9 cap on the 1.2 block, 0.05 in from each edge.
  Append(p.g, Block({1.9f, 0.1f, 1.9f}, 0, 1.2f, 0), 1);
  return p;
}

Part Tree() {
  Part p{{}, {Rgb(120, 80, 45), Rgb(60, 170, 70), Rgb(90, 200, 90)}};
  // A six-sided trunk 1.1 tall; the larger crown is placed at 1.45, the smaller at 2.0 and a
  // little off centre.
  Append(p.g, Post(0.2f, 0.14f, 1.1f, 6, 0, 0, 0), 0);
  Append(p.g, At(Rock({0.85f, 0.7f, 0.85f}, 0.12f, 3, 8, 5), 0, 1.45f, 0), 1);
  Append(p.g, At(Rock({0.55f, 0.5f, 0.55f}, 0.12f, 4, 7, 4), 0.15f, 2.0f, -0.1f), 2);
  return p;
}

Part Pillar() {
  Part p{{}, {Rgb(226, 214, 188), Rgb(200, 186, 160)}};
  // Plinth 0 to 0.3, shaft 0.3 to 2.3, capital 2.3 to 2.6, each starting on the top of the one
  // below.
  Append(p.g, Block({1.7f, 0.3f, 1.7f}, 0, 0, 0), 1);
  Append(p.g, Post(0.6f, 0.52f, 2.0f, 8, 0, 0.3f, 0), 0);
  Append(p.g, Block({1.5f, 0.3f, 1.5f}, 0, 2.3f, 0), 1);
  return p;
}

Part Hedge() {
  Part p{{}, {Rgb(70, 170, 70), Rgb(100, 200, 90), Rgb(110, 80, 50)}};
  // The hedge is 1.96 wide but only about 1 deep: a 0.1 soil strip under a 0.4 box whose top at
  // 0.5 carries the clumps.
  Append(p.g, Block({1.96f, 0.1f, 1.0f}, 0, 0, 0), 2);
  Append(p.g, Block({1.96f, 0.4f, 1.1f}, 0, 0.1f, 0), 0);
  for (int i = 0; i < 3; ++i) {
    // Clumps at x -0.62, 0 and 0.62, with seeds 20, 21 and 22.
    Append(p.g, At(Rock({0.3f, 0.18f, 0.48f}, 0.15f, 20 + i, 6, 3), -0.62f + 0.62f * i, 0.5f, 0), 1);
  }
  return p;
}

Part Pond() {
  Part p{{}, {Rgb(150, 150, 140), Solid(0.25f, 0.55f, 0.95f), Rgb(90, 190, 80)}};
  Append(p.g, Post(0.98f, 0.92f, 0.16f, 10, 0, 0, 0), 0);
  // The water disc starts at 0.14, inside the 0.16 rim, and ends at 0.18, just above it.
  Append(p.g, Post(0.82f, 0.82f, 0.04f, 10, 0, 0.14f, 0), 1);
  Append(p.g, At(Rock({0.18f, 0.05f, 0.12f}, 0.2f, 31, 6, 3), 0.3f, 0.2f, 0.2f), 2);
  Append(p.g, At(Rock({0.14f, 0.05f, 0.16f}, 0.2f, 32, 6, 3), -0.35f, 0.2f, -0.15f), 2);
  return p;
}

Part Tile() {
  Part p{{}, {Rgb(214, 196, 150), Rgb(190, 172, 130)}};
  for (int i = 0; i < 2; ++i) {
    for (int j = 0; j < 2; ++j) {
      // Four 0.96 tiles centred at ±0.5 leave 0.04 seams; (i + j) % 2 alternates the two colours,
      // so (0,0) and (1,1) share material 0.
      Append(p.g, Block({0.96f, 0.02f, 0.96f}, -0.5f + i, 0, -0.5f + j), static_cast<std::uint32_t>((i + j) % 2));
    }
  }
  return p;
}

Part Crate() {
  Part p{{}, {Textured(kWoodTexture), Rgb(140, 95, 50)}};
  Append(p.g, BoxMapped(Block({1.5f, 0.9f, 1.5f}, 0, 0, 0), 1.0f), 0);
  // Each of the two passes adds four rails and two uprights, twelve battens in all, one on each
  // edge of the 1.5 box; 1.56 overhangs it by 0.03 a side.
  for (float s : {-1.0f, 1.0f}) {
    Append(p.g, Block({1.56f, 0.14f, 0.14f}, 0, 0.0f, s * 0.7f), 1);
    Append(p.g, Block({1.56f, 0.14f, 0.14f}, 0, 0.78f, s * 0.7f), 1);
    Append(p.g, Block({0.14f, 0.14f, 1.56f}, s * 0.7f, 0.0f, 0), 1);
    Append(p.g, Block({0.14f, 0.14f, 1.56f}, s * 0.7f, 0.78f, 0), 1);
    for (float t : {-1.0f, 1.0f}) Append(p.g, Block({0.14f, 0.9f, 0.14f}, s * 0.7f, 0, t * 0.7f), 1);
  }
  return p;
}

Part Lamp() {
  Part p{{}, {Rgb(60, 64, 80), Glowing(1.0f, 0.9f, 0.5f, 1.0f)}};
  Append(p.g, Block({0.7f, 0.2f, 0.7f}, 0, 0, 0), 0);
  // The pole runs from 0.2 to 2.0, where the hood sits; the bulb at 1.92, just under it, is the
  // only glowing material.
  Append(p.g, Post(0.12f, 0.1f, 1.8f, 6, 0, 0.2f, 0), 0);
  Append(p.g, Post(0.3f, 0.2f, 0.12f, 6, 0, 2.0f, 0), 0);
  Append(p.g, At(Flat(Sphere(0.22f, 8, 5)), 0, 1.92f, 0), 1);
  return p;
}

// 20 to 22: a steel block in three states of damage.
Part Steel(int damage) {
  Part p{{}, {Textured(kSteelTexture), Rgb(150, 180, 220), Rgb(70, 86, 120)}};
  // Any damage other than 0 or 1 falls through to the most broken state.
  if (damage == 0) {
    // Steel passes 1.9, its block's width, to BoxMapped where the other textured parts pass 1.0.
    Append(p.g, BoxMapped(Block({1.9f, 1.2f, 1.9f}, 0, 0, 0), 1.9f), 0);
    Append(p.g, Block({1.6f, 0.12f, 1.6f}, 0, 1.2f, 0), 1);
    for (float s : {-0.6f, 0.6f}) {
      for (float t : {-0.6f, 0.6f}) Append(p.g, Block({0.16f, 0.1f, 0.16f}, s, 1.2f, t), 2);
    }
  } else if (damage == 1) {
    Append(p.g, BoxMapped(Block({1.9f, 0.8f, 1.9f}, 0, 0, 0), 1.9f), 0);
    // A slab tilted 0.25 about Z, then moved onto the 0.8 top.
    Append(p.g, Transformed(Block({1.2f, 0.3f, 1.0f}, 0, 0, 0), Matrix::RotationZ(0.25f) * Matrix::Translation(-0.2f, 0.8f, 0.2f)), 1);
    Append(p.g, Block({0.5f, 0.25f, 0.5f}, 0.6f, 0.8f, -0.5f), 2);
  } else {
    // The worst state keeps only a low plain base with one textured and one plain fragment tilted
    // around 0.45.
    Append(p.g, Block({1.8f, 0.4f, 1.8f}, 0, 0, 0), 2);
    Append(p.g, Transformed(BoxMapped(Block({0.9f, 0.2f, 0.7f}, 0, 0, 0), 1.9f), Matrix::RotationX(0.3f) * Matrix::Translation(0.3f, 0.45f, 0.1f)), 0);
    Append(p.g, Transformed(Block({0.6f, 0.2f, 0.5f}, 0, 0, 0), Matrix::RotationZ(-0.4f) * Matrix::Translation(-0.5f, 0.45f, -0.3f)), 1);
  }
  return p;
}

// 24, 25, 28: ice for the translucent layer; the material alone colours them on the plain path.
XMaterial Ice(float a) { return Solid(0.72f, 0.9f, 1.0f, a); }

Part IceBlock() {
  Part p{{}, {Ice(0.6f)}};
  Append(p.g, Flat(Transformed(Rock({0.9f, 0.55f, 0.9f}, 0.06f, 41, 6, 4), Matrix::Translation(0, 0.55f, 0))), 0);
  return p;
}

Part IcePillar() {
  Part p{{}, {Ice(0.6f)}};
  Append(p.g, Post(0.75f, 0.6f, 1.6f, 6, 0, 0, 0), 0);
  // A top radius of 0 closes the cone to a point at 1.6 + 0.5 = 2.1.
  Append(p.g, Post(0.6f, 0.0f, 0.5f, 6, 0, 1.6f, 0), 0);
  return p;
}

Part ThinIce() {
  Part p{{}, {Ice(0.55f)}};
  // A 0.5-deep sheet across the footprint with a shard tilted 0.35 about Z leaning on its top.
  Append(p.g, Block({1.96f, 1.0f, 0.5f}, 0, 0, 0), 0);
  Append(p.g, Transformed(Block({1.2f, 0.3f, 0.45f}, 0, 0, 0), Matrix::RotationZ(0.35f) * Matrix::Translation(-0.3f, 0.95f, 0)), 0);
  return p;
}

Part SnowFence() {
  Part p{{}, {Rgb(150, 140, 130), Rgb(248, 250, 255)}};
  Append(p.g, Block({1.96f, 0.42f, 0.7f}, 0, 0, 0), 0);
  Append(p.g, Transformed(Rock({1.02f, 0.12f, 0.4f}, 0.1f, 51, 8, 3), Matrix::Translation(0, 0.44f, 0)), 1);
  return p;
}

Part SeaRock() {
  Part p{{}, {Rgb(125, 115, 105), Rgb(150, 140, 120)}};
  Append(p.g, At(Rock({0.82f, 0.75f, 0.82f}, 0.2f, 61), 0, 0.4f, 0), 0);
  Append(p.g, At(Rock({0.5f, 0.45f, 0.5f}, 0.2f, 62), 0.35f, 0.75f, -0.2f), 1);
  return p;
}

Part Coral() {
  Part p{{}, {Rgb(255, 120, 140), Rgb(255, 170, 90), Rgb(200, 90, 160)}};
  // With a fixed seed the coral comes out the same each run; each Range call advances the
  // generator, so adding or reordering calls changes every later branch.
  Random r(71);
  Append(p.g, At(Rock({0.8f, 0.3f, 0.8f}, 0.2f, 72), 0, 0.15f, 0), 2);
  for (int i = 0; i < 7; ++i) {
    // Seven branches 2π/7 apart round the circle, each turned up to 0.5 radians further.
    float a = 2.0f * kPi * static_cast<float>(i) / 7.0f + r.Range(0, 0.5f);
    float d = r.Range(0.15f, 0.55f), h = r.Range(0.7f, 1.0f);
    // Each branch is built at the origin, with its tip ball at height h, before m tilts it up to
    // 0.3 radians and moves it d out along angle a.
    Geometry branch = Post(0.2f, 0.08f, h, 5, 0, 0, 0);
    Append(branch, At(Flat(Sphere(0.14f, 5, 3)), 0, h, 0), 0);
    Matrix m = Matrix::RotationZ(r.Range(-0.3f, 0.3f)) * Matrix::RotationX(r.Range(-0.3f, 0.3f)) *
               Matrix::Translation(d * std::cos(a), 0.2f, d * std::sin(a));
    // Branches alternate the first two colours; the base rock has the third.
    Append(p.g, Transformed(branch, m), static_cast<std::uint32_t>(i % 2));
  }
  return p;
}

Part Sandbags(bool torn) {
  Part p{{}, {Rgb(215, 195, 135), Rgb(190, 170, 112)}};
  // The lambda captures n by reference, so each bag gets seed 80 + n and alternating materials.
  int n = 0;
  auto bag = [&](float x, float y, float z) {
    Append(p.g, At(Rock({0.33f, 0.2f, 0.8f}, 0.05f, 80 + n, 8, 4), x, y, z), static_cast<std::uint32_t>(n % 2));
    ++n;
  };
  if (!torn) {
    // Whole: three bags at 0.23 and two at 0.56 over their gaps, seeds 80 to 84.
    for (float x : {-0.62f, 0.0f, 0.62f}) bag(x, 0.23f, 0);
    for (float x : {-0.31f, 0.31f}) bag(x, 0.56f, 0);
  } else {
    bag(-0.5f, 0.23f, 0.1f);
    bag(0.45f, 0.23f, -0.1f);
    bag(0.1f, 0.45f, 0.2f);
  }
  return p;
}

Part Seaweed() {
  Part p{{}, {Rgb(40, 170, 100), Rgb(90, 200, 110)}};
  Random r(91);
  // Eleven three-sided blades within ±0.7, 0.8 to 1.3 tall, leaning up to 0.2 and spun about Y;
  // seed 91 fixes the layout.
  for (int i = 0; i < 11; ++i) {
    float x = r.Range(-0.7f, 0.7f), z = r.Range(-0.7f, 0.7f), h = r.Range(0.8f, 1.3f);
    Geometry blade = Post(0.16f, 0.02f, h, 3, 0, 0, 0);
    Matrix m = Matrix::RotationZ(r.Range(-0.2f, 0.2f)) * Matrix::RotationY(r.Range(0, kPi)) *
               Matrix::Translation(x, 0.06f, z);
    Append(p.g, Transformed(blade, m), static_cast<std::uint32_t>(i % 2));
  }
  return p;
}

Part PierPost() {
  Part p{{}, {Rgb(150, 105, 60), Rgb(230, 210, 160), Rgb(120, 84, 50)}};
  Append(p.g, Post(0.4f, 0.36f, 1.9f, 8, 0, 0, 0), 0);
  Append(p.g, Post(0.38f, 0.3f, 0.12f, 8, 0, 1.9f, 0), 2);
  Append(p.g, Post(0.43f, 0.43f, 0.1f, 8, 0, 1.2f, 0), 1);
  Append(p.g, Post(0.43f, 0.43f, 0.1f, 8, 0, 1.35f, 0), 1);
  return p;
}

Part Hull() {
  Part p{{}, {Rgb(120, 100, 90), Rgb(170, 90, 60), Rgb(90, 84, 80)}};
  // The plate and its three ribs share the same -0.25 tilt about X, so the ribs follow the plate.
  Append(p.g, Transformed(Block({1.9f, 1.2f, 0.3f}, 0, 0, 0), Matrix::RotationX(-0.25f) * Matrix::Translation(0, 0, 0.2f)), 0);
  for (float x : {-0.7f, 0.0f, 0.7f}) {
    Append(p.g, Transformed(Block({0.15f, 1.1f, 0.5f}, 0, 0, 0), Matrix::RotationX(-0.25f) * Matrix::Translation(x, 0, -0.1f)), 1);
  }
  Append(p.g, At(Rock({0.32f, 0.2f, 0.32f}, 0.2f, 99), 0.45f, 0.1f, -0.55f), 2);
  return p;
}

Part SnowBrick(bool crumbling) {
  Part p{{}, {Textured(kSnowBrickTexture), Rgb(250, 252, 255)}};
  if (!crumbling) {
    Append(p.g, BoxMapped(Block({2.0f, 1.0f, 2.0f}, 0, 0, 0), 1.0f), 0);
    Append(p.g, Transformed(Rock({0.92f, 0.1f, 0.92f}, 0.08f, 101, 8, 3), Matrix::Translation(0, 1.0f, 0)), 1);
  } else {
    // Crumbling drops the block to 0.7 with one loose textured chunk and a snow patch beside it.
    Append(p.g, BoxMapped(Block({2.0f, 0.7f, 2.0f}, 0, 0, 0), 1.0f), 0);
    Append(p.g, BoxMapped(Block({0.6f, 0.25f, 0.5f}, -0.5f, 0.7f, 0.3f), 1.0f), 0);
    Append(p.g, Transformed(Rock({0.4f, 0.08f, 0.4f}, 0.1f, 102, 6, 3), Matrix::Translation(0.5f, 0.72f, -0.4f)), 1);
  }
  return p;
}

Part Pine() {
  Part p{{}, {Rgb(110, 75, 50), Rgb(30, 120, 75), Rgb(245, 250, 255)}};
  Append(p.g, Post(0.18f, 0.14f, 0.6f, 6, 0, 0, 0), 0);
  // y is each tier's base and r its radius: tiers at 0.5, 1.1 and 1.7 with radii 0.95, about 0.71
  // and 0.53; each is 0.9 tall, so they overlap by 0.3.
  float y = 0.5f;
  float r = 0.95f;
  for (int i = 0; i < 3; ++i) {
    Append(p.g, Post(r, 0.0f, 0.9f, 7, 0, y, 0), 1);
    // The snow cap sits 0.6 up each tier at 35% of its radius.
    Append(p.g, Post(r * 0.35f, 0.0f, 0.3f, 7, 0, y + 0.6f, 0), 2);
    y += 0.6f;
    r *= 0.75f;
  }
  return p;
}

Part FrozenRock() {
  Part p{{}, {Rgb(140, 160, 190), Rgb(245, 250, 255)}};
  Append(p.g, At(Rock({0.82f, 0.6f, 0.82f}, 0.18f, 111), 0, 0.35f, 0), 0);
  Append(p.g, At(Rock({0.6f, 0.15f, 0.55f}, 0.15f, 112, 7, 3), 0.05f, 0.85f, 0.0f), 1);
  return p;
}

struct PartEntry {
  int number;
  std::function<Part()> build;
};

// Numbers absent here get no mesh; builders that take an argument are wrapped in lambdas to fit
// std::function<Part()>.
const PartEntry kParts[] = {
    {1, Block1},
    {6, [] { return BaseWall(false); }},
    {7, [] { return BaseWall(true); }},
    {8, Base},
    {10, [] { return Brick(false); }},
    {11, [] { return Brick(true); }},
    {12, Stone},
    {13, Tree},
    {14, Pillar},
    {15, Hedge},
    {16, Pond},
    {17, Tile},
    {18, Crate},
    {19, Lamp},
    {20, [] { return Steel(0); }},
    {21, [] { return Steel(1); }},
    {22, [] { return Steel(2); }},
    {24, IceBlock},
    {25, IcePillar},
    {27, SnowFence},
    {28, ThinIce},
    {30, SeaRock},
    {31, Coral},
    {32, [] { return Sandbags(false); }},
    {33, [] { return Sandbags(true); }},
    {34, Seaweed},
    {35, PierPost},
    {36, Hull},
    {40, [] { return SnowBrick(false); }},
    {41, [] { return SnowBrick(true); }},
    {42, Pine},
    {43, FrozenRock},
};

// Number 6, for example, yields path xfile/mapparts/parts006.x and mesh name Part006.
const bool kRegistered = [] {
  for (const PartEntry& e : kParts) {
    char path[64], name[32];
    std::snprintf(path, sizeof path, "xfile/mapparts/parts%03d.x", e.number);
    std::snprintf(name, sizeof name, "Part%03d", e.number);
    // The name is copied into a std::string because the buffer is reused on the next pass; the
    // entry is captured by value and the part is built only when the callback runs.
    RegisterAsset(AssetKind::Mesh, path, [e, n = std::string(name)] {
      Part p = e.build();
      return ToBytes(WriteXFile(StaticModel(n, p.g, p.m)));
    });
  }
  return true;
}();

}  // namespace
}  // namespace datagen::stage
