// A skinned, animated mesh object drawn through the real device (under Xvfb): the bone lifts the
// top of a red quad, and the pixels show it where the camera sees it.
#include "support/temp_path.h"
#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <thread>

#include "compat/d3d9/device_fixture.h"
#include "framework/graphics/directx9.h"
#include "framework/graphics/mesh/d3dx_object.h"

namespace {

using testing_device::Near;
using testing_device::Rgb;

// A quad from y 0 to 1 whose top follows the bone Top; Top rises from y 1 to 3 over 10 units.
const char* kLifted = R"(xof 0303txt 0032
AnimTicksPerSecond { 1; }
Frame Root {
 Frame Top { FrameTransformMatrix { 1,0,0,0, 0,1,0,0, 0,0,1,0, 0,1,0,1;; } }
 Mesh { 4; -0.5;0;0;, -0.5;1;0;, 0.5;1;0;, 0.5;0;0;; 1; 4;0,1,2,3;;
  MeshNormals { 1; 0;0;-1;; 1; 4;0,0,0,0;; }
  MeshMaterialList { 1; 1; 0;; Material { 1;0;0;1;; 0; 0;0;0;; 0;0;0;; } }
  XSkinMeshHeader { 1; 1; 2; }
  SkinWeights { "Root"; 2; 0,3; 1,1; 1,0,0,0, 0,1,0,0, 0,0,1,0, 0,0,0,1;; }
  SkinWeights { "Top"; 2; 1,2; 1,1; 1,0,0,0, 0,1,0,0, 0,0,1,0, 0,-1,0,1;; } } }
AnimationSet Lift { Animation { { Top } AnimationKey { 2; 2; 0;3;0,1,0;;, 10;3;0,3,0;;; } } }
)";

TEST(MeshOnDevice, SkinnedAnimatedMeshShowsWhereItShould) {
  testing_device::Device device(64, 64);
  if (!device.get()) GTEST_SKIP() << "no OpenGL device here";
  IDirect3DDevice9* saved = g_Device;
  g_Device = device.get();
  g_PresentParams = device.params();
  CDirectX9::InitSafeSetState();
  // Camera 6 units in front of (0, 1, 0): about 12.9 pixels per unit at that distance.
  g_DirectX9.SetCamera(D3DXVECTOR3(0, 1, -6), D3DXVECTOR3(0, 1, 0), D3DXVECTOR3(0, 1, 0));
  g_DirectX9.SetPerspective(D3DX_PI / 4, 1.0f, 500.0f);
  CDirectX9::SafeSetRenderState(D3DRS_LIGHTING, TRUE);
  CDirectX9::SafeSetRenderState(D3DRS_AMBIENT, 0xFFFFFFFF);

  std::string path = TestTempPath("lifted.x");
  std::ofstream(path) << kLifted;
  {
    CD3DXObject object;
    object.Load(path.c_str());
    struct Case {
      double time;
      bool upperHalfRed;  // y 1.5 lies inside the quad only once Top has risen
    } cases[] = {{0.0, false}, {5.0, true}, {10.0, false}};  // the set loops at 10
    for (const Case& c : cases) {
      object.SetTime(c.time);
      object.Update();
      device->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0xFF000000, 1.0f, 0);
      device->BeginScene();
      object.Render();
      device->EndScene();
      auto px = device.Read();
      EXPECT_TRUE(Near(device.At(px, 32, 38), Rgb{255, 0, 0})) << c.time << " " << device.At(px, 32, 38);  // y 0.5
      EXPECT_EQ(Near(device.At(px, 32, 25), Rgb{255, 0, 0}), c.upperHalfRed)
          << c.time << " " << device.At(px, 32, 25);                                    // y 1.5
      EXPECT_TRUE(Near(device.At(px, 12, 38), Rgb{0, 0, 0})) << device.At(px, 12, 38);  // x -1.5
    }
  }
  CDirectX9::SafeSetTexture(0, nullptr);
  g_Device = saved;
}

// Loaded on another thread (as the stage loader does), textures included, drawn on this one.
TEST(MeshOnDevice, LoadedOffTheDrawingThreadDrawsTextured) {
  testing_device::Device device(64, 64);
  if (!device.get()) GTEST_SKIP() << "no OpenGL device here";
  IDirect3DDevice9* saved = g_Device;
  g_Device = device.get();
  g_PresentParams = device.params();
  CDirectX9::InitSafeSetState();
  g_DirectX9.SetCamera(D3DXVECTOR3(0, 0, -3), D3DXVECTOR3(0, 0, 0), D3DXVECTOR3(0, 1, 0));
  g_DirectX9.SetPerspective(D3DX_PI / 4, 1.0f, 500.0f);
  CDirectX9::SafeSetRenderState(D3DRS_LIGHTING, FALSE);

  // A 2×2 green picture and a textured square in front of the camera.
  std::string tga = TestTempPath("green.tga");
  {
    std::string header(18, '\0');
    header[2] = 2;
    header[12] = 2;
    header[14] = 2;
    header[16] = 32;
    header[17] = 0x28;
    std::string texels;
    for (int i = 0; i < 4; ++i) texels += std::string("\x00\xff\x00\xff", 4);  // B, G, R, A
    std::ofstream(tga, std::ios::binary) << header << texels;
  }
  std::string path = TestTempPath("textured.x");
  std::ofstream(path) << "xof 0303txt 0032\nFrame F { Mesh { 4; -1;-1;0;, -1;1;0;, 1;1;0;, 1;-1;0;; 1; 4;0,1,2,3;;\n"
                         " MeshNormals { 1; 0;0;-1;; 1; 4;0,0,0,0;; }\n"
                         " MeshTextureCoords { 4; 0;1;, 0;0;, 1;0;, 1;1;; }\n"
                         " MeshMaterialList { 1; 1; 0;; Material { 1;1;1;1;; 0; 0;0;0;; 0;0;0;; TextureFilename { \""
                      << tga << "\"; } } } } }\n";
  {
    std::unique_ptr<CD3DXObject> object;
    std::thread loader([&] {
      object = std::make_unique<CD3DXObject>();
      object->Load(path.c_str());
    });
    loader.join();
    object->Update();
    device->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0xFF000000, 1.0f, 0);
    device->BeginScene();
    object->Render();
    device->EndScene();
    auto px = device.Read();
    EXPECT_TRUE(Near(device.At(px, 32, 32), Rgb{0, 255, 0})) << device.At(px, 32, 32);
    EXPECT_TRUE(Near(device.At(px, 2, 2), Rgb{0, 0, 0})) << device.At(px, 2, 2);
    CDirectX9::SafeSetTexture(0, nullptr);
  }
  g_Device = saved;
}

}  // namespace
