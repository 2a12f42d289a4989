// The stage meshes and pictures through the game's own loaders on a real device (run under Xvfb):
// every mesh a stage loads comes in with its textures, visible materials and the animation sets
// its callers play; the player keeps its neck frame; the pictures load at their size and with
// alpha where they are drawn blended.
#include <SDL.h>
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <functional>
#include <set>
#include <string>
#include <vector>

#include <d3dx9.h>

#include "data/device_fixture.h"
#include "data/stage_data_checks.h"
#include "framework/graphics/directx9.h"
#include "framework/graphics/mesh/d3dx_object.h"

namespace fs = std::filesystem;

namespace {

class StageDataOnDevice : public DataOnDevice {};

struct MeshCase {
  std::string file;
  UINT animationSets;
};

std::vector<MeshCase> StageMeshes() {
  std::vector<MeshCase> cases = {
      {".\\data\\xfile\\hiyoko.x", 1},  {".\\data\\xfile\\shadow.x", 0}, {".\\data\\xfile\\bscarf.x", 0},
      {".\\data\\xfile\\bomb.x", 1},    {".\\data\\xfile\\bomb_r.x", 1}, {".\\data\\xfile\\fire.x", 1},
      {".\\data\\xfile\\fire_r.x", 1},  {".\\data\\xfile\\break.x", 0},
  };
  for (const char* w : {"game4gou", "gamesher", "game3gou", "gamepanz", "game6gou"}) {
    cases.push_back({std::string(".\\data\\xfile\\") + w + ".x", 3});
    cases.push_back({std::string(".\\data\\xfile\\") + w + "SS.x", 3});
  }
  for (int i = 0; i < 16; ++i) {
    char name[64];
    std::snprintf(name, sizeof name, ".\\data\\xfile\\item\\item%02d.x", i);
    cases.push_back({name, 0});
  }
  // Every part any map places or can come to show.
  bool ok = false;
  auto table = stagecheck::ReadPartTable(stagecheck::LoadText("data/stage/partsstatus.dat", &ok));
  std::set<int> parts;
  for (int stage = 1; stage <= 13 && ok; ++stage) {
    char name[64];
    std::snprintf(name, sizeof name, "data/stage/stage%02d.dat", stage);
    auto map = stagecheck::ReadMap(stagecheck::LoadText(name, &ok));
    for (int p : stagecheck::UsedParts(map.grid, table)) parts.insert(p);
  }
  for (int p : parts) {
    char name[64];
    std::snprintf(name, sizeof name, ".\\data\\xfile\\mapparts\\parts%03d.x", p);
    cases.push_back({name, 0});
  }
  return cases;
}

TEST_F(StageDataOnDevice, EveryStageMeshLoadsWithItsTexturesMaterialsAndAnimation) {
  std::vector<MeshCase> cases = StageMeshes();
  EXPECT_GT(cases.size(), 40u);
  for (const MeshCase& c : cases) {
    SCOPED_TRACE(c.file);
    CD3DXObject object;
    try {
      object.Load(c.file.c_str());
    } catch (const char* text) {
      ADD_FAILURE() << text;
      continue;
    }
    ASSERT_NE(object.GetRoot(), nullptr);
    EXPECT_GT(CountMeshesWithVisibleMaterials(object.GetRoot()), 0);
    const UINT sets = object.GetController() ? object.GetController()->GetNumAnimationSets() : 0;
    EXPECT_EQ(sets, c.animationSets);
    if (c.file.find("game4gou") != std::string::npos) {
      EXPECT_NE(D3DXFrameFind(object.GetRoot(), "Frame8_Neck"), nullptr);
    }
    object.Release();
  }
}

TEST_F(StageDataOnDevice, StagePicturesLoadAtTheirSizeWithAlphaWhereDrawnBlended) {
  const PictureCase cases[] = {
      {".\\data\\graphics\\common.tga", 512, 512, true},    {".\\data\\graphics\\sand.bmp", 128, 128, false},
      {".\\data\\graphics\\water.bmp", 256, 256, false},    {".\\data\\graphics\\envmap.bmp", 256, 256, false},
      {".\\data\\graphics\\snowfield.bmp", 256, 256, false}, {".\\data\\graphics\\caution.tga", 512, 128, true},
      {"data/xfile/texture/bomb.tga", 128, 128, true},      {"data/xfile/texture/bomb_r.tga", 128, 128, true},
  };
  for (const PictureCase& c : cases) ExpectPictureLoads(c);
}

}  // namespace
