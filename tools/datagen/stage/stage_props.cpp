// The meshes every stage loads besides the map: the base figure "hiyoko.x", the snow stages'
// shadow volume "shadow.x", the bomber "bscarf.x", the blasts "bomb.x" / "bomb_r.x" with their
// textures, the bullets "fire.x" / "fire_r.x", the debris "break.x" and the items
// "item/item00.x" .. "item/item15.x".
#include <cmath>
#include <cstdio>
#include <functional>
#include <string>

#include "core/canvas.h"
#include "core/registry.h"
#include "stage/stage_shapes.h"

namespace datagen::stage {
namespace {

constexpr std::uint32_t kTicks = 10;  // key ticks per animation unit

XMaterial Rgb(int r, int g, int b) { return Solid(r / 255.0f, g / 255.0f, b / 255.0f); }

XFrame MeshFrame(const std::string& name, const Matrix& m, const Geometry& g, std::vector<XMaterial> materials) {
  XFrame f;
  f.name = name;
  f.transform = m;
  f.meshes.push_back(ToXMesh(name + "Mesh", g, std::move(materials)));
  return f;
}

// One animation of a frame sampled every `step` units over [0, length].
XAnimation Sampled(const std::string& frame, float length, float step, const std::function<Matrix(float)>& at) {
  XAnimation a;
  a.frame = frame;
  for (float u = 0; u <= length + 0.001f; u += step) {
    a.matrix.push_back({static_cast<std::uint32_t>(std::lround(u * kTicks)), at(u)});
  }
  return a;
}

// The base figure: a round yellow chick standing on the base, bobbing and flapping (set 0, a
// loop of 60 units: two seconds at the game's rate).
XFile Hiyoko() {
  std::vector<XMaterial> m = {Rgb(255, 222, 60), Rgb(255, 140, 30), Rgb(30, 30, 40), Rgb(255, 245, 200)};
  Geometry body = At(Smooth(Sphere(0.3f, 10, 7)), 0, 0.3f, 0);
  Append(body, Post(0.03f, 0.03f, 0.08f, 4, -0.1f, 0.0f, 0.02f), 1);
  Append(body, Post(0.03f, 0.03f, 0.08f, 4, 0.1f, 0.0f, 0.02f), 1);
  Append(body, Block({0.1f, 0.03f, 0.14f}, -0.1f, 0.0f, 0.06f), 1);
  Append(body, Block({0.1f, 0.03f, 0.14f}, 0.1f, 0.0f, 0.06f), 1);
  Geometry head = Smooth(Sphere(0.2f, 10, 6));
  Append(head, Transformed(Flat(Cone(0.06f, 0.14f, 6)), Matrix::RotationX(kPi / 2) * Matrix::Translation(0, -0.02f, 0.22f)), 1);
  Append(head, At(Flat(Sphere(0.035f, 6, 4)), -0.08f, 0.05f, 0.17f), 2);
  Append(head, At(Flat(Sphere(0.035f, 6, 4)), 0.08f, 0.05f, 0.17f), 2);
  Append(head, Transformed(Flat(Cone(0.03f, 0.08f, 4)), Matrix::Translation(0, 0.22f, 0)), 0);
  Geometry wing = Transformed(Flat(Sphere(0.12f, 6, 4)), Matrix::Scaling(0.35f, 1.0f, 0.8f) * Matrix::Translation(0, -0.08f, 0));

  XFrame root{"Hiyoko", Matrix::Identity(), {}, {}};
  XFrame bodyF = MeshFrame("HiyokoBody", Matrix::Identity(), body, m);
  bodyF.children.push_back(MeshFrame("HiyokoHead", Matrix::Translation(0, 0.68f, 0), head, m));
  bodyF.children.push_back(MeshFrame("HiyokoWingL", Matrix::Translation(-0.3f, 0.38f, 0), wing, m));
  bodyF.children.push_back(MeshFrame("HiyokoWingR", Matrix::Translation(0.3f, 0.38f, 0), wing, m));
  root.children.push_back(bodyF);

  XFile f;
  f.ticksPerSecond = kTicks;
  f.frames.push_back(root);
  auto w = [](float u) { return 2 * kPi * u / 60; };
  f.animationSets.push_back({"HiyokoIdle", {
      Sampled("HiyokoBody", 60, 2, [&](float u) { return Matrix::Translation(0, 0.03f * std::fabs(std::sin(w(u))), 0); }),
      Sampled("HiyokoHead", 60, 2, [&](float u) { return Matrix::RotationZ(0.15f * std::sin(w(u))) * Matrix::Translation(0, 0.68f, 0); }),
      Sampled("HiyokoWingL", 60, 2, [&](float u) { return Matrix::RotationZ(-0.5f * std::fabs(std::sin(2 * w(u)))) * Matrix::Translation(-0.3f, 0.38f, 0); }),
      Sampled("HiyokoWingR", 60, 2, [&](float u) { return Matrix::RotationZ(0.5f * std::fabs(std::sin(2 * w(u)))) * Matrix::Translation(0.3f, 0.38f, 0); }),
  }});
  return f;
}

// The stencil shadow volume: a closed prism from below the ground to above the tallest caster,
// leaning along the snow stages' light so that the dark patch falls towards +x, +z.
XFile ShadowVolume() {
  const float k = 0.45f;
  Matrix shear = Matrix::Identity();
  shear.m[1][0] = -k;
  shear.m[1][2] = -0.8f * k;
  Geometry g = Transformed(Cylinder(0.45f, 2.5f, 12), Matrix::Translation(0, 0.75f, 0) * shear * Matrix::Translation(k, 0, 0.8f * k));
  XFile f;
  f.frames.push_back(XFrame{"Shadow", Matrix::Identity(), {ToXMesh("ShadowVolume", Flat(g), {Solid(0, 0, 0, 1)})}, {}});
  return f;
}

// The bomber: nose towards +z, 22 long, 26 across, engines under the tail at (±1.5, -1.2).
XFile Bomber() {
  std::vector<XMaterial> m = {Rgb(150, 160, 182), Rgb(96, 106, 130), Rgb(200, 210, 220), Rgb(220, 60, 50), Glowing(1.0f, 0.6f, 0.2f, 1.0f)};
  Geometry g;
  Append(g, Transformed(Flat(Cylinder(1.2f, 18.0f, 10)), Matrix::RotationX(kPi / 2) * Matrix::Translation(0, 0, -1.0f)), 0);
  Append(g, Transformed(Flat(Cone(1.2f, 3.0f, 10)), Matrix::RotationX(kPi / 2) * Matrix::Translation(0, 0, 9.5f)), 2);
  Append(g, Transformed(Flat(Cone(1.2f, 2.0f, 10)), Matrix::RotationX(-kPi / 2) * Matrix::Translation(0, 0, -11.0f)), 1);
  // Wings: a flat plan lying in the x-z plane.
  Append(g, Transformed(Flat(Extrude({{-13, 0.8f}, {-1.5f, 4.0f}, {1.5f, 4.0f}, {13, 0.8f}, {13, -1.0f}, {-13, -1.0f}}, 0.35f)),
                        Matrix::RotationX(kPi / 2) * Matrix::Translation(0, 0.1f, 0)), 1);
  Append(g, Block({0.8f, 0.4f, 0.9f}, -12.3f, 0.1f, 0.0f), 3);
  Append(g, Block({0.8f, 0.4f, 0.9f}, 12.3f, 0.1f, 0.0f), 3);
  // Tail: fin and stabiliser.
  Append(g, Transformed(Flat(Extrude({{-11.5f, 0}, {-8.5f, 0}, {-10.5f, 3.5f}, {-11.8f, 3.5f}}, 0.3f)),
                        Matrix::RotationY(-kPi / 2) * Matrix::Translation(0, 0.8f, 0)), 1);
  Append(g, Transformed(Flat(Extrude({{-4.5f, -11.5f}, {4.5f, -11.5f}, {3.0f, -9.0f}, {-3.0f, -9.0f}}, 0.25f)),
                        Matrix::RotationX(kPi / 2) * Matrix::Translation(0, 0.6f, 0)), 1);
  // Engines and their glowing nozzles.
  for (float x : {-1.5f, 1.5f}) {
    Append(g, Transformed(Flat(Cylinder(0.55f, 5.0f, 8)), Matrix::RotationX(kPi / 2) * Matrix::Translation(x, -1.2f, -9.0f)), 1);
    Append(g, Transformed(Flat(Cylinder(0.4f, 0.2f, 8)), Matrix::RotationX(kPi / 2) * Matrix::Translation(x, -1.2f, -11.6f)), 4);
  }
  // Cockpit windows.
  Append(g, Block({1.4f, 0.5f, 1.6f}, 0, 0.9f, 6.5f), 2);
  XFile f;
  f.frames.push_back(XFrame{"Bomber", Matrix::Identity(), {ToXMesh("BomberMesh", g, m)}, {}});
  return f;
}

// Blast textures: glowing flame streaks on black (black adds nothing when drawn additively).
Bytes BlastTexture(bool enemy) {
  Canvas c(128, 128, enemy ? Color{0.3f, 0.04f, 0.32f, 1} : Color{0.4f, 0.14f, 0.0f, 1});
  Random r(enemy ? 7 : 5);
  for (int i = 0; i < 160; ++i) {
    float x = r.Range(0, 128), y = r.Range(0, 128), rad = r.Range(6, 20);
    Color col = enemy ? Color{r.Range(0.6f, 1.0f), 0.15f, r.Range(0.6f, 1.0f), 1} : Color{1.0f, r.Range(0.4f, 0.9f), 0.1f, 1};
    for (int dx : {-128, 0, 128}) {
      for (int dy : {-128, 0, 128}) c.Glow(x + dx, y + dy, rad, {col.r * 0.7f, col.g * 0.7f, col.b * 0.7f, 1}, 1.5f);
    }
  }
  c.Shade([](int, int, Color o) { return Color{std::min(1.0f, o.r), std::min(1.0f, o.g), std::min(1.0f, o.b), 1.0f}; });
  return EncodeTga(c, true);
}

// A blast: a fireball and a flat shock ring, both growing over the 90 units it lives (set 0).
XFile Blast(bool enemy) {
  std::string tex = enemy ? "data/xfile/texture/bomb_r.tga" : "data/xfile/texture/bomb.tga";
  std::vector<XMaterial> m = {Textured(tex)};
  Geometry ball = At(Smooth(Sphere(0.7f, 10, 6)), 0, 0.5f, 0);
  Geometry ring = Transformed(Smooth(Torus(0.8f, 0.12f, 16, 5)), Matrix::Identity());
  XFile f;
  f.ticksPerSecond = kTicks;
  f.frames.push_back(XFrame{"Blast", Matrix::Identity(), {},
                            {MeshFrame("BlastBall", Matrix::Identity(), ball, m), MeshFrame("BlastRing", Matrix::Identity(), ring, m)}});
  f.animationSets.push_back({"Burst", {
      Sampled("BlastBall", 90, 3, [](float u) { float s = 0.5f + 0.7f * (1 - std::exp(-u / 12)); return Matrix::Scaling(s) * Matrix::RotationY(0.02f * u); }),
      Sampled("BlastRing", 90, 3, [](float u) { float s = 0.4f + 1.0f * (1 - std::exp(-u / 18)); return Matrix::Scaling(s, 1, s) * Matrix::Translation(0, 0.05f, 0); }),
  }});
  return f;
}

// A bullet: a glowing double cone 0.5 long along +z with a halo ring, spinning (set 0).
XFile Bullet(bool enemy) {
  Color core = enemy ? Color{1.0f, 0.3f, 0.2f, 1} : Color{0.5f, 0.8f, 1.0f, 1};
  std::vector<XMaterial> m = {Glowing(core.r, core.g, core.b, 1.0f), Glowing(1.0f, 1.0f, 1.0f, 1.0f)};
  Geometry g;
  Append(g, Transformed(Flat(Cone(0.12f, 0.3f, 6)), Matrix::RotationX(kPi / 2) * Matrix::Translation(0, 0, 0.15f)), 0);
  Append(g, Transformed(Flat(Cone(0.12f, 0.2f, 6)), Matrix::RotationX(-kPi / 2) * Matrix::Translation(0, 0, -0.1f)), 0);
  Append(g, Flat(Sphere(0.07f, 6, 4)), 1);
  Append(g, Transformed(Flat(Torus(0.18f, 0.025f, 10, 4)), Matrix::RotationX(kPi / 2)), 0);
  XFile f;
  f.ticksPerSecond = kTicks;
  f.frames.push_back(XFrame{"Bullet", Matrix::Identity(), {}, {MeshFrame("BulletBody", Matrix::Identity(), g, m)}});
  f.animationSets.push_back({"Spin", {Sampled("BulletBody", 30, 2.5f, [](float u) {
                               return Matrix::RotationZ(2 * kPi * u / 30);
                             })}});
  return f;
}

// Debris: a shattered block as a plain triangle list (every triangle its own three corners) of
// positions and normals only.
XFile Debris() {
  Geometry rock = Rock({0.8f, 0.7f, 0.8f}, 0.25f, 9, 8, 6);
  XMesh mesh;
  mesh.name = "Debris";
  for (size_t f = 0; f < rock.faces.size(); ++f) {
    const auto& tri = rock.faces[f];
    Vec3 n = Normalize(Cross(rock.positions[tri[1]] - rock.positions[tri[0]], rock.positions[tri[2]] - rock.positions[tri[0]]));
    std::array<std::uint32_t, 3> out{};
    for (int k = 0; k < 3; ++k) {
      out[k] = static_cast<std::uint32_t>(mesh.positions.size());
      mesh.positions.push_back(rock.positions[tri[k]]);
      mesh.normals.push_back(n);
    }
    mesh.faces.push_back(out);
    mesh.faceMaterials.push_back(0);
  }
  mesh.materials = {Solid(0.95f, 0.75f, 0.45f)};
  XFile file;
  file.frames.push_back(XFrame{"Debris", Matrix::Translation(0, 0.7f, 0), {mesh}, {}});
  return file;
}

// Items: a token 0.8 across facing -z (and +z, it spins), its symbol standing out on both faces.
Geometry Token(float radius) {
  return Transformed(Flat(Cylinder(radius, 0.12f, 16)), Matrix::RotationX(kPi / 2));
}
Geometry Symbol(const std::vector<Vec2>& poly, float x = 0, float y = 0) {
  return At(Flat(Extrude(poly, 0.18f)), x, y, 0);
}
std::vector<Vec2> Circle(float r, int n) {
  std::vector<Vec2> p;
  for (int i = 0; i < n; ++i) p.push_back({r * std::cos(2 * kPi * i / n), r * std::sin(2 * kPi * i / n)});
  return p;
}
std::vector<Vec2> Rect(float w, float h, float x = 0, float y = 0) {
  return {{x - w / 2, y - h / 2}, {x + w / 2, y - h / 2}, {x + w / 2, y + h / 2}, {x - w / 2, y + h / 2}};
}
std::vector<Vec2> Arrow(float length, float width) {  // pointing +y from the origin
  float s = width / 2, h = width;
  return {{-s * 0.5f, 0}, {s * 0.5f, 0}, {s * 0.5f, length - h}, {s, length - h}, {0, length}, {-s, length - h}, {-s * 0.5f, length - h}};
}
Geometry Turned(const Geometry& g, float angle) { return Transformed(g, Matrix::RotationZ(angle)); }

XFile Item(int kind) {
  const Color rims[8] = {{0.3f, 0.5f, 1.0f, 1}, {0.25f, 0.25f, 0.3f, 1}, {1.0f, 0.65f, 0.1f, 1}, {1.0f, 0.35f, 0.5f, 1},
                         {0.2f, 0.85f, 0.9f, 1}, {0.3f, 0.85f, 0.3f, 1}, {0.7f, 0.4f, 1.0f, 1}, {1.0f, 0.85f, 0.1f, 1}};
  Color rim = rims[kind];
  std::vector<XMaterial> m = {Glowing(rim.r, rim.g, rim.b, 0.25f), Glowing(1, 1, 1, 0.3f), Glowing(0.15f, 0.15f, 0.2f, 0.1f),
                              Glowing(1.0f, 0.2f, 0.2f, 0.3f), Glowing(1.0f, 0.8f, 0.2f, 0.5f)};
  Geometry g;
  Append(g, Token(0.4f), 0);
  switch (kind) {
    case 0:  // clock
      Append(g, Symbol(Circle(0.3f, 16)), 1);
      Append(g, At(Flat(Box({0.04f, 0.2f, 0.22f})), 0, 0.09f, 0), 2);
      Append(g, At(Flat(Box({0.16f, 0.04f, 0.22f})), 0.07f, 0, 0), 2);
      break;
    case 1:  // bomb
      Append(g, Symbol(Circle(0.2f, 12), 0, -0.04f), 2);
      Append(g, Symbol(Rect(0.08f, 0.12f, 0.1f, 0.18f)), 2);
      Append(g, Symbol(Circle(0.06f, 6), 0.14f, 0.27f), 4);
      break;
    case 2:  // wall piece
      Append(g, Symbol(Rect(0.24f, 0.11f, -0.13f, -0.12f)), 3);
      Append(g, Symbol(Rect(0.24f, 0.11f, 0.13f, -0.12f)), 3);
      Append(g, Symbol(Rect(0.24f, 0.11f, 0, 0.01f)), 3);
      Append(g, Symbol(Rect(0.11f, 0.11f, -0.2f, 0.01f)), 3);
      Append(g, Symbol(Rect(0.11f, 0.11f, 0.2f, 0.01f)), 3);
      Append(g, Symbol(Rect(0.24f, 0.11f, -0.13f, 0.14f)), 3);
      Append(g, Symbol(Rect(0.24f, 0.11f, 0.13f, 0.14f)), 3);
      break;
    case 3: {  // extra life: a heart
      std::vector<Vec2> heart;
      for (int i = 0; i < 24; ++i) {
        float t = 2 * kPi * i / 24;
        float x = 16 * std::pow(std::sin(t), 3.0f);
        float y = 13 * std::cos(t) - 5 * std::cos(2 * t) - 2 * std::cos(3 * t) - std::cos(4 * t);
        heart.push_back({x * 0.017f, y * 0.017f + 0.02f});
      }
      Append(g, Symbol(heart), 1);
      break;
    }
    case 4:  // barrier: a shield
      Append(g, Symbol({{-0.22f, 0.24f}, {0.22f, 0.24f}, {0.22f, 0.02f}, {0, -0.28f}, {-0.22f, 0.02f}}), 1);
      break;
    case 5:  // small: four arrows pointing inwards
      for (int i = 0; i < 4; ++i) Append(g, Turned(At(Turned(Symbol(Arrow(0.16f, 0.12f)), kPi), 0, 0.3f, 0), kPi / 2 * i), 1);
      break;
    case 6:  // twin shot: two bullets side by side
      for (float x : {-0.1f, 0.1f}) Append(g, Symbol({{x, 0.28f}, {x + 0.06f, 0.1f}, {x + 0.06f, -0.22f}, {x - 0.06f, -0.22f}, {x - 0.06f, 0.1f}}), 1);
      break;
    case 7:  // four-way shot: four arrows pointing out
      for (int i = 0; i < 4; ++i) Append(g, Turned(At(Symbol(Arrow(0.22f, 0.12f)), 0, 0.06f, 0), kPi / 2 * i), 1);
      Append(g, Symbol(Circle(0.08f, 8)), 1);
      break;
  }
  XFile f;
  f.frames.push_back(XFrame{"Item", Matrix::Identity(), {ToXMesh("ItemMesh", g, m)}, {}});
  return f;
}

const AssetTable kProps(AssetKind::Mesh, {
    {"xfile/hiyoko.x", [] { return ToBytes(WriteXFile(Hiyoko())); }},
    {"xfile/shadow.x", [] { return ToBytes(WriteXFile(ShadowVolume())); }},
    {"xfile/bscarf.x", [] { return ToBytes(WriteXFile(Bomber())); }},
    {"xfile/bomb.x", [] { return ToBytes(WriteXFile(Blast(false))); }},
    {"xfile/bomb_r.x", [] { return ToBytes(WriteXFile(Blast(true))); }},
    {"xfile/fire.x", [] { return ToBytes(WriteXFile(Bullet(false))); }},
    {"xfile/fire_r.x", [] { return ToBytes(WriteXFile(Bullet(true))); }},
    {"xfile/break.x", [] { return ToBytes(WriteXFile(Debris())); }},
});

const AssetTable kBlastTextures(AssetKind::Picture, {
    {"xfile/texture/bomb.tga", [] { return BlastTexture(false); }},
    {"xfile/texture/bomb_r.tga", [] { return BlastTexture(true); }},
});

// Items 8 to 15 are loaded by every stage but never shown: copies of 0 to 7.
const bool kItems = [] {
  for (int i = 0; i < 16; ++i) {
    char path[64];
    std::snprintf(path, sizeof path, "xfile/item/item%02d.x", i);
    RegisterAsset(AssetKind::Mesh, path, [i] { return ToBytes(WriteXFile(Item(i % 8))); });
  }
  return true;
}();

}  // namespace
}  // namespace datagen::stage
