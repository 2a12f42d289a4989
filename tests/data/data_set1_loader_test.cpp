// The screens' meshes and pictures through the game's own loaders on a real device (run under
// Xvfb): every mesh loads with its textures and the frames, materials and animation the screens
// use; every picture loads with the size and alpha the drawing code relies on.
#include <SDL.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstring>
#include <string>
#include <vector>

#include <d3dx9.h>

#include "data/device_fixture.h"
#include "data/data_set1_support.h"
#include "framework/graphics/directx9.h"
#include "framework/graphics/mesh/d3dx_object.h"

namespace set1 {
namespace {

class ScreenDataOnDevice : public DataOnDevice {};

struct MeshCase {
  const char* file;
  UINT animationSets;
};

TEST_F(ScreenDataOnDevice, MeshesLoadWithTheirTexturesMaterialsAndAnimation) {
  const std::vector<MeshCase> cases{{".\\data\\xfile\\momorod.x", 0}, {".\\data\\xfile\\ccsrod.x", 0},
                                    {".\\data\\xfile\\zorvil.x", 0},  {".\\data\\xfile\\title.x", 0},
                                    {".\\data\\xfile\\ending.x", 1},  {".\\data\\xfile\\mapparts\\sky.x", 0}};
  for (const MeshCase& c : cases) {
    SCOPED_TRACE(c.file);
    CD3DXObject object;
    try {
      object.Load(c.file);
    } catch (const char* text) {
      ADD_FAILURE() << text;
      continue;
    }
    ASSERT_NE(object.GetRoot(), nullptr);
    EXPECT_GT(CountMeshesWithVisibleMaterials(object.GetRoot()), 0);
    const UINT sets = object.GetController() ? object.GetController()->GetNumAnimationSets() : 0;
    EXPECT_EQ(sets, c.animationSets);
    object.Release();
  }
}

TEST_F(ScreenDataOnDevice, PicturesLoadAtTheirOwnSizeWithAlphaWhereDrawnBlended) {
  const std::vector<PictureCase> cases{
      {".\\data\\graphics\\font.tga", 256, 256, true},      {".\\data\\graphics\\quenz.tga", 512, 256, true},
      {".\\data\\graphics\\opencomt.bmp", 512, 512, false}, {".\\data\\graphics\\title.tga", 1024, 512, true},
      {".\\data\\graphics\\stage.bmp", 512, 512, false},    {".\\data\\graphics\\stagenum.tga", 512, 512, true},
      {".\\data\\graphics\\stagetitle_0.tga", 512, 512, true},
      {".\\data\\graphics\\stagetitle_1.tga", 512, 512, true},
      {".\\data\\graphics\\font_c.tga", 256, 256, true},    {".\\data\\graphics\\continue.bmp", 512, 512, false},
      {".\\data\\graphics\\telop.bmp", 256, 256, false},    {".\\data\\graphics\\quenzlogo.bmp", 256, 128, false},
      {".\\data\\graphics\\gamelogo.tga", 512, 512, true},  {"data/xfile/texture/sky.bmp", 512, 256, false},
  };
  for (const PictureCase& c : cases) ExpectPictureLoads(c);
}

TEST_F(ScreenDataOnDevice, FontTextureShowsNothingForTheWordGapOrAWrappedSpace) {
  IDirect3DTexture9* texture = nullptr;
  ASSERT_EQ(D3DXCreateTextureFromFileA(g_Device, ".\\data\\graphics\\font.tga", &texture), D3D_OK);
  D3DLOCKED_RECT locked{};
  ASSERT_EQ(texture->LockRect(0, &locked, nullptr, D3DLOCK_READONLY), D3D_OK);
  auto alpha = [&](int x, int y) {
    return static_cast<const std::uint8_t*>(locked.pBits)[y * locked.Pitch + x * 4 + 3];  // B, G, R, A
  };
  auto inkIn = [&](int x0, int y0, int x1, int y1) {
    int n = 0;
    for (int y = y0; y < y1; ++y)
      for (int x = x0; x < x1; ++x) n += alpha(x, y) > 0;
    return n;
  };
  // '>' is cell 14: row 1, column 6. A space (cell -16) samples from v = 1 - 64 / 256: rows 6, 7.
  EXPECT_EQ(inkIn(192, 32, 224, 64), 0);
  EXPECT_EQ(inkIn(0, 192, 256, 256), 0);
  // 'A' (cell 17) is drawn.
  EXPECT_GT(inkIn(32, 64, 64, 96), 30);
  texture->UnlockRect(0);
  texture->Release();
}

}  // namespace
}  // namespace set1
