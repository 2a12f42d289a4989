// The walking characters: the player ("game4gou.x"; "game4gouSS.x" on the water stages) and the
// four enemy kinds with their water-stage variants. All share one rigid skeleton of frames
// (hips, body, neck with the head, two arms, two legs) and three animation sets in this order:
//   0 shoot / attack: the arm comes up by 12, recoils at 24 (when the shot leaves), held to 60;
//   1 stand: a slow breathing loop of 120;
//   2 walk: a 48-unit cycle whose footfalls land at 10 (left) and 34 (right), the times at which
//     the game plays its footsteps.
// Animation time is counted in the game's units (one a frame for the player); with
// AnimTicksPerSecond 10 a key at unit u has tick 10u. Keys are whole local matrices.
#include <cmath>
#include <functional>
#include <string>

#include "core/registry.h"
#include "stage/stage_shapes.h"

namespace datagen::stage {
namespace {

constexpr std::uint32_t kTicks = 10;

struct Design {
  std::string prefix;           // frame-name prefix
  float hip = 0.55f;            // hip height above the feet
  float legLength = 0.55f;
  float shoulderX = 0.36f, shoulderY = 0.42f;  // from the hips
  float neckY = 0.6f;           // from the hips
  float stride = 0.45f;         // leg swing in radians
  float bob = 0.04f;
  Geometry body, head, armL, armR, legL, legR;  // each in its own frame's space
  std::vector<XMaterial> materials;
  bool playerNeck = false;      // name the neck frame "Frame8_Neck"
};

XMaterial Rgb(int r, int g, int b) { return Solid(r / 255.0f, g / 255.0f, b / 255.0f); }

// A leg hanging from the hip: thigh, shin and a foot pointing forwards.
Geometry Leg(float length, float radius, std::uint32_t limb, std::uint32_t foot) {
  Geometry g;
  Append(g, Post(radius, radius * 0.85f, length - 0.08f, 6, 0, -length + 0.08f, 0), limb);
  Append(g, Block({radius * 2.4f, 0.1f, radius * 3.2f}, 0, -length, radius * 0.5f), foot);
  return g;
}

Geometry Arm(float length, float radius, std::uint32_t limb, std::uint32_t hand) {
  Geometry g;
  Append(g, Post(radius, radius * 0.8f, length, 6, 0, -length, 0), limb);
  Append(g, At(Flat(Sphere(radius * 1.3f, 6, 4)), 0, -length, 0), hand);
  return g;
}

Matrix Pose(float rx, float rz, Vec3 at) { return Matrix::RotationX(rx) * Matrix::RotationZ(rz) * Matrix::Translation(at); }

XFile BuildWalker(const Design& d) {
  const std::string p = d.prefix;
  auto mesh = [&](const std::string& name, const Geometry& g) {
    return ToXMesh(p + name + "Mesh", g, d.materials);
  };
  XFrame legL{p + "LegL", Matrix::Translation(-0.16f, 0, 0), {mesh("LegL", d.legL)}, {}};
  XFrame legR{p + "LegR", Matrix::Translation(0.16f, 0, 0), {mesh("LegR", d.legR)}, {}};
  XFrame armL{p + "ArmL", Matrix::Translation(-d.shoulderX, d.shoulderY, 0), {mesh("ArmL", d.armL)}, {}};
  XFrame armR{p + "ArmR", Matrix::Translation(d.shoulderX, d.shoulderY, 0), {mesh("ArmR", d.armR)}, {}};
  XFrame neck{d.playerNeck ? "Frame8_Neck" : p + "Neck", Matrix::Translation(0, d.neckY, 0),
              {mesh("Head", d.head)}, {}};
  XFrame body{p + "Body", Matrix::Identity(), {mesh("Body", d.body)}, {neck, armL, armR}};
  XFrame hips{p + "Hips", Matrix::Translation(0, d.hip, 0), {}, {body, legL, legR}};
  XFrame root{p + "Root", Matrix::Identity(), {}, {hips}};

  XFile file;
  file.ticksPerSecond = kTicks;
  file.frames.push_back(root);

  const Vec3 legLAt{-0.16f, 0, 0}, legRAt{0.16f, 0, 0};
  const Vec3 armLAt{-d.shoulderX, d.shoulderY, 0}, armRAt{d.shoulderX, d.shoulderY, 0};
  const Vec3 neckAt{0, d.neckY, 0};
  struct Track {
    std::string frame;
    std::function<Matrix(float)> at;
  };
  auto set = [&](const std::string& name, float length, float step, const std::vector<Track>& tracks) {
    XAnimationSet s{name, {}};
    for (const Track& t : tracks) {
      XAnimation a;
      a.frame = t.frame;
      for (float u = 0; u <= length + 0.001f; u += step) {
        a.matrix.push_back({static_cast<std::uint32_t>(std::lround(u * kTicks)), t.at(u)});
      }
      s.animations.push_back(a);
    }
    file.animationSets.push_back(s);
  };
  const std::string neckName = neck.name;

  // 0: shoot. Right arm up and forward by 12, a kick back at 24, held to the end.
  auto raise = [](float u) { return u >= 12 ? 1.0f : std::sin(0.5f * kPi * u / 12.0f); };
  auto kick = [](float u) { return u >= 24 && u <= 34 ? std::sin(kPi * (u - 24) / 10.0f) : 0.0f; };
  set(p + "Shoot", 60, 2,
      {{hips.name, [&](float u) { return Pose(-0.06f * kick(u), 0, {0, d.hip - 0.03f * raise(u), 0}); }},
       {armR.name, [&](float u) { return Pose(-kPi / 2 * raise(u) + 0.35f * kick(u), 0, armRAt); }},
       {armL.name, [&](float u) { return Pose(-0.5f * raise(u), 0.2f * raise(u), armLAt); }},
       {legL.name, [&](float u) { return Pose(-0.15f * raise(u), 0, legLAt); }},
       {legR.name, [&](float u) { return Pose(0.15f * raise(u), 0, legRAt); }},
       {neckName, [&](float u) { return Pose(0.1f * kick(u), 0, neckAt); }}});

  // 1: stand. Breathing and a slow look around.
  set(p + "Stand", 120, 4,
      {{hips.name, [&](float u) { return Pose(0, 0, {0, d.hip - 0.015f + 0.015f * std::cos(2 * kPi * u / 60), 0}); }},
       {armR.name, [&](float u) { return Pose(0, -0.08f - 0.04f * std::sin(2 * kPi * u / 60), armRAt); }},
       {armL.name, [&](float u) { return Pose(0, 0.08f + 0.04f * std::sin(2 * kPi * u / 60), armLAt); }},
       {legL.name, [&](float) { return Pose(0, 0, legLAt); }},
       {legR.name, [&](float) { return Pose(0, 0, legRAt); }},
       {neckName, [&](float u) { return Matrix::RotationY(0.25f * std::sin(2 * kPi * u / 120)) * Matrix::Translation(neckAt); }}});

  // 2: walk. The left foot is furthest forward (and lands) at 10, the right at 34.
  auto phase = [&](float u) { return 2 * kPi * (u - 10) / 48; };
  set(p + "Walk", 48, 2,
      {{hips.name, [&](float u) { return Pose(0.05f, 0, {0, d.hip - d.bob * std::cos(2 * phase(u)), 0}); }},
       {legL.name, [&](float u) { return Pose(-d.stride * std::cos(phase(u)), 0, legLAt); }},
       {legR.name, [&](float u) { return Pose(d.stride * std::cos(phase(u)), 0, legRAt); }},
       {armL.name, [&](float u) { return Pose(0.6f * d.stride * std::cos(phase(u)), 0.08f, armLAt); }},
       {armR.name, [&](float u) { return Pose(-0.6f * d.stride * std::cos(phase(u)), -0.08f, armRAt); }},
       {neckName, [&](float u) { return Pose(-0.05f, 0, {0, d.neckY + 0.5f * d.bob * std::cos(2 * phase(u)), 0}); }}});
  return file;
}

// The player: a white and blue robot with a visor and a blaster on its right arm. The water
// variant wears a diving mask, a snorkel and an air tank.
Design Player(bool water) {
  Design d;
  d.prefix = "Player";
  d.playerNeck = true;
  d.hip = 0.5f;
  d.legLength = 0.5f;
  d.neckY = 0.55f;
  if (!water) {
    d.materials = {Rgb(240, 244, 250), Rgb(50, 110, 230), Rgb(40, 44, 60), Glowing(0.3f, 0.9f, 1.0f, 0.6f), Rgb(230, 60, 50)};
  } else {
    d.materials = {Rgb(250, 220, 80), Rgb(20, 160, 170), Rgb(40, 44, 60), Glowing(0.5f, 0.95f, 1.0f, 0.6f), Rgb(240, 120, 40)};
  }
  Append(d.body, Block({0.56f, 0.5f, 0.4f}, 0, 0.02f, 0), 0);
  Append(d.body, Block({0.6f, 0.14f, 0.44f}, 0, 0.0f, 0), 1);
  Append(d.body, Block({0.3f, 0.2f, 0.06f}, 0, 0.22f, 0.21f), 1);
  Append(d.body, Post(0.14f, 0.12f, 0.1f, 6, 0, 0.52f, 0), 2);
  Append(d.head, At(Flat(Sphere(0.24f, 8, 5)), 0, 0.24f, 0), 0);
  Append(d.head, Block({0.34f, 0.11f, 0.1f}, 0, 0.22f, 0.18f), 3);
  Append(d.head, Post(0.03f, 0.02f, 0.14f, 4, 0.13f, 0.36f, 0), 2);
  if (water) {
    Append(d.head, Post(0.04f, 0.04f, 0.24f, 5, 0.2f, 0.2f, 0.05f), 4);
    Append(d.body, Post(0.1f, 0.1f, 0.4f, 6, 0, 0.08f, -0.27f), 4);
  } else {
    Append(d.body, Block({0.62f, 0.08f, 0.46f}, 0, 0.42f, 0), 4);  // a scarf around the neck
  }
  d.armL = Arm(0.4f, 0.08f, 0, 1);
  d.armR = Arm(0.4f, 0.08f, 0, 1);
  Append(d.armR, Block({0.12f, 0.12f, 0.34f}, 0, -0.46f, 0.08f), 2);
  d.legL = Leg(0.5f, 0.09f, 0, 1);
  d.legR = Leg(0.5f, 0.09f, 0, 1);
  return d;
}

// Sherman: the basic walker, an olive box with a short cannon on its back.
Design Sherman(bool water) {
  Design d;
  d.prefix = "Sherman";
  d.materials = {water ? Rgb(90, 150, 130) : Rgb(120, 140, 70), Rgb(70, 80, 50), Rgb(40, 40, 40), Glowing(1.0f, 0.4f, 0.2f, 0.8f), Rgb(200, 200, 190)};
  d.hip = 0.5f;
  d.legLength = 0.5f;
  d.neckY = 0.5f;
  Append(d.body, Block({0.8f, 0.48f, 0.7f}, 0, 0, 0), 0);
  Append(d.body, Block({0.84f, 0.1f, 0.74f}, 0, 0.02f, 0), 1);
  d.head = Block({0.5f, 0.22f, 0.44f}, 0, 0, -0.02f);
  {
    Geometry barrel = Post(0.06f, 0.05f, 0.5f, 6, 0, 0, 0);
    Append(d.head, Transformed(barrel, Matrix::RotationX(kPi / 2) * Matrix::Translation(0, 0.11f, 0.05f)), 2);
  }
  Append(d.head, Block({0.14f, 0.06f, 0.04f}, -0.12f, 0.12f, 0.22f), 3);
  Append(d.head, Block({0.14f, 0.06f, 0.04f}, 0.12f, 0.12f, 0.22f), 3);
  if (water) Append(d.head, Post(0.04f, 0.04f, 0.35f, 5, -0.18f, 0.2f, -0.1f), 4);
  d.shoulderX = 0.45f;
  d.shoulderY = 0.36f;
  d.armL = Arm(0.3f, 0.07f, 1, 2);
  d.armR = Arm(0.3f, 0.07f, 1, 2);
  d.legL = Leg(0.5f, 0.1f, 1, 2);
  d.legR = Leg(0.5f, 0.1f, 1, 2);
  return d;
}

// 3goutyan: small and quick, a round orange body with big eyes and an antenna.
Design Sanko(bool water) {
  Design d;
  d.prefix = "Sanko";
  d.materials = {water ? Rgb(255, 140, 170) : Rgb(255, 160, 40), Rgb(250, 240, 220), Rgb(40, 40, 50), Glowing(0.2f, 1.0f, 0.4f, 0.8f)};
  d.hip = 0.38f;
  d.legLength = 0.38f;
  d.neckY = 0.45f;
  d.stride = 0.6f;
  d.bob = 0.05f;
  Append(d.body, At(Flat(Sphere(0.3f, 8, 5)), 0, 0.22f, 0), 0);
  Append(d.body, Block({0.36f, 0.08f, 0.36f}, 0, 0.0f, 0), 1);
  Append(d.head, At(Flat(Sphere(0.12f, 6, 4)), -0.11f, 0.0f, 0.16f), 1);
  Append(d.head, At(Flat(Sphere(0.12f, 6, 4)), 0.11f, 0.0f, 0.16f), 1);
  Append(d.head, At(Flat(Sphere(0.05f, 5, 3)), -0.11f, 0.0f, 0.26f), 2);
  Append(d.head, At(Flat(Sphere(0.05f, 5, 3)), 0.11f, 0.0f, 0.26f), 2);
  Append(d.head, Post(0.02f, 0.02f, 0.3f, 4, 0, 0.0f, -0.05f), 2);
  Append(d.head, At(Flat(Sphere(0.06f, 5, 3)), 0, 0.32f, -0.05f), 3);
  if (water) Append(d.head, Post(0.16f, 0.12f, 0.06f, 6, 0, -0.08f, 0), 1);
  d.shoulderX = 0.32f;
  d.shoulderY = 0.22f;
  d.armL = Arm(0.22f, 0.05f, 1, 0);
  d.armR = Arm(0.22f, 0.05f, 1, 0);
  d.legL = Leg(0.38f, 0.07f, 2, 1);
  d.legR = Leg(0.38f, 0.07f, 2, 1);
  return d;
}

// Panzer: armoured, light sand-coloured plates (they redden as it takes hits), shoulder guards.
Design Panzer(bool water) {
  Design d;
  d.prefix = "Panzer";
  d.materials = {water ? Rgb(230, 230, 220) : Rgb(235, 215, 170), Rgb(200, 180, 140), Rgb(70, 70, 70), Glowing(1.0f, 0.9f, 0.3f, 0.8f)};
  d.hip = 0.56f;
  d.neckY = 0.62f;
  d.stride = 0.35f;
  Append(d.body, Block({0.72f, 0.56f, 0.56f}, 0, 0, 0), 0);
  Append(d.body, Block({0.62f, 0.3f, 0.1f}, 0, 0.16f, 0.3f), 1);
  Append(d.body, Block({0.76f, 0.1f, 0.6f}, 0, 0.5f, 0), 1);
  Append(d.head, Block({0.36f, 0.26f, 0.36f}, 0, 0, 0), 0);
  Append(d.head, Block({0.3f, 0.05f, 0.04f}, 0, 0.12f, 0.18f), 3);
  if (water) Append(d.head, At(Flat(Sphere(0.08f, 6, 3)), 0, 0.28f, 0), 2);
  d.shoulderX = 0.46f;
  d.shoulderY = 0.48f;
  d.armL = Arm(0.4f, 0.09f, 2, 1);
  d.armR = Arm(0.4f, 0.09f, 2, 1);
  Append(d.armL, Block({0.24f, 0.12f, 0.34f}, 0, -0.02f, 0), 1);
  Append(d.armR, Block({0.24f, 0.12f, 0.34f}, 0, -0.02f, 0), 1);
  d.legL = Leg(0.56f, 0.11f, 2, 1);
  d.legR = Leg(0.56f, 0.11f, 2, 1);
  return d;
}

// 6gousan: the big slow one, tall and broad, lavender and white, a row of six lamps.
Design Rokugo(bool water) {
  Design d;
  d.prefix = "Rokugo";
  d.materials = {water ? Rgb(200, 220, 255) : Rgb(210, 190, 240), Rgb(250, 250, 255), Rgb(60, 50, 80), Glowing(1.0f, 0.3f, 0.8f, 0.8f)};
  d.hip = 0.62f;
  d.legLength = 0.62f;
  d.neckY = 0.78f;
  d.stride = 0.3f;
  d.bob = 0.05f;
  Append(d.body, Block({0.84f, 0.72f, 0.66f}, 0, 0, 0), 0);
  Append(d.body, Block({0.88f, 0.12f, 0.7f}, 0, 0.02f, 0), 1);
  for (int i = 0; i < 6; ++i) Append(d.body, Block({0.08f, 0.09f, 0.05f}, -0.275f + 0.11f * i, 0.5f, 0.34f), 3);
  Append(d.head, Post(0.28f, 0.2f, 0.26f, 6, 0, 0, 0), 1);
  Append(d.head, Block({0.3f, 0.06f, 0.05f}, 0, 0.12f, 0.24f), 2);
  if (water) Append(d.head, Post(0.05f, 0.05f, 0.2f, 5, 0.2f, 0.05f, 0), 2);
  d.shoulderX = 0.48f;
  d.shoulderY = 0.56f;
  d.armL = Arm(0.5f, 0.09f, 1, 2);
  d.armR = Arm(0.5f, 0.09f, 1, 2);
  d.legL = Leg(0.62f, 0.13f, 2, 1);
  d.legR = Leg(0.62f, 0.13f, 2, 1);
  return d;
}

const AssetTable kCharacters(AssetKind::Mesh, {
    {"xfile/game4gou.x", [] { return ToBytes(WriteXFile(BuildWalker(Player(false)))); }},
    {"xfile/game4gouSS.x", [] { return ToBytes(WriteXFile(BuildWalker(Player(true)))); }},
    {"xfile/gamesher.x", [] { return ToBytes(WriteXFile(BuildWalker(Sherman(false)))); }},
    {"xfile/gamesherSS.x", [] { return ToBytes(WriteXFile(BuildWalker(Sherman(true)))); }},
    {"xfile/game3gou.x", [] { return ToBytes(WriteXFile(BuildWalker(Sanko(false)))); }},
    {"xfile/game3gouSS.x", [] { return ToBytes(WriteXFile(BuildWalker(Sanko(true)))); }},
    {"xfile/gamepanz.x", [] { return ToBytes(WriteXFile(BuildWalker(Panzer(false)))); }},
    {"xfile/gamepanzSS.x", [] { return ToBytes(WriteXFile(BuildWalker(Panzer(true)))); }},
    {"xfile/game6gou.x", [] { return ToBytes(WriteXFile(BuildWalker(Rokugo(false)))); }},
    {"xfile/game6gouSS.x", [] { return ToBytes(WriteXFile(BuildWalker(Rokugo(true)))); }},
});

}  // namespace
}  // namespace datagen::stage
