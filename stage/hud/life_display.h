// The lives at the bottom left: "LIFE>%d" (the font shows '>' as a blank).
#pragma once

#include "framework/character/character.h"

class CLifeDisplay : public CCharacter {
 public:
  CLifeDisplay();
  int Update() override { return DoNothing(); }
  int Draw() override;
  void SetLives(int n) { m_Lives = n; }

  int m_Lives = 0;
};
