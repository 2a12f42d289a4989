// The enemy gauge in a dark strip at the right edge: "ENEMY" downwards, one icon per enemy still
// to come, and "RD" over the stage number.
#pragma once

#include "framework/character/character.h"

class CD3DSafeTexture;

class CEnemyGauge : public CCharacter {
 public:
  explicit CEnemyGauge(CD3DSafeTexture* icons);
  int Update() override { return DoNothing(); }
  int Draw() override;
  void SetCount(int n) { m_Count = n; }

  int m_Count = 0;
  CD3DSafeTexture* m_Icons;  // the stage's g_CommonTexture
};
