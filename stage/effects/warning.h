// The warning when an enemy shot breaks a wall that guards the base: a band that inverts the
// picture for 180 frames, bursts of zooming sprites, and the alarm twice.
#pragma once

#include <d3d9.h>

#include "framework/character/character.h"

class CD3DSafeTexture;

// The band's grey at an age: fading in over the first 16 frames, 255 from 16 to 164, fading out
// over the last 16.
int WarningBandGrey(int age);
// Whether the banner spawns a sprite at an age: every third frame of 0..29 and of 81..109.
bool WarningSpawnsSprite(int age);
// A sprite's size factor (2.0 at age 0, 1.0 from age 30) and colour (white, then from age 31
// grey falling by 8 a frame).
float WarningSpriteZoom(int age);
D3DCOLOR WarningSpriteColour(int age);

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
