// Full-screen fades from and to black and white. A fade is created with `new` and left to the
// character system, which deletes it when its life of `frames` updates has run out. It draws as
// a translucent character without depth, so it covers the screen that created it and every
// translucent overlay created before it.
#pragma once

#include <windows.h>

#include "framework/character/character.h"

// The alpha of a fade at `age` over `frames` frames: 255 down to 0 fading in, 0 up to 255 fading
// out, truncated toward zero.
int FadeInAlpha(int age, int frames);
int FadeOutAlpha(int age, int frames);

// Draws the full-screen quad of a fade in `colour` (alpha in the top byte).
void DrawFadeQuad(DWORD colour);

// The length must be positive: a fade of no frames would never end and divide by zero.
class CFadeInBlack : public CCharacter {
 public:
  explicit CFadeInBlack(int frames);
  int Update() override;
  int Draw() override;

 private:
  int frames;
};

class CFadeOutBlack : public CCharacter {
 public:
  explicit CFadeOutBlack(int frames);
  int Update() override;
  int Draw() override;

 private:
  int frames;
};

class CFadeInWhite : public CCharacter {
 public:
  explicit CFadeInWhite(int frames);
  int Update() override;
  int Draw() override;

 private:
  int frames;
};

class CFadeOutWhite : public CCharacter {
 public:
  explicit CFadeOutWhite(int frames);
  int Update() override;
  int Draw() override;

 private:
  int frames;
};
