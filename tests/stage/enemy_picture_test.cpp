// The enemies, their effects and an item as the player sees them: one picture of the scene on
// the device, saved as the game's screenshots are, with the glows and the marker checked where
// they fall on the screen.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "e2e/bmp_image.h"
#include "framework/graphics/light.h"
#include "stage/actors/items.h"
#include "stage/effects/enemy_fire.h"
#include "stage/effects/warp_in.h"
#include "stage/enemy_fixture.h"
#include "support/temp_path.h"

namespace {

class EnemyPicture : public EnemyOnDevice {
 protected:
  void SetUp() override {
    EnemyOnDevice::SetUp();
    ownAtlas_ = g_CommonTexture.entry == nullptr;
    if (ownAtlas_) CDirectX9::CreateTexture(".\\data\\graphics\\common.tga", &g_CommonTexture);
    D3DLIGHT9 light{};
    light.Type = D3DLIGHT_DIRECTIONAL;
    light.Diffuse = {1.0f, 1.0f, 1.0f, 0.0f};
    light.Ambient = {0.5f, 0.5f, 0.5f, 0.0f};
    light.Direction = {1.0f, -1.0f, 1.0f};
    light_.Create(light);
    CDirectX9::SafeSetRenderState(D3DRS_AMBIENT, 0xFF808080);
    ClearParam grey;
    grey.Color = 0xFF707070;  // ground-coloured, so that the marker's shade shows
    CDirectX9::SetClearParam(grey);
    // The stage's camera of view mode 0 behind a player at (0, 0, -4).
    g_DirectX9.SetCamera(D3DXVECTOR3(0, 4, -9), D3DXVECTOR3(0, 0, -2.5f), D3DXVECTOR3(0, 1, 0));
  }
  void TearDown() override {
    CDirectX9::SetClearParam(ClearParam{});
    light_.Off();
    if (ownAtlas_) CDirectX9::ReleaseTexture(&g_CommonTexture);
    EnemyOnDevice::TearDown();
  }

  // Draws every character but the stage and its own children once, and saves the picture.
  bmp::Image Shoot(const std::string& name) {
    const std::vector<CCharacter*> all = g_CharacterList;
    std::erase_if(g_CharacterList, [this](CCharacter* c) { return c == stage_ || c->IsOwned; });
    EXPECT_TRUE(g_DirectX9.BeginRender());
    g_CharacterSystem->DrawAll();
    g_DirectX9.EndRender();
    g_CharacterList = all;
    const std::string file = TestTempPath(name);
    CDirectX9::SaveScreen(file.c_str());
    bmp::Image image;
    EXPECT_TRUE(bmp::Load(file, image));
    return image;
  }

  // The mean brightness of a square of the picture around the screen point of a world point.
  static double Brightness(const bmp::Image& image, float x, float y, float z, int half) {
    const D3DXVECTOR3 world(x, y, z);
    const D3DXMATRIX viewProjection = *CDirectX9::GetViewMatrix() * *CDirectX9::GetProjectionMatrix();
    D3DXVECTOR3 clip, screen;
    D3DXVec3TransformCoord(&clip, &world, &viewProjection);
    screen.x = (clip.x + 1.0f) * 0.5f * image.width;
    screen.y = (1.0f - clip.y) * 0.5f * image.height;
    double sum = 0;
    int n = 0;
    for (int py = static_cast<int>(screen.y) - half; py <= static_cast<int>(screen.y) + half; ++py)
      for (int px = static_cast<int>(screen.x) - half; px <= static_cast<int>(screen.x) + half; ++px) {
        const uint8_t* p = image.At(px, py);
        sum += (p[0] + p[1] + p[2]) / 3.0;
        ++n;
      }
    return sum / n;
  }

  bool ownAtlas_ = false;
  CD3DLight light_;
};

TEST_F(EnemyPicture, EnemiesStandOnTheirMarkersAmongGlowsAndAnItem) {
  const bmp::Image empty = Shoot("enemy_scene_empty.bmp");

  MakeEnemy<CEnemySherman>(-2.5f, 0.0f);
  auto* panzer = MakeEnemy<CEnemyPanzer>(2.5f, 0.0f, ".\\data\\xfile\\gamepanz.x");
  panzer->m_HitPoints = 2;  // half red
  panzer->m_Frozen = true;
  panzer->Update();
  // Blinking enemies in a hidden frame: only the marker of one and the fire of the other are seen.
  auto* marked = MakeEnemy<CEnemySherman>(-2.0f, -4.0f);
  auto* firing = MakeEnemy<CEnemySherman>(0.0f, -1.0f);
  for (CEnemyBase* hidden : {marked, firing}) {
    hidden->m_Blink = true;
    hidden->m_Age = 7;
  }
  auto* warp = new CEnemyWarpIn(0.0f, 0.0f, 2.0f);
  for (int i = 0; i < 12; ++i) {
    warp->Update();
    ++warp->m_Age;
  }
  auto* fire = new CEnemyFire(firing);
  fire->m_Age = 16;
  auto itemMesh = std::make_shared<CD3DXObject>();
  itemMesh->Load(".\\data\\xfile\\item\\item00.x");
  CreateItem(kItemClock, itemMesh, 1.5f, 0.0f, -3.0f)->m_Age = 20;
  for (CCharacter* c : g_CharacterList)
    if (auto* s = dynamic_cast<CWarpSparkle*>(c)) s->m_Motion.Step();

  const bmp::Image scene = Shoot("enemy_scene.bmp");
  // Glows add light to the ground; the marker shades it.
  EXPECT_GT(Brightness(scene, 0.0f, 0.1f, 2.0f, 4), Brightness(empty, 0.0f, 0.1f, 2.0f, 4) + 30) << "warp-in glow";
  const float fireZ = firing->m_Z;
  EXPECT_GT(Brightness(scene, 0.0f, 0.1f, fireZ, 4), Brightness(empty, 0.0f, 0.1f, fireZ, 4) + 30) << "fire glow";
  EXPECT_LT(Brightness(scene, -2.0f, 0.01f, -4.0f, 3), Brightness(empty, -2.0f, 0.01f, -4.0f, 3) - 10) << "marker";
}

}  // namespace
