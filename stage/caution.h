// The caution banner of the last stage: ".\data\graphics\caution.tga" as a 512 × 128 banner in
// the middle of the screen for 240 frames.
#pragma once

#include "framework/character/character.h"
#include "framework/graphics/safe_texture.h"

constexpr int kCautionLife = 240;

class CCaution : public CCharacter {
 public:
  CCaution();
  ~CCaution() override;
  int Update() override { return DoNothing(); }
  int Draw() override;

 private:
  CD3DSafeTexture m_Picture;
};
