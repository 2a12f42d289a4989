// The snow and red/cyan render paths on the real device, at 640 × 480 and 320 × 240: their
// pictures (the translucent layer through "snow.fx" over the scene; the left eye in red, the right
// eye in green and blue), the V key on screen, set-ups that fail and leave nothing behind, the
// resources over many stage changes, and the separation and texture-offset tables.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include <windows.h>

#include "common/snow_effect.h"
#include "compat/d3d9/test_hooks.h"
#include "compat/win32/keyboard.h"
#include "framework/graphics/light.h"
#include "framework/graphics/mesh/d3dx_object.h"
#include "game/damaged_data.h"
#include "game/game_main.h"
#include "game/render_paths.h"
#include "game/screen_fixture.h"
#include "stage/effects/world_draw.h"
#include "support/saved_screen.h"
#include "support/temp_path.h"

namespace {

// A flat upright rectangle of one colour in the scene (layer 0), facing the camera down +z.
class Panel : public CCharacter {
 public:
  Panel(float x, float y, float z, float halfWidth, float halfHeight, D3DCOLOR colour)
      : x_(x), y_(y), z_(z), w_(halfWidth), h_(halfHeight), colour_(colour) {}
  int Update() override { return DoNothing(); }
  int Draw() override {
    const EffectVertex quad[4] = {{x_ - w_, y_ + h_, z_, colour_, 0, 0},
                                  {x_ + w_, y_ + h_, z_, colour_, 0, 0},
                                  {x_ - w_, y_ - h_, z_, colour_, 0, 0},
                                  {x_ + w_, y_ - h_, z_, colour_, 0, 0}};
    SetUnlitSurfaceStates(kEffectVertexFvf, D3DBLEND_SRCALPHA, D3DBLEND_INVSRCALPHA, nullptr, TRUE);
    CDirectX9::SafeSetRenderState(D3DRS_ZENABLE, TRUE);
    g_Device->DrawPrimitiveUP(D3DPT_TRIANGLESTRIP, 2, quad, sizeof(EffectVertex));
    CDirectX9::SafeSetRenderState(D3DRS_LIGHTING, TRUE);
    return 1;
  }

 private:
  float x_, y_, z_, w_, h_;
  D3DCOLOR colour_;
};

// An ice part in the translucent layer 1, handed to the snow effect as the map drawing does.
class IcePart : public CCharacter {
 public:
  IcePart() {
    m_Layer = 1;
    m_Translucent = true;
    m_DepthKey = 1.0f;
    mesh_.Load(".\\data\\xfile\\mapparts\\parts024.x");
    mesh_.m_NoTexture = true;
  }
  ~IcePart() override { mesh_.Release(); }
  int Update() override { return DoNothing(); }
  int Draw() override {
    D3DXMatrixIdentity(mesh_.GetMatrix());
    CDirectX9::SafeSetRenderState(D3DRS_ALPHABLENDENABLE, TRUE);
    CDirectX9::SafeSetRenderState(D3DRS_SRCBLEND, D3DBLEND_SRCALPHA);
    CDirectX9::SafeSetRenderState(D3DRS_DESTBLEND, D3DBLEND_INVSRCALPHA);
    CDirectX9::SafeSetRenderState(D3DRS_ZWRITEENABLE, FALSE);
    CDirectX9::SafeSetRenderState(D3DRS_CULLMODE, D3DCULL_NONE);
    if (g_SnowEffect) {
      D3DXMATRIX worldView, worldViewProjection;
      D3DXMatrixMultiply(&worldView, mesh_.GetMatrix(), CDirectX9::GetViewMatrix());
      D3DXMatrixMultiply(&worldViewProjection, &worldView, CDirectX9::GetProjectionMatrix());
      g_SnowEffect->SetMatrix(g_hWorldViewProjection, &worldViewProjection);
      g_SnowEffect->SetMatrix(g_hWorldView, &worldView);
    }
    mesh_.Update();
    mesh_.Render();
    CDirectX9::SafeSetRenderState(D3DRS_CULLMODE, D3DCULL_CCW);
    return 1;
  }

