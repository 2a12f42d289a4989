// The meshes of the screens read by the project's X-file reader: materials that the alpha test
// keeps, textures that exist at the path written, closed and consistently wound shapes, the
// sizes and placements the screens' cameras need, and animation only where the code plays it.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <map>
#include <string>
#include <tuple>
#include <vector>

#include "data/data_set1_support.h"

namespace set1 {
namespace {

namespace xf = compat::xfile;

const std::vector<std::string> kMeshes{"xfile/momorod.x", "xfile/ccsrod.x", "xfile/zorvil.x",
                                       "xfile/title.x",   "xfile/ending.x", "xfile/mapparts/sky.x"};

XVec Cross(XVec a, XVec b) { return {a[1] * b[2] - a[2] * b[1], a[2] * b[0] - a[0] * b[2], a[0] * b[1] - a[1] * b[0]}; }
float Dot(XVec a, XVec b) { return a[0] * b[0] + a[1] * b[1] + a[2] * b[2]; }
float Len(XVec a) { return std::sqrt(Dot(a, a)); }

// Every directed edge (by position) must be matched by as many edges the other way: then each
// piece is closed and its faces agree on which side is outside.
int UnmatchedEdges(const xf::Mesh& m) {
  using Key = std::tuple<long, long, long>;
  auto key = [&](std::uint32_t i) {
    const XVec& p = m.positions[i];
    return Key{std::lround(p[0] * 1e4), std::lround(p[1] * 1e4), std::lround(p[2] * 1e4)};
  };
  std::map<std::pair<Key, Key>, int> edges;
  for (const auto& f : m.faces)
    for (size_t k = 0; k < f.size(); ++k) {
      const Key a = key(f[k]), b = key(f[(k + 1) % f.size()]);
      if (a == b) continue;
      ++edges[{a, b}];
      --edges[{b, a}];
    }
  int unmatched = 0;
  for (const auto& [e, n] : edges) unmatched += n > 0 ? n : 0;
  return unmatched;
}

// Signed volume of a closed mesh: positive when faces are wound clockwise seen from outside.
double SignedVolume(const xf::Mesh& m) {
  double v = 0;
  for (const auto& f : m.faces)
    for (size_t k = 1; k + 1 < f.size(); ++k) v += Dot(m.positions[f[0]], Cross(m.positions[f[k]], m.positions[f[k + 1]]));
  return v / 6;
}

TEST(ScreenMeshes, LoadWithVisibleMaterialsAndTexturesThatExist) {
  for (const std::string& path : kMeshes) {
    SCOPED_TRACE(path);
    xf::File file;
    ASSERT_NO_THROW(file = ReadX(path));
    int meshes = 0;
    ForEachMesh(file, [&](const xf::Mesh& m, const XMat&) {
      ++meshes;
      EXPECT_TRUE(m.hasMaterialList && !m.materials.empty()) << m.name;
      EXPECT_TRUE(m.hasNormals) << m.name;
      for (const auto& mat : m.materials) {
        EXPECT_GT(mat.faceColor[3], 0.0f) << m.name;
        if (mat.hasTexture) {
          EXPECT_TRUE(m.hasTexCoords) << m.name;
          EXPECT_TRUE(fs::is_regular_file(GameDir() / mat.textureFilename)) << mat.textureFilename;
        }
      }
      EXPECT_LT(m.positions.size(), 65536u);
    });
    EXPECT_GT(meshes, 0);
    EXPECT_TRUE(file.hasTicksPerSecond);
  }
}

TEST(ScreenMeshes, ShapesAreClosedAndFaceOutwardsOrForTheSkyInwards) {
  for (const std::string& path : kMeshes) {
    SCOPED_TRACE(path);
    ForEachMesh(ReadX(path), [&](const xf::Mesh& m, const XMat&) {
      EXPECT_EQ(UnmatchedEdges(m), 0) << m.name;
      if (path.find("sky") != std::string::npos)
        EXPECT_LT(SignedVolume(m), 0.0) << m.name;
      else
        EXPECT_GT(SignedVolume(m), 0.0) << m.name;
    });
  }
}

TEST(ScreenMeshes, WindingCheckCatchesAHoleAndAFlippedFace) {
  xf::Mesh box;
  const float s = 0.5f;
  box.positions = {{-s, -s, -s}, {-s, s, -s}, {s, s, -s}, {s, -s, -s}, {-s, -s, s}, {-s, s, s}, {s, s, s}, {s, -s, s}};
  box.faces = {{0, 1, 2, 3}, {7, 6, 5, 4}, {4, 5, 1, 0}, {3, 2, 6, 7}, {1, 5, 6, 2}, {4, 0, 3, 7}};
  EXPECT_EQ(UnmatchedEdges(box), 0);
  EXPECT_GT(SignedVolume(box), 0.0);
  xf::Mesh holed = box;
  holed.faces.pop_back();
  EXPECT_GT(UnmatchedEdges(holed), 0);
  xf::Mesh flipped = box;
  std::reverse(flipped.faces[0].begin(), flipped.faces[0].end());
  EXPECT_GT(UnmatchedEdges(flipped), 0);
}

struct Extent {
  float minY = std::numeric_limits<float>::max(), maxY = -std::numeric_limits<float>::max();
  float minR = std::numeric_limits<float>::max(), maxR = 0;  // distance from the origin
};

Extent Measure(const std::string& path) {
  Extent e;
  ForEachMesh(ReadX(path), [&](const xf::Mesh& m, const XMat& world) {
    for (const XVec& p : m.positions) {
      const XVec w = Apply(world, p);
      e.minY = std::min(e.minY, w[1]);
      e.maxY = std::max(e.maxY, w[1]);
      e.minR = std::min(e.minR, Len(w));
      e.maxR = std::max(e.maxR, Len(w));
    }
  });
  return e;
}

TEST(ScreenMeshes, FitTheirScreensCameras) {
  // The opening's forms cross-fade as one object 1.5 in front of a camera whose near plane is
  // 0.5 away; the title emblem tumbles 1.5 in front of one; the sky holds every camera and the
  // bomber (about 103 from the origin) within the far plane of 500.
  for (const std::string path : {"xfile/momorod.x", "xfile/ccsrod.x", "xfile/zorvil.x"}) {
    const Extent e = Measure(path);
    EXPECT_LE(e.maxR, 0.65f) << path;
    EXPECT_GE(e.maxR, 0.45f) << path;
  }
  EXPECT_LE(Measure("xfile/title.x").maxR, 0.7f);
  const Extent sky = Measure("xfile/mapparts/sky.x");
  EXPECT_GE(sky.minR, 120.0f);
  EXPECT_LE(sky.maxR, 410.0f);
  // The ending's floor lies at y -0.6 and the camera shows up to about +0.9.
  const Extent ending = Measure("xfile/ending.x");
  EXPECT_NEAR(ending.minY, -0.6f, 0.02f);
  EXPECT_LE(ending.maxY, 0.95f);
  EXPECT_LE(ending.maxR, 1.1f);
}

TEST(ScreenMeshes, OnlyTheEndingModelIsAnimated) {
  for (const std::string& path : kMeshes) {
    const xf::File f = ReadX(path);
    if (path == "xfile/ending.x") {
      ASSERT_GE(f.animationSets.size(), 1u);
      // Set 0 loops within the ending's 4700 frames at 25 units a second: a few seconds long.
      std::uint32_t last = 0;
      for (const auto& a : f.animationSets[0].animations)
        for (const auto& k : a.keys)
          if (!k.keys.empty()) last = std::max(last, k.keys.back().time);
      const double units = static_cast<double>(last) / f.ticksPerSecond;
      EXPECT_GE(units, 50.0);
      EXPECT_LE(units, 200.0);
    } else {
      EXPECT_TRUE(f.animationSets.empty()) << path;
    }
  }
}

TEST(ScreenMeshes, TitleEmblemAndSkyGlowWithoutALight) {
  // No light shines on the title screen, and the sky must not show a dark side.
  for (const std::string path : {"xfile/title.x", "xfile/mapparts/sky.x"}) {
    ForEachMesh(ReadX(path), [&](const xf::Mesh& m, const XMat&) {
      for (const auto& mat : m.materials)
        EXPECT_GT(std::max({mat.emissiveColor[0], mat.emissiveColor[1], mat.emissiveColor[2]}), 0.5f) << path;
    });
  }
}

}  // namespace
}  // namespace set1
