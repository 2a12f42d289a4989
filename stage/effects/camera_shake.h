// A camera shake after a hit: for its frames it writes a random offset, shrinking linearly, into
// g_ShakeOffset, which the stage camera adds to its look-at point; its end sets the offset to 0.
#pragma once

#include "framework/character/character.h"

// Added to the stage camera's look-at point; each component 0 up to the shake's amplitude.
extern float g_ShakeOffset[3];

class CCameraShake : public CCharacter {
 public:
  CCameraShake(float amplitude, int frames);
  ~CCameraShake() override;
  int Update() override;
  int Draw() override { return DoNothing(); }

 private:
  float m_Amplitude;
  int m_Frames;
};
