// The dark patch on the ground under an enemy; it lives until its enemy removes it.
#pragma once

#include "framework/character/character.h"

class CEnemyBase;

class CEnemyMarker : public CCharacter {
 public:
  explicit CEnemyMarker(CEnemyBase* enemy);
  int Update() override { return DoNothing(); }
  int Draw() override;

 private:
  CEnemyBase* m_Enemy;
};
