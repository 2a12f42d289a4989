// The device wrapper: frame begin and end with a lost device, the camera and projection, the
// sphere test; against a recording device, and Init and screenshots on the real one.
#include <SDL.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "compat/d3d9/test_hooks.h"
#include "compat/win32/sdl_bridge.h"
#include "compat/win32/test_env.h"
#include "recording_device.h"
#include "framework/graphics/directx9.h"
#include "framework/graphics/light.h"

namespace {

class Wrapper : public ::testing::Test {
 protected:
  // SetUp runs InitSafeSetState before InitDevice, so the cache first holds the recording device's
  // starting answers (0 for states, identity for transforms) and InitDevice's defaults then differ
  // from them and reach the device. A 640x480 back buffer gives a 4:3 aspect. ResetCounts drops
  // the init calls, so each test counts only its own calls.
  void SetUp() override {
    g_Device = &device_;
    g_PresentParams.BackBufferWidth = 640;
    g_PresentParams.BackBufferHeight = 480;
    CDirectX9::InitSafeSetState();
    g_DirectX9.InitDevice();
    device_.ResetCounts();
  }
  // g_Device is global, so it is cleared before device_ is destroyed with the fixture.
  void TearDown() override { g_Device = nullptr; }
  RecordingDevice device_;
};

TEST_F(Wrapper, InitDeviceSetsTheProgramDefaults) {
  struct Case {
    D3DRENDERSTATETYPE state;
    DWORD value;
  };
  // Each row is read through operator[] on the recording map, so a state that InitDevice never set
  // reads as 0 and fails the check.
  for (Case c : {Case{D3DRS_CULLMODE, D3DCULL_CCW}, Case{D3DRS_ZENABLE, 1}, Case{D3DRS_ALPHABLENDENABLE, 1},
                 Case{D3DRS_ALPHATESTENABLE, 1}, Case{D3DRS_ALPHAFUNC, D3DCMP_NOTEQUAL}, Case{D3DRS_AMBIENT, 0x44444444},
                 Case{D3DRS_LIGHTING, 1}})
    EXPECT_EQ(device_.renderStates[c.state], c.value) << c.state;
  EXPECT_EQ((device_.samplerStates[{0, D3DSAMP_MINFILTER}]), DWORD(D3DTEXF_LINEAR));
  EXPECT_EQ((device_.stageStates[{0, D3DTSS_ALPHAOP}]), DWORD(D3DTOP_MODULATE));
  EXPECT_EQ((device_.stageStates[{0, D3DTSS_COLORARG2}]), D3DTA_DIFFUSE);
  PerspectiveParam p = g_DirectX9.GetPerspective();
  EXPECT_EQ(p.FieldOfView, 0.78539819f);
  EXPECT_EQ(p.FarZ, 500.0f);
  // In a perspective matrix built from a field of view, _22 is the vertical scale and _11 is that
  // scale divided by the aspect, so _22/_11 is width/height: 640/480 = 4/3.
  EXPECT_FLOAT_EQ(g_ProjectionMatrix._22 / g_ProjectionMatrix._11, 4.0f / 3.0f);
  // A failing SetFVF makes InitDevice throw a C string naming the method and the failed call.
  device_.failing.insert("SetFVF");
  try {
    g_DirectX9.InitDevice();
    ADD_FAILURE();
  } catch (const char* message) {
    EXPECT_STREQ(message, "Failed CDirectX9::InitDevice SetFVF");
  }
}

TEST_F(Wrapper, BeginAndEndRenderFollowTheCooperativeLevel) {
  struct Case {
    HRESULT level;
    bool resetFails;
    bool result;
    int resets, restoredRenderStates, clears, presents;
  };
  // DEVICELOST skips the frame without a Reset. DEVICENOTRESET resets once in BeginRender and once
  // in EndRender, and each successful reset restores all 103 cached render states, giving 206
  // SetRenderState calls. When Reset fails, both attempts are still counted but nothing is
  // restored. No row clears or presents unless the level is D3D_OK.
  const Case cases[] = {
      {D3D_OK, false, true, 0, 0, 1, 1},
      {D3DERR_DEVICELOST, false, false, 0, 0, 0, 0},
      {D3DERR_DEVICENOTRESET, false, false, 2, 2 * 103, 0, 0},
      {D3DERR_DEVICENOTRESET, true, false, 2, 0, 0, 0},
  };
  for (const Case& c : cases) {
    device_.ResetCounts();
    device_.failing.clear();
    if (c.resetFails) device_.failing.insert("Reset");
    device_.cooperativeLevel = c.level;
    bool begin = g_DirectX9.BeginRender();
    // The level is set again because a successful Reset puts the recording device back to D3D_OK,
    // and EndRender must see the same level that BeginRender did.
    device_.cooperativeLevel = c.level;
    bool end = g_DirectX9.EndRender();
    EXPECT_EQ(begin, c.result) << c.level;
    EXPECT_EQ(end, c.result) << c.level;
    EXPECT_EQ(device_.Count("Reset"), c.resets) << c.level;
    EXPECT_EQ(device_.Count("SetRenderState"), c.restoredRenderStates) << c.level;
    EXPECT_EQ(device_.Count("Clear"), c.clears) << c.level;
    EXPECT_EQ(device_.Count("Present"), c.presents) << c.level;
  }
}

// After a reset, BeginRender returns false but resends the one created light and all 8 texture
// stages along with the cached states.
TEST_F(Wrapper, ARestoreAfterResetSendsTheLightsToo) {
  CD3DLight light;
  D3DLIGHT9 l{};
  l.Type = D3DLIGHT_DIRECTIONAL;
  light.Create(l);
  device_.ResetCounts();
  device_.cooperativeLevel = D3DERR_DEVICENOTRESET;
  EXPECT_FALSE(g_DirectX9.BeginRender());
  EXPECT_EQ(device_.Count("SetLight"), 1);
  EXPECT_EQ(device_.Count("SetTexture"), 8);
  light.Off();
}

TEST_F(Wrapper, FrameFailuresThrowTheirMessages) {
  struct Case {
    const char* failing;
    bool begin;
    const char* message;
  };
  // Each row names the one device call that fails and whether BeginRender or EndRender reaches it.
  // The message names both the wrapper method and that call.
  for (Case c : {Case{"Clear", true, "Failed CDirectX9::BeginRender Clear"},
                 Case{"BeginScene", true, "Failed CDirectX9::BeginRender BeginScene"},
                 Case{"Present", false, "Failed CDirectX9::EndRender Present"}}) {
    // Assigning a whole set replaces the previous row's failing method.
    device_.failing = {c.failing};
    try {
      // The result is discarded; reaching the next line means nothing was thrown.
      c.begin ? g_DirectX9.BeginRender() : g_DirectX9.EndRender();
      ADD_FAILURE() << c.failing;
    } catch (const char* message) {
      EXPECT_STREQ(message, c.message);
    }
  }
}

TEST_F(Wrapper, ProjectionKeepsFourByThreeAtHalfSize) {
  g_PresentParams.BackBufferWidth = 320;
  g_PresentParams.BackBufferHeight = 240;
  g_DirectX9.SetPerspective(0.78539819f, 0.5f, 50.0f);
  EXPECT_FLOAT_EQ(g_ProjectionMatrix._22 / g_ProjectionMatrix._11, 4.0f / 3.0f);
  // GetWidth hands back a pointer to the width, which here reads the back-buffer width just set.
  EXPECT_EQ(*CDirectX9::GetWidth(), 320u);
  // HalfTan is the tangent of half the field of view: tan(0.785/2) ≈ 0.414.
  EXPECT_FLOAT_EQ(g_DirectX9.GetPerspective().HalfTan, std::tan(0.78539819f * 0.5f));
}

TEST_F(Wrapper, SpheresAgainstTheViewVolume) {
  // Camera at the origin looking along +z: view space is world space.
  g_DirectX9.SetCamera(D3DXVECTOR3(0, 0, 0), D3DXVECTOR3(0, 0, 1), D3DXVECTOR3(0, 1, 0));
  g_DirectX9.SetPerspective(1.5707964f, 1.0f, 100.0f);  // t = 1: the side planes are at 45° × 4:3
  D3DXVECTOR3 eye, at, up;
  g_DirectX9.GetCamera(&eye, &at, &up);
  EXPECT_EQ(at.z, 1.0f);
  // a is the 4:3 aspect, so the side planes spread a·t = 1.333 units per unit of depth and the top
  // and bottom planes spread t = 1.
  const float t = 1.0f, a = 1.3333334f;
  // Distance of (x, 0, 10) to the right plane, normal (-1, 0, a·t) normalised.
  auto rightDistance = [&](float x) { return (-x + a * t * 10) / std::sqrt(1 + a * a * t * t); };
  struct Case {
    float x, y, z, radius;
    bool visible;
    const char* what;
  };
  // For x = 20: (−20 + 13.33) / 1.667 = −4.0, so a radius of 4 reaches the plane exactly and
  // counts as visible, while 3.96 does not. The near plane is at z = 1 and the far plane at z =
  // 100. A sphere whose surface only reaches those planes is hidden. At y = 12, z = 10 the centre
  // is 1.41 outside the top plane, so radius 1 is hidden.
  const float touching = rightDistance(20.0f);  // negative: centre outside
  const Case cases[] = {
      {0, 0, 10, 1, true, "centre"},
      {20, 0, 10, -touching, true, "touches the side plane from outside"},
      {20, 0, 10, -touching * 0.99f, false, "just outside the side"},
      {0, 0, 0.5f, 0.5f, false, "far side on the near plane"},
      {0, 0, 0.5f, 0.51f, true, "reaches past the near plane"},
      {0, 0, 101, 1, false, "near side on the far plane"},
      {0, 12, 10, 1, false, "above"},
  };
  for (const Case& c : cases) EXPECT_EQ(g_DirectX9.IsVisible(c.x, c.y, c.z, c.radius), c.visible) << c.what;
}

// On the real device under Xvfb.
class RealDevice : public ::testing::Test {
 protected:
  // A hidden 320x240 OpenGL window is wrapped by the compat bridge as the HWND that Init needs.
  void SetUp() override {
    SDL_InitSubSystem(SDL_INIT_VIDEO);
    window_ = SDL_CreateWindow("t", 0, 0, 320, 240, SDL_WINDOW_OPENGL | SDL_WINDOW_HIDDEN);
    hwnd_ = compat::WrapSdlWindow(window_);
  }
  // The device is released before its window is forgotten and destroyed. Stencil availability is
  // set back to true because InitChoosesTheDepthFormat turns it off.
  void TearDown() override {
    g_DirectX9.Release();
    compat::SetStencilAvailable(true);
    compat::ForgetSdlWindow(hwnd_);
    SDL_DestroyWindow(window_);
    g_Device = nullptr;
  }
  SDL_Window* window_ = nullptr;
  HWND hwnd_ = nullptr;
};

TEST_F(RealDevice, InitChoosesTheDepthFormat) {
  struct Case {
    bool depth24, stencil;
    D3DFORMAT format;
  };
  // D24S8 is chosen only when 24-bit depth is requested and a stencil is available; every other
  // row falls back to D16.
  for (Case c : {Case{true, true, D3DFMT_D24S8}, Case{false, true, D3DFMT_D16}, Case{true, false, D3DFMT_D16}}) {
    compat::SetStencilAvailable(c.stencil);
    g_DirectX9.Init(hwnd_, 320, 240, true, c.depth24);
    EXPECT_EQ(g_PresentParams.AutoDepthStencilFormat, c.format) << c.depth24 << c.stencil;
    EXPECT_EQ(g_PresentParams.BackBufferWidth, 320u);
    EXPECT_EQ(g_PresentParams.PresentationInterval, D3DPRESENT_INTERVAL_IMMEDIATE);
    DWORD ambient = 0;
    g_Device->GetRenderState(D3DRS_AMBIENT, &ambient);
    EXPECT_EQ(ambient, 0x44444444u);
    g_DirectX9.Release();
    g_DirectX9.Release();  // a second release does nothing
    // Release leaves the global device pointer null, which is why a second call has nothing to
    // free.
    EXPECT_EQ(g_DirectX9Device, nullptr);
  }
}

TEST_F(RealDevice, DeviceSearchOrderAndWarnings) {
  compat::SetHeadlessForTesting(true);  // message boxes go to standard error
  constexpr DWORD kHw = D3DCREATE_HARDWARE_VERTEXPROCESSING | D3DCREATE_MULTITHREADED;
  constexpr DWORD kMixed = D3DCREATE_MIXED_VERTEXPROCESSING | D3DCREATE_MULTITHREADED;
  constexpr DWORD kSw = D3DCREATE_SOFTWARE_VERTEXPROCESSING | D3DCREATE_MULTITHREADED;
  const D3DDEVTYPE H = D3DDEVTYPE_HAL, R = D3DDEVTYPE_REF;
  const D3DFORMAT S = D3DFMT_D24S8, D = D3DFMT_D16;
  struct Case {
    const char* what;
    bool halCaps;
    DWORD vertexShader;
    D3DFORMAT desktop;
    bool depth24;
    int failing;
    std::vector<compat::CreateAttempt> attempts;
    const char* warning;  // part of the text shown, or ""
  };
  // The first row fails every attempt, which shows the full order of 12. For D24S8 and then D16,
  // HAL is tried before REF, each with hardware, mixed and then software vertex processing. A
  // vertex-shader version below 1.0 leaves only software processing, and missing HAL caps leave
  // only REF. failingAttempts makes that many attempts fail, so the next listed attempt succeeds:
  // 2 failures lead to a third attempt that succeeds.
  const Case cases[] = {
      {"all fail", true, 0xFFFE0100, D3DFMT_X8R8G8B8, true, 100,
       {{H, kHw, S}, {H, kMixed, S}, {H, kSw, S}, {R, kHw, S}, {R, kMixed, S}, {R, kSw, S},
        {H, kHw, D}, {H, kMixed, D}, {H, kSw, D}, {R, kHw, D}, {R, kMixed, D}, {R, kSw, D}}, ""},
      {"no vertex shader 1.0", true, 0xFFFE0000, D3DFMT_X8R8G8B8, true, 2, {{H, kSw, S}, {R, kSw, S}, {H, kSw, D}}, ""},
      {"no hardware caps", false, 0xFFFE0200, D3DFMT_X8R8G8B8, true, 1, {{R, kSw, S}, {R, kSw, D}},
       "ソフトウェアで処理されます"},
      {"24-bit desktop", true, 0xFFFE0200, D3DFMT_R8G8B8, false, 0, {{H, kHw, D}}, "256色モードや24bitモード"},
  };
  for (const Case& c : cases) {
    compat::SimulatedAdapter adapter;
    adapter.halCaps = c.halCaps;
    adapter.vertexShaderVersion = c.vertexShader;
    adapter.desktopFormat = c.desktop;
    adapter.failingAttempts = c.failing;
    compat::SimulateAdapter(&adapter);
    // Headless mode sends message-box text to standard error, so capturing it is how the warnings
    // are read.
    testing::internal::CaptureStderr();
    std::string thrown;
    try {
      g_DirectX9.Init(hwnd_, 320, 240, true, c.depth24);
    } catch (const char* message) {
      thrown = message;
    }
    std::string shown = testing::internal::GetCapturedStderr();
    // The simulated adapter is detached before Release, so the next row starts from its own
    // adapter.
    compat::SimulateAdapter(nullptr);
    g_DirectX9.Release();
    // ASSERT stops the row before the loop below could index past the shorter list.
    ASSERT_EQ(adapter.attempts.size(), c.attempts.size()) << c.what;
    for (std::size_t i = 0; i < c.attempts.size(); ++i) {
      EXPECT_EQ(adapter.attempts[i].type, c.attempts[i].type) << c.what << " attempt " << i;
      EXPECT_EQ(adapter.attempts[i].flags, c.attempts[i].flags) << c.what << " attempt " << i;
      EXPECT_EQ(adapter.attempts[i].depthFormat, c.attempts[i].depthFormat) << c.what << " attempt " << i;
    }
    // Only the first row runs out of all 12 attempts, so only it expects Init to throw.
    EXPECT_EQ(thrown, c.failing >= 12 ? "Failed CDirectX9::Init CreateDevice" : "") << c.what;
    // A row with a warning expects its text and the warning banner on standard error. A row
    // without a warning expects no banner at all.
    if (*c.warning) {
      EXPECT_NE(shown.find(c.warning), std::string::npos) << c.what << ": " << shown;
      EXPECT_NE(shown.find("!!! 警告 !!!"), std::string::npos) << c.what;
    } else {
      EXPECT_EQ(shown.find("!!! 警告 !!!"), std::string::npos) << c.what;
    }
  }
}

TEST_F(RealDevice, ALostDeviceComesBackWithTheCachedState) {
  g_DirectX9.Init(hwnd_, 320, 240, true, true);
  // The fog colour goes through the cache, so a later restore has it to resend.
  CDirectX9::SafeSetRenderState(D3DRS_FOGCOLOR, 0xFF111130);
  compat::ForceDeviceNotReset(g_Device);
  // The forced DEVICENOTRESET makes BeginRender reset and restore, then return false for this
  // frame. The device then holds both the cached fog colour and InitDevice's ambient.
  EXPECT_FALSE(g_DirectX9.BeginRender());
  DWORD v = 0;
  g_Device->GetRenderState(D3DRS_FOGCOLOR, &v);
  EXPECT_EQ(v, 0xFF111130u);
  g_Device->GetRenderState(D3DRS_AMBIENT, &v);
  EXPECT_EQ(v, 0x44444444u);
  EXPECT_TRUE(g_DirectX9.BeginRender());
  EXPECT_TRUE(g_DirectX9.EndRender());
  // A frame that threw after BeginRender never reached EndRender; the next one still draws.
  EXPECT_TRUE(g_DirectX9.BeginRender());
  // BeginRender is called twice without an EndRender between them, and the second call must still
  // succeed.
  EXPECT_TRUE(g_DirectX9.BeginRender());
  EXPECT_TRUE(g_DirectX9.EndRender());
}

TEST_F(RealDevice, ScreenshotIsTheLastPresentedPictureUpright) {
  g_DirectX9.Init(hwnd_, 320, 240, true, true);
  ClearParam blue;
  // ARGB 0xFF0000FF is opaque blue, the colour of every pixel the red band does not cover.
  blue.Color = 0xFF0000FF;
  CDirectX9::SetClearParam(blue);
  ASSERT_TRUE(g_DirectX9.BeginRender());
  struct V {
    float x, y, z, rhw;
    D3DCOLOR c;
  } band[4] = {{0, 0, 0, 1, 0xFFFF0000}, {320, 0, 0, 1, 0xFFFF0000}, {320, 10, 0, 1, 0xFFFF0000}, {0, 10, 0, 1, 0xFFFF0000}};
  g_Device->SetFVF(D3DFVF_XYZRHW | D3DFVF_DIFFUSE);
  g_Device->DrawPrimitiveUP(D3DPT_TRIANGLEFAN, 2, band, sizeof(V));
  ASSERT_TRUE(g_DirectX9.EndRender());
  // The clear colour is set back to the default before SaveScreen. The screenshot must still be
  // the blue frame already presented, not a new clear.
  CDirectX9::SetClearParam(ClearParam{});
  // The process id keeps parallel test runs from sharing one file.
  std::filesystem::path file = std::filesystem::temp_directory_path() / ("shot_" + std::to_string(::getpid()) + ".bmp");
  CDirectX9::SaveScreen(file.c_str());
  std::ifstream f(file, std::ios::binary);
  std::vector<unsigned char> b((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
  std::filesystem::remove(file);
  // A 54-byte header plus 24-bit pixels. 320·3 = 960 bytes per row is already a multiple of 4, so
  // the rows have no padding.
  ASSERT_EQ(b.size(), 54u + 320 * 3 * 240);
  const unsigned char* top = &b[54 + std::size_t(239) * 960];  // bottom-up rows: the last is the top
  const unsigned char* bottom = &b[54];
  // BMP pixels are stored blue, green, red, so index 2 is red and index 0 is blue.
  EXPECT_EQ(top[2], 255);  // red band along the top
  EXPECT_EQ(top[0], 0);
  EXPECT_EQ(bottom[0], 255);  // blue below
  EXPECT_EQ(bottom[2], 0);
  try {
    // A path in a missing folder makes the save fail, and the thrown message names the D3DX call.
    CDirectX9::SaveScreen("/nonexistent-folder/x.bmp");
    ADD_FAILURE();
  } catch (const char* message) {
    EXPECT_STREQ(message, "Failed CDirectX9::SaveScreen D3DXSaveSurfaceToFile");
  }
}

}  // namespace
