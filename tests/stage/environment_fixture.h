// The stage environments on the real device: the screen fixture with a stage's projection, a
// camera behind a player at (0, 0, -12), the snow stages' light and ambient, and the picture of a
// frame read back through a screenshot.
#pragma once

#include "framework/graphics/directx9.h"
#include "framework/graphics/light.h"
#include "game/screen_fixture.h"
#include "support/saved_screen.h"

class EnvironmentOnDevice : public ScreenOnDevice {
 protected:
  void SetUp() override {
    ScreenOnDevice::SetUp();
    if (HasFatalFailure()) return;
    g_DirectX9.SetPerspective(0.7853982f, 0.5f, 500.0f);
    LookFrom(D3DXVECTOR3(0.0f, 4.0f, -17.0f), D3DXVECTOR3(0.0f, 0.0f, -10.5f));
    D3DLIGHT9 light = {};
    light.Type = D3DLIGHT_DIRECTIONAL;
    light.Diffuse = D3DCOLORVALUE{1.0f, 1.0f, 1.0f, 0.0f};
    light.Ambient = D3DCOLORVALUE{0.3f, 0.3f, 0.3f, 0.0f};
    light.Direction = D3DVECTOR{1.0f, -1.0f, 0.8f};
    light_.Create(light);
    CDirectX9::SafeSetRenderState(D3DRS_AMBIENT, 0x44444444);
  }

  void TearDown() override {
    light_.Off();
    ScreenOnDevice::TearDown();
  }

  static void LookFrom(const D3DXVECTOR3& eye, const D3DXVECTOR3& at) {
    g_DirectX9.SetCamera(eye, at, D3DXVECTOR3(0.0f, 1.0f, 0.0f));
  }

  // Draws every character once, as the plain path does, without updating, and reads the picture.
  bmp::Image Picture() {
    DrawCharacters();
    return SavedScreen();
  }

  CD3DLight light_;
};