 private:
  CD3DXObject mesh_;
};

struct Colour {
  int r, g, b;
};
Colour At(const bmp::Image& image, int x, int y) {
  const uint8_t* p = image.At(x, y);
  return Colour{p[0], p[1], p[2]};
}

class RenderPathTest : public ScreenOnDevice, public ::testing::WithParamInterface<int> {
 protected:
  void SetUp() override {
    g_ScreenW = GetParam();
    g_ScreenH = GetParam() * 3 / 4;
    ScreenOnDevice::SetUp();
    if (HasFatalFailure()) return;
    g_DirectX9.SetPerspective(0.7853982f, 0.5f, 500.0f);
    g_GameMode = 30;  // idle: GameMain runs no step, so a frame is input, update and drawing
  }
  void TearDown() override {
    ReleaseSnowShader();
    g_StereoReady = false;
    g_StereoStep = 2;
    g_ViewMode = 0;
    g_GameMode = 0;
    g_Cleared = false;
    ScreenOnDevice::TearDown();
    g_ScreenW = 640;
    g_ScreenH = 480;
  }

  static void LookFrom(const D3DXVECTOR3& eye, const D3DXVECTOR3& at) {
    g_DirectX9.SetCamera(eye, at, D3DXVECTOR3(0.0f, 1.0f, 0.0f));
  }

  // One frame of the frame driver, and its picture.
  static bmp::Image DrawnFrame() {
    GameMain();
    return SavedScreen();
  }

  // Pixel coordinates of a point given in the 640 × 480 picture.
  int Px(int x) const { return x * GetParam() / 640; }
};

// The pixels on row y that only one eye sees, `red` for the left eye's: how many, and their mean
// column (-1 when none).
struct OneEye {
  int count = 0;
  double column = -1.0;
};
OneEye SeenByOneEye(const bmp::Image& image, int y, bool red) {
  OneEye seen;
  double sum = 0;
  for (int x = 0; x < image.width; ++x) {
    const Colour c = At(image, x, y);
    const bool leftOnly = c.r > 220 && c.g < 170, rightOnly = c.g > 220 && c.b > 220 && c.r < 170;
    if (red ? leftOnly : rightOnly) {
      sum += x;
      ++seen.count;
    }
  }
  if (seen.count) seen.column = sum / seen.count;
  return seen;
}

}  // namespace

INSTANTIATE_TEST_SUITE_P(ScreenSizes, RenderPathTest, ::testing::Values(640, 320));

TEST_P(RenderPathTest, RedCyanShowsTheLeftEyeInRedAndTheRightInGreenAndBlue) {
  // A bar halfway between the eyes and the point they look at, where both eyes' views cross.
  new Panel(0.0f, 0.0f, -5.0f, 0.15f, 1.0f, 0xFFFFFFFF);
  LookFrom(D3DXVECTOR3(0.0f, 0.0f, -10.0f), D3DXVECTOR3(0.0f, 0.0f, 0.0f));
  SetUpStageRenderPath(13);
  ASSERT_TRUE(g_StereoReady);
  EXPECT_EQ(g_StereoStep, 2);
  const bmp::Image picture = DrawnFrame();
  ASSERT_EQ(picture.width, GetParam());
  // Where neither eye sees anything each tint adds half: grey 128.
  const Colour empty = At(picture, Px(40), Px(40));
  EXPECT_NEAR(empty.r, 128, 3);
  EXPECT_NEAR(empty.g, 128, 3);
  EXPECT_NEAR(empty.b, 128, 3);
  // The left eye stands left of the right one, so it sees the near bar further right.
  const int row = Px(240);
  const OneEye red = SeenByOneEye(picture, row, true), cyan = SeenByOneEye(picture, row, false);
  ASSERT_GT(red.count, 0) << "no pixel seen by the left eye alone";
  ASSERT_GT(cyan.count, 0) << "no pixel seen by the right eye alone";
  EXPECT_GT(red.column, cyan.column);
  const Colour both = At(picture, static_cast<int>((red.column + cyan.column) / 2), row);
  EXPECT_GT(both.r + both.g + both.b, 3 * 240) << "seen by both eyes: white";

  // V widens the separation from step 2 to 3, then goes round to 1; the camera stays as it was.
  D3DXVECTOR3 eye;
  compat::SetKeyDown('V', true);
  const bmp::Image wider = DrawnFrame();
  compat::SetKeyDown('V', false);
  EXPECT_EQ(g_StereoStep, 3);
  g_DirectX9.GetCamera(&eye, nullptr, nullptr);
  EXPECT_EQ(eye, D3DXVECTOR3(0.0f, 0.0f, -10.0f));
  // The bar seen by one eye alone is as wide as the two views lie apart.
  EXPECT_GT(SeenByOneEye(wider, row, true).count, red.count * 1.3);
  DrawnFrame();
  compat::SetKeyDown('V', true);
  DrawnFrame();
  compat::SetKeyDown('V', false);
  EXPECT_EQ(g_StereoStep, 1);
}

