// Effects on the real device whose faults a player sees or hears: an explosion leaves the
// material as it found it, the air raid's engines stop with the raid, the warning band
// inverts the picture it lies on, and the warning's stacked pictures keep their letters legible.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <vector>

#include "framework/graphics/mesh/d3dx_object.h"
#include "framework/sound/dmusic_sound.h"
#include "framework/sound/sound.h"
#include "stage/effects/bomber.h"
#include "stage/effects/explosion.h"
#include "stage/effects/warning.h"
#include "stage/stage_fixture.h"

namespace {

class EffectPictures : public StageTablesOnDevice {};

bool SameMaterial(const D3DMATERIAL9& a, const D3DMATERIAL9& b) { return std::memcmp(&a, &b, sizeof a) == 0; }

TEST_F(EffectPictures, AnExplosionHandsBackTheMaterialItFound) {
  auto blast = std::make_shared<CD3DXObject>();
  blast->Load(".\\data\\xfile\\bomb.x");
  D3DMATERIAL9 lit{};
  lit.Diffuse = D3DCOLORVALUE{0.2f, 0.4f, 0.6f, 1.0f};
  lit.Ambient = D3DCOLORVALUE{0.1f, 0.1f, 0.1f, 1.0f};
  lit.Power = 5.0f;
  auto* explosion = new CBombExplosion(0.0f, 0.0f, 0.0f, blast, nullptr, 0);
  ASSERT_TRUE(g_DirectX9.BeginRender());
  CDirectX9::SafeSetMaterial(&lit);
  explosion->m_Age = 30;  // half faded: its own material differs from the one it found
  explosion->Draw();
  g_DirectX9.EndRender();
  // Both the cache and the device hold it again, so that the next mesh is lit as it should be.
  EXPECT_TRUE(SameMaterial(CDirectX9::GetCachedMaterial(), lit));
  D3DMATERIAL9 onDevice{};
  ASSERT_EQ(g_Device->GetMaterial(&onDevice), D3D_OK);
  EXPECT_TRUE(SameMaterial(onDevice, lit));
}

int PlayingEffects() {
  int n = 0;
  for (CDMusicSound* slot : g_EffectSlots) n += slot != nullptr && slot->IsPlaying() ? 1 : 0;
  return n;
}

TEST_F(EffectPictures, TheAirRaidsEnginesStopWhenItEnds) {
  ASSERT_TRUE(g_SoundSystemOn);
  g_SoundOn = true;
  const int before = PlayingEffects();
  auto* raid = new CBomber();
  EXPECT_EQ(PlayingEffects(), before + 2) << "both engines loop";
  raid->Kill();
  g_CharacterSystem->Sweep();
  EXPECT_EQ(PlayingEffects(), before) << "and both stop with the raid, wherever its life was";
  g_SoundOn = false;
}

TEST_F(EffectPictures, TheWarningBandInvertsThePictureUnderIt) {
  constexpr DWORD kGround = 0x206090;
  ClearParam clear;
  clear.Color = 0xFF000000 | kGround;
  CDirectX9::SetClearParam(clear);
  struct Case {
    int age;
    DWORD inBand;
  };
  // Grey 0 leaves the picture; full grey inverts it.
  for (Case c : {Case{0, kGround}, Case{16, 0xFFFFFF ^ kGround}}) {
    auto* warning = new CWarning(nullptr);
    warning->m_Age = c.age;
    const Picture picture = DrawFrame();
    const int x = static_cast<int>(picture.width) / 2;
    const int bandY = static_cast<int>(picture.height) / 2;  // the band spans rows 180 to 300 of 480
    const DWORD got = picture.At(x, bandY);
    for (int shift : {0, 8, 16})
      EXPECT_NEAR(static_cast<int>((got >> shift) & 0xFF), static_cast<int>((c.inBand >> shift) & 0xFF), 2)
          << c.age << " " << std::hex << got;
    EXPECT_EQ(picture.At(x, static_cast<int>(picture.height) / 8), kGround) << "above the band";
    CCharacterSystem().DeleteAll();
  }
  CDirectX9::SetClearParam(ClearParam{});
}

// Up to ten warning pictures from the real atlas add up over the inverted band. In the frame in
// which the most light of them lies on one another at the picture's own size, the letters must
// keep a colour of their own against the glow round them (they once burnt out together to one
// white blob, with nothing between them), and the glow must stay a lit red alarm; over a green
// ground and over snow, which the band at full grey turns light magenta and near black.
TEST_F(EffectPictures, TheWarningsStackedPicturesKeepTheirLettersApartFromTheGlow) {
  LoadAtlas();
  int stackedAge = 0, stackedGrey = 0;
  for (int age = 0; age < 180; ++age) {
    int grey = 0;
    for (int born = 0; born <= age; ++born) {
      const int spriteAge = age - born;
      if (WarningSpawnsSprite(born) && spriteAge < 60 && WarningSpriteZoom(spriteAge) == 1.0f)
        grey += static_cast<int>(WarningSpriteColour(spriteAge) & 0xFF);
    }
    if (grey > stackedGrey) {
      stackedGrey = grey;
      stackedAge = age;
    }
  }
  ASSERT_GT(stackedGrey, 4 * 255) << "several copies stack";
  struct Point {
    int x, y;
  };
  // On the 640 x 480 screen, at the picture's own size: the middle of the stems of "NIN" and
  // the glow in the two gaps between them.
  const Point letters[] = {{325, 241}, {342, 241}, {360, 241}, {377, 241}, {394, 241}};
  const Point glow[] = {{351, 241}, {368, 241}};
  const double scale = g_ScreenW / 640.0;
  auto at = [&](const Picture& p, Point q) {
    return p.At(static_cast<int>(q.x * scale), static_cast<int>(q.y * scale));
  };
  auto channel = [](DWORD c, int shift) { return static_cast<int>((c >> shift) & 0xFF); };

  for (DWORD ground : {0xFF4C9A3Cu, 0xFFF0F0F0u}) {
    SCOPED_TRACE(testing::Message() << "ground " << std::hex << ground << std::dec << ", age " << stackedAge);
    ClearParam clear;
    clear.Color = ground;
    CDirectX9::SetClearParam(clear);
    new CWarning(&g_CommonTexture);
    for (int age = 0; age < stackedAge; ++age) Tick();
    const Picture stacked = DrawFrame();
    CCharacterSystem().DeleteAll();
    for (Point g : glow) {
      const DWORD glowColour = at(stacked, g);
      EXPECT_GE(channel(glowColour, 16), 200) << "a red glow at " << g.x;
      for (Point l : letters) {
        const DWORD letterColour = at(stacked, l);
        int apart = 0;
        for (int shift : {0, 8, 16})
          apart = std::max(apart, std::abs(channel(letterColour, shift) - channel(glowColour, shift)));
        EXPECT_GE(apart, 80) << std::hex << "letter " << letterColour << " at " << std::dec << l.x << ", glow "
                             << std::hex << glowColour << " at " << std::dec << g.x;
      }
    }
  }
  CDirectX9::SetClearParam(ClearParam{});
}

}  // namespace
