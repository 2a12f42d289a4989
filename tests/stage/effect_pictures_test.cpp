// Effects on the real device whose faults a player sees or hears: an explosion leaves the
// material as it found it, the air raid's engines stop with the raid, and the warning band
// inverts the picture it lies on.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>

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

}  // namespace
