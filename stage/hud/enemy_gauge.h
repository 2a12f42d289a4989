// The enemy gauge in a dark strip at the right edge: "ENEMY" downwards, one icon per enemy still
// to come, and "RD" over the stage number.
#pragma once

#include "framework/character/character.h"

class CD3DSafeTexture;

// The column of icons: the first icon's top, the step from one icon to the next (also an icon's
// height), and the top of the "RD" label below them. An enemy list longer than
// kGaugeIconsAboveLabel puts icons over the label; the stage data is kept within it.
constexpr int kGaugeIconTop = 10;
constexpr int kGaugeIconStep = 21;
constexpr int kGaugeLabelTop = 424;
constexpr int kGaugeIconsAboveLabel = (kGaugeLabelTop - kGaugeIconTop) / kGaugeIconStep;

class CEnemyGauge : public CCharacter {
 public:
  explicit CEnemyGauge(CD3DSafeTexture* icons);
  int Update() override { return DoNothing(); }
  int Draw() override;
  void SetCount(int n) { m_Count = n; }

  int m_Count = 0;
  CD3DSafeTexture* m_Icons;  // the stage's g_CommonTexture
};
