// The eight items a destroyed enemy may leave: each spins above the ground over a turning glow,
// lives 900 frames and blinks in its last 180. The stage's pick-up test calls Pickup and then
// applies the kind's effect and timers.
#pragma once

#include <memory>
#include <vector>

#include "framework/character/character.h"

class CD3DXObject;
class CItemBase;

using ItemType = int;
constexpr ItemType kItemClock = 0;
constexpr ItemType kItemBomb = 1;
constexpr ItemType kItemBaseWall = 2;
constexpr ItemType kItemExtraLife = 3;
constexpr ItemType kItemBarrier = 4;
constexpr ItemType kItemSmall = 5;
constexpr ItemType kItemTwinShot = 6;
constexpr ItemType kItemFourWayShot = 7;
constexpr int kItemKinds = 8;
constexpr int kItemLife = 900;
constexpr int kItemBlinkAge = 720;  // from here on shown five frames in ten

// Whether an item of this age is drawn in this frame.
bool IsItemShown(int age);

// The live items in order of creation; never owns them.
extern std::vector<CItemBase*> g_Items;

class CItemBase : public CCharacter {
 public:
  CItemBase(ItemType kind, const std::shared_ptr<CD3DXObject>& mesh, float x, float y, float z);
  ~CItemBase() override;
  int Update() override { return DoNothing(); }
  int Draw() override;
  // The pick-up sound, the kind's own immediate part, then Kill.
  virtual void Pickup() = 0;

  ItemType m_Kind;
  std::shared_ptr<CD3DXObject> m_Mesh;
  float m_X, m_Y, m_Z;

 protected:
  // The common part of every pick-up: "getitem.wav" first (sound on).
  void PlayPickupSound();
};

// Creates the item of kind 0..7 with its resident mesh at (x, y, z).
CItemBase* CreateItem(ItemType kind, const std::shared_ptr<CD3DXObject>& mesh, float x, float y, float z);

class CItemClock : public CItemBase {
 public:
  CItemClock(const std::shared_ptr<CD3DXObject>& mesh, float x, float y, float z);
  void Pickup() override;  // freezes every enemy
};
class CItemBomb : public CItemBase {
 public:
  CItemBomb(const std::shared_ptr<CD3DXObject>& mesh, float x, float y, float z);
  void Pickup() override;  // starts the air raid, then freezes every enemy
};
class CItemBaseWall : public CItemBase {
 public:
  CItemBaseWall(const std::shared_ptr<CD3DXObject>& mesh, float x, float y, float z);
  void Pickup() override;
};
class CItemExtraLife : public CItemBase {
 public:
  CItemExtraLife(const std::shared_ptr<CD3DXObject>& mesh, float x, float y, float z);
  void Pickup() override;  // also "1up.wav"
};
class CItemBarrier : public CItemBase {
 public:
  CItemBarrier(const std::shared_ptr<CD3DXObject>& mesh, float x, float y, float z);
  void Pickup() override;
};
class CItemSmall : public CItemBase {
 public:
  CItemSmall(const std::shared_ptr<CD3DXObject>& mesh, float x, float y, float z);
  void Pickup() override;
};
class CItemTwinShot : public CItemBase {
 public:
  CItemTwinShot(const std::shared_ptr<CD3DXObject>& mesh, float x, float y, float z);
  void Pickup() override;
};
class CItemFourWayShot : public CItemBase {
 public:
  CItemFourWayShot(const std::shared_ptr<CD3DXObject>& mesh, float x, float y, float z);
  void Pickup() override;
};
