// The items: the kinds CreateItem builds, their life and list, the blinking end, the spinning
// mesh over its turning square, and what each pick-up does by itself.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <typeinfo>
#include <vector>

#include "common/game_state.h"
#include "compat/dmusic/mixer.h"
#include "framework/sound/dmusic_sound.h"
#include "framework/sound/sound.h"
#include "stage/actors/items.h"
#include "stage/effects/billboard.h"
#include "stage/effects/bomber.h"
#include "stage/enemy_fixture.h"

namespace {

// Ages 720 to 724 are shown and 725 to 729 hidden, then 730 is shown again. So from 720 the item
// blinks in tens, five frames on and five off. Ages 895 and 899 fall at offsets 5 and 9 of their
// ten, so both are hidden.
TEST(ItemBlink, ShownFiveFramesInTenFromAge720) {
  struct Case {
    int age;
    bool shown;
  };
  for (Case c : {Case{0, true}, Case{719, true}, Case{720, true}, Case{724, true}, Case{725, false}, Case{729, false},
                 Case{730, true}, Case{895, false}, Case{899, false}}) {
    EXPECT_EQ(IsItemShown(c.age), c.shown) << c.age;
  }
}

class ItemsOffDevice : public OnRecordingDevice {
 protected:
  // The base teardown runs first, and the items it leaves listed must be none. The view mode is
  // reset because the spin test sets it to 1 and 2.
  void TearDown() override {
    OnRecordingDevice::TearDown();
    EXPECT_TRUE(g_Items.empty());
    g_ViewMode = 0;
  }
};

TEST_F(ItemsOffDevice, CreateItemBuildsTheKindThatLivesNineHundredFrames) {
  // Indexed by kind, so the order here must follow the ItemType values.
  const std::type_info* classes[kItemKinds] = {&typeid(CItemClock),     &typeid(CItemBomb),     &typeid(CItemBaseWall),
                                               &typeid(CItemExtraLife), &typeid(CItemBarrier),  &typeid(CItemSmall),
                                               &typeid(CItemTwinShot),  &typeid(CItemFourWayShot)};
  for (ItemType kind = 0; kind < kItemKinds; ++kind) {
    CItemBase* item = CreateItem(kind, nullptr, 1.0f, 0.5f, 2.0f);
    ASSERT_NE(item, nullptr);
    EXPECT_EQ(typeid(*item), *classes[kind]) << kind;
    EXPECT_EQ(item->m_Kind, kind);
    EXPECT_EQ(g_Items.back(), item) << "listed in creation order";
    EXPECT_TRUE(item->m_Translucent);
    EXPECT_EQ(item->m_DepthKey, -9999.0f);
    EXPECT_EQ(item->m_Layer, 0);
  }
  // One past the last kind and -1 are both out of range and build nothing.
  EXPECT_EQ(CreateItem(kItemKinds, nullptr, 0, 0, 0), nullptr);
  EXPECT_EQ(CreateItem(-1, nullptr, 0, 0, 0), nullptr);

  CCharacterSystem system;
  // The size is checked before each update. All eight items stay listed through kItemLife updates,
  // and the last sweep removes them together.
  for (int frame = 0; frame < kItemLife; ++frame) {
    EXPECT_EQ(g_Items.size(), static_cast<std::size_t>(kItemKinds)) << frame;
    system.UpdateAll();
    system.Sweep();
  }
  EXPECT_TRUE(g_Items.empty()) << "gone after its 900th frame";
}

// Drawn with a mesh that has no file: what reaches the device is the world matrix and the square.
TEST_F(ItemsOffDevice, SpinsOverATurningSquareThatBlinksAndIsMissingInViewModeOne) {
  auto mesh = std::make_shared<CD3DXObject>();
  CItemBase* item = CreateItem(kItemBarrier, mesh, 2.0f, 0.5f, -3.0f);
  struct Case {
    int age;
    int viewMode;
    bool shown, square;
  };
  // Age 727 is offset 7 in its blink ten, so it is hidden. Age 731 is offset 1, so it is shown.
  // View mode 1 keeps the mesh but drops the square.
  for (Case c : {Case{90, 0, true, true}, Case{90, 1, true, false}, Case{90, 2, true, true}, Case{727, 0, false, false},
                 Case{727, 1, false, false}, Case{731, 0, true, true}}) {
    g_ViewMode = c.viewMode;
    item->m_Age = c.age;
    device_.ResetCounts();
    device_.drawnVertices.clear();
    item->Draw();

    // The expected world matrix spins about Y by age/30, tips by π/2 about X only in view mode 1,
    // and lifts the item by 1. For example, at age 90 the spin is 3 radians. The matrix is
    // compared even when the item is hidden.
    D3DXMATRIX spin, tip, place;
    D3DXMatrixRotationY(&spin, c.age * 0.033333335f);
    D3DXMatrixRotationX(&tip, c.viewMode == 1 ? 1.5707964f : 0.0f);
    D3DXMatrixTranslation(&place, 2.0f, 1.5f, -3.0f);
    const D3DXMATRIX world = spin * tip * place;
    for (int k = 0; k < 16; ++k)
      EXPECT_NEAR((*mesh->GetMatrix())[k], world[k], 1e-5) << "age " << c.age << " view " << c.viewMode << " " << k;
    EXPECT_EQ(device_.Count("SetTransform") > 0, c.shown) << "the mesh is updated only when shown, age " << c.age;
    ASSERT_EQ(device_.drawnVertices.size(), c.square ? 1u : 0u) << "age " << c.age << " view " << c.viewMode;
    if (!c.square) continue;

    // Corners on the circle of radius 1, turning by -age / 30 like the mesh (as seen from above).
    EffectVertex v[4];
    std::memcpy(v, device_.drawnVertices[0].data(), sizeof v);
    const float turn = -c.age * 0.033333335f;
    // At age 90 the turn is -3, so corner 0 sits at -3 + 3π/4 ≈ -0.644 rad. That gives x ≈ 2.80
    // and z ≈ -3.60. The y of 0.51 sits just above the item's 0.5.
    const float corner[4] = {3, 1, 5, 7};  // quarter-π steps
    const float u[4] = {0.26f, 0.365f, 0.26f, 0.365f}, w[4] = {0.385f, 0.385f, 0.49f, 0.49f};
    for (int i = 0; i < 4; ++i) {
      const float phi = turn + corner[i] * 0.7853982f;
      EXPECT_NEAR(v[i].x, 2.0f + std::cos(phi), 1e-5) << i;
      EXPECT_NEAR(v[i].y, 0.51f, 1e-6) << i;
      EXPECT_NEAR(v[i].z, -3.0f + std::sin(phi), 1e-5) << i;
      EXPECT_EQ(v[i].colour, 0x80FFFFFFu);
      EXPECT_FLOAT_EQ(v[i].u, u[i]);
      EXPECT_FLOAT_EQ(v[i].v, w[i]);
    }
    EXPECT_EQ(CDirectX9::GetCachedRenderState(D3DRS_SRCBLEND), static_cast<DWORD>(D3DBLEND_SRCALPHA));
  }
}

// Pick-ups on the device: the bomb's raid loads its aircraft, and the sounds start. The mixer
// runs without a device: nothing it plays moves on until a test renders it, so a short sound
// still plays after a pick-up however long the aircraft took to load.
class ItemPickup : public ScreenOnDevice {
 protected:
  // The mixer goes offline before the screen fixture starts and comes back only after it tears
  // down, so the whole device lifetime sees an offline mixer.
  void SetUp() override {
    compat::Mixer::Instance().SetOfflineForTesting(true);
    ScreenOnDevice::SetUp();
  }
  void TearDown() override {
    ScreenOnDevice::TearDown();
    compat::Mixer::Instance().SetOfflineForTesting(false);
  }
};

// This counts every slot of g_EffectSlots that holds a sound that is playing, slot 0 included.
int PlayingEffects() {
  int n = 0;
  for (CDMusicSound* slot : g_EffectSlots) n += slot != nullptr && slot->IsPlaying() ? 1 : 0;
  return n;
}

TEST_F(ItemPickup, EachKindPlaysItsSoundsDoesItsOwnPartAndEnds) {
  ASSERT_TRUE(g_SoundSystemOn);
  struct Case {
    ItemType kind;
    bool sound;
    int sounds;  // effects playing right after
    bool freezes;
    int bombers;
  };
  // With sound on, the bomb starts three effects, the extra life two and the others one. With
  // sound off, none start. The clock and the bomb freeze both stub enemies, and the bomb also adds
  // one bomber.
  const Case cases[] = {
      {kItemClock, true, 1, true, 0},      {kItemBomb, true, 3, true, 1},        {kItemBaseWall, true, 1, false, 0},
      {kItemExtraLife, true, 2, false, 0}, {kItemBarrier, true, 1, false, 0},    {kItemSmall, true, 1, false, 0},
      {kItemTwinShot, true, 1, false, 0},  {kItemFourWayShot, true, 1, false, 0}, {kItemBomb, false, 0, true, 1},
      {kItemExtraLife, false, 0, false, 0},
  };
  for (const Case& c : cases) {
    // Slots from 1 are stopped so each case counts only the effects its own pick-up starts.
    for (int slot = 1; slot < kEffectSlotCount; ++slot) StopEffect(slot);
    ASSERT_EQ(PlayingEffects(), 0);
    auto* first = new StubEnemy();
    auto* second = new StubEnemy();
    CItemBase* item = CreateItem(c.kind, nullptr, 0, 0, 0);
    // Sound is on only for the pick-up. It is switched off again so the checks and the sweep start
    // nothing.
    g_SoundOn = c.sound;
    item->Pickup();
    EXPECT_EQ(PlayingEffects(), c.sounds) << "kind " << c.kind << " sound " << c.sound;
    g_SoundOn = false;
    EXPECT_EQ(first->m_Frozen, c.freezes) << "kind " << c.kind;
    EXPECT_EQ(second->m_Frozen, c.freezes) << "kind " << c.kind;
    EXPECT_EQ(CountOf<CBomber>(), c.bombers) << "kind " << c.kind;
    EXPECT_TRUE(item->IsDead());
    EXPECT_EQ(g_Items.size(), 1u) << "listed until the sweep";
    first->Kill();
    second->Kill();
    // The bombers are killed here so the sweep removes them and the next case's bomber count
    // starts at zero.
    for (CCharacter* c : g_CharacterList)
      if (dynamic_cast<CBomber*>(c) != nullptr) c->Kill();
    g_CharacterSystem->Sweep();
    EXPECT_TRUE(g_Items.empty());
  }
  for (int slot = 1; slot < kEffectSlotCount; ++slot) StopEffect(slot);
}

}  // namespace
