// The items: the spinning mesh over its turning square, the blinking end and the pick-ups.
#include "stage/actors/items.h"

#include <algorithm>
#include <cmath>

#include "common/game_state.h"
#include "framework/graphics/directx9.h"
#include "framework/graphics/mesh/d3dx_object.h"
#include "framework/sound/sound.h"
#include "stage/actors/enemy_base.h"
#include "stage/effects/billboard.h"
#include "stage/effects/bomber.h"

// Each item adds itself here when constructed and removes itself when destroyed, so the list holds
// exactly the items still alive.
std::vector<CItemBase*> g_Items;

namespace {

// At 1/30 radian a frame, a full turn of the mesh and its square takes about 188 frames.
constexpr float kSpinPerFrame = 0.033333335f;  // a / 30 radians
constexpr float kQuarterPi = 0.7853982f;
constexpr float kHalfPi = 1.5707964f;

void FreezeEnemies() {
  for (CEnemyBase* enemy : g_Enemies) enemy->m_Frozen = true;
}

}  // namespace

// Worked ages: 719 is shown; from 720 on, ages ending in 0 to 4 are shown and those ending in 5 to
// 9 are hidden, so 725 is hidden.
bool IsItemShown(int age) { return age < kItemBlinkAge || age % 10 < 5; }

CItemBase::CItemBase(ItemType kind, const std::shared_ptr<CD3DXObject>& mesh, float x, float y, float z)
    : m_Kind(kind), m_Mesh(mesh), m_X(x), m_Y(y), m_Z(z) {
  m_Translucent = true;
  m_DepthKey = -9999.0f;
  m_Layer = 0;
  SetLife(kItemLife);
  // Registration comes last, after every field is set.
  g_Items.push_back(this);
}

CItemBase::~CItemBase() {
  // Removal goes by search, so an item missing from the list is simply skipped.
  auto it = std::find(g_Items.begin(), g_Items.end(), this);
  if (it != g_Items.end()) g_Items.erase(it);
}

int CItemBase::Draw() {
  const int age = m_Age;
  const bool shown = IsItemShown(age);
  const bool tipped = g_ViewMode == 1;

  // Spin about Y, tip toward the high camera in view mode 1, then hover one unit up.
  D3DXMATRIX spin, tip, place;
  // The angle comes from the item's age alone, so every item of the same age faces the same way.
  D3DXMatrixRotationY(&spin, static_cast<float>(age) * kSpinPerFrame);
  D3DXMatrixRotationX(&tip, tipped ? kHalfPi : 0.0f);
  D3DXMatrixTranslation(&place, m_X, m_Y + 1.0f, m_Z);
  *m_Mesh->GetMatrix() = spin * tip * place;
  // Depth writes are switched on even on hidden frames, before anything is rendered.
  CDirectX9::SafeSetRenderState(D3DRS_ZWRITEENABLE, TRUE);
  if (shown) {
    m_Mesh->Update();
    m_Mesh->Render();
  }
  // In view mode 1 the mesh is tipped and no ground square is drawn.
  if (tipped) return 1;
  if (!shown) {
    // A hidden blink frame draws no square but leaves its states for what is drawn after it.
    SetEffectQuadStates(EffectBlend::Alpha);
    return 1;
  }

  // The square on the ground turns with the mesh, in the same sense.
  const float turn = -static_cast<float>(age) * kSpinPerFrame;
  // At turn 0 the corners lie at 135°, 45°, 225° and 315°. That gives top-left, top-right,
  // bottom-left, bottom-right, the same order as the player's shadow quad, each one unit from the
  // centre, so the side is √2.
  const float corners[4] = {turn + 3.0f * kQuarterPi, turn + kQuarterPi, turn + 5.0f * kQuarterPi,
                            turn + 7.0f * kQuarterPi};
  // The texture coordinates pick a square 0.105 wide out of the effect texture.
  const float us[4] = {0.26f, 0.365f, 0.26f, 0.365f};
  const float vs[4] = {0.385f, 0.385f, 0.49f, 0.49f};
  EffectVertex quad[4];
  for (int i = 0; i < 4; ++i) {
    // The square floats 0.01 above the item's height and is white at half alpha.
    quad[i] = {m_X + std::cos(corners[i]), m_Y + 0.01f, m_Z + std::sin(corners[i]), 0x80FFFFFF, us[i], vs[i]};
  }
  DrawEffectQuad(quad, EffectBlend::Alpha, false);
  return 1;
}

void CItemBase::PlayPickupSound() {
  if (g_SoundOn) PlayEffect(".\\data\\sound\\getitem.wav", 0, 0);
}

// Any kind outside 0..7 yields null.
CItemBase* CreateItem(ItemType kind, const std::shared_ptr<CD3DXObject>& mesh, float x, float y, float z) {
  switch (kind) {
    case kItemClock: return new CItemClock(mesh, x, y, z);
    case kItemBomb: return new CItemBomb(mesh, x, y, z);
    case kItemBaseWall: return new CItemBaseWall(mesh, x, y, z);
    case kItemExtraLife: return new CItemExtraLife(mesh, x, y, z);
    case kItemBarrier: return new CItemBarrier(mesh, x, y, z);
    case kItemSmall: return new CItemSmall(mesh, x, y, z);
    case kItemTwinShot: return new CItemTwinShot(mesh, x, y, z);
    case kItemFourWayShot: return new CItemFourWayShot(mesh, x, y, z);
    default: return nullptr;
  }
}

// The kinds whose whole pick-up is the common part: the stage applies their effect.
#define BRISVANE_PLAIN_ITEM(Class, kind)                                                  \
  Class::Class(const std::shared_ptr<CD3DXObject>& mesh, float x, float y, float z)       \
      : CItemBase(kind, mesh, x, y, z) {}                                                 \
  void Class::Pickup() {                                                                  \
    PlayPickupSound();                                                                    \
    Kill();                                                                               \
  }
BRISVANE_PLAIN_ITEM(CItemBaseWall, kItemBaseWall)
BRISVANE_PLAIN_ITEM(CItemBarrier, kItemBarrier)
BRISVANE_PLAIN_ITEM(CItemSmall, kItemSmall)
BRISVANE_PLAIN_ITEM(CItemTwinShot, kItemTwinShot)
BRISVANE_PLAIN_ITEM(CItemFourWayShot, kItemFourWayShot)
#undef BRISVANE_PLAIN_ITEM

CItemClock::CItemClock(const std::shared_ptr<CD3DXObject>& mesh, float x, float y, float z)
    : CItemBase(kItemClock, mesh, x, y, z) {}
void CItemClock::Pickup() {
  PlayPickupSound();
  // Only enemies already in g_Enemies are frozen; an enemy that enters later starts unfrozen.
  FreezeEnemies();
  Kill();
}

CItemBomb::CItemBomb(const std::shared_ptr<CD3DXObject>& mesh, float x, float y, float z)
    : CItemBase(kItemBomb, mesh, x, y, z) {}
void CItemBomb::Pickup() {
  PlayPickupSound();
  new CBomber();
  FreezeEnemies();
  Kill();
}

CItemExtraLife::CItemExtraLife(const std::shared_ptr<CD3DXObject>& mesh, float x, float y, float z)
    : CItemBase(kItemExtraLife, mesh, x, y, z) {}
void CItemExtraLife::Pickup() {
  PlayPickupSound();
  // The extra life plays both sounds, getitem.wav first and then 1up.wav.
  if (g_SoundOn) PlayEffect(".\\data\\sound\\1up.wav", 0, 0);
  Kill();
}
