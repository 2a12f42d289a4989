// The warning when an enemy shot breaks a wall that guards the base: a band that inverts the
// picture for 180 frames, bursts of zooming sprites, and the alarm twice.
#pragma once

#include "framework/character/character.h"

class CD3DSafeTexture;

class CWarning : public CCharacter {
 public:
  explicit CWarning(CD3DSafeTexture* texture);
  int Update() override;
  int Draw() override;

 private:
  CD3DSafeTexture* m_Texture;  // the stage's g_CommonTexture, handed to the sprites
};

// One "WARNING" picture that shrinks from twice its size in 30 frames and fades in its last 30.
class CWarningSprite : public CCharacter {
 public:
  explicit CWarningSprite(CD3DSafeTexture* texture);
  int Update() override { return DoNothing(); }
  int Draw() override;

 private:
  CD3DSafeTexture* m_Texture;
};
