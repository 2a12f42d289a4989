// A real device in a hidden window under the test display, with the game's folder as the working
// directory, for suites that load the data tree through the game's own loaders.
#pragma once

#include <SDL.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>

#include <d3dx9.h>

#include "compat/win32/sdl_bridge.h"
#include "framework/graphics/directx9.h"
#include "framework/graphics/mesh/d3dx_object.h"

class DataOnDevice : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    // The game opens its files relative to its own folder.
    previous_ = std::filesystem::current_path();
    std::filesystem::current_path(BRISVANE_GAME_DIR);
    SDL_InitSubSystem(SDL_INIT_VIDEO);
    window_ = SDL_CreateWindow("data", 0, 0, 640, 480, SDL_WINDOW_OPENGL | SDL_WINDOW_HIDDEN);
    ASSERT_NE(window_, nullptr) << SDL_GetError();
    try {
      g_DirectX9.Init(compat::WrapSdlWindow(window_), 640, 480, true, true);
    } catch (const char* text) {
      FAIL() << text;
    }
  }
  static void TearDownTestSuite() {
    g_DirectX9.Release();
    if (window_) SDL_DestroyWindow(window_);
    window_ = nullptr;
    std::filesystem::current_path(previous_);
  }
  void SetUp() override { ASSERT_NE(g_Device, nullptr) << "the device did not come up"; }

  static inline SDL_Window* window_ = nullptr;
  static inline std::filesystem::path previous_;
};

// The mesh containers under a loaded hierarchy, each of which must have materials that draw
// (a diffuse alpha of 0 would leave the mesh invisible).
inline int CountMeshesWithVisibleMaterials(D3DXFRAME* root) {
  int containers = 0;
  std::function<void(D3DXFRAME*)> walk = [&](D3DXFRAME* f) {
    if (!f) return;
    for (auto* mc = static_cast<MeshContainerEx*>(f->pMeshContainer); mc;
         mc = static_cast<MeshContainerEx*>(mc->pNextMeshContainer)) {
      ++containers;
      EXPECT_GT(mc->NumMaterials, 0u);
      for (DWORD m = 0; m < mc->NumMaterials; ++m) EXPECT_GT(mc->loadedMaterials[m].Diffuse.a, 0.0f);
    }
    walk(f->pFrameSibling);
    walk(f->pFrameFirstChild);
  };
  walk(root);
  return containers;
}

// A picture the game loads, at the size the texture loader gives it (rounded up to powers of two)
// and with an alpha channel exactly where the file has one.
struct PictureCase {
  const char* file;
  UINT width, height;
  bool alpha;
};

inline void ExpectPictureLoads(const PictureCase& c) {
  SCOPED_TRACE(c.file);
  IDirect3DTexture9* texture = nullptr;
  ASSERT_EQ(D3DXCreateTextureFromFileA(g_Device, c.file, &texture), D3D_OK);
  D3DSURFACE_DESC desc{};
  EXPECT_EQ(texture->GetLevelDesc(0, &desc), D3D_OK);
  EXPECT_EQ(desc.Width, c.width);
  EXPECT_EQ(desc.Height, c.height);
  EXPECT_EQ(desc.Format, c.alpha ? D3DFMT_A8R8G8B8 : D3DFMT_X8R8G8B8);
  texture->Release();
}
