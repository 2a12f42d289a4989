// A recording device behind g_Device with the state cache set up on it, and small X files and
// pictures written to a temporary folder.
#pragma once

#include "support/temp_path.h"
#include <gtest/gtest.h>

#include <fstream>
#include <string>

#include "compat/d3dx9_mesh/fake_device.h"
#include "framework/graphics/directx9.h"
#include "framework/graphics/mesh/d3dx_object.h"

class MeshFixture : public ::testing::Test {
 protected:
  FakeDevice device;
  IDirect3DDevice9* savedDevice = nullptr;

  void SetUp() override {
    savedDevice = g_Device;
    g_Device = &device;
    CDirectX9::InitSafeSetState();
    g_DirectX9.SetCamera(D3DXVECTOR3(0, 3, -3), D3DXVECTOR3(0, 0, 0), D3DXVECTOR3(0, 1, 0));
  }
  void TearDown() override { g_Device = savedDevice; }

  static std::string Write(const std::string& name, const std::string& text) {
    std::string path = TestTempPath(name);
    std::ofstream(path, std::ios::binary) << text;
    return path;
  }
  // A 2×2 uncompressed 32-bit picture.
  static std::string WriteTga(const std::string& name) {
    std::string header(18, '\0');
    header[2] = 2;
    header[12] = 2;
    header[14] = 2;
    header[16] = 32;
    header[17] = 0x28;
    return Write(name, header + std::string(16, '\x7f'));
  }
};

inline D3DMATERIAL9 Material(float r, float g, float b, float a, float power) {
  D3DMATERIAL9 m{};
  m.Diffuse = m.Ambient = m.Specular = m.Emissive = D3DCOLORVALUE{r, g, b, a};
  m.Power = power;
  return m;
}
