// The meshes, pictures and sounds of stage play in the generated tree: every file stage play
// opens is there, the meshes read with the project's X-file reader, and the rules the game's
// code relies on hold (part footprints, the player's neck frame, animation timing, the debris
// format, the closed shadow volume, materials that the alpha test keeps).
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <map>
#include <string>
#include <tuple>
#include <vector>

#include "compat/d3dx9/mesh/x_file.h"
#include "data/stage_data_checks.h"

namespace fs = std::filesystem;
namespace xf = compat::xfile;

namespace {

const fs::path kData = fs::path(BRISVANE_GAME_DIR) / "data";

std::string Read(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// Parses a mesh file; failures are reported and give an empty file.
xf::File Load(const fs::path& path) {
  if (!fs::exists(path)) {
    ADD_FAILURE() << "missing " << path;
    return {};
  }
  try {
    return xf::Parse(Read(path));
  } catch (const std::exception& e) {
    ADD_FAILURE() << path << ": " << e.what();
    return {};
  }
}

xf::Vec3 Transform(const xf::Vec3& p, const xf::Mat4& m) {
  return {p[0] * m[0] + p[1] * m[4] + p[2] * m[8] + m[12], p[0] * m[1] + p[1] * m[5] + p[2] * m[9] + m[13],
          p[0] * m[2] + p[1] * m[6] + p[2] * m[10] + m[14]};
}

xf::Mat4 Multiply(const xf::Mat4& a, const xf::Mat4& b) {
  xf::Mat4 r{};
  for (int i = 0; i < 4; ++i) {
    for (int j = 0; j < 4; ++j) {
      for (int k = 0; k < 4; ++k) r[4 * i + j] += a[4 * i + k] * b[4 * k + j];
    }
  }
  return r;
}

// Visits every mesh with its frame's combined matrix in the rest pose.
void ForEachMesh(const xf::File& file,
                 const std::function<void(const xf::Mesh&, const xf::Mat4&, const std::string&)>& visit) {
  std::function<void(const xf::Frame&, const xf::Mat4&)> walk = [&](const xf::Frame& f, const xf::Mat4& parent) {
    xf::Mat4 combined = Multiply(f.transform, parent);
    for (const xf::Mesh& m : f.meshes) visit(m, combined, f.name);
    for (const xf::Frame& c : f.children) walk(c, combined);
  };
  for (const xf::Frame& f : file.frames) walk(f, xf::IdentityMat4());
}

struct Box {
  float lo[3] = {1e9f, 1e9f, 1e9f}, hi[3] = {-1e9f, -1e9f, -1e9f};
};

Box Bounds(const xf::File& file) {
  Box b;
  ForEachMesh(file, [&](const xf::Mesh& m, const xf::Mat4& at, const std::string&) {
    for (const auto& p : m.positions) {
      xf::Vec3 q = Transform(p, at);
      for (int i = 0; i < 3; ++i) {
        b.lo[i] = std::min(b.lo[i], q[i]);
        b.hi[i] = std::max(b.hi[i], q[i]);
      }
    }
  });
  return b;
}

bool HasFrame(const std::vector<xf::Frame>& frames, const std::string& name) {
  for (const auto& f : frames) {
    if (f.name == name || HasFrame(f.children, name)) return true;
  }
  return false;
}

// The last key time of a set, in the game's animation units.
double SetLength(const xf::File& file, size_t set) {
  double last = 0;
  for (const auto& a : file.animationSets[set].animations) {
    for (const auto& k : a.keys) {
      for (const auto& key : k.keys) last = std::max(last, static_cast<double>(key.time));
    }
  }
  return last / file.ticksPerSecond;
}

std::string PartFile(int part) {
  char name[32];
  std::snprintf(name, sizeof name, "parts%03d.x", part);
  return name;
}

const char* const kWalkers[] = {"game4gou.x", "game4gouSS.x", "gamesher.x", "gamesherSS.x", "game3gou.x",
                                "game3gouSS.x", "gamepanz.x", "gamepanzSS.x", "game6gou.x", "game6gouSS.x"};

TEST(StageMeshes, EveryFileStagePlayOpensIsThere) {
  std::vector<std::string> paths = {
      "graphics/common.tga", "graphics/sand.bmp", "graphics/water.bmp", "graphics/envmap.bmp",
      "graphics/snowfield.bmp", "graphics/caution.tga", "xfile/hiyoko.x", "xfile/shadow.x",
      "xfile/bscarf.x", "xfile/bomb.x", "xfile/bomb_r.x", "xfile/fire.x", "xfile/fire_r.x",
      "xfile/break.x", "stage/partsstatus.dat"};
  for (const char* w : kWalkers) paths.push_back(std::string("xfile/") + w);
  for (int i = 0; i < 16; ++i) {
    char name[32];
    std::snprintf(name, sizeof name, "xfile/item/item%02d.x", i);
    paths.push_back(name);
  }
  for (const char* s : {"walk", "walk2", "water", "snow", "shot", "clock", "vanish", "getitem", "1up",
                        "powdown", "break", "bomb", "warning", "bengine0", "bengine1"}) {
    paths.push_back(std::string("sound/") + s + ".wav");
  }
  for (char c = 'a'; c <= 'e'; ++c) paths.push_back(std::string("sound/stage_") + c + ".ogg");
  for (int stage = 1; stage <= 13; ++stage) {
    char map[32], enemies[32];
    std::snprintf(map, sizeof map, "stage/stage%02d.dat", stage);
    std::snprintf(enemies, sizeof enemies, "stage/stage%02dEnemy.dat", stage);
    paths.push_back(map);
    paths.push_back(enemies);
  }
  for (const auto& p : paths) EXPECT_TRUE(fs::is_regular_file(kData / p)) << p;
}

// Every part a map places or a shot can come to create has a mesh that stays in its cell; the
// translucent ice parts are see-through by their material alone and carry normals for the effect.
TEST(StageMeshes, EveryPartAMapCanShowHasAMeshInsideItsCell) {
  bool ok = false;
  auto table = stagecheck::ReadPartTable(stagecheck::LoadText((kData / "stage/partsstatus.dat").string(), &ok));
  ASSERT_TRUE(ok);
  std::set<int> parts;
  for (int stage = 1; stage <= 13; ++stage) {
    char name[32];
    std::snprintf(name, sizeof name, "stage/stage%02d.dat", stage);
    auto map = stagecheck::ReadMap(stagecheck::LoadText((kData / name).string(), &ok));
    for (int p : stagecheck::UsedParts(map.grid, table)) parts.insert(p);
  }
  for (int part : parts) {
    xf::File file = Load(kData / "xfile/mapparts" / PartFile(part));
    Box b = Bounds(file);
    EXPECT_GE(b.lo[0], -1.001f) << part;
    EXPECT_LE(b.hi[0], 1.001f) << part;
    EXPECT_GE(b.lo[2], -1.001f) << part;
    EXPECT_LE(b.hi[2], 1.001f) << part;
    EXPECT_TRUE(file.animationSets.empty()) << part;
    if (part == 8) {
      EXPECT_NEAR(b.hi[1], 0.7f, 0.01f) << "the base figure stands at 0.7";
    }
    if (table.records[part].kind == 0) {
      EXPECT_LE(b.hi[1], table.records[part].height * 0.001f + 0.05f) << part << " rises above its floor";
    }
    bool ice = part == 24 || part == 25 || part == 28;
    ForEachMesh(file, [&](const xf::Mesh& m, const xf::Mat4&, const std::string&) {
      if (!ice) return;
      EXPECT_TRUE(m.hasNormals) << part;
      for (const auto& mat : m.materials) {
        EXPECT_GE(mat.faceColor[3], 0.5f) << part;
        EXPECT_LE(mat.faceColor[3], 0.7f) << part;
      }
    });
  }
}

// Any mesh without a material, with a fully transparent one or with a texture that is not there
// would be dropped by the alpha test or fail to load.
TEST(StageMeshes, EveryMeshHasVisibleMaterialsAndItsTextures) {
  for (const auto& entry : fs::recursive_directory_iterator(kData / "xfile")) {
    if (entry.path().extension() != ".x") continue;
    xf::File file = Load(entry.path());
    std::string name = fs::relative(entry.path(), kData).string();
    int meshes = 0;
    ForEachMesh(file, [&](const xf::Mesh& m, const xf::Mat4&, const std::string&) {
      ++meshes;
      EXPECT_TRUE(m.hasMaterialList && !m.materials.empty()) << name << " " << m.name;
      for (const auto& mat : m.materials) {
        EXPECT_GT(mat.faceColor[3], 0.0f) << name << " " << m.name;
        if (mat.hasTexture) {
          EXPECT_TRUE(fs::is_regular_file(fs::path(BRISVANE_GAME_DIR) / mat.textureFilename))
              << name << " names " << mat.textureFilename;
        }
      }
    });
    EXPECT_GT(meshes, 0) << name;
  }
}

// Footsteps sound at walk times 10 and 34 of a 48-unit cycle, the shot leaves at 24 of the shoot
// set, which must hold its end pose past the 41 frames before the fade to standing.
TEST(StageMeshes, WalkersHaveTheirFramesSetsAndTiming) {
  for (const char* w : kWalkers) {
    xf::File file = Load(kData / "xfile" / w);
    ASSERT_EQ(file.animationSets.size(), 3u) << w;
    EXPECT_TRUE(file.hasTicksPerSecond) << w;
    EXPECT_GE(SetLength(file, 0), 52.0) << w << ": shoot set too short";
    EXPECT_GT(SetLength(file, 1), 0.0) << w;
    EXPECT_DOUBLE_EQ(SetLength(file, 2), 48.0) << w << ": walk cycle";
    Box b = Bounds(file);
    EXPECT_NEAR(b.lo[1], 0.0f, 0.02f) << w << ": feet at 0";
    EXPECT_GE(b.hi[1], 0.9f) << w;
    EXPECT_LE(b.hi[1], 1.7f) << w;
    for (int axis : {0, 2}) {
      EXPECT_LE(std::max(-b.lo[axis], b.hi[axis]), 0.62f) << w << " is wider than its collision square";
    }
    bool player = std::string(w).rfind("game4gou", 0) == 0;
    if (player) {
      EXPECT_TRUE(HasFrame(file.frames, "Frame8_Neck")) << w;
      float neckHeight = -1;
      std::function<void(const xf::Frame&, const xf::Mat4&)> find = [&](const xf::Frame& f, const xf::Mat4& parent) {
        xf::Mat4 c = Multiply(f.transform, parent);
        if (f.name == "Frame8_Neck") neckHeight = c[13];
        for (const auto& k : f.children) find(k, c);
      };
      for (const auto& f : file.frames) find(f, xf::IdentityMat4());
      EXPECT_GE(neckHeight, 0.95f) << w;
      EXPECT_LE(neckHeight, 1.25f) << w;
    }
  }
}

// The debris flies apart triangle by triangle: a plain list of position-and-normal corners.
TEST(StageMeshes, DebrisIsAPlainTriangleList) {
  xf::File file = Load(kData / "xfile/break.x");
  EXPECT_TRUE(file.animationSets.empty());
  int meshes = 0;
  ForEachMesh(file, [&](const xf::Mesh& m, const xf::Mat4&, const std::string&) {
    ++meshes;
    EXPECT_FALSE(m.hasTexCoords);
    EXPECT_FALSE(m.hasVertexColors);
    EXPECT_FALSE(m.hasSkinHeader);
    EXPECT_TRUE(m.skinWeights.empty());
    EXPECT_EQ(m.positions.size() % 3, 0u);
    ASSERT_EQ(m.faces.size() * 3, m.positions.size());
    for (size_t k = 0; k < m.faces.size(); ++k) {
      ASSERT_EQ(m.faces[k].size(), 3u);
      EXPECT_EQ(m.faces[k][0], 3 * k);
      EXPECT_EQ(m.faces[k][1], 3 * k + 1);
      EXPECT_EQ(m.faces[k][2], 3 * k + 2);
    }
    ASSERT_TRUE(m.hasNormals);
    for (const auto& n : m.normals) EXPECT_NEAR(std::hypot(n[0], n[1], n[2]), 1.0f, 1e-3f);
  });
  EXPECT_GT(meshes, 0);
}

// The stencil counts only balance if every edge of the volume joins exactly two faces that run
// along it in opposite directions; it must reach from under the ground to over every caster.
TEST(StageMeshes, ShadowVolumeIsClosedAndTallEnough) {
  xf::File file = Load(kData / "xfile/shadow.x");
  std::map<std::pair<std::tuple<long, long, long>, std::tuple<long, long, long>>, int> edges;
  auto key = [](const xf::Vec3& p) {
    return std::make_tuple(std::lround(p[0] * 1000), std::lround(p[1] * 1000), std::lround(p[2] * 1000));
  };
  ForEachMesh(file, [&](const xf::Mesh& m, const xf::Mat4& at, const std::string&) {
    for (const auto& mat : m.materials) EXPECT_FALSE(mat.hasTexture);
    for (const auto& f : m.faces) {
      for (size_t i = 0; i < f.size(); ++i) {
        auto a = key(Transform(m.positions[f[i]], at)), b = key(Transform(m.positions[f[(i + 1) % f.size()]], at));
        if (a != b) ++edges[{a, b}];
      }
    }
  });
  ASSERT_FALSE(edges.empty());
  for (const auto& [edge, count] : edges) {
    EXPECT_EQ(count, 1) << "an edge used twice in one direction";
    auto reverse = edges.find({edge.second, edge.first});
    EXPECT_TRUE(reverse != edges.end() && reverse->second == 1) << "an open edge";
  }
  Box b = Bounds(file);
  EXPECT_LE(b.lo[1], -0.3f);
  EXPECT_GE(b.hi[1], 1.8f);
}

TEST(StageMeshes, BaseFigureAndBomberFitWhereTheGamePutsThem) {
  xf::File hiyoko = Load(kData / "xfile/hiyoko.x");
  EXPECT_FALSE(hiyoko.animationSets.empty());
  EXPECT_TRUE(hiyoko.hasTicksPerSecond);
  Box h = Bounds(hiyoko);
  EXPECT_NEAR(h.lo[1], 0.0f, 0.02f);
  EXPECT_GE(h.hi[1], 0.6f);
  EXPECT_LE(h.hi[1], 1.0f);
  for (int axis : {0, 2}) EXPECT_LE(std::max(-h.lo[axis], h.hi[axis]), 1.0f);

  // The exhaust puffs leave from (±1.5, -1.2, -12); the low pass flies 4.5 under the camera.
  Box b = Bounds(Load(kData / "xfile/bscarf.x"));
  EXPECT_NEAR(b.lo[2], -12.0f, 0.5f);
  EXPECT_GE(b.hi[2], 8.0f);
  EXPECT_LT(b.hi[1], 4.5f);
  EXPECT_GE(b.hi[0] - b.lo[0], 20.0f);
}

}  // namespace