TEST_P(RenderPathTest, SnowPathDrawsTheIceThroughTheEffectOverTheScene) {
  new Panel(0.0f, 0.0f, 4.0f, 30.0f, 30.0f, 0xFFFF2020);  // a red wall behind
  new Panel(-1.6f, 0.5f, 1.0f, 0.15f, 3.0f, 0xFF20FF20);  // a green post behind the ice's left edge
  LookFrom(D3DXVECTOR3(0.0f, 2.0f, -4.0f), D3DXVECTOR3(0.0f, 0.3f, 0.0f));
  const bmp::Image scene = DrawnFrame();  // the plain path, without the ice
  auto* ice = new IcePart;
  SetUpStageRenderPath(11);
  ASSERT_TRUE(g_SnowReady);
  ASSERT_NE(g_SnowEffect, nullptr);
  const bmp::Image snow = DrawnFrame();
  // Away from the ice the picture is the scene, copied and stretched back onto the screen.
  EXPECT_NEAR(At(snow, Px(20), Px(20)).r, At(scene, Px(20), Px(20)).r, 4);
  EXPECT_NEAR(At(snow, Px(620), Px(460)).g, At(scene, Px(620), Px(460)).g, 4);
  // The ice shows the scene behind it, tinted cold and with bright rims: never black.
  int changed = 0, dark = 0;
  for (int y = Px(200); y < Px(400); ++y) {
    for (int x = Px(200); x < Px(440); ++x) {
      const Colour a = At(scene, x, y), b = At(snow, x, y);
      changed += std::abs(a.r - b.r) + std::abs(a.g - b.g) + std::abs(a.b - b.b) > 20;
      dark += b.r + b.g + b.b < 60;
    }
  }
  EXPECT_GT(changed, Px(200) * Px(200) / 20);
  EXPECT_EQ(dark, 0);
  EXPECT_EQ(CDirectX9::GetCachedRenderState(D3DRS_ZENABLE), static_cast<DWORD>(TRUE));
  ice->Kill();
}

// The effect draws each pass under the states of the state table's effect lines when it is
// made, so that the first frame through it meets no draw state llvmpipe has not compiled.
TEST_P(RenderPathTest, TheSnowEffectIsWarmedForTheStatesItsPassesDrawWith) {
  // The ice lit by a stage's light, as the map's ice parts are.
  CD3DLight light;
  D3DLIGHT9 sun = {};
  sun.Type = D3DLIGHT_DIRECTIONAL;
  sun.Diffuse = D3DCOLORVALUE{1.0f, 1.0f, 1.0f, 0.0f};
  sun.Direction = D3DVECTOR{1.0f, -1.0f, 0.8f};
  light.Create(sun);
  auto* ice = new IcePart;
  LookFrom(D3DXVECTOR3(0.0f, 2.0f, -4.0f), D3DXVECTOR3(0.0f, 0.3f, 0.0f));
  DrawnFrame();
  SetUpStageRenderPath(11);
  ASSERT_TRUE(g_SnowReady);
  compat::DeviceProgramStats before, after;
  ASSERT_TRUE(compat::GetProgramStats(g_Device, &before));
  DrawnFrame();
  ASSERT_TRUE(compat::GetProgramStats(g_Device, &after));
  EXPECT_EQ(after.newDrawStates, before.newDrawStates);
  ice->Kill();
  light.Off();
}

