// The base figure: the animated figure ".\data\xfile\hiyoko.x" that stands on the base the player
// protects, at the centre of the base cell.
#pragma once

#include "framework/character/character.h"

class CD3DXObject;

class CHiyoko : public CCharacter {
 public:
  CHiyoko();
  ~CHiyoko() override;
  int Update() override { return DoNothing(); }
  int Draw() override;

 private:
  CD3DXObject* m_Mesh = nullptr;
};
