// The continue screen after a lost stage: continue at the same stage or give up, with a
// nine-second countdown after which the highlighted choice is taken.
#pragma once

#include "framework/character/character.h"
#include "framework/graphics/safe_texture.h"

class CGameLogo;

// What the player chose: 0 none yet, 1 continue, 2 give up.
using ContinueResult = int;
constexpr ContinueResult kContinueNone = 0;
constexpr ContinueResult kContinueYes = 1;
constexpr ContinueResult kContinueGiveUp = 2;

constexpr int kContinueInputAge = 44;     // nothing is accepted before this age
constexpr int kContinueTimeoutAge = 644;  // the highlighted choice is taken at this age
constexpr int kContinueExitDelay = 127;   // updates from the choice to the end

// The countdown digit shown after the update at age u: 9 from 44 on, one less every 60 frames.
int ContinueDigit(int age);
// The fade-in alpha of the digit and the labels at draw age a (a >= 44).
int ContinueLabelAlpha(int age);
// The backdrop's grey at draw age a: up from black over 64 frames.
int ContinueBackdropGrey(int age);

// The choosing part of the screen, apart from pictures and sound.
struct ContinueChoice {
  bool selection = true;  // true: continue highlighted, false: give up
  ContinueResult result = kContinueNone;
  int digit = 9;          // countdown 9..0
  int exitDelay = kContinueExitDelay;  // updates left after the choice
};
// What one update did, for the sounds and the fade.
struct ContinueEvents {
  bool toggled = false;
  bool decided = false;
  bool finished = false;  // the exit delay has run out: the screen kills itself
};
// One update at age u (before its increment) with this frame's newly pressed buttons: right or
// left toggles the highlight, the decide button (or the time-out at 644) takes it.
ContinueEvents AdvanceContinue(ContinueChoice& choice, int age, bool sidePushed, bool decidePushed);

class CContinue : public CCharacter {
 public:
  CContinue();
  ~CContinue() override;
  int Update() override;
  int Draw() override;

  const ContinueChoice& Choice() const { return m_Choice; }
  CGameLogo* Logo() const { return m_Logo; }

 private:
  // Everything the constructor took; the destructor and a failed constructor give it back.
  void ReleaseResources();

  CD3DSafeTexture m_Font;      // ".\data\graphics\font_c.tga": digits 0-9 in a 4 x 4 grid, labels in row 3
  CD3DSafeTexture m_Backdrop;  // ".\data\graphics\continue.bmp"
  int m_MusicSlot;             // ".\data\sound\continue.ogg" played once; -1 with sound off
  CGameLogo* m_Logo;           // owned game logo (continue line), killed by the destructor
  ContinueChoice m_Choice;
};