TEST_P(RenderPathTest, PathResourcesLiveFromTheSetUpToTheResultOverManyStageChanges) {
  new Panel(0.0f, 0.0f, 0.0f, 1.0f, 1.0f, 0xFFFFFFFF);
  LookFrom(D3DXVECTOR3(0.0f, 0.0f, -10.0f), D3DXVECTOR3(0.0f, 0.0f, 0.0f));
  DrawnFrame();
  const int textures = compat::LiveTextureCount(), depths = compat::LiveDepthStencilCount();
  g_Cleared = true;
  for (int round = 0; round < 3; ++round) {
    for (int stage : {5, 10, 11, 12, 13, 7}) {
      for (int frame = 0; frame < 3; ++frame) {
        SetUpStageRenderPath(stage);  // made once, in the first frame
        EXPECT_EQ(compat::LiveTextureCount(), textures + 2) << stage;
        EXPECT_EQ(compat::LiveDepthStencilCount(), depths + 1) << stage;
        EXPECT_EQ(g_SnowReady, stage >= 10 && stage <= 12) << stage;
        EXPECT_EQ(g_StereoReady, !g_SnowReady) << stage;
        GameMain();
      }
      ApplyStageResult(stage, 2);  // lost: the continue screen, no clear record
      g_GameMode = 30;
      EXPECT_FALSE(g_SnowReady || g_StereoReady) << stage;
      EXPECT_EQ(lpDirect3DTextureFirst, nullptr);
      EXPECT_EQ(g_SnowEffect, nullptr);
      GameMain();  // the plain path unbinds what the last path drew with
      EXPECT_EQ(compat::LiveTextureCount(), textures) << stage;
      EXPECT_EQ(compat::LiveDepthStencilCount(), depths) << stage;
    }
  }
  // Without the clear record stages 1 to 9 draw on the plain path.
  g_Cleared = false;
  SetUpStageRenderPath(4);
  EXPECT_FALSE(g_StereoReady);
  EXPECT_EQ(compat::LiveTextureCount(), textures);
}

TEST_P(RenderPathTest, TheGamesEndReleasesThePathOfAStageInPlay) {
  const int textures = compat::LiveTextureCount(), depths = compat::LiveDepthStencilCount();
  for (int stage : {13, 11}) {
    SetUpStageRenderPath(stage);
    ASSERT_TRUE(g_SnowReady || g_StereoReady) << stage;
    ReleaseAnyRenderPath();  // what the window's end does, with no result reported
    EXPECT_FALSE(g_SnowReady || g_StereoReady) << stage;
    EXPECT_EQ(lpDirect3DTextureFirst, nullptr) << stage;
    EXPECT_EQ(g_SnowEffect, nullptr) << stage;
    EXPECT_EQ(compat::LiveTextureCount(), textures) << stage;
    EXPECT_EQ(compat::LiveDepthStencilCount(), depths) << stage;
  }
}

TEST_P(RenderPathTest, AFailedSetUpReportsItsCallAndLeavesNothingBehind) {
  const int textures = compat::LiveTextureCount(), depths = compat::LiveDepthStencilCount();
  // "snow.fx" missing: the effect's own error text follows the message on its next line.
  const std::filesystem::path gameDir = std::filesystem::current_path();
  const std::filesystem::path empty = TestTempPath("no-data");
  std::filesystem::create_directories(empty);
  std::filesystem::current_path(empty);
  std::string message;
  try {
    InitSnowShader();
  } catch (const char* text) {
    message = text;
  }
  std::filesystem::current_path(gameDir);
  std::filesystem::remove_all(empty);
  EXPECT_EQ(message.rfind("Failed InitSnowShader D3DXCreateEffectFromFile\n", 0), 0u) << message;
  EXPECT_NE(message.find("snow.fx"), std::string::npos) << message;
  EXPECT_FALSE(g_SnowReady);

  // No stencil for the depth surface: the effect and the targets made before it are released.
  compat::SetStencilAvailable(false);
  message.clear();
  try {
    InitSnowShader();
  } catch (const char* text) {
    message = text;
  }
  compat::SetStencilAvailable(true);
  EXPECT_EQ(message, "Failed InitSnowShader CreateDepthStencilSurface");
  EXPECT_FALSE(g_SnowReady);
  EXPECT_EQ(g_SnowEffect, nullptr);
  for (IUnknown* object : std::initializer_list<IUnknown*>{lpDirect3DTextureFirst, lpDirect3DTextureSecond,
                                                           lpDirect3DSurfaceBack, lpDirect3DDepthBack})
    EXPECT_EQ(object, nullptr);
  EXPECT_EQ(compat::LiveTextureCount(), textures);
  EXPECT_EQ(compat::LiveDepthStencilCount(), depths);
  // The next try succeeds.
  InitSnowShader();
  EXPECT_TRUE(g_SnowReady);
}

