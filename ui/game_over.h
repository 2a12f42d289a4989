// The game-over overlay: a red tint over the lost stage, explosions when the base fell, and after
// 140 frames the game-over line of the logo with its music.
#pragma once

#include "framework/character/character.h"
#include "framework/graphics/safe_texture.h"

// Why the stage was lost.
using GameOverKind = int;
constexpr GameOverKind kGameOverNoLives = 0;
constexpr GameOverKind kGameOverBaseDestroyed = 1;

constexpr int kGameOverLife = 804;
constexpr int kGameOverLogoAge = 140;  // the update at this age brings up the logo and the music
constexpr int kGameOverBlastFrames = 80;

class CGameOver : public CCharacter {
 public:
  explicit CGameOver(GameOverKind kind);
  ~CGameOver() override;
  int Update() override;
  int Draw() override;

 private:
  int m_MusicSlot;  // ".\data\sound\gameover.ogg", loaded at once, played at age 140; -1 with sound off
  GameOverKind m_Kind;
  // The logo's picture, held from the start so that the logo of age 140 finds it loaded.
  CD3DSafeTexture m_LogoSheet;
};
