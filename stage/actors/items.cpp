// The items.
#include "stage/actors/items.h"

#include "framework/graphics/mesh/d3dx_object.h"

std::vector<CItemBase*> g_Items;

CItemBase::CItemBase(ItemType kind, const std::shared_ptr<CD3DXObject>& mesh, float x, float y, float z)
    : m_Kind(kind), m_Mesh(mesh), m_X(x), m_Y(y), m_Z(z) {}
CItemBase::~CItemBase() {}
int CItemBase::Draw() { return 1; }
void CItemBase::PlayPickupSound() {}

CItemBase* CreateItem(ItemType, const std::shared_ptr<CD3DXObject>&, float, float, float) { return nullptr; }

#define BRISVANE_ITEM(Class, kind)                                                             \
  Class::Class(const std::shared_ptr<CD3DXObject>& mesh, float x, float y, float z)            \
      : CItemBase(kind, mesh, x, y, z) {}                                                      \
  void Class::Pickup() {}
BRISVANE_ITEM(CItemClock, kItemClock)
BRISVANE_ITEM(CItemBomb, kItemBomb)
BRISVANE_ITEM(CItemBaseWall, kItemBaseWall)
BRISVANE_ITEM(CItemExtraLife, kItemExtraLife)
BRISVANE_ITEM(CItemBarrier, kItemBarrier)
BRISVANE_ITEM(CItemSmall, kItemSmall)
BRISVANE_ITEM(CItemTwinShot, kItemTwinShot)
BRISVANE_ITEM(CItemFourWayShot, kItemFourWayShot)
