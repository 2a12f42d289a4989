// The meshes of the screens: the three forms of the opening's wand, the title emblem, the sky
// and the ending's dancing robot, with the sky's texture.
#include <algorithm>
#include <cmath>
#include <functional>
#include <string>

#include "core/canvas.h"
#include "core/registry.h"
#include "core/shapes.h"
#include "core/xfile_writer.h"
#include "set1/look.h"

namespace datagen {
namespace {

constexpr char kSkyTexture[] = "data/xfile/texture/sky.bmp";

Geometry Moved(const Geometry& g, float x, float y, float z) { return Transformed(g, Matrix::Translation(x, y, z)); }

// A lit colour that never goes quite dark on its shadowed side.
XMaterial Paint(float r, float g, float b, float glow = 0.18f) { return Glowing(r, g, b, glow); }

XFile SingleMesh(const std::string& name, const Geometry& g, std::vector<XMaterial> materials) {
  XFile f;
  f.frames.push_back(XFrame{name, Matrix::Identity(), {ToXMesh(name + "Mesh", g, std::move(materials))}, {}});
  return f;
}

std::vector<Vec2> StarOutline(int points, float outer, float inner, float turn = 0.0f) {
  std::vector<Vec2> p;
  for (int k = 0; k < 2 * points; ++k) {
    const float a = turn + kPi / 2 - static_cast<float>(k) * kPi / static_cast<float>(points);
    const float r = (k % 2) ? inner : outer;
    p.push_back({r * std::cos(a), r * std::sin(a)});
  }
  return p;
}

// Form 1: a wooden wand crowned with a pink fruit and a leaf.
XFile WandForm1() {
  Geometry g;
  Append(g, Moved(Flat(Cylinder(0.035f, 0.8f, 8)), 0, -0.1f, 0), 0);
  Append(g, Transformed(Flat(Cone(0.035f, 0.1f, 8)), Matrix::RotationX(kPi) * Matrix::Translation(0, -0.55f, 0)), 0);
  Append(g, Moved(Flat(Cylinder(0.05f, 0.05f, 8)), 0, 0.27f, 0), 1);
  Append(g, Moved(Flat(Cylinder(0.05f, 0.04f, 8)), 0, -0.3f, 0), 1);
  Append(g, Transformed(Flat(Sphere(0.15f, 10, 7)), Matrix::Scaling(1.0f, 0.9f, 1.0f) * Matrix::Translation(0, 0.42f, 0)), 2);
  Append(g, Transformed(Flat(Sphere(0.1f, 6, 4)),
                        Matrix::Scaling(0.9f, 0.25f, 0.5f) * Matrix::RotationZ(0.5f) * Matrix::Translation(0.08f, 0.55f, 0)), 3);
  return SingleMesh("WandForm1", g, {Paint(0.62f, 0.38f, 0.2f), Paint(0.95f, 0.8f, 0.3f, 0.3f),
                                     Paint(1.0f, 0.55f, 0.65f, 0.3f), Paint(0.3f, 0.8f, 0.3f)});
}

// Form 2: a silver staff holding a golden star inside a ring.
XFile WandForm2() {
  Geometry g;
  Append(g, Moved(Flat(Cylinder(0.03f, 0.84f, 8)), 0, -0.13f, 0), 0);
  Append(g, Moved(Flat(Sphere(0.05f, 8, 5)), 0, -0.55f, 0), 1);
  for (int k = 0; k < 3; ++k) Append(g, Moved(Flat(Cylinder(0.045f, 0.03f, 8)), 0, -0.35f + 0.08f * k, 0), 1);
  Append(g, Transformed(Flat(Torus(0.18f, 0.028f, 20, 6)), Matrix::RotationX(kPi / 2) * Matrix::Translation(0, 0.38f, 0)), 1);
  Append(g, Moved(Extrude(StarOutline(5, 0.13f, 0.055f), 0.05f), 0, 0.38f, 0), 2);
  Append(g, Moved(Flat(Sphere(0.035f, 6, 4)), 0, 0.575f, 0), 3);
  return SingleMesh("WandForm2", g, {Paint(0.8f, 0.85f, 0.95f, 0.25f), Paint(0.95f, 0.75f, 0.25f, 0.3f),
                                     Paint(1.0f, 0.9f, 0.3f, 0.6f), Paint(0.5f, 0.9f, 1.0f, 0.7f)});
}

// Form 3: a royal sceptre with a glowing crystal between two wings.
XFile WandForm3() {
  Geometry g;
  Append(g, Moved(Flat(Cylinder(0.038f, 0.78f, 8)), 0, -0.14f, 0), 0);
  Append(g, Transformed(Flat(Cone(0.06f, 0.12f, 8)), Matrix::RotationX(kPi) * Matrix::Translation(0, -0.57f, 0)), 1);
  Append(g, Moved(Flat(Lathe({{0.0f, -0.06f}, {0.11f, 0.0f}, {0.06f, 0.05f}}, 8)), 0, 0.28f, 0), 1);
  Append(g, Moved(Flat(Lathe({{0.0f, -0.12f}, {0.09f, 0.0f}, {0.0f, 0.2f}}, 6)), 0, 0.43f, 0), 2);
  const std::vector<Vec2> wing{{0.06f, 0.0f}, {0.2f, 0.05f}, {0.36f, 0.2f}, {0.3f, 0.18f}, {0.32f, 0.26f},
                               {0.22f, 0.16f}, {0.2f, 0.22f}, {0.12f, 0.1f}};
  const Geometry w = Extrude(wing, 0.025f);
  Append(g, Moved(w, 0, 0.24f, 0), 3);
  Append(g, Transformed(w, Matrix::Scaling(-1, 1, 1) * Matrix::Translation(0, 0.24f, 0)), 3);
  return SingleMesh("WandForm3", g, {Paint(0.35f, 0.2f, 0.55f, 0.25f), Paint(1.0f, 0.78f, 0.2f, 0.3f),
                                     Paint(0.3f, 1.0f, 0.95f, 0.8f), Paint(1.0f, 1.0f, 1.0f, 0.35f)});
}

// The title emblem: a golden ring around a blue star with four coloured gems. The title screen
// has no light, so the colours come from the materials' own glow.
XFile TitleEmblem() {
  Geometry g;
  Append(g, Transformed(Flat(Torus(0.44f, 0.06f, 24, 8)), Matrix::RotationX(kPi / 2)), 0);
  Append(g, Extrude(StarOutline(6, 0.36f, 0.2f), 0.12f), 1);
  Append(g, Extrude(StarOutline(6, 0.22f, 0.12f), 0.18f), 2);
  Append(g, Flat(Sphere(0.09f, 8, 6)), 3);
  const int gems[4] = {4, 5, 6, 7};
  for (int k = 0; k < 4; ++k) {
    const float a = kPi / 4 + static_cast<float>(k) * kPi / 2;
    Append(g, Moved(Flat(Sphere(0.075f, 8, 5)), 0.44f * std::cos(a), 0.44f * std::sin(a), 0), static_cast<std::uint32_t>(gems[k]));
  }
  auto glow = [](float r, float gg, float b) { return Glowing(r, gg, b, 0.75f); };
  return SingleMesh("TitleEmblem", g,
                    {glow(1.0f, 0.8f, 0.25f), glow(0.25f, 0.6f, 1.0f), glow(0.6f, 0.9f, 1.0f), glow(1, 1, 1),
                     glow(1.0f, 0.3f, 0.3f), glow(0.3f, 1.0f, 0.4f), glow(0.4f, 0.5f, 1.0f), glow(1.0f, 0.95f, 0.3f)});
}

// The sky: an inward sphere of radius 300, lit by its own glow, wrapped in one picture
// (zenith at the top row, the horizon across the middle, the ground far below at the bottom).
XFile Sky() {
  XMaterial m = Textured(kSkyTexture, 1.0f);
  return SingleMesh("Sky", Inverted(Sphere(300.0f, 32, 16)), {m});
}

// sRGB channels (as a screen shows them) to linear light and back.
float ToLinear(float v) { return v <= 0.04045f ? v / 12.92f : std::pow((v + 0.055f) / 1.055f, 2.4f); }
float FromLinear(float v) { return v <= 0.0031308f ? v * 12.92f : 1.055f * std::pow(v, 1.0f / 2.4f) - 0.055f; }

// Relative luminance of a colour.
float Luminance(Color c) { return 0.2126f * ToLinear(c.r) + 0.7152f * ToLinear(c.g) + 0.0722f * ToLinear(c.b); }

// Softly limits a colour's luminance to below `limit`, keeping its hue: luminance above `knee`
// is bent over towards the limit rather than cut off, so that light clouds keep their shape.
Color Limited(Color c, float knee, float limit) {
  const float l = Luminance(c);
  if (l <= knee) return c;
  const float k = (knee + (limit - knee) * std::tanh((l - knee) / (limit - knee))) / l;
  return {FromLinear(ToLinear(c.r) * k), FromLinear(ToLinear(c.g) * k), FromLinear(ToLinear(c.b) * k), 1};
}

// The sky's picture: a deep clear blue, lighter down towards the horizon, with long soft clouds
// that thin out into the haze, and dark hills and land below the horizon. The opening adds its
// white captions over the band from just below the horizon to about 20 degrees up, where nothing
// can make them lighter than white, and the stages look at the same band: no texel is lighter
// than a luminance of 0.15, so that white reads at 5 : 1 or better over any of it.
Bytes SkyPicture() {
  const int w = 512, h = 256;
  constexpr float kKnee = 0.11f, kLimit = 0.147f;  // below 0.15 after rounding to 8 bits
  Canvas c(w, h);
  c.Shade([&](int x, int y, Color) {
    const float u = (static_cast<float>(x) + 0.5f) / w, v = (static_cast<float>(y) + 0.5f) / h;
    if (v < 0.5f) {
      const float up = 1.0f - v / 0.5f;  // 0 horizon .. 1 zenith
      const Color horizon{0.3f, 0.42f, 0.8f, 1}, low{0.18f, 0.34f, 0.84f, 1}, high{0.1f, 0.22f, 0.66f, 1},
          zenith{0.03f, 0.07f, 0.3f, 1};
      Color col = up < 0.05f   ? look::Mix(horizon, low, up / 0.05f)
                  : up < 0.3f ? look::Mix(low, high, (up - 0.05f) / 0.25f)
                              : look::Mix(high, zenith, std::pow((up - 0.3f) / 0.7f, 0.7f));
      // Clouds: long soft wisps, flattened towards the horizon; grey-violet, so that they show
      // against the blue by their colour more than by their light.
      const float squash = 0.3f + 0.7f * std::min(1.0f, up / 0.4f);
      const float n = look::Fractal(u * 12, up * 16 / squash, 12, 5, 5);
      const float band = std::clamp((up - 0.02f) / 0.08f, 0.0f, 1.0f) * std::clamp((0.7f - up) / 0.3f, 0.0f, 1.0f);
      const float cloud = std::clamp((n - 0.45f) * 3.0f, 0.0f, 1.0f) * band;
      const float shade = 0.88f + 0.12f * look::Fractal(u * 32 + 3, up * 40, 32, 9, 3);
      col = look::Mix(col, {0.52f * shade, 0.53f * shade, 0.84f * shade, 1}, cloud * 0.9f);
      return Limited(col, kKnee, kLimit);
    }
    // Below the horizon: hills in the haze, then land fading into a deep blue-green.
    const float t = (v - 0.5f) / 0.5f;
    const float hill = 0.03f + 0.05f * look::Fractal(u * 12, 0.5f, 12, 21, 4);
    if (t < hill) return Limited(look::Mix({0.28f, 0.4f, 0.66f, 1}, {0.14f, 0.3f, 0.36f, 1}, t / hill), kKnee, kLimit);
    const float field = look::Fractal(u * 24, t * 12, 24, 33, 4);
    Color land = look::Mix({0.16f, 0.36f, 0.3f, 1}, {0.05f, 0.16f, 0.18f, 1}, std::min(1.0f, t * 1.4f));
    land = look::Mix(land, {0.26f, 0.42f, 0.22f, 1}, (field - 0.5f) * 0.6f + 0.1f);
    return Limited(land, kKnee, kLimit);
  });
  return EncodeBmp(c);
}

// The ending's robot: the player's colours, a rigid frame hierarchy, feet at y -0.6, facing +z,
// one looping dance (set 0) of 120 units at 10 ticks a unit.
XFile EndingRobot() {
  constexpr std::uint32_t kTicks = 10;
  constexpr float kLoop = 120;
  const std::vector<XMaterial> mats{Paint(0.94f, 0.95f, 0.98f), Paint(0.2f, 0.43f, 0.9f), Paint(0.16f, 0.17f, 0.24f),
                                    Glowing(0.3f, 0.9f, 1.0f, 0.6f), Paint(0.9f, 0.24f, 0.2f)};
  const float hip = 0.48f, neckY = 0.5f, shoulderX = 0.33f, shoulderY = 0.38f;
  auto box = [](Vec3 s, float x, float y, float z) { return Moved(Box(s), x, y, z); };

  Geometry body, head, armL, armR, legL, legR;
  Append(body, box({0.5f, 0.44f, 0.36f}, 0, 0.24f, 0), 0);
  Append(body, box({0.54f, 0.12f, 0.4f}, 0, 0.06f, 0), 1);
  Append(body, box({0.26f, 0.16f, 0.05f}, 0, 0.28f, 0.19f), 1);
  Append(body, box({0.56f, 0.07f, 0.42f}, 0, 0.44f, 0), 4);
  Append(head, Moved(Flat(Sphere(0.23f, 10, 6)), 0, 0.24f, 0), 0);
  Append(head, box({0.32f, 0.1f, 0.1f}, 0, 0.26f, 0.18f), 3);
  Append(head, Moved(Flat(Cylinder(0.022f, 0.12f, 5)), 0.1f, 0.46f, 0), 2);
  Append(head, Moved(Flat(Sphere(0.035f, 6, 4)), 0.1f, 0.53f, 0), 4);
  for (Geometry* arm : {&armL, &armR}) {
    Append(*arm, Moved(Flat(Cylinder(0.07f, 0.34f, 6)), 0, -0.17f, 0), 0);
    Append(*arm, Moved(Flat(Sphere(0.09f, 6, 4)), 0, -0.36f, 0), 1);
  }
  for (Geometry* leg : {&legL, &legR}) {
    Append(*leg, Moved(Flat(Cylinder(0.08f, 0.4f, 6)), 0, -0.24f, 0), 0);
    Append(*leg, box({0.2f, 0.09f, 0.28f}, 0, -0.435f, 0.04f), 1);
  }
  auto frame = [&](const std::string& name, Matrix at, const Geometry& g, std::vector<XFrame> children = {}) {
    return XFrame{name, at, {ToXMesh(name + "Mesh", g, mats)}, std::move(children)};
  };
  const Vec3 legLAt{-0.14f, 0, 0}, legRAt{0.14f, 0, 0}, armLAt{-shoulderX, shoulderY, 0}, armRAt{shoulderX, shoulderY, 0},
             neckAt{0, neckY, 0};
  XFrame neck = frame("EndNeck", Matrix::Translation(neckAt), head);
  XFrame aL = frame("EndArmL", Matrix::Translation(armLAt), armL);
  XFrame aR = frame("EndArmR", Matrix::Translation(armRAt), armR);
  XFrame torso = frame("EndBody", Matrix::Identity(), body, {neck, aL, aR});
  XFrame lL = frame("EndLegL", Matrix::Translation(legLAt), legL);
  XFrame lR = frame("EndLegR", Matrix::Translation(legRAt), legR);
  XFrame hips{"EndHips", Matrix::Translation(0, hip, 0), {}, {torso, lL, lR}};
  XFrame root{"EndRoot", Matrix::Translation(0, -0.6f, 0), {}, {hips}};

  XFile f;
  f.ticksPerSecond = kTicks;
  f.frames.push_back(root);
  // The dance: a side step every beat, swaying hips, the right arm waving overhead, the left
  // swinging, the head nodding to the beat. The ending plays 25 units a second, so a beat of 15
  // units keeps time with the ending theme (100 beats a minute); the loop is eight beats.
  const float beat = 15;
  auto ph = [&](float u) { return 2 * kPi * u / (2 * beat); };  // one sway period = two beats
  struct Track {
    std::string frame;
    std::function<Matrix(float)> at;
  };
  const std::vector<Track> tracks{
      {"EndHips", [&](float u) {
         const float bounce = std::fabs(std::sin(kPi * u / beat * 2));
         return Matrix::RotationZ(0.12f * std::sin(ph(u))) * Matrix::RotationY(0.25f * std::sin(ph(u) * 0.5f)) *
                Matrix::Translation(0.06f * std::sin(ph(u)), hip - 0.035f * bounce, 0);
       }},
      {"EndBody", [&](float u) { return Matrix::RotationZ(-0.1f * std::sin(ph(u))); }},
      {"EndNeck", [&](float u) {
         return Matrix::RotationX(0.15f * std::sin(kPi * u / beat * 2)) * Matrix::RotationZ(0.12f * std::sin(ph(u))) *
                Matrix::Translation(neckAt);
       }},
      {"EndArmR", [&](float u) {
         // Raised high and waving from side to side.
         return Matrix::RotationZ(2.6f + 0.35f * std::sin(ph(u) * 2)) * Matrix::Translation(armRAt);
       }},
      {"EndArmL", [&](float u) {
         return Matrix::RotationX(-0.6f * std::sin(ph(u))) * Matrix::RotationZ(-0.35f - 0.2f * std::cos(ph(u))) *
                Matrix::Translation(armLAt);
       }},
      {"EndLegL", [&](float u) {
         const float lift = std::max(0.0f, std::sin(ph(u)));
         return Matrix::RotationX(-0.5f * lift) * Matrix::RotationZ(-0.1f * lift) * Matrix::Translation(legLAt);
       }},
      {"EndLegR", [&](float u) {
         const float lift = std::max(0.0f, -std::sin(ph(u)));
         return Matrix::RotationX(-0.5f * lift) * Matrix::RotationZ(0.1f * lift) * Matrix::Translation(legRAt);
       }},
  };
  XAnimationSet dance{"Dance", {}};
  for (const Track& t : tracks) {
    XAnimation a;
    a.frame = t.frame;
    for (float u = 0; u <= kLoop + 0.001f; u += 2) a.matrix.push_back({static_cast<std::uint32_t>(std::lround(u * kTicks)), t.at(u)});
    dance.animations.push_back(a);
  }
  f.animationSets.push_back(dance);
  return f;
}

Bytes Text(const XFile& f) { return ToBytes(WriteXFile(f)); }

const AssetTable kScreenMeshes(AssetKind::Mesh, {
    {"xfile/momorod.x", [] { return Text(WandForm1()); }},
    {"xfile/ccsrod.x", [] { return Text(WandForm2()); }},
    {"xfile/zorvil.x", [] { return Text(WandForm3()); }},
    {"xfile/title.x", [] { return Text(TitleEmblem()); }},
    {"xfile/mapparts/sky.x", [] { return Text(Sky()); }},
    {"xfile/ending.x", [] { return Text(EndingRobot()); }},
});

const AssetTable kScreenTextures(AssetKind::Picture, {
    {"xfile/texture/sky.bmp", SkyPicture},
});

}  // namespace
}  // namespace datagen