TEST_P(RenderPathTest, ABrokenEffectIsReportedOnceAndTheStagePlaysOnThePlainPath) {
  const int textures = compat::LiveTextureCount(), depths = compat::LiveDepthStencilCount();
  DamagedData data("broken-effect", {"stage/snow.fx"});
  const std::filesystem::path gameDir = std::filesystem::current_path();
  std::filesystem::current_path(data.Root());
  for (int play = 0; play < 2; ++play) {
    Boxes().clear();
    for (int frame = 0; frame < 5; ++frame) {
      SetUpStageRenderPath(11);  // as the play mode does after every stage step
      GameMain();
    }
    ASSERT_EQ(Boxes().size(), 2u) << "play " << play;
    EXPECT_EQ(Boxes()[0].rfind("Error: Failed InitSnowShader D3DXCreateEffectFromFile\n", 0), 0u) << Boxes()[0];
    EXPECT_EQ(Boxes()[1], "注意: 今後エラーメッセージ(Game)の表示を抑制しますか？");
    EXPECT_FALSE(g_SnowReady);
    EXPECT_EQ(compat::LiveTextureCount(), textures);
    EXPECT_EQ(compat::LiveDepthStencilCount(), depths);
    // The stage's end releases the path; the next play of a snow stage tries it afresh.
    ApplyStageResult(11, 2);
    g_GameMode = 30;
  }
  std::filesystem::current_path(gameDir);
  Boxes().clear();
}

TEST(RenderPathTables, EyeSeparationGrowsWithTheStepAndFollowsTheViewMode) {
  struct Case { int step, viewMode; float separation; };
  for (Case c : {Case{1, 0, 0.08f}, Case{2, 0, 0.16f}, Case{3, 0, 0.24f}, Case{3, 1, 0.48f}, Case{3, 2, 0.06f},
                 Case{1, 1, 0.16f}}) {
    EXPECT_FLOAT_EQ(EyeSeparation(c.step, c.viewMode), c.separation) << c.step << " " << c.viewMode;
  }
}

TEST(RenderPathTables, TargetsAndTheirTextureOffsetsFollowTheScreenWidth) {
  EXPECT_EQ(RenderTargetSide(640), 512u);
  EXPECT_EQ(RenderTargetSide(320), 256u);
  struct Case { UINT width; float copy, u, v; };
  for (Case c : {Case{640, 1.0f / 1024, 1.0f / 1280, 1.0f / 960}, Case{320, 1.0f / 512, 1.0f / 640, 1.0f / 480}}) {
    ScreenTexVertex copy[4], screen[4];
    MakeTargetCopyQuad(copy, c.width);
    MakeTargetScreenQuad(screen, 0x80808080, c.width);
    // Fans: top-left, top-right, bottom-right, bottom-left; 512 units fill a target at either width.
    EXPECT_EQ(copy[2].x, 512.0f);
    EXPECT_EQ(copy[2].y, 512.0f);
    EXPECT_FLOAT_EQ(copy[0].u, c.copy) << c.width;
    EXPECT_FLOAT_EQ(copy[2].v, 1.0f + c.copy) << c.width;
    EXPECT_EQ(screen[1].x, 640.0f);
    EXPECT_EQ(screen[3].y, 480.0f);
    EXPECT_FLOAT_EQ(screen[0].u, c.u) << c.width;
    EXPECT_FLOAT_EQ(screen[0].v, c.v) << c.width;
    EXPECT_FLOAT_EQ(screen[2].u, 1.0f + c.u) << c.width;
    EXPECT_EQ(screen[2].colour, 0x80808080u);
  }
}
