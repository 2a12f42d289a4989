// The stage-clear overlay: the clear music and the stage-clear line of the logo; it draws nothing
// of its own and lasts as long as the cleared stage's ending.
#pragma once

#include "framework/character/character.h"

constexpr int kStageClearLife = 804;

class CStageClear : public CCharacter {
 public:
  CStageClear();
  ~CStageClear() override;
  int Update() override { return DoNothing(); }
  int Draw() override { return DoNothing(); }

 private:
  int m_MusicSlot;  // ".\data\sound\clear.ogg", played once from the start; -1 with sound off
};
